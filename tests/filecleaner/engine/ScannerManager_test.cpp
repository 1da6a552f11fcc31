/*
 * Exercises a queue of scan tasks: which lists AddTask accepts, in what order the tasks run, and
 * what a stop does before and during a run. The tests build real folder trees, add tasks, call
 * Start and follow the run through state slots. Page_Log is such a slot: at a state change it
 * takes a snapshot of the manager, which the test thread waits for and then compares with the
 * expected order. States can arrive on another thread, so the snapshots are kept under a mutex.
 */
#include "ScannerManager.h"
#include "Scan_Tree.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <future>
#include <stdexcept>

using FileSystem::Scanner;
using FileSystem::ScannerManager;
typedef Scanner::State::Enumeration State;

namespace {

// What a slot connected after the manager's handler sees at each state.
struct Seen {
    State state;
    bool all_done;
    // Holds -1 when CurrentTaskId throws because no task is current, so it is signed although task
    // ids start at 0.
    long long current_task;
    // One count per task, in the order of GetTasks, so index i belongs to the task whose AddTask
    // returned i.
    std::vector<std::size_t> result_counts;
};

struct Page_Log {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Seen> seen;

    void Connect(ScannerManager &manager)
    {
        // The slot keeps plain references to this log and to the manager and owns neither.
        manager.ConnectStateChanged([this, &manager](State state) {
            Seen entry{state, manager.AllTasksDone(), -1, {}};
            try {
                entry.current_task = static_cast<long long>(manager.CurrentTaskId());
            } catch (const std::logic_error &failure) {
                EXPECT_STREQ(failure.what(), "no current task");
            }
            for (const auto &task : manager.GetTasks())
                entry.result_counts.push_back(task->GetResults().size());
            // Taken after the manager has been asked, so the log's lock is not held while calling
            // into the manager.
            std::lock_guard<std::mutex> guard(lock);
            seen.push_back(entry);
            changed.notify_all();
        });
    }
    // waits for the Done that leaves every task done
    bool Wait_All_Done()
    {
        std::unique_lock<std::mutex> guard(lock);
        // The predicate searches the whole log, so a Done that came before the wait began is found
        // too. For the same reason an entry from an earlier run satisfies a later call at once.
        return changed.wait_for(guard, std::chrono::seconds(60), [&] {
            for (const Seen &entry : seen)
                if (entry.state == Scanner::State::Done && entry.all_done)
                    return true;
            return false;
        });
    }
    std::vector<Seen> Of(State state)
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<Seen> chosen;
        for (const Seen &entry : seen)
            if (entry.state == state)
                chosen.push_back(entry);
        return chosen;
    }
};

// The message serves twice: as the expected what() and as the failure text when nothing is thrown.
// An exception of another type is not caught here and fails the test by itself.
template <typename Exception>
void Expect_Failure(const std::function<void()> &call, const char *message)
{
    try {
        call();
        ADD_FAILURE() << message;
    } catch (const Exception &failure) {
        EXPECT_STREQ(failure.what(), message);
    }
}

}

TEST(ScannerManager, AddTaskRefusesEmptyListsAndKeepsUnequalNeighbours)
{
    ScannerManager manager;
    Expect_Failure<std::invalid_argument>([&] { manager.AddTask({}, {}, {L"*.tmp"}); }, "Paths empty");
    Expect_Failure<std::invalid_argument>([&] { manager.AddTask({L"C:/"}, {}, {}); }, "FileMask empty");
    // With both lists empty the paths are complained of, which fixes the order of the two checks.
    Expect_Failure<std::invalid_argument>([&] { manager.AddTask({}, {}, {}); }, "Paths empty");
    EXPECT_TRUE(manager.GetTasks().empty());
    EXPECT_TRUE(manager.AllTasksDone());

    // Only equal neighbours collapse, and case counts: *.tmp, *.tmp, *.log, *.tmp becomes *.tmp,
    // *.log, *.tmp, while C:/a and C:/A both stay. The id 0 shows that the refused calls above
    // used up no number.
    EXPECT_EQ(manager.AddTask({L"C:/a", L"C:/a", L"C:/A"}, {L"x", L"x"}, {L"*.tmp", L"*.tmp", L"*.log", L"*.tmp"}), 0u);
    auto task = manager.GetTasks().front();
    EXPECT_EQ(task->GetMasks(), std::list<std::wstring>({L"*.tmp", L"*.log", L"*.tmp"}));
    EXPECT_EQ(task->GetPaths(), std::list<std::wstring>({L"C:/a", L"C:/A"}));
    EXPECT_EQ(task->GetExclusions(), std::list<std::wstring>({L"x"}));
    EXPECT_FALSE(task->IsDone());
    EXPECT_TRUE(task->GetResults().empty());

    Expect_Failure<std::logic_error>([&] { manager.CurrentTaskId(); }, "no current task");
    manager.ClearTasks();
    Expect_Failure<std::logic_error>([&] { manager.Start(); }, "no task scheduled");
}

