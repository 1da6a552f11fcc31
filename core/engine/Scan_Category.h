#pragma once
// The registry scan's categories, one row each: its index (the wparam of the per-category
// messages), its bit in the scan mask, the record types it finds, the text id its records
// carry and the details row they are listed under, the results section its count goes to
// and whether what it finds is serious. The engine and the scan pages read this one table.

#include <initializer_list>
#include <vector>

// the results page's sections a category's count goes to
enum Scan_Section { SECTION_TOP = 1, SECTION_MIDDLE = 2, SECTION_BOTTOM = 3 };

struct Scan_Category {
    int index;
    unsigned bit;
    std::vector<int> record_types; // Descr_Type codes
    int text_id;                   // the UI text id its records carry
    int listed_under;              // the details row (a text id) they are listed under; 0 for none
    int section;                   // a Scan_Section
    bool serious;
};

namespace Scan_Categories_Table {

// every category, in index order
const std::vector<Scan_Category> &Rows();
// the row of a category index; null for an index outside the table
const Scan_Category *At(int index);
// the row that finds records of this type code; null for a type no category finds
const Scan_Category *Of_Type(int descr_type);
// the row whose records carry this text id; null for none
const Scan_Category *Of_Text_Id(int text_id);
// the scan bits of these category indexes
unsigned Bits_Of(std::initializer_list<int> indexes);

} // namespace Scan_Categories_Table
