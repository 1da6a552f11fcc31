#pragma once
// The messages of the main window that pages, the tray and other copies of the program
// send it (the engine's own messages are in AsCore.h).

#include <windows.h>

enum Main_Dialog_Message {
    WM_GO_TO_PAGE = 1274,
    WM_DISABLE_NAVIGATION = 1275,
    WM_ENABLE_NAVIGATION = 1276,
    WM_START_SCAN = 1525,
    WM_SHOW_SCAN_OPTIONS = 1526,
    WM_SHOW_RESULTS = 1527,
    WM_SHOW_CANCEL_CLEAN = 1528,
    WM_RESET_SCAN_PAGE = 1529,
    WM_TOGGLE_HISTORY = 1533,
    WM_OPEN_HISTORY_ENTRY = 1534,
    WM_LANGUAGE_CHANGED = 1535,
    WM_OPEN_LINK_AND_EXIT = 1536,
    WM_CLOSE_MODE_CHANGED = 1537,
    // 1538, WM_UNINSTALL_DONE, is posted by the uninstall engine, which defines it
    // (AUninstall_Entry.h)
    WM_SHOW_CURRENT_RESULTS = 1540,
    WM_FILE_SCAN_REPORT = 1544,
    WM_AUTO_UPDATE_CHANGED = 1545,
    WM_SAVE_HISTORY = 1546
};

// WM_GO_TO_PAGE's page numbers
enum Main_Dialog_Page {
    ID_PAGE_SCAN = 0,
    ID_PAGE_BACKUP_RESTORE = 1,
    ID_PAGE_APP_MANAGER = 2,
    ID_PAGE_FILE_SCANNER = 3,
    ID_PAGE_REPORT = 4,
    ID_PAGE_SETTINGS = 5
};

// which page and which job messages are current
enum Main_Dialog_Mode {
    MODE_SCAN = 0,
    MODE_BACKUP_RESTORE = 1,
    MODE_APP_MANAGER = 2,
    MODE_SETTINGS = 3,
    MODE_REPORT = 4,
    MODE_SCHEDULED_SCAN = 6,
    MODE_FILE_SCANNER = 7,
    MODE_STARTING = 8
};
