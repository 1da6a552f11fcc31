// A list's rows kept in its file: they go out as its two columns and come back in front of
// the rows the list holds.
#include "AsLanguage_Manager.h"
#include "Test_Language.h"
#include "CCleanerPaths.h"
#include "CListDigests.h"
#include "CListFile.h"
#include "CStoredList.h"
#include "Product_Settings.h"
#include "Recorded_Lists.h"
#include "Registry_Link.h"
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
        recorded.Track(path);
    }
    void TearDown() override { DeleteFileW(path.c_str()); }
    void Add(const wchar_t *mask, const wchar_t *description) { list.Append({mask, description}); }

    // the program's own saves; their digests go with the test
    Recorded_Lists recorded;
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
    ASSERT_TRUE(recorded.Save(path, {L"*.a", L"*.b", L"*.c"}, {L"first"}));
    list.Load(path);
    EXPECT_EQ(list.Column(0), (std::vector<std::wstring>{L"*.a", L"*.b", L"*.c"}));
    EXPECT_EQ(list.Column(1), (std::vector<std::wstring>{L"first", L"", L""}));
    // a second column longer than the first makes no rows
    ASSERT_TRUE(recorded.Save(path, {L"*.a"}, {L"first", L"second"}));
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
    ASSERT_TRUE(recorded.Save(path, {L"*.mine"}, {L"Mine"}));
    ASSERT_TRUE(recorded.Save(exclusion_file, {L"D:\\Keep"}, {L"Folder"}));
    list.Clear();
    exclusions.Clear();
    CStoredList::Init_Lists(list, exclusions, language, drives, path, exclusion_file);
    EXPECT_EQ(list.Column(0), (std::vector<std::wstring>{L"*.mine"}));
    EXPECT_EQ(exclusions.Column(0), (std::vector<std::wstring>{L"D:\\Keep"}));

    // a damaged exclusion file (the program's, as its digest says): the Windows and Program
    // Files folders stay excluded
    std::ofstream(std::filesystem::path(exclusion_file), std::ios::binary | std::ios::trunc) << "<?xml garbage";
    ASSERT_TRUE(recorded.Record(exclusion_file));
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
        ASSERT_TRUE(recorded.Record(exclusion_file));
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
    ASSERT_TRUE(recorded.Save(exclusion_file, {L"D:\\Keep"}, {L"Folder"}));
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
        ASSERT_TRUE(recorded.Save(path, c.stored, {}));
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
        ASSERT_TRUE(recorded.Save(masks_file, {L"*.mine", L"*.also"}, {L"Mine", L"Also"}));
        ASSERT_TRUE(recorded.Save(exclusions_file, {L"D:\\Keep", L"D:\\Keep too"}, {L"Folder", L"Folder"}));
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
            ASSERT_TRUE(recorded.Save(masks_file, column0, column1));
        }
        if (c.exclusions_there)
            ASSERT_TRUE(c.damaged_exclusions
                            ? TestPaths::Write_File(exclusions_file, damaged) && recorded.Record(exclusions_file)
                            : recorded.Save(exclusions_file, {L"D:\\Kept"}, {L"File"}));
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

namespace {

File_Digest::Digest Digest_Of(const std::wstring &path)
{
    File_Digest::Digest digest{};
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        File_Digest::Sha256(file, digest);
        CloseHandle(file);
    }
    return digest;
}

// the list digests' key below the user's own product key, where every program of the user writes
const std::wstring User_Digests = std::wstring(Product_Settings::Key) + L"\\" + Product_Settings::List_Digests;

} // namespace

