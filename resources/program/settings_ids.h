// Resource ids of the settings page (its controls carry the ids of the texts they show).
#pragma once

// >>> settings page
#define IDD_SETTINGS 170
#define IDC_SET_TAB_GENERAL 756
#define IDC_SET_TAB_IGNORED 339
#define IDC_SET_TAB_SCHEDULE 386
// general view
#define IDC_SET_CLOSE_EXIT 1277
#define IDC_SET_CLOSE_TRAY 1278
#define IDC_SET_MINIMIZE_TRAY 1279
#define IDC_SET_MINIMIZE_TASKBAR 1280
#define IDC_SET_CLOSE_HEADING 1281
#define IDC_SET_MINIMIZE_HEADING 1283
#define IDC_SET_AUTORUN 757
#define IDC_SET_AUTO_UPDATE 758
#define IDC_SET_PROMPT_UPDATE 759
#define IDC_SET_AUTORUN_LABEL 1346
#define IDC_SET_AUTO_UPDATE_LABEL 1347
#define IDC_SET_LANGUAGE_LABEL 760
#define IDC_SET_LANGUAGE 761
#define IDC_SET_PRODUCT_NAME 474
#define IDC_SET_VERSION 477
#define IDC_SET_WEB_LINK 465
#define IDC_SET_MAKER 480
#define IDC_SET_GENERAL_HEADING 1374
// ignored-keys view
#define IDC_SET_IGNORED_CAPTION 656
#define IDC_SET_IGNORED_LIST 652
#define IDC_SET_REMOVE 345
#define IDC_SET_IGNORED_HEADING 1377
// schedule view
#define IDC_SET_SCHEDULE_HEADING 1378
#define IDC_SET_SCHEDULE_INTRO 300
#define IDC_SET_SCHEDULE_LABEL 677
#define IDC_SET_SCHEDULE_TYPE 680
#define IDC_SET_START_LABEL 683
#define IDC_SET_START_TIME 689
#define IDC_SET_EVERY_LABEL 692
#define IDC_SET_DAY_PICKER 696
#define IDC_SET_DAY_LABEL 699
#define IDC_SET_DESCRIPTION 720
// Monday ... Sunday
#define IDC_SET_MONDAY 702
#define IDC_SET_TUESDAY 704
#define IDC_SET_WEDNESDAY 706
#define IDC_SET_THURSDAY 709
#define IDC_SET_FRIDAY 713
#define IDC_SET_SATURDAY 716
#define IDC_SET_SUNDAY 718
// January ... December
#define IDC_SET_JANUARY 722
#define IDC_SET_DECEMBER 746
// the about picture (the page frame is the tool pages' own, controls_ids.h); the ignore
// list's row marks are bitmap 547, IDB_FC_TICK_BOXES
#define IDB_SET_ABOUT 694
// <<< settings page
