#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>
#include <shlobj.h>
#include <sddl.h>
#include <atomic>
#include <memory>
#include "AUninstall_Entry.h"
#include "AUninstall_List.h"
#include "AsLanguage_Manager.h"
#include "Test_Language.h"
#include "Full_Path_Start.h"
#include "Refused_Shell_Token.h"
#include "RegistryFixture.h"
#include "Platform_Host.h"
#include "Shell_Token.h"
#include "Stand_In_Protected_Folder.h"
#include "User_Start.h"
#include "TestPaths.h"
#include "Uninstall_Command.h"
#include "Uninstall_Fixture.h"
#include "Process_Start.h"

using Uninstall_Fixture::Fake_Uninstaller;
using Uninstall_Fixture::Recorded_Lines;

namespace {
std::wstring System_Folder()
{
    wchar_t path[MAX_PATH] = {};
    GetSystemDirectoryW(path, MAX_PATH);
    return path;
}

// Ends the stand-in copies this test started from its scratch folder, and no other process.
void End_Copies_In(const std::wstring &folder)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W process = {};
    process.dwSize = sizeof(process);
    for (BOOL more = Process32FirstW(snapshot, &process); more; more = Process32NextW(snapshot, &process)) {
        HANDLE handle = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                    process.th32ProcessID);
        if (!handle)
            continue;
        wchar_t image[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        if (QueryFullProcessImageNameW(handle, 0, image, &size) &&
            CompareStringOrdinal(image, static_cast<int>(folder.size()), folder.c_str(), static_cast<int>(folder.size()),
                                 TRUE) == CSTR_EQUAL) {
            TerminateProcess(handle, 0);
            WaitForSingleObject(handle, 5000);
        }
        CloseHandle(handle);
    }
    CloseHandle(snapshot);
}

AUninstall_Entry *Make_Entry(const std::wstring &key_name, const std::wstring &command, bool machine_wide = false)
{
    AUninstall_Texts texts;
    texts.key_name = key_name;
    texts.uninstall_command = command;
    texts.display_name = L"HkRunner " + key_name;
    return new AUninstall_Entry(true, machine_wide, texts, 0);
}

// Wine has no desktop shell window and no second token: the stand-in for the user's shell
// hands out this process's own token, counted, or nothing at all.
std::atomic<int> token_requests{0};
std::atomic<DWORD> token_refusal{ERROR_SUCCESS};
HANDLE Stand_In_User_Token(DWORD &error)
{
    ++token_requests;
    error = token_refusal;
    if (error != ERROR_SUCCESS)
        return nullptr;
    return Shell_Token::Own(error);
}
// what the runs have told, in order
std::vector<std::wstring> refusals;

class Uninstaller_Test : public testing::Test {
protected:
    void SetUp() override
    {
        folder = TestPaths::Make_Scratch_Folder(L"runner");
        record = folder + L"\\record.txt";
        token_requests = 0;
        token_refusal = ERROR_SUCCESS;
        refusals.clear();
        AUninstall_Entry::Set_User_Token_Source(&Stand_In_User_Token);
    }
    void TearDown() override
    {
        AUninstall_Entry::Set_User_Token_Source(&Shell_Token::Open);
        TestPaths::Remove_Tree(folder);
    }
    // the stand-in's command line: record file and exit code, then extra words
    std::wstring Command(const std::wstring &program, int code, const std::wstring &more = L"")
    {
        return program + L" " + record + L" " + std::to_wstring(code) + (more.empty() ? L"" : L" " + more);
    }
    // an entry of the machine's, its Uninstall key planted as an installer leaves it (in a
    // prefix, owned by the Administrators, which alone may write it, as on Windows)
    AUninstall_Entry *Machine_Entry(const std::wstring &key_name, const std::wstring &command)
    {
        machine_keys.Text(key_name, L"UninstallString", command);
        return Make_Entry(key_name, command, true);
    }
    // the run on this thread, as the page's worker runs it; what it tells is kept
    LPARAM Run(AUninstall_Entry &entry)
    {
        Uninstall_Result end = entry.Run_Uninstaller();
        EXPECT_TRUE(end.ran);
        refusals.insert(refusals.end(), end.told.begin(), end.told.end());
        return static_cast<LPARAM>(end.code);
    }
    std::wstring folder;
    std::wstring record;
    Uninstall_Fixture::Result_Window window;
    Uninstall_Fixture::Planted_Programs machine_keys{HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY};
};
}

TEST(Uninstall_Command_Resolve, FindsTheProgramSafely)
{
    std::wstring folder = TestPaths::Make_Scratch_Folder(L"resolve");
    std::wstring spaced = folder + L"\\Hk App";
    CreateDirectoryW(spaced.c_str(), nullptr);
    std::wstring real = spaced + L"\\uninst.exe";
    ASSERT_TRUE(CopyFileW(Fake_Uninstaller().c_str(), real.c_str(), FALSE));
    // files a shorter reading of the unquoted path would run
    ASSERT_TRUE(TestPaths::Write_File(folder + L"\\Hk", "x"));
    ASSERT_TRUE(CopyFileW(Fake_Uninstaller().c_str(), (folder + L"\\Hk.exe").c_str(), FALSE));
    struct Row {
        std::wstring command;
        bool resolves;
        std::wstring program;
        std::wstring arguments;
    } rows[] = {
        {real + L" /S", true, real, L"/S"},
        {real, true, real, L""},
        {L"\"" + real + L"\" /S /x", true, real, L"/S /x"},
        {L"  " + real + L"   /S", true, real, L"/S"},
        {spaced + L"\\uninst /S", false, L"", L""},
        {spaced + L"\\uninst", true, real, L""},
        {L"MsiExec.exe /X{1A2B3C4D-0000-4000-8000-00000000000A}", true, System_Folder() + L"\\MsiExec.exe",
         L"/X{1A2B3C4D-0000-4000-8000-00000000000A}"},
        {L"msiexec /x", true, System_Folder() + L"\\msiexec.exe", L"/x"},
        // a bare name only the current folder has: never from there
        {L"hkcwd.exe /S", false, L"", L""},
        {L"hkcwd /S", false, L"", L""},
        {L"sub\\uninst.exe /S", false, L"", L""},
        {folder + L"\\missing.exe /S", false, L"", L""},
        {L"\"" + real, false, L"", L""},
        {L"", false, L"", L""},
    };
    ASSERT_TRUE(CopyFileW(Fake_Uninstaller().c_str(), (folder + L"\\hkcwd.exe").c_str(), FALSE));
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.command);
        std::wstring program, arguments;
        EXPECT_EQ(Uninstall_Command::Resolve(row.command, program, arguments), row.resolves);
        if (!row.resolves)
            continue;
        EXPECT_EQ(CompareStringOrdinal(program.c_str(), -1, row.program.c_str(), -1, TRUE), CSTR_EQUAL) << program;
        EXPECT_EQ(arguments, row.arguments);
    }
    SetCurrentDirectoryW(previous);
    EXPECT_EQ(Uninstall_Command::Command_Line(real, L"/S"), L"\"" + real + L"\" /S");
    EXPECT_TRUE(Uninstall_Command::Is_Product_Code(L"{1A2B3C4D-0000-4000-8000-00000000000A}"));
    EXPECT_FALSE(Uninstall_Command::Is_Product_Code(L"{1A2B3C4D-0000-4000-8000 /i evil.msi}"));
    TestPaths::Remove_Tree(folder);
}

TEST_F(Uninstaller_Test, ExitCode18IsSuccessAndTheCommandIsQuoted)
{
    std::wstring spaced = folder + L"\\Hk App";
    CreateDirectoryW(spaced.c_str(), nullptr);
    std::wstring program = spaced + L"\\uninst.exe";
    ASSERT_TRUE(CopyFileW(Fake_Uninstaller().c_str(), program.c_str(), FALSE));
    std::unique_ptr<AUninstall_Entry> entry(Make_Entry(L"HkRunner18", Command(program, 18)));
    EXPECT_EQ(Run(*entry), 0);
    EXPECT_TRUE(entry->uninstalled);
    EXPECT_TRUE(IsWindowEnabled(window.Get()));
    std::vector<std::wstring> lines = Recorded_Lines(record);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], L"\"" + program + L"\" " + record + L" 18");

    // an entry already uninstalled starts nothing and posts nothing
    EXPECT_FALSE(entry->Run_Uninstaller().ran);
    EXPECT_FALSE(window.Wait(300));
    EXPECT_EQ(Recorded_Lines(record).size(), 1u);
}

