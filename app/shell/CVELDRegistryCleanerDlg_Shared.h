#pragma once
// What the main window's files share: its entries in the program log; private to the
// CVELDRegistryCleanerDlg files.

#include "CProgramLog.h"

namespace {
void Log(const wchar_t *title, const wchar_t *text)
{
    GetProgramLog()->WriteEntry(title, text);
}
}
