/*
 * Gives engine tests a real engine on a scratch data folder while keeping the machine's registry
 * as it was. Setup notes which backup entries and digest records exist and copies the values of
 * the earlier-backups key before the engine is made, because teardown treats a name missing from
 * those snapshots as the test's own and deletes it. Static helpers read entries back, and another
 * group starts this executable again as a child process and kills it at a moment the test chooses.
 */
#include "Backup_Fixture.h"

#include "ABackup_Digests.h"
#include "ARegistry.h"
#include "TestPaths.h"
#include "Process_Start.h"

void Backup_Fixture::SetUp()
{
    ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, PRODUCT_KEY_PATH));
    ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, Backups_Key()));
    entries_before = Entry_Names();
    digests_before = Digest_Names();
    HKEY earlier = nullptr;
    // The flag tells teardown whether to create the key again, which an empty vector could not, as
    // the key may exist without values. KEY_WOW64_64KEY makes 32-bit and 64-bit builds look at the
    // same key.
    earlier_present = RegOpenKeyExW(HKEY_LOCAL_MACHINE, ABackup_Digests::Earlier_Key_Path().c_str(), 0,
                                    KEY_READ | KEY_WOW64_64KEY, &earlier) == ERROR_SUCCESS;
    for (DWORD index = 0; earlier_present; ++index) {
        wchar_t name[256], data[MAX_PATH + 1] = {};
        // RegEnumValueW overwrites both sizes, so they are set again on each turn. The name's
        // counts characters, the data's counts bytes, and one wchar_t of the zeroed buffer is held
        // back so that unterminated data still ends in a null.
        DWORD length = 256, size = sizeof(data) - sizeof(wchar_t);
        if (RegEnumValueW(earlier, index, name, &length, nullptr, nullptr, reinterpret_cast<BYTE *>(data), &size) !=
            ERROR_SUCCESS)
            break;
        earlier_before.push_back({name, data});
    }
    if (earlier)
        RegCloseKey(earlier);
    app_data = TestPaths::Make_Scratch_Folder(L"engine-app-data");
    engine = new AsCore(nullptr);
    engine->Set_Window(log.Window());
    engine->Set_App_Data_Folder(AString(app_data.c_str()));
}

void Backup_Fixture::TearDown()
{
    delete engine;
    engine = nullptr;
    HKEY backups = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Backups_Key().c_str(), 0, KEY_ALL_ACCESS, &backups) == ERROR_SUCCESS) {
        // Entry_Names returns a finished set, so deleting keys in this loop cannot shift the
        // indexes of a running enumeration.
        for (const std::wstring &name : Entry_Names()) {
            if (!entries_before.count(name))
                RegDeleteKeyW(backups, name.c_str());
        }
        RegCloseKey(backups);
    }
    for (const std::wstring &name : Digest_Names()) {
        if (!digests_before.count(name))
            RegDeleteKeyExW(HKEY_LOCAL_MACHINE, (ABackup_Digests::Key_Path() + L"\\" + name).c_str(),
                            KEY_WOW64_64KEY, 0);
    }
    planted.Remove_All();
    TestPaths::Remove_Tree(app_data);
    // The key goes as a whole, taking along values noted during the test, and is rebuilt from the
    // copy only if it was there before.
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, ABackup_Digests::Earlier_Key_Path().c_str(), KEY_WOW64_64KEY, 0);
    HKEY earlier = nullptr;
    if (earlier_present && RegCreateKeyExW(HKEY_LOCAL_MACHINE, ABackup_Digests::Earlier_Key_Path().c_str(), 0, nullptr,
                                           0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &earlier, nullptr) ==
                               ERROR_SUCCESS) {
        // The size is in bytes and includes the terminator: a value of 3 characters is written as
        // (3 + 1) * 2 = 8 bytes.
        for (const auto &value : earlier_before)
            RegSetValueExW(earlier, value.first.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(value.second.c_str()),
                           static_cast<DWORD>((value.second.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(earlier);
    }
}

void Backup_Fixture::List_As_Earlier()
{
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, ABackup_Digests::Earlier_Key_Path().c_str(), KEY_WOW64_64KEY, 0);
    engine->Note_Earlier_Backups();
}

std::wstring Backup_Fixture::Backups_Key()
{
    return Planted_Backup::Backups_Key();
}

std::set<std::wstring> Backup_Fixture::Entry_Names()
{
    std::set<std::wstring> names;
    HKEY backups = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Backups_Key().c_str(), 0, KEY_READ, &backups) != ERROR_SUCCESS)
        return names;
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        DWORD length = 256;
        if (RegEnumKeyExW(backups, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.insert(name);
    }
    RegCloseKey(backups);
    return names;
}

