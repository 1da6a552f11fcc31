#pragma once
// What the backup and restore page's files share: the main dialog's navigation messages,
// the hive images, the controls' places, the result's colours, a
// refusal's text and the cancel worker's message; private to the CDialogBackUpRestore files.

#include <windows.h>
#include "ControlMessages.h"
#include "Control_Place.h"
#include "backup_ids.h"

namespace {
// the main dialog's navigation messages
const UINT Disable_Navigation = WM_DISABLE_NAVIGATION;
const UINT Enable_Navigation = WM_ENABLE_NAVIGATION;
const int Hive_Image_Ids[] = {IDC_BR_HIVE_IMAGE_CLASSES_ROOT, IDC_BR_HIVE_IMAGE_CURRENT_USER,
                              IDC_BR_HIVE_IMAGE_LOCAL_MACHINE, IDC_BR_HIVE_IMAGE_USERS,
                              IDC_BR_HIVE_IMAGE_CURRENT_CONFIG};
// a refused restore: the entry chosen leads to another backup's folder
const int Restore_Of_Another_Entry = 1981;
// the cancel worker's end, posted to the page
const UINT Cancel_Done = WM_APP + 0x105;
const COLORREF Success_Colour = 0x2F7C1A;
const COLORREF Failure_Colour = 0x1A2FB0;
// where each control sits
const Control_Place Places[] = {
    {IDC_BR_PROGRESS, 176, 280, 395, 26},     {IDC_BR_RESULT_PICTURE, 228, 255, 51, 42},
    {IDC_BR_CREATE_POINT, 245, 278, 225, 29}, {IDC_BR_RESTORE_POINT, 477, 278, 205, 29},
    {IDC_BR_PATH_CAPTION, 185, 244, 323, 15}, {IDC_BR_TAB_BACKUP, 2, 3, 158, 68},
    {IDC_BR_TAB_RESTORE, 2, 70, 158, 68},     {IDC_BR_TAB_POINTS, 2, 137, 158, 75},
    {IDC_BR_BACKUP_LIST, 172, 120, 509, 141},  {IDC_BR_BROWSE, 445, 278, 98, 29},
    {IDC_BR_CANCEL, 576, 278, 98, 29},        {IDC_BR_START, 548, 278, 130, 29},
    {IDC_BR_EXPLANATION, 171, 57, 500, 72},   {IDC_BR_RESULT, 281, 268, 400, 20},
    {IDC_BR_PATH, 185, 262, 417, 20},         {IDC_BR_TITLE_BACKUP, 168, 20, 432, 24},
    {IDC_BR_TITLE_RESTORE, 168, 20, 456, 24}, {IDC_BR_TITLE_POINTS, 168, 20, 489, 24},
    {IDC_BR_TEXT_CHOOSE, 170, 47, 509, 70},   {IDC_BR_TEXT_HIVES, 173, 52, 504, 31},
    {IDC_BR_TEXT_RESTORING, 173, 52, 509, 55}, {IDC_BR_TEXT_POINTS, 173, 50, 509, 86},
    {IDC_BR_POINT_LIST, 172, 138, 508, 119},  {IDC_BR_HIVE_BOX_CLASSES_ROOT, 173, 117, 14, 13},
    {IDC_BR_HIVE_BOX_CURRENT_USER, 173, 140, 14, 13}, {IDC_BR_HIVE_BOX_LOCAL_MACHINE, 173, 163, 14, 13},
    {IDC_BR_HIVE_BOX_USERS, 173, 187, 14, 13}, {IDC_BR_HIVE_BOX_CURRENT_CONFIG, 173, 210, 14, 13},
};
}
