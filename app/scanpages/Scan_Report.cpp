/*
 * Keeps the found, removed and ignored counts of a scan in slots, one per record type, and turns
 * them into report cells, totals, a history file and a date line. Type codes become slots through
 * AScan_Counts::Slot_Of, and a code without a slot is dropped by the methods that take one. A scan
 * fills the counts through the Set and Add methods, while Open_History_Entry replaces them with
 * those of a saved report. Save_History refreshes the ignored counts before it writes, so the file
 * agrees with the ignore list at that moment.
 */
#include "Scan_Report.h"

#include "ARegistry.h"
#include "AReport_History.h"
#include "AsLanguage_Manager.h"
#include "CProgramLog.h"
#include "IgnoreList.h"
#include "Product_Settings.h"

namespace {
// The last group names the slots a row adds up, with -1 for an unused place. Row 550 alone sums
// three slots; slots 6 and 14 appear in no row, so Cell never shows them.
const Scan_Report::Row Report_Rows[] = {
    {1006, {1012, 1015, 986}, {16, -1, -1}},
    {574, {576, 578, 580}, {2, -1, -1}},
    {590, {1657, 1656, 1658}, {4, -1, -1}},
    {606, {608, 610, 612}, {5, -1, -1}},
    {614, {615, 617, 619}, {8, -1, -1}},
    {566, {568, 570, 572}, {1, -1, -1}},
    {582, {584, 586, 588}, {3, -1, -1}},
    {859, {860, 861, 862}, {9, -1, -1}},
    {598, {600, 602, 604}, {7, -1, -1}},
    {629, {634, 639, 647}, {10, -1, -1}},
    {550, {560, 562, 564}, {0, 11, 12}},
    {1002, {1007, 1010, 983}, {15, -1, -1}},
    {998, {999, 1000, 981}, {13, -1, -1}},
};

// Reads digits from a position up to the first other character. No digit there, or a position past
// the end, gives 0.
unsigned Read_Number(const std::wstring &text, size_t at)
{
    unsigned value = 0;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at)
        value = value * 10 + static_cast<unsigned>(text[at] - L'0');
    return value;
}
}

const Scan_Report::Row *Scan_Report::Rows(int &count)
{
    count = static_cast<int>(sizeof Report_Rows / sizeof Report_Rows[0]);
    return Report_Rows;
}

// Replaces the count, so a repeated call for a type is harmless, whereas the two Add methods below
// accumulate: 3 and then 2 make 5.
void Scan_Report::Set_Type_Count(int descr_type, unsigned count)
{
    int slot = AScan_Counts::Slot_Of(descr_type);
    if (slot >= 0 && descr_type != 7)
        counts.found[slot] = count;
}

void Scan_Report::Add_Type_Removed(int descr_type, unsigned count)
{
    int slot = AScan_Counts::Slot_Of(descr_type);
    if (slot >= 0 && descr_type != 7 && slot != AScan_Counts::URL_SLOT)
        counts.removed[slot] += count;
}

void Scan_Report::Add_Type_Ignored(int descr_type, unsigned count)
{
    int slot = AScan_Counts::Slot_Of(descr_type);
    if (slot >= 0 && descr_type != 7 && slot != AScan_Counts::URL_SLOT)
        counts.ignored[slot] += count;
}

// Starts from zero and counts the list, so earlier calls of Add_Type_Ignored are overwritten.
// Without a list the zeros stay. The URL slot keeps its value throughout.
void Scan_Report::Recount_Ignored(IgnoreList *list)
{
    for (int slot = 0; slot < AScan_Counts::SLOT_COUNT; ++slot)
        if (slot != AScan_Counts::URL_SLOT)
            counts.ignored[slot] = 0;
    if (!list)
        return;
    list->Lock();
    // The list is read through a reference, not a copy, so it may be used only until Unlock.
    const AList<AKey_Descr *> &records = list->Get_Records();
    for (int i = 0; i < records.count; ++i) {
        int slot = AScan_Counts::Slot_Of(records.items[i]->Descr_Type);
        if (slot >= 0 && slot != AScan_Counts::URL_SLOT)
            ++counts.ignored[slot];
    }
    list->Unlock();
}

