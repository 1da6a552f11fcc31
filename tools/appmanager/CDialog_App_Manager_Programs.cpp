// The programs view of the application manager page: the installed programs with their
// uninstall links, and after an uninstall the search and removal of what the program left.

#include "CDialog_App_Manager.h"

#include <algorithm>
#include "App_Manager_Messages.h"
#include "App_Manager_Texts.h"
#include "CXTPReportColumn.h"
#include "CXTPReportRecord.h"
#include "CXTPReportRecordItemCustomButton.h"
#include "CXTPReportRecordItemIconText.h"
#include "CXTPReportRecordItemText.h"
#include "resource.h"
#include "Text_Ids.h"

namespace {
const int TEXT_UNINSTALL_LINK = Text_Id::Uninstall_178, TEXT_UNINSTALLED = Text_Id::The_Program_Was_Successfully_Uninstalled, TEXT_CONGRATULATIONS = Text_Id::Congratulations;
}

// Brings the page to the programs view. Without force, rows already read in the language now shown
// are displayed again; otherwise the report is emptied and a new reading starts, whose rows arrive
// in On_Programs_Read.
void CDialog_App_Manager::Show_Loading(bool force)
{
    // The worker may not exist yet. A search still running is asked to stop here, because the view
    // that waited for it is being left.
    if (leftovers)
        leftovers->Cancel();
    view_mode = VIEW_PROGRAMS;
    Select_Tab(tab_uninstall, tab_plugins);
    Show_Only({IDC_AM_TITLE_PROGRAMS, IDC_AM_TEXT_PROGRAMS, IDC_AM_LOADING, IDC_AM_REPORT});
    // The old rows serve only when no fresh ones were asked for, their captions are in the current
    // language, there is at least one, and no reading is about to replace them.
    if (!force && !rows_in_old_language && report.GetRecords()->GetCount() > 0 && !reading) {
        Show_Only({IDC_AM_TITLE_PROGRAMS, IDC_AM_TEXT_PROGRAMS, IDC_AM_REPORT, IDC_AM_SHOW_UPDATES,
                   IDC_AM_SHOW_UPDATES_LABEL});
        Repaint();
        return;
    }
    // a reading still on its way fills the report itself
    if (reading || (reader && reader->Is_Running())) {
        Repaint();
        return;
    }
    // the report's rows point at the list's entries, which the reading frees
    report.ResetContent();
    report.Populate();
    // This points at an entry the reading frees too, so it must go together with the rows.
    uninstalled = nullptr;
    // A start that returns false leaves reading false, so a later call can try again.
    reading = reader->Start();
    Repaint();
}

// Takes over the rows named by lparam and frees them on return. The report is filled even while
// another view is open, so that a later Show_Loading(false) finds the rows ready; only the
// programs view itself is redrawn.
LRESULT CDialog_App_Manager::On_Programs_Read(WPARAM, LPARAM lparam)
{
    std::unique_ptr<Program_Rows> rows = Program_List_Reader::Take(lparam);
    reading = false;
    if (rows)
        Fill_Report(*rows);
    if (view_mode == VIEW_PROGRAMS) {
        report.Populate();
        Show_Only({IDC_AM_TITLE_PROGRAMS, IDC_AM_TEXT_PROGRAMS, IDC_AM_REPORT, IDC_AM_SHOW_UPDATES,
                   IDC_AM_SHOW_UPDATES_LABEL});
        Repaint();
    }
    return 0;
}

