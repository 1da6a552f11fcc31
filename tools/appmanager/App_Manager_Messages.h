#pragma once
// The messages the application manager page receives from its worker threads.

#include <windows.h>

// the add-on remover ended: show the add-on list afresh
const UINT WM_APP_LIST_REFRESH = WM_USER + 508;
// the leftovers are listed: repaint
const UINT WM_APP_LIST_LOADED = WM_USER + 515;
// The page-private hand-overs: each worker only gathers, the page's thread shows.
// lparam: a Program_Rows the receiver takes with Program_List_Reader::Take.
const UINT WM_APP_PROGRAMS_READ = WM_APP + 40;
// wparam: percent of the leftovers search or removal
const UINT WM_APP_LEFTOVERS_PROGRESS = WM_APP + 41;
// the search ended: its lists are ready in the worker
const UINT WM_APP_LEFTOVERS_FOUND = WM_APP + 42;
// the removal ended: wparam the count of entries not deleted
const UINT WM_APP_LEFTOVERS_REMOVED = WM_APP + 43;
// a program's "Uninstall" link was clicked: lparam the AUninstall_Entry of its row
const UINT WM_APP_UNINSTALL_CHOSEN = WM_APP + 44;
