// The "Restore Point" view of the backup and restore page: the computer's System Restore
// points, a new point, and a restore from a chosen one, all through the page's wrapper.

#include "CDialogBackUpRestore.h"

#include <stdexcept>
#include "AsLanguage_Manager.h"
#include "backup_ids.h"
#include "Text_Ids.h"

namespace {
const wchar_t *const Product_Name = L"Quillmark Hivekeeper";
// "System Restore is not available on this computer..."
const int Restore_Unavailable = 1884;
// the view's own explanation, and the one in its place while no point is listed
const int Points_Explanation = 1400;
const int No_Points_Explanation = 1940;
}

// Puts the description in column 0, the time in column 1 and the sequence number in the row's item
// data, where On_Restore_From_Point reads it back. The flag created_form chooses only how the time
// is written.
void CDialogBackUpRestore::Add_Point_Row(int row, const Common::Win::RestorePointRecord &point, bool created_form)
{
    // without its number no restore can start from it (the service numbers its points from 1)
    if (point.sequence_number <= 0)
        return;
    // The callers count skipped points too, so the row asked for can lie past the end; the list
    // view then appends. With the first point skipped, row 1 is asked of an empty list and becomes
    // row 0, so the calls below must use the returned index.
    int inserted = point_list.InsertItem(row, point.description.c_str());
    if (inserted < 0)
        return;
    point_list.SetItemData(inserted, static_cast<DWORD_PTR>(static_cast<unsigned>(point.sequence_number)));
    std::wstring time = created_form ? Backup_Page_Rules::Point_Created_Time(point.creation_time)
                                     : Backup_Page_Rules::Point_List_Time(point.creation_time);
    point_list.SetItemText(inserted, 1, time.c_str());
}

// Fills the list first, then swaps the controls and tabs, and only then tells of a failed listing,
// so that the message stands over the view it speaks of.
void CDialogBackUpRestore::On_Restore_Point_Tab()
{
    // Show_Create_Point_Tip shows its tip only while this value is set.
    view = VIEW_RESTORE_POINTS;
    point_list.DeleteAllItems();
    bool listed = true;
    try {
        std::vector<Common::Win::RestorePointRecord> points = system_restore->ListPoints();
        // the newest (the wrapper's last) first
        int row = 0;
        for (auto point = points.rbegin(); point != points.rend(); ++point)
            Add_Point_Row(row++, *point, false);
    } catch (const std::exception &) {
        // A list that could not be read is not an empty one: this flag keeps the note about no
        // points from being shown for it.
        listed = false;
    }
    // The rows are counted, not the points read, because Add_Point_Row leaves out a point without
    // a number.
    Show_Points_Note(listed && point_list.GetItemCount() == 0);
    Show({IDC_BR_HIVE_IMAGE_CLASSES_ROOT, IDC_BR_HIVE_IMAGE_CURRENT_USER, IDC_BR_HIVE_IMAGE_LOCAL_MACHINE,
          IDC_BR_HIVE_IMAGE_USERS, IDC_BR_HIVE_IMAGE_CURRENT_CONFIG, IDC_BR_PROGRESS, IDC_BR_CANCEL, 395, 396, 397,
          398, 399, IDC_BR_START, IDC_BR_BROWSE, IDC_BR_PATH, 400, 401, 402, 403, 404, IDC_BR_BACKUP_LIST,
          IDC_BR_EXPLANATION, IDC_BR_PATH_CAPTION, IDC_BR_RESULT, IDC_BR_TITLE_RESTORE, IDC_BR_TITLE_BACKUP,
          IDC_BR_RESULT_PICTURE, IDC_BR_TEXT_CHOOSE, IDC_BR_TEXT_HIVES, IDC_BR_TEXT_RESTORING},
         false);
    Show({IDC_BR_POINT_LIST, IDC_BR_CREATE_POINT, IDC_BR_RESTORE_POINT, IDC_BR_TITLE_POINTS, IDC_BR_TEXT_POINTS},
         true);
    tab_points.Select();
    tab_backup.Deselect();
    tab_restore.Deselect();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    if (!listed)
        Show_Box(Text(Text_Id::The_Restore_Points_Of_This), MB_OK | MB_ICONWARNING);
}

