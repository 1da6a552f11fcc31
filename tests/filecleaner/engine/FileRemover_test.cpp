/*
 * Runs FileRemover on real files and checks both its signals and what is left on disk. Start takes
 * bare paths, StartScanned takes files with the identity read when they were found; either way a
 * worker thread reports Working, then one removed or kept signal for each path it handles, then
 * Done. Remover_Log collects these under a lock, and tests wait for a number of states before they
 * read the reports. One test goes below this and uses Checked_Removal directly, to see what
 * holding a file prevents.
 */
#include "FileRemover.h"
#include "Checked_Removal.h"
#include "FileIdentity.h"
#include "Scanner.h"
#include "Scan_Tree.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <stdexcept>

using FileSystem::FileRemover;
typedef FileRemover::State::Enumeration State;

namespace {

struct Report {
    bool removed;
    std::uint64_t current, total;
    std::wstring path;
    // Where the signal arrived. Expected rows leave it empty, so the comparison passes over it.
    std::thread::id thread;

    bool operator==(const Report &other) const
    {
        return removed == other.removed && current == other.current && total == other.total && path == other.path;
    }
};

// Records the remover's signals in the order they come.
struct Remover_Log {
    Scan_Tree::Recorder<State> states;
    // Guards reports, which the worker fills while the test may be reading.
    std::mutex lock;
    std::vector<Report> reports;

    void Connect(FileRemover &remover)
    {
        // By reference, so the states reach this very recorder. The log must therefore outlive the
        // remover, and tests declare it first.
        remover.ConnectStateChanged(std::ref(states));
        remover.ConnectFileRemoved([this](std::uint64_t current, std::uint64_t total, std::wstring path) {
            std::lock_guard<std::mutex> guard(lock);
            reports.push_back({true, current, total, path, std::this_thread::get_id()});
        });
        // The reason for keeping a file is dropped here; these tests compare only the outcome, the
        // counts and the path.
        remover.ConnectFileNotRemoved([this](std::uint64_t current, std::uint64_t total, std::wstring path,
                                             FileRemover::Kept_Reason) {
            std::lock_guard<std::mutex> guard(lock);
            reports.push_back({false, current, total, path, std::this_thread::get_id()});
        });
    }
    std::vector<Report> Reports()
    {
        // Returns a copy made under the lock, so the caller can walk it while signals still come
        // in.
        std::lock_guard<std::mutex> guard(lock);
        return reports;
    }
    void Clear()
    {
        // Empties the reports alone. The states go on counting from run to run, which a later
        // Wait_For has to allow for.
        std::lock_guard<std::mutex> guard(lock);
        reports.clear();
    }
};

DWORD Attributes(const std::wstring &path)
{
    return GetFileAttributesW(path.c_str());
}

}

TEST(FileRemover, AnEmptyListIsRefused)
{
    FileRemover remover;
    try {
        remover.Start({});
        // Reached only if Start accepts the empty list.
        ADD_FAILURE();
    } catch (const std::invalid_argument &failure) {
        EXPECT_STREQ(failure.what(), "Paths < 1");
    }
}

