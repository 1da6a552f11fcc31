/*
 * Checks, against the real folders of the running system, when a folder is refused as a place for
 * temporary files: it lies in a protected folder, holds one, or cannot be opened as a folder.
 * Known_Folder supplies the folders to try, Protected_Folders the list to keep, and both meet in
 * Temporary_Folder_Refusal_Of together with the drive's root as the allowed place. The helpers
 * spell one folder in many ways, to show that the verdict follows the folder and not its text. The
 * last test checks the protected lists themselves.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <knownfolders.h>
#include <string>
#include <vector>
#include "Folder_Path.h"
#include "Known_Folder.h"
#include "Protected_Tree.h"
#include "TestPaths.h"

namespace {
using Protected_Tree::Folder_Refusal;

std::wstring Short_Path(const std::wstring &path)
{
    wchar_t buffer[MAX_PATH] = {};
    DWORD length = GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
    // When the buffer is too small the call returns the size it needs, not a length, so a result
    // of MAX_PATH or more must not be used to read the buffer. That case and a failure both give
    // an empty string.
    return length > 0 && length < MAX_PATH ? std::wstring(buffer, length) : std::wstring();
}

std::wstring With_Case(std::wstring path, bool upper)
{
    for (wchar_t &c : path)
        c = static_cast<wchar_t>(upper ? towupper(c) : towlower(c));
    return path;
}

// The path must not end in a backslash, or the name comes out empty. Without any backslash the
// whole text is returned, because npos + 1 wraps round to 0.
std::wstring Name_Of(const std::wstring &folder)
{
    return folder.substr(folder.find_last_of(L'\\') + 1);
}

// Every other name of the folder: its case changed, a trailing backslash, forward slashes,
// a way through its parent and, where it has one, its short name.
std::vector<std::wstring> Other_Names(const std::wstring &folder)
{
    // The last entry goes down and up again: "C:\Windows" becomes "C:\Windows\..\Windows".
    std::vector<std::wstring> names = {With_Case(folder, true), With_Case(folder, false), folder + L"\\",
                                       folder + L"\\\\", folder + L"\\.", folder + L"\\" + L"..\\" + Name_Of(folder)};
    std::wstring slashed = folder;
    for (wchar_t &c : slashed)
        if (c == L'\\')
            c = L'/';
    names.push_back(slashed);
    const std::wstring short_name = Short_Path(folder);
    // Where the folder has no short name the call returns the path it was given, which would be no
    // other name.
    if (!short_name.empty() && !Folder_Path::Same(short_name, folder))
        names.push_back(short_name);
    return names;
}

// The first three characters are the root, such as "C:\", so the folder must be on a drive letter;
// a network path would be cut inside its server name.
std::vector<Protected_Tree::Identity> Root_Place(const std::wstring &folder)
{
    return {Protected_Tree::Identify(folder.substr(0, 3))};
}
}

// With the folder's whole drive taken as a place for temporary files, only the removal table
// can refuse a folder on it: each protected folder, by any name, lies in a protected folder.
TEST(Removal_Table, RefusesEachProtectedFolderByAnyOfItsNames)
{
    const std::wstring windows = Known_Folder::Path_Of(Known_Folder::Source::Windows);
    const std::wstring program_files = Known_Folder::Path_Of(Known_Folder::Source::Shell, &FOLDERID_ProgramFiles);
    const std::wstring program_data = Known_Folder::Path_Of(Known_Folder::Source::Shell, &FOLDERID_ProgramData);
    const std::wstring image = Known_Folder::Path_Of(Known_Folder::Source::Image);
    ASSERT_FALSE(windows.empty());
    ASSERT_FALSE(program_files.empty());
    ASSERT_FALSE(image.empty());
    // Other_Names leaves a short name out silently when there is none, so its presence is demanded
    // here; otherwise the test could pass without trying one.
    ASSERT_FALSE(Short_Path(program_files).empty());
    ASSERT_FALSE(Folder_Path::Same(Short_Path(program_files), program_files)) << "no short name to try";
    ASSERT_TRUE(CreateDirectoryW((program_data + L"\\Microsoft").c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
    const std::vector<std::wstring> kept = Protected_Tree::Protected_Folders();

    // "folder" is the protected folder the refusal has to point to, "named" the spelling handed
    // in. They need not be the same folder: a Temp folder below Windows must be refused because of
    // Windows.
    struct Row {
        std::wstring folder;
        std::wstring named;
    };
    std::vector<Row> rows;
    for (const std::wstring &folder : {windows, program_files, image})
        for (const std::wstring &name : Other_Names(folder))
            rows.push_back({folder, name});
    // the tree's content too, spelt otherwise, and a link to the image's folder
    rows.push_back({windows, With_Case(windows + L"\\Temp", true)});
    rows.push_back({program_data + L"\\Microsoft", Short_Path(program_data) + L"\\MICROSOFT\\"});
    // The link's path shares no text with the image folder's own name, so it can be matched only
    // by what it leads to. The test does not make the link; it must already be there beside the
    // executable.
    rows.push_back({image, TestPaths::Executable_Folder() + L"\\linked\\image"});
    for (const Row &row : rows) {
        const Protected_Tree::Identity folder = Protected_Tree::Identify(row.folder);
        ASSERT_TRUE(folder.known) << row.folder;
        const Folder_Refusal refusal = Protected_Tree::Temporary_Folder_Refusal_Of(row.named, Root_Place(row.folder),
                                                                                   kept);
        EXPECT_EQ(refusal.reason, Folder_Refusal::IN_PROTECTED) << row.named;
        // Compared as objects rather than as text, since the refusal may spell the folder
        // differently from the row.
        EXPECT_TRUE(Protected_Tree::Identify(refusal.named).Same_Object(folder)) << row.named << L": " << refusal.named;
    }
}

TEST(Removal_Table, RefusesWhatHoldsAProtectedFolderAndWhatIsNoFolder)
{
    const std::wstring windows = Known_Folder::Path_Of(Known_Folder::Source::Windows);
    ASSERT_FALSE(windows.empty());
    const std::wstring root = windows.substr(0, 3);
    // Made directly under the root, so that no protected folder is above it and a refusal could
    // come only from the way it is spelt.
    const std::wstring plain = root + L"hk-removal-table-plain";
    ASSERT_TRUE(CreateDirectoryW(plain.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    const std::vector<std::wstring> kept = Protected_Tree::Protected_Folders();
    // The root is refused because it holds the Windows folder. Without its backslash, "C:" means
    // the drive's current folder and is not opened. The "\\.\" row leads to the very folder that
    // the first row accepts, yet its device prefix alone gets it refused.
    const struct {
        std::wstring folder;
        Folder_Refusal::Reason reason;
    } rows[] = {
        {plain, Folder_Refusal::NONE},
        {With_Case(plain, true) + L"\\", Folder_Refusal::NONE},
        {root, Folder_Refusal::HOLDS_PROTECTED},
        {root.substr(0, 2), Folder_Refusal::NOT_OPENED},
        {plain + L"\\nul", Folder_Refusal::NOT_OPENED},
        {L"\\\\.\\" + plain, Folder_Refusal::NOT_OPENED},
        {L"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\hk-removal-table-plain", Folder_Refusal::NOT_OPENED},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Protected_Tree::Temporary_Folder_Refusal_Of(row.folder, Root_Place(windows), kept).reason,
                  row.reason)
            << row.folder;
    RemoveDirectoryW(plain.c_str());
}

TEST(Removal_Table, FindsEachKnownFolderOneWayForEveryTable)
{
    const std::vector<std::wstring> kept = Protected_Tree::Protected_Folders();
    // Compares names without regard to case, not objects, so a folder listed under its short name
    // would not be found.
    const auto listed = [&kept](const std::wstring &folder) {
        for (const std::wstring &path : kept)
            if (Folder_Path::Same(path, folder))
                return true;
        return false;
    };
    wchar_t windows[MAX_PATH] = {};
    // Asks the system directly and not through Known_Folder, so the list is held against a second
    // source. This call gives the shared Windows folder even where a terminal server gives each
    // user a private one.
    ASSERT_GT(GetSystemWindowsDirectoryW(windows, MAX_PATH), 0u);
    EXPECT_TRUE(listed(windows));
    EXPECT_TRUE(listed(Known_Folder::Path_Of(Known_Folder::Source::Shell, &FOLDERID_ProgramFiles)));
    EXPECT_TRUE(listed(Known_Folder::Path_Of(Known_Folder::Source::Shell, &FOLDERID_ProgramData)));
    EXPECT_TRUE(listed(TestPaths::Executable_Folder()));
    // each a folder as the rule reads it
    for (const std::wstring &path : kept)
        EXPECT_EQ(Folder_Path::Normalize(path), path);
    // the trees: the Windows folder, ProgramData's Microsoft folder and the recycle bins
    std::vector<std::wstring> trees;
    for (const Protected_Tree::Identity &tree : Protected_Tree::Protected_Trees())
        trees.push_back(tree.path);
    // The first three characters of the Windows folder are its drive's root, so only that drive's
    // recycle bin is looked for.
    const std::wstring bin = std::wstring(windows, 3) + L"$Recycle.Bin";
    for (const std::wstring &tree :
         {std::wstring(windows),
          Known_Folder::Path_Of(Known_Folder::Source::Shell, &FOLDERID_ProgramData) + L"\\Microsoft", bin}) {
        bool found = false;
        // The trees' paths are normalized first because, unlike the kept folders above, they are
        // not required to be in that form already.
        for (const std::wstring &path : trees)
            found = found || Folder_Path::Same(Folder_Path::Normalize(path), tree);
        EXPECT_TRUE(found) << tree;
    }
}
