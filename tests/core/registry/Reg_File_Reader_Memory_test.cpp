// What reading a registry file costs and how it stops: memory near the size of one line,
// measured by counting every allocation of this program, and a sink's request to stop
// answered within a few thousand lines; a file's bytes at any address read alike.

#include <gtest/gtest.h>
#include <windows.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include "Reg_File_Reader.h"

namespace {
std::atomic<size_t> live_bytes{0};
std::atomic<size_t> peak_bytes{0};
// each block begins with its size, so that a delete without one knows it
const size_t Block_Header = 16;

void *Counted(size_t size)
{
    void *block = std::malloc(size + Block_Header);
    if (!block)
        return nullptr;
    *static_cast<size_t *>(block) = size;
    const size_t now = live_bytes += size;
    size_t peak = peak_bytes.load();
    while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char *>(block) + Block_Header;
}

void Uncounted(void *pointer)
{
    if (!pointer)
        return;
    char *block = static_cast<char *>(pointer) - Block_Header;
    live_bytes -= *reinterpret_cast<size_t *>(block);
    std::free(block);
}
} // namespace

void *operator new(size_t size)
{
    if (void *pointer = Counted(size))
        return pointer;
    throw std::bad_alloc();
}
void *operator new[](size_t size)
{
    if (void *pointer = Counted(size))
        return pointer;
    throw std::bad_alloc();
}
void *operator new(size_t size, const std::nothrow_t &) noexcept
{
    return Counted(size);
}
void *operator new[](size_t size, const std::nothrow_t &) noexcept
{
    return Counted(size);
}
void operator delete(void *pointer) noexcept
{
    Uncounted(pointer);
}
void operator delete[](void *pointer) noexcept
{
    Uncounted(pointer);
}
void operator delete(void *pointer, size_t) noexcept
{
    Uncounted(pointer);
}
void operator delete[](void *pointer, size_t) noexcept
{
    Uncounted(pointer);
}
void operator delete(void *pointer, const std::nothrow_t &) noexcept
{
    Uncounted(pointer);
}
void operator delete[](void *pointer, const std::nothrow_t &) noexcept
{
    Uncounted(pointer);
}

namespace {
class Counting_Sink : public Reg_File_Reader::Sink {
public:
    void Section(const std::wstring &, bool) override { ++sections; }
    void Value(const std::wstring &, DWORD, const BYTE *, DWORD size) override
    {
        ++values;
        largest = size > largest ? size : largest;
    }
    void Delete_Value(const std::wstring &) override {}
    void Malformed(size_t, const std::wstring &) override { ++malformed; }
    bool Stop_Requested() override { return ++asked == stop_at_question; }

    size_t sections = 0, values = 0, malformed = 0, asked = 0;
    DWORD largest = 0;
    size_t stop_at_question = 0; // 0: never
};

std::string Unicode_Bytes(const std::wstring &text)
{
    std::string bytes = "\xff\xfe";
    bytes.append(reinterpret_cast<const char *>(text.data()), text.size() * sizeof(wchar_t));
    return bytes;
}

const std::wstring Header = L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\HkReaderTest]\r\n";

// the most the reading of the bytes had allocated at once, beyond what lived before it
size_t Peak_While_Reading(const std::string &bytes, Counting_Sink &sink)
{
    const size_t before = live_bytes.load();
    peak_bytes = before;
    EXPECT_EQ(Reg_File_Reader::Result::Read, Reg_File_Reader::Read(bytes.data(), bytes.size(), sink));
    return peak_bytes.load() - before;
}
} // namespace

