/*
 * Reads the Uninstall keys of the machine and of the user into a list of entries sorted by display
 * name. Refresh empties the list, then has Read_Root walk each root and registry view; every key
 * that is not skipped has its texts read and becomes a new AUninstall_Entry. last_accepted carries
 * the previous key name from one key to the next, across the roots too, so the order of reading
 * matters. Entries whose uninstall is still running outlive a Clear in retired.
 */
#include "AUninstall_List.h"

#include <algorithm>
#include <vector>
#include "ARegistry.h"
#include "StartMenuShortcuts.h"
#include "Registry_Key.h"
#include "Registry_Names.h"

const wchar_t *const AUninstall_List::UNINSTALL_KEY = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

namespace {
// The program's own entry, never offered for uninstalling from inside itself.
const wchar_t *const OWN_DISPLAY_NAME = L"Quillmark Hivekeeper";
// Values above this are not real uninstall texts; they are cut here.
const DWORD LONGEST_TEXT_BYTES = 64 * 1024;

void Read_Root(AUninstall_List &list, HKEY root, bool view_64)
{
    // The same view flag serves the Uninstall key and its subkeys, so names listed in one view are
    // also opened in it.
    REGSAM access = KEY_READ | (view_64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY);
    Registry_Key uninstall;
    if (RegOpenKeyExW(root, AUninstall_List::UNINSTALL_KEY, 0, access, uninstall.Receive()) != ERROR_SUCCESS)
        return;
    bool machine = root == HKEY_LOCAL_MACHINE;
    Registry_Names names(uninstall.Get(), Registry_Names::Subkeys);
    while (names.Next()) {
        const std::wstring &key_name = names.Name();
        Registry_Key sub;
        if (RegOpenKeyExW(root, (std::wstring(AUninstall_List::UNINSTALL_KEY) + L"\\" + key_name).c_str(), 0, access,
                          sub.Receive()) != ERROR_SUCCESS)
            continue;
        // a DWORD of another type or size counts as missing, as Windows reads these
        DWORD no_remove = 0;
        // Is_Duplicate remembers the name as a side effect, even when the key is then skipped for
        // NoRemove or for its display name.
        bool skip = list.Is_Duplicate(key_name);
        // NoRemove hides an entry only under HKEY_CURRENT_USER; machine entries are listed
        // whatever it says.
        if (!skip && !machine)
            skip = ReadDwordValue(sub.Get(), L"NoRemove", no_remove) && no_remove == 1;
        AUninstall_Texts texts;
        if (!skip) {
            texts.uninstall_command = Read_Uninstall_Text(sub.Get(), L"UninstallString");
            texts.comments = Read_Uninstall_Text(sub.Get(), L"Comments");
            texts.contact = Read_Uninstall_Text(sub.Get(), L"Contact");
            texts.display_name = Read_Uninstall_Text(sub.Get(), L"DisplayName");
            skip = machine && texts.display_name == OWN_DISPLAY_NAME;
        }
        if (skip) {
            sub.Close();
            continue;
        }
        texts.version = Read_Uninstall_Text(sub.Get(), L"DisplayVersion");
        texts.help_link = Read_Uninstall_Text(sub.Get(), L"HelpLink");
        texts.install_location = Read_Uninstall_Text(sub.Get(), L"InstallLocation");
        texts.install_source = Read_Uninstall_Text(sub.Get(), L"InstallSource");
        texts.publisher = Read_Uninstall_Text(sub.Get(), L"Publisher");
        texts.display_icon = Read_Uninstall_Text(sub.Get(), L"DisplayIcon");
        texts.key_name = key_name;
        int update = 0;
        DWORD component = 0;
        // A SystemComponent value decides alone, so 0 gives 0 even for a key named "KB123456".
        // Only when it is missing do the names count: a key starting with "KB" or a display name
        // containing " (KB" gives 1.
        if (ReadDwordValue(sub.Get(), L"SystemComponent", component))
            update = component != 0 ? 1 : 0;
        else
            update = key_name.compare(0, 2, L"KB") == 0 || texts.display_name.find(L" (KB") != std::wstring::npos;
        list.Add(new AUninstall_Entry(view_64, machine, texts, update));
        sub.Close();
    }
}
}

