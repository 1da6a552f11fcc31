#pragma once
// The daily schedule as the settings page edits it and the registry stores it.

namespace Schedule {
struct DailySettings {
    unsigned Type = 1;
    unsigned Date = 0;        // packed ADate_Time; only hour and minute are applied
    unsigned Every_Count = 1; // stored and edited, never applied
};
}
