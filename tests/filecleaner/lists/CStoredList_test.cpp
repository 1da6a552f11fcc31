// A styled list kept in its file: the rows go out through the column buffers and come back
// in front of the rows the list holds.
#include "AsLanguage_Manager.h"
#include "Test_Language.h"
#include "CCleanerPaths.h"
#include "CListFile.h"
#include "CStoredList.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

class StoredList : public testing::Test {
protected:
    void SetUp() override
    {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&controls);
        window = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_POPUP | LVS_REPORT, 0, 0, 300, 200, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(list.SubclassWindow(window));
        list.InsertColumn(0, L"File Mask", LVCFMT_LEFT, 120);
        list.InsertColumn(1, L"Description", LVCFMT_LEFT, 150);
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, temp);
        path = std::wstring(temp) + L"hk_stored_list.xml";
        DeleteFileW(path.c_str());
    }
    void TearDown() override
    {
        list.DestroyWindow();
        DeleteFileW(path.c_str());
    }
    void Add(const wchar_t *mask, const wchar_t *description)
    {
        int row = list.GetItemCount();
        list.InsertItem(row, mask);
        list.SetItemText(row, 1, description);
    }

    static bool Make_Exclusions_List(CListCtrlStyled &exclusions)
    {
        HWND second = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_POPUP | LVS_REPORT, 0, 0, 300, 200, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
        if (!exclusions.SubclassWindow(second))
            return false;
        exclusions.InsertColumn(0, L"File/Path", LVCFMT_LEFT, 120);
        exclusions.InsertColumn(1, L"Attribute", LVCFMT_LEFT, 80);
        return true;
    }

    HWND window = nullptr;
    CListCtrlStyled list;
    std::wstring path;
};

} // namespace

TEST_F(StoredList, RowsComeBackInFrontOfTheListsOwnRows)
{
    Add(L"*.log", L"Logs & <traces>");
    Add(L"*.été", L"");
    ASSERT_TRUE(CStoredList::Save(list, path));
    EXPECT_TRUE(list.m_columnBuffer1.empty());

    list.DeleteAllItems();
    Add(L"*.own", L"mine");
    CStoredList::Load(list, path);
    EXPECT_EQ(CStoredList::Column(list, 0), (std::vector<std::wstring>{L"*.log", L"*.été", L"*.own"}));
    EXPECT_EQ(CStoredList::Column(list, 1), (std::vector<std::wstring>{L"Logs & <traces>", L"", L"mine"}));
}

