// The Schedule view of the settings page: the scan schedule's type, start time, days and
// months, and the thread that applies each change.

#include "CDialogSettings.h"

#include "CDialogSettings_Shared.h"
#include <iterator>
#include "ADate_Time.h"
#include "CException.h"
#include "CInvalidArgException.h"
#include "Schedule_Text.h"
#include "resource.h"
#include "Text_Ids.h"

namespace {
// Edits the engine's scan schedule through one view for each type and asks the worker to apply it
// after a change. A handler reads its control, writes the value through Write_Schedule, refreshes
// the description and requests an apply; the worker then runs Apply_Schedule_Worker on its own
// thread and posts a failure back to the page. The views go the other way, from the schedule into
// the pickers and boxes. The schedule's type must be set before a view loads, since it decides
// which record the pickers show.
const int TEXT_NO_VALID_DATE = Text_Id::The_Stored_Schedule_Holds_No, TEXT_NOT_HIGHEST = Text_Id::The_Scheduled_Scan_Was_Saved, TEXT_NOT_SAVED = Text_Id::The_Scheduled_Scan_Could_Not;

// a day past the month's end rolls into the next month, as mktime does
SYSTEMTIME Rolled(int year, int month, int day, int hour, int minute)
{
    // Starts at day 1 and adds whole days in FILETIME's units of 100 nanoseconds: day 31 of April
    // is 1 April plus 30 days, so 1 May. The conversion fails for a month outside 1 to 12, and
    // that throws.
    SYSTEMTIME first = Time_Of(year, month, 1, hour, minute);
    FILETIME file = {};
    if (!SystemTimeToFileTime(&first, &file))
        throw CInvalidArgException();
    ULARGE_INTEGER value;
    value.LowPart = file.dwLowDateTime;
    value.HighPart = file.dwHighDateTime;
    value.QuadPart += static_cast<ULONGLONG>(day - 1) * 24ULL * 3600ULL * 10000000ULL;
    file.dwLowDateTime = value.LowPart;
    file.dwHighDateTime = value.HighPart;
    SYSTEMTIME rolled = {};
    FileTimeToSystemTime(&file, &rolled);
    return rolled;
}
}

int CDialogSettings::Schedule_Type() const
{
    return task ? task->type : SCHEDULE_NONE;
}

void CDialogSettings::Write_Schedule(const std::function<void(CScheduledTask &)> &change)
{
    if (!task)
        return;
    // The mutex is not recursive, so a change must not call Write_Schedule again, nor may a caller
    // already hold the lock. An apply holds it too, so this call waits until a running one ends.
    std::lock_guard<std::mutex> hold(apply_lock);
    change(*task);
}

void CDialogSettings::Show_Schedule_Selector()
{
    Show_None_View(true);
}

void CDialogSettings::Show_None_View(bool apply)
{
    // When this view is already up, nothing is redrawn and no apply is requested, whatever the
    // caller passed.
    if (view == SETTINGS_VIEW_SCHEDULE)
        return;
    view = SETTINGS_VIEW_SCHEDULE;
    schedule_combo.SetCurSel(0);
    tab_general.Deselect();
    tab_ignored.Deselect();
    tab_schedule.Select();
    Hide_Views();
    Show_Id(IDC_SET_SCHEDULE_HEADING, true);
    if (apply)
        Start_Apply_Thread();
    Repaint_Page();
}

void CDialogSettings::Show_Schedule_Type(int type, bool apply)
{
    switch (type) {
    case SCHEDULE_NONE:
        Show_None_View(apply);
        break;
    case SCHEDULE_DAILY:
        Show_Daily(apply);
        break;
    case SCHEDULE_WEEKLY:
        Show_Weekly(apply);
        break;
    case SCHEDULE_MONTHLY:
        Show_Schedule(apply);
        break;
    default:
        // an unknown stored type is no schedule; there is nothing of it to apply
        Write_Schedule([](CScheduledTask &schedule) { schedule.type = SCHEDULE_NONE; });
        Show_None_View(false);
        break;
    }
    if (HWND up_down = ::GetDlgItem(start_time.m_hWnd, UP_DOWN_CHILD)) {
        ::ShowWindow(up_down, SW_HIDE);
        ::ShowWindow(up_down, SW_SHOW);
    }
}

