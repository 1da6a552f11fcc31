// Folders the program makes in the user's data folder where links were planted: the program
// runs elevated, so a link there (a junction on Windows) must lead nothing to be made, or
// written, anywhere else.
#include <gtest/gtest.h>
#include <windows.h>
#include <set>
#include <string>
#include "AsCore.h"
#include "Link_Free_Folder.h"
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
