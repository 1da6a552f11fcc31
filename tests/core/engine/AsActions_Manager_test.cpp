/*
 * Checks a ticker that starts its own thread on construction and calls Step on each registered
 * action, round after round. The test thread adds and removes actions while the ticker runs, and
 * waits on an event in each action instead of guessing at timing. Stop asks the loop to end,
 * Wait_Stopped waits until it has, and destruction does both.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <atomic>
#include <stdexcept>
#include "AsActions_Manager.h"

namespace {
// Counts its steps and signals an event once it has been stepped `wanted` times.
class Counting_Action : public IAction {
public:
    explicit Counting_Action(int wanted, bool throws = false)
        : steps(0), wanted(wanted), throws(throws), reached(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
    }
    ~Counting_Action() { CloseHandle(reached); }

    bool Step(const ATime &now) override
    {
        last = now;
        // The event is set before the throw, so an action that fails at each step can still be
        // waited for. The counter is atomic because the ticker thread raises it while the test
        // reads it.
        if (++steps >= wanted)
            SetEvent(reached);
        if (throws)
            throw std::runtime_error("step failed");
        return true;
    }
    bool Wait() { return WaitForSingleObject(reached, 10000) == WAIT_OBJECT_0; }

    std::atomic<int> steps;
    int wanted;
    bool throws;
    HANDLE reached;
    ATime last;
};
}

TEST(AsActions_Manager, StartsAtOnceAndIsTheProcessInstance)
{
    AsActions_Manager ticker;
    EXPECT_TRUE(ticker.running);
    EXPECT_TRUE(ticker.started);
    EXPECT_EQ(&ticker, AsActions_Manager::Get_Instance());
    EXPECT_EQ(16, ticker.actions.capacity);
    // The list grows by 16 at a time, not by doubling.
    EXPECT_EQ(16, ticker.actions.step);
    EXPECT_FALSE(ticker.actions.doubling);
}

TEST(AsActions_Manager, StepsEveryActionAndGoesOnPastAFailingOne)
{
    AsActions_Manager ticker;
    // Waiting for three steps shows that an action which throws is still stepped in later rounds.
    // It is registered first, so the other action is reached after the failure.
    Counting_Action failing(3, true);
    Counting_Action counting(3);
    ticker.Add_Action(&failing);
    ticker.Add_Action(&counting);
    ASSERT_TRUE(failing.Wait());
    ASSERT_TRUE(counting.Wait());
    EXPECT_NE(0, counting.last.value);
    // The actions are declared after the ticker and are destroyed before it, so the thread has to
    // end first.
    ticker.Stop();
    EXPECT_TRUE(ticker.Wait_Stopped(10000));
}

TEST(AsActions_Manager, ARemovedActionIsNoLongerStepped)
{
    AsActions_Manager ticker;
    Counting_Action first(2);
    Counting_Action second(2);
    ticker.Add_Action(&first);
    ticker.Add_Action(&second);
    ASSERT_TRUE(first.Wait());
    ticker.Remove_Action(&first);
    EXPECT_EQ(1, ticker.Action_Count());
    // Read right after the removal: a step still under way when Remove_Action returned would raise
    // the count past this value.
    int frozen = first.steps;
    // two more rounds of the other action prove the ticker went on without it
    second.wanted = second.steps + 2;
    ResetEvent(second.reached);
    ASSERT_TRUE(second.Wait());
    EXPECT_EQ(frozen, first.steps);
}

TEST(AsActions_Manager, RegistrationPastTheFirstSixteenGrowsTheList)
{
    AsActions_Manager ticker;
    // The atomic member makes the class non-copyable, so each element has to be built in place
    // from its own initializer.
    Counting_Action actions[20] = {Counting_Action(1), Counting_Action(1), Counting_Action(1), Counting_Action(1),
                                   Counting_Action(1), Counting_Action(1), Counting_Action(1), Counting_Action(1),
                                   Counting_Action(1), Counting_Action(1), Counting_Action(1), Counting_Action(1),
                                   Counting_Action(1), Counting_Action(1), Counting_Action(1), Counting_Action(1),
                                   Counting_Action(1), Counting_Action(1), Counting_Action(1), Counting_Action(1)};
    for (Counting_Action &action : actions)
        ticker.Add_Action(&action);
    EXPECT_EQ(20, ticker.Action_Count());
    EXPECT_EQ(32, ticker.actions.capacity);
    for (Counting_Action &action : actions)
        EXPECT_TRUE(action.Wait());
    ticker.Stop();
    ticker.Wait_Stopped(10000);
}

TEST(AsActions_Manager, StopEndsTheLoopAndDestructionClearsTheInstance)
{
    {
        AsActions_Manager ticker;
        ticker.Stop();
        // running drops as soon as Stop is called, but started is checked after the wait, because
        // the thread clears it at its end.
        EXPECT_FALSE(ticker.running);
        EXPECT_TRUE(ticker.Wait_Stopped(10000));
        EXPECT_FALSE(ticker.started);
    }
    EXPECT_EQ(nullptr, AsActions_Manager::Get_Instance());
}

TEST(AsActions_Manager, DestroyingARunningTickerWaitsForItsThread)
{
    // Declared outside the block so that it outlives the ticker and its count can be read
    // afterwards.
    Counting_Action action(1);
    {
        AsActions_Manager ticker;
        ticker.Add_Action(&action);
        ASSERT_TRUE(action.Wait());
    }
    int after = action.steps;
    // Gives a thread that had survived the destructor time to step again and change the count.
    Sleep(400);
    EXPECT_EQ(after, action.steps);
}
