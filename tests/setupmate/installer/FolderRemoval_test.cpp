#include <gtest/gtest.h>

#include <windows.h>
#include <malloc.h>
#include <string>

#include "Child_Test.h"
#include "FolderRemoval.h"
#include "TestPaths.h"

namespace {
std::wstring Literal(const std::wstring &path)
{
    return L"\\\\?\\" + path;
}

// Beside this test: data_link\Quillmark\Quillmark Hivekeeper leads to data_target, and
// maker_link\Quillmark to maker_target; plain holds real folders only.
std::wstring Links_Folder()
{
    return TestPaths::Executable_Folder() + L"\\data_links";
}
}

// The uninstallation's removal of the data folder takes what is in it, however deep, and
// never what a link in its place leads to.
TEST(SetupmateFolderRemoval, RemovesTheDataFolderButNeverWhatALinkInItsPlaceLeadsTo)
{
    const std::wstring links = Links_Folder();
    ASSERT_NE(GetFileAttributesW((links + L"\\maker_link\\Quillmark").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u)
        << "the build made no links";
    const std::wstring plain_data = links + L"\\plain\\Quillmark\\Quillmark Hivekeeper";
    std::wstring deep = plain_data;
    for (const std::wstring &folder : {links + L"\\plain\\Quillmark", plain_data, links + L"\\data_target",
                                       links + L"\\maker_target", links + L"\\maker_target\\Quillmark Hivekeeper"})
        CreateDirectoryW(folder.c_str(), nullptr);
    for (wchar_t letter = L'a'; letter < L'f'; ++letter) {
        deep += L"\\" + std::wstring(60, letter);
        CreateDirectoryW(Literal(deep).c_str(), nullptr);
    }
    const std::wstring long_file = deep + L"\\Backup.hiv";
    ASSERT_GT(long_file.size(), 300u);
    const std::wstring data_kept = links + L"\\data_target\\keep.txt";
    const std::wstring maker_kept = links + L"\\maker_target\\Quillmark Hivekeeper\\keep.txt";
    for (const std::wstring &file : {long_file, plain_data + L"\\ScanResults.xml", data_kept, maker_kept})
        ASSERT_TRUE(TestPaths::Write_File(Literal(file), "x")) << file;

    struct Row {
        const wchar_t *app_data;
        std::wstring kept;    // must stay
        std::wstring removed; // must go
    } rows[] = {
        {L"\\plain", L"", links + L"\\plain\\Quillmark"},
        {L"\\data_link", data_kept, L""},
        {L"\\maker_link", maker_kept, L""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.app_data);
        FolderRemoval::Remove_Data_Folder(links + row.app_data);
        if (!row.kept.empty()) {
            EXPECT_TRUE(TestPaths::Exists(Literal(row.kept))) << "the removal followed the link";
        }
        if (!row.removed.empty()) {
            EXPECT_FALSE(TestPaths::Exists(Literal(row.removed)));
        }
    }
    TestPaths::Remove_Tree(links + L"\\plain\\Quillmark");
}

namespace {
struct Removal_Job {
    std::wstring folder;
};

DWORD WINAPI Remove_On_Small_Stack(void *job)
{
    // the stack eaten down to 128 KiB, whatever size the system gave the thread (Wine gives at
    // least 1 MiB): _alloca probes each page on its way
    using Limits = void(WINAPI *)(PULONG_PTR, PULONG_PTR);
    auto limits = reinterpret_cast<Limits>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetCurrentThreadStackLimits")));
    ULONG_PTR low = 0, high = 0;
    if (!limits)
        return 2;
    limits(&low, &high);
    volatile char here = 0;
    const ULONG_PTR left = reinterpret_cast<ULONG_PTR>(&here) - low;
    const ULONG_PTR keep = 128 * 1024;
    if (left > keep) {
        volatile char *eaten = static_cast<volatile char *>(_alloca(left - keep));
        eaten[0] = here;
    }
    FolderRemoval::DeleteFolderTree(static_cast<Removal_Job *>(job)->folder + L"\\");
    return 0;
}
}

// A user's data folder can be deeper than a custom action's stack takes frames of a
// recursion: the removal walks it with a stack of its own, so 128 KiB of a thread's stack
// take a chain of 300 folders, each removed. In a child of its own: an overflowed stack can
// end a program with 0 and no word.
TEST(SetupmateFolderRemoval, AFolderChainDeeperThanTheThreadStackIsRemoved)
{
    if (Child_Test::Ran_In_Child())
        return;
    const std::wstring scratch = TestPaths::Make_Scratch_Folder(L"setupmate-deep");
    Removal_Job job{scratch + L"\\Quillmark Hivekeeper"};
    std::wstring deep = job.folder;
    // what a failed earlier run left may be there already
    auto made = [](const std::wstring &path) {
        return CreateDirectoryW(Literal(path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
    };
    ASSERT_TRUE(made(deep));
    for (int level = 0; level < 300; ++level) {
        deep += L"\\d";
        ASSERT_TRUE(made(deep)) << level;
    }
    ASSERT_TRUE(TestPaths::Write_File(Literal(deep + L"\\f.txt"), "x"));
    HANDLE thread = CreateThread(nullptr, 128 * 1024, &Remove_On_Small_Stack, &job, STACK_SIZE_PARAM_IS_A_RESERVATION,
                                 nullptr);
    ASSERT_NE(nullptr, thread);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 120000));
    DWORD code = 1;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    EXPECT_EQ(0u, code);
    EXPECT_FALSE(TestPaths::Exists(Literal(job.folder)));
    TestPaths::Remove_Tree(scratch);
}
