/*
 * Runs a single Scanner over real folder trees and checks both what it finds and which states it
 * reports on which thread. A run is started with paths, exclusions and masks; a controller thread
 * then reports Working, Done and Idle, while Stop adds Stopped and Idle on its caller's thread. A
 * Recorder notes each state with its thread, and the tests wait on it before they read the found
 * files. Results are mostly compared as sets, with a separate size check where a file listed twice
 * would otherwise go unnoticed.
 */
#include "Scanner.h"
#include "Scan_Tree.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <future>
#include <stdexcept>

using FileSystem::Scanner;
typedef Scanner::State::Enumeration State;
typedef Scan_Tree::Recorder<State> Recorder;

namespace {

// The states of a run, in order. The controller reports the same three when the run is stopped on
// its way.
const std::vector<State> Normal_Run = {Scanner::State::Working, Scanner::State::Done, Scanner::State::Idle};

// Runs the scanner to its Idle and answers the found files.
std::list<std::wstring> Scan(Scanner &scanner, std::list<std::wstring> paths, std::list<std::wstring> exclusions,
                             std::list<std::wstring> masks)
{
    // Shared, because the slot keeps its own reference and may still be using the recorder on the
    // controller thread when this function returns.
    auto recorder = std::make_shared<Recorder>();
    // Disconnects on return, so a later run of the same scanner does not report into this
    // recorder.
    boost::signals2::scoped_connection connection =
        scanner.ConnectStateChanged([recorder](State state) { (*recorder)(state); });
    scanner.Start(paths, exclusions, masks);
    // Three states means up to and including Idle, so the list is read after the run has ended and
    // not at its Done.
    EXPECT_TRUE(recorder->Wait_For(3, 60000));
    EXPECT_EQ(recorder->States(), Normal_Run);
    return scanner.GetFoundFiles();
}

// Builds one large tree for the whole suite, since making it for each test would be slow. The
// tests share it and must leave it unchanged.
class ScannerTree : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        root = new std::wstring(Scan_Tree::Make_Root(L"scanner-tree"));
        matching = new std::set<std::wstring>(Scan_Tree::Make_Wide_Tree(*root, 300, 10));
    }
    static void TearDownTestSuite()
    {
        delete matching;
        delete root;
    }
    // Pointers, so that the tree is made when the suite starts and not while static objects are
    // being initialised.
    static std::wstring *root;
    static std::set<std::wstring> *matching;
};
std::wstring *ScannerTree::root = nullptr;
std::set<std::wstring> *ScannerTree::matching = nullptr;

}

TEST(Scanner, RefusesBadArgumentsAndChangesNothing)
{
    Scanner scanner;
    Recorder recorder;
    // std::ref makes the slot write into this recorder; passed by value, a copy would get the
    // events and the check for none would prove nothing.
    scanner.ConnectStateChanged(std::ref(recorder));
    struct Case {
        std::list<std::wstring> paths, masks;
        const char *message;
    } cases[] = {
        {{}, {}, "Paths < 1"},
        {{}, {L"*.tmp"}, "Paths < 1"},
        {{L"C:/"}, {}, "FileMask < 1"},
    };
    // The first case leaves both lists empty and expects the message about paths, so paths are
    // checked before masks.
    for (const Case &entry : cases) {
        try {
            scanner.Start(entry.paths, {}, entry.masks);
            ADD_FAILURE() << entry.message;
        } catch (const std::invalid_argument &failure) {
            EXPECT_STREQ(failure.what(), entry.message);
        }
    }
    try {
        scanner.SetThreadCount(0);
        ADD_FAILURE() << "ThreadCount < 1";
    } catch (const std::invalid_argument &failure) {
        EXPECT_STREQ(failure.what(), "ThreadCount < 1");
    }
    // A refused Start must not have set a controller going; the pause gives one time to report
    // before the empty log is checked.
    Sleep(50);
    EXPECT_TRUE(recorder.Events().empty());
    EXPECT_TRUE(scanner.GetFoundFiles().empty());
    EXPECT_EQ(scanner.GetCurrentFolder(), L"");
}

