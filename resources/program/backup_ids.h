// Resource ids of the backup and restore page (controls carry the ids of the texts they show).
#pragma once

// >>> backup and restore page
#define IDD_BACKUP_RESTORE 129
#define IDC_BR_PROGRESS 296
#define IDC_BR_START 337
#define IDC_BR_TAB_BACKUP 342
#define IDC_BR_BACKUP_LIST 347
#define IDC_BR_TAB_RESTORE 350
#define IDC_BR_CANCEL 380
#define IDC_BR_KEYS 391
#define IDC_BR_VALUES 392
#define IDC_BR_KEYS_COUNT 393
#define IDC_BR_VALUES_COUNT 394
// the hive boxes 395-399, their names 400-404 and images 406, 408, 410, 412, 415
#define IDC_BR_HIVE_BOX_FIRST 395
#define IDC_BR_HIVE_NAME_FIRST 400
#define IDC_BR_HIVE_IMAGE_CLASSES_ROOT 406
#define IDC_BR_HIVE_IMAGE_CURRENT_USER 408
#define IDC_BR_HIVE_IMAGE_LOCAL_MACHINE 410
#define IDC_BR_HIVE_IMAGE_USERS 412
#define IDC_BR_HIVE_IMAGE_CURRENT_CONFIG 415
#define IDC_BR_PATH 417
#define IDC_BR_BROWSE 422
#define IDC_BR_EXPLANATION 486
#define IDC_BR_PATH_CAPTION 883
#define IDC_BR_RESULT 970
#define IDC_BR_TITLE_BACKUP 1336
#define IDC_BR_TITLE_RESTORE 1337
#define IDC_BR_TAB_POINTS 1338
#define IDC_BR_POINT_LIST 1339
#define IDC_BR_CREATE_POINT 1340
#define IDC_BR_RESTORE_POINT 1341
#define IDC_BR_TITLE_POINTS 1343
#define IDC_BR_RESULT_PICTURE 1394
#define IDC_BR_TEXT_CHOOSE 1395
#define IDC_BR_TEXT_HIVES 1396
#define IDC_BR_TEXT_RESTORING 1398
#define IDC_BR_TEXT_POINTS 1400
// the page's pictures: its frame (the file cleaner page's, which the two pages share),
// and the tab faces of each language
#define IDB_BR_EDGE 603
#define IDB_BR_CORNER_LEFT 559
#define IDB_BR_TEXTURE 605
#define IDB_BR_CORNER_RIGHT 561
#define IDB_BR_TAB_BACKUP_HOVER 593
#define IDB_BR_TAB_BACKUP_NORMAL 595
#define IDB_BR_TAB_BACKUP_SELECTED 597
#define IDB_BR_TAB_RESTORE_SELECTED 591
#define IDB_BR_TAB_RESTORE_HOVER 599
#define IDB_BR_TAB_RESTORE_NORMAL 601
#define IDB_BR_TAB_POINTS_HOVER 616
#define IDB_BR_TAB_POINTS_NORMAL 618
#define IDB_BR_TAB_POINTS_SELECTED 620
// <<< backup and restore page
