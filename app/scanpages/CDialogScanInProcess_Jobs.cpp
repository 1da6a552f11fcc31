// What the engine's messages and the ends of the page's jobs do to the scan page: the
// progress, the categories' states and counts, the summary, the results, the clean result
// and its notes, and a job that was stopped or failed.
#include "CDialogScanInProcess.h"

#include "AException.h"
#include "AsCore.h"
#include "AsLanguage_Manager.h"
#include "CDialogScanStepSelectOptions.h"
#include "Control_Place.h"
#include "Job_End_Text.h"
#include "Scan_Categories.h"
#include "Scan_Category.h"
#include "Scan_Page_Messages.h"
#include "scan_pages_ids.h"
#include "Text_Ids.h"

namespace
{
// the clean result's note of the records a repair left as they were, under the advice
const RECT Kept_Note_Rect = {120, 212, 635, 232};
// room for a repair's warning and the kept note below it
const RECT Warning_Note_Rect = {120, 212, 635, 276};
const int Kept_Note_Text = Text_Id::No_Longer_A_Problem_Left;
// during a repair: that the program closes once it has ended, under the repair's text
const RECT Exit_Note_Rect = {24, 283, 560, 300};
// the ended note holds a reason and what to do: up to five lines, above the frame's edge
const int Ended_Note_Height = 70;
}

// Compares the engine's current owner with the one the scan pages share. Without an engine no job
// is the page's own, and the handlers that ask here ignore the message.
bool CDialogScanInProcess::Is_Own_Job() const
{
    return engine && engine->Get_Job_Owner() == CDialogScanStepSelectOptions::Job_Owner();
}

void CDialogScanInProcess::Check_Job_Owner()
{
    // A page without records has nothing to let go of, so another owner's job resets it once and
    // its later messages pass by.
    if (holds_records && !Is_Own_Job())
        Reset_To_Start();
}

void CDialogScanInProcess::Reset_To_Start()
{
    // every row goes before the engine frees the records they point to
    if (details.m_hWnd && details.IsWindowVisible())
        details.ShowWindow(SW_HIDE);
    details.Fill_Categories();
    holds_records = false;
    state = SCAN_PAGE_IDLE;
    for (int index = 0; index < 16; ++index) {
        counts[index] = 0;
        if (images[index].Get_State_Count() > 0)
            images[index].Set_State(Scan_Categories::STATUS_WAITING);
    }
    total = 0;
    repaired = 0;
    if (summary.m_hWnd) {
        summary.Clear();
        summary.ResetCounts();
    }
    // Has to follow the loop above: the bars are counted from the images, and waiting ones count
    // in none of the three.
    Update_Status_Bars();
    Hide_Controls();
    Show_Last_Scan();
    Invalidate();
}

void CDialogScanInProcess::Begin_Scan(bool quick)
{
    progress.SendMessage(PBM_SETPOS, 0);
    Show({IDC_SCAN_PROGRESS_BAR}, true);
    // a pause left from an earlier job never holds the new one
    paused = false;
    if (engine)
        engine->Pause(false);
    // the images only keep the categories' results from now on
    for (AAnimated_Image &image : images)
        image.Stop();
    if (summary.m_hWnd) {
        summary.Clear();
        summary.ResetCounts();
    }
    SetDlgItemText(IDC_SCAN_PAUSE, Text(Text_Id::Pause_Scan));
    outcome_text.clear();
    summary_kept = false;
    kept = 0;
    warning_step = 0;
    repaired = 0;
    if (pie.m_hWnd)
        pie.AddSegment(L"Gray", L"Gray", 16, 0xFF646464);
    details.Fill_Categories();
    // From here Add_Found_Item takes records and Check_Job_Owner can reset the page, so the rows
    // of the scan before are cleared first.
    holds_records = true;
    last_refresh = GetTickCount();
    Show({IDC_SCAN_SUMMARY, IDC_SCAN_VIEW_DETAILS, IDC_SCAN_CURRENT_ITEM, IDC_SCAN_PAUSE, IDC_SCAN_RED_BAR,
          IDC_SCAN_GREEN_BAR, IDC_SCAN_AMBER_BAR},
         true);
    SetDlgItemText(IDC_SCAN_CURRENT_ITEM, L"");
    if (CWnd *pause = GetDlgItem(IDC_SCAN_PAUSE))
        pause->EnableWindow(true);
    // a Fix not made yet comes hidden, and a scan's results enable it
    if (CWnd *fix = GetDlgItem(IDC_SCAN_FIX))
        fix->EnableWindow(false);
    Post_Parent(Scan_Page_Messages::Disable_Navigation, 0, 0);
    // Custom is assumed and a quick scan overrides it a few lines on; On_Job_Done later tells the
    // two apart by this state alone.
    state = SCAN_PAGE_CUSTOM_SCAN;
    Show({IDC_SCAN_SCANNING}, true);
    Show({IDC_SCAN_REPAIR_PROMPT, IDC_SCAN_REPAIR_PROMPT_2, IDC_SCAN_REPAIR_PROMPT_3, IDC_SCAN_PLUS_HINT,
          IDC_SCAN_CLEAN_MESSAGE, IDC_SCAN_ADVICE, IDC_SCAN_SETTINGS_LINK, IDC_SCAN_AGAIN, IDC_SCAN_FIX,
          IDC_SCAN_SHOW_REPORT, IDC_SCAN_RESULTS_NOTE, IDC_SCAN_CLEANING_CUSTOM, IDC_SCAN_CLEANING, IDC_SCAN_OUTCOME},
         false);
    Show({IDC_SCAN_QUICK_TITLE}, quick);
    Show({IDC_SCAN_TITLE}, !quick);
    if (quick)
        state = SCAN_PAGE_QUICK_SCAN;
    Refresh_Summary();
    Invalidate();
}