TEST_F(Uninstaller_Test, FailuresAreReportedWithTheirCode)
{
    std::unique_ptr<AUninstall_Entry> failing(Make_Entry(L"HkRunner5", Command(Fake_Uninstaller(), 5)));
    EXPECT_EQ(Run(*failing), 5);
    EXPECT_FALSE(failing->uninstalled);

    std::unique_ptr<AUninstall_Entry> missing(
        Make_Entry(L"HkRunnerMissing", folder + L"\\nothing-here.exe /S"));
    EXPECT_EQ(Run(*missing), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing->last_error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(missing->uninstalled);

    // 3010 is Windows Installer's "done, restart needed"; from another program it is a failure
    std::wstring installer = folder + L"\\msiexec.exe";
    ASSERT_TRUE(CopyFileW(Fake_Uninstaller().c_str(), installer.c_str(), FALSE));
    std::unique_ptr<AUninstall_Entry> reboot(Make_Entry(L"HkRunner3010", Command(installer, 3010)));
    EXPECT_EQ(Run(*reboot), 0);
    std::unique_ptr<AUninstall_Entry> initiated(Make_Entry(L"HkRunner1641", Command(installer, 1641)));
    EXPECT_EQ(Run(*initiated), 0);
    std::unique_ptr<AUninstall_Entry> other(Make_Entry(L"HkRunnerOther", Command(Fake_Uninstaller(), 3010)));
    EXPECT_EQ(Run(*other), 3010);
}

// An uninstaller that is missing, cannot start or ends with a failure code is told, in the
// user's language, with what the user can do then; a success tells nothing.
TEST_F(Uninstaller_Test, AFailedUninstallerIsToldWithWhatToDo)
{
    Test_Language language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    std::wstring broken = folder + L"\\broken.exe";
    ASSERT_TRUE(TestPaths::Write_File(broken, "not a program"));
    struct Row {
        const wchar_t *key;
        std::wstring command;
        int text;
        std::wstring code;
    } rows[] = {
        {L"HkToldMissing", folder + L"\\nothing-here.exe /S", 1885, L""},
        {L"HkToldBroken", L"\"" + broken + L"\" /S", 1886, L""},
        {L"HkToldCode", Command(Fake_Uninstaller(), 1602), 1887, L"1602"},
    };
    for (int number : {AsLanguage_Manager::LANGUAGE_ENGLISH, AsLanguage_Manager::LANGUAGE_GERMAN}) {
        language.Set_Language(number);
        AUninstall_Entry::Set_Language(&language);
        for (const Row &row : rows) {
            SCOPED_TRACE(row.text);
            refusals.clear();
            std::unique_ptr<AUninstall_Entry> entry(Make_Entry(row.key, row.command));
            EXPECT_NE(Run(*entry), 0);
            EXPECT_FALSE(entry->uninstalled);
            ASSERT_EQ(refusals.size(), 1u);
            EXPECT_EQ(AsLanguage_Manager::Filled(language.Get_String(row.text, number), {entry->display_name, row.code}) +
                          L" " + language.Get_String(1888, number),
                      refusals[0]);
        }
    }
    AUninstall_Entry::Set_Language(nullptr);
    refusals.clear();
    std::unique_ptr<AUninstall_Entry> fine(Make_Entry(L"HkToldNothing", Command(Fake_Uninstaller(), 0)));
    EXPECT_EQ(Run(*fine), 0);
    EXPECT_TRUE(refusals.empty());
}

// Windows Installer does not know the product: the registered command runs next.
TEST_F(Uninstaller_Test, UnknownProductFallsBackToTheRegisteredCommand)
{
    const wchar_t *code = L"{1A2B3C4D-0000-4000-8000-0000000000FF}";
    std::unique_ptr<AUninstall_Entry> entry(Make_Entry(code, Command(Fake_Uninstaller(), 4)));
    ASSERT_TRUE(entry->product_code_entry);
    EXPECT_EQ(Run(*entry), 4);
    EXPECT_EQ(Recorded_Lines(record).size(), 1u);
    EXPECT_NE(entry->uninstall_command.find(std::wstring(L"/norestart /x ") + code), std::wstring::npos);
}

// An uninstaller that hands over to a copy named "AU_.EXE" is followed to that copy's end;
// a process of that name that ran before the uninstaller is not waited for.
TEST_F(Uninstaller_Test, FollowsOnlyAHandoverStartedAfterIt)
{
    std::wstring early = folder + L"\\early";
    CreateDirectoryW(early.c_str(), nullptr);
    std::wstring stranger = early + L"\\au_.exe";
    ASSERT_TRUE(CopyFileW(Fake_Uninstaller().c_str(), stranger.c_str(), FALSE));
    std::wstring line = L"\"" + stranger + L"\" " + folder + L"\\stranger.txt 9 sleep 60000";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION running = {};
    ASSERT_TRUE(Process_Start::Tried([&] {
        return CreateProcessW(stranger.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                              &running);
    }));
    Sleep(300);

    std::unique_ptr<AUninstall_Entry> plain(Make_Entry(L"HkRunnerPlain", Command(Fake_Uninstaller(), 0)));
    DWORD start = GetTickCount();
    EXPECT_EQ(Run(*plain), 0);
    EXPECT_LT(GetTickCount() - start, 30000u);

    std::wstring copy = folder + L"\\AU_.EXE";
    std::unique_ptr<AUninstall_Entry> handing(Make_Entry(
        L"HkRunnerHandover", Command(Fake_Uninstaller(), 0, L"handover " + copy + L" 7 1500")));
    EXPECT_EQ(Run(*handing), 7);
    EXPECT_FALSE(handing->uninstalled);

    // the wait is bounded
    AUninstall_Entry::Set_Handover_Wait(500);
    std::unique_ptr<AUninstall_Entry> slow(Make_Entry(
        L"HkRunnerSlow", Command(Fake_Uninstaller(), 0, L"handover " + copy + L" 8 20000")));
    start = GetTickCount();
    EXPECT_EQ(Run(*slow), 0);
    EXPECT_LT(GetTickCount() - start, 15000u);
    AUninstall_Entry::Set_Handover_Wait(30 * 60 * 1000);

    TerminateProcess(running.hProcess, 0);
    WaitForSingleObject(running.hProcess, 5000);
    CloseHandle(running.hProcess);
    CloseHandle(running.hThread);
    End_Copies_In(folder);
}

// What the user's own programs registered (HKCU) runs only with the user's own token, from
// the user's shell; when there is none, nothing runs and the user is told. What the machine
// registered (HKLM) runs with this program's token and never asks for the user's.
TEST_F(Uninstaller_Test, APerUserEntryRunsOnlyWithTheTokenOfTheUsersShell)
{
    std::unique_ptr<AUninstall_Entry> user(Make_Entry(L"HkRunnerUser", Command(Fake_Uninstaller(), 0)));
    EXPECT_EQ(Run(*user), 0);
    EXPECT_EQ(token_requests, 1);
    EXPECT_EQ(Recorded_Lines(record).size(), 1u);
    EXPECT_TRUE(refusals.empty());

    std::unique_ptr<AUninstall_Entry> machine(
        Machine_Entry(L"HkRunnerMachine", Command(Fake_Uninstaller(), 0)));
    EXPECT_EQ(Run(*machine), 0);
    EXPECT_EQ(token_requests, 1) << "a machine-wide entry asked for the user's token";
    EXPECT_EQ(Recorded_Lines(record).size(), 2u);

    // no shell of the user's: refused, never run with this program's own token instead
    struct Row {
        DWORD refusal;
        const wchar_t *key;
    } rows[] = {{ERROR_NOT_FOUND, L"HkRunnerNoShell"}, {ERROR_ACCESS_DENIED, L"HkRunnerOtherUser"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.refusal);
        token_refusal = row.refusal;
        refusals.clear();
        std::unique_ptr<AUninstall_Entry> refused(Make_Entry(row.key, Command(Fake_Uninstaller(), 0)));
        EXPECT_EQ(Run(*refused), static_cast<LPARAM>(row.refusal));
        EXPECT_EQ(refused->last_error, row.refusal);
        EXPECT_FALSE(refused->uninstalled);
        EXPECT_EQ(Recorded_Lines(record).size(), 2u) << "the refused uninstaller ran";
        ASSERT_EQ(refusals.size(), 1u);
        EXPECT_NE(refusals[0].find(refused->display_name), std::wstring::npos) << std::string(refusals[0].begin(), refusals[0].end());
        EXPECT_TRUE(IsWindowEnabled(window.Get()));
    }
    // a product-code entry's Windows Installer run is refused the same way, and so is its fallback
    token_refusal = ERROR_NOT_FOUND;
    refusals.clear();
    std::unique_ptr<AUninstall_Entry> product(
        Make_Entry(L"{1A2B3C4D-0000-4000-8000-0000000000EE}", Command(Fake_Uninstaller(), 0)));
    EXPECT_EQ(Run(*product), static_cast<LPARAM>(ERROR_NOT_FOUND));
    EXPECT_EQ(refusals.size(), 1u);
    EXPECT_EQ(Recorded_Lines(record).size(), 2u);

    // a French user reads the refusal in French
    Test_Language language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    language.Set_Language(AsLanguage_Manager::LANGUAGE_FRENCH);
    AUninstall_Entry::Set_Language(&language);
    refusals.clear();
    std::unique_ptr<AUninstall_Entry> french(Make_Entry(L"HkRunnerFrench", Command(Fake_Uninstaller(), 0)));
    EXPECT_EQ(Run(*french), static_cast<LPARAM>(ERROR_NOT_FOUND));
    AUninstall_Entry::Set_Language(nullptr);
    language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    ASSERT_EQ(refusals.size(), 1u);
    const std::wstring why = AsLanguage_Manager::Filled(language.Get_String(1824, AsLanguage_Manager::LANGUAGE_FRENCH),
                                                        {std::to_wstring(ERROR_NOT_FOUND)});
    EXPECT_EQ(AsLanguage_Manager::Filled(language.Get_String(1822, AsLanguage_Manager::LANGUAGE_FRENCH),
                                         {french->display_name, why}),
              refusals[0]);
    EXPECT_EQ(refusals[0].find(L"was not started"), std::wstring::npos) << "English";
}

// The real source: the shell window's process, duplicated as a primary token of this user.
TEST(Shell_Token, IsThePrimaryTokenOfTheShellWindowsProcessOrNothing)
{
    DWORD error = ERROR_SUCCESS;
    HANDLE none = Shell_Token::Of_Window(nullptr, error);
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(error, static_cast<DWORD>(ERROR_SUCCESS));

    HWND window = CreateWindowExW(0, L"STATIC", L"hk shell stand-in", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    HANDLE token = Shell_Token::Of_Window(window, error);
    ASSERT_NE(token, nullptr) << error;
    TOKEN_TYPE type = TokenImpersonation;
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenType, &type, sizeof(type), &size));
    EXPECT_EQ(type, TokenPrimary);
    CloseHandle(token);
    DestroyWindow(window);

    // Wine has one user and no shell token of its own: the program's own token stands there
    HANDLE shell = Shell_Token::Open(error);
    if (Platform_Host::Is_Wine()) {
        ASSERT_NE(shell, nullptr) << error;
        HANDLE own = nullptr;
        ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &own));
        TOKEN_STATISTICS given = {}, ours = {};
        ASSERT_TRUE(GetTokenInformation(shell, TokenStatistics, &given, sizeof(given), &size));
        ASSERT_TRUE(GetTokenInformation(own, TokenStatistics, &ours, sizeof(ours), &size));
        EXPECT_EQ(given.TokenType, TokenPrimary);
        EXPECT_EQ(given.AuthenticationId.LowPart, ours.AuthenticationId.LowPart);
        EXPECT_EQ(given.AuthenticationId.HighPart, ours.AuthenticationId.HighPart);
        CloseHandle(own);
    } else if (!GetShellWindow()) {
        EXPECT_EQ(shell, nullptr);
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_NOT_FOUND));
    }
    if (shell)
        CloseHandle(shell);
}

