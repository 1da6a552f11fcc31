/*
 * Checks a growing array that enlarges by a fixed step or by doubling, refuses bad indexes with an
 * exception and keeps its items in order after a removal. The tests read count and capacity
 * directly to see when it grows.
 */
#include <gtest/gtest.h>
#include "AList.h"

TEST(AList, GrowsByStepOrByDoubling)
{
    AList<int *> by_step(16);
    int item = 0;
    for (int i = 0; i < 16; ++i)
        by_step.Append(&item);
    EXPECT_EQ(by_step.capacity, 16);
    by_step.Append(&item);
    EXPECT_EQ(by_step.capacity, 32);
    EXPECT_EQ(by_step.count, 17);

    AList<float> doubling(16, true);
    for (int i = 0; i < 33; ++i)
        doubling.Append(static_cast<float>(i));
    // The 17th item takes 16 to 32 and the 33rd takes 32 to 64.
    EXPECT_EQ(doubling.capacity, 64);
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(doubling.At(i), static_cast<float>(i));
}

TEST(AList, AtChecksTheIndex)
{
    AList<float> list(4);
    list.Append(1.5f);
    EXPECT_EQ(list.At(0), 1.5f);
    EXPECT_THROW(list.At(1), AList<float>::AList_Exception);
    EXPECT_THROW(list.At(-1), AList<float>::AList_Exception);
    try {
        list.At(7);
        ADD_FAILURE() << "an index past the end was taken";
    } catch (const AList<float>::AList_Exception &e) {
        EXPECT_EQ(e.value, 0);
    }
}

TEST(AList, RemoveAtClosesTheGap)
{
    AList<int> list(2);
    for (int i = 0; i < 5; ++i)
        list.Append(i);
    list.Remove_At(1);
    ASSERT_EQ(list.count, 4);
    EXPECT_EQ(list.At(1), 2);
    EXPECT_EQ(list.At(3), 4);
    AList<int> copy(list);
    // Emptying the source shows that the copy has its own items.
    list.Clear();
    EXPECT_EQ(copy.count, 4);
    EXPECT_EQ(copy.At(0), 0);
}
