#pragma once
// What the main window's files share: its entries in the program log and its own
// messages; private to the CVELDRegistryCleanerDlg files.

#include <windows.h>
#include "CProgramLog.h"

namespace {
// posted while a close waits for the running job: whether it has ended
const UINT WM_WATCH_JOB_END = WM_APP + 0x142;
// posted by an exit asked from outside while a job runs: the question, off the sender's call
const UINT WM_ASK_EXIT_DURING_JOB = WM_APP + 0x143;
// posted by the writer of a scan's history file that could not write it
const UINT WM_HISTORY_NOT_SAVED = WM_APP + 0x144;

void Log(const wchar_t *title, const wchar_t *text)
{
    GetProgramLog()->WriteEntry(title, text);
}
}
