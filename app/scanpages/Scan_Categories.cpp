#include "Scan_Categories.h"

#include "AKey_Descr.h"
#include "AKey_Uninstall_Entries.h"
#include "AsCore.h"

namespace Scan_Categories {

const std::vector<Choice> &Choices()
{
    static const std::vector<Choice> table = {
        {318, 319, 112, SCAN_CLSID | SCAN_INTERFACES | SCAN_TYPELIBS},
        {320, 321, 113, SCAN_FONTS},
        {322, 323, 114, SCAN_APP_PATHS},
        {324, 325, 115, SCAN_HELP_FILES},
        {326, 327, 116, SCAN_STARTUP},
        {1763, 1762, 117, SCAN_FILE_EXTS},
        {330, 331, 118, SCAN_SHARED_DLLS},
        {332, 333, 119, SCAN_FILE_ASSOCIATIONS},
        {334, 336, 120, SCAN_APP_EVENTS},
        {866, 972, 121, SCAN_UNINSTALL},
        {870, 975, 124, SCAN_MRU_LISTS},
        {876, 977, 126, SCAN_SERVICES},
        {1131, 1130, 127, SCAN_START_MENU},
    };
    return table;
}

unsigned Mask_Of(const std::vector<int> &checked_boxes)
{
    unsigned mask = 0;
    for (const Choice &choice : Choices())
        for (int box : checked_boxes)
            if (box == choice.check_box)
                mask |= choice.mask;
    return mask;
}

int Description_Of(int label)
{
    for (const Choice &choice : Choices())
        if (choice.label == label)
            return choice.description;
    return 0;
}

const std::vector<int> &Detail_Rows()
{
    static const std::vector<int> rows = {319, 321, 323, 325, 327, 1762, 331, 333, 336, 972, 975, 977, 1130};
    return rows;
}

int Row_Of_Text_Id(int text_id)
{
    if (text_id == DESCR_TEXT_INVALID_INTERFACE || text_id == DESCR_TEXT_INVALID_TYPELIB)
        text_id = DESCR_TEXT_CLSID;
    for (int row : Detail_Rows())
        if (row == text_id)
            return row;
    return 0;
}

bool Is_Serious_Type(int descr_type)
{
    switch (descr_type) {
    case 1: case 3: case 6: case 8: case 11: case 12: case 15:
        return true;
    default:
        return false;
    }
}

int Status_Of_Engine_State(unsigned engine_state)
{
    static const int statuses[] = {STATUS_WAITING, STATUS_WORKING, STATUS_CLEAN, STATUS_SERIOUS,
                                   STATUS_WAITING, STATUS_SERIOUS, STATUS_MINOR};
    return engine_state <= 6 ? statuses[engine_state] : -1;
}

const std::vector<Summary_Line> &Summary_Lines()
{
    static const std::vector<Summary_Line> lines = {
        {550, 2, true, SCAN_CLSID | SCAN_INTERFACES | SCAN_TYPELIBS, {0, 10, 11}},
        {566, 2, false, SCAN_FONTS, {1}},
        {574, 2, true, SCAN_APP_PATHS, {2}},
        {582, 2, false, SCAN_HELP_FILES, {3}},
        {590, 2, false, SCAN_STARTUP, {4}},
        {598, 1, false, SCAN_FILE_EXTS, {5}},
        {606, 1, true, SCAN_SHARED_DLLS, {6}},
        {614, 1, true, SCAN_FILE_ASSOCIATIONS, {7}},
        {859, 1, false, SCAN_APP_EVENTS, {8}},
        {629, 1, false, SCAN_UNINSTALL, {9}},
        {998, 3, false, SCAN_MRU_LISTS, {12}},
        {1009, 3, false, SCAN_IE_URL_HISTORY, {13}},
        {1002, 3, true, SCAN_SERVICES, {14}},
        {1006, 3, false, SCAN_START_MENU, {15}},
    };
    return lines;
}

int Section_Of_Index(int index)
{
    if ((index >= 0 && index <= 4) || index == 10 || index == 11)
        return 2;
    if (index >= 5 && index <= 9)
        return 1;
    if (index >= 12 && index <= 15)
        return 3;
    return 0;
}

std::wstring Line_Text(const wchar_t *line, bool serious, int count, const wchar_t *problem, const wchar_t *problems)
{
    const wchar_t *letter = count <= 0 ? L"G" : serious ? L"R" : L"Y";
    return std::wstring(line) + L"#" + letter + L"#" + Count_Text(count, problem, problems);
}

std::wstring Count_Text(int count, const wchar_t *problem, const wchar_t *problems)
{
    return std::to_wstring(count) + L" " + (count < 2 ? problem : problems);
}

std::wstring Bad_Values_Text(const AKey_Descr &record)
{
    const AKey_Uninstall_Entries *entry = dynamic_cast<const AKey_Uninstall_Entries *>(&record);
    std::wstring text;
    if (!entry)
        return text;
    for (const auto &value : entry->bad_values)
        text += (value.first.empty() ? std::wstring(L"(Default)") : value.first) + L"=" + value.second + L"\r\n";
    if (!text.empty())
        text.resize(text.size() - 2);
    return text;
}

std::wstring Path_Text(const AKey_Descr &record)
{
    if (record.Descr_Type == DESCR_TYPE_UNINSTALL && dynamic_cast<const AKey_Uninstall_Entries *>(&record))
        return Bad_Values_Text(record);
    return record.value_data.c_str();
}

} // namespace Scan_Categories