// The owner is asked about twice for two reasons: Check_Job_Owner drops records that are about to
// go, and Is_Own_Job then keeps a foreign job's progress off the page. Several handlers below
// follow the same pattern.
LRESULT CDialogScanInProcess::Set_Progress(int percent)
{
    Check_Job_Owner();
    if (!Is_Own_Job())
        return 0;
    progress.SendMessage(PBM_SETPOS, static_cast<WPARAM>(percent));
    if (percent == 0 && summary.m_hWnd)
        summary.OpenSection(1);
    Update_Status_Bars();
    return 0;
}

LRESULT CDialogScanInProcess::Add_Report_Item(AKey_Descr *record)
{
    Check_Job_Owner();
    if (record && Is_Own_Job())
        SetDlgItemText(IDC_SCAN_CURRENT_ITEM, record->Get_Full_Path().c_str());
    return 0;
}

// The new count replaces the category's old one and the total is summed afresh, so a repeated
// message does not count twice: with 3 and 4 found, a new count of 5 for the first gives 9, not
// 12. An index outside 0 to 15 leaves the counts alone.
LRESULT CDialogScanInProcess::Set_Category_Step(int index, int count)
{
    Check_Job_Owner();
    if (!Is_Own_Job())
        return 0;
    if (index >= 0 && index < 16)
        counts[index] = count;
    total = 0;
    for (int value : counts)
        total += value;
    return 0;
}

LRESULT CDialogScanInProcess::Set_Animation_State(int index, unsigned engine_state)
{
    // Translated before the owner is asked, so an unknown state throws even when the job belongs
    // to another page.
    int status = Scan_Categories::Status_Of_Engine_State(engine_state);
    if (status < 0)
        throw AException(AEXCEPTION_UNKNOWN_STATE, L"Unknown: CDialogScanInProcess::Set_Animation_State");
    Check_Job_Owner();
    if (!Is_Own_Job())
        return 0;
    if (index >= 0 && index < 16)
        images[index].Set_State(status);
    Update_Status_Bars();
    return 0;
}

int CDialogScanInProcess::Get_Status(int index)
{
    return index >= 0 && index < 16 ? images[index].Get_Current_State_Id() : 0;
}

LRESULT CDialogScanInProcess::Add_Repair_Item(const AKey_Descr *record)
{
    if (!Is_Own_Job() || state != SCAN_PAGE_REPAIRING)
        return 0;
    // Counted only when the view reports a removed row, so the number follows the rows that went
    // and not the messages that came.
    if (details.Remove_Found_Item(record))
        ++repaired;
    return 0;
}

