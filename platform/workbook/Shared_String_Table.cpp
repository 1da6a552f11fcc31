/*
 * Gives each distinct text an index and writes the table in the order the texts were first added,
 * so that an index is also the text's place in the record. Add looks texts up in the map and
 * appends new ones to the vector. Write notes bucket positions while it fills SST and CONTINUE
 * records, then puts them into EXTSST. Those positions are offsets in out, so they hold only if
 * out becomes the front of the final stream.
 */
#include "Shared_String_Table.h"

namespace YExcel {

namespace {
const uint16_t Record_SST = 0x00FC;
const uint16_t Record_CONTINUE = 0x003C;
const uint16_t Record_EXTSST = 0x00FF;
const uint8_t Wide_Characters = 0x01;

struct Bucket {
    uint32_t stream_position;
    uint16_t record_offset;
};
}

uint32_t Shared_String_Table::Add(const std::wstring &text)
{
    // Counted before the lookup, so that repeated texts raise the total too.
    ++references;
    auto found = indexes.find(text);
    if (found != indexes.end())
        return found->second;
    uint32_t index = static_cast<uint32_t>(strings.size());
    strings.push_back(text);
    indexes.emplace(text, index);
    return index;
}

void Shared_String_Table::Write(Biff_Buffer &out) const
{
    const size_t limit = Biff_Buffer::Max_Record_Data;
    // readers look strings up through one index entry per bucket, 128 buckets at most
    uint16_t per_bucket = static_cast<uint16_t>(strings.size() / 128 + 1 > 8 ? strings.size() / 128 + 1 : 8);
    // Up to 1023 strings go 8 to a bucket; 1280 strings go 11 to a bucket, which makes 117
    // buckets.
    std::vector<Bucket> buckets;

    out.Begin_Record(Record_SST);
    out.Put_U32(references);
    out.Put_U32(static_cast<uint32_t>(strings.size()));
    for (size_t i = 0; i < strings.size(); ++i) {
        const std::wstring &text = strings[i];
        // the count and flags of a string never split from its first character
        size_t header_and_first = text.empty() ? 3 : 5;
        if (limit - out.Record_Size() < header_and_first)
            out.Begin_Record(Record_CONTINUE);
        // The offset counts from the record's type field: the first string gets 12, for the 4-byte
        // header and the two 32-bit counts.
        if (i % per_bucket == 0)
            buckets.push_back({static_cast<uint32_t>(out.Size()), static_cast<uint16_t>(out.Size() - out.Record_Start())});
        out.Put_U16(static_cast<uint16_t>(text.size()));
        out.Put_U8(Wide_Characters);
        size_t done = 0;
        while (done < text.size()) {
            // Halving rounds down, so no character is split between records: 7 free bytes take 3
            // characters and one byte stays unused.
            size_t room = (limit - out.Record_Size()) / 2;
            if (room == 0) {
                // characters go on in a new record that repeats the flags byte
                out.Begin_Record(Record_CONTINUE);
                out.Put_U8(Wide_Characters);
                room = (limit - 1) / 2;
            }
            size_t count = text.size() - done < room ? text.size() - done : room;
            out.Put_Wide(text.c_str() + done, count);
            done += count;
        }
    }
    out.End_Record();

    out.Begin_Record(Record_EXTSST);
    out.Put_U16(per_bucket);
    for (const Bucket &bucket : buckets) {
        out.Put_U32(bucket.stream_position);
        out.Put_U16(bucket.record_offset);
        out.Put_U16(0);
    }
    out.End_Record();
}

}
