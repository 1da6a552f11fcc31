/*
 * Pins down how folder paths are read, compared and converted. Normalize brings a path to one
 * absolute form, with no trailing backslash except at a drive's root, and answers with an empty
 * string where it refuses. Same and Is_Inside compare paths by name, Long_Path expands short names
 * from the disk, and Literal_Path and Plain_Path add and remove the prefix that lifts the length
 * limit. Most checks are tables of strings; the short-name test makes real folders in a scratch
 * folder and removes them at its end.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <string>
#include <vector>
#include "Folder_Path.h"
#include "TestPaths.h"

TEST(Folder_Path, ReadsAFolderAsWin32DoesAndRefusesWhatIsNoFolder)
{
    // The length is 5 + 40 + 3 × 121 = 408 characters, well past MAX_PATH (260), while each single
    // name stays within the usual limit of 255.
    const std::wstring deep = L"C:\\hk" + std::wstring(40, L'x') + L"\\" + std::wstring(120, L'd') + L"\\" +
                              std::wstring(120, L'e') + L"\\" + std::wstring(120, L'f');
    // "C:" and "C:Windows" are refused because they depend on the drive's current folder, and
    // device prefixes are refused in either kind of slash. A reserved device name counts in any
    // part of the path, in any case, and with an extension or spaces after it, as in "prn  .log".
    // It must be the whole name before the dot, though, so "console", "com10" and "nullable" stay
    // ordinary folders.
    const struct {
        // A std::wstring rather than a pointer, so that one row can hold a NUL: its explicit
        // length of 7 keeps the x behind it, where a pointer would end at "C:\hk".
        std::wstring path;
        std::wstring folder; // "" refused
    } cases[] = {
        {L"C:\\", L"C:\\"},
        {L"C:\\\\", L"C:\\"},
        {L"C:/", L"C:\\"},
        {L"C:", L""},
        {L"c:", L""},
        {L"C:Windows", L""},
        {L"Windows", L""},
        {L"\\Windows", L""},
        {L".\\Windows", L""},
        {L"", L""},
        {std::wstring(L"C:\\hk\0x", 7), L""},
        {L"C:\\Windows\\", L"C:\\Windows"},
        {L"C:\\Windows\\\\\\", L"C:\\Windows"},
        {L"C:\\Windows\\System32\\..", L"C:\\Windows"},
        {L"C:\\Windows\\.\\System32", L"C:\\Windows\\System32"},
        {L"C:\\..\\Windows", L"C:\\Windows"},
        {L"C:/Windows/System32/", L"C:\\Windows\\System32"},
        {L"C:\\hk\\name.", L"C:\\hk\\name"},
        {L"C:\\hk\\name. . .", L"C:\\hk\\name"},
        {L"C:\\hk\\name  ", L"C:\\hk\\name"},
        {L"\\\\server\\share\\dir\\", L"\\\\server\\share\\dir"},
        {L"\\\\server\\share\\", L"\\\\server\\share"},
        {L"//server/share/dir", L"\\\\server\\share\\dir"},
        {deep + L"\\", deep},
        {L"\\\\.\\C:\\Windows", L""},
        {L"\\\\.\\pipe\\hk", L""},
        {L"//./pipe/hk", L""},
        {L"\\\\?\\C:\\Windows", L""},
        {L"\\\\?\\UNC\\server\\share", L""},
        {L"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1", L""},
        {L"\\\\?\\pipe\\hk", L""},
        {L"\\??\\C:\\Windows", L""},
        {L"\\\\\\server\\share", L""},
        {L"C:\\hk\\nul", L""},
        {L"C:\\hk\\NUL\\", L""},
        {L"C:\\hk\\con.txt", L""},
        {L"C:\\aux\\hk", L""},
        {L"C:\\hk\\prn  .log", L""},
        {L"C:\\hk\\com1", L""},
        {L"C:\\hk\\LPT9.dat", L""},
        {L"C:\\hk\\com\u00b9", L""},
        {L"C:\\hk\\conin$", L""},
        {L"\\\\server\\nul\\dir", L""},
        {L"C:\\hk\\console", L"C:\\hk\\console"},
        {L"C:\\hk\\com10", L"C:\\hk\\com10"},
        {L"C:\\hk\\com0", L"C:\\hk\\com0"},
        {L"C:\\hk\\nullable", L"C:\\hk\\nullable"},
        {L"C:\\hk\\auxiliary.txt", L"C:\\hk\\auxiliary.txt"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Folder_Path::Normalize(c.path), c.folder) << c.path;
}

TEST(Folder_Path, NamesMatchOrdinallyWhateverTheirCase)
{
    // Same does no normalizing, so a trailing backslash alone makes two paths differ. Characters
    // are matched one to one: a sharp s never equals two letters, and an accented e in one
    // character differs from e plus a combining accent.
    const struct {
        const wchar_t *a;
        const wchar_t *b;
        bool same;
    } cases[] = {
        {L"C:\\Temp", L"c:\\TEMP", true},
        {L"C:\\Temp", L"C:\\Temp", true},
        {L"C:\\\u00c4rger", L"c:\\\u00e4RGER", true},        // Ä, ä
        {L"C:\\\u03a3\u03c6", L"C:\\\u03c3\u03a6", true},    // Greek capitals and small letters
        {L"C:\\\u0416", L"C:\\\u0436", true},                // Cyrillic Zhe
        {L"C:\\Stra\u00dfe", L"C:\\STRASSE", false},         // no linguistic folding
        {L"C:\\caf\u00e9", L"C:\\cafe\u0301", false},        // nor composition
        {L"C:\\Temp", L"C:\\Temp2", false},
        {L"C:\\Temp", L"C:\\Temp\\", false},
        {L"C:\\Temp", L"D:\\Temp", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Folder_Path::Same(c.a, c.b), c.same) << c.a << L" / " << c.b;

    // A folder lies inside itself, and a shared beginning counts only where a name ends:
    // "C:\WindowsApps" goes on with a letter after "C:\Windows", not with a backslash. The root
    // "C:\" already ends in one, so "C:\x" is inside it. An empty folder holds nothing.
    const struct {
        const wchar_t *path;
        const wchar_t *folder;
        bool inside;
    } holds[] = {
        {L"C:\\Windows\\System32", L"c:\\WINDOWS", true},
        {L"C:\\Windows", L"C:\\windows", true},
        {L"C:\\\u00c4rger\\x", L"C:\\\u00e4rger", true},
        {L"C:\\x", L"C:\\", true},
        {L"C:\\WindowsApps", L"C:\\Windows", false},
        {L"C:\\Win", L"C:\\Windows", false},
        {L"C:\\Windows", L"", false},
    };
    for (const auto &c : holds)
        EXPECT_EQ(Folder_Path::Is_Inside(c.path, c.folder), c.inside) << c.path << L" in " << c.folder;
}

TEST(Folder_Path, ExpandsShortNamesAndKeepsWhatItCannotRead)
{
    const std::wstring folder = TestPaths::Make_Scratch_Folder(L"folder-path-long");
    const std::wstring named = folder + L"\\Long Folder Name";
    ASSERT_TRUE(CreateDirectoryW(named.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    wchar_t buffer[MAX_PATH] = {};
    const DWORD length = GetShortPathNameW(named.c_str(), buffer, MAX_PATH);
    ASSERT_GT(length, 0u);
    const std::wstring short_name(buffer, length);
    // On a volume that makes no short names the call returns the long one, and the checks below
    // would pass without expanding anything, so the test stops here.
    ASSERT_FALSE(Folder_Path::Same(short_name, named)) << short_name;
    // Both sides are expanded because the scratch folder's own path may contain a short name too.
    EXPECT_TRUE(Folder_Path::Same(Folder_Path::Long_Path(short_name), Folder_Path::Long_Path(named))) << short_name;
    EXPECT_TRUE(Folder_Path::Same(Folder_Path::Long_Path(Folder_Path::Normalize(short_name + L"\\")),
                                  Folder_Path::Long_Path(named)));
    // a folder past MAX_PATH is read through the literal form (Wine expands no short name there)
    std::vector<std::wstring> made;
    // Each round adds 61 characters, a backslash and a name of 60, until the path has at least
    // 300. A parent must exist before its child, so made runs from the outermost folder to the
    // deepest.
    for (std::wstring deep = named; deep.size() < MAX_PATH + 40;) {
        deep += L"\\" + std::wstring(60, L'd');
        ASSERT_TRUE(CreateDirectoryW(Folder_Path::Literal_Path(deep).c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS);
        made.push_back(deep);
    }
    EXPECT_TRUE(Folder_Path::Same(Folder_Path::Long_Path(made.back()), made.back()));
    EXPECT_EQ(Folder_Path::Normalize(made.back() + L"\\"), made.back());
    // Goes from the deepest folder outwards, since RemoveDirectoryW removes only empty ones.
    // Inside the loop, folder is the iterator and hides the scratch folder's path.
    for (auto folder = made.rbegin(); folder != made.rend(); ++folder)
        RemoveDirectoryW(Folder_Path::Literal_Path(*folder).c_str());
    const std::wstring missing = folder + L"\\hk-missing\\below";
    EXPECT_EQ(Folder_Path::Long_Path(missing), missing);
    EXPECT_EQ(Folder_Path::Long_Path(L"relative\\name"), L"relative\\name");
    TestPaths::Remove_Tree(folder);
}

TEST(Folder_Path, TheLiteralFormTakesOnlyAbsoluteDriveAndNetworkPaths)
{
    // Behind the literal prefix Windows no longer turns slashes, resolves dots or trims names, so
    // only a full path with backslashes can take it; the others give an empty string. A path that
    // is literal already comes back unchanged, its final dot included.
    const struct {
        const wchar_t *path;
        const wchar_t *literal;
    } cases[] = {
        {L"C:\\Windows", L"\\\\?\\C:\\Windows"},
        {L"\\\\server\\share\\x", L"\\\\?\\UNC\\server\\share\\x"},
        {L"\\\\?\\C:\\x.", L"\\\\?\\C:\\x."},
        {L"C:/Windows", L""},
        {L"C:", L""},
        {L"Windows", L""},
        {L"\\\\.\\pipe\\x", L""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Folder_Path::Literal_Path(c.path), c.literal) << c.path;
        // The way back is tried only where a prefix was added: refused rows have no literal form,
        // and a path with a question mark at index 2 had its prefix from the start.
        if (c.literal[0] && c.path[2] != L'?') {
            EXPECT_EQ(Folder_Path::Plain_Path(c.literal), c.path);
        }
    }
}
