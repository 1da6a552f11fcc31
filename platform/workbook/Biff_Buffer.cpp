/*
 * Frames BIFF8 records in one byte vector, low byte first. Begin_Record puts the type and a zero
 * length, the Put methods append data, and End_Record goes back to fill in the length. Beginning a
 * record ends the one still open, so an explicit End_Record matters only where no other record
 * follows.
 */
#include "Biff_Buffer.h"

#include <cstring>
#include <stdexcept>

namespace YExcel {

void Biff_Buffer::Begin_Record(uint16_t type)
{
    if (in_record)
        End_Record();
    record_start = bytes.size();
    in_record = true;
    Put_U16(type);
    Put_U16(0);
}

void Biff_Buffer::End_Record()
{
    if (!in_record)
        return;
    // Measured while in_record is still set, since Record_Size gives 0 for a closed record.
    size_t size = Record_Size();
    // a longer record would be cut by every reader; the callers split their data first
    if (size > Max_Record_Data)
        throw std::length_error("BIFF record too long");
    // The length sits behind the two type bytes: 300 data bytes are stored as 2C 01.
    bytes[record_start + 2] = static_cast<uint8_t>(size & 0xFF);
    bytes[record_start + 3] = static_cast<uint8_t>(size >> 8);
    in_record = false;
}

size_t Biff_Buffer::Record_Size() const
{
    return in_record ? bytes.size() - record_start - 4 : 0;
}

void Biff_Buffer::Put_U8(uint8_t value)
{
    bytes.push_back(value);
}

void Biff_Buffer::Put_U16(uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void Biff_Buffer::Put_U32(uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>((value >> shift) & 0xFF));
}

void Biff_Buffer::Put_F64(double value)
{
    uint64_t raw = 0;
    static_assert(sizeof raw == sizeof value, "IEEE double expected");
    std::memcpy(&raw, &value, sizeof raw);
    for (int shift = 0; shift < 64; shift += 8)
        bytes.push_back(static_cast<uint8_t>((raw >> shift) & 0xFF));
}

void Biff_Buffer::Put_Wide(const wchar_t *text, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        Put_U16(static_cast<uint16_t>(text[i]));
}

void Biff_Buffer::Put_Short_Text(const std::wstring &text)
{
    // The count has to fit its single byte, so a text of 300 characters is cut to 255.
    size_t count = text.size() > 255 ? 255 : text.size();
    Put_U8(static_cast<uint8_t>(count));
    Put_U8(1);
    Put_Wide(text.c_str(), count);
}

void Biff_Buffer::Patch_U32(size_t offset, uint32_t value)
{
    // Only overwrites: at() throws std::out_of_range unless the field was put before as a
    // placeholder.
    for (int i = 0; i < 4; ++i)
        bytes.at(offset + i) = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
}

void Biff_Buffer::Append(const Biff_Buffer &other)
{
    // Leaves the record state alone, so bytes appended while a record is open count towards its
    // length.
    bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
}

void Biff_Buffer::Put_Bof(uint16_t substream)
{
    Begin_Record(0x0809);
    Put_U16(0x0600);  // BIFF8
    Put_U16(substream);
    Put_U16(0x0DBB);
    Put_U16(0x07CC);
    Put_U32(0);
    Put_U32(0x00000006);
}

void Biff_Buffer::Put_Eof()
{
    Begin_Record(0x000A);
    End_Record();
}

}