// The program's own source, as a user meets it: on Windows a per-user entry runs with the
// shell's token and is refused without a shell window; under Wine it runs with the token
// Wine gives, the program's own.
TEST_F(Uninstaller_Test, APerUserEntryRunsWithTheTokenThePlatformGives)
{
    AUninstall_Entry::Set_User_Token_Source(&Shell_Token::Open);
    std::unique_ptr<AUninstall_Entry> user(Make_Entry(L"HkRunnerRealShell", Command(Fake_Uninstaller(), 0)));
    const LPARAM result = Run(*user);
    if (Platform_Host::Is_Wine() || GetShellWindow()) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Recorded_Lines(record).size(), 1u);
        return;
    }
    EXPECT_NE(result, 0);
    EXPECT_TRUE(Recorded_Lines(record).empty()) << "run with the program's own token";
    EXPECT_EQ(refusals.size(), 1u);
}

// An elevated uninstaller unpacks into a fresh folder only administrators can write, not
// into the user's TEMP, and the folder goes when it has ended.
TEST_F(Uninstaller_Test, AMachineWideUninstallerGetsAPrivateTempThatIsRemovedAfterwards)
{
    const std::wstring seen = folder + L"\\temps.txt";
    std::unique_ptr<AUninstall_Entry> machine(
        Machine_Entry(L"HkRunnerTemp", Command(Fake_Uninstaller(), 0, L"temp " + seen)));
    EXPECT_EQ(Run(*machine), 0);
    std::vector<std::wstring> lines = Recorded_Lines(seen);
    ASSERT_EQ(lines.size(), 1u);
    const std::wstring line = lines[0];
    const size_t tmp_at = line.find(L" TMP=");
    ASSERT_NE(tmp_at, std::wstring::npos);
    const std::wstring temp = line.substr(5, tmp_at - 5), tmp = line.substr(tmp_at + 5);
    EXPECT_EQ(temp, tmp);
    wchar_t windows[MAX_PATH] = {}, user_temp[MAX_PATH + 1] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    GetTempPathW(MAX_PATH + 1, user_temp);
    const std::wstring below = std::wstring(windows) + L"\\Temp\\HKUP";
    EXPECT_EQ(CompareStringOrdinal(temp.c_str(), static_cast<int>(below.size()), below.c_str(), -1, TRUE), CSTR_EQUAL)
        << std::string(temp.begin(), temp.end());
    EXPECT_NE(CompareStringOrdinal(temp.c_str(), -1, user_temp, static_cast<int>(temp.size()), TRUE), CSTR_EQUAL);
    EXPECT_EQ(GetFileAttributesW(temp.c_str()), INVALID_FILE_ATTRIBUTES) << "the private folder stayed";

    // a per-user uninstaller keeps the user's own environment
    DeleteFileW(seen.c_str());
    std::unique_ptr<AUninstall_Entry> user(
        Make_Entry(L"HkRunnerUserTemp", Command(Fake_Uninstaller(), 0, L"temp " + seen)));
    EXPECT_EQ(Run(*user), 0);
    lines = Recorded_Lines(seen);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find(below), std::wstring::npos);
}

// Wine keeps no access lists: the stand-in gives the uninstaller, its folder and the folders
// above it what Windows would show. A machine entry's uninstaller runs elevated, with the
// private TEMP and no user token asked, only when the administrators alone can change it or
// put a file beside it; any other runs with the user's own token, or, without one, is refused
// with a message and never run.
TEST_F(Uninstaller_Test, AMachineUninstallerUsersCanChangeRunsOnlyWithTheUsersToken)
{
    const std::wstring admin = L"O:BAD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)";
    const std::wstring root = L"O:SYD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x4;;;AU)(A;;0x1200a9;;;BU)";
    const std::wstring users_write = L"O:BAD:(A;;FA;;;BA)(A;;0x1301bf;;;BU)";
    enum How { ELEVATED, AS_USER, REFUSED };
    struct Row {
        const char *what;
        std::wstring file, folder;
        DWORD token_refusal;
        How how;
    } rows[] = {
        {"written by administrators alone", admin, admin, ERROR_SUCCESS, ELEVATED},
        {"users may change the program", users_write, admin, ERROR_SUCCESS, AS_USER},
        {"users may add a file beside it", admin, L"O:BAD:(A;;FA;;;BA)(A;;0x2;;;BU)", ERROR_SUCCESS, AS_USER},
        {"users may change it, and no token of theirs", users_write, admin, ERROR_NOT_FOUND, REFUSED},
    };
    wchar_t windows[MAX_PATH] = {};
    GetSystemWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring private_temps = std::wstring(windows) + L"\\Temp\\HKUP";
    const std::wstring seen = folder + L"\\temps.txt";
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Stand_In_Protected_Folder lists;
        lists.Set_Path_Descriptors(Fake_Uninstaller(), row.file, row.folder, admin, root);
        AUninstall_Entry::Set_Access_Lists(&lists);
        token_requests = 0;
        token_refusal = row.token_refusal;
        refusals.clear();
        DeleteFileW(seen.c_str());
        DeleteFileW(record.c_str());
        std::unique_ptr<AUninstall_Entry> machine(
            Machine_Entry(L"HkRunnerPlace", Command(Fake_Uninstaller(), 0, L"temp " + seen)));
        const LPARAM result = Run(*machine);
        AUninstall_Entry::Set_Access_Lists(nullptr);
        const std::vector<std::wstring> temps = Recorded_Lines(seen);
        if (row.how == REFUSED) {
            EXPECT_EQ(result, static_cast<LPARAM>(row.token_refusal));
            EXPECT_TRUE(temps.empty()) << "the refused uninstaller ran";
            ASSERT_EQ(refusals.size(), 1u);
            EXPECT_NE(refusals[0].find(L"others than the administrators"), std::wstring::npos)
                << std::string(refusals[0].begin(), refusals[0].end());
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(refusals.empty());
        EXPECT_EQ(token_requests, row.how == AS_USER ? 1 : 0);
        ASSERT_EQ(temps.size(), 1u);
        EXPECT_EQ(row.how == ELEVATED, temps[0].find(private_temps) != std::wstring::npos)
            << std::string(temps[0].begin(), temps[0].end());
    }
}

// The decision read as a value, nothing started: a per-user entry runs with the user's rights;
// a machine entry runs elevated only when its key and its files are the administrators' alone,
// with those files held; the check that held it back says why.
TEST_F(Uninstaller_Test, ThePlanOfAnEntrySaysWhetherItRunsElevatedAndWhyWithoutStartingIt)
{
    const std::wstring admin = L"O:BAD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)";
    const std::wstring root = L"O:SYD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x4;;;AU)(A;;0x1200a9;;;BU)";
    const std::wstring users_write = L"O:BAD:(A;;FA;;;BA)(A;;0x1301bf;;;BU)";
    const std::wstring script = folder + L"\\uninstall.cmd", cmd = System_Folder() + L"\\cmd.exe";
    ASSERT_TRUE(TestPaths::Write_File(script, "@exit 0\r\n"));
    struct Row {
        const char *what;
        bool machine_wide, planted;
        std::wstring command, program_sddl;
        bool found, elevated;
        Uninstall_Plan::Held_Back held_back;
        size_t held_files;
    } rows[] = {
        {"a per-user entry", false, false, Command(Fake_Uninstaller(), 0), admin, true, false,
         Uninstall_Plan::PER_USER_ENTRY, 0},
        {"the administrators' own", true, true, Command(Fake_Uninstaller(), 0), admin, true, true,
         Uninstall_Plan::NOT_HELD_BACK, 0},
        {"a script the administrators wrote", true, true, L"\"" + cmd + L"\" /c \"" + script + L"\"", admin, true,
         true, Uninstall_Plan::NOT_HELD_BACK, 1},
        {"a program users may change", true, true, Command(Fake_Uninstaller(), 0), users_write, true, false,
         Uninstall_Plan::PROGRAM_OTHERS_WRITE, 0},
        {"its key is gone since it was listed", true, false, Command(Fake_Uninstaller(), 0), admin, true, false,
         Uninstall_Plan::KEY_OTHERS_WRITE, 0},
        {"a program that is not there", true, true, folder + L"\\nothing-here.exe /S", admin, false, false,
         Uninstall_Plan::PER_USER_ENTRY, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Stand_In_Protected_Folder lists;
        lists.Set_Path_Descriptors(Fake_Uninstaller(), row.program_sddl, admin, admin, root);
        lists.Set_Path_Descriptors(cmd, row.program_sddl, admin, admin, root);
        lists.Set_Path_Descriptors(script, row.program_sddl, admin, admin, root);
        AUninstall_Entry::Set_Access_Lists(&lists);
        const std::wstring key = std::wstring(L"HkRunnerPlan") + (row.planted ? L"" : L"Gone");
        std::unique_ptr<AUninstall_Entry> entry(row.planted ? Machine_Entry(key, row.command)
                                                            : Make_Entry(key, row.command, row.machine_wide));
        const Uninstall_Plan plan = entry->Plan(entry->uninstall_command);
        AUninstall_Entry::Set_Access_Lists(nullptr);
        EXPECT_EQ(plan.found, row.found);
        EXPECT_EQ(plan.elevated, row.elevated);
        EXPECT_EQ(plan.held_back, row.held_back);
        EXPECT_EQ(static_cast<bool>(plan.held_program), row.elevated);
        EXPECT_EQ(plan.held_files.size(), row.held_files);
        EXPECT_EQ(plan.why.empty(), row.held_back == Uninstall_Plan::NOT_HELD_BACK ||
                                        row.held_back == Uninstall_Plan::PER_USER_ENTRY)
            << std::string(plan.why.begin(), plan.why.end());
        if (row.found)
            EXPECT_EQ(CompareStringOrdinal(plan.program.c_str(), -1, row.command.find(cmd) == std::wstring::npos
                                                                          ? Fake_Uninstaller().c_str()
                                                                          : cmd.c_str(),
                                           -1, TRUE),
                      CSTR_EQUAL);
    }
    EXPECT_EQ(token_requests, 0) << "a plan asked for the user's token";
    EXPECT_TRUE(Recorded_Lines(record).empty()) << "a plan started its uninstaller";
}

namespace {
// A key's owner and access list put back when the object goes.
class Kept_Key_Security {
public:
    Kept_Key_Security(HKEY root, const std::wstring &path)
    {
        if (RegOpenKeyExW(root, path.c_str(), 0, READ_CONTROL | WRITE_DAC | WRITE_OWNER | KEY_WOW64_64KEY, &key) !=
            ERROR_SUCCESS)
            return;
        DWORD size = 0;
        RegGetKeySecurity(key, Both, nullptr, &size);
        kept.resize(size);
        if (size == 0 || RegGetKeySecurity(key, Both, kept.data(), &size) != ERROR_SUCCESS)
            kept.clear();
    }
    ~Kept_Key_Security()
    {
        if (!kept.empty())
            RegSetKeySecurity(key, Both, kept.data());
        if (key)
            RegCloseKey(key);
    }
    Kept_Key_Security(const Kept_Key_Security &) = delete;
    Kept_Key_Security &operator=(const Kept_Key_Security &) = delete;
    bool Kept() const { return !kept.empty(); }
    // the owner and access list of the SDDL text
    LONG Set(const std::wstring &sddl)
    {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
            return static_cast<LONG>(GetLastError());
        const LONG result = RegSetKeySecurity(key, Both, descriptor);
        LocalFree(descriptor);
        return result;
    }

private:
    static const SECURITY_INFORMATION Both = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    HKEY key = nullptr;
    std::vector<BYTE> kept;
};

std::wstring Own_Sid()
{
    HANDLE token = nullptr;
    BYTE buffer[256] = {};
    DWORD size = 0;
    LPWSTR text = nullptr;
    std::wstring sid;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
        GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer)->User.Sid, &text)) {
        sid = text;
        LocalFree(text);
    }
    if (token)
        CloseHandle(token);
    return sid;
}
}