TEST(FileRemover, RemovesWhatItCanAndReportsEveryPath)
{
    std::wstring root = Scan_Tree::Make_Root(L"remover-files");
    std::wstring read_only = root + L"/read only.tmp", locked = root + L"/locked.tmp", folder = root + L"/folder.tmp",
                 missing = root + L"/missing.tmp", plain = root + L"/plain.tmp";
    for (const std::wstring &file : {read_only, locked, plain})
        Scan_Tree::Make_File(file);
    Scan_Tree::Make_Folder(folder);
    SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY);
    // held by someone else with no sharing at all
    HANDLE holder = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);

    // The same file as plain, listed with backslashes. The report is expected with forward
    // slashes, so the remover must bring paths to one form.
    std::wstring backslashed = plain;
    std::replace(backslashed.begin(), backslashed.end(), L'/', L'\\');
    Remover_Log log;
    {
        FileRemover remover;
        log.Connect(remover);
        remover.Start({read_only, locked, folder, missing, backslashed});
        // Working and Done make two states; the end of the scope then destroys the remover before
        // the log is judged.
        ASSERT_TRUE(log.states.Wait_For(2));
    }
    CloseHandle(holder);

    EXPECT_EQ(log.states.States(), std::vector<State>({FileRemover::State::Working, FileRemover::State::Done}));
    // A missing file counts as removed, since the wanted result is there already, while a folder
    // is kept even though its name looks like a file's. A kept path still advances the count, so
    // current runs from 1 to 5 in list order.
    std::vector<Report> expected = {{true, 1, 5, read_only, {}},  {false, 2, 5, locked, {}}, {false, 3, 5, folder, {}},
                                    {true, 4, 5, missing, {}},    {true, 5, 5, plain, {}}};
    EXPECT_EQ(log.Reports(), expected);
    for (const Report &report : log.Reports())
        EXPECT_NE(report.thread, std::this_thread::get_id());
    EXPECT_EQ(Attributes(read_only), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Attributes(plain), INVALID_FILE_ATTRIBUTES);
    // the file that stayed keeps its read-only bit
    ASSERT_NE(Attributes(locked), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(Attributes(locked) & FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(Attributes(folder) & FILE_ATTRIBUTE_DIRECTORY);
    // Clears the bit the test set itself, so the folder can be emptied later.
    SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(FileRemover, AFileReplacedSinceTheScanIsKeptAndReported)
{
    std::wstring root = Scan_Tree::Make_Root(L"remover-replaced");
    const std::wstring same = root + L"/same.tmp", replaced = root + L"/replaced.tmp", gone = root + L"/gone.tmp",
                       newcomer = root + L"/newcomer.tmp";
    for (const std::wstring &file : {same, replaced, gone})
        Scan_Tree::Make_File(file, 3);
    struct Case {
        std::wstring path;
        bool removed;
    } cases[] = {{same, true}, {replaced, false}, {gone, true}};
    std::list<FileSystem::Scanned_File> scanned;
    for (const Case &c : cases) {
        FileSystem::Scanned_File file{c.path, true, {}};
        // Must be read before the files are tampered with below: this is the state the scan saw.
        ASSERT_TRUE(FileSystem::Read_File_Identity(c.path, file.identity)) << c.path;
        scanned.push_back(file);
    }
    // another file takes the name; the first is still about while the second moves in, so
    // the two can't share a file index
    Scan_Tree::Make_File(newcomer, 5);
    // The direct Win32 calls here get native separators, while the remover gets the paths as they
    // were listed.
    std::wstring from = newcomer, to = replaced;
    std::replace(from.begin(), from.end(), L'/', L'\\');
    std::replace(to.begin(), to.end(), L'/', L'\\');
    ASSERT_TRUE(MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING));
    std::wstring gone_native = gone;
    std::replace(gone_native.begin(), gone_native.end(), L'/', L'\\');
    // A file that vanished has no identity left to compare, and still counts as removed.
    ASSERT_TRUE(DeleteFileW(gone_native.c_str()));

    Remover_Log log;
    {
        FileRemover remover;
        log.Connect(remover);
        remover.StartScanned(scanned);
        ASSERT_TRUE(log.states.Wait_For(2));
    }
    std::vector<Report> expected;
    std::uint64_t current = 0;
    // Rows follow the list order: {same, 1 of 3}, {replaced, 2 of 3, kept}, {gone, 3 of 3}.
    for (const Case &c : cases)
        expected.push_back({c.removed, ++current, 3, c.path, {}});
    EXPECT_EQ(log.Reports(), expected);
    EXPECT_FALSE(Scan_Tree::Exists(same));
    // the newcomer stays whole
    ASSERT_TRUE(Scan_Tree::Exists(replaced));
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ASSERT_TRUE(GetFileAttributesExW(to.c_str(), GetFileExInfoStandard, &data));
    // The first file had 3 bytes and the newcomer 5, so the size tells which of them is under the
    // name.
    EXPECT_EQ(data.nFileSizeLow, 5u);
}

TEST(FileRemover, APathThatCanNotBeFormedOrOpenedCountsAsKept)
{
    std::wstring root = Scan_Tree::Make_Root(L"remover-unformed");
    // relative, and a name no file system takes
    Scan_Tree::Make_File(root + L"/plain.tmp");
    // Neither may stop the run or go unreported: both get a kept signal, 1 of 2 and 2 of 2.
    const std::vector<std::wstring> paths = {L"relative/hk-remover.tmp", root + L"/bad|name.tmp"};
    Remover_Log log;
    {
        FileRemover remover;
        log.Connect(remover);
        remover.Start({paths.begin(), paths.end()});
        ASSERT_TRUE(log.states.Wait_For(2));
    }
    std::vector<Report> expected;
    std::uint64_t current = 0;
    for (const std::wstring &path : paths)
        expected.push_back({false, ++current, paths.size(), path, {}});
    EXPECT_EQ(log.Reports(), expected);
    EXPECT_TRUE(Scan_Tree::Exists(root + L"/plain.tmp"));
}

TEST(FileRemover, AReadOnlyFileWithAnotherNameLeavesThatNameReadOnly)
{
    std::wstring root = Scan_Tree::Make_Root(L"remover-links");
    std::wstring listed = root + L"/listed.tmp", other = root + L"/other name.tmp";
    Scan_Tree::Make_File(listed, 4);
    std::wstring listed_native = listed, other_native = other;
    std::replace(listed_native.begin(), listed_native.end(), L'/', L'\\');
    std::replace(other_native.begin(), other_native.end(), L'/', L'\\');
    // Attributes belong to the file and not to the name, so what is set through one hard link
    // shows through the other.
    ASSERT_TRUE(CreateHardLinkW(other_native.c_str(), listed_native.c_str(), nullptr));
    ASSERT_TRUE(SetFileAttributesW(listed_native.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    Remover_Log log;
    {
        FileRemover remover;
        log.Connect(remover);
        remover.Start({listed});
        ASSERT_TRUE(log.states.Wait_For(2));
    }
    EXPECT_EQ(log.Reports(), std::vector<Report>({{true, 1, 1, listed, {}}}));
    EXPECT_FALSE(Scan_Tree::Exists(listed));
    // the file lives on by its other name, with the attributes it had
    ASSERT_TRUE(Scan_Tree::Exists(other));
    // Deleting a read-only file may mean clearing the bit first, and that would be visible here.
    // Both bits must be back once the listed name is gone.
    EXPECT_EQ(Attributes(other_native) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    SetFileAttributesW(other_native.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(FileRemover, AHeldFileKeepsItsNameUntilItIsRemoved)
{
    std::wstring root = Scan_Tree::Make_Root(L"remover-held");
    const std::wstring listed = root + L"/listed.tmp", other = root + L"/other.tmp", moved = root + L"/moved.tmp";
    Scan_Tree::Make_File(listed, 3);
    Scan_Tree::Make_File(other, 5);
    FileSystem::FileIdentity identity;
    // Read before Hold, while nothing has the file open.
    ASSERT_TRUE(FileSystem::Read_File_Identity(listed, identity));
    const std::wstring native = Scan_Tree::Literal(listed);
    Checked_Removal::Folder_Remover remover;
    // Hold answers with the number of files it now has open.
    ASSERT_EQ(remover.Hold({native}), 1u);
    // what the remover read for the name stays true: nobody moves the file away, deletes it
    // or puts another in its place
    EXPECT_FALSE(MoveFileExW(native.c_str(), Scan_Tree::Literal(moved).c_str(), 0));
    EXPECT_FALSE(DeleteFileW(native.c_str()));
    EXPECT_FALSE(MoveFileExW(Scan_Tree::Literal(other).c_str(), native.c_str(), MOVEFILE_REPLACE_EXISTING));
    // The refused replacement must leave its source where it was.
    EXPECT_TRUE(Scan_Tree::Exists(other));
    EXPECT_FALSE(Scan_Tree::Exists(moved));
    // The two layers have their own identity types: volume goes into serial, index stays index.
    Checked_Removal::File_Identity expected;
    expected.serial = identity.volume;
    expected.index = identity.index;
    // The remover that holds the file can still delete it, although the outside calls above were
    // turned away.
    EXPECT_EQ(remover.Remove_File(native, &expected, false), Checked_Removal::Outcome::Removed);
    EXPECT_FALSE(Scan_Tree::Exists(listed));
    // a file held but never removed is let go with its folder
    ASSERT_EQ(remover.Hold({Scan_Tree::Literal(other)}), 1u);
    // Only the change of folder matters here: it makes the remover let go of what it held in the
    // earlier one. The file named doesn't exist and the outcome is not looked at.
    remover.Remove_File(Scan_Tree::Literal(root + L"/elsewhere/x.tmp"), nullptr, false);
    std::wstring other_native = Scan_Tree::Literal(other);
    EXPECT_TRUE(DeleteFileW(other_native.c_str()));
}

TEST(FileRemover, NeverDeletesThroughALink)
{
    // link_tree: real/a.tmp, through -> real, file_link.tmp -> real/a.tmp
    std::wstring root = Scan_Tree::Program_Folder() + L"/link_tree";
    // Only the target is written here. The links have to be in place beside the test program
    // already.
    std::wstring target = root + L"/real/a.tmp";
    Scan_Tree::Make_File(target);
    Remover_Log log;
    {
        FileRemover remover;
        log.Connect(remover);
        // One path crosses a linked folder to an ordinary file, the other is itself a link; both
        // lead to real/a.tmp.
        remover.Start({root + L"/through/a.tmp", root + L"/file_link.tmp"});
        ASSERT_TRUE(log.states.Wait_For(2));
    }
    std::vector<Report> expected = {{false, 1, 2, root + L"/through/a.tmp", {}},
                                    {false, 2, 2, root + L"/file_link.tmp", {}}};
    EXPECT_EQ(log.Reports(), expected);
    EXPECT_NE(Attributes(target), INVALID_FILE_ATTRIBUTES);
}

TEST(FileRemover, ALinkTheScanListedAsAFileIsKeptWithItsTarget)
{
    // link_tree: real/a.tmp, through -> real, file_link.tmp -> real/a.tmp
    std::wstring root = Scan_Tree::Program_Folder() + L"/link_tree";
    std::wstring target = root + L"/real/a.tmp", link = root + L"/file_link.tmp";
    Scan_Tree::Make_File(target);
    // the files as the clean gets them: with what the scan read of each (a system that shows
    // a host link as a plain file gives it its target's identity)
    FileSystem::Scanner scanner;
    Scan_Tree::Recorder<FileSystem::Scanner::State::Enumeration> states;
    scanner.ConnectStateChanged(std::ref(states));
    scanner.Start({root}, {}, {L"*.tmp"});
    // The list of scanned files is read only after the scan is done.
    ASSERT_TRUE(states.Wait_For_State(FileSystem::Scanner::State::Done, 1));
    std::list<FileSystem::Scanned_File> listed;
    // Picks the link alone, so the real file can't be deleted for being listed itself.
    for (const FileSystem::Scanned_File &file : scanner.GetScannedFiles())
        if (file.path == link)
            listed.push_back(file);
    ASSERT_EQ(listed.size(), 1u);
    // With an identity present, the link can't have been kept merely because the scan had nothing
    // to compare.
    ASSERT_TRUE(listed.front().identified);
    Remover_Log log;
    {
        FileRemover remover;
        log.Connect(remover);
        remover.StartScanned(listed);
        ASSERT_TRUE(log.states.Wait_For(2));
    }
    EXPECT_EQ(log.Reports(), std::vector<Report>({{false, 1, 1, link, {}}}));
    EXPECT_TRUE(Scan_Tree::Exists(target));
    EXPECT_TRUE(Scan_Tree::Exists(link));
}

TEST(FileRemover, OfTwoNamesToldApartOnlyByCaseNeitherIsTakenForTheOther)
{
    // case_twins: Twin.tmp (3 bytes) and twin.tmp (5 bytes)
    const std::wstring root = Scan_Tree::Program_Folder() + L"/case_twins";
    const std::wstring upper = root + L"/Twin.tmp", lower = root + L"/twin.tmp";
    FileSystem::FileIdentity of_upper, of_lower;
    ASSERT_TRUE(FileSystem::Read_File_Identity(upper, of_upper));
    ASSERT_TRUE(FileSystem::Read_File_Identity(lower, of_lower));
    // If both names opened one file, swapping the identities would change nothing and the test
    // would prove nothing.
    ASSERT_NE(of_upper.index, of_lower.index);
    // each listed with the other's identity: the file its name opens is not the one found
    std::list<FileSystem::Scanned_File> listed = {{upper, true, of_lower}, {lower, true, of_upper}};
    Remover_Log log;
    {
        FileRemover remover;
        log.Connect(remover);
        remover.StartScanned(listed);
        ASSERT_TRUE(log.states.Wait_For(2));
    }
    EXPECT_EQ(log.Reports(), std::vector<Report>({{false, 1, 2, upper, {}}, {false, 2, 2, lower, {}}}));
    // The sizes show that each twin is still there under its own name: 3 bytes for the upper, 5
    // for the lower.
    for (const auto &file : {std::make_pair(upper, 3u), std::make_pair(lower, 5u)}) {
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        ASSERT_TRUE(GetFileAttributesExW(Scan_Tree::Literal(file.first).c_str(), GetFileExInfoStandard, &data))
            << file.first;
        EXPECT_EQ(data.nFileSizeLow, file.second) << file.first;
    }
}

TEST(FileRemover, AStopRightAfterStartEndsTheRunAfterItsFirstFile)
{
    std::wstring root = Scan_Tree::Make_Root(L"remover-stop");
    std::list<std::wstring> paths;
    // Enough files that the stop comes well before the list is through.
    for (int i = 0; i < 200; ++i) {
        paths.push_back(root + L"/f" + std::to_wstring(i) + L".tmp");
        Scan_Tree::Make_File(paths.back());
    }
    Remover_Log log;
    FileRemover remover;
    log.Connect(remover);
    remover.Start(paths);
    remover.Stop();
    // Stop returned: the run is over
    std::vector<State> states = log.states.States();
    // A stopped run still ends with Done, after Stopped, so waiting for Done works for both
    // endings.
    EXPECT_EQ(states, std::vector<State>({FileRemover::State::Working, FileRemover::State::Stopped,
                                          FileRemover::State::Done}));
    std::size_t handled = log.Reports().size();
    EXPECT_GE(handled, 1u);
    // How many were handled depends on timing, so only the bounds are fixed: at least the first
    // file, not all 200.
    EXPECT_LT(handled, 200u);
    // a Stop between runs changes nothing for the next
    remover.Stop();
    // Files are handled in list order, so the number of reports is also the position of the first
    // untouched path. With 3 handled, the rest starts at f3.tmp.
    std::list<std::wstring> rest(std::next(paths.begin(), static_cast<long>(handled)), paths.end());
    log.Clear();
    remover.Start(rest);
    // The states were not cleared: three from the stopped run plus Working and Done from this one.
    ASSERT_TRUE(log.states.Wait_For(5));
    EXPECT_EQ(log.Reports().size(), rest.size());
}

TEST(FileRemover, DestroyedWhileRunningStopsAndWaits)
{
    std::wstring root = Scan_Tree::Make_Root(L"remover-destroy");
    std::list<std::wstring> paths;
    for (int i = 0; i < 100; ++i) {
        paths.push_back(root + L"/f" + std::to_wstring(i) + L".tmp");
        Scan_Tree::Make_File(paths.back());
    }
    // Shared with the handler, so a signal that came after the remover's end would still find a
    // living recorder and be counted.
    auto states = std::make_shared<Scan_Tree::Recorder<State>>();
    {
        FileRemover remover;
        remover.ConnectStateChanged([states](State state) { (*states)(state); });
        remover.Start(paths);
    }
    // nothing more comes once the remover is gone
    std::size_t seen = states->Events().size();
    // Gives a worker that was wrongly left running time to show itself.
    Sleep(100);
    EXPECT_EQ(states->Events().size(), seen);
}

// Whether the system names an open "name." as itself: the remover deletes only a file
// whose final path is the listed one, and Wine gives "name" (the file then stays).
bool Final_Path_Keeps_A_Trailing_Dot(const std::wstring &folder)
{
    const std::wstring probe = folder + L"/probe.";
    Scan_Tree::Make_File(probe);
    // Delete-on-close removes the probe with its handle, so it doesn't remain among the planted
    // files.
    HANDLE file = CreateFileW(Scan_Tree::Literal(probe).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    std::vector<wchar_t> final_path(32768);
    // A failed open gives length 0, which makes the answer false.
    DWORD length = file == INVALID_HANDLE_VALUE ? 0
                                                : GetFinalPathNameByHandleW(file, final_path.data(),
                                                                            static_cast<DWORD>(final_path.size()), 0);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    // The length leaves out the closing null, so the last character is at length - 1; testing for
    // 0 first keeps that index from wrapping.
    return length > 0 && final_path[length - 1] == L'.';
}

TEST(FileRemover, RemovesEachListedNameAsItselfAtAnyLength)
{
    // Win32 would read "victim.txt." as "victim.txt", "twin./a.log" as "twin/a.log"
    Scan_Tree::Literal_Root tree(L"remover-literal");
    const std::wstring root = tree.path;
    // Beyond the 260 characters of MAX_PATH, where ordinary Win32 paths stop working.
    std::wstring deep = Scan_Tree::Make_Long_Folder(root, 300);
    Scan_Tree::Make_Folder(root + L"/twin");
    Scan_Tree::Make_Folder(root + L"/twin.");
    // Decides the first two rows: where the dot is lost from the final path, the listed file is
    // expected to stay and be reported as kept.
    const bool faithful = Final_Path_Keeps_A_Trailing_Dot(root);
    // planted is created first, kept must survive the run, and removed is the expected report for
    // the listed name. The "twin." row plants only "twin/a.log": the listed file is missing and so
    // counts as removed, while its alias must stay.
    struct Case {
        std::wstring listed;
        std::vector<std::wstring> planted, kept;
        bool removed;
    } cases[] = {
        {root + L"/victim.txt.", {root + L"/victim.txt", root + L"/victim.txt."}, {root + L"/victim.txt"}, faithful},
        {root + L"/blank ", {root + L"/blank", root + L"/blank "}, {root + L"/blank"}, faithful},
        {root + L"/twin./a.log", {root + L"/twin/a.log"}, {root + L"/twin/a.log"}, true},
        {deep + L"/far.tmp", {deep + L"/far.tmp"}, {}, true},
    };
    for (const Case &c : cases) {
        for (const std::wstring &file : c.planted)
            Scan_Tree::Make_File(file, 7);
        Remover_Log log;
        {
            FileRemover remover;
            log.Connect(remover);
            remover.Start({c.listed});
            ASSERT_TRUE(log.states.Wait_For(2));
        }
        // never its Win32 alias; and the report says what became of the listed name
        for (const std::wstring &file : c.kept)
            EXPECT_TRUE(Scan_Tree::Exists(file)) << file;
        // Holds in both directions: reported as removed means gone, reported as kept means still
        // there.
        EXPECT_EQ(Scan_Tree::Exists(c.listed), !c.removed) << c.listed;
        EXPECT_EQ(log.Reports(), std::vector<Report>({{c.removed, 1, 1, c.listed, {}}})) << c.listed;
    }
}