void CDialogSettings::Show_Daily(bool apply)
{
    const int shown[] = {IDC_SET_DESCRIPTION, IDC_SET_SCHEDULE_LABEL, IDC_SET_SCHEDULE_TYPE, IDC_SET_START_LABEL,
                         IDC_SET_START_TIME};
    Show_Ids(shown, std::size(shown), true);
    Show_Id(IDC_SET_EVERY_LABEL, false);
    Show_Id(IDC_SET_DAY_LABEL, false);
    Show_Ids(DAY_IDS, 7, false);
    Show_Ids(MONTH_IDS, 12, false);
    Load_Pickers();
    Show_Id(IDC_SET_SCHEDULE_INTRO, true);
    Show_Ids(IGNORED_IDS, 3, false);
    Show_Id(IDC_SET_DAY_PICKER, false);
    // The old view is compared before the next line overwrites it, so only a real change of view
    // repaints the page. The description comes after the assignment because Update_Schedule_Text
    // composes it for the current view.
    if (view != SETTINGS_VIEW_DAILY)
        Repaint_Page();
    view = SETTINGS_VIEW_DAILY;
    Update_Schedule_Text();
    if (apply)
        Start_Apply_Thread();
}

void CDialogSettings::Show_Weekly(bool apply)
{
    const int shown[] = {IDC_SET_DESCRIPTION, IDC_SET_SCHEDULE_LABEL, IDC_SET_SCHEDULE_TYPE, IDC_SET_START_LABEL,
                         IDC_SET_START_TIME};
    Show_Ids(shown, std::size(shown), true);
    Show_Ids(DAY_IDS, 7, true);
    Show_Id(IDC_SET_EVERY_LABEL, false);
    Show_Id(IDC_SET_DAY_LABEL, false);
    Show_Ids(MONTH_IDS, 12, false);
    Load_Pickers();
    // The boxes are filled before Update_Schedule_Text runs, as it takes the days from the boxes
    // and not from the schedule.
    if (task)
        Set_Boxes(DAY_IDS, 7, task->weekly_settings.Days_Of_Week);
    Show_Id(IDC_SET_SCHEDULE_INTRO, true);
    Show_Ids(IGNORED_IDS, 3, false);
    if (view != SETTINGS_VIEW_WEEKLY)
        Repaint_Page();
    view = SETTINGS_VIEW_WEEKLY;
    Update_Schedule_Text();
    Show_Id(IDC_SET_DAY_PICKER, false);
    if (apply)
        Start_Apply_Thread();
}

void CDialogSettings::Show_Schedule(bool apply)
{
    // The combo's indexes are the schedule types themselves; On_Schedule_Type relies on the same
    // match when it stores the selected index as the type.
    schedule_combo.SetCurSel(SCHEDULE_MONTHLY);
    const int shown[] = {IDC_SET_DESCRIPTION, IDC_SET_SCHEDULE_LABEL, IDC_SET_SCHEDULE_TYPE, IDC_SET_START_LABEL,
                         IDC_SET_START_TIME,  IDC_SET_EVERY_LABEL,    IDC_SET_DAY_PICKER,    IDC_SET_DAY_LABEL};
    Show_Ids(shown, std::size(shown), true);
    SetDlgItemText(IDC_SET_EVERY_LABEL, Text(TEXT_DAY).c_str());
    SetDlgItemText(IDC_SET_DAY_LABEL, Text(TEXT_OF_THE_MONTHS).c_str());
    Show_Ids(DAY_IDS, 7, false);
    Show_Ids(MONTH_IDS, 12, false);
    // the type first, so that the pickers show the monthly record that will be applied
    Write_Schedule([](CScheduledTask &schedule) { schedule.type = SCHEDULE_MONTHLY; });
    Load_Pickers();
    if (task)
        Set_Boxes(MONTH_IDS, 12, task->monthly_settings.Months);
    Show_Id(IDC_SET_SCHEDULE_INTRO, true);
    Show_Ids(IGNORED_IDS, 3, false);
    if (view != SETTINGS_VIEW_MONTHLY)
        Repaint_Page();
    view = SETTINGS_VIEW_MONTHLY;
    Update_Schedule_Text();
    if (apply)
        Start_Apply_Thread();
}

