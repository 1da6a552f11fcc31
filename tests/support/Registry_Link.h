#pragma once
// Symbolic-link keys of the current user's hive, as anyone may plant them where they can
// write: made with REG_OPTION_CREATE_LINK and removed again as themselves.

#include <windows.h>
#include <sddl.h>
#include <winternl.h>
#include <string>
#include <vector>

namespace Registry_Link {
// The current user's SID as text (S-1-5-...), the name of their hive in HKEY_USERS.
inline std::wstring User_Sid()
{
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    BYTE buffer[256] = {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &size);
    CloseHandle(token);
    LPWSTR sid = nullptr;
    ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer)->User.Sid, &sid);
    std::wstring text = sid ? sid : L"";
    LocalFree(sid);
    return text;
}

// The native name of a key below HKEY_CURRENT_USER, as a link's target is written.
inline std::wstring Native_User_Path(const std::wstring &below)
{
    return L"\\Registry\\User\\" + User_Sid() + L"\\" + below;
}

// HKEY_CURRENT_USER\link made a link to HKEY_CURRENT_USER\target; false when it cannot be.
inline bool Plant(const std::wstring &link, const std::wstring &target)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, link.c_str(), 0, nullptr, REG_OPTION_CREATE_LINK,
                        KEY_ALL_ACCESS | KEY_CREATE_LINK, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    std::wstring native = Native_User_Path(target);
    LONG set = RegSetValueExW(key, L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE *>(native.c_str()),
                              static_cast<DWORD>(native.size() * sizeof(wchar_t)));
    RegCloseKey(key);
    return set == ERROR_SUCCESS;
}

// root\link made a link to the key of the native name (\Registry\...).
inline bool Plant_Native(HKEY root, const std::wstring &link, const std::wstring &native)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, link.c_str(), 0, nullptr, REG_OPTION_CREATE_LINK, KEY_ALL_ACCESS | KEY_CREATE_LINK,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    LONG set = RegSetValueExW(key, L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE *>(native.c_str()),
                              static_cast<DWORD>(native.size() * sizeof(wchar_t)));
    RegCloseKey(key);
    return set == ERROR_SUCCESS;
}

// HKEY_CURRENT_USER\link made a link to HKEY_LOCAL_MACHINE\target: a user's link out of their
// own hive (older Windows follows it, and so does Wine).
inline bool Plant_Into_Machine(const std::wstring &link, const std::wstring &target)
{
    return Plant_Native(HKEY_CURRENT_USER, link, L"\\Registry\\Machine\\" + target);
}

// HKEY_LOCAL_MACHINE\link made a link to HKEY_LOCAL_MACHINE\target, as an installer may leave one.
inline bool Plant_In_Machine(const std::wstring &link, const std::wstring &target)
{
    return Plant_Native(HKEY_LOCAL_MACHINE, link, L"\\Registry\\Machine\\" + target);
}

// Removes the link key itself, never its target.
inline void Remove(const std::wstring &link, HKEY root = HKEY_CURRENT_USER)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, link.c_str(), REG_OPTION_OPEN_LINK, DELETE | KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return;
    using Delete_Key = LONG(NTAPI *)(HANDLE);
    auto delete_key = reinterpret_cast<Delete_Key>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtDeleteKey")));
    if (delete_key)
        delete_key(key);
    RegCloseKey(key);
}

// The two places a link can take on the way to a key: the key itself, and its parent. With
// the link leading into victim, the key's own values lie in target_key.
struct Link_Case {
    std::wstring link;
    std::wstring target_key;
};
inline std::vector<Link_Case> Key_And_Parent(const std::wstring &key, const std::wstring &victim)
{
    const std::wstring parent = key.substr(0, key.rfind(L'\\'));
    return {{key, victim}, {parent, victim + key.substr(parent.size())}};
}

// Makes the key of the current user's (with the levels on its way) and gives it a DWORD value.
inline bool Plant_Dword(const std::wstring &path, const wchar_t *name, DWORD value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const LONG result = RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof(value));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

// A key of the current user's moved aside for the life of the object, so that a link may be
// planted in its place; the link goes and the key comes back whatever the test did.
class Key_Aside {
public:
    explicit Key_Aside(const std::wstring &path) : path(path), aside(L"Software\\HivekeeperTest\\Aside")
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, aside.c_str());
        HKEY from = nullptr, to = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &from) != ERROR_SUCCESS)
            return;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, aside.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &to, nullptr) ==
            ERROR_SUCCESS) {
            moved = RegCopyTreeW(from, nullptr, to) == ERROR_SUCCESS;
            RegCloseKey(to);
        }
        RegCloseKey(from);
        if (moved) {
            RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
            RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
        }
    }
    ~Key_Aside()
    {
        Remove(path);
        if (!moved)
            return;
        HKEY from = nullptr, to = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, aside.c_str(), 0, KEY_READ, &from) != ERROR_SUCCESS)
            return;
        RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &to, nullptr) ==
            ERROR_SUCCESS) {
            RegCopyTreeW(from, nullptr, to);
            RegCloseKey(to);
        }
        RegCloseKey(from);
        RegDeleteTreeW(HKEY_CURRENT_USER, aside.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, aside.c_str());
    }
    Key_Aside(const Key_Aside &) = delete;
    Key_Aside &operator=(const Key_Aside &) = delete;
    // Whether the key was there and is aside now.
    bool Moved() const { return moved; }

