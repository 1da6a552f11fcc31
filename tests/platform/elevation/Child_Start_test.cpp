#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include <cwchar>
#include <map>
#include <string>
#include <vector>
#include "Child_Start.h"
#include "Stand_In_Protected_Folder.h"

namespace {
std::map<std::wstring, std::wstring> Entries(const std::vector<wchar_t> &block, int &temps, int &tmps)
{
    std::map<std::wstring, std::wstring> entries;
    temps = tmps = 0;
    for (const wchar_t *entry = block.data(); *entry; entry += wcslen(entry) + 1) {
        const std::wstring text = entry;
        const size_t equals = text.find(L'=', 1);
        std::wstring name = text.substr(0, equals);
        for (wchar_t &c : name)
            c = static_cast<wchar_t>(towupper(c));
        temps += name == L"TEMP";
        tmps += name == L"TMP";
        entries[name] = text.substr(equals + 1);
    }
    return entries;
}

std::wstring Machine_Path()
{
    HKEY key = nullptr;
    wchar_t raw[4096] = {}, expanded[4096] = {};
    DWORD size = sizeof(raw);
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", 0,
                      KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return L"";
    RegQueryValueExW(key, L"PATH", nullptr, nullptr, reinterpret_cast<BYTE *>(raw), &size);
    RegCloseKey(key);
    ExpandEnvironmentStringsW(raw, expanded, 4096);
    return expanded;
}
}

// A child gets the machine's PATH and TEMP and TMP the folder given, once each; nothing this
// process was given or set (a user folder on PATH, a value of its own) goes with it.
TEST(ChildStart, TheEnvironmentIsTheMachinesWithTheTempGiven)
{
    wchar_t path[32768] = {};
    const DWORD had_path = GetEnvironmentVariableW(L"PATH", path, 32768);
    ASSERT_GT(had_path, 0u);
    const std::wstring user_path = std::wstring(path) + L";C:\\users\\Public\\hk-user-path";
    ASSERT_TRUE(SetEnvironmentVariableW(L"PATH", user_path.c_str()));
    ASSERT_TRUE(SetEnvironmentVariableW(L"Tmp", L"C:\\elsewhere"));
    ASSERT_TRUE(SetEnvironmentVariableW(L"HK_NOT_KEPT", L"kept"));
    const std::wstring folder = L"C:\\windows\\Temp\\HKUPtest";
    const std::vector<wchar_t> block = Child_Start::Machine_Environment(folder);
    const std::vector<wchar_t> without = Child_Start::Machine_Environment(L"");
    SetEnvironmentVariableW(L"HK_NOT_KEPT", nullptr);
    SetEnvironmentVariableW(L"PATH", path);
    ASSERT_GE(block.size(), 2u);
    EXPECT_EQ(block[block.size() - 1], L'\0');
    EXPECT_EQ(block[block.size() - 2], L'\0');
    int temps = 0, tmps = 0;
    auto entries = Entries(block, temps, tmps);
    EXPECT_EQ(temps, 1);
    EXPECT_EQ(tmps, 1);
    EXPECT_EQ(entries[L"TEMP"], folder);
    EXPECT_EQ(entries[L"TMP"], folder);
    EXPECT_EQ(entries.count(L"HK_NOT_KEPT"), 0u);
    EXPECT_EQ(entries[L"PATH"].find(L"hk-user-path"), std::wstring::npos) << "the user's PATH went with it";
    EXPECT_EQ(entries[L"PATH"], Machine_Path());
    wchar_t windows[MAX_PATH] = {};
    GetSystemWindowsDirectoryW(windows, MAX_PATH);
    EXPECT_EQ(entries[L"SYSTEMROOT"], windows);
    for (const auto &entry : entries)
        EXPECT_NE(entry.first[0], L'=') << "a current folder of a drive went with it";

    // none given: the machine's own TEMP, never this process's
    entries = Entries(without, temps, tmps);
    EXPECT_EQ(temps, 1);
    EXPECT_EQ(entries[L"TMP"], entries[L"TEMP"]);
    EXPECT_NE(entries[L"TMP"], L"C:\\elsewhere");
}

