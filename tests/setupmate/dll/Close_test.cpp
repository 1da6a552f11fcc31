#include <gtest/gtest.h>

#include <windows.h>
#include <chrono>
#include <memory>
#include <string>

#include "ProcessImage.h"
#include "ProgramIdentity.h"
#include "RunningCopy.h"
#include "SetupmateDll.h"
#include "TestPackage.h"
#include "TestPaths.h"
#include "Process_Start.h"

using namespace SetupmateDll;

namespace {
const wchar_t *const Product = ProgramIdentity::Product_Key;

// The stand-in program in its own process, told when to end.
class StandIn {
public:
    // unelevated: started with the limited token linked to this process's own, as a copy of
    // the image a user started without elevation runs
    explicit StandIn(const wchar_t *mode, bool unelevated = false)
    {
        ready = CreateEventW(nullptr, TRUE, FALSE, L"hk-setupmate-standin-ready");
        stop = CreateEventW(nullptr, TRUE, FALSE, L"hk-setupmate-standin-stop");
        std::wstring image = TestPaths::Executable_Folder() + L"\\Quillmark Hivekeeper.exe";
        std::wstring command = L"\"" + image + L"\" " + mode + L" hk-setupmate-standin-ready hk-setupmate-standin-stop";
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        const BOOL started = Process_Start::Image(image, command, unelevated, startup, process);
        if (started) {
            CloseHandle(process.hThread);
        } else {
            ADD_FAILURE() << "the stand-in program did not start: " << GetLastError();
            process.hProcess = nullptr;
        }
    }
    ~StandIn()
    {
        if (process.hProcess) {
            SetEvent(stop);
            if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0)
                TerminateProcess(process.hProcess, 1);
            CloseHandle(process.hProcess);
        }
        CloseHandle(ready);
        CloseHandle(stop);
    }
    bool Wait_Ready() { return process.hProcess && WaitForSingleObject(ready, 20000) == WAIT_OBJECT_0; }
    bool Running() const { return process.hProcess && WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT; }
    // Ends it; its exit code tells whether the exit message arrived (7) or not (0).
    DWORD Finish()
    {
        SetEvent(stop);
        DWORD code = 1;
        if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0)
            GetExitCodeProcess(process.hProcess, &code);
        return code;
    }

private:
    HANDLE ready = nullptr;
    HANDLE stop = nullptr;
    PROCESS_INFORMATION process = {};
};

int messages_seen = 0;
LRESULT CALLBACK Count_Exit_Messages(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == 1234) {
        ++messages_seen;
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

class SetupmateClose : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(Module(), nullptr);
        Remove_Maker_Key();
        messages_seen = 0;
        folder = TestPaths::Make_Scratch_Folder(L"setupmate-close");
        // the installation installs where the stand-in program lies
        package = std::make_unique<TestPackage>(
            folder, std::vector<std::pair<std::wstring, std::wstring>>{{L"INSTALLDIR", TestPaths::Executable_Folder()}});
        ASSERT_NE(package->Handle(), 0u);
    }
    void TearDown() override
    {
        package.reset();
        TestPaths::Remove_Tree(folder);
        Remove_Maker_Key();
    }
    UINT Close() { return Call(CLOSERC, package->Handle()); }
    std::wstring folder;
    std::unique_ptr<TestPackage> package;
};
}

TEST_F(SetupmateClose, AsksTheRunningProgramToExit)
{
    StandIn program(L"ours");
    ASSERT_TRUE(program.Wait_Ready());
    EXPECT_EQ(Close(), 0u);
    EXPECT_EQ(program.Finish(), 7u);
}

// A restore of a backup made in an earlier run writes that run's window back into "hwnd":
// the running program is then found among the windows there are.
TEST_F(SetupmateClose, AStaleStoredWindowStillReachesTheRunningProgram)
{
    StandIn program(L"ours");
    ASSERT_TRUE(program.Wait_Ready());
    HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr),
                                nullptr);
    ASSERT_NE(gone, nullptr);
    DestroyWindow(gone);
    Write_Dword(Product, L"hwnd", static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(gone)));
    EXPECT_EQ(Close(), 0u);
    EXPECT_EQ(program.Finish(), 7u);
}