void CDialogScanInProcess::Update_Status_Bars()
{
    // Recounted from the images each time instead of adjusted: 2 serious, 10 clean, 1 minor and 3
    // waiting categories give 2, 10 and 1.
    bars[0] = bars[1] = bars[2] = 0;
    for (AAnimated_Image &image : images) {
        const int status = image.Get_Current_State_Id();
        if (status == Scan_Categories::STATUS_SERIOUS)
            ++bars[0];
        else if (status == Scan_Categories::STATUS_CLEAN)
            ++bars[1];
        else if (status == Scan_Categories::STATUS_MINOR)
            ++bars[2];
    }
    if (!red_bar.m_hWnd)
        return;
    red_bar.SetPos(bars[0]);
    green_bar.SetPos(bars[1]);
    amber_bar.SetPos(bars[2]);
}

LRESULT CDialogScanInProcess::Add_Found_Item(AKey_Descr *record)
{
    Check_Job_Owner();
    if (!record || !Is_Own_Job() || !holds_records)
        return 0;
    details.Add_Found_Item(record);
    // Redrawing for every record would be slow, so the panel and heading follow about twice a
    // second at most; Show_Scan_Results brings the last numbers when problems were found. The
    // unsigned difference survives the tick count's wrap: from 0xFFFFFF00 to 0x00000100 it is 512.
    if (GetTickCount() - last_refresh > 500) {
        Refresh_Summary();
        Show_Last_Scan();
        last_refresh = GetTickCount();
    }
    return 0;
}

std::wstring CDialogScanInProcess::Summary_Text() const
{
    std::wstring text;
    const unsigned mask = engine ? engine->scan_mask : 0;
    for (int section : {SECTION_MIDDLE, SECTION_TOP, SECTION_BOTTOM})
        for (const Scan_Categories::Summary_Line &line : Scan_Categories::Summary_Lines()) {
            if (line.section != section || !(line.mask & mask))
                continue;
            // One line may stand for several categories: with 2 and 3 problems under its indexes
            // it shows 5.
            int count = 0;
            for (int index : line.indexes)
                count += counts[index];
            text += Scan_Categories::Line_Text(Text(line.text_id), line.serious, count, Text(Text_Id::Problem), Text(Text_Id::Problems_23)) + L"\r\n";
        }
    return text;
}

void CDialogScanInProcess::Refresh_Summary()
{
    if (!summary.m_hWnd)
        return;
    int sections[3] = {};
    // All 16 categories go into the section counts, whatever the mask, while the lines below are
    // limited to those of the scan. The subtraction needs SECTION_TOP to be the lowest of three
    // consecutive values, or it would index outside the array.
    for (int index = 0; index < 16; ++index)
        sections[Scan_Categories::Section_Of_Index(index) - SECTION_TOP] += counts[index];
    summary.SetSection1Count(sections[0]);
    summary.SetSection2Count(sections[1]);
    summary.SetSection3Count(sections[2]);
    // the panel replaces a line it lists already, so a refresh updates the lines in place
    const unsigned mask = engine ? engine->scan_mask : 0;
    for (const Scan_Categories::Summary_Line &line : Scan_Categories::Summary_Lines()) {
        if (!(line.mask & mask))
            continue;
        int count = 0;
        for (int index : line.indexes)
            count += counts[index];
        const std::wstring text =
            Scan_Categories::Line_Text(Text(line.text_id), line.serious, count, Text(Text_Id::Problem), Text(Text_Id::Problems_23));
        if (line.section == SECTION_TOP)
            summary.AddSection1Line(text.c_str());
        else if (line.section == SECTION_MIDDLE)
            summary.AddSection2Line(text.c_str());
        else
            summary.AddSection3Line(text.c_str());
    }
}

void CDialogScanInProcess::On_Job_Done(int job, LPARAM outcome)
{
    if (!Is_Own_Job())
        return;
    // Job and state must agree: a scan's end counts only while a scan shows, a repair's only
    // during a repair, and other pairs are ignored.
    if (job == ENGINE_OP_SCAN && (state == SCAN_PAGE_QUICK_SCAN || state == SCAN_PAGE_CUSTOM_SCAN)) {
        // Read first, because Show_Scan_Results sets the state to custom-done or clean; a clean
        // result then stays clean and only the other one becomes quick-done.
        const bool quick = state == SCAN_PAGE_QUICK_SCAN;
        Show_Scan_Results();
        if (quick && state != SCAN_PAGE_CLEAN)
            state = SCAN_PAGE_QUICK_DONE;
    } else if (job == ENGINE_OP_CLEAN && state == SCAN_PAGE_REPAIRING) {
        Post_Parent(Scan_Page_Messages::Enable_Navigation, 0, 0);
        // the engine freed the records with the repair's end
        details.Fill_Categories();
        holds_records = false;
        // Turns the page clean, which Show_Kept_Note asks for, so it comes first; kept and
        // warning_step must be set before that note is built.
        On_Scan_Complete();
        kept = engine ? engine->Get_Kept_Count() : 0;
        warning_step = Job_Outcome(outcome) == JOB_OUTCOME_WARNINGS ? Job_Step(outcome) : JOB_STEP_NONE;
        Show_Kept_Note();
    }
}

