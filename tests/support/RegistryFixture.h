#pragma once
// Registry helpers of the tests: whether a key exists, a text value read or set, a snapshot
// of a key tree (every value with its type and exact bytes), restoring one, and deleting a
// tree. Only ever used on scratch keys of
// HKEY_CURRENT_USER and on the product key's lists, which the tests save and restore.

#include <windows.h>
#include <sddl.h>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "Process_Start.h"

namespace RegistryFixture {

// options REG_OPTION_OPEN_LINK: a link key itself, not what it leads to
inline bool Key_Exists(HKEY root, const std::wstring &path, DWORD options = 0)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), options, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// null name: the key's default value
inline bool Value_Exists(HKEY root, const std::wstring &path, const wchar_t *name)
{
    return RegGetValueW(root, path.c_str(), name, RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// a REG_SZ value as it is stored, unexpanded
inline bool Read_Text(HKEY root, const std::wstring &path, const wchar_t *name, std::wstring &text)
{
    wchar_t buffer[1024] = {};
    DWORD size = sizeof(buffer) - sizeof(wchar_t);
    if (RegGetValueW(root, path.c_str(), name, RRF_RT_REG_SZ | RRF_NOEXPAND, nullptr, buffer, &size) != ERROR_SUCCESS)
        return false;
    text = buffer;
    return true;
}

// a REG_SZ value (null name: the key's default), its key made where missing
inline bool Set_Text(HKEY root, const std::wstring &path, const wchar_t *name, const std::wstring &text)
{
    HKEY key;
    if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    LONG result = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

struct Value {
    DWORD type = 0;
    std::vector<BYTE> data;
    bool operator==(const Value &other) const { return type == other.type && data == other.data; }
};

// key path relative to the snapshot's root ("" for the root) -> value name -> value
struct Snapshot {
    bool exists = false;
    std::map<std::wstring, std::map<std::wstring, Value>> keys;
    bool operator==(const Snapshot &other) const { return exists == other.exists && keys == other.keys; }
};

inline void Read_Tree(HKEY key, const std::wstring &relative, Snapshot &into)
{
    auto &values = into.keys[relative];
    DWORD subkeys = 0, count = 0, longest_name = 0, longest_data = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &count, &longest_name,
                         &longest_data, nullptr, nullptr) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0; i < count; ++i) {
        std::vector<wchar_t> name(longest_name + 2);
        std::vector<BYTE> data(longest_data + 2);
        DWORD name_length = static_cast<DWORD>(name.size()), size = static_cast<DWORD>(data.size()), type = 0;
        if (RegEnumValueW(key, i, name.data(), &name_length, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
            continue;
        data.resize(size);
        values[std::wstring(name.data(), name_length)] = Value{type, data};
    }
    for (DWORD i = 0; i < subkeys; ++i) {
        wchar_t name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            continue;
        HKEY sub;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS)
            continue;
        Read_Tree(sub, relative.empty() ? std::wstring(name) : relative + L"\\" + name, into);
        RegCloseKey(sub);
    }
}

inline Snapshot Take(HKEY root, const std::wstring &path)
{
    Snapshot snapshot;
    HKEY key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return snapshot;
    snapshot.exists = true;
    Read_Tree(key, L"", snapshot);
    RegCloseKey(key);
    return snapshot;
}

// A chain of depth keys, each named name, the first below key; the deepest (the caller
// closes it), or null when a level could not be made. key is closed either way.
inline HKEY Make_Chain(HKEY key, const wchar_t *name, int depth)
{
    for (int made = 0; made < depth; ++made) {
        HKEY below = nullptr;
        const LONG result = RegCreateKeyExW(key, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &below, nullptr);
        RegCloseKey(key);
        if (result != ERROR_SUCCESS)
            return nullptr;
        key = below;
    }
    return key;
}

inline void Delete_Tree(HKEY root, const std::wstring &path)
{
    RegDeleteTreeW(root, path.c_str());
    RegDeleteKeyW(root, path.c_str());
}

inline void Set(HKEY root, const std::wstring &path, const std::wstring &name, DWORD type, const void *data,
                DWORD size)
{
    HKEY key;
    if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    // bytes other than NUL behind the data: the registry would add a terminator to string
    // data whose count leaves out a NUL that follows it in memory
    std::vector<BYTE> copy(static_cast<size_t>(size) + 2, 0xAB);
    if (size)
        std::memcpy(copy.data(), data, size);
    RegSetValueExW(key, name.empty() ? nullptr : name.c_str(), 0, type, copy.data(), size);
    RegCloseKey(key);
}

inline void Restore(HKEY root, const std::wstring &path, const Snapshot &snapshot)
{
    Delete_Tree(root, path);
    if (!snapshot.exists)
        return;
    for (const auto &key : snapshot.keys) {
        std::wstring full = key.first.empty() ? path : path + L"\\" + key.first;
        HKEY created;
        if (RegCreateKeyExW(root, full.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr) !=
            ERROR_SUCCESS)
            continue;
        RegCloseKey(created);
        for (const auto &value : key.second)
            Set(root, full, value.first, value.second.type, value.second.data.data(),
                static_cast<DWORD>(value.second.data.size()));
    }
}

inline bool Is_Empty_Key(HKEY root, const std::wstring &path)
{
    HKEY key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD subkeys = 1, values = 1;
    LONG result = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                                   nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && subkeys == 0 && values == 0;
}

// Gives a key the access list of an SDDL text ("D:..."); false when that failed.
inline bool Set_Key_Dacl(HKEY root, const std::wstring &path, const wchar_t *sddl)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, WRITE_DAC, &key) != ERROR_SUCCESS)
        return false;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    LONG result = ERROR_INVALID_PARAMETER;
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr)) {
        result = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor);
        LocalFree(descriptor);
    }
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

