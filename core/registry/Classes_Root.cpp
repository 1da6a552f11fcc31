/*
 * Turns a class path into a hive and full path, and probes the registry to tell which of the two
 * possible copies is there.
 */
#include "Classes_Root.h"

#include "Registry_Key.h"

Classes_Root::Copy Classes_Root::User(const std::wstring &path)
{
    // An empty path names the Classes key itself, with no trailing backslash; ".txt" gives
    // "Software\Classes\.txt".
    return {HKEY_CURRENT_USER, path.empty() ? L"Software\\Classes" : L"Software\\Classes\\" + path};
}

Classes_Root::Copy Classes_Root::Machine(const std::wstring &path)
{
    return {HKEY_LOCAL_MACHINE, path.empty() ? L"SOFTWARE\\Classes" : L"SOFTWARE\\Classes\\" + path};
}

bool Classes_Root::Exists(const Copy &copy)
{
    Registry_Key key;
    LONG opened = RegOpenKeyExW(copy.hive, copy.path.c_str(), 0, KEY_QUERY_VALUE, key.Receive());
    // a key that is there but may not be read is there all the same
    return opened != ERROR_FILE_NOT_FOUND && opened != ERROR_PATH_NOT_FOUND;
}

Classes_Root::Copy Classes_Root::Holder(const std::wstring &path)
{
    Copy user = User(path);
    // The machine's copy is returned untested, so the result may name a key that is in neither
    // hive.
    return Exists(user) ? user : Machine(path);
}

std::vector<Classes_Root::Copy> Classes_Root::Copies(const std::wstring &path)
{
    std::vector<Copy> copies;
    for (const Copy &copy : {User(path), Machine(path)}) {
        if (Exists(copy))
            copies.push_back(copy);
    }
    return copies;
}
