/*
 * Builds packed date-times from the system clock or a SYSTEMTIME, compares them and prints them.
 * Values pass through SYSTEMTIME whenever Windows has to do calendar work, and are packed again
 * afterwards. All clock readings are local time, and milliseconds and the weekday are lost in
 * packing.
 */
#include "ADate_Time.h"

#include <cstdio>

ADate_Time::ADate_Time(const SYSTEMTIME &time)
{
    // The masks keep each field inside its bits, so the year must lie in 2007 to 2070; 2006 would
    // wrap to 2070. For example, 2024 is stored as 17 in the top six bits.
    value = (static_cast<unsigned>(time.wYear - 2007) & 0x3F) << 26 | (time.wMonth & 0xFu) << 22 |
            (time.wDay & 0x1Fu) << 17 | (time.wHour & 0x1Fu) << 12 | (time.wMinute & 0x3Fu) << 6 |
            (time.wSecond & 0x3Fu);
}

ADate_Time ADate_Time::Now()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return ADate_Time(now);
}

ADate_Time ADate_Time::Now_Plus_Seconds(long long seconds)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME file_time;
    SystemTimeToFileTime(&now, &file_time);
    ULARGE_INTEGER units;
    units.LowPart = file_time.dwLowDateTime;
    units.HighPart = file_time.dwHighDateTime;
    // FILETIME counts units of 100 nanoseconds, so one second is 10000000. A negative argument
    // moves the time back, as the unsigned addition wraps around.
    units.QuadPart += static_cast<ULONGLONG>(seconds * 10000000LL);
    file_time.dwLowDateTime = units.LowPart;
    file_time.dwHighDateTime = units.HighPart;
    SYSTEMTIME moved;
    FileTimeToSystemTime(&file_time, &moved);
    return ADate_Time(moved);
}

// The arguments are not range-checked, so the caller must pass a real time of day.
ADate_Time ADate_Time::Today_At(int hour, int minute, int second)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    now.wHour = static_cast<WORD>(hour);
    now.wMinute = static_cast<WORD>(minute);
    now.wSecond = static_cast<WORD>(second);
    return ADate_Time(now);
}

SYSTEMTIME ADate_Time::To_System_Time() const
{
    SYSTEMTIME time = {};
    time.wYear = static_cast<WORD>(Year());
    time.wMonth = static_cast<WORD>(Month());
    time.wDay = static_cast<WORD>(Day());
    time.wHour = static_cast<WORD>(Hour());
    time.wMinute = static_cast<WORD>(Minute());
    time.wSecond = static_cast<WORD>(Second());
    return time;
}

// Equal times give false. An unset value has month 0, fails the conversion and so sorts before
// every set one.
bool ADate_Time::Is_Before(const ADate_Time &other) const
{
    SYSTEMTIME mine = To_System_Time(), theirs = other.To_System_Time();
    FILETIME a, b;
    // A value read back from the registry may be no calendar date at all; such values
    // fall back to the order of their packed words, which is chronological field by field.
    if (!SystemTimeToFileTime(&mine, &a) || !SystemTimeToFileTime(&theirs, &b))
        return value < other.value;
    return CompareFileTime(&a, &b) < 0;
}

void ADate_Time::Date_To_Text(wchar_t *buffer, int size) const
{
    // Ten characters plus the terminator need 11; a smaller buffer is left untouched, so the
    // caller must not print it unprepared.
    if (size <= 10)
        return;
    swprintf(buffer, size, L"%02d.%02d.%04d", Month(), Day(), Year());
}

void ADate_Time::Time_To_Text(wchar_t *buffer, int size) const
{
    if (size < 9)
        return;
    swprintf(buffer, size, L"%02d:%02d:%02d", Hour(), Minute(), Second());
}

void ADate_Time::Date_Time_To_Text(wchar_t *buffer, int size) const
{
    // The text has 19 characters, date, comma and time, plus the terminator.
    if (size < 20)
        return;
    swprintf(buffer, size, L"%02d.%02d.%04d,%02d:%02d:%02d", Month(), Day(), Year(), Hour(), Minute(), Second());
}

AString ADate_Time::To_Text(wchar_t date_separator, wchar_t middle_separator, wchar_t time_separator) const
{
    wchar_t buffer[32];
    swprintf(buffer, 32, L"%02d%lc%02d%lc%04d%lc%02d%lc%02d%lc%02d", Month(), date_separator, Day(), date_separator,
             Year(), middle_separator, Hour(), time_separator, Minute(), time_separator, Second());
    return AString(buffer);
}
