#pragma once
// What the main window's files share: its entries in the program log, its own messages, its
// tabs and where its pages sit; private to the CVELDRegistryCleanerDlg files.

#include <windows.h>
#include "CProgramLog.h"

namespace {
// posted while a close waits for the running job: whether it has ended
const UINT WM_WATCH_JOB_END = WM_APP + 0x142;
// posted by an exit asked from outside while a job runs: the question, off the sender's call
const UINT WM_ASK_EXIT_DURING_JOB = WM_APP + 0x143;
// posted by the writer of a scan's history file that could not write it
const UINT WM_HISTORY_NOT_SAVED = WM_APP + 0x144;

// the pages with a navigation tab: the first ones by page number
const int Tab_Count = 5;
// where every page sits in the client area
const RECT Page_Area = {45, 206, 45 + 710, 206 + 345};
// posted at the start: the scan page the first view does not show
const UINT WM_MAKE_SCAN_PAGES = WM_APP + 0x140;
// posted from the watch of an opened address: no browser could be started for it (lparam,
// a std::wstring the window frees)
const UINT WM_LINK_NOT_SHOWN = WM_APP + 0x150;

inline void Log(const wchar_t *title, const wchar_t *text)
{
    GetProgramLog()->WriteEntry(title, text);
}
}
