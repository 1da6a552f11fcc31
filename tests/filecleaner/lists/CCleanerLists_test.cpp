/*
 * Checks the rules of the mask and exclusion lists: the rows they start with, where they are
 * stored, when an entry counts as listed, what may not be removed and how descriptions follow the
 * language. A row pairs a mask or path with its description. Some tests use only rows built in
 * place; those about system folders ask Windows for the real paths, so their expected values vary
 * with the machine. The last test turns to Protected_Tree and needs a real folder tree, which it
 * builds and removes itself.
 */
#include "AsLanguage_Manager.h"
#include "Test_Language.h"
#include "CCleanerLists.h"
#include "CCleanerPaths.h"
#include "Protected_Tree.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include <algorithm>

namespace {

std::vector<std::wstring> Column0(const std::vector<CCleanerLists::Row> &rows)
{
    std::vector<std::wstring> texts;
    for (const CCleanerLists::Row &row : rows)
        texts.push_back(row.first);
    return texts;
}

} // namespace

TEST(CCleanerLists, DefaultMasksAreTheThirteenInOrderWithTheirDescriptions)
{
    Test_Language language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    const std::vector<CCleanerLists::Row> rows = CCleanerLists::Default_Masks(language);
    EXPECT_EQ(Column0(rows), (std::vector<std::wstring>{L"*.log", L"*.temp", L"*.tmp", L"*.swp", L"*.prv", L"*.old",
                                                        L"*.dmp", L"*.db$", L"*.chk", L"*.$$$", L"*.___", L"*.---",
                                                        L"*.--"}));
    // The descriptions are consecutive strings in mask order: *.log has 77, *.tmp 79 and *.-- 89.
    // The retexting test below relies on the same numbers, so a mask put in the middle would shift
    // both.
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].second, language.Get_String(77 + static_cast<int>(i)));
}

