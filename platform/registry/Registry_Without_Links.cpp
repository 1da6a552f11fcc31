#include "Registry_Without_Links.h"

#include <string>
#include "Registry_Key.h"
#include <vector>

namespace Registry_Without_Links {
namespace {
// The system's delete of an open key: RegDeleteKey opens the name again, following a link.
LONG Delete_Open_Key(HKEY key)
{
    using Delete_Key = LONG(NTAPI *)(HANDLE);
    static const auto delete_key = reinterpret_cast<Delete_Key>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtDeleteKey")));
    if (!delete_key)
        return ERROR_PROC_NOT_FOUND;
    LONG status = delete_key(key);
    return status >= 0 ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Links that the system itself keeps and that only it may replace: the current control set,
// and the user's classes, which are a link into the user's own classes hive.
struct System_Link {
    HKEY root;
    const wchar_t *levels[2];
};
const System_Link SYSTEM_LINKS[] = {{HKEY_LOCAL_MACHINE, {L"SYSTEM", L"CurrentControlSet"}},
                                    {HKEY_CURRENT_USER, {L"Software", L"Classes"}}};

bool Same_Name(const std::wstring &a, const wchar_t *b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b, -1, TRUE) == CSTR_EQUAL;
}

// How many leading levels of the path are a link of the system's, opened as the system
// names it; 0 when the path does not begin with one.
size_t System_Link_Levels(HKEY root, const std::vector<std::wstring> &levels)
{
    for (const System_Link &link : SYSTEM_LINKS) {
        if (link.root != root || levels.size() < 2)
            continue;
        if (Same_Name(levels[0], link.levels[0]) && Same_Name(levels[1], link.levels[1]))
            return 2;
    }
    return 0;
}

// One level below an open key, as itself.
LONG Open_Level(HKEY parent, const wchar_t *name, REGSAM access, HKEY &key)
{
    key = nullptr;
    return RegOpenKeyExW(parent, name, REG_OPTION_OPEN_LINK, access, &key);
}

// The names of an open key's subkeys.
LONG Subkey_Names(HKEY key, std::vector<std::wstring> &names)
{
    names.clear();
    DWORD subkeys = 0, longest = 0;
    LONG result = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &longest, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
    if (result != ERROR_SUCCESS)
        return result;
    std::vector<wchar_t> buffer(longest + 2 > 256 ? longest + 2 : 256);
    // bounded by the count: the enumeration of some keys never answers "no more items"
    for (DWORD index = 0; index < subkeys; ++index) {
        DWORD length = static_cast<DWORD>(buffer.size());
        result = RegEnumKeyExW(key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS)
            return result;
        names.emplace_back(buffer.data(), length);
    }
    return ERROR_SUCCESS;
}

// The subkeys of an open key and then the key itself; a link among them goes as itself. The
// walk keeps its own stack (the levels on the way down, each with the names it has yet to
// go through), so no depth of the registry can exhaust the thread's; each key goes on the
// way back up, once its subkeys are gone.
LONG Delete_Open_Tree(HKEY key)
{
    if (Is_Link(key))
        return Delete_Open_Key(key);
    struct Level {
        HKEY key;
        Registry_Key owned; // null for the caller's key
        std::vector<std::wstring> names;
        size_t next = 0;
    };
    std::vector<Level> levels(1);
    levels.back().key = key;
    LONG result = Subkey_Names(key, levels.back().names);
    while (result == ERROR_SUCCESS && !levels.empty()) {
        Level &level = levels.back();
        if (level.next == level.names.size()) {
            result = Delete_Open_Key(level.key);
            levels.pop_back();
            continue;
        }
        Registry_Key child;
        result = Open_Level(level.key, level.names[level.next++].c_str(),
                            DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, *child.Receive());
        if (result == ERROR_FILE_NOT_FOUND) {
            result = ERROR_SUCCESS;
            continue;
        }
        if (result != ERROR_SUCCESS)
            break;
        if (Is_Link(child.Get())) {
            result = Delete_Open_Key(child.Get());
            continue;
        }
        Level below;
        below.key = child.Get();
        below.owned = std::move(child);
        result = Subkey_Names(below.key, below.names);
        levels.push_back(std::move(below));
    }
    return result;
}
}

bool Is_Link(HKEY key)
{
    DWORD type = 0;
    return RegQueryValueExW(key, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
           type == REG_LINK;
}

namespace {
LONG Open_Levels(HKEY root, Name path, REGSAM access, HKEY &key, bool last_may_be_link,
                 bool create = false)
{
    key = nullptr;
    if (!path.Whole())
        return ERROR_BADKEY;
    // as the system reads a path: no leading or doubled backslash, one trailing one allowed
    std::vector<std::wstring> levels;
    std::wstring text(path.text);
    if (!text.empty() && text.back() == L'\\')
        text.pop_back();
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find(L'\\', start);
        if (end == std::wstring::npos)
            end = text.size();
        if (end == start)
            return ERROR_BADKEY;
        levels.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // every level in the view the caller asked for, not only the last
    const REGSAM walk = KEY_ENUMERATE_SUB_KEYS | (create ? KEY_CREATE_SUB_KEY : 0) |
                        (access & (KEY_WOW64_64KEY | KEY_WOW64_32KEY));
    HKEY current = root;
    size_t first = System_Link_Levels(root, levels);
    if (first > 0) {
        // the link itself is never what a repair removes
        if (first == levels.size())
            return LINK_MET;
        LONG result = RegOpenKeyExW(root, (levels[0] + L"\\" + levels[1]).c_str(), 0, walk | KEY_QUERY_VALUE,
                                    &current);
        if (result != ERROR_SUCCESS)
            return result;
    }
    for (size_t i = first; i < levels.size(); ++i) {
        const bool last = i + 1 == levels.size();
        HKEY next = nullptr;
        // the link test reads a value: every level may be queried; one to make a level in is
        // opened to make it
        const REGSAM wanted = (last ? access : walk) | KEY_QUERY_VALUE;
        // a level made here is no link; one that was there, made meanwhile or not, may be
        DWORD disposition = REG_OPENED_EXISTING_KEY;
        LONG result = create ? RegCreateKeyExW(current, levels[i].c_str(), 0, nullptr, REG_OPTION_OPEN_LINK,
                                               wanted, nullptr, &next, &disposition)
                             : Open_Level(current, levels[i].c_str(), wanted, next);
        if (current != root)
            RegCloseKey(current);
        current = root;
        if (result != ERROR_SUCCESS)
            return result;
        if (disposition == REG_OPENED_EXISTING_KEY && Is_Link(next) && !(last && last_may_be_link)) {
            RegCloseKey(next);
            return LINK_MET;
        }
        current = next;
    }
    key = current;
    return ERROR_SUCCESS;
}

}

LONG Open(HKEY root, Name path, REGSAM access, HKEY &key)
{
    return Open_Levels(root, path, access, key, false);
}

LONG Create(HKEY root, Name path, REGSAM access, HKEY &key)
{
    return Open_Levels(root, path, access, key, false, true);
}

LONG Create_Level(HKEY parent, Name name, REGSAM access, HKEY &key)
{
    key = nullptr;
    if (!name.Whole())
        return ERROR_BADKEY;
    // one call for a key that is not there yet, the common case of a restore; a key made just
    // now is no link, only one that was there may be
    DWORD disposition = REG_OPENED_EXISTING_KEY;
    LONG result =
        RegCreateKeyExW(parent, name.c_str(), 0, nullptr, REG_OPTION_OPEN_LINK, access, nullptr, &key, &disposition);
    if (result != ERROR_SUCCESS) {
        key = nullptr;
        return result;
    }
    if (disposition == REG_OPENED_EXISTING_KEY && Is_Link(key)) {
        RegCloseKey(key);
        key = nullptr;
        return LINK_MET;
    }
    return ERROR_SUCCESS;
}

bool Is_System_Link(HKEY root, const wchar_t *first, const wchar_t *second)
{
    return System_Link_Levels(root, {first, second}) == 2;
}

LONG Set_Value(HKEY root, Name path, Name value_name, DWORD type, const void *data, DWORD size)
{
    if (!value_name.Whole())
        return ERROR_INVALID_PARAMETER;
    HKEY key = nullptr;
    LONG result = Open(root, path, KEY_SET_VALUE, key);
    if (result != ERROR_SUCCESS)
        return result;
    result = RegSetValueExW(key, value_name.c_str(), 0, type, static_cast<const BYTE *>(data), size);
    RegCloseKey(key);
    return result;
}

LONG Delete_Key(HKEY root, Name path)
{
    HKEY key = nullptr;
    LONG result = Open_Levels(root, path, DELETE | KEY_QUERY_VALUE, key, true);
    if (result != ERROR_SUCCESS)
        return result;
    result = Delete_Open_Key(key);
    RegCloseKey(key);
    return result;
}

LONG Delete_Tree(HKEY root, Name path)
{
    HKEY key = nullptr;
    LONG result = Open(root, path, DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, key);
    if (result != ERROR_SUCCESS)
        return result;
    result = Delete_Open_Tree(key);
    RegCloseKey(key);
    return result;
}

LONG Delete_Value(HKEY root, Name path, Name value_name)
{
    if (!value_name.Whole())
        return ERROR_INVALID_PARAMETER;
    HKEY key = nullptr;
    LONG result = Open(root, path, KEY_SET_VALUE | KEY_QUERY_VALUE, key);
    if (result != ERROR_SUCCESS)
        return result;
    result = RegDeleteValueW(key, value_name.c_str());
    RegCloseKey(key);
    return result;
}
}