// Wine keeps a key's access list as Windows does. An installer's Uninstall key that others
// than SYSTEM, the Administrators and TrustedInstaller may write, or own, or one above it that
// they may write, hands its command line to any user: such an entry, listed and run the user's
// way, runs with the user's token, or without one is refused and told. With Windows' own
// access list, or rights for users only on keys made inside it later, it runs elevated.
TEST_F(Uninstaller_Test, AMachineEntryWhoseKeyOthersMayWriteRunsWithTheUsersToken)
{
    const std::wstring own = Own_Sid();
    ASSERT_FALSE(own.empty());
    const std::wstring installer = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
    const std::wstring admins = L"(A;CI;KA;;;SY)(A;CI;KA;;;BA)";
    const std::wstring windows_layout = L"O:BAD:P" + admins + L"(A;CI;KR;;;BU)";
    const std::wstring uninstall_key = AUninstall_List::UNINSTALL_KEY;
    const std::wstring seen = folder + L"\\temps.txt";
    wchar_t windows[MAX_PATH] = {};
    GetSystemWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring private_temps = std::wstring(windows) + L"\\Temp\\HKUP";
    enum How { ELEVATED, AS_USER, REFUSED, GONE };
    struct Row {
        const char *what;
        std::wstring entry_sddl, above_sddl;
        How how;
    } rows[] = {
        {"Windows' own access list", windows_layout, L"", ELEVATED},
        {"owned and written by TrustedInstaller",
         L"O:" + installer + L"D:P(A;CI;KA;;;" + installer + L")" + admins + L"(A;CI;KR;;;BU)", L"", ELEVATED},
        {"users may write only keys made inside it later", L"O:BAD:P" + admins + L"(A;CIIO;KA;;;BU)", L"", ELEVATED},
        {"users may set its values", windows_layout + L"(A;;0x2;;;BU)", L"", AS_USER},
        {"everyone may add a key below it", windows_layout + L"(A;;0x4;;;WD)", L"", AS_USER},
        {"everyone may add a link below it", windows_layout + L"(A;;0x20;;;WD)", L"", AS_USER},
        {"signed-in users may delete it", windows_layout + L"(A;;SD;;;AU)", L"", AS_USER},
        {"users may change its access list", windows_layout + L"(A;;WD;;;BU)", L"", AS_USER},
        {"users may take it over", windows_layout + L"(A;;WO;;;BU)", L"", AS_USER},
        {"users have full control", L"O:BAD:P" + admins + L"(A;CI;KA;;;BU)", L"", AS_USER},
        {"users may write it generically", windows_layout + L"(A;;GW;;;BU)", L"", AS_USER},
        {"owned by the user", L"O:" + own + L"D:P" + admins, L"", AS_USER},
        {"users may add keys to the Uninstall key", windows_layout,
         L"O:BAD:P" + admins + L"(A;CI;KR;;;BU)(A;;0x4;;;BU)", AS_USER},
        {"users have full control, and no token of theirs", L"O:BAD:P" + admins + L"(A;CI;KA;;;BU)", L"", REFUSED},
        {"its key is gone since it was listed", windows_layout, L"", GONE},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        token_requests = 0;
        token_refusal = row.how == REFUSED ? ERROR_NOT_FOUND : ERROR_SUCCESS;
        refusals.clear();
        DeleteFileW(seen.c_str());
        const std::wstring name = L"HkRunnerKeySecurity";
        machine_keys.Text(name, L"DisplayName", L"HkRunner key security");
        machine_keys.Text(name, L"UninstallString", Command(Fake_Uninstaller(), 0, L"temp " + seen));
        AUninstall_List list;
        list.Refresh();
        AUninstall_Entry *entry = nullptr;
        for (AUninstall_Entry *listed : list.Get_Entries())
            if (listed->key_name == name && listed->view_64)
                entry = listed;
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->machine_wide);
        LPARAM result = 0;
        {
            Kept_Key_Security entry_security(HKEY_LOCAL_MACHINE, uninstall_key + L"\\" + name);
            Kept_Key_Security above_security(HKEY_LOCAL_MACHINE, uninstall_key);
            ASSERT_TRUE(entry_security.Kept());
            ASSERT_TRUE(above_security.Kept());
            ASSERT_EQ(entry_security.Set(row.entry_sddl), ERROR_SUCCESS);
            if (!row.above_sddl.empty()) {
                ASSERT_EQ(above_security.Set(row.above_sddl), ERROR_SUCCESS);
            }
            if (row.how == GONE) {
                ASSERT_EQ(RegDeleteKeyExW(HKEY_LOCAL_MACHINE, (uninstall_key + L"\\" + name).c_str(), KEY_WOW64_64KEY,
                                          0),
                          ERROR_SUCCESS);
            }
            result = Run(*entry);
        }
        const std::vector<std::wstring> temps = Recorded_Lines(seen);
        if (row.how == REFUSED) {
            EXPECT_EQ(result, static_cast<LPARAM>(ERROR_NOT_FOUND));
            EXPECT_TRUE(temps.empty()) << "the refused uninstaller ran";
            ASSERT_EQ(refusals.size(), 1u);
            EXPECT_NE(refusals[0].find(L"its entry in the registry can be changed by others than the administrators"),
                      std::wstring::npos)
                << std::string(refusals[0].begin(), refusals[0].end());
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(refusals.empty());
        EXPECT_EQ(token_requests, row.how == ELEVATED ? 0 : 1);
        ASSERT_EQ(temps.size(), 1u);
        EXPECT_EQ(row.how == ELEVATED, temps[0].find(private_temps) != std::wstring::npos)
            << std::string(temps[0].begin(), temps[0].end());
    }
    // Wine stores no key without an access list, nor reads one from a text (it makes an empty
    // one, which lets nobody in): the rule is asked with such a descriptor itself
    SECURITY_DESCRIPTOR open_to_all = {};
    BYTE administrators[SECURITY_MAX_SID_SIZE] = {};
    DWORD sid_size = sizeof(administrators);
    ASSERT_TRUE(InitializeSecurityDescriptor(&open_to_all, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &sid_size));
    ASSERT_TRUE(SetSecurityDescriptorOwner(&open_to_all, administrators, FALSE));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&open_to_all, TRUE, nullptr, FALSE));
    std::wstring why;
    EXPECT_FALSE(Protected_Folder::Is_Admin_Written(&open_to_all, Protected_Folder::Place::Key, why));
    // reading is no writing
    const struct {
        std::wstring sddl;
        bool admin_written;
    } descriptors[] = {
        {L"O:BAD:", true},
        {windows_layout + L"(A;;0x20019;;;WD)(A;;0x10;;;BU)", true},
        {windows_layout + L"(D;;KA;;;BU)", true},
    };
    for (const auto &row : descriptors) {
        SCOPED_TRACE(std::string(row.sddl.begin(), row.sddl.end()));
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(
            ConvertStringSecurityDescriptorToSecurityDescriptorW(row.sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr));
        EXPECT_EQ(row.admin_written, Protected_Folder::Is_Admin_Written(descriptor, Protected_Folder::Place::Key, why));
        LocalFree(descriptor);
    }
}

// A web address opens only through the user's shell with the user's token; without it
// nothing is started, never the user's chosen browser with this program's rights.
TEST(User_Start, AnAddressOpensOnlyWithTheUsersShell)
{
    DWORD error = ERROR_SUCCESS;
    EXPECT_FALSE(User_Start::Open_Address(L"https://download.example.test/a b.exe", error));
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(User_Start::Open_Address(L"https://download.example.test/a\".exe", error));
    EXPECT_FALSE(User_Start::Open_Address(L"", error));
    // without a shell window nothing opens on Windows; Wine gives the program's own token
    if (!Platform_Host::Is_Wine() && !GetShellWindow()) {
        EXPECT_FALSE(User_Start::Open_Address(L"https://download.example.test/a.exe", error));
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_NOT_FOUND));
    }
}