// One line of a text, of a byte list, and a file of many short lines: reading holds little
// more than the longest line (the file's bytes are the caller's), never the whole file again.
TEST(ReaderMemory, ReadingHoldsNoMoreThanAboutOneLine)
{
    const size_t characters = 6u << 20;
    {
        SCOPED_TRACE("a text of one long line, in UTF-16");
        const std::string bytes = Unicode_Bytes(Header + L"\"big\"=\"" + std::wstring(characters, L'x') + L"\"\r\n");
        Counting_Sink sink;
        const size_t peak = Peak_While_Reading(bytes, sink);
        EXPECT_EQ((characters + 1) * sizeof(wchar_t), sink.largest);
        EXPECT_LT(peak, characters * sizeof(wchar_t) + (1u << 20)) << peak;
    }
    {
        SCOPED_TRACE("a byte list of one long line, in UTF-16");
        std::wstring list;
        list.reserve(characters);
        while (list.size() + 3 < characters)
            list += L"ab,";
        const std::string bytes = Unicode_Bytes(Header + L"\"big\"=hex:" + list + L"ab\r\n");
        Counting_Sink sink;
        const size_t peak = Peak_While_Reading(bytes, sink);
        EXPECT_EQ(list.size() / 3 + 1, sink.largest);
        // the bytes themselves, a third of the line's characters
        EXPECT_LT(peak, characters / 3 + (1u << 20)) << peak;
    }
    {
        SCOPED_TRACE("a byte list of one long line, in the code page");
        std::string bytes = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\HkReaderTest]\r\n\"big\"=hex:";
        bytes.reserve(bytes.size() + characters + 8);
        const size_t start = bytes.size();
        while (bytes.size() - start + 3 < characters)
            bytes += "ab,";
        bytes += "ab\r\n";
        Counting_Sink sink;
        const size_t peak = Peak_While_Reading(bytes, sink);
        EXPECT_EQ(1u, sink.values);
        // the line in UTF-16 and its bytes
        EXPECT_LT(peak, characters * sizeof(wchar_t) + characters / 3 + (1u << 20)) << peak;
    }
    {
        SCOPED_TRACE("many short lines");
        std::wstring text = Header;
        text.reserve(characters + 64);
        for (size_t i = 0; text.size() + 40 < characters; ++i)
            text += L"\"value " + std::to_wstring(i) + L"\"=hex:01,02,\\\r\n  03\r\n";
        const std::string bytes = Unicode_Bytes(text);
        text.clear();
        text.shrink_to_fit();
        Counting_Sink sink;
        const size_t peak = Peak_While_Reading(bytes, sink);
        EXPECT_GT(sink.values, 100000u);
        EXPECT_EQ(0u, sink.malformed);
        EXPECT_LT(peak, 64u * 1024) << peak;
    }
}

// The sink is asked after every 4096 lines; when it answers true, nothing more is read.
TEST(ReaderStop, ASinkThatAsksToStopEndsTheReadingThere)
{
    std::wstring text = Header; // three lines
    const size_t values = 10000;
    for (size_t i = 0; i < values; ++i)
        text += L"\"v" + std::to_wstring(i) + L"\"=\"x\"\r\n";
    const std::string bytes = Unicode_Bytes(text);
    const size_t every = Reg_File_Reader::Lines_Between_Stop_Checks;
    ASSERT_EQ(4096u, every);
    {
        Counting_Sink sink;
        EXPECT_EQ(Reg_File_Reader::Result::Read, Reg_File_Reader::Read(bytes.data(), bytes.size(), sink));
        EXPECT_EQ(values, sink.values);
        EXPECT_EQ((values + 3) / every, sink.asked);
    }
    for (size_t question = 1; question <= 2; ++question) {
        SCOPED_TRACE(question);
        Counting_Sink sink;
        sink.stop_at_question = question;
        EXPECT_EQ(Reg_File_Reader::Result::Stopped, Reg_File_Reader::Read(bytes.data(), bytes.size(), sink));
        EXPECT_EQ(question, sink.asked);
        EXPECT_EQ(question * every - 3, sink.values);
    }
    {
        SCOPED_TRACE("inside a byte list continued over more lines than that");
        std::wstring list = Header + L"\"long\"=hex:01,\\\r\n";
        for (size_t i = 0; i < 3 * every; ++i)
            list += L"  02,\\\r\n";
        list += L"  03\r\n\"after\"=\"x\"\r\n";
        const std::string long_list = Unicode_Bytes(list);
        Counting_Sink sink;
        sink.stop_at_question = 1;
        EXPECT_EQ(Reg_File_Reader::Result::Stopped, Reg_File_Reader::Read(long_list.data(), long_list.size(), sink));
        EXPECT_LE(sink.values, 1u);
    }
}

