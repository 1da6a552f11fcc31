#pragma once
// The messages the file cleaner page posts itself from its engines' threads, so that
// everything it shows changes on its own thread.

#include <windows.h>
#include "Main_Window_Messages.h"

enum File_Cleaner_Message {
    WM_FILE_SCAN_RESULTS = 1541,
    WM_FILE_CLEAN_DONE = 1542,
    WM_FILE_CLEAN_PROGRESS = 1543,
    WM_FILE_SCAN_STARTED = 1547,
    // the page's own: a location image's state (wparam image id, lparam state), and a scan
    // that could not go on
    WM_FILE_IMAGE_STATE = WM_APP + 41,
    WM_FILE_SCAN_FAILED = WM_APP + 42,
    // once the page shows: tell where damaged list files were kept
    WM_FILE_LISTS_KEPT = WM_APP + 44,
    // the next share of a scan's found files to list
    WM_FILE_RESULT_ROWS = WM_APP + 45
};

// the page's views
enum File_Cleaner_View {
    VIEW_NONE = 0,
    VIEW_SCAN_SETUP = 1,
    VIEW_FILES_TO_FIND = 2,
    VIEW_EXCLUSIONS = 3,
    VIEW_SCANNING = 4,
    VIEW_RESULTS = 5,
    VIEW_CLEANING = 6,
    VIEW_CLEANED = 7
};

// what the page posts or sends its parent, the main window
enum File_Cleaner_Parent_Message {
    PARENT_GO_TO_PAGE = WM_GO_TO_PAGE,
    PARENT_DISABLE_NAVIGATION = WM_DISABLE_NAVIGATION,
    PARENT_ENABLE_NAVIGATION = WM_ENABLE_NAVIGATION,
    PARENT_FILE_SCAN_REPORT = WM_FILE_SCAN_REPORT,
    PARENT_SAVE_HISTORY = WM_SAVE_HISTORY
};
