#include "APlugin_List.h"
#include "Admin_Written_Key.h"
#include "Registry_Without_Links.h"
#include "Registry_Names.h"

#include <boost/algorithm/string/replace.hpp>
#include "AKey_Descr.h"
#include "ARegistry.h"
#include "CProgramLog.h"
#include "Folder_Path.h"
#include "Full_Path_Start.h"
#include "Private_Temp_Folder.h"
#include "Kernel_Handle.h"
#include "Protected_Folder.h"
#include "Registry_Key.h"
#include <shellapi.h>
#include <atomic>
#include <cwctype>
#include <vector>

const wchar_t *const APlugin_List::STATS_KEY = L"Software\\Microsoft\\Windows\\CurrentVersion\\Ext\\Stats";
const wchar_t *const APlugin_List::SETTINGS_KEY = L"Software\\Microsoft\\Windows\\CurrentVersion\\Ext\\Settings";
const wchar_t *const APlugin_List::MENU_EXT_KEY = L"Software\\Microsoft\\Internet Explorer\\MenuExt";
const wchar_t *const APlugin_List::EXTENSIONS_KEY = L"SOFTWARE\\Microsoft\\Internet Explorer\\Extensions";
const wchar_t *const APlugin_List::EXPLORER_BARS_KEY = L"SOFTWARE\\Microsoft\\Internet Explorer\\Explorer Bars";

namespace {
const int Clsid_Prefix_Length = 6; // "CLSID\"

// A text value (REG_SZ or REG_EXPAND_SZ, unexpanded); false when it is missing or not text.
bool Read_Text(HKEY root, const std::wstring &path, const wchar_t *name, AString &text)
{
    Registry_Key key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS)
        return false;
    bool done = false;
    DWORD type = 0, size = 0;
    for (int attempt = 0; attempt < 4 && !done; ++attempt) {
        LONG status = RegQueryValueExW(key.Get(), name, nullptr, &type, nullptr, &size);
        if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
            break;
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, 0);
        DWORD got = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
        status = RegQueryValueExW(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE *>(buffer.data()), &got);
        if (status == ERROR_MORE_DATA)
            continue;
        if (status != ERROR_SUCCESS)
            break;
        buffer[got / sizeof(wchar_t)] = 0;
        text = buffer.data();
        done = true;
    }
    return done;
}

// Subkey names in enumeration order, bounded by the count the key reports.
std::vector<std::wstring> Subkey_Names(HKEY root, const wchar_t *path)
{
    std::vector<std::wstring> names;
    Registry_Key key;
    if (RegOpenKeyExW(root, path, 0, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS)
        return names;
    return Registry_Names(key.Get(), Registry_Names::Subkeys).All();
}

// An empty sub key would name the parent itself.
// True when the key is gone, a key that was not there included.
bool Delete_Tree(HKEY root, const std::wstring &parent, const AString &name)
{
    if (name.length == 0 || name.c_str()[0] == L'\\')
        return false;
    return Delete_Key_Tree(root, (parent + L"\\" + name.c_str()).c_str());
}

// The places of a registry view: the 64-bit view's own paths, or those of 32-bit programs.
const wchar_t *Classes_Prefix(bool view_32_bit)
{
    return view_32_bit ? L"Wow6432Node\\CLSID\\" : L"CLSID\\";
}

std::wstring Machine_Key(const wchar_t *path, bool view_32_bit)
{
    // "SOFTWARE\..." of the 64-bit view is "SOFTWARE\Wow6432Node\..." for 32-bit programs
    std::wstring text = path;
    if (view_32_bit)
        text.insert(9, L"Wow6432Node\\");
    return text;
}

// HKCR merges the user's own classes over the machine's: the two are read apart, so that a
// class any program of the user can write is never taken for one an administrator wrote.
const wchar_t *const Classes_Key = L"Software\\Classes\\";

bool Key_Exists(HKEY root, const std::wstring &path)
{
    Registry_Key key;
    return RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE, key.Receive()) == ERROR_SUCCESS;
}

// per_user: the class is registered in HKCU, which then decides what HKCR shows of it
void Read_Class(const std::wstring &id, bool view_32_bit, AString &name, AString &target, bool &per_user)
{
    name = L"<Unknown>";
    target = L"";
    std::wstring clsid = std::wstring(Classes_Key) + Classes_Prefix(view_32_bit) + id;
    per_user = Key_Exists(HKEY_CURRENT_USER, clsid);
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        if (root == HKEY_CURRENT_USER && !per_user)
            break;
        AString read_target, read_name;
        if (Read_Text(root, clsid + L"\\InprocServer32", nullptr, read_target))
            target = read_target;
        if (Read_Text(root, clsid, nullptr, read_name))
            name = read_name;
    }
}