// A program run elevated searches its PATH for a library it loads by name: only the system's
// folders and those administrators alone write stay on it, with Windows' access lists shown
// by the stand-in. A folder users may write or whose parent lets them take it away, one that
// is not there (any user may make it), one below a profile (Wine would show it as the
// administrators'), a relative one and a share are left out, wherever they stand.
TEST(ChildStart, AnElevatedChildsPathHoldsOnlyFoldersAdministratorsWrite)
{
    const std::wstring admin = L"O:BAD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)";
    const std::wstring root = L"O:SYD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x4;;;AU)(A;OICIIO;GA;;;CO)(A;;0x1200a9;;;BU)";
    const std::wstring users_write = L"O:BAD:(A;;FA;;;BA)(A;;0x1301bf;;;BU)";
    const std::wstring users_remove = L"O:BAD:(A;;FA;;;BA)(A;;0x40;;;BU)";
    wchar_t windows_folder[MAX_PATH] = {}, profile[MAX_PATH] = {};
    GetSystemWindowsDirectoryW(windows_folder, MAX_PATH);
    ASSERT_GT(GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH), 0u);
    const std::wstring windows = windows_folder;
    const std::wstring vendor = L"C:\\HkPathVendor\\bin", open = L"C:\\HkPathOpen", held = L"C:\\HkPathHeld\\bin",
                       missing = L"C:\\HkPathMissing", mine = std::wstring(profile) + L"\\HkPathMine",
                       vendor_top = L"C:\\HkPathVendor", held_top = L"C:\\HkPathHeld";
    for (const std::wstring &folder : {vendor, open, held, mine})
        ASSERT_EQ(SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr), ERROR_SUCCESS);
    RemoveDirectoryW(missing.c_str());
    Stand_In_Protected_Folder lists;
    lists.Set_Descriptor(L"C:\\", root);
    for (const std::wstring &folder : {vendor, held, mine})
        lists.Set_Descriptor(folder, admin);
    // above the folder, users may add folders of their own, as at a drive's root
    lists.Set_Descriptor(vendor_top, root);
    lists.Set_Descriptor(open, users_write);
    lists.Set_Descriptor(held_top, users_remove);
    const std::wstring system = windows + L"\\system32;" + windows + L";" + windows + L"\\System32\\Wbem;" + windows +
                                L"\\System32\\WindowsPowerShell\\v1.0";
    const struct Row {
        std::wstring path, kept;
    } rows[] = {
        {system, system},
        {system + L";" + vendor, system + L";" + vendor},
        {windows + L"\\System32\\WindowsPowerShell\\v1.0\\;" + vendor + L"\\;;",
         windows + L"\\System32\\WindowsPowerShell\\v1.0;" + vendor},
        {open + L";" + system, system},
        {system + L";" + held + L";" + missing + L";" + mine, system},
        {L"bin;.;" + system + L";\\\\server\\share\\bin;C:", system},
        {L"", L""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.path.begin(), row.path.end()));
        const std::wstring kept = Child_Start::Admin_Path(row.path, lists);
        EXPECT_EQ(CompareStringOrdinal(kept.c_str(), -1, row.kept.c_str(), -1, TRUE), CSTR_EQUAL)
            << std::string(kept.begin(), kept.end());
    }
    // the system's own check, as Wine answers it: a missing folder and a profile's are still out
    EXPECT_EQ(Child_Start::Admin_Path(missing + L";" + mine + L";" + vendor, Protected_Folder::System()), vendor);
    for (const std::wstring &folder : {vendor, vendor_top, open, held, held_top, mine})
        RemoveDirectoryW(folder.c_str());
}

// A program starts in its own folder; one not named by a drive path in the system folder.
TEST(ChildStart, AProgramStartsInItsOwnFolderOrTheSystemFolder)
{
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_EQ(Child_Start::Start_Folder(L"C:\\Program Files\\Vendor\\uninst.exe"), L"C:\\Program Files\\Vendor");
    EXPECT_EQ(Child_Start::Start_Folder(L"C:\\setup.exe"), L"C:\\");
    EXPECT_EQ(Child_Start::Start_Folder(L"uninst.exe"), system);
    EXPECT_EQ(Child_Start::Start_Folder(L"\\\\server\\share\\uninst.exe"), system);
}