TEST_F(ScannerTree, ANormalRunReportsFromItsControllerAndFindsEveryMatch)
{
    Scanner scanner;
    auto recorder = std::make_shared<Recorder>();
    scanner.ConnectStateChanged([recorder](State state) { (*recorder)(state); });
    // a missing start folder is skipped, the run goes on with the next
    scanner.Start({L"C:/hk-no-such-folder", *root}, {}, {L"*.tmp"});
    ASSERT_TRUE(recorder->Wait_For(3, 60000));
    std::vector<Recorder::Event> events = recorder->Events();
    EXPECT_EQ(recorder->States(), Normal_Run);
    for (const Recorder::Event &event : events) {
        // No state comes on the thread that called Start, and the whole run reports from one
        // thread.
        EXPECT_NE(event.thread, std::this_thread::get_id());
        EXPECT_EQ(event.thread, events[0].thread);
    }
    EXPECT_EQ(Scan_Tree::As_Set(scanner.GetFoundFiles()), *matching);
    // The set comparison above hides duplicates; equal sizes rule them out.
    EXPECT_EQ(scanner.GetFoundFiles().size(), matching->size());
    // The last folder stays readable after the run. Only the beginning is compared, because which
    // folder came last is not fixed.
    EXPECT_EQ(scanner.GetCurrentFolder().compare(0, root->size(), *root), 0);
}

TEST_F(ScannerTree, OneAndTwoWorkersFindTheSameFiles)
{
    // More workers may change the order of the files but neither lose one nor list one twice,
    // hence the set and the size.
    for (std::size_t count : {1u, 2u, 5u}) {
        Scanner scanner;
        scanner.SetThreadCount(count);
        std::list<std::wstring> found = Scan(scanner, {*root}, {}, {L"*.tmp"});
        EXPECT_EQ(Scan_Tree::As_Set(found), *matching) << count;
        EXPECT_EQ(found.size(), matching->size()) << count;
    }
}

TEST_F(ScannerTree, AStopDuringARunReportsOnBothThreadsAndKeepsWhatWasFound)
{
    Scanner scanner;
    auto recorder = std::make_shared<Recorder>();
    scanner.ConnectStateChanged([recorder](State state) { (*recorder)(state); });
    // The same root is given twice, so an undisturbed run would have twice as many files to find
    // and a stop has something to cut off.
    scanner.Start({*root, *root}, {}, {L"*.tmp"});
    // once the walk is under way
    for (int i = 0; i < 20000 && scanner.GetCurrentFolder().empty(); ++i)
        Sleep(1);
    scanner.Stop();
    // Stopped and Idle came on this thread before Stop returned; the controller's Done and
    // Idle may come before, between or after them
    ASSERT_TRUE(recorder->Wait_For(5, 60000));
    // Five states are expected, two from Stop and three from the controller. The pause lets a
    // surplus one arrive, which the exact comparisons below would then catch.
    Sleep(100);
    std::vector<State> here, controller;
    // The two threads may interleave in any way, so the events are split by thread and the order
    // is checked within each part.
    for (const Recorder::Event &event : recorder->Events())
        (event.thread == std::this_thread::get_id() ? here : controller).push_back(event.state);
    EXPECT_EQ(here, std::vector<State>({Scanner::State::Stopped, Scanner::State::Idle}));
    EXPECT_EQ(controller, Normal_Run);
    // the second start folder was never scanned: what there is came before the stop
    std::list<std::wstring> found = scanner.GetFoundFiles();
    // With n matching files the two passes could give up to 2n entries; fewer than that shows that
    // the run was cut short.
    EXPECT_LT(found.size(), 2 * matching->size());
    for (const std::wstring &file : found)
        EXPECT_EQ(matching->count(file), 1u) << file;
}

TEST_F(ScannerTree, AStopBeforeThePoolHasWorkIsNotLost)
{
    // Attempts 0, 2 and 4 stop while the controller is held in its Working slot; 1 and 3 stop
    // straight after Start, wherever the controller has got to.
    for (int attempt = 0; attempt < 5; ++attempt) {
        Scanner scanner;
        auto recorder = std::make_shared<Recorder>();
        std::promise<void> working;
        std::shared_future<void> release = std::shared_future<void>();
        std::promise<void> released;
        release = released.get_future().share();
        bool first = true;
        scanner.ConnectStateChanged([&, recorder](State state) {
            (*recorder)(state);
            // The state is tested first, so the plain bool is touched only at Working, which comes
            // from the controller thread.
            if (state == Scanner::State::Working && first) {
                first = false;
                working.set_value();
                release.wait();
            }
        });
        scanner.Start({*root}, {}, {L"*.tmp"});
        if (attempt % 2 == 0) {
            // the controller waits in its Working slot: the pool exists, no folder handed
            working.get_future().wait();
            // Stop comes before the release: the controller must notice a stop made before it
            // handed out the first folder.
            scanner.Stop();
            released.set_value();
        } else {
            // perhaps before the pool exists at all
            scanner.Stop();
            // The controller may have reached its Working slot in the meantime and be waiting
            // there, so the release is needed in this branch too.
            released.set_value();
        }
        // the controller's Idle, after it released its pool, is the run's last state
        ASSERT_TRUE(recorder->Wait_For_State(Scanner::State::Idle, 2, 60000));
        std::vector<State> states = recorder->States();
        EXPECT_EQ(states.back(), Scanner::State::Idle);
        // One Idle comes from Stop and one from the controller. Their order is left open, which is
        // why the wait above asks for the second one.
        EXPECT_EQ(std::count(states.begin(), states.end(), Scanner::State::Idle), 2);
        EXPECT_EQ(std::count(states.begin(), states.end(), Scanner::State::Done), 1);
        EXPECT_EQ(std::count(states.begin(), states.end(), Scanner::State::Stopped), 1);
        EXPECT_TRUE(scanner.GetFoundFiles().empty()) << attempt;
    }
}

