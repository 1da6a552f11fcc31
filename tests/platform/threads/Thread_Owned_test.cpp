/*
 * Checks that Thread_Owned gives each thread an object of its own, deletes it when the thread ends
 * and leaves the thread's last error alone. The objects count themselves in shared atomics as they
 * come and go, and the destructor inspects its contents first, so a test can join its threads and
 * then read how the objects ended. Tests that read the counters reset them first, because they
 * outlive a single test.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <atomic>
#include <string>
#include <thread>
#include <vector>
#include "Thread_Owned.h"

namespace {
// What a thread's object finds of itself when it goes.
std::atomic<int> made{0}, gone_whole{0}, gone_broken{0};

struct Marked {
    static constexpr unsigned Mark = 0x5A17C0DEu;
    unsigned mark = Mark;
    // long enough to live on the heap, as a path does
    std::wstring text = std::wstring(200, L'x');
    Marked() { ++made; }
    ~Marked()
    {
        if (mark == Mark && text == std::wstring(200, L'x'))
            ++gone_whole;
        else
            ++gone_broken;
    }
};

Thread_Owned<Marked> marked;

bool Heaps_Sound()
{
    HANDLE heaps[64];
    DWORD count = GetProcessHeaps(64, heaps);
    for (DWORD i = 0; i < count && i < 64; ++i)
        if (!HeapValidate(heaps[i], 0, nullptr))
            return false;
    return true;
}
} // namespace

TEST(Thread_Owned, EachThreadHasItsOwnObjectAndItGoesWholeWhenTheThreadEnds)
{
    made = gone_whole = gone_broken = 0;
    Marked *mine = &marked.Get();
    EXPECT_EQ(mine, &marked.Get()) << "one object a thread, made once";
    // This is 1 if the object was made just now and 0 if this thread had it from an earlier run,
    // so the four workers are counted from here.
    const int before = made;
    std::vector<std::thread> workers;
    std::vector<Marked *> theirs(4);
    for (size_t i = 0; i < theirs.size(); ++i)
        workers.emplace_back([&theirs, i] {
            theirs[i] = &marked.Get();
            theirs[i]->text.append(L"");
        });
    for (std::thread &worker : workers)
        worker.join();
    EXPECT_EQ(before + 4, made.load());
    // These objects are gone since the join; their addresses may be compared but not followed.
    for (Marked *theirs_one : theirs)
        EXPECT_NE(mine, theirs_one);
    EXPECT_EQ(4, gone_whole.load()) << "each ended thread's object was deleted with its contents intact";
    EXPECT_EQ(0, gone_broken.load());
    EXPECT_TRUE(Heaps_Sound());
    EXPECT_EQ(0x5A17C0DEu, mine->mark) << "this thread's object stays while it runs";
}

TEST(Thread_Owned, AThreadThatNeverAsksMakesNothing)
{
    made = 0;
    std::thread([] {}).join();
    EXPECT_EQ(0, made.load());
}

TEST(Thread_Owned, GetLeavesTheThreadsLastErrorAsItWas)
{
    // A new thread has no object yet, so the first pass makes one and the second finds it.
    std::thread([] {
        for (int first = 0; first < 2; ++first) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            marked.Get();
            EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError()) << (first == 0 ? "made" : "found");
        }
    }).join();
}
