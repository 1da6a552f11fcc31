#include "Legacy_Classes_Sections.h"

#include "Registry_Key.h"

namespace {
const wchar_t *const Merged_Names[] = {L"HKEY_CLASSES_ROOT", L"HKCR"};

// A level below an open key: there (readable or not), and opened when it could be read.
bool Level_Exists(HKEY parent, const std::wstring &name, Registry_Key &level)
{
    LONG opened = RegOpenKeyExW(parent, name.c_str(), 0, KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS, level.Receive());
    // a key that is there but may not be read is there all the same
    return opened != ERROR_FILE_NOT_FOUND && opened != ERROR_PATH_NOT_FOUND;
}
}

bool Legacy_Classes_Sections::Merged_Path(const std::wstring &key, std::wstring &path)
{
    for (const wchar_t *merged : Merged_Names) {
        size_t length = wcslen(merged);
        if (key.size() < length ||
            CompareStringOrdinal(key.c_str(), static_cast<int>(length), merged, static_cast<int>(length), TRUE) !=
                CSTR_EQUAL)
            continue;
        if (key.size() != length && key[length] != L'\\')
            continue;
        path = key.size() == length ? std::wstring() : key.substr(length + 1);
        return true;
    }
    return false;
}

bool Legacy_Classes_Sections::Place(const std::wstring &path, bool deletion, Classes_Root::Copy &target)
{
    if (deletion)
        return false;
    // Down from the top, one level at a time in both copies: the last level either holds is
    // the nearest existing key, however deep the name goes.
    Registry_Key user, machine;
    bool user_has = Level_Exists(HKEY_CURRENT_USER, Classes_Root::User(L"").path, user);
    bool machine_has = Level_Exists(HKEY_LOCAL_MACHINE, Classes_Root::Machine(L"").path, machine);
    bool user_nearest = user_has || !machine_has;
    for (size_t start = 0; start < path.size() && (user_has || machine_has);) {
        size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos)
            end = path.size();
        const std::wstring name = path.substr(start, end - start);
        start = end + 1;
        // a level that is there but could not be opened ends the walk down that copy
        Registry_Key user_level, machine_level;
        user_has = user_has && user.Get() && Level_Exists(user.Get(), name, user_level);
        machine_has = machine_has && machine.Get() && Level_Exists(machine.Get(), name, machine_level);
        if (user_has || machine_has)
            user_nearest = user_has;
        user = std::move(user_level);
        machine = std::move(machine_level);
    }
    if (!user_nearest)
        return false;
    target = Classes_Root::User(path);
    return true;
}