TEST(Scanner, AStopWithNoRunOnlyReportsStoppedAndIdle)
{
    Scanner scanner;
    Recorder recorder;
    scanner.ConnectStateChanged(std::ref(recorder));
    // With no controller there are just the two states of the caller's thread, and no Done.
    scanner.Stop();
    Sleep(100);
    std::vector<Recorder::Event> events = recorder.Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].state, Scanner::State::Stopped);
    EXPECT_EQ(events[1].state, Scanner::State::Idle);
    for (const Recorder::Event &event : events)
        EXPECT_EQ(event.thread, std::this_thread::get_id());
    EXPECT_TRUE(scanner.GetFoundFiles().empty());
}

// Starts each following run from inside the Done slot of the one before, while that run has yet to
// report its Idle. If the workers or results of two runs mixed, the file set seen at some Done
// would differ.
TEST(Scanner, ANewRunFromTheDoneOfTheLastKeepsThePoolsApart)
{
    std::wstring root = Scan_Tree::Make_Root(L"scanner-chain");
    std::set<std::wstring> matching = Scan_Tree::Make_Wide_Tree(root, 20, 10);
    Scanner scanner;
    std::mutex lock;
    std::condition_variable all_done;
    int runs = 0;
    bool same_files = true;
    scanner.ConnectStateChanged([&](State state) {
        if (state != Scanner::State::Done)
            return;
        // Held across the Start below. That works because the new run reports from its own
        // controller, which waits here at its Done until this slot has let go.
        std::lock_guard<std::mutex> guard(lock);
        same_files = same_files && Scan_Tree::As_Set(scanner.GetFoundFiles()) == matching;
        // The Start outside makes run 1 and this one makes runs 2 to 20; at the twentieth Done 20
        // < 20 is false and the chain ends.
        if (++runs < 20)
            scanner.Start({root}, {}, {L"*.tmp"});
        all_done.notify_all();
    });
    scanner.Start({root}, {}, {L"*.tmp"});
    std::unique_lock<std::mutex> guard(lock);
    // The count is tested under the lock, so a chain that finished before the wait began is seen
    // as well.
    ASSERT_TRUE(all_done.wait_for(guard, std::chrono::seconds(120), [&] { return runs == 20; }));
    EXPECT_TRUE(same_files);
}

TEST(Scanner, ExclusionsHoldInEverySpelling)
{
    std::wstring root = Scan_Tree::Make_Root(L"scanner-exclusions");
    std::wstring kept = root + L"/kept", excluded = root + L"/Excluded Folder Name";
    Scan_Tree::Make_Folder(kept);
    Scan_Tree::Make_Folder(excluded);
    Scan_Tree::Make_File(kept + L"/a.tmp");
    Scan_Tree::Make_File(kept + L"/excluded file.tmp");
    Scan_Tree::Make_File(excluded + L"/b.tmp");

    std::wstring native = excluded;
    std::replace(native.begin(), native.end(), L'/', L'\\');
    wchar_t short_name[MAX_PATH] = {};
    // The folder name has spaces and is longer than eight characters, so its short form must
    // differ. On a volume without short names the call gives back the long one, and the next check
    // stops the test instead of trying the same spelling twice.
    ASSERT_NE(GetShortPathNameW(native.c_str(), short_name, MAX_PATH), 0u);
    ASSERT_NE(std::wstring(short_name), native);
    std::wstring upper = native;
    // CharUpperW changes the buffer in place, so it works on a copy.
    CharUpperW(&upper[0]);

    for (const std::wstring &spelling : {native, excluded, upper, std::wstring(short_name), native + L"\\"}) {
        Scanner scanner;
        // The exclusion that does not exist comes first, to show that it does not keep the later
        // ones from being applied. The third names a single file in other letter case.
        std::list<std::wstring> found =
            Scan(scanner, {root}, {L"C:\\hk-no-such-exclusion", spelling, kept + L"/EXCLUDED FILE.TMP"}, {L"*.tmp"});
        // Of the three files just a.tmp is left: b.tmp goes with its folder and "excluded
        // file.tmp" by its own entry.
        EXPECT_EQ(Scan_Tree::As_Set(found), std::set<std::wstring>({kept + L"/a.tmp"})) << spelling;
    }
    // a start folder that is an exclusion itself is still scanned
    Scanner scanner;
    // Exclusions apply to what is met below a start folder, not to the start folder itself.
    std::list<std::wstring> found = Scan(scanner, {excluded}, {native}, {L"*.tmp"});
    EXPECT_EQ(Scan_Tree::As_Set(found), std::set<std::wstring>({excluded + L"/b.tmp"}));
}

