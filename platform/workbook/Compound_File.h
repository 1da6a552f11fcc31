#pragma once
// Writes a compound document (the container of Office 97 files) holding one stream.

#include <cstdint>
#include <vector>

namespace YExcel {

class Compound_File {
public:
    // Creates or replaces the file. False when any step failed; the partial file is then
    // removed.
    static bool Write(const wchar_t *path, const wchar_t *stream_name, const std::vector<uint8_t> &bytes);
};

}
