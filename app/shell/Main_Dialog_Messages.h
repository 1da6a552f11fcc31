#pragma once
// The main window's pages and modes; its messages are numbered in Main_Window_Messages.h,
// the engine's own in AsCore.h.

#include <windows.h>
#include "Main_Window_Messages.h"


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
