#pragma once
// A workbook of worksheets saved as an Excel 97 file: one "Workbook" stream of BIFF8
// records in a compound document.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "Worksheet.h"

namespace YExcel {

class Workbook {
public:
    // Drops every sheet and makes sheet_count empty ones, "Sheet1", "Sheet2", ...
    void New(int sheet_count);
    // null when no sheet has the name
    Worksheet *Get_Worksheet(const wchar_t *name);
    int Sheet_Count() const { return static_cast<int>(sheets.size()); }

    // True when the whole file was written; a file left unfinished is removed. A workbook
    // without sheets is not saved.
    bool Save(const wchar_t *path) const;
    // The name in the system's ANSI code page, as a command line gives it.
    bool Save(const char *path) const;
    // That name as Windows names files; false when it is empty or not of that code page.
    static bool Wide_Name(const char *path, std::wstring &wide);

    // The records of the "Workbook" stream.
    std::vector<uint8_t> Build_Stream() const;

private:
    std::vector<std::unique_ptr<Worksheet>> sheets;
};

}