// Returns an empty string for a missing or unreadable value as for an empty one, so callers can't
// tell these apart. REG_EXPAND_SZ text comes back with its %variables% unexpanded.
std::wstring Read_Uninstall_Text(HKEY key, const wchar_t *name)
{
    std::vector<BYTE> data(4096);
    DWORD size = static_cast<DWORD>(data.size()), type = 0;
    LONG result = RegQueryValueExW(key, name, nullptr, &type, data.data(), &size);
    if (result == ERROR_MORE_DATA) {
        // After ERROR_MORE_DATA size holds the bytes the value needs: one of 10000 bytes gets a
        // second read into a buffer of 10000, while no buffer grows beyond LONGEST_TEXT_BYTES.
        size = std::min(size, LONGEST_TEXT_BYTES);
        data.resize(size);
        result = RegQueryValueExW(key, name, nullptr, &type, data.data(), &size);
        if (result == ERROR_MORE_DATA) {
            size = static_cast<DWORD>(data.size());
            result = ERROR_SUCCESS;
        }
    }
    // only text is a text: a binary "UninstallString" would run as whatever its bytes say
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::wstring();
    size = std::min(size, static_cast<DWORD>(data.size()));
    const wchar_t *text = reinterpret_cast<const wchar_t *>(data.data());
    // Registry text need not end in a null nor have an even byte count: 11 bytes count as 5
    // characters, and the scan stops at the first null or at that limit.
    size_t characters = size / sizeof(wchar_t);
    size_t end = 0;
    while (end < characters && text[end] != 0)
        ++end;
    return std::wstring(text, end);
}

void ReadUninstallListHklm(AUninstall_List &list, bool view_64)
{
    Read_Root(list, HKEY_LOCAL_MACHINE, view_64);
}

void ReadUninstallListHkcu(AUninstall_List &list, bool view_64)
{
    Read_Root(list, HKEY_CURRENT_USER, view_64);
}

AUninstall_List::AUninstall_List()
{
    // Started before any entry is read, because each entry's constructor may look through the
    // shortcuts for its icon.
    StartMenuShortcuts::Instance().Start_Search();
}

AUninstall_List::~AUninstall_List()
{
    Clear();
    // an uninstaller still running at the end of the process keeps its entry
}

// Compares name with the one remembered last only, so equal product codes with another key between
// them are both kept. After "{...}" of 38 characters, the same code with a suffix is a duplicate;
// the remembered name then stays, and a third such key is caught as well.
bool AUninstall_List::Is_Duplicate(const std::wstring &name)
{
    // only a product code repeats: long plain names may share their first 38 characters
    if (name.size() >= 38 && last_accepted.size() >= 38 && last_accepted[0] == L'{' && last_accepted[37] == L'}' &&
        name.compare(0, 38, last_accepted, 0, 38) == 0)
        return true;
    last_accepted = name;
    return false;
}

// Pointers taken from entries are invalid after this, except those of running uninstalls, which
// still use their entry and are moved to retired instead.
void AUninstall_List::Clear()
{
    for (AUninstall_Entry *entry : entries) {
        if (entry->Is_Uninstall_Running())
            retired.push_back(entry);
        else
            delete entry;
    }
    entries.clear();
    // Moves the entries still running to the front: with A running, B ended and C running the
    // order becomes A, C, B, and only B is deleted and erased. Retired entries are thus freed by a
    // later Clear, once their uninstall was let go.
    auto ended = std::stable_partition(retired.begin(), retired.end(),
                                       [](AUninstall_Entry *entry) { return entry->Is_Uninstall_Running(); });
    for (auto it = ended; it != retired.end(); ++it)
        delete *it;
    retired.erase(ended, retired.end());
}

void AUninstall_List::Refresh()
{
    Clear();
    // a new reading compares its first key with nothing of the last one
    last_accepted.clear();
    ReadUninstallListHklm(*this, false);
    // HKEY_CURRENT_USER\Software is one key in both views: read it once
    ReadUninstallListHkcu(*this, true);
    ReadUninstallListHklm(*this, true);
    Sort_By_Name();
}

// The comparison goes by character code, so "Zip" comes before "app" and empty names come first.
// Equal names keep the order Refresh read them in.
void AUninstall_List::Sort_By_Name()
{
    std::stable_sort(entries.begin(), entries.end(), [](const AUninstall_Entry *a, const AUninstall_Entry *b) {
        return a->display_name < b->display_name;
    });
}
