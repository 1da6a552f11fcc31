#include "Delete_Entry_Key.h"

bool Delete_Entry_Key(HKEY hive, const AString &path)
{
    // Records come back from user-writable lists: a hive number read back without its
    // sign still opens keys, so only the predefined handles themselves are accepted.
    if (!*AKey_Descr::Hive_Name(hive))
        return false;
    bool names_a_key = false;
    for (int i = 0; i < path.length; ++i) {
        if (path.text[i] != L'\\') {
            names_a_key = true;
            break;
        }
    }
    if (!names_a_key)
        return false;
    return Delete_Key_Tree(hive, path.c_str());
}
