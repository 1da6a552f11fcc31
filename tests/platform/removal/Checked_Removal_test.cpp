/*
 * Tests that a removal takes only the entry its path names as it stands, and only if that entry is
 * of the kind asked and still the file that was listed. Two routes are driven: the single call
 * Remove, and a Folder_Remover, which may be given a list by Hold and is then asked file by file
 * through Remove_File. The tests work in a scratch folder, or on planted links that lead to a
 * victim shared by them all. Most answers are checked against the disk too, so a right Outcome
 * with a wrong effect still fails.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "Checked_Removal.h"
#include "Removal_Links.h"
#include "TestPaths.h"

using Checked_Removal::Kind;
using Checked_Removal::Outcome;

namespace {
// Because TearDown checks the victim, every test here also proves that it removed nothing through
// the planted links, even one that never names them.
class CheckedRemoval : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure inside a helper leaves only the helper, so this wrapper is what stops
        // SetUp when the links are not in place.
        ASSERT_NO_FATAL_FAILURE(Removal_Links::Expect_Planted());
        folder = TestPaths::Make_Scratch_Folder(L"checked-removal");
    }
    void TearDown() override
    {
        TestPaths::Remove_Tree(folder);
        // Checked after the scratch folder is gone, so the tidying itself is covered as well.
        Removal_Links::Expect_Victim_Whole();
    }
    // The name may lead into a subfolder, as "second\\c.tmp" does, which its test makes first. A
    // failed write is an EXPECT because ASSERT cannot be used in a function that returns a value.
    std::wstring Plant_File(const std::wstring &name, const std::string &bytes = "x")
    {
        const std::wstring path = folder + L"\\" + name;
        EXPECT_TRUE(TestPaths::Write_File(path, bytes));
        return path;
    }
    // Reads what tells one file from another under the same name: the volume's serial number and
    // the file's index on it. The handle is closed before returning, so it cannot stand in the way
    // of a later removal. Opened without flags, a link would be followed and a folder refused, so
    // this is for plain files.
    static Checked_Removal::File_Identity Identity_Of(const std::wstring &path)
    {
        Checked_Removal::File_Identity identity;
        HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        BY_HANDLE_FILE_INFORMATION information = {};
        EXPECT_TRUE(GetFileInformationByHandle(file, &information));
        CloseHandle(file);
        identity.serial = information.dwVolumeSerialNumber;
        // Widened before the shift, since a 32-bit value cannot be shifted by 32: halves 1 and 2
        // give 0x100000002.
        identity.index = (static_cast<ULONGLONG>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
        return identity;
    }
    std::wstring folder;
};
}

// Only an entry of the kind asked goes; anything else under the name stays.
TEST_F(CheckedRemoval, RemovesOnlyAnEntryOfTheKindAsked)
{
    enum Entry { FILE_ENTRY, EMPTY_FOLDER, FULL_FOLDER, NOTHING };
    // A full folder is of the kind asked, so it is not Refused; the system will not delete a
    // folder with something in it, and the answer is Failed.
    struct Case {
        Entry entry;
        Kind kind;
        Outcome outcome;
    } cases[] = {
        {FILE_ENTRY, Kind::File, Outcome::Removed},     {FILE_ENTRY, Kind::Folder, Outcome::Refused},
        {FILE_ENTRY, Kind::Link, Outcome::Refused},     {EMPTY_FOLDER, Kind::Folder, Outcome::Removed},
        {EMPTY_FOLDER, Kind::File, Outcome::Refused},   {EMPTY_FOLDER, Kind::Link, Outcome::Refused},
        {FULL_FOLDER, Kind::Folder, Outcome::Failed},   {NOTHING, Kind::File, Outcome::Missing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "entry " << c.entry << ", kind " << static_cast<int>(c.kind));
        const std::wstring path = folder + L"\\entry";
        if (c.entry == FILE_ENTRY)
            Plant_File(L"entry");
        if (c.entry == EMPTY_FOLDER || c.entry == FULL_FOLDER)
            ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
        if (c.entry == FULL_FOLDER)
            Plant_File(L"entry\\inside.txt");
        EXPECT_EQ(Checked_Removal::Remove(path, c.kind, false), c.outcome);
        // The entry must be there unless it was never made or was Removed: the full folder stays,
        // while the NOTHING row expects no entry.
        EXPECT_EQ(TestPaths::Exists(path), c.entry != NOTHING && c.outcome != Outcome::Removed);
        // All rows share one name, so whatever a refusal left must go, be it folder or file; a
        // file left here would make a later CreateDirectoryW fail.
        TestPaths::Remove_Tree(path);
        DeleteFileW(path.c_str());
    }
}

// A name the system would read another way than as it stands removes nothing.
TEST_F(CheckedRemoval, OnlyAnAbsolutePathAsItStandsIsRemoved)
{
    const std::wstring path = Plant_File(L"plain.txt");
    wchar_t current[MAX_PATH + 1] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    // From inside the folder the relative names do lead to the file, so a refusal cannot be
    // mistaken for a file not found. The current directory belongs to the whole process and is put
    // back below, also because a folder in use as one cannot be deleted.
    ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
    std::wstring forward = path;
    for (wchar_t &c : forward)
        if (c == L'\\')
            c = L'/';
    for (const std::wstring &named : {std::wstring(L"plain.txt"), std::wstring(L".\\plain.txt"), forward}) {
        EXPECT_NE(Checked_Removal::Remove(named, Kind::File, false), Outcome::Removed)
            << std::string(named.begin(), named.end());
        Checked_Removal::Folder_Remover remover;
        EXPECT_NE(remover.Remove_File(named, nullptr, false), Outcome::Removed)
            << std::string(named.begin(), named.end());
    }
    SetCurrentDirectoryW(current);
    EXPECT_TRUE(TestPaths::Exists(path));
    // The same file goes by its full path, which shows that only the spelling kept it before.
    EXPECT_EQ(Checked_Removal::Remove(path, Kind::File, false), Outcome::Removed);
}

TEST_F(CheckedRemoval, TheLiteralFormOfAPathIsTakenAsItStands)
{
    struct Case {
        const wchar_t *path, *literal;
    } cases[] = {
        {L"C:\\a\\b. ", L"\\\\?\\C:\\a\\b. "},
        {L"\\\\?\\C:\\a", L"\\\\?\\C:\\a"},
        {L"\\\\server\\share\\a", L"\\\\?\\UNC\\server\\share\\a"},
        {L"a\\b", L""},
        {L"\\a", L""},
        {L"C:a", L""},
        {L"C:/a", L""},
        {L"C:\\a/b", L""},
        {L"\\\\.\\pipe\\a", L""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.path);
        EXPECT_EQ(Checked_Removal::Literal_Path(c.path), c.literal);
        // The way back is tried only where a literal form exists. A path that already had the
        // prefix comes back without its four characters: \\?\C:\a gives C:\a.
        if (*c.literal)
            EXPECT_EQ(Checked_Removal::Plain_Path(c.literal),
                      std::wstring(c.path).compare(0, 4, L"\\\\?\\") == 0 ? std::wstring(c.path).substr(4) : c.path);
    }
}

// A link on the way to the listed entry, or in its place, leads no removal to what it
// points to: neither the single removal nor the folder remover's.
TEST_F(CheckedRemoval, ALinkOnTheWayOrInTheEntrysPlaceLeadsNoRemovalElsewhere)
{
    const std::wstring links = Removal_Links::Folder();
    struct Case {
        std::wstring path;
        Kind kind;
    } cases[] = {
        {links + L"\\through\\keep.txt", Kind::File},
        {links + L"\\through\\inner\\keep.txt", Kind::File},
        {links + L"\\file_link.txt", Kind::File},
        {links + L"\\through\\inner", Kind::Folder},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        EXPECT_NE(Checked_Removal::Remove(c.path, c.kind, true), Outcome::Removed);
        if (c.kind == Kind::File) {
            Checked_Removal::Folder_Remover remover;
            EXPECT_NE(remover.Remove_File(c.path, nullptr, true), Outcome::Removed);
            // A second remover reads the folder ahead first. Hold counts the path although a link
            // is involved, so the refusal has to come from Remove_File.
            Checked_Removal::Folder_Remover holding;
            EXPECT_EQ(holding.Hold({c.path}), 1u);
            EXPECT_NE(holding.Remove_File(c.path, nullptr, true), Outcome::Removed);
        }
        Removal_Links::Expect_Victim_Whole();
    }
}

// The file listed is removed only while its name still holds it: one put in its place
// since stays, whether the remover read the folder ahead or not.
TEST_F(CheckedRemoval, AFileReplacedSinceItWasListedIsNotRemoved)
{
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "not held");
        const std::wstring listed = Plant_File(L"listed.tmp", "listed");
        const Checked_Removal::File_Identity found = Identity_Of(listed);
        const std::wstring other = Plant_File(L"other.tmp", "other");
        // The name stays the same but now belongs to the other file, which brings its own identity
        // along.
        ASSERT_TRUE(MoveFileExW(other.c_str(), listed.c_str(), MOVEFILE_REPLACE_EXISTING));
        Checked_Removal::Folder_Remover remover;
        // Held only after the replacement, so the remover has seen just the new file; the identity
        // passed in is what must give the change away.
        if (held)
            ASSERT_EQ(remover.Hold({listed}), 1u);
        EXPECT_EQ(remover.Remove_File(listed, &found, false), Outcome::Replaced);
        EXPECT_EQ("other", TestPaths::Read_File(listed));
        // the file that is there now goes by its own identity
        const Checked_Removal::File_Identity now = Identity_Of(listed);
        if (held)
            ASSERT_EQ(remover.Hold({listed}), 1u);
        EXPECT_EQ(remover.Remove_File(listed, &now, false), Outcome::Removed);
        EXPECT_FALSE(TestPaths::Exists(listed));
    }
}

// Files held together are removed in whatever order they are asked for, and one asked for
// again after its removal is missing.
TEST_F(CheckedRemoval, TheFolderRemoverRemovesHeldFilesInAnyOrder)
{
    const std::wstring first = Plant_File(L"first.tmp"), a = Plant_File(L"a.tmp"), b = Plant_File(L"b.tmp"),
                       c = Plant_File(L"c.tmp");
    Checked_Removal::Folder_Remover remover;
    // the first file tells the remover how a name goes on this volume; the rest are held together
    ASSERT_EQ(remover.Hold({first}), 1u);
    EXPECT_EQ(remover.Remove_File(first, nullptr, false), Outcome::Removed);
    ASSERT_EQ(remover.Hold({a, b, c}), 3u);
    EXPECT_EQ(remover.Remove_File(c, nullptr, false), Outcome::Removed);
    EXPECT_EQ(remover.Remove_File(a, nullptr, false), Outcome::Removed);
    EXPECT_EQ(remover.Remove_File(c, nullptr, false), Outcome::Missing);
    // Still held but not yet asked for, so it must have outlived the removal of its neighbours.
    EXPECT_TRUE(TestPaths::Exists(b));
    EXPECT_EQ(remover.Remove_File(b, nullptr, false), Outcome::Removed);
    for (const std::wstring &path : {first, a, b, c})
        EXPECT_FALSE(TestPaths::Exists(path));
}

// The folder remover takes the files of several folders one after another, and tells a
// missing file or folder from a refusal.
TEST_F(CheckedRemoval, TheFolderRemoverRemovesListedFilesOfSeveralFolders)
{
    ASSERT_TRUE(CreateDirectoryW((folder + L"\\second").c_str(), nullptr));
    const std::wstring a = Plant_File(L"a.tmp"), b = Plant_File(L"b.tmp"), c = Plant_File(L"second\\c.tmp");
    Checked_Removal::Folder_Remover remover;
    // At most a and b, as c lies in another folder; fewer is allowed too.
    EXPECT_LE(remover.Hold({a, b, c}), 2u) << "held past the first file of another folder";
    EXPECT_EQ(remover.Remove_File(a, nullptr, false), Outcome::Removed);
    EXPECT_EQ(remover.Remove_File(b, nullptr, false), Outcome::Removed);
    // Never held, as Hold stopped before it, yet Remove_File takes it all the same.
    EXPECT_EQ(remover.Remove_File(c, nullptr, false), Outcome::Removed);
    for (const std::wstring &path : {a, b, c})
        EXPECT_FALSE(TestPaths::Exists(path));
    EXPECT_EQ(remover.Remove_File(a, nullptr, false), Outcome::Missing);
    // Here the folder itself is absent, and the answer is the same as for an absent file.
    EXPECT_EQ(remover.Remove_File(folder + L"\\gone\\d.tmp", nullptr, false), Outcome::Missing);
    // a folder under a listed file's name is no file
    EXPECT_NE(remover.Remove_File(folder + L"\\second", nullptr, false), Outcome::Removed);
    EXPECT_TRUE(TestPaths::Exists(folder + L"\\second"));
}