void CDialogSettings::Load_Pickers()
{
    if (!task)
        return;
    unsigned date = 0, every_count = 0;
    switch (task->type) {
    case SCHEDULE_DAILY:
        date = task->daily_settings.Date;
        every_count = task->daily_settings.Every_Count;
        break;
    case SCHEDULE_WEEKLY:
        date = task->weekly_settings.Date;
        every_count = task->weekly_settings.Every_Count;
        break;
    case SCHEDULE_MONTHLY:
        date = task->monthly_settings.Date;
        every_count = task->monthly_settings.Every_Count;
        break;
    default: {
        // With no daily, weekly or monthly type there is no stored time to show: the start time
        // becomes noon, and the monthly record is set to noon today with a day count of 1. The day
        // picker keeps what it had.
        SYSTEMTIME noon = Time_Of(2011, 1, 1, 12, 0);
        start_time.SetTime(&noon);
        unsigned today_noon = ADate_Time::Today_At(12, 0, 0).Get_Value();
        Write_Schedule([today_noon](CScheduledTask &schedule) {
            schedule.monthly_settings.Every_Count = 1;
            schedule.monthly_settings.Date = today_noon;
        });
        return;
    }
    }
    ADate_Time packed(date);
    // Values out of range throw instead of reaching the pickers. A day past the month's end is let
    // through, because Rolled carries it into the next month.
    if (packed.Month() < 1 || packed.Month() > 12 || packed.Day() == 0 || packed.Hour() > 23 ||
        packed.Minute() > 59 || every_count < 1 || every_count > 31)
        throw CException(AsLanguage_Manager::Text_Of(language, TEXT_NO_VALID_DATE));
    SYSTEMTIME time =
        Rolled(packed.Year(), packed.Month(), packed.Day(), packed.Hour(), packed.Minute());
    start_time.SetTime(&time);
    // The day picker takes its day from every_count, not from the date: a date of 10 March 08:30
    // with a count of 15 shows 10 March in start_time and 15 March in day_picker.
    SYSTEMTIME day = Rolled(packed.Year(), packed.Month(), static_cast<int>(every_count), packed.Hour(),
                            packed.Minute());
    day_picker.SetTime(&day);
}

unsigned CDialogSettings::Read_Boxes(const int *ids, int count) const
{
    // Bit i stands for ids[i], so the first and third boxes ticked give 1 + 4 = 5. Set_Boxes reads
    // the mask the same way, so the order of the id tables is part of the stored format.
    unsigned mask = 0;
    for (int i = 0; i < count; ++i)
        if (::IsDlgButtonChecked(m_hWnd, ids[i]) == BST_CHECKED)
            mask |= 1u << i;
    return mask;
}

void CDialogSettings::Set_Boxes(const int *ids, int count, unsigned mask)
{
    for (int i = 0; i < count; ++i)
        ::CheckDlgButton(m_hWnd, ids[i], (mask & (1u << i)) ? BST_CHECKED : BST_UNCHECKED);
}

void CDialogSettings::Update_Schedule_Text()
{
    if (!language)
        return;
    SYSTEMTIME time = {}, day = {};
    start_time.GetTime(&time);
    day_picker.GetTime(&day);
    Schedule_Text::Input input{view, time.wHour, time.wMinute, Read_Boxes(DAY_IDS, 7), day.wDay,
                               Read_Boxes(MONTH_IDS, 12), ADate_Time::Now()};
    // Compose gets the input itself and may change its masks. These copies reveal that, and the
    // Monday or January box is then ticked to agree with the text.
    unsigned days = input.days, months = input.months;
    std::wstring text = Schedule_Text::Compose(*language, language->Get_Current_Language(), input);
    if (input.days != days)
        ::CheckDlgButton(m_hWnd, IDC_SET_MONDAY, BST_CHECKED);
    if (input.months != months)
        ::CheckDlgButton(m_hWnd, IDC_SET_JANUARY, BST_CHECKED);
    description.SetText(text.c_str());
}

