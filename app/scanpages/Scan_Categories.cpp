/*
 * Joins the ids used by the scan pages to the rows of Scan_Categories_Table, so that masks,
 * sections and seriousness are derived from that table instead of being repeated. The lists for
 * the choice page, the details view and the summary are each built at the first call and returned
 * by reference, valid until the program ends. The lookups answer an unknown id with a neutral
 * value such as 0, false or -1, which callers must expect. The text functions at the end format
 * counts and record details for display.
 */
#include "Scan_Categories.h"

#include <algorithm>

#include "AKey_Descr.h"
#include "AKey_Uninstall_Entries.h"
#include "AsCore.h"
#include "Scan_Category.h"
#include "scan_pages_ids.h"

namespace Scan_Categories {

namespace {
// a check box of these categories: its label is its first category's text
Choice Choice_Of(int check_box, int description, std::initializer_list<int> indexes)
{
    // The first index is dereferenced and looked up without a test, so the list needs at least one
    // index and that index must be in the table.
    return {check_box, Scan_Categories_Table::At(*indexes.begin())->text_id, description,
            Scan_Categories_Table::Bits_Of(indexes)};
}
} // namespace

const std::vector<Choice> &Choices()
{
    // One box can stand for several categories: the first carries three bits in its mask but shows
    // the label of SCAN_INDEX_CLSID alone.
    static const std::vector<Choice> table = {
        Choice_Of(IDC_CHOICE_BOX_CLSID, 112, {SCAN_INDEX_CLSID, SCAN_INDEX_INTERFACES, SCAN_INDEX_TYPELIBS}),
        Choice_Of(IDC_CHOICE_BOX_FONTS, 113, {SCAN_INDEX_FONTS}),
        Choice_Of(IDC_CHOICE_BOX_APP_PATHS, 114, {SCAN_INDEX_APP_PATHS}),
        Choice_Of(IDC_CHOICE_BOX_HELP_FILES, 115, {SCAN_INDEX_HELP_FILES}),
        Choice_Of(IDC_CHOICE_BOX_STARTUP, 116, {SCAN_INDEX_STARTUP}),
        Choice_Of(IDC_CHOICE_BOX_FILE_EXTS, 117, {SCAN_INDEX_FILE_EXTS}),
        Choice_Of(IDC_CHOICE_BOX_SHARED_DLLS, 118, {SCAN_INDEX_SHARED_DLLS}),
        Choice_Of(IDC_CHOICE_BOX_FILE_ASSOCIATIONS, 119, {SCAN_INDEX_FILE_ASSOCIATIONS}),
        Choice_Of(IDC_CHOICE_BOX_APP_EVENTS, 120, {SCAN_INDEX_APP_EVENTS}),
        Choice_Of(IDC_CHOICE_BOX_UNINSTALL, 121, {SCAN_INDEX_UNINSTALL}),
        Choice_Of(IDC_CHOICE_BOX_MRU_LISTS, 124, {SCAN_INDEX_MRU_LISTS}),
        Choice_Of(IDC_CHOICE_BOX_SERVICES, 126, {SCAN_INDEX_SERVICES}),
        Choice_Of(IDC_CHOICE_BOX_START_MENU, 127, {SCAN_INDEX_START_MENU}),
    };
    return table;
}

// The bits are joined with OR, so a box given twice changes nothing, an unknown id adds nothing
// and an empty list gives 0. The first two boxes of the table together select four categories.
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
    // the rows records are listed under, in category order, each once
    static const std::vector<int> rows = [] {
        std::vector<int> listed;
        // A listed_under of 0 means the category has no row. Categories that share a row yield it
        // once, at its first place: 5, 5, 0, 7 becomes 5, 7. This order is also the order of the
        // details view.
        for (const Scan_Category &row : Scan_Categories_Table::Rows())
            if (row.listed_under && std::find(listed.begin(), listed.end(), row.listed_under) == listed.end())
                listed.push_back(row.listed_under);
        return listed;
    }();
    return rows;
}

// An unknown text id and a category without a row both give 0, and for both Add_Found_Item then
// refuses the record.
int Row_Of_Text_Id(int text_id)
{
    const Scan_Category *row = Scan_Categories_Table::Of_Text_Id(text_id);
    return row ? row->listed_under : 0;
}

// A type the table doesn't know counts as minor.
bool Is_Serious_Type(int descr_type)
{
    const Scan_Category *row = Scan_Categories_Table::Of_Type(descr_type);
    return row && row->serious;
}

