// Ids of the program's resources: dialog templates, their controls, images, icons and menus.
// Each area of the program keeps its ids in a header of its own.
#pragma once

#include "controls_ids.h"
#include "scan_pages_ids.h"
#include "shell_ids.h"
#include "tools_ids.h"
#include "settings_ids.h"
#include "backup_ids.h"
#include "filecleaner_ids.h"
#include "update_ids.h"

// icons
#define IDR_MAINFRAME 103

// menus
#define IDR_TRAY_MENU_ENGLISH 225
#define ID_TRAY_SCAN 32771
#define ID_TRAY_SETTINGS 32772
#define ID_TRAY_EXIT 32773
