#pragma once
// The key deletion of the record fixes: Delete_Key_Tree for a key below one of the five
// predefined hives, refused for anything that could name a whole hive.

#include "AKey_Descr.h"

// False, deleting nothing, when the hive is none of the five predefined ones (a null or
// zero-extended handle included) or the path is empty or only backslashes; otherwise
// Delete_Key_Tree of the path under the hive.
bool Delete_Entry_Key(HKEY hive, const AString &path);
