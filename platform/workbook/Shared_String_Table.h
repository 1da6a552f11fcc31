#pragma once
// The workbook's shared strings: each distinct cell text once, written as the SST record
// (with CONTINUE records where it outgrows one record) and its EXTSST index.

#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "Biff_Buffer.h"

namespace YExcel {

class Shared_String_Table {
public:
    // the index of the text, added when new; every call counts one cell reference
    uint32_t Add(const std::wstring &text);
    size_t Unique_Count() const { return strings.size(); }
    uint32_t Reference_Count() const { return references; }

    void Write(Biff_Buffer &out) const;

private:
    std::vector<std::wstring> strings;
    std::map<std::wstring, uint32_t> indexes;
    uint32_t references = 0;
};

}
