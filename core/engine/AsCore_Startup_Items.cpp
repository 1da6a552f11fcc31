// The Startup-folder switch of AsCore.

#include "AsCore.h"

#include "AKey_Descr_File.h"
#include "AStartup_Folder_Items.h"

// The record is only read; whether the switch worked is Set_Item's answer, passed on unchanged.
bool AsCore::Set_Startup_Folder_Item(const AKey_Descr_File &record, bool on)
{
    return AStartup_Folder_Items::Set_Item(record.key_path, record.name, record.all_users, on);
}