// A list file that another program wrote (a user's program writing "*e" and "*.dll" into the
// masks, or taking a folder out of the exclusions), one an earlier version saved without a
// digest, and one whose digest stands only in the user's own key, are not read: the defaults
// stand in, each file is kept aside for the user to be told where, and the close is to save
// the defaults over it. The program's own save of the list is read again at the next start.
TEST_F(StoredList, AListFileTheProgramDidNotSaveIsNotReadAndItsOwnSaveIsReadAgain)
{
    Test_Language language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    std::list<DriveInfo> drives;
    drives.push_back({L"C:\\", L"", L"NTFS", DRIVE_FIXED, 0});
    const std::wstring masks_file = path + L".masks", exclusions_file = path + L".exclusions";
    const std::list<std::wstring> own_masks = {L"*.mine"}, own_exclusions = {L"D:\\Keep", L"D:\\Mine"};
    enum class Writer { Other_Program, Earlier_Version, Other_Program_Digest_In_User_Key };
    const struct Case {
        const char *name;
        bool masks;
        Writer writer;
    } cases[] = {
        {"masks another program wrote", true, Writer::Other_Program},
        {"masks an earlier version saved", true, Writer::Earlier_Version},
        {"masks with their digest in the user's key", true, Writer::Other_Program_Digest_In_User_Key},
        {"exclusions another program wrote", false, Writer::Other_Program},
        {"exclusions an earlier version saved", false, Writer::Earlier_Version},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring file = c.masks ? masks_file : exclusions_file;
        const std::wstring kept = CListFile::Unrecorded_Path(file);
        DeleteFileW(kept.c_str());
        ASSERT_TRUE(recorded.Save(masks_file, own_masks, {L"Mine"}));
        ASSERT_TRUE(recorded.Save(exclusions_file, own_exclusions, {L"Folder", L"Folder"}));
        if (c.writer == Writer::Earlier_Version)
            CListDigests::Forget(file);
        // a plain write of the list's format, by no save of the program's
        ASSERT_TRUE(c.masks ? CListFile::Save(file, {L"*e", L"*.dll"}, {L"", L""})
                            : CListFile::Save(file, {L"D:\\Keep"}, {L"Folder"}));
        if (c.writer == Writer::Other_Program_Digest_In_User_Key) {
            const File_Digest::Digest digest = Digest_Of(file);
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, User_Digests.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                      &key, nullptr),
                      ERROR_SUCCESS);
            RegSetValueExW(key, CListDigests::Name_Of(file).c_str(), 0, REG_BINARY, digest.data(),
                           static_cast<DWORD>(digest.size()));
            RegCloseKey(key);
        }
        const std::string written = TestPaths::Read_File(file);

        CStoredList masks, exclusions;
        std::vector<std::wstring> unavailable, unrecorded;
        CStoredList::Unsaved unsaved;
        CStoredList::Init_Lists(masks, exclusions, language, drives, masks_file, exclusions_file, &unavailable, &unsaved,
                                &unrecorded);
        RegDeleteTreeW(HKEY_CURRENT_USER, User_Digests.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, User_Digests.c_str());
        EXPECT_TRUE(unavailable.empty());
        EXPECT_EQ(unrecorded, (std::vector<std::wstring>{kept}));
        EXPECT_EQ(TestPaths::Read_File(kept), written) << "the file is kept as it was";
        if (c.masks) {
            EXPECT_EQ(masks.Rows(), CCleanerLists::Default_Masks(language));
            EXPECT_EQ(exclusions.Column(0), std::vector<std::wstring>(own_exclusions.begin(), own_exclusions.end()));
            EXPECT_TRUE(unsaved.masks);
            EXPECT_FALSE(unsaved.exclusions);
        } else {
            EXPECT_EQ(exclusions.Rows(), CCleanerLists::Default_Exclusions(drives));
            EXPECT_EQ(masks.Column(0), std::vector<std::wstring>(own_masks.begin(), own_masks.end()));
            EXPECT_TRUE(unsaved.exclusions);
            EXPECT_FALSE(unsaved.masks);
        }

        // the program's own save (the close's, or an edit's) is its list from then on
        CStoredList &list = c.masks ? masks : exclusions;
        list.Insert(0, {c.masks ? L"*.added" : L"D:\\Added", L""});
        ASSERT_TRUE(list.Save(file));
        CStoredList masks_again, exclusions_again;
        unrecorded.clear();
        CStoredList::Init_Lists(masks_again, exclusions_again, language, drives, masks_file, exclusions_file, nullptr,
                                nullptr, &unrecorded);
        EXPECT_TRUE(unrecorded.empty());
        EXPECT_EQ((c.masks ? masks_again : exclusions_again).Column(0), list.Column(0));
        DeleteFileW(kept.c_str());
    }
    DeleteFileW(masks_file.c_str());
    DeleteFileW(exclusions_file.c_str());
}

