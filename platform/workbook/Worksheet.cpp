/*
 * Keeps a sheet's cells in an ordered map and writes them as one BIFF8 substream. The setters
 * check the position and replace whatever the cell held. Write puts the used range and the window
 * settings first, then one record for each cell, choosing its kind by content. Texts go into the
 * shared table and only their index into the sheet, so every sheet has to be written before that
 * table is.
 */
#include "Worksheet.h"

#include <cwchar>

namespace YExcel {

namespace {
const uint16_t Record_DIMENSIONS = 0x0200;
const uint16_t Record_WINDOW2 = 0x023E;
const uint16_t Record_LABELSST = 0x00FD;
const uint16_t Record_RK = 0x027E;
const uint16_t Record_NUMBER = 0x0203;
const uint16_t Cell_Format = 15;  // the workbook's one cell format record

bool Fits_Rk(int value)
{
    // An RK leaves 30 bits for a signed integer: 536870911 still fits, while 536870912 goes out as
    // a NUMBER record.
    return value >= -(1 << 29) && value < (1 << 29);
}
}

bool Worksheet::Inside(int row, int column)
{
    return row >= 0 && row < Max_Rows && column >= 0 && column < Max_Columns;
}

bool Worksheet::Set_Integer(int row, int column, int value)
{
    if (!Inside(row, column))
        return false;
    cells[{row, column}] = Cell{false, value, std::wstring()};
    return true;
}

bool Worksheet::Set_Text(int row, int column, const wchar_t *text)
{
    if (!Inside(row, column))
        return false;
    size_t length = text ? wcslen(text) : 0;
    // Tested before the map is touched, so a text that is too long leaves the old cell as it was.
    if (length > Max_Text)
        return false;
    // Erasing, rather than storing an empty text, keeps the cell out of the used range and the
    // shared strings.
    if (length == 0)
        cells.erase({row, column});
    else
        cells[{row, column}] = Cell{true, 0, std::wstring(text, length)};
    return true;
}

void Worksheet::Write(Biff_Buffer &out, Shared_String_Table &strings, bool selected) const
{
    out.Put_Bof(0x0010);  // worksheet

    uint32_t first_row = 0, end_row = 0;
    uint16_t first_column = 0, end_column = 0;
    // An empty sheet keeps all four bounds at 0.
    if (!cells.empty()) {
        first_row = static_cast<uint32_t>(cells.begin()->first.first);
        end_row = static_cast<uint32_t>(cells.rbegin()->first.first) + 1;
        // The map is sorted by row, so its ends give the row range, but the columns need a scan.
        // Cells (2,5) and (4,1) give rows 2 to 5 and columns 1 to 6, the ends being one past the
        // last used.
        int low = Max_Columns, high = -1;
        for (const auto &cell : cells) {
            if (cell.first.second < low)
                low = cell.first.second;
            if (cell.first.second > high)
                high = cell.first.second;
        }
        first_column = static_cast<uint16_t>(low);
        end_column = static_cast<uint16_t>(high + 1);
    }
    out.Begin_Record(Record_DIMENSIONS);
    out.Put_U32(first_row);
    out.Put_U32(end_row);
    out.Put_U16(first_column);
    out.Put_U16(end_column);
    out.Put_U16(0);

    out.Begin_Record(Record_WINDOW2);
    // grid, headers, zeros, outline symbols shown; the selected sheet is also the one shown
    out.Put_U16(selected ? 0x06B6 : 0x00B6);
    out.Put_U16(0);
    out.Put_U16(0);
    out.Put_U16(0x0040);
    out.Put_U16(0);
    out.Put_U16(0);
    out.Put_U16(0);
    out.Put_U32(0);

    for (const auto &entry : cells) {
        uint16_t row = static_cast<uint16_t>(entry.first.first);
        uint16_t column = static_cast<uint16_t>(entry.first.second);
        const Cell &cell = entry.second;
        if (cell.is_text) {
            out.Begin_Record(Record_LABELSST);
            out.Put_U16(row);
            out.Put_U16(column);
            out.Put_U16(Cell_Format);
            // Add also counts a reference, so writing a sheet twice into the same table would
            // count its texts twice.
            out.Put_U32(strings.Add(cell.text));
        } else if (Fits_Rk(cell.number)) {
            // The value 5 is stored as 22 and -1 as 0xFFFFFFFE; the cast to unsigned keeps the
            // shift well defined for negative numbers.
            out.Begin_Record(Record_RK);
            out.Put_U16(row);
            out.Put_U16(column);
            out.Put_U16(Cell_Format);
            // an integer RK: the value shifted past the two flag bits, "integer" set
            out.Put_U32((static_cast<uint32_t>(cell.number) << 2) | 0x2);
        } else {
            out.Begin_Record(Record_NUMBER);
            out.Put_U16(row);
            out.Put_U16(column);
            out.Put_U16(Cell_Format);
            // A double holds every 32-bit integer exactly, so nothing is lost here.
            out.Put_F64(static_cast<double>(cell.number));
        }
    }

    out.Put_Eof();
}

}