private:
    std::wstring path;
    std::wstring aside;
    bool moved = false;
};

// A key of the machine's renamed aside for the life of the object, as it stands (the links,
// access lists and volatile keys below it kept), so that a link may be planted in its place:
// the system's own link on Windows (renamed as itself, never its target), a plain key where
// Wine keeps one (the current control set). Whatever was planted goes, and the key comes back
// by its name, whatever the test did.
class Renamed_Aside {
public:
    Renamed_Aside(HKEY root, const std::wstring &path) : root(root), path(path)
    {
        const size_t slash = path.rfind(L'\\');
        name = slash == std::wstring::npos ? path : path.substr(slash + 1);
        aside = path + L"HkAside";
        moved = Rename(path, name + L"HkAside");
    }
    ~Renamed_Aside()
    {
        if (!moved)
            return;
        Remove(path, root);
        Rename(aside, name);
    }
    Renamed_Aside(const Renamed_Aside &) = delete;
    Renamed_Aside &operator=(const Renamed_Aside &) = delete;
    // Whether the key was there and is aside now.
    bool Moved() const { return moved; }

private:
    bool Rename(const std::wstring &from, const std::wstring &to) const
    {
        using Rename_Key = LONG(NTAPI *)(HANDLE, UNICODE_STRING *);
        auto rename_key = reinterpret_cast<Rename_Key>(
            reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtRenameKey")));
        HKEY key = nullptr;
        if (!rename_key ||
            RegOpenKeyExW(root, from.c_str(), REG_OPTION_OPEN_LINK, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS)
            return false;
        std::wstring text = to;
        UNICODE_STRING new_name;
        new_name.Buffer = &text[0];
        new_name.Length = static_cast<USHORT>(text.size() * sizeof(wchar_t));
        new_name.MaximumLength = new_name.Length;
        const LONG status = rename_key(key, &new_name);
        RegCloseKey(key);
        return status == 0;
    }

    HKEY root;
    std::wstring path, name, aside;
    bool moved = false;
};

// The user's classes as Windows keeps them, for the life of the object: in a hive of their
// own, HKEY_USERS\<SID>_Classes, behind the link HKEY_CURRENT_USER\Software\Classes that the
// system keeps to it. What the key held moves into that hive, and back again afterwards
// (also after a run that ended before its clean-up), so later tests find a plain key.
class Windows_Classes_Layout {
public:
    Windows_Classes_Layout()
    {
        Undo();
        HKEY hive = nullptr;
        if (RegCreateKeyExW(HKEY_USERS, Hive().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hive, nullptr) !=
            ERROR_SUCCESS)
            return;
        HKEY classes = nullptr;
        bool copied = true;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, Classes, 0, KEY_READ, &classes) == ERROR_SUCCESS) {
            copied = RegCopyTreeW(classes, nullptr, hive) == ERROR_SUCCESS;
            RegCloseKey(classes);
        }
        RegCloseKey(hive);
        if (!copied)
            return;
        RegDeleteTreeW(HKEY_CURRENT_USER, Classes);
        RegDeleteKeyW(HKEY_CURRENT_USER, Classes);
        made = Plant_Native(HKEY_CURRENT_USER, Classes, L"\\Registry\\User\\" + Hive());
    }
    ~Windows_Classes_Layout() { Undo(); }
    Windows_Classes_Layout(const Windows_Classes_Layout &) = delete;
    Windows_Classes_Layout &operator=(const Windows_Classes_Layout &) = delete;

    bool Made() const { return made; }
    // the classes hive below HKEY_USERS
    static std::wstring Hive() { return User_Sid() + L"_Classes"; }

private:
    static constexpr const wchar_t *Classes = L"Software\\Classes";

    static void Undo()
    {
        HKEY key = nullptr;
        bool link = false;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, Classes, REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
            DWORD type = 0;
            link = RegQueryValueExW(key, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
                   type == REG_LINK;
            RegCloseKey(key);
        }
        if (link)
            Remove(Classes);
        HKEY hive = nullptr;
        if (RegOpenKeyExW(HKEY_USERS, Hive().c_str(), 0, KEY_READ, &hive) != ERROR_SUCCESS)
            return;
        HKEY classes = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, Classes, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &classes, nullptr) ==
            ERROR_SUCCESS) {
            RegCopyTreeW(hive, nullptr, classes);
            RegCloseKey(classes);
        }
        RegCloseKey(hive);
        RegDeleteTreeW(HKEY_USERS, Hive().c_str());
        RegDeleteKeyW(HKEY_USERS, Hive().c_str());
    }

    bool made = false;
};
}
