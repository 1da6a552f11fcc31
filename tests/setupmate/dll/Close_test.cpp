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
        BOOL started = FALSE;
        if (unelevated) {
            HANDLE own = nullptr, limited = nullptr;
            TOKEN_LINKED_TOKEN linked = {};
            DWORD size = 0;
            if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &own) &&
                GetTokenInformation(own, TokenLinkedToken, &linked, sizeof(linked), &size) &&
                DuplicateTokenEx(linked.LinkedToken, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary,
                                 &limited))
                started = CreateProcessAsUserW(limited, image.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                                               nullptr, &startup, &process);
            for (HANDLE handle : {own, linked.LinkedToken, limited})
                if (handle)
                    CloseHandle(handle);
        } else {
            started = CreateProcessW(image.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                     &process);
        }
        if (started)
            CloseHandle(process.hThread);
        else
            process.hProcess = nullptr;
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

// Without the install folder nothing tells the installed program from a file of its name
// anywhere: nothing is sent, and the installer hears why.
TEST_F(SetupmateClose, WithoutAnInstallFolderNothingIsSent)
{
    StandIn program(L"ours");
    ASSERT_TRUE(program.Wait_Ready());
    EXPECT_EQ(Call(CLOSERC), static_cast<UINT>(ERROR_BAD_PATHNAME));
    DWORD stored = 0;
    DWORD size = sizeof(stored);
    ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, Product, L"hwnd", RRF_RT_REG_DWORD, nullptr, &stored, &size));
    EXPECT_FALSE(RunningCopy::Is_Program_Window(reinterpret_cast<HWND>(static_cast<ULONG_PTR>(stored)), L""));
    TestPackage empty(folder, {{L"INSTALLDIR", L""}});
    EXPECT_EQ(Call(CLOSERC, empty.Handle()), static_cast<UINT>(ERROR_BAD_PATHNAME));
    EXPECT_FALSE(RunningCopy::Is_Program_Window(nullptr, L""));
    EXPECT_EQ(program.Finish(), 0u);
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
