#include "Registry_Without_Links.h"

#include <winternl.h>
#include <cstring>
#include <string>
#include "Registry_Key.h"
#include "Registry_Names.h"
#include <vector>

namespace Registry_Without_Links {
namespace {
// A status of the system's native calls as the error it stands for.
LONG Error_Of(LONG status)
{
    using Status_Error = ULONG(NTAPI *)(LONG);
    static const auto error_of = reinterpret_cast<Status_Error>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlNtStatusToDosError")));
    return status >= 0 ? ERROR_SUCCESS : error_of ? static_cast<LONG>(error_of(status)) : ERROR_ACCESS_DENIED;
}

// The system's delete of an open key: RegDeleteKey opens the name again, following a link.
LONG Delete_Open_Key(HKEY key)
{
    using Delete_Key = LONG(NTAPI *)(HANDLE);
    static const auto delete_key = reinterpret_cast<Delete_Key>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtDeleteKey")));
    if (!delete_key)
        return ERROR_PROC_NOT_FOUND;
    return Error_Of(delete_key(key));
}

// Where the system points each of its links.
enum class Target {
    Control_Set,  // a numbered control set beside it: ControlSet<digits>
    User_Classes, // the classes hive of the user whose hive holds it: <that hive>_Classes
};

// Links that the system itself keeps and that only it may replace: the current control set,
// and the user's classes, which are a link into the user's own classes hive (also as they
// stand below each user's hive in HKEY_USERS). A null level stands for the name of any hive
// there but a classes hive, which holds no such link of the system's.
struct System_Link {
    HKEY root;
    size_t depth;
    const wchar_t *levels[3];
    Target target;
};
const System_Link SYSTEM_LINKS[] = {
    {HKEY_LOCAL_MACHINE, 2, {L"SYSTEM", L"CurrentControlSet"}, Target::Control_Set},
    {HKEY_CURRENT_USER, 2, {L"Software", L"Classes"}, Target::User_Classes},
    {HKEY_USERS, 3, {nullptr, L"Software", L"Classes"}, Target::User_Classes}};

bool Same_Name(const std::wstring &a, const wchar_t *b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b, -1, TRUE) == CSTR_EQUAL;
}

bool Is_User_Hive_Name(const std::wstring &name)
{
    static const std::wstring classes = L"_Classes";
    return !name.empty() && !(name.size() >= classes.size() &&
                              Same_Name(name.substr(name.size() - classes.size()), classes.c_str()));
}

}

namespace {
// The row of the table that the leading levels of a path are, or null.
const System_Link *System_Link_Of(HKEY root, const std::vector<std::wstring> &levels)
{
    for (const System_Link &link : SYSTEM_LINKS) {
        if (link.root != root || levels.size() < link.depth)
            continue;
        size_t same = 0;
        while (same < link.depth &&
               (link.levels[same] ? Same_Name(levels[same], link.levels[same]) : Is_User_Hive_Name(levels[same])))
            ++same;
        if (same == link.depth)
            return &link;
    }
    return nullptr;
}

std::vector<std::wstring> Levels_Of(const std::wstring &path)
{
    std::vector<std::wstring> levels;
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos)
            end = path.size();
        levels.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return levels;
}
}

size_t System_Link_Depth(HKEY root, const std::vector<std::wstring> &levels)
{
    const System_Link *link = System_Link_Of(root, levels);
    return link ? link->depth : 0;
}

