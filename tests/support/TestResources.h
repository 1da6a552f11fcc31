// Ids of the tests' own resources: the framework's test dialogs and the images of the
// image tests. Every test that links the test resources sees these ids.
#pragma once

#define IDB_TEST_PATTERN 9100
#define IDB_TEST_EMPTY 9101
#define IDB_TEST_CORRUPT 9102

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
