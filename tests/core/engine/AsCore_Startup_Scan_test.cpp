// A scan of a Run key that names many missing programs: what it learns of the file system
// serves that scan alone.

#include <gtest/gtest.h>
#include <windows.h>
#include <memory>
#include <string>
#include "AKey_Descr.h"
#include "AsCore.h"
#include "File_Presence.h"
#include "Planted_Registry.h"
#include "TestPaths.h"

namespace {
const std::wstring Run_Key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const int Entries = 300;

bool Scan_Startup(AsCore &engine)
{
    if (!engine.Start_Scan(SCAN_STARTUP))
        return false;
    WaitForSingleObject(engine.handle, INFINITE);
    return engine.Get_Last_Outcome() == JOB_OUTCOME_DONE || engine.Get_Last_Outcome() == JOB_OUTCOME_WARNINGS;
}

// the start-up result of that value name, null when the scan did not report it
AKey_Descr *Result(AsCore &engine, const wchar_t *name)
{
    const AList<AKey_Descr *> &results = engine.Get_Results(SCAN_INDEX_STARTUP);
    for (int i = 0; i < results.count; ++i) {
        if (results.items[i]->name == name)
            return results.items[i];
    }
    return nullptr;
}
} // namespace

TEST(Startup_Scan, ManyEntriesBelowOneMissingFolderAreJudgedWithFewFileTestsAndAFileMadeLaterCounts)
{
    std::wstring folder = TestPaths::Make_Scratch_Folder(L"startupscan");
    ASSERT_FALSE(folder.empty());
    Planted_Registry planted;
    for (int i = 0; i < Entries; ++i) {
        std::wstring name = L"HkStartupScan" + std::to_wstring(i);
        ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Run_Key, name.c_str(),
                                 folder + L"\\gone\\program" + std::to_wstring(i) + L".exe /start"));
    }
    std::wstring later = folder + L"\\later\\prog.exe";
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Run_Key, L"HkStartupScanLater", later + L" /start"));

    AsCore engine(nullptr);
    engine.Set_Window(nullptr);
    long calls = File_Presence::Calls();
    ASSERT_TRUE(Scan_Startup(engine));
    // a handful per entry without the scan's memo
    EXPECT_LT(File_Presence::Calls() - calls, Entries);
    EXPECT_NE(nullptr, Result(engine, L"HkStartupScan0"));
    EXPECT_NE(nullptr, Result(engine, L"HkStartupScan299"));
    AKey_Descr *found = Result(engine, L"HkStartupScanLater");
    ASSERT_NE(nullptr, found);
    std::unique_ptr<AKey_Descr> record(found->Clone());
    EXPECT_TRUE(record->Still_A_Problem());

    ASSERT_TRUE(CreateDirectoryW((folder + L"\\later").c_str(), nullptr));
    ASSERT_TRUE(TestPaths::Write_File(later, "MZ"));
    // the repair's look at the record tests the file afresh
    EXPECT_FALSE(record->Still_A_Problem());
    ASSERT_TRUE(Scan_Startup(engine));
    EXPECT_EQ(nullptr, Result(engine, L"HkStartupScanLater")) << "the next scan finds the file";
    EXPECT_NE(nullptr, Result(engine, L"HkStartupScan0"));
    planted.Remove_All();
    TestPaths::Remove_Tree(folder);
}