TEST_F(SetupmateClose, WithAnInstallFolderOnlyTheProgramOfThatFolderIsAsked)
{
    StandIn program(L"ours");
    ASSERT_TRUE(program.Wait_Ready());
    DWORD stored = 0;
    DWORD size = sizeof(stored);
    ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, Product, L"hwnd", RRF_RT_REG_DWORD, nullptr, &stored, &size));
    HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(stored));
    const std::wstring folder = TestPaths::Executable_Folder();
    EXPECT_TRUE(RunningCopy::Is_Program_Window(window, RunningCopy::Image_In(folder)));
    EXPECT_TRUE(RunningCopy::Is_Program_Window(window, RunningCopy::Image_In(folder + L"\\")));
    // a program of our name and class elsewhere is not the installed one
    EXPECT_FALSE(RunningCopy::Is_Program_Window(window, RunningCopy::Image_In(L"C:\\Program Files\\Quillmark Hivekeeper")));
    EXPECT_EQ(0u, RunningCopy::Ask_To_Exit(window, RunningCopy::Image_In(L"C:\\Program Files\\Quillmark Hivekeeper")));
    EXPECT_EQ(program.Finish(), 0u);
}

TEST_F(SetupmateClose, LeavesAWindowOfAnotherClassInTheProgramsImageAlone)
{
    StandIn program(L"foreign");
    ASSERT_TRUE(program.Wait_Ready());
    EXPECT_EQ(Close(), 0u);
    EXPECT_EQ(program.Finish(), 0u);
}

TEST_F(SetupmateClose, LeavesAWindowOfTheProgramsClassInAnotherProcessAlone)
{
    WNDCLASSW window_class = {};
    window_class.lpfnWndProc = Count_Exit_Messages;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = ProgramIdentity::Main_Window_Class;
    RegisterClassW(&window_class);
    HWND window = CreateWindowExW(0, ProgramIdentity::Main_Window_Class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  window_class.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    Write_Dword(Product, L"hwnd", static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(window)));
    EXPECT_EQ(Close(), 0u);
    // known by name only: this test's own image is not the program's
    EXPECT_EQ(Call(CLOSERC), 0u);
    EXPECT_FALSE(RunningCopy::Is_Program_Window_By_Name(window));
    EXPECT_EQ(messages_seen, 0);

    // a handle left behind by a program that has ended
    DestroyWindow(window);
    EXPECT_EQ(Close(), 0u);
    UnregisterClassW(ProgramIdentity::Main_Window_Class, window_class.hInstance);
}