// The order of types is the order of the number triples in a saved entry: type 3 is at k = 1 and
// reads numbers 3, 4 and 5. Takes ownership: the entry is deleted here, so the caller must not use
// it afterwards. Null leaves the counts as they are.
void Scan_Report::Open_History_Entry(AHistory_Counts *record)
{
    static const int types[AHistory_Counts::CATEGORY_COUNT] = {1, 3, 17, 8, 2, 4, 9, 6, 5, 10, 11, 12, 13, 14, 15, 16};
    if (!record)
        return;
    for (int k = 0; k < AHistory_Counts::CATEGORY_COUNT; ++k) {
        // The slot is used unchecked, so each type listed above must have one.
        int slot = AScan_Counts::Slot_Of(types[k]);
        counts.found[slot] = static_cast<unsigned>(record->numbers[k * 3]);
        counts.removed[slot] = static_cast<unsigned>(record->numbers[k * 3 + 1]);
        counts.ignored[slot] = static_cast<unsigned>(record->numbers[k * 3 + 2]);
    }
    delete record;
}

// Column 0 is found, 1 removed, any other ignored. If the slots of row 550 hold 4, 0 and 2, its
// cell is 6.
unsigned Scan_Report::Cell(const AScan_Counts &from, const Row &row, int column)
{
    const unsigned *array = column == 0 ? from.found : column == 1 ? from.removed : from.ignored;
    unsigned sum = 0;
    for (int slot : row.slots)
        if (slot >= 0)
            sum += array[slot];
    return sum;
}

unsigned Scan_Report::Total(const AScan_Counts &from, int column)
{
    return AScan_Counts::Sum(column == 0 ? from.found : column == 1 ? from.removed : from.ignored, false);
}

bool Scan_Report::Save_History(unsigned count, bool no_file, IgnoreList *list, const std::wstring &history_folder)
{
    // Counting comes first because the file is written from counts; if it fails, no file is made.
    // With no_file set, counting alone is success.
    if (!Count_History(count, list))
        return false;
    return no_file || AReport_History::Save_Registry_Report(history_folder, counts);
}

bool Scan_Report::Count_History(unsigned count, IgnoreList *list)
{
    try {
        Recount_Ignored(list);
        // A count of 0 stands for "not given" and is replaced by the total found: with 12 found, 0
        // stores 12 and 5 stores 5.
        Product_Settings::Write_Dword(Product_Settings::Last_Scan, count ? count : Total(counts, 0),
                                      Product_Settings::Missing_Key::Leave);
    } catch (...) {
        GetProgramLog()->WriteEntry(L"Save History", L"exception");
        return false;
    }
    return true;
}

// An empty name means the current local time. Otherwise the parts are read at fixed positions, two
// digits each but four for the year, with one separator between them. For day 5 of March at 9:07,
// English begins "March 5, " and ends "9:07", while French begins "5 mars " and ends "9h07".
std::wstring Scan_Report::Format_Report_Date(const std::wstring &base_name, const AsLanguage_Manager &language)
{
    unsigned day, month, year, hour, minute;
    if (base_name.empty()) {
        SYSTEMTIME now;
        GetLocalTime(&now);
        day = now.wDay, month = now.wMonth, year = now.wYear, hour = now.wHour, minute = now.wMinute;
    } else {
        day = Read_Number(base_name, 0), month = Read_Number(base_name, 3), year = Read_Number(base_name, 6);
        hour = Read_Number(base_name, 11), minute = Read_Number(base_name, 14);
    }
    std::wstring text;
    // Texts 141 to 152 are the month names. A name without a readable month gives 0 here, and the
    // month is left out.
    if (month >= 1 && month <= 12)
        text = language.Get_String(140 + static_cast<int>(month));
    text += L" ";
    const std::wstring two_digit_minute = (minute < 10 ? L"0" : L"") + std::to_wstring(minute);
    switch (language.Get_Current_Language()) {
    case AsLanguage_Manager::LANGUAGE_ENGLISH:
        text += std::to_wstring(day) + L", ";
        break;
    case AsLanguage_Manager::LANGUAGE_FRENCH:
        if (!text.empty())
            CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
        return std::to_wstring(day) + L" " + text + std::to_wstring(year) + L". " + std::to_wstring(hour) + L"h" +
               two_digit_minute;
    case AsLanguage_Manager::LANGUAGE_GERMAN:
    case AsLanguage_Manager::LANGUAGE_ITALIAN:
        text = std::to_wstring(day) + L". " + text;
        break;
    default:
        break;
    }
    return text + std::to_wstring(year) + L" " + std::to_wstring(hour) + L":" + two_digit_minute;
}
