#pragma once
// The monthly schedule: Every_Count is the day of the month, Months bit 0 January.

namespace Schedule {
struct MonthlySettings {
    unsigned Type = 3;
    unsigned Date = 0;
    unsigned Every_Count = 1;
    unsigned Months = 4095;
};
}
