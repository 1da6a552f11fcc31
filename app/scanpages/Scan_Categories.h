#pragma once
// The tables the scan pages read: which check box selects which categories, where a
// found record is listed and how serious it is, how the engine's category states show,
// and the texts of the summary lines and counters.

#include <string>
#include <vector>

class AKey_Descr;
class AsLanguage_Manager;

namespace Scan_Categories {

struct Choice {
    int check_box;
    int label;
    int description; // UI text shown while the mouse is over the label
    unsigned mask;
};
// the thirteen categories of the scan choice page, in table order
const std::vector<Choice> &Choices();
// the mask of the checked boxes (check_box ids)
unsigned Mask_Of(const std::vector<int> &checked_boxes);
// the description text id of a label; 0 for any other id
int Description_Of(int label);

// the thirteen category rows of the details view, in row order
const std::vector<int> &Detail_Rows();
// the category row a record of this text id is listed under; 0 for none
int Row_Of_Text_Id(int text_id);
// type codes of serious problems (high importance)
bool Is_Serious_Type(int descr_type);

// The status image of an engine state (0 to 6); -1 for a state the scan never sends.
int Status_Of_Engine_State(unsigned engine_state);
enum Status { STATUS_WORKING = 1, STATUS_WAITING = 2, STATUS_CLEAN = 3, STATUS_SERIOUS = 4, STATUS_MINOR = 5 };

struct Summary_Line {
    int text_id;
    int section;      // a Scan_Section
    bool serious;
    unsigned mask;    // the scan bits that make the line shown
    std::vector<int> indexes; // the category indexes it counts
};
const std::vector<Summary_Line> &Summary_Lines();
// which section each category index's count goes to
int Section_Of_Index(int index);

// "<line text>#<G|R|Y>#<count> problem(s)"
std::wstring Line_Text(const wchar_t *line, bool serious, int count, const wchar_t *problem, const wchar_t *problems);
// "<count> problem" below 2, else "<count> problems"
std::wstring Count_Text(int count, const wchar_t *problem, const wchar_t *problems);
// the bad values of an uninstall entry as "name=data" lines ("(Default)" for the unnamed)
std::wstring Bad_Values_Text(const AKey_Descr &record);
// what the "Path" column shows of a record
std::wstring Path_Text(const AKey_Descr &record);

} // namespace Scan_Categories