// A key that nobody may open while this lives; its owner opens it up again afterwards,
// so that the tree can be deleted.
class Locked_Key {
public:
    Locked_Key(HKEY root, std::wstring path, const wchar_t *sddl = L"D:(D;;KA;;;WD)")
        : root(root), path(std::move(path)), locked(Set_Key_Dacl(root, this->path, sddl))
    {
    }
    ~Locked_Key() { Set_Key_Dacl(root, path, L"D:(A;;KA;;;WD)"); }
    Locked_Key(const Locked_Key &) = delete;
    Locked_Key &operator=(const Locked_Key &) = delete;

private:
    HKEY root;
    std::wstring path;

public:
    const bool locked;
};

// A key in whose access list an entry denies everyone to set its values while this lives
// (the registry refuses the write, as Windows does for a key of the system's), or another
// access list given; the list it had comes back with Give_Back or at the end.
class Unwritable_Key {
public:
    Unwritable_Key(HKEY root, std::wstring path, const wchar_t *access_list = L"D:P(D;;0x2;;;WD)(A;;KA;;;WD)")
        : root(root), path(std::move(path))
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, this->path.c_str(), 0, READ_CONTROL, &key) != ERROR_SUCCESS)
            return;
        DWORD size = 0;
        RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
        kept.resize(size);
        const bool read = size > 0 && RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, kept.data(), &size) ==
                                          ERROR_SUCCESS;
        RegCloseKey(key);
        denied = read && Set_Key_Dacl(root, this->path, access_list);
        if (!denied)
            kept.clear();
    }
    ~Unwritable_Key() { Give_Back(); }
    Unwritable_Key(const Unwritable_Key &) = delete;
    Unwritable_Key &operator=(const Unwritable_Key &) = delete;

    void Give_Back()
    {
        HKEY key = nullptr;
        if (!kept.empty() && RegOpenKeyExW(root, path.c_str(), 0, WRITE_DAC, &key) == ERROR_SUCCESS) {
            RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, kept.data());
            RegCloseKey(key);
        }
        kept.clear();
    }
    bool Denied() const { return denied; }

private:
    HKEY root;
    std::wstring path;
    std::vector<BYTE> kept;
    bool denied = false;
};

// Saves a tree when constructed and puts it back as it was when destroyed; the keys above
// it that the test made come off again when they are empty.
class Saved_Tree {
public:
    Saved_Tree(HKEY root, std::wstring path) : root(root), path(std::move(path)), saved(Take(root, this->path))
    {
        for (size_t at = this->path.find(L'\\'); at != std::wstring::npos; at = this->path.find(L'\\', at + 1)) {
            std::wstring ancestor = this->path.substr(0, at);
            HKEY key;
            if (RegOpenKeyExW(root, ancestor.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS)
                RegCloseKey(key);
            else
                missing_ancestors.push_back(ancestor);
        }
    }
    ~Saved_Tree()
    {
        Restore(root, path, saved);
        for (auto ancestor = missing_ancestors.rbegin(); ancestor != missing_ancestors.rend(); ++ancestor)
            if (Is_Empty_Key(root, *ancestor))
                RegDeleteKeyW(root, ancestor->c_str());
    }
    Saved_Tree(const Saved_Tree &) = delete;
    Saved_Tree &operator=(const Saved_Tree &) = delete;

private:
    HKEY root;
    std::wstring path;
    Snapshot saved;
    std::vector<std::wstring> missing_ancestors;
};

// Runs the Windows folder's registry editor with the arguments and waits for it; true when it
// ended with 0. processor_seconds, when given, gets the editor's own processor time (user and
// kernel).
inline bool Run_Registry_Editor(const std::wstring &arguments, double *processor_seconds = nullptr)
{
    wchar_t windows[MAX_PATH + 1];
    UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH + 1);
    std::wstring command = L"\"" + std::wstring(windows, length) + L"\\regedit.exe\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!Process_Start::Tried([&] {
            return CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                  &process);
        }))
        return false;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    FILETIME created, ended, kernel, user;
    if (processor_seconds && GetProcessTimes(process.hProcess, &created, &ended, &kernel, &user)) {
        auto ticks = [](const FILETIME &time) {
            return static_cast<double>(static_cast<ULONGLONG>(time.dwHighDateTime) << 32 | time.dwLowDateTime);
        };
        *processor_seconds = (ticks(kernel) + ticks(user)) / 1e7;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code == 0;
}

} // namespace RegistryFixture