void CDialogSettings::Start_Apply_Thread()
{
    // Apply_Schedule_Worker uses task without a check, so no request may be made while it is null.
    if (!task)
        return;
    ++requests;
    worker.Request();
}

void CDialogSettings::Apply_Schedule_Worker()
{
    // on the worker's thread, holding the apply lock; the user is told on the page's, once
    // for each kind of failure until a save succeeds again
    const int outcome = task->ApplySchedule();
    // The exchange stores the new outcome and returns the previous one in a single step: two equal
    // failures in a row post one message, and a different one posts another. The posted flag is 1
    // for SAVE_FAILED and picks the text in On_Schedule_Not_Highest.
    if (outcome == CTaskSchedulerClient::SAVE_DONE)
        told_outcome = CTaskSchedulerClient::SAVE_DONE;
    else if (told_outcome.exchange(outcome) != outcome && m_hWnd)
        ::PostMessageW(m_hWnd, WM_SCHEDULE_NOT_HIGHEST, outcome == CTaskSchedulerClient::SAVE_FAILED, 0);
}

LRESULT CDialogSettings::On_Schedule_Not_Highest(WPARAM not_saved, LPARAM)
{
    Show_Box(Text(not_saved ? TEXT_NOT_SAVED : TEXT_NOT_HIGHEST), MB_ICONWARNING);
    return 0;
}

void CDialogSettings::On_Schedule_Type()
{
    int selected = schedule_combo.GetCurSel();
    if (selected < 0)
        return;
    // Stored before the view is shown, so that Load_Pickers reads the record of the newly chosen
    // type.
    Write_Schedule([selected](CScheduledTask &schedule) { schedule.type = selected; });
    Show_Schedule_Type(selected);
}

void CDialogSettings::On_Start_Time(NMHDR *, LRESULT *result)
{
    *result = 0;
    SYSTEMTIME time = {};
    start_time.GetTime(&time);
    // Packs today's date with the picked time. Each type has its own record and only the current
    // type's is written, so the others keep their times.
    unsigned date = ADate_Time::Today_At(time.wHour, time.wMinute, time.wSecond).Get_Value();
    Write_Schedule([date](CScheduledTask &schedule) {
        if (schedule.type == SCHEDULE_DAILY)
            schedule.daily_settings.Date = date;
        else if (schedule.type == SCHEDULE_WEEKLY)
            schedule.weekly_settings.Date = date;
        else if (schedule.type == SCHEDULE_MONTHLY)
            schedule.monthly_settings.Date = date;
    });
    Update_Schedule_Text();
    Start_Apply_Thread();
}

void CDialogSettings::On_Day_Of_Month(NMHDR *, LRESULT *result)
{
    *result = 0;
    SYSTEMTIME day = {};
    day_picker.GetTime(&day);
    // A picker's day is 1 to 31, the range Load_Pickers accepts when it reads the count back.
    unsigned every_count = day.wDay;
    Write_Schedule([every_count](CScheduledTask &schedule) {
        if (schedule.type == SCHEDULE_DAILY)
            schedule.daily_settings.Every_Count = every_count;
        else if (schedule.type == SCHEDULE_WEEKLY)
            schedule.weekly_settings.Every_Count = every_count;
        else if (schedule.type == SCHEDULE_MONTHLY)
            schedule.monthly_settings.Every_Count = every_count;
    });
    Update_Schedule_Text();
    Start_Apply_Thread();
}

void CDialogSettings::On_Day_Box(UINT)
{
    unsigned days = Read_Boxes(DAY_IDS, 7);
    Write_Schedule([days](CScheduledTask &schedule) { schedule.weekly_settings.Days_Of_Week = days; });
    Update_Schedule_Text();
    Start_Apply_Thread();
}

void CDialogSettings::On_Month_Box(UINT)
{
    unsigned months = Read_Boxes(MONTH_IDS, 12);
    Write_Schedule([months](CScheduledTask &schedule) { schedule.monthly_settings.Months = months; });
    Update_Schedule_Text();
    Start_Apply_Thread();
}
