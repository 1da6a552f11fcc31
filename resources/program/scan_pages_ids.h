// Resource ids of the scan pages. The pages' controls carry the ids of the UI texts they
// show, so most control ids here are those text ids.
#pragma once

// dialog templates
#define IDD_SCAN_OPTIONS 114
#define IDD_SCAN_PROGRESS 115
#define IDD_SCAN_RESULTS 116
#define IDD_HISTORY_PANE 222
#define IDD_SCAN_DETAILS 591
#define IDB_SCAN_DETAILS_BACKGROUND 1654

// the history pane
#define IDC_HISTORY_PANE_LIST 865