namespace {
using Query_Key = LONG(NTAPI *)(HANDLE, int, void *, ULONG, ULONG *);
using Open_Key = LONG(NTAPI *)(HANDLE *, ACCESS_MASK, OBJECT_ATTRIBUTES *);

template <typename Call> Call Ntdll(const char *name)
{
    return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

// The system's open of a key by its counted name, below root (null: name is the whole
// native name, \Registry\...); the system's status, with the key or null.
LONG Open_Native(HANDLE root, const std::wstring &name, ULONG attributes, ACCESS_MASK access, Registry_Key &key)
{
    key.Reset();
    static const auto open_key = Ntdll<Open_Key>("NtOpenKey");
    if (!open_key || name.size() * sizeof(wchar_t) > 0xFFF0)
        return static_cast<LONG>(0xC000000DL); // STATUS_INVALID_PARAMETER
    UNICODE_STRING text;
    text.Buffer = const_cast<wchar_t *>(name.data());
    text.Length = text.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    OBJECT_ATTRIBUTES object;
    InitializeObjectAttributes(&object, &text, attributes, root, nullptr);
    HANDLE opened = nullptr;
    const LONG status = open_key(&opened, access, &object);
    if (status >= 0)
        key.Reset(static_cast<HKEY>(opened));
    return status;
}

// The registry's own name of an open key (\REGISTRY\...), counted; empty when not known.
std::wstring Object_Name(HKEY key)
{
    static const auto query_key = Ntdll<Query_Key>("NtQueryKey");
    if (!query_key)
        return std::wstring();
    std::vector<BYTE> buffer(1024);
    for (int attempt = 0; attempt < 4; ++attempt) {
        ULONG got = 0;
        // KeyNameInformation: the name's length in bytes, then the name
        LONG status = query_key(key, 3, buffer.data(), static_cast<ULONG>(buffer.size()), &got);
        if (status >= 0 && got >= sizeof(ULONG)) {
            ULONG length = 0;
            std::memcpy(&length, buffer.data(), sizeof(length));
            if (length > buffer.size() - sizeof(ULONG))
                return std::wstring();
            std::wstring name(length / sizeof(wchar_t), L'\0');
            if (!name.empty())
                std::memcpy(&name[0], buffer.data() + sizeof(ULONG), name.size() * sizeof(wchar_t));
            return name;
        }
        // too small: STATUS_BUFFER_OVERFLOW, STATUS_BUFFER_TOO_SMALL
        if (got <= buffer.size())
            return std::wstring();
        buffer.resize(got + 16);
    }
    return std::wstring();
}

// One level below an open key, as itself.
LONG Open_Level(HKEY parent, const wchar_t *name, REGSAM access, Registry_Key &key)
{
    return RegOpenKeyExW(parent, name, REG_OPTION_OPEN_LINK, access, key.Receive());
}

// The whole names of an open key's subkeys; held when one was cut by a NUL, which stays.
LONG Subkey_Names(HKEY key, std::vector<std::wstring> &names, bool &held)
{
    Registry_Names listed(key, Registry_Names::Subkeys);
    names = listed.All();
    held = listed.Cut() > 0;
    return listed.Error();
}

// The subkeys of an open key and then the key itself; a link among them goes as itself. The
// walk keeps its own stack (the levels on the way down, each with the names it has yet to
// go through), so no depth of the registry can exhaust the thread's; each key goes on the
// way back up, once its subkeys are gone. A name cut by a NUL is never opened by its text
// (another key's, or the key itself again): it stays, told, and so does every key on the way
// to it, the answer then ERROR_BADKEY once all else is gone.
LONG Delete_Open_Tree(HKEY key)
{
    if (Is_Link(key))
        return Delete_Open_Key(key);
    struct Level {
        HKEY key;
        Registry_Key owned; // null for the caller's key
        std::vector<std::wstring> names;
        size_t next = 0;
        bool held = false;
    };
    std::vector<Level> levels(1);
    levels.back().key = key;
    LONG result = Subkey_Names(key, levels.back().names, levels.back().held);
    while (result == ERROR_SUCCESS && !levels.empty()) {
        Level &level = levels.back();
        if (level.next == level.names.size()) {
            const bool held = level.held;
            if (held)
                result = levels.size() == 1 ? ERROR_BADKEY : ERROR_SUCCESS;
            else
                result = Delete_Open_Key(level.key);
            levels.pop_back();
            if (held && !levels.empty())
                levels.back().held = true;
            continue;
        }
        Registry_Key child;
        result = Open_Level(level.key, level.names[level.next++].c_str(),
                            DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, child);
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
        result = Subkey_Names(below.key, below.names, below.held);
        levels.push_back(std::move(below));
    }
    return result;
}
}

bool Is_Link(HKEY key)
{
    DWORD type = 0;
    if (RegQueryValueExW(key, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS ||
        type != REG_LINK)
        return false;
    // Anyone may give a plain key such a value; the registry follows only a key made as a
    // link. Its own name opened again without REG_OPTION_OPEN_LINK names another key then
    // (or none, when what it points to is not there), a plain key's names itself.
    const std::wstring name = Object_Name(key);
    Registry_Key again;
    // not told: taken as the link it claims to be
    if (name.empty() || Open_Native(nullptr, name, OBJ_CASE_INSENSITIVE, KEY_QUERY_VALUE, again) < 0)
        return true;
    return Object_Name(again.Get()) != name;
}

namespace {
// A handle of the key a predefined root stands for, which the system's own calls take; null
// for a root that has none here.
Registry_Key Real_Root(HKEY given)
{
    // the system knows a root by its low 32 bits, widened either way
    const LONG number = static_cast<LONG>(reinterpret_cast<ULONG_PTR>(given));
    const HKEY root = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(number));
    Registry_Key real;
    if (root == HKEY_CURRENT_USER) {
        RegOpenCurrentUser(KEY_READ, real.Receive());
        return real;
    }
    const wchar_t *native = root == HKEY_LOCAL_MACHINE ? L"\\Registry\\Machine"
                            : root == HKEY_USERS       ? L"\\Registry\\User"
                                                       : nullptr;
    if (native)
        Open_Native(nullptr, native, OBJ_CASE_INSENSITIVE, KEY_READ, real);
    return real;
}
}

LONG Open_Counted_Level(HKEY parent, const wchar_t *name, size_t length, REGSAM access, bool follow,
                        Registry_Key &key)
{
    key.Reset();
    const std::wstring text(name, length);
    const DWORD options = follow ? 0 : REG_OPTION_OPEN_LINK;
    if (text.find(L'\0') == std::wstring::npos)
        return RegOpenKeyExW(parent, text.c_str(), options, access, key.Receive());
    // the system's call takes the name by its count: the registry's own
    const bool predefined = Registry_Key::Is_Predefined(parent);
    const Registry_Key real_root = predefined ? Real_Root(parent) : Registry_Key();
    if (predefined && !real_root)
        return ERROR_INVALID_HANDLE;
    return Error_Of(Open_Native(predefined ? real_root.Get() : parent, text,
                                OBJ_CASE_INSENSITIVE | (follow ? 0 : OBJ_OPENLINK), access, key));
}

bool Is_System_Link_Path(HKEY root, const std::wstring &path)
{
    const std::vector<std::wstring> levels = Levels_Of(path);
    return System_Link_Depth(root, levels) == levels.size();
}

bool Is_Where_The_System_Points(HKEY root, const std::wstring &link_path, HKEY reached)
{
    const std::vector<std::wstring> levels = Levels_Of(link_path);
    const System_Link *link = System_Link_Of(root, levels);
    if (!link || link->depth != levels.size())
        return false;
    // the registry's own names: the root's (the current user's hive, \REGISTRY\USER\<SID>),
    // known from the first level's as itself, and the key's that the open reached
    Registry_Key first;
    if (RegOpenKeyExW(root, levels[0].c_str(), REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE, first.Receive()) !=
        ERROR_SUCCESS)
        return false;
    std::wstring hive = Object_Name(first.Get());
    const std::wstring name = Object_Name(reached);
    if (hive.size() <= levels[0].size() || name.empty() ||
        !Same_Name(hive.substr(hive.size() - levels[0].size() - 1), (L"\\" + levels[0]).c_str()))
        return false;
    hive.resize(hive.size() - levels[0].size() - 1);
    std::wstring self = hive;
    for (const std::wstring &level : levels)
        self += L"\\" + level;
    // no link at all: the level itself, reached through no other key
    if (Same_Name(name, self.c_str()))
        return true;
    if (link->target == Target::User_Classes) {
        // the hive that holds the link: the root's, or the user's hive below it
        for (size_t i = 0; i + 2 < levels.size(); ++i)
            hive += L"\\" + levels[i];
        return Same_Name(name, (hive + L"_Classes").c_str());
    }
    std::wstring beside = self.substr(0, self.size() - levels.back().size()) + L"ControlSet";
    if (name.size() <= beside.size() || !Same_Name(name.substr(0, beside.size()), beside.c_str()))
        return false;
    for (size_t i = beside.size(); i < name.size(); ++i)
        if (name[i] < L'0' || name[i] > L'9')
            return false;
    return true;
}

LONG Open_System_Link(HKEY root, Name link_path, REGSAM access, Registry_Key &key)
{
    key.Reset();
    if (!link_path.Whole() || !Is_System_Link_Path(root, std::wstring(link_path.text)))
        return ERROR_BADKEY;
    Registry_Key reached;
    const LONG result = RegOpenKeyExW(root, link_path.c_str(), 0, access | KEY_QUERY_VALUE, reached.Receive());
    if (result != ERROR_SUCCESS)
        return result;
    // the key this very handle reached is judged: a link changed meanwhile cannot slip in
    if (!Is_Where_The_System_Points(root, std::wstring(link_path.text), reached.Get()))
        return LINK_MET;
    key = std::move(reached);
    return ERROR_SUCCESS;
}

namespace {
LONG Open_Levels(HKEY root, Name path, REGSAM access, Registry_Key &key, bool last_may_be_link,
                 bool create = false)
{
    key.Reset();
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
    // the level reached so far; null while at the root
    Registry_Key current;
    size_t first = System_Link_Depth(root, levels);
    if (first > 0) {
        // the link itself is never what a repair removes
        if (first == levels.size())
            return LINK_MET;
        std::wstring link = levels[0];
        for (size_t i = 1; i < first; ++i)
            link += L"\\" + levels[i];
        LONG result = Open_System_Link(root, link, walk | KEY_QUERY_VALUE, current);
        if (result != ERROR_SUCCESS)
            return result;
    }
    for (size_t i = first; i < levels.size(); ++i) {
        const bool last = i + 1 == levels.size();
        const HKEY parent = current ? current.Get() : root;
        Registry_Key next;
        // the link test reads a value: every level may be queried; one to make a level in is
        // opened to make it
        const REGSAM wanted = (last ? access : walk) | KEY_QUERY_VALUE;
        // a level made here is no link; one that was there, made meanwhile or not, may be
        DWORD disposition = REG_OPENED_EXISTING_KEY;
        LONG result = create ? RegCreateKeyExW(parent, levels[i].c_str(), 0, nullptr, REG_OPTION_OPEN_LINK,
                                               wanted, nullptr, next.Receive(), &disposition)
                             : Open_Level(parent, levels[i].c_str(), wanted, next);
        if (result != ERROR_SUCCESS)
            return result;
        if (disposition == REG_OPENED_EXISTING_KEY && Is_Link(next.Get()) && !(last && last_may_be_link))
            return LINK_MET;
        current = std::move(next);
    }
    key = std::move(current);
    return ERROR_SUCCESS;
}

}

std::wstring Shown(std::wstring_view name)
{
    std::wstring shown;
    shown.reserve(name.size());
    for (wchar_t c : name) {
        if (c == 0)
            shown += L"\\0";
        else
            shown.push_back(c);
    }
    return shown;
}

LONG Open(HKEY root, Name path, REGSAM access, Registry_Key &key)
{
    return Open_Levels(root, path, access, key, false);
}

LONG Create(HKEY root, Name path, REGSAM access, Registry_Key &key)
{
    return Open_Levels(root, path, access, key, false, true);
}

LONG Create_Level(HKEY parent, Name name, REGSAM access, Registry_Key &key)
{
    key.Reset();
    if (!name.Whole())
        return ERROR_BADKEY;
    // one call for a key that is not there yet, the common case of a restore; a key made just
    // now is no link, only one that was there may be
    DWORD disposition = REG_OPENED_EXISTING_KEY;
    HKEY made = nullptr;
    LONG result =
        RegCreateKeyExW(parent, name.c_str(), 0, nullptr, REG_OPTION_OPEN_LINK, access, nullptr, &made, &disposition);
    // a failed call hands back no key of ours
    if (result != ERROR_SUCCESS)
        return result;
    key.Reset(made);
    if (disposition == REG_OPENED_EXISTING_KEY && Is_Link(key.Get())) {
        key.Reset();
        return LINK_MET;
    }
    return ERROR_SUCCESS;
}

LONG Set_Value(HKEY root, Name path, Name value_name, DWORD type, const void *data, DWORD size)
{
    if (!value_name.Whole())
        return ERROR_INVALID_PARAMETER;
    Registry_Key key;
    LONG result = Open(root, path, KEY_SET_VALUE, key);
    if (result != ERROR_SUCCESS)
        return result;
    return RegSetValueExW(key.Get(), value_name.c_str(), 0, type, static_cast<const BYTE *>(data), size);
}

LONG Delete_Key(HKEY root, Name path)
{
    Registry_Key key;
    LONG result = Open_Levels(root, path, DELETE | KEY_QUERY_VALUE, key, true);
    if (result != ERROR_SUCCESS)
        return result;
    return Delete_Open_Key(key.Get());
}

LONG Delete_Tree(HKEY root, Name path)
{
    Registry_Key key;
    LONG result = Open(root, path, DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, key);
    if (result != ERROR_SUCCESS)
        return result;
    return Delete_Open_Tree(key.Get());
}

LONG Delete_Value(HKEY root, Name path, Name value_name)
{
    if (!value_name.Whole())
        return ERROR_INVALID_PARAMETER;
    Registry_Key key;
    LONG result = Open(root, path, KEY_SET_VALUE | KEY_QUERY_VALUE, key);
    if (result != ERROR_SUCCESS)
        return result;
    return RegDeleteValueW(key.Get(), value_name.c_str());
}

std::wstring Key_Name(HKEY key)
{
    return Object_Name(key);
}
}
