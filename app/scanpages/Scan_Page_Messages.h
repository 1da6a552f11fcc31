#pragma once
// The main window's message numbers that the scan pages post to it or receive from their
// controls. Included by the pages' sources only, so the main window's own list of the
// same numbers never meets this one.

#include <windows.h>
#include "ControlMessages.h"

namespace Scan_Page_Messages {
const UINT Go_To_Page = WM_GO_TO_PAGE;  // wparam a Main_Dialog_Page
const UINT Disable_Navigation = WM_DISABLE_NAVIGATION;
const UINT Enable_Navigation = WM_ENABLE_NAVIGATION;
const UINT Label_Hover = WM_LABEL_HOVER; // from the hover labels: wparam label id, 0 on leaving
const UINT Start_Scan = WM_START_SCAN;  // wparam 0 custom, 1 quick
const UINT Show_Current_Results = WM_SHOW_CURRENT_RESULTS;
const UINT Save_History = WM_SAVE_HISTORY; // wparam count, lparam no-file flag
}