APluginDescr *In_View(APluginDescr *plugin, bool view_32_bit)
{
    plugin->view_32_bit = view_32_bit;
    return plugin;
}

// full and with long names: a short 8.3 name must not hide a Windows folder path
std::wstring Long_Full_Path(const std::wstring &path)
{
    const std::wstring full = Folder_Path::Normalize(path);
    return full.empty() ? full : Folder_Path::Long_Path(full);
}

// The variables of the program folders as a 32-bit program has them: its "%ProgramFiles%"
// is the x86 folder, so a server registered that way lies there.
std::wstring As_32_Bit_Program_Variables(const std::wstring &text)
{
    static const struct {
        const wchar_t *from;
        const wchar_t *to;
    } variables[] = {{L"%programfiles%", L"%ProgramFiles(x86)%"},
                     {L"%commonprogramfiles%", L"%CommonProgramFiles(x86)%"}};
    std::wstring result = text;
    for (const auto &variable : variables)
        boost::algorithm::ireplace_all(result, variable.from, variable.to);
    return result;
}

std::wstring System_Folder(UINT (WINAPI *query)(LPWSTR, UINT))
{
    wchar_t folder[MAX_PATH + 1] = {};
    UINT length = query(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::wstring();
    return folder;
}
}

APlugin_List::APlugin_List() : plugins(16)
{
}

APlugin_List::~APlugin_List()
{
    Free_Records(plugins);
}

void APlugin_List::Free_Records(AList<APluginDescr *> &records)
{
    for (int i = 0; i < records.count; ++i)
        delete records.items[i];
    records.Clear();
}

AList<APluginDescr *> &APlugin_List::Get_Plugins()
{
    AList<APluginDescr *> found(16);

    // Ext\Stats is one list for both views; each helper is listed in the view whose
    // class has its server (32-bit Internet Explorer's live under Wow6432Node)
    for (const std::wstring &id : Subkey_Names(HKEY_CURRENT_USER, STATS_KEY)) {
        if (Is_Addon_Disabled(id.c_str()))
            continue;
        for (bool view_32_bit : {false, true}) {
            AString name, target;
            bool per_user = false;
            Read_Class(id, view_32_bit, name, target, per_user);
            if (target.length > 0) {
                APluginDescr *plugin = new APluginDescr(name, target, AString(L"CLSID\\") + id.c_str(),
                                                        APluginDescr::KIND_BROWSER_HELPER);
                plugin->per_user_class = per_user;
                found.Append(In_View(plugin, view_32_bit));
            }
        }
    }

    for (const std::wstring &entry : Subkey_Names(HKEY_CURRENT_USER, MENU_EXT_KEY)) {
        AString target;
        if (!Is_Addon_Disabled(entry.c_str())
            && Read_Text(HKEY_CURRENT_USER, std::wstring(MENU_EXT_KEY) + L"\\" + entry, nullptr, target))
            found.Append(new APluginDescr(entry.c_str(), target, APluginDescr::KIND_MENU_EXTENSION));
    }

    for (bool view_32_bit : {false, true}) {
        std::wstring extensions = Machine_Key(EXTENSIONS_KEY, view_32_bit);
        for (const std::wstring &id : Subkey_Names(HKEY_LOCAL_MACHINE, extensions.c_str())) {
            std::wstring path = extensions + L"\\" + id;
            AString text;
            if (!Read_Text(HKEY_LOCAL_MACHINE, path, L"MenuText", text) || text.length == 0) {
                text = L"";
                Read_Text(HKEY_LOCAL_MACHINE, path, L"ButtonText", text);
            }
            if (text.length == 0)
                continue;
            AString exec;
            if (!Is_Addon_Disabled(id.c_str()) && Read_Text(HKEY_LOCAL_MACHINE, path, L"Exec", exec))
                found.Append(In_View(new APluginDescr(text, exec, id.c_str(), APluginDescr::KIND_TOOLBAR_EXTENSION),
                                     view_32_bit));
        }
    }

    for (bool view_32_bit : {false, true}) {
        std::wstring bars = Machine_Key(EXPLORER_BARS_KEY, view_32_bit);
        for (const std::wstring &id : Subkey_Names(HKEY_LOCAL_MACHINE, bars.c_str())) {
            AString name, target;
            bool per_user = false;
            Read_Class(id, view_32_bit, name, target, per_user);
            if (target.length > 0 && !Is_Addon_Disabled(id.c_str()))
                found.Append(
                    In_View(new APluginDescr(name, target, id.c_str(), APluginDescr::KIND_EXPLORER_BAR), view_32_bit));
        }
    }

    std::lock_guard<std::mutex> guard(lock);
    Free_Records(plugins);
    for (int i = 0; i < found.count; ++i)
        plugins.Append(found.items[i]);
    return plugins;
}

