// A list's rows kept in its file: they go out as its two columns and come back in front of
// the rows the list holds.
#include "AsLanguage_Manager.h"
#include "Test_Language.h"
#include "CCleanerPaths.h"
#include "CListFile.h"
#include "CStoredList.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

class StoredList : public testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, temp);
        path = std::wstring(temp) + L"hk_stored_list.xml";
        DeleteFileW(path.c_str());
    }
    void TearDown() override { DeleteFileW(path.c_str()); }
    void Add(const wchar_t *mask, const wchar_t *description) { list.Append({mask, description}); }

    CStoredList list;
    std::wstring path;
};

} // namespace

TEST_F(StoredList, RowsComeBackInFrontOfTheListsOwnRows)
{
    Add(L"*.log", L"Logs & <traces>");
    Add(L"*.été", L"");
    ASSERT_TRUE(list.Save(path));
    std::list<std::wstring> first, second;
    EXPECT_EQ(CListFile::Load(path, first, second), CListFile::Loaded::Whole);
    EXPECT_EQ(first, (std::list<std::wstring>{L"*.log", L"*.été"}));
    EXPECT_EQ(second, (std::list<std::wstring>{L"Logs & <traces>", L""}));

    list.Clear();
    Add(L"*.own", L"mine");
    list.Load(path);
    EXPECT_EQ(list.Column(0), (std::vector<std::wstring>{L"*.log", L"*.été", L"*.own"}));
    EXPECT_EQ(list.Column(1), (std::vector<std::wstring>{L"Logs & <traces>", L"", L"mine"}));
}

TEST_F(StoredList, AShortSecondColumnLeavesTheRestEmptyAndNoRowsDeleteTheFile)
{
    ASSERT_TRUE(CListFile::Save(path, {L"*.a", L"*.b", L"*.c"}, {L"first"}));
    list.Load(path);
    EXPECT_EQ(list.Column(0), (std::vector<std::wstring>{L"*.a", L"*.b", L"*.c"}));
    EXPECT_EQ(list.Column(1), (std::vector<std::wstring>{L"first", L"", L""}));
    // a second column longer than the first makes no rows
    ASSERT_TRUE(CListFile::Save(path, {L"*.a"}, {L"first", L"second"}));
    list.Clear();
    list.Load(path);
    EXPECT_EQ(list.Column(1), (std::vector<std::wstring>{L"first"}));

    list.Clear();
    EXPECT_TRUE(list.Save(path));
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(StoredList, TheStartTakesTheFilesOrTheDefaultsAndNeverLeavesTheExclusionsEmpty)
{
    CStoredList exclusions;
    const std::wstring exclusion_file = path + L".exclusions";
    Test_Language language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    std::list<DriveInfo> drives;
    drives.push_back({L"C:\\", L"", L"NTFS", DRIVE_FIXED, 0});

    // no files: the defaults
    DeleteFileW(exclusion_file.c_str());
    CStoredList::Init_Lists(list, exclusions, language, drives, path, exclusion_file);
    EXPECT_EQ(list.Size(), 13u);
    std::vector<std::wstring> paths = exclusions.Column(0);
    EXPECT_NE(std::find(paths.begin(), paths.end(), L"C:\\RECYCLER"), paths.end());

    // the files when they exist
    ASSERT_TRUE(CListFile::Save(path, {L"*.mine"}, {L"Mine"}));
    ASSERT_TRUE(CListFile::Save(exclusion_file, {L"D:\\Keep"}, {L"Folder"}));
    list.Clear();
    exclusions.Clear();
    CStoredList::Init_Lists(list, exclusions, language, drives, path, exclusion_file);
    EXPECT_EQ(list.Column(0), (std::vector<std::wstring>{L"*.mine"}));
    EXPECT_EQ(exclusions.Column(0), (std::vector<std::wstring>{L"D:\\Keep"}));

    // a damaged exclusion file: the Windows and Program Files folders stay excluded
    std::ofstream(std::filesystem::path(exclusion_file), std::ios::binary | std::ios::trunc) << "<?xml garbage";
    const std::wstring kept = CListFile::Kept_Path(exclusion_file);
    DeleteFileW(kept.c_str());
    list.Clear();
    exclusions.Clear();
    // the damaged file is kept beside, and the page is told where, once
    EXPECT_EQ(CStoredList::Init_Lists(list, exclusions, language, drives, path, exclusion_file),
              (std::vector<std::wstring>{kept}));
    list.Clear();
    exclusions.Clear();
    EXPECT_TRUE(CStoredList::Init_Lists(list, exclusions, language, drives, path, exclusion_file).empty());
    std::ifstream copy(std::filesystem::path(kept), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "<?xml garbage");
    copy.close();
    DeleteFileW(kept.c_str());
    wchar_t windows[MAX_PATH + 1] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    EXPECT_EQ(exclusions.Column(0),
              (std::vector<std::wstring>{
                  windows, CCleanerPaths::Get_Long_Path(CCleanerPaths::Get_Special_Folder(CSIDL_PROGRAM_FILES))}));
    EXPECT_EQ(exclusions.Column(1), (std::vector<std::wstring>{L"Folder", L"Folder"}));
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
        exclusions.Clear();
        CStoredList::Init_Lists(list, exclusions, language, drives, path, exclusion_file);
        DeleteFileW(kept.c_str());
        EXPECT_EQ(exclusions.Column(1), (std::vector<std::wstring>{c.folder, c.folder})) << c.language;
    }
    language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    DeleteFileW(exclusion_file.c_str());
}

