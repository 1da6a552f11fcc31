#include "AStartup_List.h"
#include "AKey_Descr_File.h"
#include "AKey_Descr_Startup.h"
#include "ARegistry.h"
#include "AStartup_Folder_Items.h"
#include "Registry_Key.h"
#include "Registry_Without_Links.h"
#include "Registry_Names.h"

#include <windows.h>
#include <shlobj.h>
#include <cwctype>

const wchar_t *const AStartup_List::STARTUP_REG_KEY = L"SOFTWARE\\Microsoft\\Shared Tools\\MSConfig\\startupreg";
const wchar_t *const AStartup_List::RUN_KEY = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

namespace {
// A key and what it holds; one that is a link goes as itself, what it points to stays.
void Delete_Description(const std::wstring &path)
{
    if (Registry_Without_Links::Delete_Tree(HKEY_LOCAL_MACHINE, path.c_str()) == Registry_Without_Links::LINK_MET)
        Registry_Without_Links::Delete_Key(HKEY_LOCAL_MACHINE, path.c_str());
}

// a value's text up to its first NUL; false when it is missing or not text
bool Read_Text(HKEY key, const wchar_t *name, std::wstring &text)
{
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS
        || (type != REG_SZ && type != REG_EXPAND_SZ) || size > 65536)
        return false;
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, 0);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(buffer.data()), &size)
        != ERROR_SUCCESS)
        return false;
    text.assign(buffer.data(), wcsnlen(buffer.data(), size / sizeof(wchar_t)));
    return true;
}

bool Write_Text(HKEY key, const wchar_t *name, const std::wstring &text)
{
    return WriteTextValue(key, name, AString(text.c_str()));
}

std::vector<std::wstring> Subkeys(HKEY key)
{
    return Registry_Names(key, Registry_Names::Subkeys).All();
}

// a description of that name is there already, or its place can't be looked at as itself
bool Description_Taken(const std::wstring &description)
{
    Registry_Key key;
    LONG opened =
        Registry_Without_Links::Open(HKEY_LOCAL_MACHINE, description.c_str(), KEY_QUERY_VALUE, key);
    return opened != ERROR_FILE_NOT_FOUND;
}

bool Same(const std::wstring &a, const std::wstring &b)
{
    return _wcsicmp(a.c_str(), b.c_str()) == 0;
}

std::wstring Hive_Short_Name(HKEY hive)
{
    return hive == HKEY_LOCAL_MACHINE ? L"HKLM" : L"HKCU";
}
}

const std::vector<AStartup_List::Entry> &AStartup_List::Read()
{
    entries.clear();
    Read_Run_Values(HKEY_CURRENT_USER);
    Read_Run_Values(HKEY_LOCAL_MACHINE);
    Read_Shortcuts(false);
    Read_Shortcuts(true);
    Read_Switched_Off_Values();
    Read_Switched_Off_Shortcuts();
    return entries;
}

void AStartup_List::Read_Run_Values(HKEY root)
{
    Registry_Key key;
    if (RegOpenKeyExW(root, RUN_KEY, 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS)
        return;
    Registry_Names names(key.Get(), Registry_Names::Values);
    while (names.Next()) {
        const std::wstring &value_name = names.Name();
        const DWORD type = names.Type();
        std::wstring command;
        // the default value starts nothing
        if (value_name.empty() || !Read_Text(key.Get(), value_name.c_str(), command))
            continue;
        entries.push_back({std::make_unique<AKey_Descr_Startup>(root, AString(RUN_KEY), value_name.c_str(),
                                                                AString(command.c_str()), static_cast<int>(type), 0),
                           true});
    }
}

void AStartup_List::Read_Switched_Off_Values()
{
    Registry_Key list;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, STARTUP_REG_KEY, 0, KEY_READ, list.Receive()) != ERROR_SUCCESS)
        return;
    for (const std::wstring &subkey : Subkeys(list.Get())) {
        Registry_Key key;
        if (RegOpenKeyExW(list.Get(), subkey.c_str(), 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS)
            continue;
        std::wstring hive, path, item, command;
        bool complete = Read_Text(key.Get(), L"hkey", hive) && Read_Text(key.Get(), L"key", path) &&
                        Read_Text(key.Get(), L"item", item) && Read_Text(key.Get(), L"command", command);
        key.Close();
        if (!complete || (hive != L"HKLM" && hive != L"HKCU"))
            continue;
        entries.push_back({std::make_unique<AKey_Descr_Startup>(hive == L"HKLM" ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                                                                AString(path.c_str()), item.c_str(),
                                                                AString(command.c_str()), REG_SZ, 0),
                           false});
    }
}

