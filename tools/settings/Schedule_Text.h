#pragma once
// The one-line description of the scheduled scan under the schedule controls, composed
// from the language's texts: "At 07:05 every Mon, Wed of every week, starting 12.14.2026".

#include <string>
#include "ADate_Time.h"
#include "AsLanguage_Manager.h"

struct Schedule_Text {
    // what the description is made of, as the view's controls show it
    struct Input {
        int view;            // SETTINGS_VIEW_DAILY, _WEEKLY or _MONTHLY; any other: no middle part
        int hour, minute;    // of the start-time picker
        unsigned days;       // the ticked day boxes, bit 0 Monday
        int day_of_month;    // of the day picker
        unsigned months;     // the ticked month boxes, bit 0 January
        ADate_Time today;
    };

    // days and months come back with Monday or January ticked when none was: the view
    // ticks that box, the settings records stay as they are.
    static std::wstring Compose(const AsLanguage_Manager &language, int language_id, Input &input);
};
