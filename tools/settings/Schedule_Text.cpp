/*
 * Builds the description as time, middle part and date, where only the middle depends on the view.
 * Compose also corrects its input: an empty day or month set gets its first bit, which the caller
 * reads back to tick the box. Lists are built with a separator after each name, and the last one
 * is then cut off.
 */
#include "Schedule_Text.h"

#include "Settings_Views.h"
#include "Text_Ids.h"

namespace {
const int TEXT_AT = Text_Id::At_193, TEXT_EVERY = Text_Id::Every_188, TEXT_EVERY_DAY = Text_Id::Every_Day, TEXT_OF_EVERY_WEEK = Text_Id::Of_Every_Week_Starting, TEXT_OF = Text_Id::Of,
          TEXT_DAILY = Text_Id::Every_Day_Starting, TEXT_ON_DAY = Text_Id::On_Day, TEXT_FIRST_MONTH = Text_Id::January_206, TEXT_JANUARY_STARTING = Text_Id::January_Starting,
          TEXT_OF_EVERY_MONTH = Text_Id::Of_Every_Month_Starting, TEXT_STARTING = Text_Id::Starting, TEXT_FIRST_DAY = Text_Id::Mon;
// Seven day bits and twelve month bits; higher bits are masked out before the sets are compared.
const unsigned ALL_DAYS = 0x7F, ALL_MONTHS = 0xFFF;

std::wstring Two_Digits(int number)
{
    std::wstring text = std::to_wstring(number);
    // 7 becomes "07", 12 stays "12".
    return number < 10 ? L"0" + text : text;
}

void Cut_Separator(std::wstring &text)
{
    // Drops the final comma and blank; a shorter text stays as it is.
    if (text.size() >= 2)
        text.resize(text.size() - 2);
}
}

std::wstring Schedule_Text::Compose(const AsLanguage_Manager &language, int language_id, Input &input)
{
    auto text = [&](int id) { return std::wstring(language.Get_String(id, language_id)); };
    std::wstring middle;
    switch (input.view) {
    case SETTINGS_VIEW_DAILY:
        middle = text(TEXT_DAILY);
        break;
    case SETTINGS_VIEW_WEEKLY: {
        // Must come before the list is built, or it would have no day in it.
        if ((input.days & ALL_DAYS) == 0)
            input.days |= 1;
        if ((input.days & ALL_DAYS) == ALL_DAYS) {
            middle = text(TEXT_EVERY_DAY);
        } else {
            middle = text(TEXT_EVERY) + L" ";
            // With days 5, bits 0 and 2 give "Mon, Wed, ", cut to "Mon, Wed". The day texts must
            // have consecutive ids from Monday on.
            for (int day = 0; day < 7; ++day)
                if (input.days & (1u << day))
                    middle += text(TEXT_FIRST_DAY + day) + L", ";
            Cut_Separator(middle);
        }
        middle += text(TEXT_OF_EVERY_WEEK);
        break;
    }
    case SETTINGS_VIEW_MONTHLY: {
        std::wstring day = std::to_wstring(input.day_of_month);
        // With all twelve bits set, one phrase replaces the list of months.
        if ((input.months & ALL_MONTHS) == ALL_MONTHS) {
            middle = text(TEXT_ON_DAY) + day + text(TEXT_OF_EVERY_MONTH);
            break;
        }
        middle = text(TEXT_ON_DAY) + day + text(TEXT_OF);
        if ((input.months & ALL_MONTHS) == 0) {
            // that text already ends in "starting": nothing is added after it
            input.months |= 1;
            middle += text(TEXT_JANUARY_STARTING);
            break;
        }
        // The month ids must follow one another too: months 0x801 takes the first text and the one
        // eleven ids later.
        for (int month = 0; month < 12; ++month)
            if (input.months & (1u << month))
                middle += text(TEXT_FIRST_MONTH + month) + L", ";
        Cut_Separator(middle);
        middle += text(TEXT_STARTING);
        break;
    }
    default:
        break;
    }
    wchar_t date[16] = {};
    input.today.Date_To_Text(date, 16);
    // 7 hours 5 minutes reads "07h05" in French and "07:05" in any other language.
    const wchar_t *separator = language_id == AsLanguage_Manager::LANGUAGE_FRENCH ? L"h" : L":";
    return text(TEXT_AT) + Two_Digits(input.hour) + separator + Two_Digits(input.minute) + L" " + middle + L" " + date;
}
