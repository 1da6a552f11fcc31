// Resource ids of the tools.
#pragma once

// >>> application manager page (controls carry the ids of the texts they show)
#define IDD_APP_MANAGER 158
#define IDC_AM_PLUGIN_LIST 545
#define IDC_AM_PROGRESS 649
#define IDC_AM_REPORT 388
#define IDC_AM_TAB_UNINSTALL 384
#define IDC_AM_TAB_PLUGINS 344
#define IDC_AM_PLUGIN_UNINSTALL 1457
#define IDC_AM_PLUGIN_CANCEL 424
#define IDC_AM_SHOW_UPDATES 1294
#define IDC_AM_SHOW_UPDATES_LABEL 1342
#define IDC_AM_LOADING 1293
#define IDC_AM_LEFTOVERS_LIST 1298
#define IDC_AM_NEXT 1299
#define IDC_AM_REMOVE 1300
#define IDC_AM_LEFTOVERS_CANCEL 1296
#define IDC_AM_WARNING 1317
#define IDC_AM_NOTE 1316
#define IDC_AM_TO_REMOVE 1319
#define IDC_AM_SCANNING 1320
#define IDC_AM_CLEANING 1321
#define IDC_AM_DONE_TEXT 1323
#define IDC_AM_DONE_TITLE 1325
#define IDC_AM_TITLE_PROGRAMS 1368
#define IDC_AM_TEXT_PROGRAMS 1369
#define IDC_AM_TITLE_PLUGINS 1370
#define IDC_AM_TEXT_PLUGINS 1371
#define IDC_AM_OPTIMIZE 1125
#define IDC_AM_RESTORE 1127
// the tweak boxes, each also the id of its caption; the memory box stands for no tweak
#define IDC_AM_TWEAK_GENERAL 1113
#define IDC_AM_TWEAK_PROGRAM_CLOSING 1114
#define IDC_AM_TWEAK_PROGRAM_STARTUP 1115
#define IDC_AM_TWEAK_MEMORY 1116
#define IDC_AM_TWEAK_KERNEL 1117
#define IDC_AM_TWEAK_SWAP_FILE 1118
#define IDC_AM_TWEAK_FILE_ACCESS 1119
#define IDC_AM_TWEAK_NTFS 1120
#define IDC_AM_TWEAK_DISK 1121
#define IDC_AM_TWEAK_SHUTDOWN 1123
#define IDC_AM_TWEAK_COMPUTER_STARTUP 1124
#define IDC_AM_STARTUP_CAPTION 290
#define IDC_AM_PICTURE_PROMPT 1422
#define IDC_AM_PICTURE_DONE 1423
// the side tabs: normal, pressed, hover of "Uninstall" and of "IE Plugins" per language
#define IDB_AM_TAB_UNINSTALL_1 635
#define IDB_AM_TAB_UNINSTALL_ON_1 624
#define IDB_AM_TAB_UNINSTALL_HOVER_1 632
#define IDB_AM_TAB_PLUGINS_1 628
#define IDB_AM_TAB_PLUGINS_ON_1 630
#define IDB_AM_TAB_PLUGINS_HOVER_1 626
#define IDB_AM_WARNING_PICTURE 743
// Drawn with the file cleaner's images, which both pages show: two 14 x 13 row ticks on
// white (0 ticked, 1 empty); the frame behind the controls is the tool pages' own
// (controls_ids.h).
#define IDB_AM_ROW_TICKS 547
// <<< application manager page
