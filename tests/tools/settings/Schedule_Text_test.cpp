// The schedule's one-line description in every view and language, and the language a name
// of the language list stands for.

#include <gtest/gtest.h>
#include <string>
#include "AsLanguage_Manager.h"
#include "Test_Language.h"
#include "Schedule_Text.h"
#include "Settings_Store.h"
#include "Settings_Views.h"

namespace {
// The time fields stay zero, because Compose is given the hour and minute apart from the date.
SYSTEMTIME Day(int year, int month, int day)
{
    SYSTEMTIME time = {};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    return time;
}

// In days, bit 0 is Monday and bit 6 is Sunday, so 0x05 is Monday and Wednesday. In months, bit 0
// is January, so 0x801 is January and December.
struct Text_Case {
    int view;
    unsigned days, months;
    int day_of_month;
    const wchar_t *expected;
    // Compose may tick a day or month in the input it is given; these are the masks expected
    // afterwards.
    unsigned days_after, months_after;
};
}

TEST(ScheduleText, EnglishDescriptionsOfEachView)
{
    Test_Language language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    const Text_Case cases[] = {
        {SETTINGS_VIEW_DAILY, 0x7F, 0xFFF, 1, L"At 07:05 every day, starting 12.14.2026", 0x7F, 0xFFF},
        {SETTINGS_VIEW_WEEKLY, 0x05, 0xFFF, 1, L"At 07:05 every Mon, Wed of every week, starting 12.14.2026", 0x05, 0xFFF},
        {SETTINGS_VIEW_WEEKLY, 0x7F, 0xFFF, 1, L"At 07:05 every day of every week, starting 12.14.2026", 0x7F, 0xFFF},
        {SETTINGS_VIEW_WEEKLY, 0x40, 0xFFF, 1, L"At 07:05 every Sun of every week, starting 12.14.2026", 0x40, 0xFFF},
        // no day ticked: Monday is ticked and named
        {SETTINGS_VIEW_WEEKLY, 0x00, 0xFFF, 1, L"At 07:05 every Mon of every week, starting 12.14.2026", 0x01, 0xFFF},
        {SETTINGS_VIEW_MONTHLY, 0x7F, 0xFFF, 5, L"At 07:05 on day 5 of every month, starting 12.14.2026", 0x7F, 0xFFF},
        {SETTINGS_VIEW_MONTHLY, 0x7F, 0x801, 31, L"At 07:05 on day 31 of January, December starting 12.14.2026", 0x7F,
         0x801},
        // no month ticked: January, and "starting" only once
        {SETTINGS_VIEW_MONTHLY, 0x7F, 0x000, 2, L"At 07:05 on day 2 of January, starting 12.14.2026", 0x7F, 0x001},
        {SETTINGS_VIEW_SCHEDULE, 0x7F, 0xFFF, 1, L"At 07:05  12.14.2026", 0x7F, 0xFFF},
    };
    for (const Text_Case &one : cases) {
        // Filled by position: view, hour, minute, days, day of month, months, start date.
        Schedule_Text::Input input{one.view, 7, 5, one.days, one.day_of_month, one.months,
                                   ADate_Time(Day(2026, 12, 14))};
        EXPECT_EQ(Schedule_Text::Compose(language, AsLanguage_Manager::LANGUAGE_ENGLISH, input), one.expected);
        // A weekly case with days 0x00 must come back as 0x01, while masks that already have a
        // tick stay as they were.
        EXPECT_EQ(input.days, one.days_after) << one.expected;
        EXPECT_EQ(input.months, one.months_after) << one.expected;
    }
}

TEST(ScheduleText, EveryLanguageUsesItsOwnTextsAndFrenchWritesTheHourWithH)
{
    Test_Language language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    for (int id = 1; id <= 4; ++id) {
        // The parts come from the same text table that Compose is given, so the test checks which
        // texts are chosen and how they are joined, not the translations themselves.
        auto text = [&](int text_id) { return std::wstring(language.Get_String(text_id, id)); };
        std::wstring time = std::wstring(L"07") + (id == AsLanguage_Manager::LANGUAGE_FRENCH ? L"h" : L":") + L"05";
        std::wstring start = text(193) + time + L" ";
        std::wstring date = L" 12.14.2026";
        Schedule_Text::Input daily{SETTINGS_VIEW_DAILY, 7, 5, 0x7F, 1, 0xFFF, ADate_Time(Day(2026, 12, 14))};
        EXPECT_EQ(Schedule_Text::Compose(language, id, daily), start + text(204) + date);
        // 0x22 has bits 1 and 5 set, Tuesday and Saturday. The day names start at text 194, which
        // gives 194 + 1 = 195 and 194 + 5 = 199.
        Schedule_Text::Input weekly{SETTINGS_VIEW_WEEKLY, 7, 5, 0x22, 1, 0xFFF, ADate_Time(Day(2026, 12, 14))};
        EXPECT_EQ(Schedule_Text::Compose(language, id, weekly),
                  start + text(188) + L" " + text(195) + L", " + text(199) + text(202) + date);
        // With all twelve months ticked no month is named, and text 219 follows the day number
        // directly.
        Schedule_Text::Input monthly{SETTINGS_VIEW_MONTHLY, 7, 5, 0x7F, 9, 0xFFF, ADate_Time(Day(2026, 12, 14))};
        EXPECT_EQ(Schedule_Text::Compose(language, id, monthly), start + text(205) + L"9" + text(219) + date);
        // 0x006 has bits 1 and 2 set, February and March. The month names start at text 206, which
        // gives 207 and 208, and the list closes with text 220 instead of 219.
        Schedule_Text::Input some{SETTINGS_VIEW_MONTHLY, 7, 5, 0x7F, 9, 0x006, ADate_Time(Day(2026, 12, 14))};
        EXPECT_EQ(Schedule_Text::Compose(language, id, some),
                  start + text(205) + L"9" + text(203) + text(207) + L", " + text(208) + text(220) + date);
    }
    Schedule_Text::Input french{SETTINGS_VIEW_DAILY, 7, 5, 0x7F, 1, 0xFFF, ADate_Time(Day(2026, 12, 14))};
    // The first eight characters are the opening letter, a space, the five of 07h05 and another
    // space.
    EXPECT_EQ(Schedule_Text::Compose(language, AsLanguage_Manager::LANGUAGE_FRENCH, french).substr(0, 8),
              L"\u00C0 07h05 ");
}

// The match is exact, case included: Deutsch gives 3 but deutsch gives 1. A name that is not in
// the list falls back to 1, English.
TEST(SettingsStore, LanguageNamesMapToTheirIds)
{
    struct Name_Case {
        const wchar_t *name;
        int id;
    } cases[] = {{L"Italiano", 4}, {L"Deutsch", 3}, {L"Fran\u00E7ais", 2}, {L"English", 1},
                 {L"Espa\u00F1ol", 1}, {L"deutsch", 1}, {L"", 1}};
    for (const Name_Case &one : cases)
        EXPECT_EQ(Settings_Store::Language_Of_Name(one.name), one.id) << one.name;
}