TEST_F(StoredList, AMaskFileLosesEveryMaskThatMatchesNearlyEveryFile)
{
    CStoredList exclusions;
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
        list.Clear();
        exclusions.Clear();
        CStoredList::Init_Lists(list, exclusions, language, {}, path, exclusion_file);
        if (c.kept.empty())
            EXPECT_EQ(list.Size(), 13u);
        else
            EXPECT_EQ(list.Column(0), c.kept);
    }
    DeleteFileW(exclusion_file.c_str());
}

// A list file another program holds open without sharing (a scan, a sync, a profile copy)
// still holds the user's rows: its list stays empty rather than take defaults or the two
// fallback folders, it is named as unavailable, and no save writes over it, even once the
// other program lets go. The other list loads as usual.
TEST_F(StoredList, AListFileHeldOpenByAnotherProgramIsNeitherStoodInForNorSavedOver)
{
    Test_Language language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    std::list<DriveInfo> drives;
    drives.push_back({L"C:\\", L"", L"NTFS", DRIVE_FIXED, 0});
    const struct Case {
        const wchar_t *name;
        bool hold_masks;
    } cases[] = {{L"held masks", true}, {L"held exclusions", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        // paths of their own: a file once held is held for the rest of the run
        const std::wstring masks_file = path + L"." + c.name + L".masks";
        const std::wstring exclusions_file = path + L"." + c.name + L".exclusions";
        ASSERT_TRUE(CListFile::Save(masks_file, {L"*.mine", L"*.also"}, {L"Mine", L"Also"}));
        ASSERT_TRUE(CListFile::Save(exclusions_file, {L"D:\\Keep", L"D:\\Keep too"}, {L"Folder", L"Folder"}));
        const std::wstring held_file = c.hold_masks ? masks_file : exclusions_file;
        const std::string before = TestPaths::Read_File(held_file);
        HANDLE other = CreateFileW(held_file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                   nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);

        CStoredList masks, exclusions;
        std::vector<std::wstring> unavailable;
        EXPECT_TRUE(
            CStoredList::Init_Lists(masks, exclusions, language, drives, masks_file, exclusions_file, &unavailable)
                .empty());
        EXPECT_EQ(unavailable, (std::vector<std::wstring>{held_file}));
        CStoredList &held = c.hold_masks ? masks : exclusions;
        CStoredList &other_list = c.hold_masks ? exclusions : masks;
        EXPECT_EQ(held.Size(), 0u) << "something stands in for the user's rows";
        EXPECT_EQ(other_list.Size(), 2u);
        CloseHandle(other);

        // the close's save, with whatever the list holds then
        EXPECT_FALSE(held.Save(held_file));
        held.Set_Rows({{L"*.fallback", L""}});
        EXPECT_FALSE(held.Save(held_file));
        EXPECT_EQ(TestPaths::Read_File(held_file), before);
        EXPECT_FALSE(TestPaths::Exists(held_file + L".new"));
        EXPECT_TRUE(other_list.Save(c.hold_masks ? exclusions_file : masks_file));

        // read whole at a later start, it is the user's list again
        CStoredList masks_again, exclusions_again;
        unavailable.clear();
        CStoredList::Init_Lists(masks_again, exclusions_again, language, drives, masks_file, exclusions_file,
                                &unavailable);
        EXPECT_TRUE(unavailable.empty());
        EXPECT_EQ(masks_again.Column(0), (std::vector<std::wstring>{L"*.mine", L"*.also"}));
        EXPECT_EQ(exclusions_again.Column(0), (std::vector<std::wstring>{L"D:\\Keep", L"D:\\Keep too"}));
        EXPECT_TRUE(masks_again.Save(masks_file));
        DeleteFileW(masks_file.c_str());
        DeleteFileW(exclusions_file.c_str());
    }
}

// The start says which lists hold rows their files do not (a damaged file's rows, a mask
// dropped), and only those: defaults standing in for a missing file and a file read whole are
// not to be saved. The program's texts come in the language in use, the user's as written.
TEST_F(StoredList, TheStartTellsWhichListsTheirFilesDoNotHoldAndRetextsOnlyTheProgramsTexts)
{
    Test_Language language(AsLanguage_Manager::LANGUAGE_GERMAN);
    std::list<DriveInfo> drives;
    const std::wstring masks_file = path + L".unsaved.masks", exclusions_file = path + L".unsaved.exclusions";
    const std::string damaged = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n<boost_serialization";
    const struct Case {
        const char *name;
        bool masks_there, exclusions_there, broad, damaged_exclusions;
        bool masks_unsaved, exclusions_unsaved;
    } cases[] = {
        {"no files", false, false, false, false, false, false},
        {"both read whole", true, true, false, false, false, false},
        {"a mask dropped", true, true, true, false, true, false},
        {"damaged exclusions", true, true, false, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileW(masks_file.c_str());
        DeleteFileW(exclusions_file.c_str());
        DeleteFileW(CListFile::Kept_Path(exclusions_file).c_str());
        if (c.masks_there) {
            const std::wstring english = language.Get_String(77, AsLanguage_Manager::LANGUAGE_ENGLISH);
            std::list<std::wstring> column0 = {L"*.log", L"*.mine"}, column1 = {english, english + L"!"};
            if (c.broad) {
                column0.push_back(L"*.*");
                column1.push_back(L"");
            }
            ASSERT_TRUE(CListFile::Save(masks_file, column0, column1));
        }
        if (c.exclusions_there)
            ASSERT_TRUE(c.damaged_exclusions ? TestPaths::Write_File(exclusions_file, damaged)
                                             : CListFile::Save(exclusions_file, {L"D:\\Kept"}, {L"File"}));
        CStoredList masks, exclusions;
        CStoredList::Unsaved unsaved;
        unsaved.masks = unsaved.exclusions = true;
        CStoredList::Init_Lists(masks, exclusions, language, drives, masks_file, exclusions_file, nullptr, &unsaved);
        EXPECT_EQ(unsaved.masks, c.masks_unsaved);
        EXPECT_EQ(unsaved.exclusions, c.exclusions_unsaved);
        if (c.masks_there) {
            ASSERT_EQ(masks.Size(), 2u);
            EXPECT_EQ(masks.At(0).second, language.Get_String(77));
            EXPECT_EQ(masks.At(1).second, std::wstring(language.Get_String(77, AsLanguage_Manager::LANGUAGE_ENGLISH)) + L"!");
        }
        if (c.exclusions_there && !c.damaged_exclusions) {
            ASSERT_EQ(exclusions.Size(), 1u);
            EXPECT_EQ(exclusions.At(0).second, language.Get_String(57));
        }
    }
    DeleteFileW(masks_file.c_str());
    DeleteFileW(exclusions_file.c_str());
    DeleteFileW(CListFile::Kept_Path(exclusions_file).c_str());
}