std::set<std::wstring> Backup_Fixture::Digest_Names()
{
    std::set<std::wstring> names;
    HKEY digests = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, ABackup_Digests::Key_Path().c_str(), 0, KEY_READ | KEY_WOW64_64KEY,
                      &digests) != ERROR_SUCCESS)
        return names;
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        DWORD length = 256;
        if (RegEnumKeyExW(digests, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.insert(name);
    }
    RegCloseKey(digests);
    return names;
}

bool Backup_Fixture::Read_Entry(const std::wstring &name, std::wstring &path, DWORD &date, DWORD &params)
{
    std::wstring key = Backups_Key() + L"\\" + name;
    wchar_t text[1024] = {};
    DWORD size = sizeof(text) - sizeof(wchar_t);
    DWORD type = 0;
    // Any type is let in unexpanded and the type checked afterwards, so an expandable string
    // counts as a failure instead of being taken as a plain path.
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"Path", RRF_RT_ANY | RRF_NOEXPAND, &type, text, &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    // The size comes back in bytes with the terminator: a path of 4 characters gives 10, so the
    // bound is 5 and wcsnlen stops at 4.
    path.assign(text, wcsnlen(text, size / sizeof(wchar_t)));
    size = sizeof(date);
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"Date", RRF_RT_REG_DWORD, nullptr, &date, &size) != ERROR_SUCCESS)
        return false;
    size = sizeof(params);
    return RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"Params", RRF_RT_REG_DWORD, nullptr, &params, &size) ==
           ERROR_SUCCESS;
}

std::wstring Backup_Fixture::Entry_Of(const std::wstring &folder)
{
    for (const std::wstring &name : Entry_Names()) {
        std::wstring path;
        DWORD date = 0, params = 0;
        if (Read_Entry(name, path, date, params) && _wcsicmp(path.c_str(), folder.c_str()) == 0)
            return name;
    }
    return std::wstring();
}

std::wstring Backup_Fixture::Backup_Folder(const std::wstring &name) const
{
    return std::wstring(engine->Get_Backups_Folder().c_str()) + L"\\" + name;
}

namespace {
// this test program again for its one (disabled) test named, with the environment given
bool Start_Child(const std::wstring &test,
                 std::initializer_list<std::pair<const wchar_t *, std::wstring>> environment,
                 PROCESS_INFORMATION &child)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line =
        L"\"" + std::wstring(self) + L"\" --gtest_filter=" + test + L" --gtest_also_run_disabled_tests";
    // The child inherits this process's environment, so the variables must stay set until
    // Process_Start is through with its tries. They are deleted afterwards to keep them from later
    // children; a value that one of them had before is not put back.
    for (const auto &variable : environment)
        SetEnvironmentVariableW(variable.first, variable.second.c_str());
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    child = {};
    const BOOL started = Process_Start::Tried([&] {
        return CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child);
    });
    for (const auto &variable : environment)
        SetEnvironmentVariableW(variable.first, nullptr);
    return started != FALSE;
}

// the child's exit code once it is gone, ended first when still running
DWORD End_Child(PROCESS_INFORMATION &child)
{
    // never left running past its bound: it would go on writing into the next test
    if (WaitForSingleObject(child.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(child.hProcess, 1);
    // TerminateProcess returns before the process is gone, so the exit code is read only after
    // this wait of at most 10 seconds.
    WaitForSingleObject(child.hProcess, 10000);
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return code;
}

// a child that ended by itself with a failure before the cut came is started again, a few
// times (a start that failed at once is tried again by Process_Start)
const int Child_Starts = 3;
}

bool Backup_Fixture::Run_Child_Until(const std::wstring &test,
                                     std::initializer_list<std::pair<const wchar_t *, std::wstring>> environment,
                                     const std::function<bool()> &cut, DWORD bound_ms)
{
    for (int start = 0; start < Child_Starts; ++start) {
        PROCESS_INFORMATION child;
        if (!Start_Child(test, environment, child))
            return false;
        bool ended = false;
        // bounded by the clock: a loaded machine makes each turn of the loop far longer than 1 ms
        const ULONGLONG deadline = GetTickCount64() + bound_ms;
        while (!ended && GetTickCount64() < deadline) {
            if (cut())
                ended = TerminateProcess(child.hProcess, 1) != FALSE;
            else if (WaitForSingleObject(child.hProcess, 1) == WAIT_OBJECT_0)
                break;
        }
        // Tells a child that exited from one that ran out of time. It has to be read before
        // End_Child, which ends the process and closes its handle.
        const bool by_itself = !ended && WaitForSingleObject(child.hProcess, 0) == WAIT_OBJECT_0;
        const DWORD code = End_Child(child);
        // Another start follows only when the child exited by itself with a nonzero code and cut
        // still answers false. If cut turned true just as the child exited, the answer is false,
        // since nothing was killed.
        if (ended || !by_itself || code == 0 || cut())
            return ended;
    }
    return false;
}
