#include "CStoredList.h"
#include "AsLanguage_Manager.h"
#include "CCleanerPaths.h"
#include "CListFile.h"
#include "CProgramLog.h"

#include <windows.h>
#include <shlobj.h>
#include <exception>

bool CStoredList::Save(CListCtrlStyled &list, const std::wstring &path)
{
    CHeaderCtrl *header = list.GetHeaderCtrl();
    int columns = header ? header->GetItemCount() : 1;
    columns = columns > 2 ? 2 : columns;
    list.m_columnBuffer1.clear();
    list.m_columnBuffer2.clear();
    const int rows = list.GetItemCount();
    for (int row = 0; row < rows; ++row) {
        if (columns > 0)
            list.m_columnBuffer1.push_back(list.GetItemText(row, 0).GetString());
        if (columns > 1)
            list.m_columnBuffer2.push_back(list.GetItemText(row, 1).GetString());
    }
    bool saved = CListFile::Save(path, list.m_columnBuffer1, list.m_columnBuffer2);
    list.m_columnBuffer1.clear();
    list.m_columnBuffer2.clear();
    return saved;
}

void CStoredList::Load(CListCtrlStyled &list, const std::wstring &path, std::wstring *kept_copy)
{
    CListFile::Load(path, list.m_columnBuffer1, list.m_columnBuffer2, kept_copy);
    int row = 0;
    while (!list.m_columnBuffer1.empty()) {
        list.InsertItem(row++, list.m_columnBuffer1.front().c_str());
        list.m_columnBuffer1.pop_front();
    }
    for (int i = 0; i < row && !list.m_columnBuffer2.empty(); ++i) {
        list.SetItemText(i, 1, list.m_columnBuffer2.front().c_str());
        list.m_columnBuffer2.pop_front();
    }
    list.m_columnBuffer2.clear();
}

std::vector<std::wstring> CStoredList::Column(const CListCtrlStyled &list, int column)
{
    std::vector<std::wstring> texts;
    for (int row = 0; row < list.GetItemCount(); ++row)
        texts.push_back(list.GetItemText(row, column).GetString());
    return texts;
}

void CStoredList::Set_Rows(CListCtrlStyled &list, const std::vector<CCleanerLists::Row> &rows)
{
    list.DeleteAllItems();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = list.InsertItem(static_cast<int>(i), rows[i].first.c_str());
        list.SetItemText(row, 1, rows[i].second.c_str());
    }
}

void CStoredList::Drop_Too_Broad_Masks(CListCtrlStyled &masks, const AsLanguage_Manager &language)
{
    for (int row = masks.GetItemCount() - 1; row >= 0; --row) {
        const std::wstring mask = masks.GetItemText(row, 0).GetString();
        if (!CCleanerLists::Is_Too_Broad_Mask(mask))
            continue;
        masks.DeleteItem(row);
        if (CProgramLog *log = GetProgramLog())
            log->WriteEntry(L"CFileScannerDialog::Init_Lists",
                            (L"Mask dropped, it matches nearly every file: \"" + mask + L"\"").c_str());
    }
    // a file of nothing but such masks leaves the defaults
    if (masks.GetItemCount() == 0)
        Set_Rows(masks, CCleanerLists::Default_Masks(language));
}

std::vector<std::wstring> CStoredList::Init_Lists(CListCtrlStyled &masks, CListCtrlStyled &exclusions,
                                                  const AsLanguage_Manager &language,
                                                  const std::list<DriveInfo> &drives, const std::wstring &mask_file,
                                                  const std::wstring &exclusion_file)
{
    auto exists = [](const std::wstring &path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; };
    std::vector<std::wstring> kept;
    try {
        std::wstring copy;
        if (exists(mask_file)) {
            Load(masks, mask_file, &copy);
            Drop_Too_Broad_Masks(masks, language);
        } else
            Set_Rows(masks, CCleanerLists::Default_Masks(language));
        if (!copy.empty())
            kept.push_back(copy);
        copy.clear();
        if (exists(exclusion_file)) {
            Load(exclusions, exclusion_file, &copy);
            if (!copy.empty())
                kept.push_back(copy);
        } else
            Set_Rows(exclusions, CCleanerLists::Default_Exclusions(drives));
    } catch (const std::exception &error) {
        if (CProgramLog *log = GetProgramLog()) {
            std::wstring text(error.what(), error.what() + std::char_traits<char>::length(error.what()));
            log->WriteEntry(L"CFileScannerDialog::Init_Lists", text.c_str());
        }
    }
    if (exclusions.GetItemCount() != 0)
        return kept;
    wchar_t windows[MAX_PATH + 1] = {};
    GetSystemWindowsDirectoryW(windows, MAX_PATH);
    // the type is the one the page gives an added folder (58 "Folder"), in the user's language
    const std::wstring folder_type = language.Get_String(58);
    std::vector<CCleanerLists::Row> fallback = {{windows, folder_type}};
    try {
        fallback.emplace_back(CCleanerPaths::Get_Long_Path(CCleanerPaths::Get_Special_Folder(CSIDL_PROGRAM_FILES)),
                              folder_type);
    } catch (const std::exception &) {
    }
    Set_Rows(exclusions, fallback);
    return kept;
}
