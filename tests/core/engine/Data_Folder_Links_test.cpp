// Folders the program makes in the user's data folder where links were planted: the program
// runs elevated, so a link there (a junction on Windows) must lead nothing to be made, or
// written, anywhere else.
#include <gtest/gtest.h>
#include <windows.h>
#include <set>
#include <string>
#include "AKey_Descr_Font.h"
#include "AsCore.h"
#include "AsLanguage_Manager.h"
#include "Engine_Message_Log.h"
#include "Job_End_Text.h"
#include "Link_Free_Folder.h"
#include "Planted_Registry.h"
#include "Test_Language.h"
#include "Protected_Folder.h"
#include "Stand_In_Protected_Folder.h"
#include "TestPaths.h"

namespace {

std::wstring Links()
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"hk_data_links";
}

const wchar_t Victim[] = L"C:\\hk-data-victim";

// the names in the victim folder
std::set<std::wstring> Victim_Holds()
{
    std::set<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((std::wstring(Victim) + L"\\*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (wcscmp(data.cFileName, L".") != 0 && wcscmp(data.cFileName, L"..") != 0)
            names.insert(data.cFileName);
    } while (FindNextFileW(search, &data));
    FindClose(search);
    return names;
}

bool Is_Link(const std::wstring &path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

const std::set<std::wstring> Untouched = {L"keep.txt"};

class Data_Folder_Links : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Is_Link(Links() + L"\\linked")) << "no link was planted";
        ASSERT_EQ(Untouched, Victim_Holds());
    }
};

} // namespace

// Every level below a link, or a link that leads nowhere yet, is refused before anything is made.
TEST_F(Data_Folder_Links, NoFolderIsMadeBelowALinkOrThroughOne)
{
    for (const wchar_t *below : {L"\\linked\\History", L"\\linked\\Backups\\16.12.2026,13-17-41", L"\\linked",
                                 L"\\dangling", L"\\dangling\\History", L"\\root\\Quillmark\\Quillmark Hivekeeper"}) {
        const std::wstring path = Links() + below;
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        bool made = true;
        HANDLE folder = Link_Free_Folder::Make(path, nullptr, &made);
        EXPECT_EQ(INVALID_HANDLE_VALUE, folder);
        if (folder != INVALID_HANDLE_VALUE)
            CloseHandle(folder);
        EXPECT_FALSE(made);
        EXPECT_FALSE(Link_Free_Folder::Ensure(path));
        EXPECT_FALSE(Protected_Folder::System().Create(path));
        EXPECT_EQ(Untouched, Victim_Holds()) << "made through the link";
    }
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((std::wstring(Victim) + L"\\missing").c_str()));
}

// The engine's backup folder with the vendor folder a link: no Backups folder, no backup's
// own folder appears where the link leads.
TEST_F(Data_Folder_Links, NoBackupFolderIsMadeWhereALinkInTheDataFolderLeads)
{
    Stand_In_Protected_Folder folders;
    AsCore engine(nullptr);
    engine.Set_App_Data_Folder(AString((Links() + L"\\root").c_str()));
    engine.Set_Protected_Folder(&folders);
    ADate_Time date;
    AString folder, name;
    engine.Create_Backup_Folder(date, folder, name);
    EXPECT_EQ(Untouched, Victim_Holds()) << "made through the link";
}

// A repair whose Backups folder lies behind a link repairs nothing, and the user is told the
// folder to rename or delete, in each language, never to free space, which would not help.
TEST_F(Data_Folder_Links, ARepairThroughALinkedBackupsFolderIsRefusedAndNamesTheFolder)
{
    Planted_Registry planted;
    const std::wstring fonts = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
    const wchar_t name[] = L"HkLinkTest Refused Repair (TrueType)";
    const std::wstring missing = L"C:\\hk_link_missing\\own.ttf";
    ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, fonts, name, missing));
    AKey_Descr_Font record(HKEY_LOCAL_MACHINE, AString(fonts.c_str()), name, AString(missing.c_str()), REG_SZ, 0);
    Engine_Message_Log log;
    AsCore engine(nullptr);
    engine.Set_Window(log.Window());
    engine.Set_App_Data_Folder(AString((Links() + L"\\root").c_str()));
    AList<AKey_Descr *> *list = new AList<AKey_Descr *>(4);
    list->Append(&record);
    ASSERT_TRUE(engine.Start_Clean(list));
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, ENGINE_OP_CLEAN));
    const LPARAM end = log.Of(WM_ENGINE_JOB_ABORTED).back().lparam;
    EXPECT_EQ(JOB_OUTCOME_FAILED, Job_Outcome(end));
    EXPECT_EQ(JOB_STEP_FOLDER_REFUSED, Job_Step(end));
    EXPECT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_LOCAL_MACHINE, fonts.c_str(), name, RRF_RT_ANY, nullptr, nullptr,
                                          nullptr))
        << "repaired without a backup";
    EXPECT_EQ(Untouched, Victim_Holds()) << "made through the link";

    const std::wstring backups = engine.Get_Backups_Folder().c_str();
    Test_Language language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    for (int number = AsLanguage_Manager::LANGUAGE_ENGLISH; number <= AsLanguage_Manager::LANGUAGE_ITALIAN; ++number) {
        SCOPED_TRACE(number);
        language.Set_Language(number);
        const std::wstring told = Job_End_Text::Of_Repair(&language, end, backups);
        EXPECT_NE(std::wstring::npos, told.find(backups)) << "the folder is named";
        EXPECT_EQ(std::wstring::npos, told.find(language.Get_String(1883, number))) << "no free-space advice";
    }
    language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
}

// Where no link is, every level is made, held, and found again the next time.
TEST(Link_Free_Folder, EveryLevelIsMadeBelowItsHeldParentAndFoundAgain)
{
    const std::wstring scratch = TestPaths::Make_Scratch_Folder(L"hk_link_free_folder");
    const std::wstring deep = scratch + L"\\Quillmark\\Quillmark Hivekeeper\\History";
    bool made = false;
    HANDLE folder = Link_Free_Folder::Make(deep, nullptr, &made);
    ASSERT_NE(INVALID_HANDLE_VALUE, folder);
    EXPECT_TRUE(made);
    // held: the level cannot be renamed while it is open
    EXPECT_FALSE(MoveFileW(deep.c_str(), (deep + L"-moved").c_str()));
    CloseHandle(folder);
    DWORD attributes = GetFileAttributesW(deep.c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
    folder = Link_Free_Folder::Make(deep + L"\\", nullptr, &made);
    ASSERT_NE(INVALID_HANDLE_VALUE, folder);
    EXPECT_FALSE(made) << "it was there";
    CloseHandle(folder);
    // a file in the place of a level is no folder
    ASSERT_TRUE(TestPaths::Write_File(scratch + L"\\file", "x"));
    EXPECT_FALSE(Link_Free_Folder::Ensure(scratch + L"\\file\\below"));
    // a protected folder is one new level, never one that is there
    EXPECT_TRUE(Protected_Folder::System().Create(deep + L"\\Backups"));
    EXPECT_FALSE(Protected_Folder::System().Create(deep + L"\\Backups"));
    EXPECT_FALSE(Protected_Folder::System().Create(deep + L"\\missing\\Backups"));
    TestPaths::Remove_Tree(scratch);
}
