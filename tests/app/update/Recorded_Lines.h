#pragma once
// What the update tests' recorder wrote: each command line it was started with, in order.

#include <string>
#include <vector>
#include "TestPaths.h"

inline std::vector<std::wstring> Recorded_Lines(const std::wstring &record)
{
    std::string bytes = TestPaths::Read_File(record);
    std::wstring text(reinterpret_cast<const wchar_t *>(bytes.data()), bytes.size() / sizeof(wchar_t));
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}
