// The tweaks view of the application manager page: the tweak groups optimized and restored,
// each box marked while its group can be undone.

#include "CDialog_App_Manager.h"

#include "App_Manager_Texts.h"
#include "resource.h"
#include "Text_Ids.h"

namespace {
const int TEXT_SELECT_OPTION = Text_Id::Select_At_Least_One_Option_160, TEXT_RESTART = Text_Id::You_Must_Restart_Your_Computer_174, TEXT_OPTIMIZED = Text_Id::Optimized, TEXT_ALREADY_OPTIMIZED = Text_Id::Have_Has_Already_Been_Optimized,
          TEXT_NEVER_OPTIMIZED = Text_Id::Have_Has_Never_Been_Optimized, TEXT_UNDO_NOT_RECORDED = Text_Id::The_Tweaks_Were_Not_Applied, TEXT_UNDO_NOT_FOUND = Text_Id::Nothing_Was_Undone_The_Record,
          TEXT_NOT_RESTORED = Text_Id::Windows_Refused_To_Put_Back, TEXT_NOT_APPLIED = Text_Id::Windows_Refused_To_Change_Some, TEXT_RESTART_BY_HAND = Text_Id::Please_Restart_Your_Computer_Manually;
}

void CDialog_App_Manager::Set_Tweak_Boxes_Shown(bool shown)
{
    for (const App_Manager_Texts::Tweak_Box &box : App_Manager_Texts::TWEAK_BOXES)
        ::ShowWindow(::GetDlgItem(m_hWnd, box.control_id), shown ? SW_SHOWNA : SW_HIDE);
}

// Groups are bits of one mask, so several can be tested, joined or taken out in one operation.
bool CDialog_App_Manager::Is_Marked(int group) const
{
    return (optimized_groups & group) != 0;
}

// Each caption is built again from the plain text, so the mark is not added twice and disappears
// once the group is restored.
void CDialog_App_Manager::Draw_Tweak_Captions()
{
    for (const App_Manager_Texts::Tweak_Box &box : App_Manager_Texts::TWEAK_BOXES) {
        const std::wstring plain = Text(box.control_id);
        const std::wstring caption =
            Is_Marked(box.group) ? App_Manager_Texts::Optimized_Caption(plain, Text(TEXT_OPTIMIZED)) : plain;
        ::SetDlgItemTextW(m_hWnd, box.control_id, caption.c_str());
    }
}

void CDialog_App_Manager::Show_Tweaks()
{
    // An empty list asks for none of the other views' controls; the tweak controls are shown
    // separately below.
    Show_Only({});
    // With this mode set, programs read meanwhile still fill the report but do not bring it up,
    // and late leftovers progress is ignored.
    view_mode = VIEW_NOT_SHOWN;
    Set_Tweak_Boxes_Shown(true);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_AM_OPTIMIZE), SW_SHOWNA);
    if (optimized_groups)
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_AM_RESTORE), SW_SHOWNA);
    Repaint();
}

// Must run before tweaks is used, since it creates the object on first need. The bar passes
// through 0, 4, 8 and so on to 100 before the caller changes anything; it does not follow the work
// itself.
void CDialog_App_Manager::Show_Tweak_Progress()
{
    progress.ShowWindow(SW_SHOWNA);
    for (int i = 0; i <= 25; ++i)
        Set_Progress_Bar(i * 4);
    if (!tweaks)
        tweaks = std::make_unique<SystemTweaks>();
}

// Names the given groups in a single warning. A mask of 0 matches no box, so callers may pass
// their result without testing it.
void CDialog_App_Manager::Tell_Groups(int groups, int text_id)
{
    std::vector<std::wstring> names;
    for (const App_Manager_Texts::Tweak_Box &box : App_Manager_Texts::TWEAK_BOXES)
        if (groups & box.group)
            names.push_back(Text(box.control_id));
    if (!names.empty())
        Show_Box(App_Manager_Texts::Names_Text(names, Text(text_id)), MB_OK | MB_ICONWARNING);
}

