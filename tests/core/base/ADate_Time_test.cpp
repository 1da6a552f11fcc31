/*
 * Checks a date and time packed into one 32-bit value: how it is built from a SYSTEMTIME, printed,
 * compared and shifted. The fields sit from the year in the top bits down to the seconds in the
 * lowest, and the year is stored as an offset from 2007. Most tests start from Make_Time, while
 * the last one reads the system clock.
 */
#include <gtest/gtest.h>
#include "ADate_Time.h"

#include <cwchar>

namespace {
SYSTEMTIME Make_Time(int y, int mo, int d, int h, int mi, int s)
{
    SYSTEMTIME t = {};
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(mo);
    t.wDay = static_cast<WORD>(d);
    t.wHour = static_cast<WORD>(h);
    t.wMinute = static_cast<WORD>(mi);
    t.wSecond = static_cast<WORD>(s);
    // Set so that a packed value disturbed by milliseconds would fail the exact comparison below.
    t.wMilliseconds = 999;
    return t;
}
}

TEST(ADate_Time, PacksAndPrints)
{
    ADate_Time date(Make_Time(2009, 3, 7, 14, 5, 9));
    // From the top bits down: year 2 (2009 - 2007), month 3, day 7, hour 14, minute 5, second 9.
    EXPECT_EQ(date.Get_Value(), 0x08CEE149u);
    EXPECT_TRUE(date.Is_Set());
    EXPECT_FALSE(ADate_Time(0u).Is_Set());

    wchar_t buffer[32];
    date.Date_To_Text(buffer, 32);
    EXPECT_STREQ(buffer, L"03.07.2009");
    date.Time_To_Text(buffer, 9);
    EXPECT_STREQ(buffer, L"14:05:09");
    date.Date_Time_To_Text(buffer, 20);
    EXPECT_STREQ(buffer, L"03.07.2009,14:05:09");
    EXPECT_TRUE(date.To_Text(L'.', L',', L'-') == L"03.07.2009,14-05-09");
}

TEST(ADate_Time, TooSmallBuffersStayUntouched)
{
    ADate_Time date(0x08CEE149u);
    // Each size is one short, holding the text but not its terminator: 10, 8 and 19 characters.
    struct Case { void (ADate_Time::*print)(wchar_t *, int) const; int size; } cases[] = {
        {&ADate_Time::Date_To_Text, 10}, {&ADate_Time::Time_To_Text, 8}, {&ADate_Time::Date_Time_To_Text, 19},
    };
    for (const Case &c : cases) {
        wchar_t buffer[32];
        wmemset(buffer, L'#', 32);
        (date.*c.print)(buffer, c.size);
        EXPECT_EQ(buffer[0], L'#') << c.size;
    }
}

TEST(ADate_Time, YearWrapsAfter2070)
{
    // Six bits hold offsets 0 to 63, so 2070 is the last year; 2071 has offset 64, which wraps to
    // 0.
    EXPECT_EQ(ADate_Time(Make_Time(2070, 1, 1, 0, 0, 0)).Year(), 2070);
    EXPECT_EQ(ADate_Time(Make_Time(2071, 1, 1, 0, 0, 0)).Year(), 2007);
}

TEST(ADate_Time, Ordering)
{
    ADate_Time a(Make_Time(2010, 12, 31, 23, 59, 59)), b(Make_Time(2011, 1, 1, 0, 0, 0));
    EXPECT_TRUE(a.Is_Before(b));
    EXPECT_FALSE(b.Is_Before(a));
    EXPECT_FALSE(a.Is_Before(a));
    // fields that form no calendar date still give a stable order
    ADate_Time bogus(0xFFFFFFFFu);
    EXPECT_TRUE(a.Is_Before(bogus));
    EXPECT_FALSE(bogus.Is_Before(a));
}

TEST(ADate_Time, NowAndOffsets)
{
    SYSTEMTIME local;
    GetLocalTime(&local);
    ADate_Time now = ADate_Time::Now();
    EXPECT_EQ(now.Year(), local.wYear);
    ADate_Time noon = ADate_Time::Today_At(12, 0, 0);
    EXPECT_EQ(noon.Day(), local.wDay);
    EXPECT_EQ(noon.Hour(), 12);
    EXPECT_EQ(noon.Minute(), 0);
    ADate_Time tomorrow = ADate_Time::Now_Plus_Seconds(24 * 3600);
    EXPECT_TRUE(now.Is_Before(tomorrow));
    EXPECT_NE(tomorrow.Day(), now.Day());
}