void AStartup_List::Read_Shortcuts(bool all_users)
{
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, all_users ? CSIDL_COMMON_STARTUP : CSIDL_STARTUP, nullptr, SHGFP_TYPE_CURRENT,
                                folder)))
        return;
    std::wstring pattern = std::wstring(folder) + L"\\*";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
            continue;
        std::wstring name = found.cFileName;
        size_t dot = name.rfind(L'.');
        std::wstring shown = dot == std::wstring::npos ? name : name.substr(0, dot);
        auto record = std::make_unique<AKey_Descr_File>(nullptr, AString((std::wstring(folder) + L"\\" + name).c_str()),
                                                        shown.c_str(), AString(), 0, 0);
        record->all_users = all_users;
        entries.push_back({std::move(record), true});
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

void AStartup_List::Read_Switched_Off_Shortcuts()
{
    Registry_Key list;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, AStartup_Folder_Items::STARTUP_FOLDER_KEY, 0, KEY_READ, list.Receive()) !=
        ERROR_SUCCESS)
        return;
    for (const std::wstring &subkey : Subkeys(list.Get())) {
        Registry_Key key;
        if (RegOpenKeyExW(list.Get(), subkey.c_str(), 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS)
            continue;
        std::wstring path, item, location;
        bool complete = Read_Text(key.Get(), L"path", path) && Read_Text(key.Get(), L"item", item);
        Read_Text(key.Get(), L"location", location);
        key.Close();
        if (!complete || path.empty())
            continue;
        auto record = std::make_unique<AKey_Descr_File>(nullptr, AString(path.c_str()), item.c_str(), AString(), 0, 0);
        record->all_users = Same(location, AStartup_Folder_Items::Location(true));
        entries.push_back({std::move(record), false});
    }
}

bool AStartup_List::Set_Run_Item(const AKey_Descr &record, bool on)
{
    if (record.name.length == 0 || (record.hive != HKEY_LOCAL_MACHINE && record.hive != HKEY_CURRENT_USER))
        return false;
    std::wstring name(record.name.c_str(), record.name.length);
    std::wstring path(record.key_path.c_str(), record.key_path.length);
    std::wstring command(record.value_data.c_str(), record.value_data.length);
    std::wstring description = std::wstring(STARTUP_REG_KEY) + L"\\" + name;
    Registry_Key key;
    if (!on) {
        // a name that would nest keys, or one whose description is taken by a value of the
        // same name switched off before (it would be lost), stays on
        if (name.find(L'\\') != std::wstring::npos || Description_Taken(description))
            return false;
        if (Registry_Without_Links::Create(HKEY_LOCAL_MACHINE, description.c_str(), KEY_SET_VALUE, key) !=
            ERROR_SUCCESS)
            return false;
        bool written = Write_Text(key.Get(), L"command", command) &&
                       Write_Text(key.Get(), L"hkey", Hive_Short_Name(record.hive)) &&
                       Write_Text(key.Get(), L"inimapping", L"0") && Write_Text(key.Get(), L"item", name) &&
                       Write_Text(key.Get(), L"key", path);
        // closed before its description may be deleted by its path
        key.Close();
        // without its description nothing would bring the value back: it stays
        if (!written) {
            Delete_Description(description);
            return false;
        }
        // the Run key as itself: through a link the value of another key would go
        LONG status = Registry_Without_Links::Delete_Value(record.hive, path.c_str(), name.c_str());
        if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND)
            return true; // gone now, or it had gone already
        // still on: a description of it would bring back a second copy
        Delete_Description(description);
        return false;
    }
    // the Run key as itself: through a link the command would land in another key, one of
    // the machine's for one
    LONG opened = Registry_Without_Links::Create(record.hive, path.c_str(), KEY_SET_VALUE, key);
    if (opened != ERROR_SUCCESS)
        return false;
    // a plain text value with its terminating NUL, as every reader of the Run keys expects
    LONG status = RegSetValueExW(key.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(command.c_str()),
                                 static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    key.Close();
    if (status != ERROR_SUCCESS)
        return false;
    Delete_Description(description);
    return true;
}