// Gathers the ticked boxes into one mask, asks before repeating groups already marked, applies
// them, and marks them only once the call has succeeded.
void CDialog_App_Manager::On_Optimize()
{
    int groups = 0;
    std::vector<std::wstring> marked;
    for (const App_Manager_Texts::Tweak_Box &box : App_Manager_Texts::TWEAK_BOXES) {
        if (::IsDlgButtonChecked(m_hWnd, box.control_id) != BST_CHECKED)
            continue;
        // Two ticked boxes with groups 1 and 4, for example, give 5.
        groups |= box.group;
        if (Is_Marked(box.group))
            marked.push_back(Text(box.control_id));
    }
    if (!groups) {
        Show_Box(Text(TEXT_SELECT_OPTION), MB_OK);
        return;
    }
    // The question appears only if a ticked group is already marked. Any answer but Yes ends here,
    // before anything has changed.
    if (!marked.empty() &&
        Show_Box(App_Manager_Texts::Optimize_Question(marked, Text(TEXT_ALREADY_OPTIMIZED)),
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    Show_Tweak_Progress();
    // an undo file that cannot be written leaves everything as it was: nothing is marked
    int not_applied = 0;
    if (!tweaks->ApplySystemTweaks(groups, &not_applied)) {
        progress.ShowWindow(SW_HIDE);
        Show_Box(Text(TEXT_UNDO_NOT_RECORDED), MB_OK | MB_ICONWARNING);
        return;
    }
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_AM_RESTORE), SW_SHOWNA);
    // a group Windows let change only in part is marked as well: what did change can be undone
    optimized_groups |= groups;
    Draw_Tweak_Captions();
    // The mask limits the warning to groups chosen this time.
    Tell_Groups(groups & not_applied, TEXT_NOT_APPLIED);
    if (Show_Box(Text(TEXT_RESTART), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Only a missing privilege leads to the request to restart by hand.
    if (Restart_Request::Restart_Computer(restarter) == Restart_Request::NO_PRIVILEGE)
        Show_Box(Text(TEXT_RESTART_BY_HAND), MB_OK);
}

void CDialog_App_Manager::On_Restore()
{
    // Say groups 1, 2 and 4 are marked and the boxes of 1 and 2 are ticked: restore becomes 3 and
    // still_optimized 4. If not_restored comes back as 2, the new mask is 4 | 2 = 6, so only group
    // 1 loses its mark.
    int restore = 0, still_optimized = 0, not_restored = 0;
    std::vector<std::wstring> unmarked;
    for (const App_Manager_Texts::Tweak_Box &box : App_Manager_Texts::TWEAK_BOXES) {
        bool marked = Is_Marked(box.group);
        if (::IsDlgButtonChecked(m_hWnd, box.control_id) == BST_CHECKED) {
            restore |= box.group;
            // A ticked group that was never marked stays in restore, but the user is asked about
            // it first.
            if (!marked)
                unmarked.push_back(Text(box.control_id));
        } else if (marked) {
            still_optimized |= box.group;
        }
    }
    if (restore) {
        if (!unmarked.empty() &&
            Show_Box(App_Manager_Texts::Restore_Question(unmarked, Text(TEXT_NEVER_OPTIMIZED), language),
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        Show_Tweak_Progress();
        // without a whole record nothing went back: the groups stay marked, and the user learns it
        if (!tweaks->RestoreSystemTweaks(restore, still_optimized, &not_restored)) {
            progress.ShowWindow(SW_HIDE);
            Show_Box(Text(TEXT_UNDO_NOT_FOUND), MB_OK | MB_ICONWARNING);
            return;
        }
        // a group whose values were not all put back stays optimized, and the user learns which
        optimized_groups = still_optimized | (restore & not_restored);
        Draw_Tweak_Captions();
        Tell_Groups(restore & not_restored, TEXT_NOT_RESTORED);
    } else {
        Show_Box(Text(TEXT_SELECT_OPTION), MB_OK);
    }
    // The button goes with the last mark. The early returns above skip this step, and they leave
    // the marks unchanged.
    if (!optimized_groups)
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_AM_RESTORE), SW_HIDE);
}