int APlugin_List::Get_Count()
{
    std::lock_guard<std::mutex> guard(lock);
    return plugins.count;
}

bool APlugin_List::Get_Plugin(int index, APluginDescr &copy)
{
    std::lock_guard<std::mutex> guard(lock);
    if (index < 0 || index >= plugins.count)
        return false;
    copy = *plugins.items[index];
    return true;
}

bool APlugin_List::Remove_Plugin(const APluginDescr &plugin)
{
    const bool view = plugin.view_32_bit;
    switch (plugin.kind) {
    case APluginDescr::KIND_MENU_EXTENSION:
        return Delete_Tree(HKEY_CURRENT_USER, MENU_EXT_KEY, plugin.name);
    case APluginDescr::KIND_TOOLBAR_EXTENSION:
        return Delete_Tree(HKEY_LOCAL_MACHINE, Machine_Key(EXTENSIONS_KEY, view), plugin.key);
    case APluginDescr::KIND_EXPLORER_BAR:
        return Delete_Tree(HKEY_LOCAL_MACHINE, Machine_Key(EXPLORER_BARS_KEY, view), plugin.key);
    case APluginDescr::KIND_BROWSER_HELPER:
        break;
    default:
        return false;
    }

    if (plugin.key.length <= Clsid_Prefix_Length)
        return false;
    AString id = plugin.key.Sub_String(Clsid_Prefix_Length, plugin.key.length);
    if (id.length == 0 || id.c_str()[0] == L'\\')
        return false;
    // the class of the view it came from, in the registration it was listed from
    const std::wstring clsid = std::wstring(Classes_Key) + Classes_Prefix(view) + id.c_str();
    if (plugin.per_user_class) {
        // Any program of the user can have written this class: its server is never loaded
        // here with administrator rights. Its keys go; they unregister it for this user.
        Set_Addon_Disabled(plugin.key);
        bool class_gone = Delete_Key_Tree(HKEY_CURRENT_USER, clsid.c_str());
        bool stats_gone = Delete_Tree(HKEY_CURRENT_USER, STATS_KEY, id);
        return class_gone && stats_gone;
    }
    // The machine's own registration names the server, never the merged view; one that
    // differs from what was listed is not the add-on the user chose.
    AString server;
    if (!Read_Text(HKEY_LOCAL_MACHINE, clsid + L"\\InprocServer32", nullptr, server) || !(server == plugin.target)) {
        GetProgramLog()->WriteEntry(L"Remove add-on",
                                    (AString(L"Not the registration that was listed, left alone: ") + plugin.key)
                                        .c_str());
        return false;
    }
    Set_Addon_Disabled(plugin.key);
    // A system control stays registered: it is only switched off.
    if (!Run_Unregister(server, clsid + L"\\InprocServer32", view))
        return false;
    bool class_gone = Delete_Key_Tree(HKEY_LOCAL_MACHINE, clsid.c_str());
    bool stats_gone = Delete_Tree(HKEY_CURRENT_USER, STATS_KEY, id);
    return class_gone && stats_gone;
}

bool APlugin_List::Is_Addon_Disabled(const AString &id)
{
    // key names compare ignoring case, so the subkey opens by the id directly
    if (id.length == 0)
        return false;
    Registry_Key key;
    std::wstring path = std::wstring(SETTINGS_KEY) + L"\\" + id.c_str();
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS)
        return false;
    // a text, binary or QWORD "Flags" is no setting of the browser's: as if there were none
    DWORD flags = 0;
    return ReadDwordValue(key.Get(), L"Flags", flags) && flags == 1;
}

bool APlugin_List::Set_Addon_Disabled(const AString &key_text)
{
    if (key_text.length <= Clsid_Prefix_Length)
        return false;
    AString id = key_text.Sub_String(Clsid_Prefix_Length, key_text.length);
    std::wstring path = std::wstring(SETTINGS_KEY) + L"\\" + id.c_str();
    // every level as itself: a link the user put in the key's place or on the way would lead
    // the elevated write into a key of the machine's
    Registry_Key key;
    if (Registry_Without_Links::Create(HKEY_CURRENT_USER, path.c_str(), KEY_SET_VALUE, key) != ERROR_SUCCESS)
        return false;
    DWORD flags = 1;
    const wchar_t version[] = L"*";
    return RegSetValueExW(key.Get(), L"Flags", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&flags), sizeof(flags)) ==
               ERROR_SUCCESS &&
           RegSetValueExW(key.Get(), L"Version", 0, REG_SZ, reinterpret_cast<const BYTE *>(version), sizeof(version)) ==
               ERROR_SUCCESS;
}

