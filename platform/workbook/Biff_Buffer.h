#pragma once
// A growing little-endian byte buffer that BIFF8 records are written into: each record
// is a type, a 16-bit length and at most Max_Record_Data bytes of data.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace YExcel {

class Biff_Buffer {
public:
    // the largest data part of one record; longer data goes on in CONTINUE records
    static const size_t Max_Record_Data = 8224;

    void Begin_Record(uint16_t type);
    void End_Record();
    // data bytes of the record begun last
    size_t Record_Size() const;
    // where the record begun last starts (its type field)
    size_t Record_Start() const { return record_start; }

    void Put_U8(uint8_t value);
    void Put_U16(uint16_t value);
    void Put_U32(uint32_t value);
    void Put_F64(double value);
    // UTF-16LE code units, no length, no flags
    void Put_Wide(const wchar_t *text, size_t count);
    // a short sheet or font name: 8-bit count, flag 1 (16-bit characters), characters
    void Put_Short_Text(const std::wstring &text);

    // the BOF record that opens a substream (0x0005 the workbook globals, 0x0010 a sheet),
    // and the EOF record that closes one
    void Put_Bof(uint16_t substream);
    void Put_Eof();

    void Patch_U32(size_t offset, uint32_t value);

    size_t Size() const { return bytes.size(); }
    const std::vector<uint8_t> &Bytes() const { return bytes; }
    void Append(const Biff_Buffer &other);

private:
    std::vector<uint8_t> bytes;
    size_t record_start = 0;
    bool in_record = false;
};

}