TEST_F(StoredList, AShortSecondColumnLeavesTheRestEmptyAndNoRowsDeleteTheFile)
{
    ASSERT_TRUE(CListFile::Save(path, {L"*.a", L"*.b", L"*.c"}, {L"first"}));
    CStoredList::Load(list, path);
    EXPECT_EQ(CStoredList::Column(list, 0), (std::vector<std::wstring>{L"*.a", L"*.b", L"*.c"}));
    EXPECT_EQ(CStoredList::Column(list, 1), (std::vector<std::wstring>{L"first", L"", L""}));

    list.DeleteAllItems();
    EXPECT_TRUE(CStoredList::Save(list, path));
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(StoredList, TheStartTakesTheFilesOrTheDefaultsAndNeverLeavesTheExclusionsEmpty)
{
    CListCtrlStyled exclusions;
    ASSERT_TRUE(Make_Exclusions_List(exclusions));
    const std::wstring exclusion_file = path + L".exclusions";
    Test_Language language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    std::list<DriveInfo> drives;
    drives.push_back({L"C:\\", L"", L"NTFS", DRIVE_FIXED, 0});

    // no files: the defaults
    DeleteFileW(exclusion_file.c_str());
    CStoredList::Init_Lists(list, exclusions, language, drives, path, exclusion_file);
    EXPECT_EQ(list.GetItemCount(), 13);
    std::vector<std::wstring> paths = CStoredList::Column(exclusions, 0);
    EXPECT_NE(std::find(paths.begin(), paths.end(), L"C:\\RECYCLER"), paths.end());

    // the files when they exist
    ASSERT_TRUE(CListFile::Save(path, {L"*.mine"}, {L"Mine"}));
    ASSERT_TRUE(CListFile::Save(exclusion_file, {L"D:\\Keep"}, {L"Folder"}));
    list.DeleteAllItems();
    exclusions.DeleteAllItems();
    CStoredList::Init_Lists(list, exclusions, language, drives, path, exclusion_file);
    EXPECT_EQ(CStoredList::Column(list, 0), (std::vector<std::wstring>{L"*.mine"}));
    EXPECT_EQ(CStoredList::Column(exclusions, 0), (std::vector<std::wstring>{L"D:\\Keep"}));

    // a damaged exclusion file: the Windows and Program Files folders stay excluded
    std::ofstream(std::filesystem::path(exclusion_file), std::ios::binary | std::ios::trunc) << "<?xml garbage";
    const std::wstring kept = CListFile::Kept_Path(exclusion_file);
    DeleteFileW(kept.c_str());
    list.DeleteAllItems();
    exclusions.DeleteAllItems();
    // the damaged file is kept beside, and the page is told where, once
    EXPECT_EQ(CStoredList::Init_Lists(list, exclusions, language, drives, path, exclusion_file),
              (std::vector<std::wstring>{kept}));
    list.DeleteAllItems();
    exclusions.DeleteAllItems();
    EXPECT_TRUE(CStoredList::Init_Lists(list, exclusions, language, drives, path, exclusion_file).empty());
    std::ifstream copy(std::filesystem::path(kept), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "<?xml garbage");
    copy.close();
    DeleteFileW(kept.c_str());
    wchar_t windows[MAX_PATH + 1] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    EXPECT_EQ(CStoredList::Column(exclusions, 0),
              (std::vector<std::wstring>{
                  windows, CCleanerPaths::Get_Long_Path(CCleanerPaths::Get_Special_Folder(CSIDL_PROGRAM_FILES))}));
    EXPECT_EQ(CStoredList::Column(exclusions, 1), (std::vector<std::wstring>{L"Folder", L"Folder"}));
    // their type is the user's language's
    struct Case {
        int language;
        const wchar_t *folder;
    } cases[] = {{AsLanguage_Manager::LANGUAGE_FRENCH, L"Dossier"},
                 {AsLanguage_Manager::LANGUAGE_GERMAN, L"Ordner"},
                 {AsLanguage_Manager::LANGUAGE_ITALIAN, L"Cartella"}};
    for (const Case &c : cases) {
        language.Set_Language(c.language);
        std::ofstream(std::filesystem::path(exclusion_file), std::ios::binary | std::ios::trunc) << "<?xml garbage";
        exclusions.DeleteAllItems();
        CStoredList::Init_Lists(list, exclusions, language, drives, path, exclusion_file);
        DeleteFileW(kept.c_str());
        EXPECT_EQ(CStoredList::Column(exclusions, 1), (std::vector<std::wstring>{c.folder, c.folder})) << c.language;
    }
    language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    exclusions.DestroyWindow();
    DeleteFileW(exclusion_file.c_str());
}

TEST_F(StoredList, AMaskFileLosesEveryMaskThatMatchesNearlyEveryFile)
{
    CListCtrlStyled exclusions;
    ASSERT_TRUE(Make_Exclusions_List(exclusions));
    const std::wstring exclusion_file = path + L".exclusions";
    ASSERT_TRUE(CListFile::Save(exclusion_file, {L"D:\\Keep"}, {L"Folder"}));
    Test_Language language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    struct Case {
        std::list<std::wstring> stored;
        std::vector<std::wstring> kept;
    } cases[] = {
        {{L"*", L"*.log", L"*.*", L"?*", L"*.?", L"..", L"a*", L"*.?x"}, {L"*.log", L"a*", L"*.?x"}},
        // nothing but such masks: the defaults
        {{L"*.*", L"*"}, {}},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(CListFile::Save(path, c.stored, {}));
        list.DeleteAllItems();
        exclusions.DeleteAllItems();
        CStoredList::Init_Lists(list, exclusions, language, {}, path, exclusion_file);
        if (c.kept.empty())
            EXPECT_EQ(list.GetItemCount(), 13);
        else
            EXPECT_EQ(CStoredList::Column(list, 0), c.kept);
    }
    exclusions.DestroyWindow();
    DeleteFileW(exclusion_file.c_str());
}
