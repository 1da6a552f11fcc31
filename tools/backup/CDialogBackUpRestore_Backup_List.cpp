// The list of backups the engine knows, on the backup and restore page: newest first, its
// columns as wide as their texts, and the backup a row stands for.

#include "CDialogBackUpRestore.h"

#include <algorithm>
#include <iterator>
#include <vector>
#include "AsCore.h"

void CDialogBackUpRestore::Fill_Backup_List()
{
    backup_list.DeleteAllItems();
    backups.clear();
    if (!engine)
        return;
    AList<ABackup_Descr *> loaded;
    engine->Load_Backups(loaded);
    for (int i = 0; i < loaded.count; ++i) {
        std::unique_ptr<ABackup_Descr> record(loaded.items[i]);
        if (record->Is_Valid())
            backups.push_back(std::move(record));
    }
    loaded.Clear();
    // newest first, by the moment the packed date holds (year down to the second)
    std::stable_sort(backups.begin(), backups.end(),
                     [](const std::unique_ptr<ABackup_Descr> &a, const std::unique_ptr<ABackup_Descr> &b) {
                         return a->Get_Date().Get_Value() > b->Get_Date().Get_Value();
                     });
    for (size_t i = 0; i < backups.size(); ++i) {
        const ABackup_Descr &record = *backups[i];
        int row = backup_list.InsertItem(static_cast<int>(i), record.Get_Kind_Name().c_str());
        if (row < 0)
            continue;
        backup_list.SetItemText(row, 1, record.Get_Date_Text().c_str());
        backup_list.SetItemText(row, 2, record.Get_Time_Text().c_str());
        backup_list.SetItemText(row, 3, record.Get_Scope_Name().c_str());
        backup_list.SetItemData(row, static_cast<DWORD_PTR>(i));
    }
    Fit_Backup_Columns();
}

void CDialogBackUpRestore::Fit_Backup_Columns()
{
    // each column as wide as its widest text in this language, the first one takes the rest:
    // a longer word needs no sideways scroll to be read
    HWND header = ListView_GetHeader(backup_list.m_hWnd);
    const int columns = header ? Header_GetItemCount(header) : 0;
    if (columns <= 0)
        return;
    auto width_of = [](HWND window, const wchar_t *text) {
        HDC dc = ::GetDC(window);
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(window, WM_GETFONT, 0, 0)));
        SIZE size = {};
        ::GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
        ::SelectObject(dc, old);
        ::ReleaseDC(window, dc);
        return static_cast<int>(size.cx);
    };
    // the room the list and its header leave round a text
    const int margin = 16;
    std::vector<int> widths(static_cast<size_t>(columns));
    for (int column = 0; column < columns; ++column) {
        wchar_t heading[128] = {};
        LVCOLUMNW item{};
        item.mask = LVCF_TEXT;
        item.pszText = heading;
        item.cchTextMax = static_cast<int>(std::size(heading));
        backup_list.GetColumn(column, &item);
        int width = width_of(header, heading);
        for (int row = 0; row < backup_list.GetItemCount(); ++row)
            width = std::max(width, width_of(backup_list.m_hWnd, static_cast<const wchar_t *>(backup_list.GetItemText(row, column))));
        widths[static_cast<size_t>(column)] = width + margin;
    }
    CRect client;
    backup_list.GetClientRect(&client);
    int others = 0;
    for (int column = 1; column < columns; ++column)
        others += widths[static_cast<size_t>(column)];
    widths[0] = std::max(widths[0], static_cast<int>(client.Width()) - others);
    for (int column = 0; column < columns; ++column)
        backup_list.SetColumnWidth(column, widths[static_cast<size_t>(column)]);
}

const ABackup_Descr *CDialogBackUpRestore::Backup_Of_Row(int row) const
{
    if (row < 0 || row >= backup_list.GetItemCount())
        return nullptr;
    DWORD_PTR index = backup_list.GetItemData(row);
    return index < backups.size() ? backups[index].get() : nullptr;
}
