// Ids of the program's resources: dialog templates, their controls, images, icons and menus.
// Each area of the program keeps its ids in a header of its own.
#pragma once

#include "controls_ids.h"
#include "scan_pages_ids.h"
#include "shell_ids.h"
#include "tools_ids.h"
#include "filecleaner_ids.h"

// icons
#define IDR_MAINFRAME 103

// menus
#define IDR_TRAY_MENU_ENGLISH 225
#define ID_TRAY_SCAN 32771
#define ID_TRAY_SETTINGS 32772
#define ID_TRAY_EXIT 32773

// images of the test templates and of the image tests
#define IDB_TEST_PATTERN 9100
#define IDB_TEST_EMPTY 9101
#define IDB_TEST_CORRUPT 9102

// the framework's test dialog
#define IDD_FRAMEWORK_TEST 9000
#define IDD_FRAMEWORK_PAGE 9001
#define IDC_TEST_EDIT 9010
#define IDC_TEST_OWNERDRAW 9011
#define IDC_TEST_PICTURE 9012
#define IDC_TEST_REPORT 9013
#define IDC_TEST_CHECK 9014
#define IDC_TEST_LABEL 9015
#define IDC_TEST_LIST 9016
#define IDC_PAGE_EDIT 9020
