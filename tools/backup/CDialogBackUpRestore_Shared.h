#pragma once
// What the backup and restore page's files share: the main dialog's navigation messages,
// the hive images and a refusal's text; private to the CDialogBackUpRestore files.

#include <windows.h>
#include "ControlMessages.h"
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
}
