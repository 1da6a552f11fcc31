#pragma once
// The messages the main window receives: from its pages and their controls, its tray, the
// engine's failure report, another copy of the program and Setupmate (WM_EXTERNAL_EXIT).
// Pages of every layer post them, so they are numbered here, below all of them, once, with
// the page numbers WM_GO_TO_PAGE carries.

enum Main_Window_Message : unsigned {
    WM_EXTERNAL_EXIT = 1234,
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
    // 1538, WM_UNINSTALL_DONE, is posted by the uninstall engine to the page that started it
    // (AUninstall_Entry.h)
    WM_SHOW_CURRENT_RESULTS = 1540,
    WM_FILE_SCAN_REPORT = 1544,
    WM_AUTO_UPDATE_CHANGED = 1545,
    WM_SAVE_HISTORY = 1546
};

// WM_GO_TO_PAGE's page numbers (its wparam)
enum Main_Dialog_Page {
    ID_PAGE_SCAN = 0,
    ID_PAGE_BACKUP_RESTORE = 1,
    ID_PAGE_APP_MANAGER = 2,
    ID_PAGE_FILE_SCANNER = 3,
    ID_PAGE_REPORT = 4,
    ID_PAGE_SETTINGS = 5
};

// What the main window answers WM_EXTERNAL_EXIT: 0 when it ends now. While a restore keeps it,
// the Windows error code of why it stays, which Setupmate's close hands on to the setup
// package, and which a new start reads to know whether to wait.
enum External_Exit_Answer : unsigned {
    EXIT_ANSWER_ENDS = 0,
    // ERROR_IO_PENDING: the user is being asked whether to exit once the restore has ended
    EXIT_ANSWER_ASKED = 997,
    // ERROR_BUSY: the program ends once the restore has ended, as the user chose
    EXIT_ANSWER_AFTER_RESTORE = 170,
    // ERROR_CANCELLED: the user chose to stay; the restore goes on and the program with it
    EXIT_ANSWER_STAYS = 1223
};
// WM_EXTERNAL_EXIT's wparam that asks for the answer alone: nothing ends, nothing is asked
const unsigned EXTERNAL_EXIT_QUERY = 1;
