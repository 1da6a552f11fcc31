// The ignore list view of the settings page: the entries a scan passes over, ticked by a
// click and removed from the engine's list.

#include "CDialogSettings.h"

#include <commctrl.h>
#include "IgnoreList.h"
#include "resource.h"
#include "Text_Ids.h"

namespace {
// Shows the engine's ignored records as rows, lets a click tick them, and has the engine drop the
// ticked ones. A row carries its record's pointer as item data, which is how On_Remove gets from a
// tick back to the record. The tick is kept both as the check state and as the mark image, and the
// two must change together. A row whose record the engine refuses to remove stays in the list.
const int TEXT_NO_ITEM = Text_Id::No_Item_Selected;
// the ignore list could not store a change
const int TEXT_IGNORE_NOT_STORED = Text_Id::The_Ignore_List_Could_Not;
const COLORREF ODD_ROW = 0xF3F1ED;
}

void CDialogSettings::Fill_Ignore_List()
{
    ignored_list.DeleteAllItems();
    IgnoreList *list = engine ? engine->Get_Ignore_List() : nullptr;
    if (!list)
        return;
    const AList<AKey_Descr *> &records = list->Get_Records();
    for (int i = 0; i < records.count; ++i) {
        AKey_Descr *record = records.At(i);
        ignored_list.InsertItem(i, record->Get_Full_Path().c_str());
        ignored_list.SetItem(i, 1, LVIF_TEXT, record->value_data.c_str(), 0, 0, 0, 0);
        // State image 1 is the unchecked state and mark image 1 is the one Toggle_Row sets for an
        // unticked row, so a new row starts unticked in both.
        ignored_list.SetItem(i, 0, LVIF_IMAGE | LVIF_STATE, nullptr, 1, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK,
                             0);
        ignored_list.SetItemData(i, reinterpret_cast<DWORD_PTR>(record));
        if (i % 2) {
            for (int column = 0; column < 2; ++column) {
                ignored_list.SetItemBkColor(i, column, ODD_ROW, false);
                ignored_list.SetItemStyle(i, column, 0x30, false);
            }
        }
    }
}

void CDialogSettings::Toggle_Row(int row)
{
    if (row < 0 || row >= ignored_list.GetItemCount())
        return;
    bool marked = ignored_list.GetCheck(row);
    ignored_list.SetCheck(row, !marked);
    ignored_list.SetItem(row, 0, LVIF_IMAGE, nullptr, marked ? 1 : 0, 0, 0, 0);
}

void CDialogSettings::On_List_Click(NMHDR *header, LRESULT *result)
{
    *result = 0;
    auto *activate = reinterpret_cast<NMITEMACTIVATE *>(header);
    LVHITTESTINFO hit{};
    hit.pt = activate->ptAction;
    int row = static_cast<int>(ignored_list.SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (row >= 0 && (hit.flags & LVHT_ONITEM))
        Toggle_Row(row);
}

void CDialogSettings::On_Remove()
{
    bool removed = false, refused = false;
    // Goes from the last row up because DeleteItem renumbers the rows after it: with rows 1 and 2
    // ticked, a loop going down the list would delete 1 and then skip the old 2.
    for (int row = ignored_list.GetItemCount() - 1; row >= 0; --row) {
        if (!ignored_list.GetCheck(row))
            continue;
        auto *record = reinterpret_cast<AKey_Descr *>(ignored_list.GetItemData(row));
        // an entry whose key stays is still ignored: its row stays, and the user is told
        if (engine && record && !engine->Remove_Ignored(record)) {
            refused = true;
            continue;
        }
        ignored_list.DeleteItem(row);
        removed = true;
    }
    // One box at most: a refusal is told even when other rows were removed.
    if (refused)
        Show_Box(Text(TEXT_IGNORE_NOT_STORED), MB_OK | MB_ICONWARNING);
    else if (!removed)
        Show_Box(Text(TEXT_NO_ITEM), MB_ICONINFORMATION);
}