void CDialogScanInProcess::Tell_Exit_After_Job(const std::wstring &text)
{
    // Outside a repair the note is not touched, since it may then carry a result's or an ended
    // job's text.
    CWnd *note = m_hWnd && state == SCAN_PAGE_REPAIRING ? Control(IDC_SCAN_OUTCOME) : nullptr;
    if (!note)
        return;
    // the line between the repair's text and its progress, which the repair leaves free
    note->MoveWindow(&Exit_Note_Rect);
    SetDlgItemText(IDC_SCAN_OUTCOME, text.c_str());
    Show({IDC_SCAN_OUTCOME}, !text.empty());
}

void CDialogScanInProcess::Show_Kept_Note()
{
    if (state != SCAN_PAGE_CLEAN)
        return;
    // a repair that left records undone says so, or it would read as a plain success
    std::wstring text;
    if (warning_step == JOB_STEP_AUTOMATIC_BACKUP)
        text = Text(Text_Id::Some_Entries_Were_Not_Repaired);
    else if (warning_step == JOB_STEP_REPAIR)
        text = Text(Text_Id::Some_Entries_Could_Not_Be);
    const bool warned = !text.empty();
    // With a warning and 3 kept records the note holds the warning, a line break and the kept text
    // ending in 3; without a warning it is the kept text alone.
    if (kept > 0)
        text += (warned ? L"\n" : L"") + std::wstring(Text(Kept_Note_Text)) + std::to_wstring(kept);
    CWnd *note = text.empty() ? nullptr : Control(IDC_SCAN_OUTCOME);
    if (!note)
        return;
    // A warning gets 64 pixels of height (276 - 212), the kept text alone 20.
    note->MoveWindow(warned ? &Warning_Note_Rect : &Kept_Note_Rect);
    SetDlgItemText(IDC_SCAN_OUTCOME, text.c_str());
    Show({IDC_SCAN_OUTCOME}, true);
}

void CDialogScanInProcess::On_Job_Aborted(int job, LPARAM outcome)
{
    if (!Is_Own_Job())
        return;
    if (job != ENGINE_OP_SCAN && job != ENGINE_OP_CLEAN)
        return;
    const bool stopped = Job_Outcome(outcome) == JOB_OUTCOME_STOPPED;
    if (job == ENGINE_OP_SCAN) {
        Show_Ended(Text(stopped ? Text_Id::The_Scan_Was_Stopped : Text_Id::The_Scan_Failed));
        return;
    }
    // a repair its backup refused changed nothing: the scan's summary still holds
    const std::wstring backups = engine ? engine->Get_Backups_Folder().c_str() : L"";
    Show_Ended(Job_End_Text::Of_Repair(language, outcome, backups), Job_End_Text::Backup_Refused_Repair(outcome));
}

void CDialogScanInProcess::Show_Ended(const std::wstring &text, bool keep_summary)
{
    CWnd *note = Control(IDC_SCAN_OUTCOME);
    details.Fill_Categories();
    holds_records = false;
    state = SCAN_PAGE_ENDED;
    summary_kept = keep_summary;
    outcome_text = text;
    kept = 0;
    warning_step = 0;
    Hide_Controls();
    // An exit or kept note may have moved the control, so it goes back to its place in the table,
    // with a height of its own for several lines.
    if (const Control_Place *place = Place_Of_Control(IDC_SCAN_OUTCOME))
        if (note)
            note->MoveWindow(place->x, place->y, place->width, Ended_Note_Height);
    SetDlgItemText(IDC_SCAN_OUTCOME, text.c_str());
    Show({IDC_SCAN_TITLE, IDC_SCAN_OUTCOME, IDC_SCAN_AGAIN}, true);
    if (keep_summary)
        Show({IDC_SCAN_SUMMARY, IDC_SCAN_RED_BAR, IDC_SCAN_GREEN_BAR, IDC_SCAN_AMBER_BAR}, true);
    Post_Parent(Scan_Page_Messages::Enable_Navigation, 0, 0);
    Invalidate();
}