// Without a shell token of this user an address starts nothing, whatever it is.
TEST(User_Start, WithoutTheUsersTokenNoAddressStarts)
{
    Refused_Shell_Token::Scope refused;
    DWORD error = ERROR_SUCCESS;
    for (const wchar_t *address : {L"https://example.org/help", L"mailto:someone@example.org"}) {
        EXPECT_FALSE(User_Start::Open_Address(address, error)) << address;
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_NO_TOKEN));
    }
    EXPECT_EQ(Refused_Shell_Token::Requests().load(), 2);
}

// A program of the machine's starts by its full path as itself: a bare or relative name is
// never looked for (not even in the current folder), and what its name's associations say
// does not count.
TEST_F(Uninstaller_Test, AProgramStartsOnlyByItsFullPathAndAsItself)
{
    const struct {
        std::wstring path;
        bool full;
    } rows[] = {
        {L"C:\\Windows\\regedit.exe", true},
        {L"\\\\server\\share\\tool.exe", true},
        {L"regedit.exe", false},
        {L"regedit", false},
        {L"sub\\tool.exe", false},
        {L"\\Windows\\regedit.exe", false},
        {L"C:regedit.exe", false},
        {L"\\\\?\\C:\\Windows\\regedit.exe", false},
        {L"\\\\.\\pipe\\x", false},
        {L"\"C:\\Windows\\regedit.exe\"", false},
        {L"C:\\Windows\\regedit.exe\n", false},
        {L"", false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Full_Path_Start::Is_Full_Path(row.path), row.full) << row.path;

    // a copy of the stand-in only the current folder holds
    const std::wstring bare = L"hkbare.exe";
    ASSERT_TRUE(CopyFileW(Fake_Uninstaller().c_str(), (folder + L"\\" + bare).c_str(), FALSE));
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
    DWORD error = ERROR_SUCCESS;
    HANDLE process = nullptr;
    EXPECT_FALSE(Full_Path_Start::Start(bare, record + L" 0", SW_HIDE, &process, error));
    SetCurrentDirectoryW(previous);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_BAD_PATHNAME));
    EXPECT_EQ(process, nullptr);
    if (process) {
        WaitForSingleObject(process, 10000);
        CloseHandle(process);
    }
    EXPECT_TRUE(Recorded_Lines(record).empty()) << "a bare name was started";

    // a file whose kind the user registered to open with something else: the file itself starts
    const std::wstring classes = L"Software\\Classes\\";
    const std::wstring command = L"\"" + Fake_Uninstaller() + L"\" " + record + L" 7 associated";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, (classes + L".hkprobe").c_str(), nullptr, REG_SZ, L"hkprobefile",
                              sizeof(L"hkprobefile")),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, (classes + L"hkprobefile\\shell\\open\\command").c_str(), nullptr,
                              REG_SZ, command.c_str(), static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    const std::wstring unassociated = folder + L"\\stand in.hkprobe";
    ASSERT_TRUE(CopyFileW(Fake_Uninstaller().c_str(), unassociated.c_str(), FALSE));
    const bool started = Full_Path_Start::Start(unassociated, record + L" 0", SW_HIDE, &process, error);
    RegDeleteTreeW(HKEY_CURRENT_USER, (classes + L"hkprobefile").c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, (classes + L".hkprobe").c_str());
    ASSERT_TRUE(started) << error;
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
    CloseHandle(process);
    std::vector<std::wstring> lines = Recorded_Lines(record);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], L"\"" + unassociated + L"\" " + record + L" 0");
}

// A host of the system's runs what its arguments name: those files are found (in their long
// form) and judged with it. Only the shapes of its arguments known to run nothing else count;
// any other shape, a cmd line that joins, pipes, redirects or expands, and a file not named by
// a full path that is there make a start that is never elevated. Windows Installer with a
// product code names no file; a program that is no host names none, unless it is one of the
// Windows folder's and is handed a file by its full path.
TEST(Uninstall_Command_Hosted, TheFileAHostRunsIsTheOneItsArgumentsName)
{
    const std::wstring folder = TestPaths::Make_Scratch_Folder(L"hosted");
    ASSERT_EQ(folder.find(L' '), std::wstring::npos);
    const std::wstring dll = folder + L"\\helper.dll", script = folder + L"\\remove it.cmd",
                       msi = folder + L"\\setup.msi", vbs = folder + L"\\remove.vbs", ps1 = folder + L"\\remove.ps1",
                       hta = folder + L"\\remove.hta", inf = folder + L"\\remove.inf", mst = folder + L"\\user.mst",
                       msp = folder + L"\\fix.msp", reg = folder + L"\\remove.reg", cpl = folder + L"\\panel.cpl",
                       plain = folder + L"\\plain.cmd", other = folder + L"\\other.cmd",
                       parens = folder + L"\\remove (it).cmd", text = folder + L"\\remove it.txt";
    for (const std::wstring &file : {dll, script, msi, vbs, ps1, hta, inf, mst, msp, reg, cpl, plain, other, parens, text})
        ASSERT_TRUE(TestPaths::Write_File(file, "x"));
    const std::wstring code = L"{1A2B3C4D-0000-4000-8000-00000000000A}";
    const std::wstring system = System_Folder();
    wchar_t windows_folder[MAX_PATH] = {};
    GetSystemWindowsDirectoryW(windows_folder, MAX_PATH);
    const std::wstring windows = windows_folder;
    auto in = [&](const wchar_t *name) { return system + L"\\" + name; };
    const std::wstring cmd = in(L"cmd.exe"), msiexec = in(L"msiexec.exe"), rundll32 = in(L"rundll32.exe"),
                       regedit = windows + L"\\regedit.exe", control = in(L"control.exe");
    struct Row {
        std::wstring program;
        std::wstring arguments;
        bool understood;
        std::vector<std::wstring> files;
    } rows[] = {
        {rundll32, dll + L",Uninstall", true, {dll}},
        {in(L"RUNDLL32.EXE"), L"\"" + dll + L"\",Uninstall extra", true, {dll}},
        // an INF file or another file handed to the entry is run by it
        {rundll32, dll + L",LaunchINFSection " + inf + L",DefaultUninstall", true, {dll, inf}},
        {rundll32, dll + L",InstallHinfSection DefaultUninstall 132 " + inf, true, {dll, inf}},
        {rundll32, dll + L",LaunchINFSection " + folder + L"\\missing.inf,DefaultUninstall", false, {}},
        {rundll32, dll + L",LaunchINFSection remove.inf,DefaultUninstall", false, {}},
        {rundll32, dll + L"," + inf, false, {}},
        {rundll32, L"\"" + folder + L"\\missing.dll\",Uninstall", false, {}},
        {rundll32, L"helper.dll,Uninstall", false, {}},
        {in(L"regsvr32.exe"), L"/u /s \"" + dll + L"\"", true, {dll}},
        {in(L"regsvr32.exe"), L"/s /n /i:" + vbs + L" \"" + dll + L"\"", false, {}},
        {in(L"regsvr32.exe"), L"/s /i \"" + dll + L"\"", false, {}},
        {cmd, L"/c \"" + script + L"\"", true, {script}},
        {cmd, L"/C \"" + script + L"\" /quiet", true, {script}},
        {cmd, L"/d /q /c " + plain + L" /quiet", true, {plain}},
        {cmd, L"/c del C:\\x", false, {}},
        {cmd, L"", false, {}},
        // the second command of a line, or what a pipe, redirection or variable brings in
        {cmd, L"/c " + plain + L" & " + other, false, {}},
        {cmd, L"/c " + plain + L" && " + other, false, {}},
        {cmd, L"/c " + plain + L" || " + other, false, {}},
        {cmd, L"/c " + plain + L" | " + other, false, {}},
        {cmd, L"/c " + plain + L" > " + other, false, {}},
        {cmd, L"/c " + plain + L" < " + other, false, {}},
        {cmd, L"/c " + plain + L" ^& " + other, false, {}},
        {cmd, L"/c \"" + script + L" & " + other + L"\"", false, {}},
        {cmd, L"/c %TEMP%\\remove.cmd", false, {}},
        {cmd, L"/c " + plain + L"\n" + other, false, {}},
        // cmd drops the first and last quotes of these and runs a shorter path
        {cmd, L"/c \"" + script + L"\" \"two words\"", false, {}},
        {cmd, L"/c \"" + parens + L"\"", false, {}},
        {cmd, L"/c \"" + text + L"\"", false, {}},
        {cmd, L"/s /c \"" + script + L"\"", false, {}},
        {cmd, L"/c " + plain + L",x", false, {}},
        // a host run by cmd is read as itself
        {cmd, L"/c " + msiexec + L" /x " + code, true, {msiexec}},
        {cmd, L"/c " + msiexec + L" /a " + msi, false, {}},
        {cmd, L"/c " + cmd + L" /c " + plain, false, {}},
        {in(L"MsiExec.exe"), L"/package \"" + msi + L"\" /quiet", true, {msi}},
        {msiexec, L"/x \"" + msi + L"\"", true, {msi}},
        {msiexec, L"/X" + code, true, {}},
        {msiexec, L"/I" + code, true, {}},
        {msiexec, L"/i " + code, true, {}},
        {msiexec, L"/x " + code + L" /qb", true, {}},
        {msiexec, L"/qn /x " + code + L" /quiet /norestart", true, {}},
        // only the properties of restarting, each a plain word
        {msiexec, L"/x " + code + L" REBOOT=ReallySuppress /qn", true, {}},
        {msiexec, L"/i " + msi + L" REBOOTPROMPT=S MSIRESTARTMANAGERCONTROL=Disable MSIRMSHUTDOWN=2", true, {msi}},
        {msiexec, L"/x " + code + L" MSIDISABLERMRESTART=1", true, {}},
        {msiexec, L"/x " + code + L" REBOOT=" + folder + L"\\x", false, {}},
        {msiexec, L"/x " + code + L" REBOOT=", false, {}},
        {msiexec, L"/x " + code + L" reboot=ReallySuppress", false, {}},
        // a reinstall reads the package again from where it was first installed; any other
        // property may change what runs
        {msiexec, L"/i " + code + L" REINSTALL=ALL REINSTALLMODE=vomus", false, {}},
        {msiexec, L"/i " + code + L" REINSTALLMODE=vomus", false, {}},
        {msiexec, L"/i " + code + L" REINSTALL=ALL", false, {}},
        {msiexec, L"/I " + msi + L" REMOVE=ALL", false, {}},
        {msiexec, L"/qn /x " + code + L" SHOWSURV=NO /quiet /norestart", false, {}},
        {msiexec, L"/i " + msi + L" TRANSFORMS=\"" + mst + L"\" /qb-!", false, {}},
        {msiexec, L"/x " + code + L" PATCH=" + msp, false, {}},
        {msiexec, L"/i " + msi + L" TRANSFORMS=user.mst", false, {}},
        {msiexec, L"/x " + code + L" TRANSFORMS=" + folder + L"\\missing.mst", false, {}},
        // the other actions of Windows Installer, and its other switches
        {msiexec, L"/a " + msi, false, {}},
        {msiexec, L"/p " + msp, false, {}},
        {msiexec, L"/update " + msp, false, {}},
        {msiexec, L"/fa " + msi, false, {}},
        {msiexec, L"/j " + msi, false, {}},
        {msiexec, L"/jm " + msi, false, {}},
        {msiexec, L"/x " + code + L" /l*v " + folder + L"\\log.txt", false, {}},
        {msiexec, L"/i " + msi + L" /x " + code, false, {}},
        {msiexec, L"/x", false, {}},
        {msiexec, L"/index " + msi, false, {}},
        {msiexec, L"", false, {}},
        {in(L"wscript.exe"), L"//B \"" + vbs + L"\"", true, {vbs}},
        {in(L"cscript.exe"), vbs, true, {vbs}},
        {in(L"powershell.exe"), L"-ExecutionPolicy Bypass -File \"" + ps1 + L"\"", true, {ps1}},
        {in(L"powershell.exe"), L"-NoProfile -NonInteractive -File " + ps1 + L" -Quiet", true, {ps1}},
        // a command text names nothing
        {in(L"powershell.exe"), L"-Command Remove-Item x", false, {}},
        {in(L"powershell.exe"), L"-NoProfile -Command \"& " + ps1 + L"\" -File " + ps1, false, {}},
        {in(L"mshta.exe"), L"\"" + hta + L"\"", true, {hta}},
        {in(L"mshta.exe"), L"javascript:close()", false, {}},
        // a registry file imported, a control panel item loaded
        {regedit, L"/s " + reg, true, {reg}},
        {regedit, L"\"" + reg + L"\"", true, {reg}},
        {regedit, L"/s remove.reg", false, {}},
        {regedit, L"/e " + reg + L" HKEY_LOCAL_MACHINE", false, {}},
        {regedit, L"", false, {}},
        {control, cpl, true, {cpl}},
        {control, cpl + L",@0,1", true, {cpl}},
        {control, L"panel.cpl", false, {}},
        {control, L"/name Microsoft.ProgramsAndFeatures", false, {}},
        {control, L"", false, {}},
        // no host: the program alone; one of the system's that is no host is not read at all
        {folder + L"\\uninst.exe", L"/S " + dll, true, {}},
        {in(L"uninst.exe"), L"/S " + dll, false, {}},
        {in(L"uninst.exe"), L"", false, {}},
        // removal only, and a Windows library only with an entry that runs an INF section
        {in(L"regsvr32.exe"), L"/s \"" + dll + L"\"", false, {}},
        {rundll32, in(L"advpack.dll") + L",LaunchINFSection " + inf + L",DefaultUninstall", true,
         {in(L"advpack.dll"), inf}},
        {rundll32, in(L"shell32.dll") + L",Control_RunDLL " + cpl, false, {}},
        {rundll32, dll + L" Uninstall", false, {}},
        // a file only as "X:\\name\\...", the one spelling judged
        {regedit, L"/s " + folder + L"\\.\\remove.reg", false, {}},
        {regedit, L"/s " + folder + L"\\sub\\..\\remove.reg", false, {}},
        {regedit, L"/s " + folder + L"\\\\remove.reg", false, {}},
        {regedit, L"/s " + reg + L":stream", false, {}},
        {cmd, L"/k " + plain, false, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.program + L" " + row.arguments);
        std::vector<std::wstring> files{L"unchanged"};
        std::wstring why;
        EXPECT_EQ(row.understood, Uninstall_Command::Hosted_Files(row.program, row.arguments, files, why));
        EXPECT_EQ(row.understood, why.empty()) << std::string(why.begin(), why.end());
        EXPECT_EQ(files.size(), row.files.size());
        for (size_t i = 0; i < files.size() && files.size() == row.files.size(); ++i)
            EXPECT_EQ(CompareStringOrdinal(files[i].c_str(), -1, row.files[i].c_str(), -1, TRUE), CSTR_EQUAL)
                << std::string(files[i].begin(), files[i].end());
    }
    // started elevated, cmd and powershell run no start-up command of the user's own
    EXPECT_EQ(Uninstall_Command::Elevated_Arguments(cmd, L"/c " + plain), L"/d /c " + plain);
    EXPECT_EQ(Uninstall_Command::Elevated_Arguments(in(L"WindowsPowerShell\\v1.0\\PowerShell.exe"), L"-File " + ps1),
              L"-NoProfile -File " + ps1);
    EXPECT_EQ(Uninstall_Command::Elevated_Arguments(msiexec, L"/x " + code), L"/x " + code);
    TestPaths::Remove_Tree(folder);
}

