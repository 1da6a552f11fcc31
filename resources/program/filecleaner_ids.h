// Resource ids of the filecleaner.
#pragma once

// >>> file cleaner page
#define IDD_FILE_CLEANER 697
// its pictures and the ticked and empty boxes of its lists; its frame is IDB_PAGE_FRAME
// and the rest (controls_ids.h)
#define IDB_FC_RESULTS_PICTURE 581
// the final view's faces: done (the update's ready picture, controls_ids.h), and something
// stayed
#define IDB_FC_DONE_PICTURE 583
#define IDB_FC_KEPT_PICTURE 1765
#define IDB_FC_TICK_BOXES 547
// the Clean button's faces (normal, hover, pressed) per language
#define IDB_FC_CLEAN_1_NORMAL 596
#define IDB_FC_CLEAN_1_HOVER 594
#define IDB_FC_CLEAN_1_PRESSED 592
// the controls of the page
#define IDC_FC_POINTS 1348
#define IDC_FC_TAB_DRIVES 1349
#define IDC_FC_TAB_MASKS 1350
#define IDC_FC_TAB_EXCLUSIONS 1351
#define IDC_FC_MASKS 1352
#define IDC_FC_EXCLUSIONS 1353
#define IDC_FC_CURRENT_FOLDER 1354
#define IDC_FC_ADD_MASK 1355
#define IDC_FC_REMOVE 1356
#define IDC_FC_RESULTS 1358
#define IDC_FC_CLEAN 1360
#define IDC_FC_PROGRESS 1361
#define IDC_FC_STOP_CLEAN 1363
#define IDC_FC_TITLE 1366
#define IDC_FC_SUBTITLE 1367
#define IDC_FC_DEFAULT_MASKS 1379
#define IDC_FC_DEFAULT_EXCLUSIONS 1380
#define IDC_FC_IMAGE_DRIVES 1382
#define IDC_FC_IMAGE_TEMP 1383
#define IDC_FC_IMAGE_INTERNET 1384
#define IDC_FC_IMAGE_COOKIES 1385
#define IDC_FC_LABEL_DRIVES 1386
#define IDC_FC_LABEL_TEMP 1387
#define IDC_FC_LABEL_INTERNET 1388
#define IDC_FC_LABEL_COOKIES 1389
#define IDC_FC_FOUND_COUNT 1390
#define IDC_FC_CLEAN_PICTURE 1391
#define IDC_FC_RESULTS_PICTURE 1393
#define IDC_FC_CLEANED_TITLE 1397
#define IDC_FC_SHOW_REPORT 1399
#define IDC_FC_CLEANED_TEXT 1401
#define IDC_FC_RESULTS_TEXT 1411
#define IDC_FC_RESULTS_LEFT 1535
#define IDC_FC_RESULTS_RIGHT 1536
#define IDC_FC_SETTINGS_LINK 1649
#define IDC_FC_IMAGE_URLS 1760
#define IDC_FC_LABEL_URLS 1761
// said in place of a list whose file could not be read
#define IDC_FC_LIST_UNAVAILABLE 1762
#define IDC_FC_SCAN_NOW 421
#define IDC_FC_STOP_SCAN 352
#define IDC_FC_ADD_FILE 462
#define IDC_FC_ADD_FOLDER 464
// <<< file cleaner page
