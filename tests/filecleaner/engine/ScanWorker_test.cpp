#include "ScanWorker.h"
#include "Scan_Tree.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace {

// One worker driven through callbacks of the test's own: it never hands a folder over.
struct Lone_Worker {
    std::promise<std::list<std::wstring>> finished;
    std::atomic<int> started{0};
    std::function<void(const std::wstring &)> on_folder = [](const std::wstring &) {};
    std::unique_ptr<ScanWorker> worker;

    explicit Lone_Worker(std::list<std::wstring> masks)
    {
        worker = std::make_unique<ScanWorker>(
            std::make_shared<const std::vector<FileSystem::FileIdentity>>(),
            std::make_shared<const MaskExpression>(masks), [] { return false; },
            [](const std::wstring &) { return false; }, [this] { ++started; },
            [this](std::list<FileSystem::Scanned_File> &matches) {
                std::list<std::wstring> paths;
                for (const FileSystem::Scanned_File &file : matches)
                    paths.push_back(file.path);
                finished.set_value(paths);
            },
            [this](const std::wstring &folder) { on_folder(folder); });
    }
};

}

TEST(ScanWorker, AJobOnAMissingFolderEndsAtOnceWithNoMatches)
{
    Lone_Worker lone({L"*"});
    std::future<std::list<std::wstring>> result = lone.finished.get_future();
    ASSERT_TRUE(lone.worker->Is_Idle());
    ASSERT_TRUE(lone.worker->Take_Job(L"C:/hk-no-such-folder/below"));
    EXPECT_EQ(lone.started, 1);
    ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(result.get().empty());
}

// A job on a missing folder ends as soon as the worker takes it, so the giver is often
// still on its way into the wait for the hand-over when the worker is done again. Many
// such jobs in a row, with the machine kept busy, make that ordering come up; a
// watchdog quits the worker when a hand-over makes no progress, rather than let a lost
// one hang the test (a busy machine only makes the jobs slow).
TEST(ScanWorker, AJobThatEndsAtOnceIsStillTakenAndCountedFirst)
{
    const int jobs = 1000;
    std::atomic<int> started{0}, finished{0}, counted_late{0};
    HANDLE job_done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(job_done, nullptr);
    ScanWorker worker(
        std::make_shared<const std::vector<FileSystem::FileIdentity>>(),
        std::make_shared<const MaskExpression>(std::list<std::wstring>{L"*"}), [] { return false; },
        [](const std::wstring &) { return false; }, [&] { ++started; },
        [&](std::list<FileSystem::Scanned_File> &) {
            // the giver's count of the job must already hold it
            if (started <= finished)
                ++counted_late;
            ++finished;
            SetEvent(job_done);
        },
        [](const std::wstring &) {});

    std::atomic<bool> over{false};
    std::vector<std::thread> load;
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
        load.emplace_back([&] {
            while (!over)
                ;
        });
    std::atomic<int> taken{0};
    std::promise<void> loop_over;
    std::thread watchdog([&, ended = loop_over.get_future()] {
        int seen = -1;
        while (ended.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            if (taken == seen) {
                worker.Quit();
                return;
            }
            seen = taken;
        }
    });
    for (; taken < jobs; ++taken) {
        while (!worker.Is_Idle() && !worker.Is_Finished())
            Sleep(0);
        if (!worker.Take_Job(L"C:/hk-no-such-folder/below"))
            break;
        if (WaitForSingleObject(job_done, 20000) != WAIT_OBJECT_0)
            break;
    }
    loop_over.set_value();
    watchdog.join();
    over = true;
    for (std::thread &burner : load)
        burner.join();
    CloseHandle(job_done);

    EXPECT_EQ(taken, jobs);
    EXPECT_EQ(started, taken);
    EXPECT_EQ(counted_late, 0);
}

TEST(ScanWorker, QuitDuringAJobStillHandsInTheMatchesSoFar)
{
    std::wstring root = Scan_Tree::Make_Root(L"worker-quit");
    for (int i = 0; i < 5; ++i) {
        std::wstring folder = root + L"/sub" + std::to_wstring(i);
        Scan_Tree::Make_Folder(folder);
        for (int f = 0; f < 20; ++f)
            Scan_Tree::Make_File(folder + L"/x" + std::to_wstring(f) + L".tmp");
    }
    Lone_Worker lone({L"*.tmp"});
    std::future<std::list<std::wstring>> result = lone.finished.get_future();
    // the first folder the walk goes into holds it until the quit is under way
    std::promise<void> entered, quitting;
    std::shared_future<void> quit_started = quitting.get_future().share();
    std::atomic<bool> first{true};
    lone.on_folder = [&](const std::wstring &) {
        if (first.exchange(false)) {
            entered.set_value();
            quit_started.wait();
            // held until Quit has signalled the quit event, which the walk then sees
            DWORD start = GetTickCount();
            while (!lone.worker->Is_Finished() && GetTickCount() - start < 20000)
                Sleep(1);
        }
    };
    ASSERT_TRUE(lone.worker->Take_Job(root));
    entered.get_future().wait();
    std::thread quitter([&] { lone.worker->Quit(); });
    quitting.set_value();
    quitter.join();

    ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    std::list<std::wstring> matches = result.get();
    // the walk stopped before the next entry: it never went into the folder
    EXPECT_TRUE(matches.empty());
    EXPECT_TRUE(lone.worker->Is_Finished());
}
