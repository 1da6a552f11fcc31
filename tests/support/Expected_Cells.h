#pragma once
// What a test expects in a workbook it wrote, saved as UTF-8 lines beside the file for the
// host-side reader check (tests/support/check_workbook.py):
//   sheet <TAB> name
//   cell <TAB> sheet <TAB> row <TAB> column <TAB> n|t <TAB> value
// Backslash, CR, LF and TAB in texts are written as \\, \r, \n and \t.

#include <windows.h>
#include <string>
#include "TestPaths.h"

class Expected_Cells {
public:
    void Add_Sheet(const wchar_t *name) { lines += L"sheet\t" + std::wstring(name) + L"\n"; }

    void Add_Number(int sheet, int row, int column, int value)
    {
        lines += Cell_Start(sheet, row, column) + L"n\t" + std::to_wstring(value) + L"\n";
    }

    void Add_Text(int sheet, int row, int column, const wchar_t *text)
    {
        std::wstring escaped;
        for (const wchar_t *c = text; *c; ++c) {
            switch (*c) {
            case L'\\': escaped += L"\\\\"; break;
            case L'\r': escaped += L"\\r"; break;
            case L'\n': escaped += L"\\n"; break;
            case L'\t': escaped += L"\\t"; break;
            default: escaped += *c;
            }
        }
        lines += Cell_Start(sheet, row, column) + L"t\t" + escaped + L"\n";
    }

    bool Save(const std::wstring &path) const
    {
        int size = WideCharToMultiByte(CP_UTF8, 0, lines.c_str(), static_cast<int>(lines.size()), nullptr, 0,
                                       nullptr, nullptr);
        std::string bytes(static_cast<size_t>(size), '\0');
        if (size > 0)
            WideCharToMultiByte(CP_UTF8, 0, lines.c_str(), static_cast<int>(lines.size()), &bytes[0], size, nullptr,
                                nullptr);
        return TestPaths::Write_File(path, bytes);
    }

private:
    static std::wstring Cell_Start(int sheet, int row, int column)
    {
        return L"cell\t" + std::to_wstring(sheet) + L"\t" + std::to_wstring(row) + L"\t" + std::to_wstring(column) +
               L"\t";
    }

    std::wstring lines;
};