void CDialogBackUpRestore::On_Create_Restore_Point()
{
    if (wait_box.m_hWnd) {
        wait_box.SetText(Text(Text_Id::Restore_Point), Text(Text_Id::Creating_Restore_Point_Please_Wait));
        wait_box.ShowWindow(SW_SHOW);
    }
    // Both are cleared before the call, since On_Create_Failed fills them; a failure left from an
    // earlier try would make this one count as failed.
    create_failed = false;
    create_failure.clear();
    // The point counts as made only if the call returns true and no failure was signalled. The
    // flag has to be read after the call, which the order of the two operands ensures.
    bool made = system_restore->CreatePoint(Product_Name) && !create_failed;
    point_list.DeleteAllItems();
    bool listed = true;
    try {
        std::vector<Common::Win::RestorePointRecord> points = system_restore->ListPoints();
        for (size_t i = 0; i < points.size(); ++i)
            Add_Point_Row(static_cast<int>(i), points[i], true);
    } catch (const std::exception &) {
        listed = false;
    }
    Show_Points_Note(listed && point_list.GetItemCount() == 0);
    // The wait box goes before the messages, which wait for the user.
    Hide_Wait_Box();
    if (!made)
        Show_Box(Text(Text_Id::The_Restore_Point_Could_Not) +
                     (create_failure.empty() ? std::wstring() : L"\n" + create_failure),
                 MB_OK | MB_ICONWARNING);
    else
        Show_Box(Text(Text_Id::Operation_Was_Completed_Successfully), MB_OK);
    // Told apart from the creation, because a point can be made and the list still fail to load.
    if (!listed)
        Show_Box(Text(Text_Id::The_Restore_Points_Of_This), MB_OK | MB_ICONWARNING);
}

void CDialogBackUpRestore::Show_Points_Note(bool none)
{
    no_points_listed = none;
    if (text_points.m_hWnd)
        text_points.SetText(Text(none ? No_Points_Explanation : Points_Explanation));
}

// Only records the failure; On_Create_Restore_Point shows it after the list is refilled and the
// wait box is gone.
void CDialogBackUpRestore::On_Create_Failed(HRESULT code, const std::wstring &text)
{
    create_failed = true;
    // a service that is not there is said so, in the user's language, not by its code
    create_failure = Common::Win::SystemRestore::Is_Unavailable(code) ? std::wstring(Text(Restore_Unavailable)) : text;
}

// Only starts the restore. The end is told by On_Restore_Finished or On_Restore_Failed, and both
// hide the wait box shown here.
void CDialogBackUpRestore::On_Restore_From_Point()
{
    int row = point_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) {
        Show_Box(Text(Text_Id::No_Item_Selected), MB_OK | MB_ICONINFORMATION);
        return;
    }
    int sequence = static_cast<int>(static_cast<unsigned>(point_list.GetItemData(row)));
    // The box must be up before RestorePoint is called: a failure signalled during the call hides
    // it, and a box shown afterwards would stay.
    if (wait_box.m_hWnd) {
        wait_box.SetText(Text(Text_Id::Restore_Point), Text(Text_Id::Restoring_From_Restore_Point_Please));
        wait_box.ShowWindow(SW_SHOW);
    }
    // a restore that cannot start has signalled its failure already, which hid the box
    system_restore->RestorePoint(sequence);
}

void CDialogBackUpRestore::On_Restore_Finished()
{
    Hide_Wait_Box();
    Show_Box(Text(Text_Id::You_Must_Restart_Your_Computer_41), MB_OK);
}

// The system's reason goes on a line of its own below the message, and an empty reason adds no
// line.
void CDialogBackUpRestore::On_Restore_Failed(HRESULT code, const std::wstring &text)
{
    Hide_Wait_Box();
    const std::wstring reason =
        Common::Win::SystemRestore::Is_Unavailable(code) ? std::wstring(Text(Restore_Unavailable)) : text;
    Show_Box(Text(Text_Id::The_System_Could_Not_Be) + (reason.empty() ? std::wstring() : L"\n" + reason), MB_OK | MB_ICONWARNING);
}

void CDialogBackUpRestore::Show_Create_Point_Tip(CPoint point, CWnd *target)
{
    if (view != VIEW_RESTORE_POINTS || !target || !tip.m_hWnd)
        return;
    CWnd *button = GetDlgItem(IDC_BR_CREATE_POINT);
    // The handles are compared, not the pointers, because two CWnd objects can stand for the same
    // window.
    if (!button || button->m_hWnd != target->m_hWnd)
        return;
    CRect rect;
    button->GetClientRect(&rect);
    button->MapWindowPoints(this, &rect);
    // The point is taken as relative to the button, so it is mapped to the page like the button's
    // rectangle; the tip gets both in the same coordinates.
    POINT where = {point.x, point.y};
    button->MapWindowPoints(this, &where, 1);
    tip.SetTipText(L"", Text(Text_Id::You_Can_Easily_Create_Restore));
    tip.SetMargins(CSize(5, 5));
    tip.ShowTipWindow(rect, CPoint(where.x, where.y), 4, 0, 0, false, true);
}