bool APlugin_List::Unregister_Command(const AString &target, const std::wstring &windows_folder,
                                      const std::wstring &system_folder, std::wstring &program,
                                      std::wstring &parameters, bool view_32_bit, std::wstring *server)
{
    std::wstring text(target.c_str(), target.length);
    size_t first = text.find_first_not_of(L" \t");
    size_t last = text.find_last_not_of(L" \t");
    if (first == std::wstring::npos || windows_folder.empty() || system_folder.empty())
        return false;
    text = text.substr(first, last - first + 1);
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"')
        text = text.substr(1, text.size() - 2);
    if (text.empty() || text.find(L'"') != std::wstring::npos)
        return false;

    if (view_32_bit)
        text = As_32_Bit_Program_Variables(text);
    wchar_t expanded[32768];
    DWORD length = ExpandEnvironmentStringsW(text.c_str(), expanded, 32768);
    if (length == 0 || length > 32768)
        return false;
    text = expanded;
    if (text.find(L'%') != std::wstring::npos)
        return false;

    // only a drive path names one file for sure: anything else goes through a search, and a
    // share (\\localhost\C$\...) can lead back into the Windows folder unseen
    bool drive_path = text.size() >= 3 && iswalpha(text[0]) && text[1] == L':' && text[2] == L'\\';
    if (!drive_path)
        return false;
    std::wstring full = Long_Full_Path(text);
    if (full.empty())
        return false;

    std::wstring windows = Long_Full_Path(windows_folder);
    if (windows.empty())
        windows = windows_folder;
    while (!windows.empty() && windows.back() == L'\\')
        windows.pop_back();
    if (full.size() > windows.size() && Folder_Path::Is_Inside(full, windows))
        return false;

    std::wstring system = system_folder;
    while (!system.empty() && system.back() == L'\\')
        system.pop_back();
    program = system + L"\\regsvr32.exe";
    parameters = L"/u /s \"" + full + L"\"";
    if (server)
        *server = full;
    return true;
}

namespace {
std::atomic<Protected_Folder *> server_access_lists{nullptr};
}

void APlugin_List::Set_Access_Lists(Protected_Folder *lists)
{
    server_access_lists = lists;
}

bool APlugin_List::Run_Unregister(const AString &target, const std::wstring &named_by, bool view_32_bit)
{
    std::wstring program, parameters, server;
    if (!Unregister_Command(target, System_Folder(GetSystemWindowsDirectoryW), System_Folder(GetSystemDirectoryW),
                            program, parameters, view_32_bit, &server))
        return false;
    // whoever may write the key that names the server chooses what regsvr32 loads with our
    // rights, from among the files the administrators wrote
    std::wstring why_key;
    if (!Admin_Written_Key::Check(HKEY_LOCAL_MACHINE, named_by, KEY_WOW64_64KEY, why_key)) {
        GetProgramLog()->WriteEntry(L"Remove add-on",
                                    (L"Not unregistered by its server, as the key that names it can be changed by "
                                     L"others than the administrators; its keys go, the file stays: " + why_key)
                                        .c_str());
        return true;
    }
    // regsvr32 runs with our rights and loads the server and what lies beside it: only a
    // file no user can replace, held so until it has ended
    Protected_Folder *lists = server_access_lists.load();
    std::wstring why;
    Kernel_Handle held((lists ? *lists : Protected_Folder::System()).Open_Admin_Written_File(server, why));
    if (!held) {
        GetProgramLog()->WriteEntry(L"Remove add-on",
                                    (L"Not unregistered by its server, which others than the administrators can "
                                     L"change; its keys go, the file stays: " + why)
                                        .c_str());
        return true;
    }
    // the system's regsvr32 as itself, never what an association the user may change names
    // and never with the user's TEMP, which the server may unpack into and run from
    std::wstring temp_folder;
    Kernel_Handle process;
    DWORD error = ERROR_SUCCESS;
    if (Make_Protected_Folder(temp_folder) &&
        Full_Path_Start::Start(program, parameters, SW_HIDE, process.Receive(), error, temp_folder)) {
        WaitForSingleObject(process.Get(), INFINITE);
        process.Close();
    }
    Remove_Protected_Folder(temp_folder);
    // when the server could not be asked, the keys go all the same
    held.Close();
    return true;
}
