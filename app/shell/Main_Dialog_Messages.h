#pragma once
// The main window's modes; its messages and the page numbers WM_GO_TO_PAGE carries are in
// Main_Window_Messages.h, the engine's own messages in AsCore.h.

#include <windows.h>
#include "Main_Window_Messages.h"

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
