#include "AKey_Uninstall_Entries.h"
#include "File_Presence.h"
#include "File_Test_Clock.h"

#include <msi.h>
#include <shlwapi.h>
#include <cwchar>
#include <cwctype>
#include <memory>
#include "AKey_Descr_Common.h"
#include "ARegistry.h"
#include "CProgramLog.h"
#include "AKey_Descr.h"

namespace {
const wchar_t *const ARP_CACHE_KEY = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARPCache";
const int ARP_CACHE_KEY_LENGTH = 65;
const wchar_t *const INSTALLER_FOLDERS_KEY = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders";

// The lists a cached entry may belong to; a later list decides over an earlier one.
struct Uninstall_Key {
    HKEY hive;
    const wchar_t *path;
};
const Uninstall_Key UNINSTALL_KEYS[] = {
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
    {HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
};

bool Product_Is_Installed(const AString &product_code)
{
    INSTALLSTATE state = MsiQueryProductStateW(product_code.c_str());
    // ABSENT: installed for another user, still a product on this machine
    return state == INSTALLSTATE_DEFAULT || state == INSTALLSTATE_ADVERTISED || state == INSTALLSTATE_ABSENT;
}
} // namespace

AKey_Uninstall_Entries::AKey_Uninstall_Entries(const AKey_Descr &enumerated)
    : AKey_Descr(DESCR_TYPE_UNINSTALL, DESCR_TEXT_UNINSTALL, enumerated)
{
    if (const AKey_Uninstall_Entries *other = dynamic_cast<const AKey_Uninstall_Entries *>(&enumerated))
        bad_values = other->bad_values;
}

AKey_Uninstall_Entries::AKey_Uninstall_Entries(HKEY hive, const AString &key_path, const wchar_t *name,
                                               const AString &value_data, int value_type, int list_number)
    : AKey_Descr(DESCR_TYPE_UNINSTALL, DESCR_TEXT_UNINSTALL, hive, key_path, name, value_data, value_type, list_number)
{
}

bool AKey_Uninstall_Entries::Is_Cached_Entry() const
{
    return key_path.length > ARP_CACHE_KEY_LENGTH &&
           _wcsnicmp(key_path.c_str(), ARP_CACHE_KEY, ARP_CACHE_KEY_LENGTH) == 0;
}

bool AKey_Uninstall_Entries::Check_Cached_Entry()
{
    std::unique_ptr<ARegistry> registry(new ARegistry(nullptr));
    bool found = false;
    bool good = false;
    bool listed = false;
    for (const Uninstall_Key &uninstall : UNINSTALL_KEYS) {
        AList<AKey_Descr_Common *> entries;
        bool enumerated = false;
        try {
            enumerated = registry->Enum_Subkeys(uninstall.hive, uninstall.path, entries);
        } catch (...) {
            enumerated = false;
        }
        listed = listed || enumerated;
        for (int i = 0; i < entries.count; ++i) {
            AKey_Descr_Common *entry = entries.items[i];
            AString command;
            DWORD type = 0;
            // judged by the entry's own path: a 32-bit program's uninstaller as that program sees it
            bool entry_good = !Query_Value_Text(entry->hive, entry->key_path, L"UninstallString", command, type) ||
                              entry->Command_File_Exists(command);
            // key names are compared as the registry compares them
            if (entry->name.Equals_No_Case(name)) {
                found = true;
                good = entry_good;
            }
            delete entry;
        }
    }
    // without any list to look in, nothing can be said against the cached entry
    if (!listed)
        return true;
    return found && good;
}

bool AKey_Uninstall_Entries::Check()
{
    if (!Can_Open())
        return true;
    if (Is_Cached_Entry())
        return Check_Cached_Entry();
    if (value_data == name) {
        bool answer = Command_File_Exists(value_data);
        value_data = L"";
        return answer;
    }
    bool answer;
    if (value_data.length == 0) {
        answer = bad_values.empty();
    } else {
        bool is_msi = false;
        answer = Check_Msi_Command(value_data, is_msi);
        if (!is_msi)
            answer = Command_File_Exists(value_data);
    }
    Collect_Bad_Values();
    return answer;
}

bool AKey_Uninstall_Entries::Check_Msi_Command(AString command, bool &is_msi)
{
    is_msi = false;
    if (command.length < 8 || _wcsnicmp(command.c_str(), L"msiexec", 7) != 0)
        return true;
    is_msi = true;
    std::wstring lower(command.c_str(), command.length);
    for (wchar_t &character : lower)
        character = static_cast<wchar_t>(towlower(character));
    size_t start = std::wstring::npos;
    size_t package = lower.find(L"/package ");
    size_t uninstall = lower.find(L"/x ");
    if (package != std::wstring::npos)
        start = package + 9;
    else if (uninstall != std::wstring::npos)
        start = uninstall + 3;
    if (start == std::wstring::npos)
        return true;
    // the code as written (not lower-cased), at most 38 characters, never past the text
    int first = static_cast<int>(start);
    int last = first + 38 < command.length ? first + 38 : command.length;
    AString product_code(command.c_str(), first, last);
    // "/package" may name a package file instead of a product code: nothing to judge here
    if (product_code.length == 0 || product_code.text[0] != L'{')
        return true;
    File_Test_Clock::Scope timed;
    // Windows Installer knows its products; its cache folder need not hold one
    if (Product_Is_Installed(product_code))
        return true;
    wchar_t windows[MAX_PATH] = {};
    UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return true;
    return File_Presence::Path_Exists(AString(windows) + L"\\Installer\\" + product_code);
}

void AKey_Uninstall_Entries::Collect_Bad_Values()
{
    AKey_Descr_App_Path::Read_String_Values(hive, key_path, bad_values);
    for (auto entry = bad_values.begin(); entry != bad_values.end();) {
        if (Command_File_Exists(AString(entry->second.c_str())))
            entry = bad_values.erase(entry);
        else
            ++entry;
    }
}

AKey_Descr *AKey_Uninstall_Entries::Clone()
{
    return new AKey_Uninstall_Entries(static_cast<const AKey_Descr &>(*this));
}

bool AKey_Uninstall_Entries::Fix()
{
    // the cache only mirrors the Uninstall lists: an orphaned entry of it goes whole
    if (Is_Cached_Entry())
        return Delete_Key_Tree(hive, key_path.c_str());
    if (!bad_values.empty())
        return AKey_Descr_App_Path::Delete_Values(hive, key_path, bad_values);
    // judged invalid, yet nothing collected to remove: no repair was made, so none is reported
    if (CProgramLog *log = GetProgramLog())
        log->WriteEntry(L"Remove Uninstall Key", L"Error: No Remove Action");
    return false;
}

bool Read_Uninstall_Command(AKey_Descr &raw)
{
    if (raw.key_path.length > ARP_CACHE_KEY_LENGTH &&
        wcsncmp(raw.key_path.c_str(), ARP_CACHE_KEY, ARP_CACHE_KEY_LENGTH) == 0)
        return true;
    if (raw.key_path.Equals_No_Case(AString(INSTALLER_FOLDERS_KEY))) {
        raw.value_data = raw.name;
        return true;
    }
    AString command;
    DWORD type = 0;
    if (Query_Value_Text(raw.hive, raw.key_path, L"UninstallString", command, type))
        raw.value_data = command;
    return true;
}

bool AKey_Uninstall_Entries::Still_A_Problem()
{
    AKey_Uninstall_Entries fresh(hive, key_path, name.c_str(), AString(), value_type, 0);
    Read_Uninstall_Command(fresh);
    // a folder entry's check empties its text; the others hold the command that was judged
    const bool folder = key_path.Equals_No_Case(AString(INSTALLER_FOLDERS_KEY));
    if (!folder && !Is_Cached_Entry() && fresh.value_data != value_data)
        return false;
    if (fresh.Check())
        return false;
    if (folder || Is_Cached_Entry() || bad_values.empty())
        return true;
    AKey_Descr_App_Path::Keep_Unchanged(bad_values, fresh.bad_values);
    return !bad_values.empty();
}