// What a machine entry's command line may do with the administrator's token, through the rule
// the runner judges it by, with Windows' layout shown by the stand-in (the Windows folder and
// Program Files written by administrators alone, the user's profile by the user): a program
// of the Windows folder that is no host the rule knows, a host told to run something by a name
// or a path spelled any other way than the one judged, an open console or a profile the user
// writes run with the user's token; Windows Installer removing a product, an uninstaller of
// Program Files and a library of its own with a plain entry still run elevated.
TEST(Uninstall_Command_Rule, OnlyWhatAdministratorsWroteRunsElevated)
{
    const std::wstring admin = L"O:BAD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)";
    const std::wstring root = L"O:SYD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x4;;;AU)(A;;0x1200a9;;;BU)";
    const std::wstring users_write = L"O:BAD:(A;;FA;;;BA)(A;;0x1301bf;;;BU)";
    const std::wstring system = System_Folder();
    auto in = [&](const wchar_t *name) { return system + L"\\" + name; };
    wchar_t profile_folder[MAX_PATH] = {}, programs_folder[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"USERPROFILE", profile_folder, MAX_PATH), 0u);
    ASSERT_GT(GetEnvironmentVariableW(L"ProgramFiles", programs_folder, MAX_PATH), 0u);
    const std::wstring mine = std::wstring(profile_folder) + L"\\HkRuleRows",
                       vendor = std::wstring(programs_folder) + L"\\HkRule Vendor",
                       ise_folder = in(L"WindowsPowerShell\\v1.0"), ise = ise_folder + L"\\powershell_ise.exe";
    ASSERT_TRUE(CreateDirectoryW(mine.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CreateDirectoryW(vendor.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    // Windows ships the PowerShell ISE there; a Wine prefix does not
    const bool ise_planted = GetFileAttributesW(ise.c_str()) == INVALID_FILE_ATTRIBUTES;
    if (ise_planted) {
        SHCreateDirectoryExW(nullptr, ise_folder.c_str(), nullptr);
        ASSERT_TRUE(CopyFileW(Fake_Uninstaller().c_str(), ise.c_str(), TRUE));
    }
    const std::wstring planted = mine + L"\\planted.reg", tool = mine + L"\\tool.exe", answers = mine + L"\\x.rsp",
                       uninstaller = vendor + L"\\uninst.exe", library = vendor + L"\\helper.dll",
                       inf = vendor + L"\\remove.inf", script = vendor + L"\\remove.cmd";
    for (const std::wstring &file : {planted, tool, answers, library, inf, script})
        ASSERT_TRUE(TestPaths::Write_File(file, "x"));
    ASSERT_TRUE(CopyFileW(Fake_Uninstaller().c_str(), uninstaller.c_str(), FALSE));
    Stand_In_Protected_Folder lists;
    for (const wchar_t *name : {L"reg.exe", L"cmd.exe", L"net.exe", L"sc.exe", L"schtasks.exe", L"conhost.exe",
                                L"notepad.exe", L"rundll32.exe", L"shell32.dll", L"url.dll", L"ieframe.dll",
                                L"msiexec.exe", L"regsvr32.exe", L"advpack.dll", L"scrobj.dll"})
        lists.Set_Path_Descriptors(in(name), admin, admin, admin, root);
    for (const std::wstring &file : {ise, uninstaller, library, inf, script})
        lists.Set_Path_Descriptors(file, admin, admin, admin, root);
    for (const std::wstring &file : {planted, tool, answers})
        lists.Set_Path_Descriptors(file, users_write, users_write, admin, root);
    // the user's files by the spellings Windows takes besides "X:\name"
    std::wstring forward = planted, relative = L"..\\.." + planted.substr(2);
    for (wchar_t &c : forward)
        if (c == L'\\')
            c = L'/';
    const std::wstring q = L"\"";
    auto quoted = [&](const std::wstring &path) { return q + path + q; };
    const std::wstring reg = quoted(in(L"reg.exe")), cmd = quoted(in(L"cmd.exe")),
                       rundll32 = quoted(in(L"rundll32.exe")), code = L"{1A2B3C4D-0000-4000-8000-0000000000C1}";
    struct Row {
        std::wstring command;
        bool elevated;
    } rows[] = {
        {reg + L" add HKLM\\Software\\HkRuleRows /v Added /d ran /f", false},
        {reg + L" import " + forward, false},
        {reg + L" import " + relative, false},
        {reg + L" import \\\\?\\" + planted, false},
        {reg + L" import \\\\.\\" + planted, false},
        {reg + L" import \\\\localhost\\C$" + planted.substr(2), false},
        {reg + L" import " + planted, false},
        {cmd + L" /c " + in(L"reg.exe") + L" import " + forward, false},
        {cmd + L" /c " + in(L"reg.exe") + L" add HKLM\\Software\\HkRuleRows /f", false},
        {quoted(in(L"net.exe")) + L" localgroup Administrators someone /add", false},
        {quoted(in(L"sc.exe")) + L" config HkRuleService binPath= " + quoted(tool), false},
        {quoted(in(L"schtasks.exe")) + L" /create /tn HkRule /tr " + forward + L" /ru SYSTEM", false},
        {quoted(in(L"conhost.exe")) + L" " + forward, false},
        {quoted(in(L"notepad.exe")) + L" @" + answers, false},
        {rundll32 + L" " + quoted(library) + L",Uninstall @" + answers, false},
        {quoted(in(L"regsvr32.exe")) + L" /u /s /i:" + forward + L" " + in(L"scrobj.dll"), false},
        {quoted(in(L"msiexec.exe")) + L" /x " + code + L" /log:" + tool, false},
        {quoted(in(L"msiexec.exe")) + L" /x " + code + L" INSTALLDIR=" + relative, false},
        {quoted(in(L"msiexec.exe")) + L" /i " + code + L" REINSTALL=ALL REINSTALLMODE=vomus", false},
        {rundll32 + L" " + in(L"shell32.dll") + L",ShellExec_RunDLL hkruletool", false},
        {rundll32 + L" " + in(L"url.dll") + L",FileProtocolHandler hkruletool", false},
        {rundll32 + L" " + in(L"url.dll") + L",OpenURL hkruletool", false},
        {rundll32 + L" " + in(L"ieframe.dll") + L",OpenURL hkruletool", false},
        {quoted(ise), false},
        {cmd + L" /k " + quoted(script), false},
        // an uninstaller the user may change, wherever it is named from
        {quoted(tool) + L" /S", false},
        {cmd + L" /c " + tool, false},
        // what the administrators wrote
        {quoted(in(L"msiexec.exe")) + L" /x " + code, true},
        {quoted(in(L"msiexec.exe")) + L" /norestart /x " + code + L" /qb", true},
        {quoted(in(L"msiexec.exe")) + L" /i " + code, true},
        {quoted(in(L"msiexec.exe")) + L" /x " + code + L" REBOOT=ReallySuppress", true},
        {quoted(uninstaller) + L" /S", true},
        {uninstaller + L" /S _?=" + vendor, true},
        {rundll32 + L" " + quoted(library) + L",Uninstall", true},
        {rundll32 + L" " + in(L"advpack.dll") + L",LaunchINFSection " + quoted(inf) + L",DefaultUninstall", true},
        {quoted(in(L"regsvr32.exe")) + L" /u /s " + quoted(library), true},
        {cmd + L" /c " + quoted(script), true},
    };
    for (const Row &row : rows) {
        const std::string trace(row.command.begin(), row.command.end());
        SCOPED_TRACE(trace);
        std::wstring program, arguments, why;
        ASSERT_TRUE(Uninstall_Command::Resolve(row.command, program, arguments));
        Kernel_Handle held;
        std::vector<Kernel_Handle> held_files;
        EXPECT_EQ(row.elevated, Uninstall_Command::Hold_Admin_Written(lists, program, arguments, held, held_files, why))
            << std::string(why.begin(), why.end());
        EXPECT_EQ(row.elevated, static_cast<bool>(held));
        EXPECT_EQ(row.elevated, why.empty()) << std::string(why.begin(), why.end());
    }
    if (ise_planted)
        DeleteFileW(ise.c_str());
    TestPaths::Remove_Tree(mine);
    TestPaths::Remove_Tree(vendor);
}

// Wine keeps no access lists: the stand-in shows the system's cmd.exe and registry editor as
// Windows would, and the script or registry file each is given as written by administrators
// alone or as users may change it. The host passes the rule either way; the file decides:
// elevated only when no user can change it, else with the user's own token.
TEST_F(Uninstaller_Test, AHostNamingAFileUsersCanChangeIsNotStartedElevated)
{
    const std::wstring admin = L"O:BAD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)";
    const std::wstring root = L"O:SYD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x4;;;AU)(A;;0x1200a9;;;BU)";
    const std::wstring users_write = L"O:BAD:(A;;FA;;;BA)(A;;0x1301bf;;;BU)";
    const std::wstring seen = folder + L"\\places.txt";
    const std::wstring script = folder + L"\\uninstall.cmd", reg = folder + L"\\remove.reg";
    const std::wstring fake = Fake_Uninstaller();
    ASSERT_TRUE(TestPaths::Write_File(script, "@\"" + std::string(fake.begin(), fake.end()) + "\" " +
                                                  std::string(record.begin(), record.end()) + " 0 places " +
                                                  std::string(seen.begin(), seen.end()) + "\r\n"));
    const wchar_t imported[] = L"Software\\HivekeeperTest\\HostRoad";
    ASSERT_TRUE(TestPaths::Write_File(
        reg, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\HivekeeperTest\\HostRoad]\r\n\"Ran\"=\"yes\"\r\n"));
    wchar_t windows[MAX_PATH] = {};
    GetSystemWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring cmd = System_Folder() + L"\\cmd.exe", editor = std::wstring(windows) + L"\\regedit.exe";
    const std::wstring private_temps = std::wstring(windows) + L"\\Temp\\HKUP";
    struct Row {
        const char *what;
        std::wstring host, file, command, file_sddl;
        bool elevated;
    } rows[] = {
        {"the script is written by administrators alone", cmd, script, L"\"" + cmd + L"\" /c \"" + script + L"\"",
         admin, true},
        {"users may change the script", cmd, script, L"\"" + cmd + L"\" /c \"" + script + L"\"", users_write, false},
        {"the registry file is written by administrators alone", editor, reg, L"\"" + editor + L"\" /s " + reg, admin,
         true},
        {"users may change the registry file", editor, reg, L"\"" + editor + L"\" /s " + reg, users_write, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Stand_In_Protected_Folder lists;
        lists.Set_Path_Descriptors(row.host, admin, admin, admin, root);
        lists.Set_Path_Descriptors(row.file, row.file_sddl, admin, admin, root);
        AUninstall_Entry::Set_Access_Lists(&lists);
        token_requests = 0;
        DeleteFileW(seen.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, imported);
        std::unique_ptr<AUninstall_Entry> machine(Machine_Entry(L"HkRunnerHost", row.command));
        EXPECT_EQ(Run(*machine), 0);
        AUninstall_Entry::Set_Access_Lists(nullptr);
        EXPECT_EQ(token_requests, row.elevated ? 0 : 1);
        if (row.host == editor) {
            EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, imported)) << "the file was not imported";
            continue;
        }
        const std::vector<std::wstring> lines = Recorded_Lines(seen);
        ASSERT_EQ(lines.size(), 1u) << "the script did not run";
        EXPECT_EQ(row.elevated, lines[0].find(L"TEMP=" + private_temps) != std::wstring::npos)
            << std::string(lines[0].begin(), lines[0].end());
    }
    RegDeleteKeyW(HKEY_CURRENT_USER, imported);
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\HivekeeperTest");
}

