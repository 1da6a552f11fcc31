// Resource ids of the shell: the main window, the bug report and its details, the tray menus.
#pragma once

// the main window (template 102)
#define IDD_MAIN_DIALOG 102
#define IDB_MAIN_BACKGROUND 104
#define IDC_MAIN_MENU 291
#define IDC_MAIN_UPDATE 293
#define IDC_TAB_SCAN 766
#define IDC_TAB_BACKUP 348
#define IDC_TAB_APP_MANAGER 349
#define IDC_TAB_FILE_CLEANER 350
#define IDC_TAB_REPORT 353
#define IDC_MAIN_CLOSE 1332
#define IDC_MAIN_MINIMIZE 1334
#define IDC_MAIN_TITLE 1335
#define IDC_MAIN_SETTINGS 1345
// the window class of the navigation tabs, painted by the main window's tab objects
#define MAIN_TAB_CLASS "QuillmarkHivekeeperTab"

// the tray menus of the other languages (English is IDR_TRAY_MENU_ENGLISH)
#define IDR_TRAY_MENU_FRENCH 226
#define IDR_TRAY_MENU_GERMAN 228
#define IDR_TRAY_MENU_ITALIAN 229
// the tray's default command (a double click)
#define ID_TRAY_RESTORE 10000

// the bug report (template 237) and its debug data (template 238)
#define IDD_BUG_REPORT 237
#define IDD_REPORT_INFO 238
#define IDC_BUG_SEND 1013
#define IDC_BUG_CONTINUE 1016
#define IDC_BUG_HEADING 1017
#define IDC_BUG_LOST 1018
#define IDC_BUG_INFORM 1019
#define IDC_BUG_CONFIDENTIAL 1020
#define IDC_BUG_TO_VIEW 1021
#define IDC_BUG_DETAILS_LINK 1022
#define IDC_REPORT_INFO_TEXT 1023
#define IDC_BUG_CLOSE_PROGRAM 1024
#define IDC_BUG_ICON 1025
#define IDC_BUG_DESCRIPTION 1112
#define IDC_BUG_EXPLAIN 1128
// how far a crash's memory dump has come
#define IDC_BUG_DUMP_PROGRESS 1129
