#pragma once
// What the settings page's files share: its texts, colour and controls, the apply thread's
// message and the start time's form; private to the CDialogSettings files.

#include <windows.h>
#include "resource.h"
#include "Text_Ids.h"

namespace {
const int TEXT_DAY = Text_Id::Day_192, TEXT_OF_THE_MONTHS = Text_Id::Of_The_Month_S;
const COLORREF TEXT_COLOUR = 0x444444;
// posted by the apply thread: the work item was saved without the highest run level
// (wparam 0) or not at all (1)
const UINT WM_SCHEDULE_NOT_HIGHEST = WM_APP + 0x51;
const int UP_DOWN_CHILD = 1000;
const int DAY_IDS[7] = {702, 704, 706, 709, 713, 716, 718};
const int MONTH_IDS[12] = {722, 724, 726, 728, 731, 733, 736, 738, 740, 742, 744, 746};
const int IGNORED_IDS[] = {IDC_SET_IGNORED_CAPTION, IDC_SET_IGNORED_LIST, IDC_SET_REMOVE, IDC_SET_IGNORED_HEADING};

inline SYSTEMTIME Time_Of(int year, int month, int day, int hour, int minute)
{
    SYSTEMTIME time = {};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    return time;
}
}