// Where the digest cannot be recorded (here the machine's key is a link that leads into the
// user's own key, as an installer may leave one), the list is saved all the same, nothing is
// written through the link, and the next start does not read the file: it fails closed.
TEST_F(StoredList, AListWhoseDigestCannotBeRecordedIsSavedButNotReadAgain)
{
    Test_Language language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    const std::wstring masks_file = path + L".link.masks", exclusions_file = path + L".link.exclusions";
    const std::wstring machine_key = CListDigests::Key_Path();
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, machine_key.c_str());
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, machine_key.c_str(), KEY_WOW64_64KEY, 0);
    HKEY product = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, Product_Settings::Key, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                              nullptr, &product, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(product);
    HKEY target = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, User_Digests.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &target,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(target);
    ASSERT_TRUE(Registry_Link::Plant_Native(HKEY_LOCAL_MACHINE, machine_key,
                                            Registry_Link::Native_User_Path(User_Digests)));

    CStoredList masks;
    masks.Set_Rows({{L"*.mine", L"Mine"}});
    recorded.Track(masks_file);
    EXPECT_TRUE(masks.Save(masks_file));
    std::list<std::wstring> column0, column1;
    EXPECT_EQ(CListFile::Load(masks_file, column0, column1), CListFile::Loaded::Whole) << "saved all the same";
    EXPECT_EQ(column0, (std::list<std::wstring>{L"*.mine"}));
    HKEY user = nullptr;
    DWORD values = 99;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, User_Digests.c_str(), 0, KEY_QUERY_VALUE, &user), ERROR_SUCCESS);
    RegQueryInfoKeyW(user, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(user);
    EXPECT_EQ(values, 0u) << "written through the link";

    CStoredList masks_again, exclusions;
    std::vector<std::wstring> unrecorded;
    CStoredList::Init_Lists(masks_again, exclusions, language, {}, masks_file, exclusions_file, nullptr, nullptr,
                            &unrecorded);
    Registry_Link::Remove(machine_key, HKEY_LOCAL_MACHINE);
    RegDeleteTreeW(HKEY_CURRENT_USER, User_Digests.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, User_Digests.c_str());
    EXPECT_EQ(unrecorded, (std::vector<std::wstring>{CListFile::Unrecorded_Path(masks_file)}));
    EXPECT_EQ(masks_again.Rows(), CCleanerLists::Default_Masks(language));
    DeleteFileW(CListFile::Unrecorded_Path(masks_file).c_str());
    DeleteFileW(masks_file.c_str());
}

// A list file is hashed and read through one handle that nobody may write through meanwhile:
// while another program holds it open to write (sharing everything), it is not read, as a
// file held open is not, however its digest stands; once let go it is read again.
TEST_F(StoredList, AListFileAnotherProgramHoldsOpenToWriteIsNotReadWhateverItsDigest)
{
    const std::wstring file = path + L".writer";
    ASSERT_TRUE(recorded.Save(file, {L"*.mine"}, {L"Mine"}));
    HANDLE writer = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    std::list<std::wstring> column0, column1;
    EXPECT_EQ(CListDigests::Load(file, column0, column1), CListFile::Loaded::Refused);
    EXPECT_TRUE(column0.empty());
    CloseHandle(writer);
    EXPECT_EQ(CListDigests::Load(file, column0, column1), CListFile::Loaded::Whole);
    EXPECT_EQ(column0, (std::list<std::wstring>{L"*.mine"}));
    DeleteFileW(file.c_str());
}