TEST_F(SetupmateClose, WithoutTheProductKeyOrAStoredWindowNothingIsSent)
{
    EXPECT_EQ(Call(CLOSERC), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
    Write_Dword(Product, L"Language", 1);
    EXPECT_EQ(Call(CLOSERC), 0u);
}

TEST_F(SetupmateClose, AProgramThatDoesNotAnswerDoesNotHoldTheInstallerForEver)
{
    StandIn program(L"hang");
    ASSERT_TRUE(program.Wait_Ready());
    EXPECT_EQ(Close(), static_cast<UINT>(ERROR_TIMEOUT));
    // the program's handler returns only when told to: the call gave up on its own
    EXPECT_TRUE(program.Running());
    EXPECT_EQ(program.Finish(), 7u);
}

namespace {
// The program's entry in the machine's uninstall list, as its package leaves it; gone again
// with the object.
class Machine_Uninstall_Entry {
public:
    explicit Machine_Uninstall_Entry(const std::wstring &install_location)
    {
        HKEY entry = nullptr;
        made = RegCreateKeyExW(HKEY_LOCAL_MACHINE, Path.c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY,
                               nullptr, &entry, nullptr) == ERROR_SUCCESS;
        if (!made)
            return;
        auto text = [entry](const wchar_t *name, const std::wstring &value) {
            RegSetValueExW(entry, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        };
        text(L"DisplayName", L"Quillmark Hivekeeper");
        text(L"InstallLocation", install_location);
        RegCloseKey(entry);
    }
    ~Machine_Uninstall_Entry()
    {
        if (made)
            RegDeleteKeyExW(HKEY_LOCAL_MACHINE, Path.c_str(), KEY_WOW64_64KEY, 0);
    }
    bool made = false;

private:
    const std::wstring Path = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\HkSetupmateCloseTest";
};
}

// A package without INSTALLDIR, or a deferred action, which reads no property: the program
// is known by the folder the machine's uninstall entry names, and without an entry by its
// main window's class, its elevation and its image's name.
TEST_F(SetupmateClose, WithoutAnInstallFolderTheEntrysFolderOrTheImagesNameTellsTheProgram)
{
    enum Entry { NO_ENTRY, ENTRY_HERE, ENTRY_ELSEWHERE };
    struct Case {
        const char *name;
        const wchar_t *mode;
        bool unelevated;
        Entry entry;
        bool empty_property;
        bool asked;
    };
    const Case cases[] = {
        {"no folder, no entry", L"ours", false, NO_ENTRY, false, true},
        {"empty folder, no entry", L"ours", false, NO_ENTRY, true, true},
        {"entry names its folder", L"ours", false, ENTRY_HERE, false, true},
        // a folder known from the entry is compared as a whole path
        {"entry names another folder", L"ours", false, ENTRY_ELSEWHERE, false, false},
        {"window of another class", L"foreign", false, NO_ENTRY, false, false},
        {"unelevated copy", L"ours", true, NO_ENTRY, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring entry_folder = c.entry == ENTRY_HERE ? TestPaths::Executable_Folder()
                                          : c.entry == ENTRY_ELSEWHERE ? L"C:\\Program Files\\Quillmark Hivekeeper"
                                                                       : L"";
        std::unique_ptr<Machine_Uninstall_Entry> entry;
        if (!entry_folder.empty()) {
            entry = std::make_unique<Machine_Uninstall_Entry>(entry_folder);
            ASSERT_TRUE(entry->made);
        }
        EXPECT_EQ(RunningCopy::Image_In(entry_folder), RunningCopy::Registered_Image());
        StandIn program(c.mode, c.unelevated);
        ASSERT_TRUE(program.Wait_Ready());
        if (c.empty_property) {
            TestPackage empty(folder, {{L"INSTALLDIR", L""}});
            EXPECT_EQ(Call(CLOSERC, empty.Handle()), 0u);
        } else {
            EXPECT_EQ(Call(CLOSERC), 0u);
        }
        EXPECT_EQ(program.Finish(), c.asked ? 7u : 0u);
    }
    EXPECT_FALSE(RunningCopy::Is_Program_Window_By_Name(nullptr));
}

// The program always runs elevated: a copy of its image that runs without elevation is
// somebody's start of the file, not the program, and is sent nothing.
TEST_F(SetupmateClose, AnUnelevatedCopyOfTheImageIsSentNothing)
{
    StandIn program(L"ours", true);
    ASSERT_TRUE(program.Wait_Ready());
    DWORD stored = 0;
    DWORD size = sizeof(stored);
    ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, Product, L"hwnd", RRF_RT_REG_DWORD, nullptr, &stored, &size));
    HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(stored));
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    ASSERT_NE(0u, process_id);
    EXPECT_FALSE(ProcessImage::Is_Elevated(process_id));
    EXPECT_TRUE(ProcessImage::Is_Elevated(GetCurrentProcessId()));
    EXPECT_FALSE(RunningCopy::Is_Program_Window(window, RunningCopy::Image_In(TestPaths::Executable_Folder())));
    EXPECT_EQ(Close(), 0u);
    EXPECT_EQ(program.Finish(), 0u);
}
