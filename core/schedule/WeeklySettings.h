#pragma once
// The weekly schedule: days as bit 0 Monday ... bit 6 Sunday.

namespace Schedule {
struct WeeklySettings {
    unsigned Type = 2;
    unsigned Date = 0;
    unsigned Every_Count = 1;
    unsigned Days_Of_Week = 127;
};
}
