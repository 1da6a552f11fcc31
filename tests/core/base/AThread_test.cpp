/*
 * Checks a restartable thread wrapper and the time stamps used with it. A test derives a class
 * whose Run is the thread body, calls Start and waits on the public handle. The started flag
 * refuses a second start while a body is running and allows one after it has ended.
 */
#include <gtest/gtest.h>
#include "AThread.h"
#include "ATime.h"

#include <atomic>

namespace {
class Gate_Thread : public AThread {
public:
    // The event is manual-reset: once set it stays set, so later runs pass the gate at once.
    Gate_Thread() : gate(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Gate_Thread() override { CloseHandle(gate); }
    unsigned long Run() override
    {
        WaitForSingleObject(gate, 10000);
        ++runs;
        return 7;
    }
    HANDLE gate;
    std::atomic<int> runs{0};
};
}

TEST(AThread, StartsOnceAtATimeAndAgainWhenFinished)
{
    Gate_Thread thread;
    EXPECT_EQ(thread.handle, nullptr);
    ASSERT_TRUE(thread.Start());
    EXPECT_FALSE(thread.Start());
    HANDLE first = thread.handle;
    SetEvent(thread.gate);
    ASSERT_EQ(WaitForSingleObject(first, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(first, &code);
    EXPECT_EQ(code, 7u);
    EXPECT_FALSE(thread.started);

    ASSERT_TRUE(thread.Start());
    ASSERT_EQ(WaitForSingleObject(thread.handle, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(thread.runs, 2);
}

namespace {
// Reads the handle first thing, the way a next start reads it once this body has ended.
class Own_Handle_Thread : public AThread {
public:
    unsigned long Run() override
    {
        HANDLE seen = handle;
        // A new thread can run before its creator has stored the handle. Comparing thread ids
        // catches both a null handle and one left from the previous run, and 200 rounds give the
        // race many chances.
        if (!seen || GetThreadId(seen) != GetCurrentThreadId())
            ++wrong;
        return 0;
    }
    std::atomic<int> wrong{0};
};
}

TEST(AThread, TheBodyAlwaysFindsItsOwnHandle)
{
    Own_Handle_Thread thread;
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(thread.Start());
        ASSERT_EQ(WaitForSingleObject(thread.handle, 10000), WAIT_OBJECT_0);
        while (thread.started)
            Sleep(0);
    }
    EXPECT_EQ(0, thread.wrong.load());
}

TEST(AThread, RestartsDoNotLeakHandles)
{
    Gate_Thread thread;
    SetEvent(thread.gate);
    ASSERT_TRUE(thread.Start());
    WaitForSingleObject(thread.handle, 10000);
    // The baseline is taken after one full run, so first-use costs are not counted. One lost
    // handle per restart would add 50, far above the allowed 5.
    DWORD before = 0, after = 0;
    ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &before));
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(thread.Start());
        WaitForSingleObject(thread.handle, 10000);
        while (thread.started)
            Sleep(1);
    }
    ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &after));
    EXPECT_LT(after, before + 5);
}

TEST(AThread, SuspendAndResumeAnswerFalseOnSuccess)
{
    Gate_Thread thread;
    ASSERT_TRUE(thread.Start());
    EXPECT_FALSE(thread.Suspend());
    EXPECT_FALSE(thread.Resume());
    SetEvent(thread.gate);
    WaitForSingleObject(thread.handle, 10000);
}

TEST(ATime, MillisecondsBetweenStamps)
{
    ATime a(15999), b(0);
    // The result is whole milliseconds, cut towards zero in both directions.
    EXPECT_EQ(ATime::Ms_Between(a, b), 1.0f);
    EXPECT_EQ(ATime::Ms_Between(b, a), -1.0f);
    // bounded by the clock read around it, however long the machine took in between
    ATime before;
    before.Now();
    ATime later;
    later.Now_Plus_Ms(500);
    ATime now;
    now.Now();
    float ms = ATime::Ms_Between(later, now);
    // later was stamped between before and now, so at most that gap is missing from the 500; the
    // extra 1 allows for the dropped fraction.
    EXPECT_GE(ms, 500.0f - ATime::Ms_Between(now, before) - 1.0f);
    EXPECT_LE(ms, 500.0f);
    now.Add_Ms(250);
    EXPECT_LE(ATime::Ms_Between(later, now), 250.0f);
}
