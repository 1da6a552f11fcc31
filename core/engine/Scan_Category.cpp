/*
 * Holds the table of scan categories and the lookups over it by index, record type and text id.
 * The table is built once, at the first call of Rows, and the lookups return pointers into it, so
 * callers neither free them nor see them move. Rows must stand at the position their index names,
 * because At goes by position and does not compare the index field.
 */
#include "Scan_Category.h"

#include "AKey_Descr.h"
#include "AsCore.h"

namespace Scan_Categories_Table {

// A new category needs its row at the place of its SCAN_INDEX value, or At and Bits_Of would
// answer with a neighbour's row. A row may find several record types, as the startup row does with
// two.
const std::vector<Scan_Category> &Rows()
{
    // interfaces and type libraries are part of the ActiveX row, listed with the classes
    static const std::vector<Scan_Category> rows = {
        {SCAN_INDEX_CLSID, SCAN_CLSID, {DESCR_TYPE_CLSID}, DESCR_TEXT_CLSID, DESCR_TEXT_CLSID, SECTION_MIDDLE, true},
        {SCAN_INDEX_FONTS, SCAN_FONTS, {DESCR_TYPE_FONT}, DESCR_TEXT_FONT, DESCR_TEXT_FONT, SECTION_MIDDLE, false},
        {SCAN_INDEX_APP_PATHS, SCAN_APP_PATHS, {DESCR_TYPE_APP_PATH}, DESCR_TEXT_APP_PATH, DESCR_TEXT_APP_PATH,
         SECTION_MIDDLE, true},
        {SCAN_INDEX_HELP_FILES, SCAN_HELP_FILES, {DESCR_TYPE_HELP}, DESCR_TEXT_HELP, DESCR_TEXT_HELP, SECTION_MIDDLE,
         false},
        {SCAN_INDEX_STARTUP, SCAN_STARTUP, {DESCR_TYPE_STARTUP, DESCR_TYPE_FILE}, DESCR_TEXT_STARTUP,
         DESCR_TEXT_STARTUP, SECTION_MIDDLE, false},
        {SCAN_INDEX_FILE_EXTS, SCAN_FILE_EXTS, {DESCR_TYPE_EXTENSION_EXPLORER}, DESCR_TEXT_EXTENSION_EXPLORER,
         DESCR_TEXT_EXTENSION_EXPLORER, SECTION_TOP, false},
        {SCAN_INDEX_SHARED_DLLS, SCAN_SHARED_DLLS, {DESCR_TYPE_SHARED_DLL}, DESCR_TEXT_SHARED_DLL,
         DESCR_TEXT_SHARED_DLL, SECTION_TOP, true},
        {SCAN_INDEX_FILE_ASSOCIATIONS, SCAN_FILE_ASSOCIATIONS, {DESCR_TYPE_EXTENSION}, DESCR_TEXT_EXTENSION,
         DESCR_TEXT_EXTENSION, SECTION_TOP, true},
        {SCAN_INDEX_APP_EVENTS, SCAN_APP_EVENTS, {DESCR_TYPE_APLICATION_EVENTS}, DESCR_TEXT_APLICATION_EVENTS,
         DESCR_TEXT_APLICATION_EVENTS, SECTION_TOP, false},
        {SCAN_INDEX_UNINSTALL, SCAN_UNINSTALL, {DESCR_TYPE_UNINSTALL}, DESCR_TEXT_UNINSTALL, DESCR_TEXT_UNINSTALL,
         SECTION_TOP, false},
        {SCAN_INDEX_INTERFACES, SCAN_INTERFACES, {DESCR_TYPE_INVALID_INTERFACE}, DESCR_TEXT_INVALID_INTERFACE,
         DESCR_TEXT_CLSID, SECTION_MIDDLE, true},
        {SCAN_INDEX_TYPELIBS, SCAN_TYPELIBS, {DESCR_TYPE_INVALID_TYPELIB}, DESCR_TEXT_INVALID_TYPELIB, DESCR_TEXT_CLSID,
         SECTION_MIDDLE, true},
        {SCAN_INDEX_MRU_LISTS, SCAN_MRU_LISTS, {DESCR_TYPE_MRU_LIST}, DESCR_TEXT_MRU_LIST, DESCR_TEXT_MRU_LIST,
         SECTION_BOTTOM, false},
        // typed browser addresses are counted beside the file cleaner's report, never listed
        {SCAN_INDEX_IE_URL_HISTORY, SCAN_IE_URL_HISTORY, {DESCR_TYPE_IE_URL_HISTORY}, DESCR_TEXT_IE_URL_HISTORY, 0,
         SECTION_BOTTOM, false},
        {SCAN_INDEX_SERVICES, SCAN_SERVICES, {DESCR_TYPE_WIN_SERVICES}, DESCR_TEXT_WIN_SERVICES,
         DESCR_TEXT_WIN_SERVICES, SECTION_BOTTOM, true},
        {SCAN_INDEX_START_MENU, SCAN_START_MENU, {DESCR_TYPE_START_MENU}, DESCR_TEXT_START_MENU, DESCR_TEXT_START_MENU,
         SECTION_BOTTOM, false},
    };
    return rows;
}

const Scan_Category *At(int index)
{
    const std::vector<Scan_Category> &rows = Rows();
    // The index is tested for being negative before the cast to size_t. With the 16 rows here, 15
    // gives the start menu row, while 16 and -1 give null.
    return index >= 0 && index < static_cast<int>(rows.size()) ? &rows[static_cast<size_t>(index)] : nullptr;
}

const Scan_Category *Of_Type(int descr_type)
{
    for (const Scan_Category &row : Rows())
        for (int type : row.record_types)
            if (type == descr_type)
                return &row;
    return nullptr;
}

// Matches the id the records carry, not listed_under: the interfaces and type library rows are
// listed under DESCR_TEXT_CLSID, yet that id leads to the CLSID row.
const Scan_Category *Of_Text_Id(int text_id)
{
    for (const Scan_Category &row : Rows())
        if (row.text_id == text_id)
            return &row;
    return nullptr;
}

// An index outside the table adds no bit, and one given twice changes nothing, since the bits are
// joined by OR. An empty list gives 0.
unsigned Bits_Of(std::initializer_list<int> indexes)
{
    unsigned bits = 0;
    for (int index : indexes)
        if (const Scan_Category *row = At(index))
            bits |= row->bit;
    return bits;
}

} // namespace Scan_Categories_Table