namespace {
// everything the reader hands over, as text
class Recording_Sink : public Reg_File_Reader::Sink {
public:
    void Section(const std::wstring &key, bool deletion) override { seen += (deletion ? L"[-" : L"[") + key + L"]\n"; }
    void Value(const std::wstring &name, DWORD type, const BYTE *data, DWORD size) override
    {
        seen += name + L"=" + std::to_wstring(type) + L":";
        for (DWORD i = 0; i < size; ++i)
            seen += std::to_wstring(data[i]) + L",";
        seen += L"\n";
    }
    void Delete_Value(const std::wstring &name) override { seen += name + L"=-\n"; }
    void Malformed(size_t line, const std::wstring &text) override
    {
        seen += L"bad " + std::to_wstring(line) + L" " + text + L"\n";
    }
    std::wstring seen;
};
} // namespace

// The characters of a UTF-16 file are read in place where they lie aligned, and copied where
// they do not: both give the same.
TEST(ReaderMemory, AFileAtAnOddAddressReadsTheSame)
{
    const std::string bytes = Unicode_Bytes(Header + L"\"s\"=\"text\" ;c\r\n\"h\"=hex(2):41,00,\\\r\n; c\r\n  42,00\r\n"
                                                     L"bad line\r\n[-HKEY_CURRENT_USER\\Software\\HkReaderTest\\a]\r\n\"d\"=dword:7\r\n");
    std::string shifted(bytes.size() + 1, '\0');
    std::memcpy(&shifted[1], bytes.data(), bytes.size());
    Recording_Sink aligned, odd;
    EXPECT_EQ(Reg_File_Reader::Result::Read, Reg_File_Reader::Read(bytes.data(), bytes.size(), aligned));
    EXPECT_EQ(Reg_File_Reader::Result::Read, Reg_File_Reader::Read(shifted.data() + 1, bytes.size(), odd));
    EXPECT_EQ(aligned.seen, odd.seen);
    EXPECT_NE(std::wstring::npos, aligned.seen.find(L"h=2:65,0,66,0,\n"));
    EXPECT_NE(std::wstring::npos, aligned.seen.find(L"bad 8 bad line\n"));
    EXPECT_NE(std::wstring::npos, aligned.seen.find(L"d=4:7,0,0,0,\n"));
}

// A byte list refused on a later line is told by its first line, which the reading of the
// later one has left behind (in the code page and at an odd address the line lies in a
// buffer read anew): the log names the line where the value begins.
TEST(ReaderMemory, AListRefusedOnALaterLineIsToldByItsFirst)
{
    // the later line is the longer, so the buffer it is read into is made anew
    const std::string list = "\"h\"=hex:01,02,\\\r\n  03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,zz\r\n\"after\"=dword:1\r\n";
    const std::string unicode = Unicode_Bytes(Header + std::wstring(list.begin(), list.end()));
    std::string shifted(unicode.size() + 1, '\0');
    std::memcpy(&shifted[1], unicode.data(), unicode.size());
    const std::string code_page = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\HkReaderTest]\r\n" + list;
    const struct {
        const char *name;
        const char *bytes;
        size_t size;
    } files[] = {{"UTF-16", unicode.data(), unicode.size()},
                 {"UTF-16 at an odd address", shifted.data() + 1, unicode.size()},
                 {"the code page", code_page.data(), code_page.size()}};
    for (const auto &file : files) {
        SCOPED_TRACE(file.name);
        Recording_Sink sink;
        EXPECT_EQ(Reg_File_Reader::Result::Read, Reg_File_Reader::Read(file.bytes, file.size, sink));
        EXPECT_EQ(L"[HKEY_CURRENT_USER\\Software\\HkReaderTest]\nbad 4 \"h\"=hex:01,02,\\\nafter=4:1,0,0,0,\n", sink.seen);
    }
}
