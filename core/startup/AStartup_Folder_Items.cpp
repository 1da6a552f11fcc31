#include "AStartup_Folder_Items.h"
#include "ARegistry.h"
#include "Checked_Removal.h"
#include "Registry_Key.h"
#include "Registry_Without_Links.h"

#include <windows.h>
#include <cwctype>
#include <vector>

const wchar_t *const AStartup_Folder_Items::STARTUP_FOLDER_KEY =
    L"SOFTWARE\\Microsoft\\Shared Tools\\MSConfig\\startupfolder";

namespace {
// A description and what it holds; one that is a link goes as itself, what it points to stays.
void Delete_Record(const std::wstring &record)
{
    if (Registry_Without_Links::Delete_Tree(HKEY_LOCAL_MACHINE, record.c_str()) == Registry_Without_Links::LINK_MET)
        Registry_Without_Links::Delete_Key(HKEY_LOCAL_MACHINE, record.c_str());
}

// the names "Foo (2).lnkStartup" and on that a second "Foo" may take
const int Most_Name_Variants = 100;

// REG_SZ without a terminating NUL, as MSConfig's descriptions are written
bool Write_Text(HKEY key, const wchar_t *name, const std::wstring &text)
{
    return WriteTextValue(key, name, AString(text.c_str()));
}

bool Read_Text(HKEY key, const wchar_t *name, std::wstring &text)
{
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ
        || size > 65536)
        return false;
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, 0);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(buffer.data()), &size)
        != ERROR_SUCCESS)
        return false;
    text.assign(buffer.data(), wcsnlen(buffer.data(), size / sizeof(wchar_t)));
    return true;
}

std::wstring Lower(std::wstring text)
{
    for (wchar_t &c : text)
        c = static_cast<wchar_t>(towlower(c));
    return text;
}

bool Exists(const std::wstring &path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
}

std::wstring AStartup_Folder_Items::Pss_Folder()
{
    wchar_t folder[MAX_PATH + 1] = {};
    UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::wstring();
    return std::wstring(folder) + L"\\pss\\";
}

std::wstring AStartup_Folder_Items::Stored_Name(const AString &shortcut_path, bool all_users)
{
    std::wstring name(shortcut_path.c_str(), shortcut_path.length);
    size_t slash = name.rfind(L'\\');
    if (slash != std::wstring::npos)
        name = name.substr(slash + 1);
    size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos)
        name = name.substr(0, dot);
    return name + L".lnk" + Location(all_users);
}

std::wstring AStartup_Folder_Items::Record_Name(const AString &shortcut_path)
{
    std::wstring name(shortcut_path.c_str(), shortcut_path.length);
    for (wchar_t &c : name)
        if (c == L'\\')
            c = L'^';
    return name;
}

bool AStartup_Folder_Items::Set_Item(const AString &shortcut_path, const AString &display_name, bool all_users,
                                     bool on)
{
    if (shortcut_path.length == 0)
        return false;
    return on ? Switch_On(shortcut_path, all_users) : Switch_Off(shortcut_path, display_name, all_users);
}

bool AStartup_Folder_Items::Switch_Off(const AString &shortcut_path, const AString &display_name, bool all_users)
{
    std::wstring pss = Pss_Folder();
    if (pss.empty())
        return false;
    if (!CreateDirectoryW(pss.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return false;

    // Foo.lnk and Foo.url share a stored name: the second one takes a numbered one, and
    // the description's "backup" says which file belongs to which shortcut.
    std::wstring stored = Stored_Name(shortcut_path, all_users);
    std::wstring stem = stored.substr(0, stored.size() - 4 - wcslen(Location(all_users)));
    std::wstring backup;
    for (int variant = 1; variant <= Most_Name_Variants && backup.empty(); ++variant) {
        std::wstring candidate = variant == 1
                                     ? pss + stored
                                     : pss + stem + L" (" + std::to_wstring(variant) + L").lnk" + Location(all_users);
        if (Exists(candidate))
            continue;
        if (Checked_Removal::Move_File(shortcut_path.c_str(), candidate))
            backup = candidate;
        else if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    if (backup.empty())
        return false;

    std::wstring record = std::wstring(STARTUP_FOLDER_KEY) + L"\\" + Record_Name(shortcut_path);
    Registry_Key key;
    bool written = false;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, record.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, key.Receive(), nullptr) == ERROR_SUCCESS) {
        written = Write_Text(key.Get(), L"backup", backup) && Write_Text(key.Get(), L"command", L" ") &&
                  Write_Text(key.Get(), L"item", std::wstring(display_name.c_str(), display_name.length)) &&
                  Write_Text(key.Get(), L"location", Location(all_users)) &&
                  Write_Text(key.Get(), L"path", std::wstring(shortcut_path.c_str(), shortcut_path.length));
        // closed before the record may be deleted by its path
        key.Close();
    }
    if (written)
        return true;
    // without its description nothing would bring the shortcut back: undo the move
    Delete_Record(record);
    Checked_Removal::Move_File(backup, shortcut_path.c_str());
    return false;
}

bool AStartup_Folder_Items::Switch_On(const AString &shortcut_path, bool all_users)
{
    std::wstring pss = Pss_Folder();
    if (pss.empty())
        return false;
    std::wstring source = pss + Stored_Name(shortcut_path, all_users);

    std::wstring record = Record_Name(shortcut_path);
    Registry_Key folder;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, STARTUP_FOLDER_KEY, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, folder.Receive(), nullptr) != ERROR_SUCCESS)
        return false;
    Registry_Key key;
    if (Registry_Without_Links::Open(HKEY_LOCAL_MACHINE, (std::wstring(STARTUP_FOLDER_KEY) + L"\\" + record).c_str(),
                                     KEY_QUERY_VALUE, key) == ERROR_SUCCESS) {
        std::wstring backup;
        // only a file of the pss folder is taken back into a Startup folder
        if (Read_Text(key.Get(), L"backup", backup) && Lower(backup).compare(0, pss.size(), Lower(pss)) == 0 &&
            backup.find(L'\\', pss.size()) == std::wstring::npos && backup.size() > pss.size())
            source = backup;
        key.Close();
    }

    // neither end is followed through a link: the Startup folders are the users' to change
    bool moved = Checked_Removal::Move_File(source, shortcut_path.c_str());
    // the description goes only with the file back in place, or the shortcut is lost
    if (moved)
        Delete_Record(std::wstring(STARTUP_FOLDER_KEY) + L"\\" + record);
    folder.Close();
    return moved;
}