int Status_Of_Engine_State(unsigned engine_state)
{
    // 4 and 5 have no name: the scan sends neither now, and they show as they always did
    static const struct {
        unsigned engine_state;
        int status;
    } statuses[] = {{ANIMATION_RESET, STATUS_WAITING},      {ANIMATION_WORKING, STATUS_WORKING},
                    {ANIMATION_DONE_CLEAN, STATUS_CLEAN},   {ANIMATION_DONE_FOUND, STATUS_SERIOUS},
                    {4, STATUS_WAITING},                    {5, STATUS_SERIOUS},
                    {ANIMATION_DONE_FOUND_WARNING, STATUS_MINOR}};
    // The engine's states and the Status values are numbered independently, so they are matched
    // pair by pair and not cast. The -1 lies outside Status, whose values run from 1 to 5.
    for (const auto &row : statuses)
        if (row.engine_state == engine_state)
            return row.status;
    return -1;
}

namespace {
// a summary line of these categories: its section and seriousness are its first category's
Summary_Line Line_Of(int text_id, std::initializer_list<int> indexes)
{
    const Scan_Category *first = Scan_Categories_Table::At(*indexes.begin());
    // The indexes are copied into the line's vector; the initializer list's own storage doesn't
    // outlive the call that made it.
    return {text_id, first->section, first->serious, Scan_Categories_Table::Bits_Of(indexes), indexes};
}
} // namespace

const std::vector<Summary_Line> &Summary_Lines()
{
    // One line more than there are check boxes: SCAN_INDEX_IE_URL_HISTORY has a summary line but
    // no box in Choices.
    static const std::vector<Summary_Line> lines = {
        Line_Of(550, {SCAN_INDEX_CLSID, SCAN_INDEX_INTERFACES, SCAN_INDEX_TYPELIBS}),
        Line_Of(566, {SCAN_INDEX_FONTS}),
        Line_Of(574, {SCAN_INDEX_APP_PATHS}),
        Line_Of(582, {SCAN_INDEX_HELP_FILES}),
        Line_Of(590, {SCAN_INDEX_STARTUP}),
        Line_Of(598, {SCAN_INDEX_FILE_EXTS}),
        Line_Of(606, {SCAN_INDEX_SHARED_DLLS}),
        Line_Of(614, {SCAN_INDEX_FILE_ASSOCIATIONS}),
        Line_Of(859, {SCAN_INDEX_APP_EVENTS}),
        Line_Of(629, {SCAN_INDEX_UNINSTALL}),
        Line_Of(998, {SCAN_INDEX_MRU_LISTS}),
        Line_Of(1009, {SCAN_INDEX_IE_URL_HISTORY}),
        Line_Of(1002, {SCAN_INDEX_SERVICES}),
        Line_Of(1006, {SCAN_INDEX_START_MENU}),
    };
    return lines;
}

int Section_Of_Index(int index)
{
    const Scan_Category *row = Scan_Categories_Table::At(index);
    return row ? row->section : 0;
}

std::wstring Line_Text(const wchar_t *line, bool serious, int count, const wchar_t *problem, const wchar_t *problems)
{
    // A count of 0 is G whatever the seriousness: a serious line "Fonts" gives "Fonts#G#0 problem"
    // for 0 and "Fonts#R#3 problems" for 3.
    const wchar_t *letter = count <= 0 ? L"G" : serious ? L"R" : L"Y";
    return std::wstring(line) + L"#" + letter + L"#" + Count_Text(count, problem, problems);
}

std::wstring Count_Text(int count, const wchar_t *problem, const wchar_t *problems)
{
    // Zero takes the singular too, as in Set_Language of the details view, so a change of language
    // doesn't alter the form.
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
    // Drops the line break after the last value: an unnamed value x and Icon with y give
    // "(Default)=x", a break, "Icon=y". The test matters, as size() - 2 on an empty text would
    // wrap round to a huge number.
    if (!text.empty())
        text.resize(text.size() - 2);
    return text;
}

std::wstring Path_Text(const AKey_Descr &record)
{
    // Both the type code and the class must match; otherwise the record's value_data is shown.
    if (record.Descr_Type == DESCR_TYPE_UNINSTALL && dynamic_cast<const AKey_Uninstall_Entries *>(&record))
        return Bad_Values_Text(record);
    return record.value_data.c_str();
}

} // namespace Scan_Categories
