#pragma once
// One sheet of a workbook: cells by row and column (both from 0) that hold a 32-bit
// integer or a wide text, written as one BIFF8 worksheet substream.

#include <map>
#include <string>
#include <utility>
#include "Biff_Buffer.h"
#include "Shared_String_Table.h"

namespace YExcel {

class Worksheet {
public:
    static const int Max_Rows = 65536;
    static const int Max_Columns = 256;
    // the most characters a cell holds
    static const size_t Max_Text = 32767;

    explicit Worksheet(const std::wstring &name) : name(name) {}

    const std::wstring &Name() const { return name; }

    // False (nothing changed) for a cell outside the sheet or a text that is too long.
    bool Set_Integer(int row, int column, int value);
    // An empty or null text leaves the cell empty.
    bool Set_Text(int row, int column, const wchar_t *text);

    // The substream from its BOF to its EOF; the cell texts go into strings.
    void Write(Biff_Buffer &out, Shared_String_Table &strings, bool selected) const;

private:
    struct Cell {
        bool is_text;
        int number;
        std::wstring text;
    };

    static bool Inside(int row, int column);

    std::wstring name;
    std::map<std::pair<int, int>, Cell> cells;  // ordered by row, then column, as readers expect
};

}