TEST(ScannerManager, RunsItsTasksInOrderAndKeepsTheirResultsApart)
{
    std::wstring root = Scan_Tree::Make_Root(L"manager-tasks");
    std::vector<std::set<std::wstring>> expected;
    for (int i = 0; i < 3; ++i) {
        std::wstring folder = root + L"/t" + std::to_wstring(i);
        Scan_Tree::Make_Folder(folder);
        // The trees differ in folder and in size argument (10, 20, 30), so results credited to the
        // wrong task cannot match.
        expected.push_back(Scan_Tree::Make_Wide_Tree(folder, 10 + 10 * i, 10));
    }
    ScannerManager manager;
    manager.SetThreadCount(2);
    Page_Log page;
    page.Connect(manager);
    // Added and cleared again, so that the ids below prove that ClearTasks starts the numbering at
    // 0 again.
    manager.AddTask({L"C:/hk-unrelated"}, {}, {L"*"});
    manager.ClearTasks();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(manager.AddTask({root + L"/t" + std::to_wstring(i)}, {}, {L"*.tmp"}), static_cast<std::size_t>(i));
    manager.Start();
    Expect_Failure<std::logic_error>([&] { manager.Start(); }, "already started");
    ASSERT_TRUE(page.Wait_All_Done());

    std::vector<Seen> working = page.Of(Scanner::State::Working), done = page.Of(Scanner::State::Done);
    ASSERT_EQ(working.size(), 3u);
    ASSERT_EQ(done.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(working[i].current_task, i);
        // at each Done the finished task's results are in, and the next task has begun
        EXPECT_EQ(done[i].current_task, i < 2 ? i + 1 : -1);
        // Only the last Done sees all tasks done, and that is the entry Wait_All_Done looks for.
        EXPECT_EQ(done[i].all_done, i == 2);
        EXPECT_EQ(done[i].result_counts[i], expected[i].size());
    }
    auto tasks = manager.GetTasks();
    int i = 0;
    for (const auto &task : tasks) {
        EXPECT_TRUE(task->IsDone());
        EXPECT_EQ(Scan_Tree::As_Set(task->GetResults()), expected[i++]);
    }
    Expect_Failure<std::logic_error>([&] { manager.CurrentTaskId(); }, "no current task");
}

TEST(ScannerManager, AStopDuringTheFirstOfThreeTasksGivesUpTheOthers)
{
    std::wstring root = Scan_Tree::Make_Root(L"manager-stop");
    std::set<std::wstring> matching = Scan_Tree::Make_Wide_Tree(root, 30, 10);
    ScannerManager manager;
    Page_Log page;
    page.Connect(manager);
    // the first Working holds the controller until the page has pressed Stop
    std::promise<void> working, stopped;
    std::shared_future<void> released = stopped.get_future().share();
    // Lets just the first Working through to the promise; a second set_value on the same promise
    // would throw.
    std::atomic<bool> first{true};
    manager.ConnectStateChanged([&](State state) {
        if (state == Scanner::State::Working && first.exchange(false)) {
            working.set_value();
            released.wait();
        }
    });
    for (int i = 0; i < 3; ++i)
        manager.AddTask({root}, {}, {L"*.tmp"});
    manager.Start();
    // The order matters here: the controller is known to sit in its Working slot, then Stop is
    // called, and only then is it released. Released earlier, the first task could already have
    // found files.
    working.get_future().wait();
    manager.Stop();
    stopped.set_value();
    ASSERT_TRUE(page.Wait_All_Done());

    auto tasks = manager.GetTasks();
    for (const auto &task : tasks) {
        EXPECT_TRUE(task->IsDone());
        EXPECT_TRUE(task->GetResults().empty());
    }
    // One Working for three tasks: the second and third were marked done without having begun, and
    // the whole queue ended with a single Done.
    EXPECT_EQ(page.Of(Scanner::State::Working).size(), 1u);
    EXPECT_EQ(page.Of(Scanner::State::Stopped).size(), 1u);
    EXPECT_EQ(page.Of(Scanner::State::Done).size(), 1u);

    // and it starts again
    manager.ClearTasks();
    manager.AddTask({root}, {}, {L"*.tmp"});
    manager.Start();
    // The entry of the stopped run is still in the log and satisfies this at once, so the loop
    // below does the real waiting for the second Done, for up to 2000 times 10 ms.
    ASSERT_TRUE(page.Wait_All_Done());
    for (int i = 0; i < 2000 && page.Of(Scanner::State::Done).size() < 2; ++i)
        Sleep(10);
    ASSERT_EQ(page.Of(Scanner::State::Done).size(), 2u);
    EXPECT_EQ(Scan_Tree::As_Set(manager.GetTasks().front()->GetResults()), matching);
}

TEST(ScannerManager, AStopBeforeStartRunsNothing)
{
    std::wstring root = Scan_Tree::Make_Root(L"manager-early-stop");
    Scan_Tree::Make_Wide_Tree(root, 10, 10);
    ScannerManager manager;
    Page_Log page;
    page.Connect(manager);
    manager.AddTask({root}, {}, {L"*.tmp"});
    manager.AddTask({root}, {}, {L"*.tmp"});
    // A stop with no run under way gives up the tasks already queued, so they count as done before
    // Start is called.
    manager.Stop();
    EXPECT_TRUE(manager.AllTasksDone());
    manager.Start();
    // the end comes at once, on the caller's thread
    std::vector<Seen> done = page.Of(Scanner::State::Done);
    // Read without any wait: the Done has to be in the log by the time Start returns.
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].all_done);
    EXPECT_EQ(done[0].current_task, -1);
    // Leaves time for a stray Working from another thread to show up before its absence is
    // checked.
    Sleep(200);
    EXPECT_TRUE(page.Of(Scanner::State::Working).empty());
    for (const auto &task : manager.GetTasks())
        EXPECT_TRUE(task->GetResults().empty());
}