TEST(Scanner, NamesWin32WouldAlterAreWalkedAsListed)
{
    // "Excluded." is a folder of its own beside the excluded "Excluded", never a way into it
    Scan_Tree::Literal_Root tree(L"scanner-literal");
    const std::wstring root = tree.path;
    std::wstring excluded = root + L"/Excluded", twin = root + L"/Excluded.";
    Scan_Tree::Make_Folder(excluded);
    // Ordinary Win32 path handling drops a trailing dot, so opening this name in the usual way
    // would lead into "Excluded" instead.
    Scan_Tree::Make_Folder(twin);
    Scan_Tree::Make_File(excluded + L"/system.log");
    Scan_Tree::Make_File(twin + L"/own.log");
    Scan_Tree::Make_File(root + L"/victim.log");
    Scan_Tree::Make_File(root + L"/victim.log.");
    // A length of 300 goes beyond MAX_PATH, which is 260, so the file is out of reach for plain
    // paths.
    std::wstring deep = Scan_Tree::Make_Long_Folder(root, 300) + L"/far.log";
    Scan_Tree::Make_File(deep);
    for (std::size_t count : {1u, 2u}) {
        Scanner scanner;
        scanner.SetThreadCount(count);
        std::list<std::wstring> found = Scan(scanner, {root}, {excluded}, {L"*.log", L"*.log."});
        EXPECT_EQ(Scan_Tree::As_Set(found),
                  std::set<std::wstring>({twin + L"/own.log", root + L"/victim.log", root + L"/victim.log.", deep}));
        // Four files: own.log, victim.log, "victim.log." and far.log. A walk that lost the
        // trailing dots would list victim.log twice or bring in system.log from the excluded
        // folder.
        EXPECT_EQ(found.size(), 4u);
    }
}

TEST(Scanner, AFolderNamedLikeAMaskIsNotReported)
{
    std::wstring root = Scan_Tree::Make_Root(L"scanner-folder-mask");
    // The name matches the mask, yet it must be walked as a folder and not listed as a file.
    Scan_Tree::Make_Folder(root + L"/cache.tmp");
    Scan_Tree::Make_File(root + L"/cache.tmp/inner.tmp");
    Scan_Tree::Make_File(root + L"/cache.tmp/inner.txt");
    Scanner scanner;
    std::list<std::wstring> found = Scan(scanner, {root}, {}, {L"*.tmp"});
    EXPECT_EQ(Scan_Tree::As_Set(found), std::set<std::wstring>({root + L"/cache.tmp/inner.tmp"}));
}

TEST(Scanner, ALinkToAFolderIsNeverEntered)
{
    // link_tree: real/a.tmp, real/up -> .., through -> real, file_link.tmp -> real/a.tmp
    std::wstring root = Scan_Tree::Program_Folder() + L"/link_tree";
    // Following "up" would lead back to the root and find real/a.tmp again under ever longer
    // paths; following "through" would find it once more. Both would show in the size as well as
    // in the set.
    for (std::size_t count : {1u, 2u}) {
        Scanner scanner;
        scanner.SetThreadCount(count);
        std::list<std::wstring> found = Scan(scanner, {root}, {}, {L"*.tmp"});
        // the link to a file is only a file; neither folder link was followed
        EXPECT_EQ(Scan_Tree::As_Set(found),
                  std::set<std::wstring>({root + L"/real/a.tmp", root + L"/file_link.tmp"}));
        EXPECT_EQ(found.size(), 2u);
    }
}
