// Ids of the tests' own resources: the framework's test dialogs and the images of the
// image tests. Every test that links the test resources sees these ids.
#pragma once

#define IDB_TEST_PATTERN 9100
#define IDB_TEST_EMPTY 9101
#define IDB_TEST_CORRUPT 9102
#define IDB_TEST_BROKEN_PIXELS 9103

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

#define IDD_SKIN_TEST 9030
#define IDC_SKIN_GROUP 9031
#define IDC_SKIN_CHECK 9032
#define IDC_SKIN_MIXED 9033
#define IDC_SKIN_RADIO_ONE 9034
#define IDC_SKIN_RADIO_TWO 9035
#define IDC_SKIN_DISABLED 9036
#define IDC_SKIN_OWNERDRAW 9037
#define IDC_SKIN_EDIT 9038
#define IDC_SKIN_LIST 9039
#define IDD_SKIN_CONTROLS 9040
#define IDC_SKIN_TABS 9041
#define IDC_SKIN_COMBO 9042
#define IDC_SKIN_LONG_LIST 9043
#define IDC_SKIN_PROGRESS 9044
#define IDC_SKIN_MARQUEE 9045
#define IDC_SKIN_COMBO_OFF 9046
#define IDC_SKIN_MEMO 9047
