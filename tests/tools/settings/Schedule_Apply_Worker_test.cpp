// The schedule's one worker: requests made while an apply runs fold into one apply that
// sees the latest change, a failing apply does not end it, and its end waits for what was
// asked.

#include <gtest/gtest.h>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>
#include "Schedule_Apply_Worker.h"

// The apply body blocks on an event, so the test decides when the first apply ends. Value goes
// through 2, 3, 4 and 5 while it is blocked; the four requests fold into one more run that reads
// 5, which leaves seen as 1, 5 and the count at 2.
TEST(ScheduleApplyWorker, RequestsDuringAnApplyFoldIntoOneThatSeesTheLastChange)
{
    std::mutex lock;
    std::atomic<int> value{0};
    std::vector<int> seen;
    // Manual reset: once set it stays signalled, so the second apply passes its wait at once.
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    {
        Schedule_Apply_Worker worker(lock, [&] {
            // Read before the wait, so the first apply records 1 although value is already 5 when
            // it is released.
            int now = value;
            SetEvent(entered);
            WaitForSingleObject(release, 10000);
            seen.push_back(now);
        });
        value = 1;
        worker.Request();
        // Without this wait the change to 2 could come before the first apply has read 1.
        ASSERT_EQ(WaitForSingleObject(entered, 10000), WAIT_OBJECT_0);
        for (int change = 2; change <= 5; ++change) {
            value = change;
            worker.Request();
        }
        SetEvent(release);
        ASSERT_TRUE(worker.Wait_Idle(10000));
        EXPECT_EQ(worker.Applies_Done(), 2u);
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[1], 5);
    CloseHandle(release);
    CloseHandle(entered);
}

TEST(ScheduleApplyWorker, HoldsTheLockWhileApplyingAndOutlivesAFailure)
{
    std::mutex lock;
    int calls = 0;
    bool locked_inside = false;
    Schedule_Apply_Worker worker(lock, [&] {
        locked_inside = !lock.try_lock();
        if (!locked_inside)
            lock.unlock();
        // The count goes up before the throw, so reaching 2 proves that the second request was
        // served after the failure.
        if (++calls == 1)
            throw std::runtime_error("refused");
    });
    worker.Request();
    // Waiting here keeps the two requests from folding into one apply.
    ASSERT_TRUE(worker.Wait_Idle(10000));
    worker.Request();
    ASSERT_TRUE(worker.Wait_Idle(10000));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(locked_inside);
}

TEST(ScheduleApplyWorker, EndingWaitsForTheRunningApplyAndTheOneStillAskedFor)
{
    std::mutex lock;
    std::atomic<int> calls{0};
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE finishing = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    {
        Schedule_Apply_Worker worker(lock, [&] {
            SetEvent(entered);
            WaitForSingleObject(release, 10000);
            ++calls;
        });
        worker.Request();
        // The first apply has to be running, or the second request could fold into it and only one
        // call would be counted.
        ASSERT_EQ(WaitForSingleObject(entered, 10000), WAIT_OBJECT_0);
        worker.Request();
        // the running apply ends only once the end is under way
        std::thread releaser([&] {
            WaitForSingleObject(finishing, 10000);
            SetEvent(release);
        });
        SetEvent(finishing);
        worker.Finish();
        EXPECT_EQ(calls.load(), 2);
        releaser.join();
        // a request after the end starts the thread again
        worker.Request();
        // The release event is still signalled, so the third apply does not block.
        ASSERT_TRUE(worker.Wait_Idle(10000));
        EXPECT_EQ(calls.load(), 3);
    }
    // Closed only after the worker's scope has ended, since its body uses these handles.
    CloseHandle(release);
    CloseHandle(entered);
    CloseHandle(finishing);
}