void CDialog_App_Manager::Fit_Link_Column(const std::wstring &link)
{
    // the link's column is as wide as its caption in this language (German needs more than
    // the English width), the name's column gives the room
    CXTPReportColumn *name = report.GetColumn(1), *links = report.GetColumn(2);
    // Without both columns and a window there is nothing to measure or resize, and the widths stay
    // as they are.
    if (!name || !links || !report.m_hWnd)
        return;
    HDC dc = ::GetDC(report.m_hWnd);
    // This is the font the link cells draw with, apart from the underline, so the measured width
    // fits the drawn one.
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    RECT needed = {0, 0, 0, 0};
    ::DrawTextW(dc, link.c_str(), -1, &needed, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(report.m_hWnd, dc);
    // The sum of the two widths is kept, so what the link takes the name gives up, and other
    // columns do not move.
    const int total = name->GetWidth() + links->GetWidth();
    // A caption 80 pixels wide gets 92; one of 40 would get 52 and is raised to 70. With a total
    // of 400, the first case leaves 308 for the name.
    const int width = std::max(70, static_cast<int>(needed.right) + 12);
    links->SetWidth(width);
    name->SetWidth(total - width);
}

// Builds one record per program, with its details, if there are some, in a child record beneath
// it. The caller calls Populate afterwards.
void CDialog_App_Manager::Fill_Report(const Program_Rows &rows)
{
    report.ResetContent();
    rows_in_old_language = false;
    bool show_updates = ::IsDlgButtonChecked(m_hWnd, IDC_AM_SHOW_UPDATES) == BST_CHECKED;
    std::wstring link = Text(TEXT_UNINSTALL_LINK);
    Fit_Link_Column(link);
    for (const Program_Row &row : rows) {
        auto *record = new CXTPReportRecord();
        // An empty item holds place 0, so that the name is item 1 and the link item 2.
        // Fit_Link_Column and the GetItem(2) calls below count on these places.
        record->AddItem(new CXTPReportRecordItem());
        record->AddItem(new CXTPReportRecordItemIconText(row.name.c_str(), row.icon));
        // The link keeps a bare pointer to the entry, by which the other methods recognise the
        // row. The rows must therefore be dropped before the entries are freed.
        record->AddItem(new CXTPReportRecordItemCustomButton(link.c_str(), row.entry));
        // The row is hidden instead of left out, so On_Show_Updates can bring it back without
        // another reading.
        if (row.update_or_system && !show_updates)
            record->SetVisible(false);
        // composed here, on the page's thread, in the language shown now
        const std::wstring details = App_Manager_Texts::Program_Details(*row.entry, language);
        if (!details.empty()) {
            auto *child = new CXTPReportRecord();
            child->AddItem(new CXTPReportRecordItemText(L""));
            child->AddItem(new CXTPReportRecordItemText(details.c_str()));
            record->GetChilds()->Add(child);
        }
        report.AddRecord(record);
    }
}

// Applies the box to the rows already in the report. Only rows whose entry is marked
// update_or_system change; the others stay visible. Populate then makes the report lay out the new
// set.
void CDialog_App_Manager::On_Show_Updates()
{
    bool shown = ::IsDlgButtonChecked(m_hWnd, IDC_AM_SHOW_UPDATES) == BST_CHECKED;
    CXTPReportRecords *records = report.GetRecords();
    for (int i = 0; i < records->GetCount(); ++i) {
        CXTPReportRecord *record = records->GetAt(i);
        auto *button = dynamic_cast<CXTPReportRecordItemCustomButton *>(record->GetItem(2));
        if (button && button->Get_Target() && button->Get_Target()->update_or_system)
            record->SetVisible(shown);
    }
    report.Populate();
}

// A result other than 0 or a null entry leaves the page as it is. Otherwise the address is only
// compared with the rows' targets, so an entry that a new reading has replaced is not followed.
void CDialog_App_Manager::On_Uninstall_Done(WPARAM entry, LPARAM result)
{
    if (result != 0 || !entry)
        return;
    CXTPReportRecords *records = report.GetRecords();
    for (int i = 0; i < records->GetCount(); ++i) {
        auto *button = dynamic_cast<CXTPReportRecordItemCustomButton *>(records->GetAt(i)->GetItem(2));
        if (button && button->Get_Target() == reinterpret_cast<AUninstall_Entry *>(entry)) {
            // Remembered for On_Next, which hands it to the leftovers search.
            uninstalled = button->Get_Target();
            Show_Leftovers_Prompt();
            return;
        }
    }
}

// The uninstaller is given the matching row's own pointer. A null entry, or one no row holds,
// starts nothing.
LRESULT CDialog_App_Manager::On_Uninstall_Chosen(WPARAM, LPARAM entry)
{
    // a reading since the click may have let the entry go: only one a row still shows
    CXTPReportRecords *records = report.GetRecords();
    for (int i = 0; i < records->GetCount(); ++i) {
        auto *button = dynamic_cast<CXTPReportRecordItemCustomButton *>(records->GetAt(i)->GetItem(2));
        if (button && entry && button->Get_Target() == reinterpret_cast<AUninstall_Entry *>(entry)) {
            uninstaller->Start(*button->Get_Target());
            break;
        }
    }
    return 0;
}

void CDialog_App_Manager::Show_Leftovers_Prompt()
{
    // On_Next acts in this mode only, so a press arriving in another view does nothing.
    view_mode = VIEW_LEFTOVERS_PROMPT;
    Show_Only({IDC_AM_TITLE_PROGRAMS, IDC_AM_NEXT, IDC_AM_WARNING, IDC_AM_NOTE, IDC_AM_PICTURE_PROMPT});
    Repaint();
}

// Leads from the prompt to the search, whose result comes back in On_Leftovers_Found. When no
// program is remembered there is nothing to search for, and the closing view follows at once.
void CDialog_App_Manager::On_Next()
{
    if (view_mode != VIEW_LEFTOVERS_PROMPT)
        return;
    leftovers_list.DeleteAllItems();
    if (!uninstalled) {
        Show_Uninstalled();
        return;
    }
    // The mode is set before Start_Search, which may handle messages while it waits for an earlier
    // thread. The progress and result handlers ignore what arrives in another mode.
    view_mode = VIEW_LEFTOVERS_SEARCH;
    Set_Progress_Bar(0);
    Show_Only({IDC_AM_TITLE_PROGRAMS, IDC_AM_WARNING, IDC_AM_NOTE, IDC_AM_PICTURE_PROMPT, IDC_AM_LEFTOVERS_CANCEL,
               IDC_AM_SCANNING, IDC_AM_PROGRESS});
    Repaint();
    // If no thread started, no result message will come, so the page returns to a fresh list
    // instead of waiting.
    if (!leftovers->Start_Search(*uninstalled))
        Show_Loading(true);
}

LRESULT CDialog_App_Manager::On_Leftovers_Progress(WPARAM percent, LPARAM)
{
    // A removal goes on after "Cancel" and keeps posting percentages; outside these two views they
    // must not move the bar.
    if (view_mode == VIEW_LEFTOVERS_SEARCH || view_mode == VIEW_LEFTOVERS_REMOVAL)
        Set_Progress_Bar(static_cast<int>(percent));
    return 0;
}

LRESULT CDialog_App_Manager::On_Leftovers_Found(WPARAM, LPARAM)
{
    // The message may have been posted just before the user left the search, so it counts only in
    // the search view.
    if (view_mode != VIEW_LEFTOVERS_SEARCH)
        return 0;
    const std::vector<std::wstring> &keys = leftovers->Get_Keys();
    const std::vector<std::wstring> &files = leftovers->Get_Files();
    if (keys.empty() && files.empty()) {
        Show_Uninstalled();
        return 0;
    }
    view_mode = VIEW_LEFTOVERS_FOUND;
    leftovers_list.DeleteAllItems();
    // nothing is removed that the user has not ticked
    int row = 0;
    // The row number runs on across both lists: with 3 keys and 2 files, the keys carry 0 to 2 and
    // the files 3 and 4. Start_Removal reads the places in the same way.
    for (int kind = 0; kind < 2; ++kind)
        for (const std::wstring &text : kind == 0 ? keys : files) {
            int index = leftovers_list.InsertItem(row, text.c_str());
            leftovers_list.SetItemData(index, static_cast<DWORD_PTR>(row++));
            leftovers_list.SetCheck(index, false);
        }
    Show_Only({IDC_AM_TITLE_PROGRAMS, IDC_AM_LEFTOVERS_LIST, IDC_AM_REMOVE, IDC_AM_TO_REMOVE});
    ::PostMessageW(m_hWnd, WM_APP_LIST_LOADED, 0, 0);
    return 0;
}

// The message is posted at the end of On_Leftovers_Found, so this repaint runs after that handler
// has returned and the list is filled.
LRESULT CDialog_App_Manager::On_List_Loaded(WPARAM, LPARAM)
{
    Repaint();
    return 0;
}

// Passes the places of the ticked rows to the worker. With nothing ticked the removal still runs
// with an empty choice, and every entry found counts as unticked.
void CDialog_App_Manager::On_Remove_Leftovers()
{
    if (view_mode != VIEW_LEFTOVERS_FOUND)
        return;
    // each row is the found entry at its place (keys, then files), whatever the list shows
    std::vector<size_t> ticked;
    for (int i = 0; i < leftovers_list.GetItemCount(); ++i)
        if (leftovers_list.GetCheck(i))
            ticked.push_back(static_cast<size_t>(leftovers_list.GetItemData(i)));
    view_mode = VIEW_LEFTOVERS_REMOVAL;
    Set_Progress_Bar(0);
    Show_Only({IDC_AM_TITLE_PROGRAMS, IDC_AM_LEFTOVERS_CANCEL, IDC_AM_CLEANING, IDC_AM_PROGRESS});
    Repaint();
    if (!leftovers->Start_Removal(ticked))
        Show_Loading(true);
}

LRESULT CDialog_App_Manager::On_Leftovers_Removed(WPARAM, LPARAM)
{
    // The call empties the worker's list, so the failures must be kept here for the box below.
    std::vector<std::wstring> failed = leftovers->Take_Failed();
    Set_Progress_Bar(100);
    if (failed.empty()) {
        // a "Cancel" pressed meanwhile already went back to the programs
        if (view_mode == VIEW_LEFTOVERS_REMOVAL)
            Show_Uninstalled();
        return 0;
    }
    // Failures are reported even if the user has left the removal view, since the removal ran on
    // to its end. The unticked entries go in as well, because a kept entry can keep what holds it.
    Show_Box(App_Manager_Texts::Failed_List_Text(failed, leftovers->Get_Unticked(), language), MB_ICONWARNING | MB_OK);
    Show_Loading(true);
    return 0;
}

void CDialog_App_Manager::Show_Uninstalled()
{
    view_mode = VIEW_UNINSTALLED;
    ::SetDlgItemTextW(m_hWnd, IDC_AM_DONE_TEXT, Text(TEXT_UNINSTALLED).c_str());
    ::SetDlgItemTextW(m_hWnd, IDC_AM_DONE_TITLE, Text(TEXT_CONGRATULATIONS).c_str());
    Show_Only({IDC_AM_TITLE_PROGRAMS, IDC_AM_DONE_TEXT, IDC_AM_DONE_TITLE, IDC_AM_PICTURE_DONE});
    // The title's text must be set before this call, which measures it.
    Place_Done_Title();
    Repaint();
}

void CDialog_App_Manager::Place_Done_Title()
{
    // the tick stands just before its title, the two centred over the text under them
    CLabel &title = leftovers_labels[2];
    CWnd *tick = GetDlgItem(IDC_AM_PICTURE_DONE), *below = GetDlgItem(IDC_AM_DONE_TEXT);
    if (!tick || !below || !title.m_hWnd)
        return;
    CFont font;
    // The label's own font is used, so the measured width matches the title as drawn.
    font.CreateFontIndirect(&title.Get_Log_Font());
    const CString text = title.GetWindowText();
    RECT needed = {0, 0, 0, 0};
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, font.m_hObject);
    ::DrawTextW(dc, text, text.GetLength(), &needed, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    CRect tick_place, below_place, title_place;
    // GetWindowRect gives screen coordinates, while SetWindowPos places a child in its parent's
    // client area, hence the conversion.
    for (auto one : {std::make_pair(tick, &tick_place), std::make_pair(below, &below_place),
                     std::make_pair(static_cast<CWnd *>(&title), &title_place)}) {
        one.first->GetWindowRect(one.second);
        ScreenToClient(one.second);
    }
    // With a text 194 wide, the title gets 200. A tick of 32 and the gap of 8 make 240 in all;
    // centred on x = 300 the tick starts at 180 and the title at 220.
    const int gap = 8, width = static_cast<int>(needed.right) + 6;
    const int left = below_place.CenterPoint().x - (tick_place.Width() + gap + width) / 2;
    tick->SetWindowPos(nullptr, left, tick_place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    title.SetWindowPos(nullptr, left + tick_place.Width() + gap, title_place.top, width, title_place.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

// Show_Loading asks the worker to stop and changes the view, so late progress is ignored. Failures
// of a removal still reach the user through On_Leftovers_Removed.
void CDialog_App_Manager::On_Cancel_Leftovers()
{
    // a removal goes on to its end; only a search stops
    Show_Loading(true);
}
