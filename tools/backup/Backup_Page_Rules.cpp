/*
 * Turns plain values into the page's decisions: hive masks into a scope, byte figures into a
 * verdict, folder and name into a path, engine states into image states and times into texts. The
 * functions keep no state between calls and touch no window. Where an input cannot be used, the
 * answer is a value to test for, such as an empty string, -1 or SPACE_UNKNOWN.
 */
#include "Backup_Page_Rules.h"

#include <cstdio>
#include <boost/date_time/posix_time/posix_time.hpp>
#include "ARegistry.h"

namespace Backup_Page_Rules {

namespace {
// two engine states no job posts; the page knows them all the same
const int Hive_State_Unposted_Still = 4, Hive_State_Unposted_Failed = 5;
}

int Scope_Of(int hive_mask)
{
    // Bits outside HIVE_BITS_FULL are masked off in both tests, so they neither count as a choice
    // nor stop a full one from being full.
    if ((hive_mask & HIVE_BITS_FULL) == 0)
        return 0;
    return (hive_mask & HIVE_BITS_FULL) == HIVE_BITS_FULL ? 1 : 2;
}

// Rounding down does not change the verdict: for a registry figure of 5, 19 free bytes give 4 and
// are short, 20 give 5 and are enough.
Space_Verdict Check_Space(const Figure &free_bytes, const Figure &registry_bytes)
{
    if (!free_bytes.known || !registry_bytes.known)
        return SPACE_UNKNOWN;
    // The export is UTF-16 text, about three times the hive's binary bytes (5.3 MB of text
    // for a hive of 1.7 MB); room for it and for one more hive's size beside it. Division
    // keeps the product from overflowing.
    return free_bytes.value / Space_Factor >= registry_bytes.value ? SPACE_ENOUGH : SPACE_SHORT;
}

std::wstring Join_Backup_Path(const std::wstring &folder, const std::wstring &name)
{
    std::wstring path = folder;
    bool root = path.size() <= 3 && !path.empty() && path.back() == L'\\';
    // An empty folder gets a backslash too, so the name "One" alone becomes "\One".
    if (!root && (path.empty() || path.back() != L'\\'))
        path += L'\\';
    return path + name;
}

std::wstring Renamed_Backup_Path(const std::wstring &path, const std::wstring &old_name,
                                 const std::wstring &new_name)
{
    // The length test must come before the subtraction, which would wrap for a path shorter than
    // the name. "D:\Saves\May" with old name "May" keeps its first 9 characters and takes the new
    // name after them.
    if (old_name.empty() || path.size() < old_name.size() ||
        path.compare(path.size() - old_name.size(), old_name.size(), old_name) != 0)
        return std::wstring();
    return path.substr(0, path.size() - old_name.size()) + new_name;
}

int Image_State_Of(int engine_state)
{
    switch (engine_state) {
    case HIVE_STATE_WORKING:
        return HIVE_IMAGE_WORKING;
    case HIVE_STATE_DONE:
        return HIVE_IMAGE_DONE;
    case HIVE_STATE_FAILED:
    case Hive_State_Unposted_Failed:
        return HIVE_IMAGE_FAILED;
    case HIVE_STATE_RESET:
    case Hive_State_Unposted_Still:
        return HIVE_IMAGE_IDLE;
    default:
        return -1;
    }
}

int Hive_Index_Of(int hive_bit)
{
    const int index = Hive_Table::Index_Of(hive_bit);
    return index < Hive_Count ? index : -1;
}

namespace {
bool Fields_Of(const boost::posix_time::ptime &time, int &year, int &month, int &day, long &hour, long &minute,
               long &second)
{
    // Special values such as not_a_date_time have no calendar fields. The outputs stay unset then,
    // so callers must not read them after false.
    if (time.is_special())
        return false;
    boost::gregorian::date date = time.date();
    boost::posix_time::time_duration clock = time.time_of_day();
    year = date.year();
    month = date.month();
    day = date.day();
    hour = static_cast<long>(clock.hours());
    minute = static_cast<long>(clock.minutes());
    second = static_cast<long>(clock.seconds());
    return true;
}
}

std::wstring Point_List_Time(const boost::posix_time::ptime &time)
{
    int year, month, day;
    long hour, minute, second;
    if (!Fields_Of(time, year, month, day, hour, minute, second))
        return std::wstring();
    wchar_t text[40];
    std::swprintf(text, 40, L"%02d.%02d.%04d %02ld:%02ld:%02ld", month, day, year, hour, minute, second);
    return text;
}

std::wstring Point_Created_Time(const boost::posix_time::ptime &time)
{
    static const wchar_t *const Months[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                            L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
    int year, month, day;
    long hour, minute, second;
    if (!Fields_Of(time, year, month, day, hour, minute, second) || month < 1 || month > 12)
        return std::wstring();
    wchar_t text[40];
    std::swprintf(text, 40, L"%04d-%ls-%02d %02ld:%02ld:%02ld", year, Months[month - 1], day, hour, minute, second);
    return text;
}
}
