/*
 * Holds a date and time in one unsigned number whose fields run from the year in the highest bits
 * down to the seconds. That order lets two packed words be compared directly as a fallback. The
 * getters unpack by shift and mask without checking that the fields form a real date.
 */
#pragma once
// Packed 32-bit local date-time, as the backup list and the schedule settings store it:
// year-2007 (6 bits), month (4), day (5), hour (5), minute (6), second (6). 0 = not set.

#include <windows.h>
#include "AString.h"

class ADate_Time {
public:
    ADate_Time() : value(0) {}
    explicit ADate_Time(unsigned raw) : value(raw) {}
    ADate_Time(const ADate_Time &other) = default;
    explicit ADate_Time(const SYSTEMTIME &time);
    ADate_Time &operator=(const ADate_Time &other) = default;

    static ADate_Time Now();
    static ADate_Time Now_Plus_Seconds(long long seconds);
    static ADate_Time Today_At(int hour, int minute, int second);

    unsigned Get_Value() const { return value; }
    // No real date packs to 0, since its month and day are at least 1.
    bool Is_Set() const { return value != 0; }
    bool Is_Before(const ADate_Time &other) const;

    // The shift is on an unsigned value, so no sign bits come in and the result stays within 2007
    // to 2070.
    int Year() const { return 2007 + static_cast<int>(value >> 26); }
    int Month() const { return (value >> 22) & 0xF; }
    int Day() const { return (value >> 17) & 0x1F; }
    int Hour() const { return (value >> 12) & 0x1F; }
    int Minute() const { return (value >> 6) & 0x3F; }
    int Second() const { return value & 0x3F; }
    SYSTEMTIME To_System_Time() const;

    void Date_To_Text(wchar_t *buffer, int size) const;
    void Time_To_Text(wchar_t *buffer, int size) const;
    void Date_Time_To_Text(wchar_t *buffer, int size) const;
    AString To_Text(wchar_t date_separator, wchar_t middle_separator, wchar_t time_separator) const;

private:
    unsigned value;
};
