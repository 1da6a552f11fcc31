#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include <string>
#include <vector>
#include "Protected_Tree.h"
#include "Removal_Links.h"
#include "TestPaths.h"

using Protected_Tree::Folder_Refusal;

namespace {
std::wstring Windows_Folder()
{
    wchar_t windows[MAX_PATH + 1] = {};
    GetSystemWindowsDirectoryW(windows, MAX_PATH);
    return windows;
}

std::wstring Temp_Folder()
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = temp;
    folder.pop_back();
    return folder;
}

bool Among(const std::vector<Protected_Tree::Identity> &identities, const std::wstring &path)
{
    const Protected_Tree::Identity wanted = Protected_Tree::Identify(path);
    for (const Protected_Tree::Identity &identity : identities)
        if (identity.Same_Object(wanted))
            return true;
    return false;
}

std::vector<Protected_Tree::Identity> Identities(const std::vector<std::wstring> &paths)
{
    std::vector<Protected_Tree::Identity> identities;
    for (const std::wstring &path : paths)
        identities.push_back(Protected_Tree::Identify(path));
    return identities;
}

class ProtectedTree : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Removal_Links::Expect_Planted()); }
};
}

// The folders a removal may never reach into, each known by what it is on the volume.
TEST_F(ProtectedTree, TheSystemsTheUsersAndTheProgramsFoldersAreProtected)
{
    const std::vector<Protected_Tree::Identity> kept = Identities(Protected_Tree::Protected_Folders());
    wchar_t profile[MAX_PATH] = {}, data[MAX_PATH] = {}, documents[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, profile)));
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, data)));
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents)));
    for (const std::wstring &folder : {Windows_Folder(), std::wstring(profile), std::wstring(data),
                                       std::wstring(documents), TestPaths::Executable_Folder()})
        EXPECT_TRUE(Among(kept, folder)) << std::string(folder.begin(), folder.end());
    EXPECT_FALSE(Among(kept, Removal_Links::Victim));
    // the Windows folder with all it holds
    const std::vector<Protected_Tree::Identity> trees = Protected_Tree::Protected_Trees();
    EXPECT_TRUE(Among(trees, Windows_Folder()));
    EXPECT_FALSE(Among(trees, Temp_Folder()));
}

// Whether a path lies in a folder is told by where it leads, not by how it is spelt: through
// a link, in another case, with ".." on the way, or to a file that is not there yet.
TEST_F(ProtectedTree, APathIsInAFolderWhereverItLeads)
{
    const std::wstring links = Removal_Links::Folder(), windows = Windows_Folder();
    const Protected_Tree::Identity windows_folder = Protected_Tree::Identify(windows);
    const Protected_Tree::Identity victim = Protected_Tree::Identify(Removal_Links::Victim);
    ASSERT_TRUE(windows_folder.known);
    ASSERT_TRUE(victim.known);
    struct Case {
        const Protected_Tree::Identity &folder;
        std::wstring path;
        bool inside;
    } cases[] = {
        {windows_folder, windows, true},
        {windows_folder, windows + L"\\system32\\kernel32.dll", true},
        {windows_folder, links + L"\\windows\\system32", true},
        {windows_folder, windows + L"\\missing\\file.txt", true},
        {windows_folder, windows + L"\\..\\" + windows.substr(3) + L"\\system32", true},
        {victim, L"c:\\HK-REMOVAL-VICTIM\\inner\\keep.txt", true},
        {victim, links + L"\\through\\inner", true},
        {victim, links + L"\\file_link.txt", true},
        {victim, links + L"\\plain", false},
        {windows_folder, links + L"\\through\\keep.txt", false},
        {windows_folder, Temp_Folder(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Protected_Tree::Is_Or_Holds(c.folder, c.path), c.inside) << std::string(c.path.begin(), c.path.end());
}

TEST_F(ProtectedTree, TheParentOfAPathIsTheFolderAboveIt)
{
    struct Case {
        const wchar_t *path, *parent;
    } cases[] = {
        {L"C:\\a\\b", L"C:\\a"},
        {L"C:\\a", L"C:\\"},
        {L"C:\\", L""},
        {L"\\\\server\\share\\a", L"\\\\server\\share"},
        {L"\\\\server\\share", L""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Protected_Tree::Parent_Of(c.path), c.parent) << c.path;
}

// A temporary folder is scanned whole only where it leads into a place for temporary files
// with no protected folder between: a link out of the user's TEMP counts as where it leads.
TEST_F(ProtectedTree, ATemporaryFolderIsScannedOnlyWhereItLeadsIntoATemporaryPlace)
{
    const std::wstring links = Removal_Links::Folder(), windows = Windows_Folder();
    struct Case {
        std::wstring folder;
        Folder_Refusal::Reason reason;
    } cases[] = {
        {links + L"\\plain", Folder_Refusal::NONE},
        {links + L"\\through", Folder_Refusal::NOT_TEMPORARY},
        {links + L"\\through\\inner", Folder_Refusal::NOT_TEMPORARY},
        {Removal_Links::Victim, Folder_Refusal::NOT_TEMPORARY},
        {links + L"\\windows\\system32", Folder_Refusal::IN_PROTECTED},
        {windows + L"\\system32", Folder_Refusal::IN_PROTECTED},
        {links + L"\\missing", Folder_Refusal::NOT_OPENED},
    };
    // the places and folders a plain call reads, read once: each call walks them all
    const std::vector<Protected_Tree::Identity> places = Protected_Tree::Temporary_Places();
    const std::vector<std::wstring> kept = Protected_Tree::Protected_Folders();
    ASSERT_TRUE(Among(places, Temp_Folder()));
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.folder.begin(), c.folder.end()));
        const Folder_Refusal refusal = Protected_Tree::Temporary_Folder_Refusal_Of(c.folder, places, kept);
        EXPECT_EQ(refusal.reason, c.reason);
        EXPECT_EQ(Protected_Tree::Refusal_Text(refusal).empty(), c.reason == Folder_Refusal::NONE);
    }
}