void CDialogScanInProcess::Show_Scan_Results()
{
    // Custom-done is the default; On_Scan_Complete turns it into clean when nothing was found, and
    // On_Job_Done into quick-done for a quick scan.
    state = SCAN_PAGE_CUSTOM_DONE;
    SetDlgItemText(IDC_SCAN_PAUSE, Text(Text_Id::Stop_Clean));
    Show({IDC_SCAN_RESULTS_NOTE, IDC_SCAN_REPAIR_PROMPT, IDC_SCAN_REPAIR_PROMPT_2, IDC_SCAN_REPAIR_PROMPT_3}, true);
    bool all_zero = true;
    for (int count : counts)
        all_zero = all_zero && count == 0;
    // A scan that found nothing skips the results view and ends in the same clean page as a
    // repair, so the prompts shown just above are hidden again.
    if (all_zero) {
        Show({IDC_SCAN_PLUS_HINT, IDC_SCAN_REPAIR_PROMPT, IDC_SCAN_REPAIR_PROMPT_2, IDC_SCAN_REPAIR_PROMPT_3,
              IDC_SCAN_FIX, IDC_SCAN_SCANNING, IDC_SCAN_CLEANING, IDC_SCAN_CURRENT_ITEM},
             false);
        On_Scan_Complete();
        Post_Parent(Scan_Page_Messages::Enable_Navigation, 0, 0);
        return;
    }
    Show({IDC_SCAN_PAUSE, IDC_SCAN_PROGRESS_BAR}, false);
    Show({IDC_SCAN_FIX, IDC_SCAN_AGAIN}, true);
    Post_Parent(Scan_Page_Messages::Enable_Navigation, 0, 0);
    // Begin_Scan disabled a Fix that was already made; here, where there is something to repair,
    // it becomes usable.
    if (CWnd *fix = Control(IDC_SCAN_FIX))
        fix->EnableWindow(true);
    if (CWnd *pause = GetDlgItem(IDC_SCAN_PAUSE))
        pause->EnableWindow(false);
    Show({IDC_SCAN_CURRENT_ITEM, IDC_SCAN_SCANNING, IDC_SCAN_CLEANING, IDC_SCAN_PLUS_HINT}, false);
    Show_Last_Scan();
    Refresh_Summary();
    Invalidate();
}

// Shared by a scan without problems and a finished repair. The state is set before the redraw,
// since the erase picks the check mark by it. Save_History is posted from here, so a scan with
// problems does not reach that post until its repair is done.
void CDialogScanInProcess::On_Scan_Complete()
{
    CWnd *fix = Control(IDC_SCAN_FIX);
    state = SCAN_PAGE_CLEAN;
    Show({IDC_SCAN_PROGRESS_BAR, IDC_SCAN_CLEANING_CUSTOM, IDC_SCAN_CLEANING, IDC_SCAN_RESULTS_NOTE, IDC_SCAN_SUMMARY,
          IDC_SCAN_PAUSE, IDC_SCAN_VIEW_DETAILS, IDC_SCAN_AGAIN, IDC_SCAN_REPAIR_PROMPT, IDC_SCAN_REPAIR_PROMPT_2,
          IDC_SCAN_REPAIR_PROMPT_3, IDC_SCAN_RED_BAR, IDC_SCAN_GREEN_BAR, IDC_SCAN_AMBER_BAR},
         false);
    if (fix)
        fix->EnableWindow(false);
    Show({IDC_SCAN_FIX}, false);
    Show({IDC_SCAN_SHOW_REPORT, IDC_SCAN_CLEAN_MESSAGE, IDC_SCAN_ADVICE, IDC_SCAN_SETTINGS_LINK}, true);
    Post_Parent(Scan_Page_Messages::Save_History, 0, 0);
    // The children are redrawn too: the static texts are drawn transparently and would otherwise
    // keep parts of the old picture behind them.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}