TEST(CCleanerLists, DefaultExclusionsHoldBothProgramFoldersAndEachFixedDrivesBins)
{
    std::list<DriveInfo> drives;
    // Only C: and F: may yield recycle bin rows: D: is no fixed disk, and E: is fixed but carries
    // an error.
    drives.push_back({L"C:\\", L"", L"NTFS", DRIVE_FIXED, 0});
    drives.push_back({L"D:\\", L"", L"", DRIVE_CDROM, 0});
    drives.push_back({L"E:\\", L"", L"", DRIVE_FIXED, ERROR_NOT_READY});
    drives.push_back({L"F:\\", L"", L"NTFS", DRIVE_FIXED, 0});
    const std::vector<CCleanerLists::Row> rows = CCleanerLists::Default_Exclusions(drives);
    const std::vector<std::wstring> paths = Column0(rows);

    wchar_t windows[MAX_PATH + 1] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    wchar_t module[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring module_folder = module;
    // Cuts the executable's name and the backslash before it, which leaves the folder the test
    // runs from.
    module_folder.resize(module_folder.find_last_of(L'\\'));
    const std::wstring program_files =
        CCleanerPaths::Get_Long_Path(CCleanerPaths::Get_Special_Folder(CSIDL_PROGRAM_FILES));
    const std::wstring program_files_x86 =
        CCleanerPaths::Get_Long_Path(CCleanerPaths::Get_Special_Folder(CSIDL_PROGRAM_FILESX86));
    // Were both folders the same, as in a 32-bit process on 64-bit Windows, the third and ninth
    // rows could not be told apart and a mix-up would go unnoticed.
    ASSERT_NE(program_files, program_files_x86);

    // Must stop the test when rows are lacking, because paths.begin() + 9 below would otherwise
    // run past the end.
    ASSERT_GE(paths.size(), 9u);
    const std::vector<std::wstring> expected = {
        windows,
        module_folder,
        program_files,
        CCleanerPaths::Get_Long_Path(CCleanerPaths::Get_Special_Folder(CSIDL_APPDATA)) + L"\\Vornex PC Utilities",
        L"C:\\RECYCLER",
        L"C:\\$Recycle.Bin",
        L"F:\\RECYCLER",
        L"F:\\$Recycle.Bin",
        program_files_x86,
    };
    // Only the first nine rows are fixed in place and order; more may follow them.
    EXPECT_EQ(std::vector<std::wstring>(paths.begin(), paths.begin() + 9), expected);
    EXPECT_NE(std::find(paths.begin(), paths.end(), L"C:\\Program Files (x86)"), paths.end());
    for (const CCleanerLists::Row &row : rows)
        EXPECT_TRUE(row.second.empty()) << std::string(row.first.begin(), row.first.end());
}

TEST(CCleanerLists, ListFilesLieInTheProgramsDataFolder)
{
    const std::wstring folder = CCleanerPaths::Get_Special_Folder(CSIDL_APPDATA) + L"\\Quillmark\\Quillmark Hivekeeper";
    EXPECT_EQ(CCleanerLists::Get_List_File_Path(CCleanerLists::LIST_FILE_RESULTS), folder + L"\\ScanResults.xml");
    EXPECT_EQ(CCleanerLists::Get_List_File_Path(CCleanerLists::LIST_FILE_EXCLUSIONS), folder + L"\\Exclusion.xml");
    EXPECT_EQ(CCleanerLists::Get_List_File_Path(CCleanerLists::LIST_FILE_MASKS), folder + L"\\Mask.xml");
    // A number that stands for no list file gives the bare folder, without a trailing backslash.
    EXPECT_EQ(CCleanerLists::Get_List_File_Path(7), folder);
    EXPECT_NE(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST(CCleanerLists, AMaskIsListedWhenARowBeginsWithItInAnyCase)
{
    // The comparison runs one way: *.t is listed because *.tmp begins with it, while *.TMPX is
    // longer than any row it could match and is not.
    const std::vector<std::wstring> masks = {L"*.log", L"*.tmp"};
    struct Case {
        const wchar_t *mask;
        bool listed;
    } cases[] = {
        {L"*.t", true}, {L"*.TMP", true}, {L"*.tmp", true}, {L"*.TMPX", false}, {L"*.lo", true}, {L"*.bak", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CCleanerLists::Mask_Listed(masks, c.mask), c.listed) << std::wstring(c.mask).size();
}

// Unlike masks, paths must match over their whole length, so neither the parent of a listed folder
// nor a folder below it counts as listed.
TEST(CCleanerLists, AnExclusionIsListedOnlyWhenARowEqualsItInAnyCase)
{
    const std::vector<std::wstring> paths = {L"C:\\Data\\Keep", L"C:\\file.txt"};
    EXPECT_TRUE(CCleanerLists::Exclusion_Listed(paths, L"c:\\DATA\\keep"));
    EXPECT_TRUE(CCleanerLists::Exclusion_Listed(paths, L"C:\\FILE.TXT"));
    EXPECT_FALSE(CCleanerLists::Exclusion_Listed(paths, L"C:\\Data"));
    EXPECT_FALSE(CCleanerLists::Exclusion_Listed(paths, L"C:\\Data\\Keep\\Sub"));
}

TEST(CCleanerLists, WindowsProgramAndSiblingFoldersCannotBeRemovedInAnySpelling)
{
    wchar_t windows[MAX_PATH + 1] = {};
    ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    const std::wstring program_files = CCleanerPaths::Get_Special_Folder(CSIDL_PROGRAM_FILES);
    const std::wstring program_files_x86 = CCleanerPaths::Get_Special_Folder(CSIDL_PROGRAM_FILESX86);
    const std::wstring app_data = CCleanerPaths::Get_Special_Folder(CSIDL_APPDATA);
    // a user's own folders whose names hold the words the protected rows hold
    const std::wstring notes = app_data + L"\\My windows notes";
    const std::wstring files = app_data + L"\\Program Files of mine";
    const std::wstring vendor = app_data + L"\\vornex backups";
    // The folders exist while the cases run, so a "not protected" answer for them cannot be owed
    // to a missing path.
    for (const std::wstring &folder : {notes, files, vendor})
        CreateDirectoryW(folder.c_str(), nullptr);
    // Gives the 8.3 form, such as PROGRA~1, where the volume keeps short names; elsewhere the long
    // path comes back and the case merely repeats the one before.
    wchar_t short_name[MAX_PATH + 1] = {};
    GetShortPathNameW(program_files.c_str(), short_name, MAX_PATH);
    std::wstring upper = windows;
    CharUpperBuffW(&upper[0], static_cast<DWORD>(upper.size()));
    // Protection covers the folder itself in whatever spelling, not what lies below it:
    // system32\.. leads back to Windows and is protected, System32 is not. The recycle bins are
    // default exclusions too, yet may be removed.
    struct Case {
        std::wstring path;
        bool is_protected;
    } cases[] = {
        {windows, true},
        {upper, true},
        {std::wstring(windows) + L"\\.", true},
        {std::wstring(windows) + L"\\system32\\..", true},
        {program_files, true},
        {short_name, true},
        {program_files_x86, true},
        {app_data + L"\\Vornex PC Utilities", true},
        {std::wstring(windows) + L"\\System32", false},
        {notes, false},
        {files, false},
        {vendor, false},
        {L"C:\\RECYCLER", false},
        {L"C:\\$Recycle.Bin", false},
        {L"D:\\Data\\file.txt", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CCleanerLists::Is_Protected_Exclusion(c.path), c.is_protected) << c.path;
    // RemoveDirectoryW deletes only empty folders, so a folder of the same name that already held
    // files survives the test.
    for (const std::wstring &folder : {notes, files, vendor})
        RemoveDirectoryW(folder.c_str());
}

TEST(CCleanerLists, RemovingMasksAlwaysLeavesOneRow)
{
    // The number removed is the selection, but at most rows - 1; stopped tells that the limit cut
    // it. With 5 of 5 selected 4 go and stopped is true, with 2 of 5 both go and it is false.
    struct Case {
        int rows, selected, removed;
        bool stopped;
    } cases[] = {
        {5, 2, 2, false}, {5, 5, 4, true}, {3, 2, 2, false}, {2, 2, 1, true}, {1, 1, 0, true}, {4, 0, 0, false},
    };
    for (const Case &c : cases) {
        // Starts as the opposite of the expected value, so a call that never sets it fails.
        bool stopped = !c.stopped;
        EXPECT_EQ(CCleanerLists::Masks_To_Remove(c.rows, c.selected, stopped), c.removed) << c.rows << "/" << c.selected;
        EXPECT_EQ(stopped, c.stopped) << c.rows << "/" << c.selected;
    }
}

// The program's own descriptions follow the language, whichever language a list was saved
// in; a description the user wrote stays as written, on a known mask too.
TEST(CCleanerLists, RetextingFollowsTheCurrentLanguage)
{
    // Italian is the current language, while the saved texts below are French, German and English,
    // so a replaced description differs from the one it had by language alone.
    Test_Language language(AsLanguage_Manager::LANGUAGE_ITALIAN);
    const int french = AsLanguage_Manager::LANGUAGE_FRENCH, german = AsLanguage_Manager::LANGUAGE_GERMAN,
              english = AsLanguage_Manager::LANGUAGE_ENGLISH;
    std::vector<CCleanerLists::Row> masks = {
        {L"*.LOGX", language.Get_String(77, english)}, // the program gave it to a mask that begins with *.log
        {L"*.log", L"mine"},
        {L"*.tmp", language.Get_String(79, french)},
        {L"*.---", language.Get_String(88, german)},
        {L"*.--", language.Get_String(89, english)},
        {L"*.~*", L""},
        {L"*.bak", L"b"},
        {L"*.old", language.Get_String(79, french)}, // another mask's description: the user's
        {L"*.oldx", L""},                              // no description of its own: as written
        {L"*.chk", language.Get_String(85, german) + std::wstring(L" ")},
    };
    // A text is replaced when it equals the mask's own description in one of the languages,
    // compared exactly: the added space makes the *.chk text the user's. *.--- also begins with
    // *.--, yet must get 88 and not 89. An empty text is filled for *.~*, with string 90, but
    // stays empty for *.oldx.
    CCleanerLists::Retext_Masks(masks, language);
    const std::vector<std::wstring> expected = {
        language.Get_String(77), L"mine", language.Get_String(79), language.Get_String(88), language.Get_String(89),
        language.Get_String(90), L"b", language.Get_String(79, french), L"",
        language.Get_String(85, german) + std::wstring(L" "),
    };
    ASSERT_EQ(masks.size(), expected.size());
    for (std::size_t row = 0; row < masks.size(); ++row)
        EXPECT_EQ(masks[row].second, expected[row]) << row;

    // Exclusions are recognised by their description alone, strings 57 and 58, so the paths can be
    // any text. An empty description stays empty here.
    std::vector<CCleanerLists::Row> exclusions = {
        {L"a", language.Get_String(57, AsLanguage_Manager::LANGUAGE_FRENCH)},
        {L"b", language.Get_String(58, AsLanguage_Manager::LANGUAGE_GERMAN)},
        {L"c", L""},
        {L"d", L"Something"},
    };
    CCleanerLists::Retext_Exclusions(exclusions, language);
    EXPECT_EQ(exclusions[0].second, language.Get_String(57));
    EXPECT_EQ(exclusions[1].second, language.Get_String(58));
    EXPECT_EQ(exclusions[2].second, L"");
    EXPECT_EQ(exclusions[3].second, L"Something");
}

TEST(CProtectedFolders, ATemporaryFolderMayNeitherLieBelowNorHoldAProtectedOne)
{
    // a place meant for temporary files, with folders a program keeps in it
    wchar_t temp[MAX_PATH + 1] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    // GetTempPathW ends its path with a backslash, so the name is appended directly.
    const std::wstring place = std::wstring(temp) + L"hk-protected-tree";
    // Parents come before their children, since each call makes one level; the empty entry makes
    // the place itself.
    for (const wchar_t *below : {L"", L"\\kept", L"\\kept\\inner", L"\\plain", L"\\plain\\sub", L"\\holder",
                                 L"\\holder\\kept"})
        CreateDirectoryW((place + below).c_str(), nullptr);
    const std::vector<Protected_Tree::Identity> places = {Protected_Tree::Identify(place)};
    const std::vector<std::wstring> kept = {place + L"\\kept", place + L"\\holder\\kept"};
    // A folder is scanned only if it lies within one of the places and is not a kept folder, below
    // one or above one. std::wstring(temp, 3) takes the drive root, such as C:\, to form a path
    // outside the place.
    struct Case {
        std::wstring folder;
        bool scanned;
    } cases[] = {
        {place, false},                  // holds them
        {place + L"\\plain", true},
        {place + L"\\plain\\sub", true},
        {place + L"\\kept", false},      // is one
        {place + L"\\kept\\inner", false}, // lies below one
        {place + L"\\holder", false},    // holds one
        {std::wstring(temp, 3) + L"Windows", false}, // outside the place
    };
    // The refusal comes back as text, and an empty one means the folder may be scanned.
    for (const Case &c : cases)
        EXPECT_EQ(Protected_Tree::Temporary_Folder_Refusal(c.folder, places, kept).empty(), c.scanned) << c.folder;
    // The reverse of the creation order, because a folder that still holds another cannot be
    // removed.
    for (const wchar_t *below : {L"\\holder\\kept", L"\\holder", L"\\plain\\sub", L"\\plain", L"\\kept\\inner",
                                 L"\\kept", L""})
        RemoveDirectoryW((place + below).c_str());
}
