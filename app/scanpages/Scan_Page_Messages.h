#pragma once
// The main window's message numbers that the scan pages post to it or receive from their
// controls. Included by the pages' sources only, so the main window's own list of the
// same numbers never meets this one.

#include <windows.h>

namespace Scan_Page_Messages {
const UINT Go_To_Page = 1274;           // wparam page: 0 scan, 4 report, 5 settings
const UINT Disable_Navigation = 1275;
const UINT Enable_Navigation = 1276;
const UINT Label_Hover = 1524;          // from the hover labels: wparam label id, 0 on leaving
const UINT Start_Scan = 1525;           // wparam 0 custom, 1 quick
const UINT Show_Current_Results = 1540;
const UINT Save_History = 1546;         // wparam count, lparam no-file flag
}