// The road a user takes, with the system's own rule and programs: a machine entry whose host
// command joins a second command, or takes a shape of Windows Installer not known to run only
// its package, runs with the user's token, as an uninstaller users can change does; one
// command, and msiexec removing a product by its code, still run elevated.
TEST_F(Uninstaller_Test, AHostCommandOfAShapeNotKnownRunsWithTheUsersToken)
{
    ASSERT_EQ(folder.find(L' '), std::wstring::npos);
    const std::wstring seen = folder + L"\\places.txt";
    const std::wstring fake = Fake_Uninstaller();
    auto narrow = [](const std::wstring &text) { return std::string(text.begin(), text.end()); };
    const std::string line = "@\"" + narrow(fake) + "\" " + narrow(record) + " 0 places " + narrow(seen) + "\r\n";
    const std::wstring first = folder + L"\\first.cmd", second = folder + L"\\second.cmd",
                       package = folder + L"\\setup.msi";
    ASSERT_TRUE(TestPaths::Write_File(first, line));
    ASSERT_TRUE(TestPaths::Write_File(second, line));
    ASSERT_TRUE(TestPaths::Write_File(package, "not a package"));
    const std::wstring cmd = L"\"" + System_Folder() + L"\\cmd.exe\"",
                       msiexec = L"\"" + System_Folder() + L"\\msiexec.exe\"";
    wchar_t windows[MAX_PATH] = {};
    GetSystemWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring private_temps = std::wstring(windows) + L"\\Temp\\HKUP";
    struct Row {
        const char *what;
        std::wstring command;
        bool elevated;
        size_t lines; // recorded by the scripts
        bool succeeds;
    } rows[] = {
        {"one script", cmd + L" /c " + first, true, 1, true},
        {"a second command", cmd + L" /c " + first + L" & " + second, false, 2, true},
        {"a second command if the first succeeds", cmd + L" /c " + first + L" && " + second, false, 2, true},
        {"a product removed by its code", msiexec + L" /x {1A2B3C4D-0000-4000-8000-0000000000AB} /qn", true, 0, false},
        {"an administrative install", msiexec + L" /a " + package + L" /qn", false, 0, false},
        {"a product repaired by its code", msiexec + L" /i {1A2B3C4D-0000-4000-8000-0000000000AB} /qn", true, 0, false},
        {"a reinstall that reads the package from where it was first installed",
         msiexec + L" /i {1A2B3C4D-0000-4000-8000-0000000000AB} REINSTALL=ALL REINSTALLMODE=vomus /qn", false, 0, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        token_requests = 0;
        refusals.clear();
        DeleteFileW(seen.c_str());
        std::unique_ptr<AUninstall_Entry> machine(Machine_Entry(L"HkRunnerShape", row.command));
        const LPARAM result = Run(*machine);
        EXPECT_EQ(row.succeeds, result == 0) << result;
        EXPECT_EQ(token_requests, row.elevated ? 0 : 1);
        const std::vector<std::wstring> lines = Recorded_Lines(seen);
        ASSERT_EQ(lines.size(), row.lines);
        for (const std::wstring &place : lines)
            EXPECT_EQ(row.elevated, place.find(L"TEMP=" + private_temps) != std::wstring::npos) << narrow(place);
    }
    // without the user's token the reinstall is refused, and the user is told why
    token_refusal = ERROR_NOT_FOUND;
    refusals.clear();
    std::unique_ptr<AUninstall_Entry> reinstall(Machine_Entry(
        L"HkRunnerShape", msiexec + L" /i {1A2B3C4D-0000-4000-8000-0000000000AB} REINSTALL=ALL REINSTALLMODE=vomus"));
    EXPECT_EQ(Run(*reinstall), static_cast<LPARAM>(ERROR_NOT_FOUND));
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_NE(refusals[0].find(L"a property that may change what it runs"), std::wstring::npos) << narrow(refusals[0]);
}

// An elevated uninstaller searches its current folder and every PATH folder for a library it
// lacks: it starts in its own folder with the machine's PATH and the private TEMP, never in
// the folder this program was started in nor with a folder of the user's on its PATH.
TEST_F(Uninstaller_Test, AnElevatedUninstallerGetsItsOwnFolderAndTheMachinesPath)
{
    static wchar_t path[32768];
    wchar_t previous[MAX_PATH] = {};
    GetEnvironmentVariableW(L"PATH", path, 32768);
    GetCurrentDirectoryW(MAX_PATH, previous);
    const std::wstring launch = folder + L"\\launch", user_path = folder + L"\\user-path";
    ASSERT_TRUE(CreateDirectoryW(launch.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(user_path.c_str(), nullptr));
    const std::wstring seen = folder + L"\\places.txt";
    const std::wstring own_folder = Fake_Uninstaller().substr(0, Fake_Uninstaller().find_last_of(L'\\'));
    ASSERT_TRUE(SetEnvironmentVariableW(L"PATH", (std::wstring(path) + L";" + user_path).c_str()));
    ASSERT_TRUE(SetCurrentDirectoryW(launch.c_str()));
    std::unique_ptr<AUninstall_Entry> machine(
        Machine_Entry(L"HkRunnerPlaces", Command(Fake_Uninstaller(), 0, L"places " + seen)));
    const LPARAM machine_result = Run(*machine);
    std::unique_ptr<AUninstall_Entry> user(
        Make_Entry(L"HkRunnerUserPlaces", Command(Fake_Uninstaller(), 0, L"places " + seen)));
    const LPARAM user_result = Run(*user);
    SetCurrentDirectoryW(previous);
    SetEnvironmentVariableW(L"PATH", path);
    EXPECT_EQ(machine_result, 0);
    EXPECT_EQ(user_result, 0);
    const std::vector<std::wstring> lines = Recorded_Lines(seen);
    ASSERT_EQ(lines.size(), 2u);
    wchar_t windows[MAX_PATH] = {};
    GetSystemWindowsDirectoryW(windows, MAX_PATH);
    const std::string machine_line(lines[0].begin(), lines[0].end());
    EXPECT_EQ(lines[0].find(L"CWD=" + own_folder + L" PATH="), 0u) << machine_line;
    EXPECT_EQ(lines[0].find(L"user-path"), std::wstring::npos) << machine_line;
    EXPECT_NE(lines[0].find(L" TEMP=" + std::wstring(windows) + L"\\Temp\\HKUP"), std::wstring::npos) << machine_line;
    // the user's own uninstaller runs with the user's environment, in its own folder as well
    EXPECT_EQ(lines[1].find(L"CWD=" + own_folder + L" PATH="), 0u) << std::string(lines[1].begin(), lines[1].end());
}

namespace {
// The machine's PATH (HKLM Session Manager\Environment) with folders added at its end, as
// it was again when the object goes.
class Machine_Path_Given {
public:
    explicit Machine_Path_Given(const std::wstring &added)
    {
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Key, 0, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY, &key) !=
            ERROR_SUCCESS)
            return;
        std::vector<wchar_t> data(32768, L'\0');
        DWORD size = static_cast<DWORD>((data.size() - 1) * sizeof(wchar_t));
        if (RegQueryValueExW(key, L"PATH", nullptr, &type, reinterpret_cast<BYTE *>(data.data()), &size) !=
                ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ))
            return;
        kept.assign(data.data());
        const std::wstring given = kept + L";" + added;
        given_now = RegSetValueExW(key, L"PATH", 0, type, reinterpret_cast<const BYTE *>(given.c_str()),
                                   static_cast<DWORD>((given.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    ~Machine_Path_Given()
    {
        if (given_now)
            RegSetValueExW(key, L"PATH", 0, type, reinterpret_cast<const BYTE *>(kept.c_str()),
                           static_cast<DWORD>((kept.size() + 1) * sizeof(wchar_t)));
        if (key)
            RegCloseKey(key);
    }
    Machine_Path_Given(const Machine_Path_Given &) = delete;
    Machine_Path_Given &operator=(const Machine_Path_Given &) = delete;
    bool Given() const { return given_now; }

private:
    static constexpr const wchar_t *Key = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
    HKEY key = nullptr;
    DWORD type = REG_EXPAND_SZ;
    std::wstring kept;
    bool given_now = false;
};
}

// The machine's PATH may name a folder below the user's profile, which the user writes, and
// one that is not there, which any user may make. An elevated uninstaller that loads a library
// by its name alone, run the user's way, finds it in neither, and neither is on its PATH; one
// that administrators alone write (Wine shows no access lists: a folder outside the profiles,
// as the check answers there) is still searched, and the uninstaller runs.
TEST_F(Uninstaller_Test, AnElevatedUninstallerSearchesNoPathFolderUsersWriteOrMayMake)
{
    wchar_t profile[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH), 0u);
    const std::wstring mine = std::wstring(profile) + L"\\HkPathMine", missing = L"C:\\HkPathMissing",
                       admins = TestPaths::Executable_Folder() + L"\\hk-path-admins";
    const std::wstring probe = TestPaths::Executable_Folder() + L"\\path_probe_library.dll";
    TestPaths::Remove_Tree(missing);
    ASSERT_FALSE(TestPaths::Exists(missing));
    for (const std::wstring &place : {mine, admins}) {
        TestPaths::Remove_Tree(place);
        ASSERT_TRUE(CreateDirectoryW(place.c_str(), nullptr));
        ASSERT_TRUE(CopyFileW(probe.c_str(), (place + L"\\hkpathprobe.dll").c_str(), FALSE));
    }
    const std::wstring seen = folder + L"\\places.txt";
    LPARAM result = -1;
    {
        Machine_Path_Given path(mine + L";" + missing + L";" + admins);
        ASSERT_TRUE(path.Given());
        std::unique_ptr<AUninstall_Entry> machine(Machine_Entry(
            L"HkRunnerPathLoad", Command(Fake_Uninstaller(), 0, L"places " + seen + L" load hkpathprobe.dll " + seen)));
        result = Run(*machine);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(token_requests, 0) << "it did not run elevated";
    const std::vector<std::wstring> lines = Recorded_Lines(seen);
    ASSERT_EQ(lines.size(), 2u);
    const std::string places(lines[0].begin(), lines[0].end()), loaded(lines[1].begin(), lines[1].end());
    EXPECT_EQ(lines[0].find(L"HkPathMine"), std::wstring::npos) << places;
    EXPECT_EQ(lines[0].find(missing), std::wstring::npos) << places;
    EXPECT_NE(lines[0].find(L";" + admins + L" TEMP="), std::wstring::npos) << places;
    EXPECT_EQ(lines[1], L"LOADED=" + admins + L"\\hkpathprobe.dll") << loaded;
    EXPECT_FALSE(TestPaths::Exists(mine + L"\\hkpathprobe.dll.loaded")) << "the user's library ran elevated";
    EXPECT_FALSE(TestPaths::Exists(missing));
    End_Copies_In(folder);
    TestPaths::Remove_Tree(mine);
    TestPaths::Remove_Tree(admins);
}

// Older installers register their uninstaller by its short (8.3) name: it is taken in its
// long form, passes the rule and runs elevated, started by that long name.
TEST_F(Uninstaller_Test, AnUninstallerRegisteredByItsShortNameRunsElevated)
{
    const std::wstring long_folder = folder + L"\\Probe Long Folder Name";
    ASSERT_TRUE(CreateDirectoryW(long_folder.c_str(), nullptr));
    const std::wstring program = long_folder + L"\\uninstall program.exe";
    ASSERT_TRUE(CopyFileW(Fake_Uninstaller().c_str(), program.c_str(), FALSE));
    wchar_t short_name[MAX_PATH] = {};
    const DWORD length = GetShortPathNameW(program.c_str(), short_name, MAX_PATH);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, static_cast<DWORD>(MAX_PATH));
    ASSERT_NE(std::wstring(short_name), program) << "no short name to register";
    const std::wstring seen = folder + L"\\temps.txt";
    std::unique_ptr<AUninstall_Entry> machine(
        Machine_Entry(L"HkRunnerShort", Command(short_name, 0, L"temp " + seen)));
    EXPECT_EQ(Run(*machine), 0);
    EXPECT_EQ(token_requests, 0) << "it ran with the user's token";
    const std::vector<std::wstring> temps = Recorded_Lines(seen);
    ASSERT_EQ(temps.size(), 1u);
    wchar_t windows[MAX_PATH] = {};
    GetSystemWindowsDirectoryW(windows, MAX_PATH);
    EXPECT_NE(temps[0].find(std::wstring(windows) + L"\\Temp\\HKUP"), std::wstring::npos)
        << std::string(temps[0].begin(), temps[0].end());
    const std::vector<std::wstring> lines = Recorded_Lines(record);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find(L"\"" + program + L"\" "), 0u) << std::string(lines[0].begin(), lines[0].end());
    End_Copies_In(long_folder);
}
