/*
 * Checks the registry engine: its .reg export, its reads and writes of values, its listings of
 * keys and values, and the export and import of hives. The format tests call Reg_File_Writer
 * directly and compare exact lines. The Registry fixture gives each test its own key under
 * HKEY_CURRENT_USER and a scratch folder; an export there runs Create_Reg_File, Write_Key,
 * Close_Reg_File in that order. Round-trip tests then delete the key and bring it back through the
 * registry editor. Counting_Owner collects the progress calls and passes hive states on as window
 * messages.
 */
#include <gtest/gtest.h>
#include "ARegistry.h"
#include "AException.h"
#include "AKey_Descr_Common.h"
#include "CProgramLog.h"
#include "Child_Test.h"
#include "RegistryFixture.h"
#include "Counted_Registry.h"
#include "Reg_File_Importer.h"
#include "Registry_Key.h"
#include "Registry_Link.h"
#include "Registry_Without_Links.h"
#include "TestPaths.h"

#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

using RegistryFixture::Snapshot;

namespace {

const std::wstring Test_Root = L"Software\\HivekeeperTest";
// a name the registry holds by its count: by its text up to the NUL it is "Foo"
const std::wstring Cut_Name(L"Foo\0x", 5);

std::vector<BYTE> Bytes(std::initializer_list<int> list)
{
    std::vector<BYTE> bytes;
    for (int b : list)
        bytes.push_back(static_cast<BYTE>(b));
    return bytes;
}

// Byte i holds i modulo 256, so a byte that is lost, doubled or moved shows up when the lists are
// compared.
std::vector<BYTE> Counting(size_t n)
{
    std::vector<BYTE> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<BYTE>(i);
    return bytes;
}

// Gives the text as the registry stores it, two bytes for each character. The terminator adds two
// zero bytes: "ab" makes 6 bytes with it and 4 without. The length comes from the string object,
// so a NUL inside the text is kept.
std::vector<BYTE> Text_Bytes(const std::wstring &text, bool terminator)
{
    std::vector<BYTE> bytes((text.size() + (terminator ? 1 : 0)) * 2, 0);
    std::memcpy(bytes.data(), text.data(), text.size() * 2);
    return bytes;
}

// The name's length is passed apart from its text, and the size is that of the byte vector, so
// cases can hold data that is too short or has no terminator.
std::wstring Line(const std::wstring &name, DWORD type, const std::vector<BYTE> &data)
{
    return Reg_File_Writer::Format_Value_Line(name.c_str(), name.size(), type, data.data(), static_cast<DWORD>(data.size()));
}

// Writes two lower-case digits for each byte with commas between them and none at the end; the
// bytes 1 and 255 give 01,ff. The range must lie inside the vector.
std::wstring Hex_List(const std::vector<BYTE> &bytes, size_t first, size_t count)
{
    std::wstring out;
    wchar_t digits[4];
    for (size_t i = first; i < first + count; ++i) {
        swprintf(digits, 4, L"%02x", bytes[i]);
        if (!out.empty())
            out += L",";
        out += digits;
    }
    return out;
}

// Cuts at CR LF pairs and at nothing else, so a lone line feed stays inside its line. Text that
// ends with a break yields no empty last line, while a blank line in the middle yields an empty
// string.
std::vector<std::wstring> Split_Lines(const std::wstring &text)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos) {
            if (start < text.size())
                lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
}

// lines with their continuation lines ("\\" at the end, two spaces in front) joined
std::vector<std::wstring> Logical_Lines(const std::wstring &text)
{
    std::vector<std::wstring> lines;
    // Tells whether the line before this one ended in a backslash, and so whether the next part
    // belongs to it.
    bool continued = false;
    for (const std::wstring &line : Split_Lines(text)) {
        std::wstring part = line;
        if (continued && part.compare(0, 2, L"  ") == 0)
            part = part.substr(2);
        if (continued)
            lines.back() += part;
        else
            lines.push_back(part);
        // The test looks at the joined line, after the new part was added, so a value that runs
        // over many lines keeps growing in one entry. The backslash is removed before the next
        // part arrives.
        continued = !lines.back().empty() && lines.back().back() == L'\\';
        if (continued)
            lines.back().pop_back();
    }
    return lines;
}

// One row of the format table; the first field names the row when its comparison fails.
struct Case {
    const char *what;
    std::wstring name;
    DWORD type;
    std::vector<BYTE> data;
    std::wstring expected;
};

} // namespace

// The table of value types and sizes against the exact text of the export line.
TEST(ExportFormat, ValueLinesByTypeAndSize)
{
    // Thirty bytes need two lines. The name and tag take 8 characters, 23 bytes with their commas
    // take 69 and the backslash one, 78 in all. One more byte would make 81, above the limit of
    // 79, so 7 bytes move to the next line.
    std::vector<BYTE> thirty = Counting(30);
    // A type has a plain form only where that form gives the same bytes back. A DWORD needs
    // exactly four bytes: 78 56 34 12 is written as 12345678. A string needs whole characters, one
    // NUL at its end and no line break. The rest is written as hex with the type number in
    // hexadecimal, so type 12 becomes hex(c).
    std::vector<Case> cases = {
        {"dword 255", L"D", REG_DWORD, Bytes({0xff, 0, 0, 0}), L"\"D\"=dword:000000ff\r\n"},
        {"dword high bits", L"D", REG_DWORD, Bytes({0x78, 0x56, 0x34, 0x12}), L"\"D\"=dword:12345678\r\n"},
        {"qword 1", L"Q", REG_QWORD, Bytes({1, 0, 0, 0, 0, 0, 0, 0}), L"\"Q\"=hex(b):01,00,00,00,00,00,00,00\r\n"},
        {"string escaping", L"S", REG_SZ, Text_Bytes(L"a\\b\"c\"", true), L"\"S\"=\"a\\\\b\\\"c\\\"\"\r\n"},
        {"name escaping", L"x\"y\\z", REG_SZ, Text_Bytes(L"v", true), L"\"x\\\"y\\\\z\"=\"v\"\r\n"},
        {"empty string", L"S", REG_SZ, Text_Bytes(L"", true), L"\"S\"=\"\"\r\n"},
        {"default value", L"", REG_SZ, Text_Bytes(L"dflt", true), L"@=\"dflt\"\r\n"},
        {"default value, empty", L"", REG_SZ, Text_Bytes(L"", true), L"@=\"\"\r\n"},
        {"default value, binary", L"", REG_BINARY, Bytes({1, 2}), L"@=hex:01,02\r\n"},
        {"binary, no bytes", L"A", REG_BINARY, {}, L"\"A\"=hex:\r\n"},
        {"expand, no bytes", L"A", REG_EXPAND_SZ, {}, L"\"A\"=hex(2):\r\n"},
        {"binary 30", L"A", REG_BINARY, thirty,
         L"\"A\"=hex:" + Hex_List(thirty, 0, 23) + L",\\\r\n  " + Hex_List(thirty, 23, 7) + L"\r\n"},
        {"expand", L"E", REG_EXPAND_SZ, Text_Bytes(L"%a", true), L"\"E\"=hex(2):25,00,61,00,00,00\r\n"},
        {"multi", L"M", REG_MULTI_SZ, Bytes({0x61, 0, 0, 0, 0, 0}), L"\"M\"=hex(7):61,00,00,00,00,00\r\n"},
        {"resource list", L"R", REG_RESOURCE_LIST, Bytes({1}), L"\"R\"=hex(8):01\r\n"},
        {"full resource", L"R", REG_FULL_RESOURCE_DESCRIPTOR, Bytes({1}), L"\"R\"=hex(9):01\r\n"},
        {"requirements", L"R", REG_RESOURCE_REQUIREMENTS_LIST, Bytes({1}), L"\"R\"=hex(a):01\r\n"},
        // the rarer types, written as the registry editor writes them
        {"none with data", L"N", REG_NONE, Bytes({1, 2}), L"\"N\"=hex(0):01,02\r\n"},
        {"none empty", L"N", REG_NONE, {}, L"\"N\"=hex(0):\r\n"},
        {"big endian", L"B", REG_DWORD_BIG_ENDIAN, Bytes({0, 0, 0, 1}), L"\"B\"=hex(5):00,00,00,01\r\n"},
        {"link", L"L", REG_LINK, Text_Bytes(L"\\R", false), L"\"L\"=hex(6):5c,00,52,00\r\n"},
        {"type 12", L"T", 12, Bytes({9}), L"\"T\"=hex(c):09\r\n"},
        {"type 0x1234", L"T", 0x1234, Bytes({9}), L"\"T\"=hex(1234):09\r\n"},
        // data that the plain forms would not give back exactly keeps its bytes
        {"dword short", L"D", REG_DWORD, Bytes({0xff, 0x01}), L"\"D\"=hex(4):ff,01\r\n"},
        {"dword empty", L"D", REG_DWORD, {}, L"\"D\"=hex(4):\r\n"},
        {"dword long", L"D", REG_DWORD, Bytes({1, 2, 3, 4, 5}), L"\"D\"=hex(4):01,02,03,04,05\r\n"},
        {"qword short", L"Q", REG_QWORD, Bytes({1, 2, 3, 4}), L"\"Q\"=hex(b):01,02,03,04\r\n"},
        {"string without terminator", L"S", REG_SZ, Text_Bytes(L"ab", false), L"\"S\"=hex(1):61,00,62,00\r\n"},
        {"string, odd size", L"S", REG_SZ, Bytes({0x61, 0, 0x62}), L"\"S\"=hex(1):61,00,62\r\n"},
        {"string, no bytes", L"S", REG_SZ, {}, L"\"S\"=hex(1):\r\n"},
        {"string, data after the NUL", L"S", REG_SZ, Bytes({0x61, 0, 0, 0, 0x62, 0, 0, 0}),
         L"\"S\"=hex(1):61,00,00,00,62,00,00,00\r\n"},
        {"string with a line break", L"S", REG_SZ, Text_Bytes(L"a\nb", true), L"\"S\"=hex(1):61,00,0a,00,62,00,00,00\r\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Line(c.name, c.type, c.data), c.expected) << c.what;
}

TEST(ExportFormat, ByteListWrapping)
{
    std::vector<BYTE> data = Counting(200);
    // name part and tag of 73 characters: the first line holds a single byte
    std::wstring name73(66, L'n');
    // The quoted name has 68 characters and the tag 5. One byte with its comma and the backslash
    // makes 77; a second byte would make 80.
    auto lines = Split_Lines(Line(name73, REG_BINARY, std::vector<BYTE>(data.begin(), data.begin() + 5)));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], L"\"" + name73 + L"\"=hex:00,\\");
    // name part and tag of 75 characters: still no line above 79 characters
    std::wstring name75(68, L'n');
    lines = Split_Lines(Line(name75, REG_BINARY, data));
    // The longest first line that still fits: 75 characters of name and tag, 3 for one byte with
    // its comma and 1 for the backslash.
    EXPECT_EQ(lines[0].size(), 79u);
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), 79u) << i;
        EXPECT_EQ(lines[i].substr(0, 2), L"  ") << i;
    }
    // continuation lines of at most 25 bytes, and every byte once, in order
    lines = Split_Lines(Line(L"A", REG_BINARY, data));
    std::wstring all;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The first line loses its 8 characters of name and tag, the others lose their two blanks.
        // The commas at the line ends stay, so the joined bodies must equal the list written in
        // one piece.
        std::wstring body = i == 0 ? lines[i].substr(8) : lines[i].substr(2);
        if (!body.empty() && body.back() == L'\\')
            body.pop_back();
        // A full continuation line ends in a comma, so its commas count its bytes. Twenty-five
        // bytes make 2 + 75 + 1 = 78 characters.
        if (i > 0) {
            EXPECT_LE(std::count(body.begin(), body.end(), L','), 25) << i;
        }
        all += body;
    }
    EXPECT_EQ(all, Hex_List(data, 0, data.size()));
    // The first line took bytes 0 to 22, so the second begins at byte 23.
    EXPECT_EQ(lines[1], L"  " + Hex_List(data, 23, 25) + L",\\");
    // a qword is never continued, whatever the name
    lines = Split_Lines(Line(name75, REG_QWORD, Counting(8)));
    ASSERT_EQ(lines.size(), 1u);
    // This line has 101 characters: 70 for the quoted name, 8 for the tag and 23 for the bytes.
    // The limit of 79 does not apply to it.
    EXPECT_EQ(lines[0], L"\"" + name75 + L"\"=hex(b):" + Hex_List(Counting(8), 0, 8));
}

TEST(ExportFormat, SizesAtTheRegistryLimits)
{
    // a name of 16,383 characters full of characters to escape, and 1 MB of data
    std::wstring name(16383, L'"');
    // One megabyte is a whole number of runs from 00 to ff, which is why the line has to end in
    // ff.
    std::vector<BYTE> big = Counting(1 << 20);
    std::wstring line = Line(name, REG_BINARY, big);
    std::wstring escaped;
    for (int i = 0; i < 16383; ++i)
        escaped += L"\\\"";
    // The 7 extra characters are the opening quote and the six of the closing quote with its tag.
    EXPECT_EQ(line.substr(0, escaped.size() + 7), L"\"" + escaped + L"\"=hex:");
    EXPECT_EQ(line.substr(line.size() - 4), L"ff\r\n");
    std::wstring text(16383, L'\\');
    line = Line(L"S", REG_SZ, Text_Bytes(text, true));
    // Five characters open the line, each of the 16,383 backslashes is doubled, and the closing
    // quote and the line break add three: 32,774 in all.
    EXPECT_EQ(line.size(), 5u + 2 * 16383 + 3);
}

namespace {

// Gives each test a key named after itself and a scratch folder, so tests do not meet each other's
// values. Set writes below that key, and an empty subkey name means the key itself.
class Registry : public testing::Test {
protected:
    void SetUp() override
    {
        // The name is widened character by character, which is enough because test names are plain
        // ASCII identifiers.
        std::string test_name = testing::UnitTest::GetInstance()->current_test_info()->name();
        path = Test_Root + L"\\reg-" + std::wstring(test_name.begin(), test_name.end());
        // An interrupted run may have left the key behind, and its old values would change the
        // counts and the exact file texts.
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, path);
        folder = TestPaths::Make_Scratch_Folder(L"reg");
    }
    void TearDown() override
    {
        // a walk by the names' text would never reach it
        Counted_Registry::Delete_Key(HKEY_CURRENT_USER, path, Cut_Name);
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, path);
        HKEY root;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, Test_Root.c_str(), 0, KEY_READ, &root) == ERROR_SUCCESS) {
            // Both counts start at 1, so a query that fails leaves the shared root in place. It is
            // removed only when it holds neither subkeys nor values, since other tests keep their
            // keys there too.
            DWORD subkeys = 1, values = 1;
            RegQueryInfoKeyW(root, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr);
            RegCloseKey(root);
            if (subkeys == 0 && values == 0)
                RegDeleteKeyW(HKEY_CURRENT_USER, Test_Root.c_str());
        }
        TestPaths::Remove_Tree(folder);
    }
    void Set(const std::wstring &sub, const std::wstring &name, DWORD type, const std::vector<BYTE> &data)
    {
        RegistryFixture::Set(HKEY_CURRENT_USER, sub.empty() ? path : path + L"\\" + sub, name, type, data.data(),
                             static_cast<DWORD>(data.size()));
    }
    // a subtree that holds every value type, sizes at the edges and awkward names
    void Fill_Every_Type()
    {
        Set(L"", L"", REG_SZ, Text_Bytes(L"default text", true));
        Set(L"", L"sz", REG_SZ, Text_Bytes(L"C:\\Program Files\\\"quoted\"", true));
        Set(L"", L"sz empty", REG_SZ, Text_Bytes(L"", true));
        // This string and the three after it do not survive the plain quoted form: no terminator,
        // no bytes, a line break, and an odd size.
        Set(L"", L"sz no terminator", REG_SZ, Text_Bytes(L"abc", false));
        Set(L"", L"sz no bytes", REG_SZ, {});
        Set(L"", L"sz line break", REG_SZ, Text_Bytes(L"one\r\ntwo", true));
        Set(L"", L"sz odd", REG_SZ, Bytes({0x61, 0, 0x62}));
        Set(L"", L"expand", REG_EXPAND_SZ, Text_Bytes(L"%SystemRoot%\\x", true));
        Set(L"", L"binary 0", REG_BINARY, {});
        Set(L"", L"binary 30", REG_BINARY, Counting(30));
        // The list runs over about 1,600 lines in the file, so both the wrapping and the joining
        // of long lists are exercised.
        Set(L"", L"binary 40000", REG_BINARY, Counting(40000));
        Set(L"", L"dword", REG_DWORD, Bytes({0xff, 0, 0, 0x80}));
        Set(L"", L"dword short", REG_DWORD, Bytes({7, 0}));
        Set(L"", L"qword", REG_QWORD, Bytes({1, 2, 3, 4, 5, 6, 7, 8}));
        // The explicit length of 4 keeps the inner NULs. With the added terminator the data is a,
        // NUL, b, NUL, NUL, the proper end of a string list.
        Set(L"", L"multi", REG_MULTI_SZ, Text_Bytes(std::wstring(L"a\0b\0", 4), true));
        Set(L"", L"none", REG_NONE, Bytes({1, 2, 3}));
        Set(L"", L"big endian", REG_DWORD_BIG_ENDIAN, Bytes({0, 0, 0, 5}));
        Set(L"", L"link", REG_LINK, Text_Bytes(L"\\Registry\\Machine", false));
        Set(L"", L"resource list", REG_RESOURCE_LIST, Bytes({1, 2}));
        Set(L"", L"full resource", REG_FULL_RESOURCE_DESCRIPTOR, Bytes({3}));
        Set(L"", L"requirements", REG_RESOURCE_REQUIREMENTS_LIST, Bytes({4}));
        Set(L"", L"type 0x1234", 0x1234, Bytes({0xab}));
        Set(L"", L"esc \"name\" \\ here", REG_SZ, Text_Bytes(L"v", true));
        // A name of 300 characters with 80,002 bytes of text, for buffers that would do for
        // ordinary values but not for these.
        Set(L"", std::wstring(300, L'n'), REG_SZ, Text_Bytes(std::wstring(40000, L'x'), true));
        Set(L"sub one", L"v", REG_DWORD, Bytes({1, 0, 0, 0}));
        Set(L"sub one\\deeper", L"", REG_SZ, Text_Bytes(L"deep", true));
        Set(L"sub two", L"w", REG_BINARY, Bytes({2}));
        RegistryFixture::Set(HKEY_CURRENT_USER, path + L"\\empty sub", L"", REG_SZ, nullptr, 0);
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, path + L"\\empty sub");
        // Made without any value, so its header is the one trace it leaves in the file. The
        // subtree then counts five keys: the test's own, "sub one" with "deeper", "sub two" and
        // this one.
        HKEY empty;
        RegCreateKeyExW(HKEY_CURRENT_USER, (path + L"\\empty sub").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &empty, nullptr);
        RegCloseKey(empty);
    }
    std::wstring path, folder;
};

// Keeps progress fractions and notices in the order they arrive. Hive states are not kept here but
// posted to the window, and without a window they are dropped, so tests that do not look at them
// need none.
class Counting_Owner : public ACall_Back {
public:
    void Set_Progress(float fraction) override { progress.push_back(fraction); }
    void Notify(int keys, int values) override { notices.push_back({keys, values}); }
    // the engine's way: a hive's picture goes to its window
    void Hive_State(int hive_bit, int state) override
    {
        if (window)
            PostMessageW(window, WM_ENGINE_ANIMATION_STATE_MESSAGE, hive_bit, state);
    }
    HWND window = nullptr;
    std::vector<float> progress;
    std::vector<std::pair<int, int>> notices;
};

} // namespace

TEST_F(Registry, WriteKeyLaysOutTheFileDepthFirst)
{
    Set(L"", L"", REG_SZ, Text_Bytes(L"top", true));
    Set(L"", L"n", REG_DWORD, Bytes({1, 0, 0, 0}));
    Set(L"a", L"x", REG_SZ, Text_Bytes(L"1", true));
    Set(L"a\\b", L"y", REG_SZ, Text_Bytes(L"2", true));
    Set(L"c", L"z", REG_SZ, Text_Bytes(L"3", true));
    std::wstring file = folder + L"\\tree.reg";
    // Without an owner the export reports to nobody; tests that count notices pass a
    // Counting_Owner instead.
    auto registry = std::make_unique<ARegistry>(nullptr);
    registry->Create_Reg_File(file.c_str());
    EXPECT_TRUE(registry->Write_Key(HKEY_CURRENT_USER, path.c_str(), nullptr, nullptr, nullptr));
    // a missing key adds nothing: its header would create it on import
    EXPECT_TRUE(registry->Write_Key(HKEY_CURRENT_USER, (path + L"\\missing").c_str(), nullptr, nullptr, nullptr));
    EXPECT_TRUE(registry->Close_Reg_File());
    std::wstring key = L"[HKEY_CURRENT_USER\\" + path;
    // The whole file is compared, so the order counts: a key's values, then its subkeys, each with
    // everything below it, before the next sibling. A blank line stands before each header and one
    // more ends the file.
    EXPECT_EQ(TestPaths::Read_Utf16_File(file), L"Windows Registry Editor Version 5.00\r\n"
                               L"\r\n" + key + L"]\r\n@=\"top\"\r\n\"n\"=dword:00000001\r\n"
                               L"\r\n" + key + L"\\a]\r\n\"x\"=\"1\"\r\n"
                               L"\r\n" + key + L"\\a\\b]\r\n\"y\"=\"2\"\r\n"
                               L"\r\n" + key + L"\\c]\r\n\"z\"=\"3\"\r\n"
                               L"\r\n");
    // The file holds four headers, so the count of keys begun is one higher here than the sections
    // written. The five values are all in the file.
    EXPECT_EQ(registry->Keys_Begun(), 5);
    EXPECT_EQ(registry->Values_Written(), 5);
    EXPECT_FALSE(registry->Had_Write_Error());
}

TEST_F(Registry, WriteKeyWithSubkeyNameAndOpenKey)
{
    Set(L"child", L"v", REG_SZ, Text_Bytes(L"1", true));
    std::wstring file = folder + L"\\child.reg";
    auto registry = std::make_unique<ARegistry>(nullptr);
    registry->Create_Reg_File(file.c_str());
    HKEY child;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (path + L"\\child").c_str(), 0, KEY_READ, &child), ERROR_SUCCESS);
    // The key is given twice, by path and subkey name for the header and as an open handle. The
    // handle belongs to the test, which closes it afterwards.
    EXPECT_TRUE(registry->Write_Key(HKEY_CURRENT_USER, path.c_str(), L"child", child, nullptr));
    RegCloseKey(child);
    // an empty key path takes the subkey name as the path
    EXPECT_TRUE(registry->Write_Key(HKEY_CURRENT_USER, L"", (path + L"\\child").c_str(), nullptr, nullptr));
    registry->Close_Reg_File();
    // Both calls must produce this same section, so the file holds it twice.
    std::wstring section = L"\r\n[HKEY_CURRENT_USER\\" + path + L"\\child]\r\n\"v\"=\"1\"\r\n";
    EXPECT_EQ(TestPaths::Read_Utf16_File(file), std::wstring(Reg_File_Writer::Header_Text()) + section + section + L"\r\n");
}

TEST_F(Registry, FailedWritesMakeTheExportReportFailure)
{
    Set(L"", L"v", REG_SZ, Text_Bytes(L"1", true));
    auto registry = std::make_unique<ARegistry>(nullptr);
    // no file open: every write fails
    EXPECT_FALSE(registry->Write_Key(HKEY_CURRENT_USER, path.c_str(), nullptr, nullptr, nullptr));
    // The failure is kept in the instance as well as returned, so a caller that makes many calls
    // can ask once at the end.
    EXPECT_TRUE(registry->Had_Write_Error());
    // the next file starts clean, the flag of the instance stays
    std::wstring file = folder + L"\\after.reg";
    registry->Create_Reg_File(file.c_str());
    EXPECT_TRUE(registry->Write_Key(HKEY_CURRENT_USER, path.c_str(), nullptr, nullptr, nullptr));
    // Closing reports on the second file alone, which was written whole, while Had_Write_Error
    // still remembers the first attempt.
    EXPECT_TRUE(registry->Close_Reg_File());
    EXPECT_TRUE(registry->Had_Write_Error());
}

TEST_F(Registry, CreateRegFileFailures)
{
    auto registry = std::make_unique<ARegistry>(nullptr);
    // The folder in the middle does not exist, so the file cannot be created. The exception
    // carries code 12 and the path, and the instance must not believe that a file is open.
    std::wstring bad = folder + L"\\no such folder\\x.reg";
    try {
        registry->Create_Reg_File(bad.c_str());
        FAIL() << "no exception";
    } catch (const AException &e) {
        EXPECT_EQ(e.code, 12);
        EXPECT_EQ(std::wstring(e.text.c_str()), bad);
    }
    EXPECT_FALSE(registry->Is_File_Open());
}

TEST_F(Registry, ClearedRunFlagClosesTheFileAndThrows22)
{
    Set(L"", L"v", REG_SZ, Text_Bytes(L"1", true));
    std::wstring file = folder + L"\\stop.reg";
    auto registry = std::make_unique<ARegistry>(nullptr);
    registry->Create_Reg_File(file.c_str());
    // The flag is already down when the export starts. Write_Key then does not return false as it
    // does for a failed write; it throws code 22 with an empty text.
    std::atomic<bool> run(false);
    try {
        registry->Write_Key(HKEY_CURRENT_USER, path.c_str(), nullptr, nullptr, &run);
        FAIL() << "no exception";
    } catch (const AException &e) {
        EXPECT_EQ(e.code, 22);
        EXPECT_EQ(e.text.length, 0);
    }
    EXPECT_FALSE(registry->Is_File_Open());
    // the file is closed: it can be opened for writing again
    HANDLE again = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // The share mode 0 asks for the file alone, so this succeeds only if the engine has let go of
    // its handle.
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
}

TEST_F(Registry, ProgressNoticeEvery38)
{
    // A hundred subkeys with one value each, below a key that has no value of its own, so the
    // number of keys begun runs one ahead of the values.
    for (int i = 0; i < 100; ++i)
        Set(L"k" + std::to_wstring(i), L"v", REG_DWORD, Bytes({1, 0, 0, 0}));
    Counting_Owner owner;
    auto registry = std::make_unique<ARegistry>(&owner);
    registry->Create_Reg_File((folder + L"\\many.reg").c_str());
    EXPECT_TRUE(registry->Write_Key(HKEY_CURRENT_USER, path.c_str(), nullptr, nullptr, nullptr));
    // A third notice would come 38 keys later, at key 115, but there are just 101 keys with the
    // parent. The pairs are one below the counts named next: 39 keys and 38 values are reported as
    // 38 and 37.
    registry->Close_Reg_File();
    // keys 1 + 38 = 39 (38 values), then 77 (76 values)
    ASSERT_EQ(owner.notices.size(), 2u);
    EXPECT_EQ(owner.notices[0], std::make_pair(38, 37));
    EXPECT_EQ(owner.notices[1], std::make_pair(76, 75));
}

// Export a subtree with every value type, delete it, import the file with the Windows
// folder's registry editor and compare value by value. The file holds every byte; Wine's
// importer adds a terminating NUL to string data that lacks one (given as hex(1) bytes
// or not), so an unterminated REG_SZ comes back with the same text and a terminator.
TEST_F(Registry, RoundTripThroughTheRegistryEditor)
{
    Fill_Every_Type();
    Snapshot before = RegistryFixture::Take(HKEY_CURRENT_USER, path);
    ASSERT_TRUE(before.exists);
    // Guards the test itself: if the planted tree were incomplete, the comparison below would pass
    // with less than it claims to cover.
    ASSERT_EQ(before.keys.size(), 5u);
    std::wstring file = folder + L"\\roundtrip.reg";
    auto registry = std::make_unique<ARegistry>(nullptr);
    registry->Create_Reg_File(file.c_str());
    ASSERT_TRUE(registry->Write_Key(HKEY_CURRENT_USER, path.c_str(), nullptr, nullptr, nullptr));
    ASSERT_TRUE(registry->Close_Reg_File());

    // The key has to be gone before the import, or values that were never deleted would pass for
    // restored ones.
    RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, path);
    ASSERT_FALSE(RegistryFixture::Take(HKEY_CURRENT_USER, path).exists);
    ASSERT_TRUE(RegistryFixture::Run_Registry_Editor(L"/S \"" + file + L"\""));
    Snapshot after = RegistryFixture::Take(HKEY_CURRENT_USER, path);
    ASSERT_TRUE(after.exists);
    for (const auto &key : before.keys) {
        ASSERT_TRUE(after.keys.count(key.first)) << "key lost: " << testing::PrintToString(key.first);
        const auto &values = after.keys.at(key.first);
        // Each value is looked up by name, since an import need not bring the values back in their
        // old order.
        for (const auto &value : key.second) {
            auto found = values.find(value.first);
            ASSERT_NE(found, values.end()) << "value lost: " << testing::PrintToString(value.first);
            EXPECT_EQ(found->second.type, value.second.type) << testing::PrintToString(value.first);
            std::vector<BYTE> expected = value.second.data;
            // Two zero bytes are the terminator that Wine's importer adds to this unterminated
            // string.
            if (value.first == L"sz no terminator")
                expected.insert(expected.end(), {0, 0});
            if (value.first == L"sz odd") {
                // Wine's importer terminates string data given as hex (see above); an odd
                // size leaves no whole character to keep
                std::wcout << L"not compared: sz odd (odd-sized string data)" << std::endl;
                continue;
            }
            EXPECT_TRUE(found->second.data == expected) << testing::PrintToString(value.first);
        }
        // The loop above finds lost values; the equal counts show that nothing was added either.
        EXPECT_EQ(values.size(), key.second.size()) << testing::PrintToString(key.first);
    }
    EXPECT_EQ(after.keys.size(), before.keys.size());
}

TEST_F(Registry, ValueNamesWithLineBreaksComeBackUnchanged)
{
    // each on a line of its own: a raw break would split the value's line
    EXPECT_EQ(Reg_File_Writer::Format_Value_Line(L"a\nb\rc", 5, REG_DWORD,
                                           reinterpret_cast<const BYTE *>("\1\0\0\0"), 4),
              L"\"a\\nb\\rc\"=dword:00000001\r\n");
    // Line feeds and carriage returns at the start, in the middle and at the end, the last one
    // together with a quote and a backslash, which have escapes of their own.
    const wchar_t *names[] = {L"line\nbreak", L"carriage\r\nreturn", L"\nleading", L"quote\"and\\back\n"};
    // The size of 10 bytes is the four letters of "kept" and the terminator.
    for (const wchar_t *name : names)
        ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), name, REG_SZ,
                                                 reinterpret_cast<const BYTE *>(L"kept"), 10));
    std::wstring file = folder + L"\\names.reg";
    auto registry = std::make_unique<ARegistry>(nullptr);
    registry->Create_Reg_File(file.c_str());
    ASSERT_TRUE(registry->Write_Key(HKEY_CURRENT_USER, path.c_str(), nullptr, nullptr, nullptr));
    ASSERT_TRUE(registry->Close_Reg_File());

    RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, path);
    ASSERT_TRUE(RegistryFixture::Run_Registry_Editor(L"/S \"" + file + L"\""));
    Snapshot after = RegistryFixture::Take(HKEY_CURRENT_USER, path);
    ASSERT_TRUE(after.exists);
    const auto &values = after.keys.at(L"");
    for (const wchar_t *name : names)
        EXPECT_TRUE(values.count(name)) << testing::PrintToString(std::wstring(name));
    // Equal counts rule out a name that was split and came back as two values.
    EXPECT_EQ(std::size(names), values.size());
}

// A key name has no escape in the file: a key whose name holds a line break is left out,
// and the export says it is incomplete, rather than a header split over two lines whose
// second half takes the values that follow into another key on import.
TEST_F(Registry, KeysNamedWithLineBreaksAreLeftOutAndMakeTheExportIncomplete)
{
    Set(L"", L"top", REG_SZ, Text_Bytes(L"1", true));
    // The key below this one has a harmless name of its own, but its full path holds the break, so
    // it has to be left out too.
    Set(L"line\nbreak", L"inside", REG_SZ, Text_Bytes(L"2", true));
    Set(L"line\nbreak\\deeper", L"below", REG_SZ, Text_Bytes(L"3", true));
    Set(L"z after", L"later", REG_SZ, Text_Bytes(L"4", true));
    Snapshot before = RegistryFixture::Take(HKEY_CURRENT_USER, path);
    // The four keys are the test's own, the one with the break, "deeper" below it, and "z after".
    ASSERT_EQ(4u, before.keys.size());

    std::wstring file = folder + L"\\key names.reg";
    auto registry = std::make_unique<ARegistry>(nullptr);
    registry->Create_Reg_File(file.c_str());
    // False means incomplete, not stopped: the walk goes on, and "z after" still reaches the file.
    EXPECT_FALSE(registry->Write_Key(HKEY_CURRENT_USER, path.c_str(), nullptr, nullptr, nullptr));
    // a record whose own key has such a name writes nothing at all
    EXPECT_FALSE(registry->Write_Key(HKEY_CURRENT_USER, (path + L"\\line\nbreak").c_str(), nullptr, nullptr, nullptr));
    // Closing succeeds, because the writes that were made did not fail; Write_Key alone tells of
    // the keys left out.
    ASSERT_TRUE(registry->Close_Reg_File());
    std::wstring text = TestPaths::Read_Utf16_File(file);
    EXPECT_EQ(std::wstring::npos, text.find(L"line\nbreak"));
    EXPECT_EQ(std::wstring::npos, text.find(L"inside"));
    EXPECT_EQ(std::wstring::npos, text.find(L"below"));

    // what the file holds comes back where it was
    RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, path);
    ASSERT_TRUE(RegistryFixture::Run_Registry_Editor(L"/S \"" + file + L"\""));
    Snapshot after = RegistryFixture::Take(HKEY_CURRENT_USER, path);
    ASSERT_TRUE(after.exists);
    EXPECT_EQ(before.keys.at(L""), after.keys.at(L""));
    EXPECT_EQ(before.keys.at(L"z after"), after.keys.at(L"z after"));
    // The test's own key and "z after" are back. A split header would have made a further key.
    EXPECT_EQ(2u, after.keys.size());
}

// Our file against what the registry editor writes for the same key.
TEST_F(Registry, SameTextAsTheRegistryEditor)
{
    Fill_Every_Type();
    std::wstring ours = folder + L"\\ours.reg", theirs = folder + L"\\theirs.reg";
    auto registry = std::make_unique<ARegistry>(nullptr);
    registry->Create_Reg_File(ours.c_str());
    ASSERT_TRUE(registry->Write_Key(HKEY_CURRENT_USER, path.c_str(), nullptr, nullptr, nullptr));
    ASSERT_TRUE(registry->Close_Reg_File());
    // The editor exports the same key to a second file, before anything has changed it.
    ASSERT_TRUE(RegistryFixture::Run_Registry_Editor(L"/E \"" + theirs + L"\" \"HKEY_CURRENT_USER\\" + path + L"\""));
    // Line wrapping of byte lists is pinned by the format table; Wine's editor wraps its
    // first line one byte later, so lines are compared with their continuations joined.
    const std::wstring our_text = TestPaths::Read_Utf16_File(ours), their_text = TestPaths::Read_Utf16_File(theirs);
    std::vector<std::wstring> our_lines = Logical_Lines(our_text);
    std::vector<std::wstring> their_lines = Logical_Lines(their_text);
    // both end with the same blank line
    ASSERT_GE(our_text.size(), 4u);
    ASSERT_GE(their_text.size(), 4u);
    EXPECT_EQ(their_text.substr(their_text.size() - 4), our_text.substr(our_text.size() - 4));
    EXPECT_EQ(L"\r\n\r\n", our_text.substr(our_text.size() - 4));
    // Where we write hex(1) or hex(4) the editor writes a lossy form: an unterminated or
    // odd-sized string as "", a two-byte DWORD as dword: with two bytes from beyond the data.
    std::map<std::wstring, std::wstring> expected_differences = {
        {L"\"sz no terminator\"", L"\"sz no terminator\"=hex(1):61,00,62,00,63,00"},
        {L"\"sz no bytes\"", L"\"sz no bytes\"=hex(1):"},
        {L"\"sz odd\"", L"\"sz odd\"=hex(1):61,00,62"},
        {L"\"sz line break\"", L"\"sz line break\"=hex(1):6f,00,6e,00,65,00,0d,00,0a,00,74,00,77,00,6f,00,00,00"},
        {L"\"dword short\"", L"\"dword short\"=hex(4):07,00"}};
    // The lines are compared by position, so a different number of them must end the test before
    // the loop.
    ASSERT_EQ(our_lines.size(), their_lines.size());
    for (size_t i = 0; i < our_lines.size(); ++i) {
        const std::wstring &a = our_lines[i], &b = their_lines[i];
        // The text up to and including the closing quote is the key into the table of known
        // differences. Headers, blank lines and the default value, written with @, have no such
        // mark and give an empty name, which the table does not hold.
        size_t equals = a.find(L"\"=");
        std::wstring name = equals == std::wstring::npos ? std::wstring() : a.substr(0, equals + 1);
        auto known = expected_differences.find(name);
        if (known != expected_differences.end()) {
            // A known difference is still checked on our side, against the exact line expected;
            // just the editor's version goes uncompared, and both are printed.
            EXPECT_EQ(a, known->second);
            std::wcout << L"known difference: ours " << a << L"\n                  editor " << b << std::endl;
            continue;
        }
        EXPECT_EQ(a, b) << "line " << i;
    }
}

TEST_F(Registry, ReadersAndWriters)
{
    auto registry = std::make_unique<ARegistry>(nullptr);
    Set(L"", L"text", REG_SZ, Text_Bytes(std::wstring(300, L'z'), true));
    Set(L"", L"bare", REG_SZ, Text_Bytes(L"abc", false));
    Set(L"", L"dword", REG_DWORD, Bytes({5, 0, 0, 0}));
    Set(L"", L"qword", REG_QWORD, Bytes({1, 0, 0, 0, 0, 0, 0, 0}));
    Set(L"", L"short", REG_BINARY, Bytes({7}));
    AString text;
    DWORD type = 0;
    EXPECT_TRUE(registry->Get_Value(HKEY_CURRENT_USER, path.c_str(), L"text", text, type));
    EXPECT_EQ(text.length, 300);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_TRUE(registry->Get_Value(HKEY_CURRENT_USER, path.c_str(), L"bare", text, type));
    EXPECT_TRUE(text == L"abc");
    EXPECT_FALSE(registry->Get_Value(HKEY_CURRENT_USER, path.c_str(), L"missing", text, type));
    // The 99 shows whether a failed read leaves the caller's value alone, which callers need when
    // they set a default before the call.
    DWORD value = 99;
    EXPECT_TRUE(registry->Get_Dword(HKEY_CURRENT_USER, path.c_str(), L"dword", value));
    EXPECT_EQ(value, 5u);
    value = 99;
    // A QWORD is refused although its low four bytes would read as 1.
    EXPECT_FALSE(registry->Get_Dword(HKEY_CURRENT_USER, path.c_str(), L"qword", value));
    EXPECT_EQ(value, 99u);
    EXPECT_FALSE(registry->Get_Dword(HKEY_CURRENT_USER, path.c_str(), L"short", value));
    EXPECT_EQ(value, 99u); // a one-byte binary is no DWORD
    EXPECT_TRUE(registry->Set_Dword(path.c_str(), L"set", 42, HKEY_CURRENT_USER));
    EXPECT_TRUE(registry->Get_Dword(HKEY_CURRENT_USER, path.c_str(), L"set", value));
    EXPECT_EQ(value, 42u);
    // Set_Dword never creates the subkey
    EXPECT_FALSE(registry->Set_Dword((path + L"\\nope").c_str(), L"set", 1, HKEY_CURRENT_USER));
    HKEY key;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, (path + L"\\nope").c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    // nor writes, or opens, through a link in the key's place or on its way
    const std::wstring victim = path + L"\\victim";
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (victim + L"\\linked").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // Two cases: the link stands in the place of the key itself, or in the place of its parent.
    // The victim has a real "linked" key below it, so following the parent link would reach a key
    // that exists.
    for (const Registry_Link::Link_Case &link : Registry_Link::Key_And_Parent(path + L"\\way\\linked", victim)) {
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (path + L"\\way").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        // In the parent case the plain key "way" made just above stands where the link must go, so
        // it is deleted first.
        if (link.link == path + L"\\way")
            RegDeleteTreeW(HKEY_CURRENT_USER, link.link.c_str());
        ASSERT_TRUE(Registry_Link::Plant(link.link, link.target_key)) << std::string(link.link.begin(), link.link.end());
        EXPECT_FALSE(registry->Set_Dword((path + L"\\way\\linked").c_str(), L"LastScan", 7, HKEY_CURRENT_USER));
        // Refusing is not enough: the value must not have arrived behind the link either.
        EXPECT_FALSE(registry->Get_Dword(HKEY_CURRENT_USER, link.target_key.c_str(), L"LastScan", value));
        Registry_Key opened;
        EXPECT_NE(ERROR_SUCCESS, Registry_Without_Links::Create(HKEY_CURRENT_USER, (path + L"\\way\\linked").c_str(),
                                                                KEY_ALL_ACCESS, opened));
        EXPECT_EQ(opened.Get(), nullptr);
        // The link is removed before the tree around it, so the deletion that follows meets
        // ordinary keys, and the next case starts from an empty place.
        Registry_Link::Remove(link.link);
        RegDeleteTreeW(HKEY_CURRENT_USER, (path + L"\\way").c_str());
    }

    // the free functions
    Registry_Key made;
    // Open does not make a key that is missing; Create, two lines on, does.
    EXPECT_NE(ERROR_SUCCESS, Registry_Without_Links::Open(HKEY_CURRENT_USER, (path + L"\\made").c_str(), KEY_ALL_ACCESS, made));
    ASSERT_EQ(ERROR_SUCCESS,
              Registry_Without_Links::Create(HKEY_CURRENT_USER, (path + L"\\made").c_str(), KEY_ALL_ACCESS, made));
    EXPECT_TRUE(WriteDwordValue(made.Get(), L"d", 0x80000001u));
    value = 0;
    EXPECT_TRUE(ReadDwordValue(made.Get(), L"d", value));
    EXPECT_EQ(value, 0x80000001u);
    value = 3;
    EXPECT_FALSE(ReadDwordValue(made.Get(), L"missing", value));
    EXPECT_EQ(value, 3u);
    EXPECT_TRUE(WriteTextValue(made.Get(), L"t", AString(L"Software\\X")));
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(made.Get(), L"t", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    // The ten characters of Software\X take 20 bytes, so the text is stored without a terminator
    // and ReadTextValue has to end it by the size.
    EXPECT_EQ(size, 20u); // no terminator
    EXPECT_TRUE(ReadTextValue(made.Get(), L"t", text));
    EXPECT_TRUE(text == L"Software\\X");
    made.Close();
    EXPECT_EQ(registry->Get_Subkey_Count(HKEY_CURRENT_USER) > 0, true);
}

// A setting is read only from a REG_DWORD of 4 bytes; any other stored form counts as
// missing, so the caller's default holds, and is logged once however often it is read.
TEST_F(Registry, DwordReadsTakeOnlyAStoredDword)
{
    // The last field is the number expected from rows that can be read; for the others it has no
    // meaning, since the caller's value must stay.
    struct Typed {
        const wchar_t *name;
        DWORD type;
        std::vector<BYTE> data;
        bool reads;
        DWORD value;
    } cases[] = {
        {L"typed dword 0", REG_DWORD, Bytes({0, 0, 0, 0}), true, 0},
        {L"typed dword 1", REG_DWORD, Bytes({1, 0, 0, 0}), true, 1},
        {L"typed dword high", REG_DWORD, Bytes({0x31, 0, 0, 0x80}), true, 0x80000031u},
        {L"typed text 1", REG_SZ, Text_Bytes(L"1", true), false, 0},
        {L"typed text 0", REG_SZ, Text_Bytes(L"0", true), false, 0},
        {L"typed expand 1", REG_EXPAND_SZ, Text_Bytes(L"1", true), false, 0},
        {L"typed multi", REG_MULTI_SZ, Text_Bytes(std::wstring(L"1\0", 2), true), false, 0},
        {L"typed binary 1 byte", REG_BINARY, Bytes({3}), false, 0},
        {L"typed binary 4 bytes", REG_BINARY, Bytes({1, 0, 0, 0}), false, 0},
        {L"typed qword", REG_QWORD, Bytes({1, 0, 0, 0, 0, 0, 0, 0}), false, 0},
        {L"typed dword 3 bytes", REG_DWORD, Bytes({1, 0, 0}), false, 0},
        {L"typed dword 8 bytes", REG_DWORD, Bytes({1, 0, 0, 0, 0, 0, 0, 0}), false, 0},
        {L"typed big endian", REG_DWORD_BIG_ENDIAN, Bytes({0, 0, 0, 1}), false, 0},
        {L"typed none", REG_NONE, Bytes({1, 0, 0, 0}), false, 0},
    };
    // Counts how often the complaint about one value name stands in the log. The name is quoted in
    // the search text, so a name that is part of another is not counted with it.
    auto logged = [](const std::wstring &name) {
        std::wstring log = GetProgramLog()->ReadAll().c_str();
        const std::wstring needle = L"\"" + name + L"\" is not a 4-byte DWORD";
        size_t count = 0;
        for (size_t at = log.find(needle); at != std::wstring::npos; at = log.find(needle, at + 1))
            ++count;
        return count;
    };
    for (const Typed &c : cases)
        Set(L"typed", c.name, c.type, c.data);
    Registry_Key typed;
    ASSERT_EQ(ERROR_SUCCESS,
              Registry_Without_Links::Open(HKEY_CURRENT_USER, (path + L"\\typed").c_str(), KEY_ALL_ACCESS, typed));
    const HKEY key = typed.Get();
    auto registry = std::make_unique<ARegistry>(nullptr);
    for (const Typed &c : cases) {
        // the name in this run's log: earlier runs of the test leave their entries
        const size_t before = logged(c.name);
        // Three rounds through two readers make six reads of each value, against the single log
        // entry expected at the end of the loop.
        for (int round = 0; round < 3; ++round) {
            // Plays the caller's default: a value that does not count must leave this number in
            // place.
            DWORD value = 0xDEFA;
            EXPECT_EQ(c.reads, ReadDwordValue(key, c.name, value)) << c.name;
            EXPECT_EQ(c.reads ? c.value : 0xDEFAu, value) << c.name;
            value = 0xDEFA;
            EXPECT_EQ(c.reads, registry->Get_Dword(HKEY_CURRENT_USER, (path + L"\\typed").c_str(), c.name, value))
                << c.name;
            EXPECT_EQ(c.reads ? c.value : 0xDEFAu, value) << c.name;
        }
        EXPECT_EQ(before + (c.reads ? 0 : 1), logged(c.name)) << c.name;
    }
    // a missing value is simply missing, without a log entry
    DWORD value = 5;
    const size_t before = logged(L"not there");
    EXPECT_FALSE(ReadDwordValue(key, L"not there", value));
    EXPECT_EQ(5u, value);
    EXPECT_EQ(before, logged(L"not there"));
}

TEST_F(Registry, Enumerations)
{
    Set(L"", L"", REG_SZ, Text_Bytes(L"default", true));
    Set(L"", L"one", REG_SZ, Text_Bytes(L"1", true));
    Set(L"", L"two", REG_EXPAND_SZ, Text_Bytes(L"%2", false));
    // The text takes 40,002 bytes, far above what Query_Value_Text accepts in a key. Here it has
    // to come back whole, without harm to its neighbours.
    Set(L"", L"big", REG_SZ, Text_Bytes(std::wstring(20000, L'b'), true));
    Set(L"k1", L"v", REG_SZ, Text_Bytes(L"x", true));
    Set(L"k2", L"v", REG_SZ, Text_Bytes(L"x", true));
    auto registry = std::make_unique<ARegistry>(nullptr);
    AList<AKey_Descr_Common *> list(16);
    ASSERT_TRUE(registry->Enum_Subkeys(HKEY_CURRENT_USER, path.c_str(), list));
    ASSERT_EQ(list.count, 2);
    EXPECT_TRUE(list.items[0]->key_path == (path + L"\\k1").c_str());
    EXPECT_TRUE(list.items[0]->name == L"k1");
    EXPECT_EQ(list.items[0]->value_type, 0);
    EXPECT_EQ(list.items[0]->Descr_Type, 0);
    EXPECT_EQ(list.items[0]->hive, HKEY_CURRENT_USER);
    // The caller owns the records. They are deleted before Clear, while the list still holds their
    // addresses.
    for (int i = 0; i < list.count; ++i)
        delete list.items[i];
    list.Clear();
    ASSERT_TRUE(registry->Enum_Values(HKEY_CURRENT_USER, path.c_str(), list));
    ASSERT_EQ(list.count, 3); // the default value is skipped
    // Looks the records up by name, so this test does not depend on the order in which the
    // registry lists values.
    std::map<std::wstring, AKey_Descr_Common *> by_name;
    for (int i = 0; i < list.count; ++i)
        by_name[list.items[i]->name.c_str()] = list.items[i];
    EXPECT_TRUE(by_name.at(L"one")->value_data == L"1");
    EXPECT_TRUE(by_name.at(L"two")->value_data == L"%2");
    EXPECT_EQ(by_name.at(L"two")->value_type, REG_EXPAND_SZ);
    EXPECT_EQ(by_name.at(L"big")->value_data.length, 20000);
    EXPECT_TRUE(by_name.at(L"big")->key_path == path.c_str());
    for (int i = 0; i < list.count; ++i)
        delete list.items[i];
    list.Clear();
    // False tells a key that is not there apart from a key that opens and has nothing to list.
    EXPECT_FALSE(registry->Enum_Values(HKEY_CURRENT_USER, (path + L"\\missing").c_str(), list));
    EXPECT_FALSE(registry->Enum_Subkeys(HKEY_CURRENT_USER, (path + L"\\missing").c_str(), list));
}

// A key that opens but cannot tell how many subkeys it has (the performance root) is not
// listed, rather than listed as empty or listed for ever. Run in a child, so a listing that
// never ends fails by its time rather than holding the suite.
TEST_F(Registry, AKeyThatCannotTellItsCountIsNotListed)
{
    // In the parent a child process does the work and this returns at once; in the child the
    // answer is false and the test body runs.
    if (Child_Test::Ran_In_Child(60000))
        return;
    // Confirms the premise first: if this key did report its count, the checks below would prove
    // nothing.
    ASSERT_NE(ERROR_SUCCESS, RegQueryInfoKeyW(HKEY_PERFORMANCE_DATA, nullptr, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
        << "the performance root tells its count";
    auto registry = std::make_unique<ARegistry>(nullptr);
    AList<AKey_Descr_Common *> list(16, true);
    EXPECT_FALSE(registry->Enum_Subkeys(HKEY_PERFORMANCE_DATA, L"", list));
    EXPECT_EQ(0, list.count);
}

// A key and a value named "Foo<NUL>x" beside a real Foo: by their text they are Foo, so the
// scan lists no record of them (which would name and then remove Foo), one reader or several,
// and the log names them with the NUL shown.
TEST_F(Registry, NamesHoldingANulAreNeverListed)
{
    // Counts the occurrences of a text in the whole log, so entries from earlier runs are included
    // and the counts must be compared before and after.
    auto logged = [](const std::wstring &what) {
        std::wstring log = GetProgramLog()->ReadAll().c_str();
        size_t count = 0;
        for (size_t at = log.find(what); at != std::wstring::npos; at = log.find(what, at + 1))
            ++count;
        return count;
    };
    // the key by the registry's own name of the key holding it, the value by the path read
    const std::wstring key_entry = L"\\" + path + L"\\Foo\\0x";
    // The backslash, 0 and x are three visible characters here, the way the log spells the NUL and
    // the letter after it.
    const std::wstring entry = L"A name holding a NUL is left out: " + path + L" \"Foo\\0x\"";
    const struct Case {
        const char *name;
        int other_values; // enough for several readers, or none
    } cases[] = {{"one reader", 0}, {"several readers", 4200}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The key with the NUL goes first, by its counted name, because Delete_Tree goes by the
        // names' text and would not reach it. The second round then starts as empty as the first.
        Counted_Registry::Delete_Key(HKEY_CURRENT_USER, path, Cut_Name);
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, path);
        Set(L"Foo", L"kept", REG_SZ, Text_Bytes(L"real", true));
        // The text "real Foo" differs from the "cut Foo" stored under the longer name, so a mix-up
        // of the two values shows.
        Set(L"", L"Foo", REG_SZ, Text_Bytes(L"real Foo", true));
        for (int i = 0; i < c.other_values; ++i)
            Set(L"", L"other " + std::to_wstring(i), REG_SZ, Text_Bytes(L"x", true));
        HKEY made = Counted_Registry::Make_Key(HKEY_CURRENT_USER, path, Cut_Name);
        ASSERT_NE(made, nullptr);
        RegCloseKey(made);
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key));
        ASSERT_TRUE(Counted_Registry::Set_Text(key, Cut_Name, L"cut Foo"));
        RegCloseKey(key);
        // Taken after planting and before listing, so that the differences below belong to this
        // round's two listings.
        const size_t before = logged(entry), key_before = logged(key_entry);

        auto registry = std::make_unique<ARegistry>(nullptr);
        AList<AKey_Descr_Common *> list(16, true);
        ASSERT_TRUE(registry->Enum_Subkeys(HKEY_CURRENT_USER, path.c_str(), list));
        // Two subkeys exist, but the one with the NUL is left out. Its record would have carried
        // the path of the real Foo.
        EXPECT_EQ(list.count, 1);
        for (int i = 0; i < list.count; ++i) {
            EXPECT_TRUE(list.items[i]->key_path == (path + L"\\Foo").c_str());
            delete list.items[i];
        }
        list.Clear();
        // the key's entry and, below, the value's
        EXPECT_EQ(key_before + 1, logged(key_entry));

        ASSERT_TRUE(registry->Enum_Values(HKEY_CURRENT_USER, path.c_str(), list));
        // The numbered values and the real Foo; the key has no default value, and the cut name is
        // not listed.
        EXPECT_EQ(list.count, c.other_values + 1);
        int named_foo = 0;
        for (int i = 0; i < list.count; ++i) {
            if (list.items[i]->name == L"Foo") {
                ++named_foo;
                EXPECT_TRUE(list.items[i]->value_data == L"real Foo");
            }
            delete list.items[i];
        }
        list.Clear();
        EXPECT_EQ(named_foo, 1);
        EXPECT_EQ(before + 1, logged(entry));
        // Listing must not touch the key whose name the other one imitates.
        EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, path + L"\\Foo"));
    }
}

// A key of thousands of values is read in ranges at once: the records are still every
// value but the default one, whole and in the order of the key, as one reading gives them.
TEST_F(Registry, ManyValuesEnumerateAsOneReadingDoes)
{
    Fill_Every_Type();
    // The values alternate between terminated and unterminated text, and each seventh one, from 0
    // on, is an expandable string, so neighbours differ in type and size wherever a range may
    // begin.
    for (int i = 0; i < 9000; ++i) {
        wchar_t name[32];
        swprintf(name, 32, L"many %04d", i);
        Set(L"", name, i % 7 == 0 ? REG_EXPAND_SZ : REG_SZ,
            Text_Bytes(L"C:\\x\\" + std::to_wstring(i) + L".exe", i % 2 == 0));
    }
    // Its 80,002 bytes still fit the 100,000-byte buffer of the plain reading below. A text this
    // long in the middle of the key must not shift or cut the records after it.
    Set(L"", L"many 6000 big", REG_SZ, Text_Bytes(std::wstring(40000, L'q'), true));
    Set(L"", L"many 7000 inner null", REG_SZ, Text_Bytes(std::wstring(L"before") + L'\0' + L"after", true));

    struct Expected {
        std::wstring name, text;
        DWORD type;
    };
    std::vector<Expected> expected;
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key));
    // Room for the longest value name, 16,383 characters, and its terminator.
    std::vector<wchar_t> name(16384);
    std::vector<BYTE> data(100000);
    for (DWORD index = 0;; ++index) {
        // The call replaces both lengths with those of the value it found, so they have to be set
        // again in each round.
        DWORD name_length = 16384, size = static_cast<DWORD>(data.size()), type = 0;
        LONG result = RegEnumValueW(key, index, name.data(), &name_length, nullptr, &type, data.data(), &size);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(ERROR_SUCCESS, result);
        // An empty name is the default value, which the listing leaves out as well.
        if (name_length == 0)
            continue;
        std::wstring text;
        // Builds each character from its low and high byte. The loop stops at the first NUL, so
        // the value with an inner NUL gives "before", and a single byte left over at the end is
        // ignored: 61 00 62 gives "a".
        for (DWORD at = 0; at + 1 < size; at += 2) {
            wchar_t c = static_cast<wchar_t>(data[at] | (data[at + 1] << 8));
            if (c == 0)
                break;
            text.push_back(c);
        }
        expected.push_back({std::wstring(name.data(), name_length), text, type});
    }
    RegCloseKey(key);
    ASSERT_GT(expected.size(), 9000u);

    auto registry = std::make_unique<ARegistry>(nullptr);
    AList<AKey_Descr_Common *> list(16, true);
    ASSERT_TRUE(registry->Enum_Values(HKEY_CURRENT_USER, path.c_str(), list));
    ASSERT_EQ(static_cast<size_t>(list.count), expected.size());
    // Counts the mismatches and reports no more than the first five, since one shifted record
    // could make thousands differ.
    int wrong = 0;
    for (int i = 0; i < list.count; ++i) {
        const AKey_Descr_Common &record = *list.items[i];
        const Expected &want = expected[static_cast<size_t>(i)];
        // Compared place by place, with the text taken by its stored length, so both a wrong order
        // and characters behind a NUL would be noticed.
        bool same = want.name == record.name.c_str() &&
                    want.text == std::wstring(record.value_data.c_str(), static_cast<size_t>(record.value_data.length)) &&
                    static_cast<int>(want.type) == record.value_type && record.key_path == path.c_str() &&
                    record.hive == HKEY_CURRENT_USER;
        if (!same && ++wrong <= 5)
            ADD_FAILURE() << "record " << i << " is not the value of that place";
        delete list.items[i];
    }
    EXPECT_EQ(wrong, 0);
}

namespace {
// The two parameters of a hive message: the hive's bit and its state.
struct Posted {
    WPARAM wparam;
    LPARAM lparam;
};
// The files of a backup folder as a restore reads them: a folder or nothing in the file's
// place reads as no file.
ARegistry::Backup_Reader Folder_Reader(const std::wstring &folder)
{
    // The folder is captured by value, because the reader may be called after the argument has
    // gone. False means that there is no such file, and the bytes are then left as they were.
    return [folder](int bit, std::vector<char> &bytes) {
        static const std::map<int, std::wstring> names = {
            {HIVE_BIT_CLASSES_ROOT, L"HKEY_CLASSES_ROOT.reg"}, {HIVE_BIT_CURRENT_USER, L"HKEY_CURRENT_USER.reg"},
            {HIVE_BIT_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE.reg"}, {HIVE_BIT_USERS, L"HKEY_USERS.reg"},
            {HIVE_BIT_CURRENT_CONFIG, L"HKEY_CURRENT_CONFIG.reg"}, {HIVE_BIT_AUTOMATIC, L"Automatic.reg"}};
        // A bit that is not in the table makes at() throw, so the reader takes one hive bit at a
        // time and not a mask of several.
        const std::wstring path = folder + L"\\" + names.at(bit);
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return false;
        const std::string text = TestPaths::Read_File(path);
        bytes.assign(text.begin(), text.end());
        return true;
    };
}

// Empties the queue of the window's messages and returns the hive states in the order they were
// posted; other messages are thrown away. Calling it between steps makes the next count start from
// zero.
std::vector<Posted> Drain(HWND window)
{
    std::vector<Posted> posted;
    MSG message;
    while (PeekMessageW(&message, window, 0, 0, PM_REMOVE))
        if (message.message == WM_ENGINE_ANIMATION_STATE_MESSAGE)
            posted.push_back({message.wParam, message.lParam});
    return posted;
}
} // namespace

TEST_F(Registry, HiveExportAndImport)
{
    // A message-only window never appears on the screen but receives posted messages. It must
    // belong to the thread that calls Drain, since PeekMessage sees that thread's windows alone.
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    Counting_Owner owner;
    owner.window = window;
    auto registry = std::make_unique<ARegistry>(&owner);
    std::atomic<bool> run(true);
    Reg_File_Importer importer;

    // no hive: five resets, progress 0 five times
    std::wstring backup = folder + L"\\backup";
    // The result is a mask of the hives that failed, so 0 means success, here with nothing
    // selected. The backup folder is made all the same.
    EXPECT_EQ(registry->Export_Hives(0, backup.c_str(), &run), 0);
    EXPECT_EQ(GetFileAttributesW(backup.c_str()) & FILE_ATTRIBUTE_DIRECTORY, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    auto posted = Drain(window);
    // One reset for each of the five hives, in the order of their bits 1, 2, 4, 8 and 16.
    ASSERT_EQ(posted.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(posted[i].wparam, static_cast<WPARAM>(1 << i));
        EXPECT_EQ(posted[i].lparam, 0);
    }
    EXPECT_EQ(owner.progress, std::vector<float>(5, 0.0f));

    // the smallest hive, for real
    owner.progress.clear();
    EXPECT_EQ(registry->Export_Hives(HIVE_BIT_CURRENT_CONFIG, backup.c_str(), &run), 0);
    EXPECT_TRUE(AString((backup + L"\\HKEY_CURRENT_CONFIG.reg").c_str()).File_Exists());
    posted = Drain(window);
    // The five resets come first; the working state and then the final state of the one selected
    // hive follow as messages 6 and 7.
    ASSERT_EQ(posted.size(), 7u);
    EXPECT_EQ(posted[5].wparam, 16u);
    EXPECT_EQ(posted[5].lparam, HIVE_STATE_WORKING);
    EXPECT_EQ(posted[6].lparam, HIVE_STATE_DONE);
    ASSERT_EQ(owner.progress.size(), 5u);
    // One of the five hives was done, so the last fraction is 0.2.
    EXPECT_FLOAT_EQ(owner.progress[4], 0.2f);

    // an old file that cannot be cleared away never passes for the new export
    const std::wstring stale = backup + L"\\HKEY_CURRENT_CONFIG.reg";
    // The read-only mark stops the old file from being deleted or overwritten. The export has to
    // name the hive as failed, although a file of the right name exists. The mark is taken off
    // again below.
    ASSERT_TRUE(SetFileAttributesW(stale.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(registry->Export_Hives(HIVE_BIT_CURRENT_CONFIG, backup.c_str(), &run), HIVE_BIT_CURRENT_CONFIG);
    SetFileAttributesW(stale.c_str(), FILE_ATTRIBUTE_NORMAL);
    Drain(window);

    // an export that leaves no file fails and says so (a folder stands where the file goes)
    ASSERT_TRUE(CreateDirectoryW((backup + L"\\HKEY_USERS.reg").c_str(), nullptr));
    owner.progress.clear();
    // The same bit comes back in the result and, with the failed state, in the last message, so
    // the caller and the window agree.
    EXPECT_EQ(registry->Export_Hives(HIVE_BIT_USERS, backup.c_str(), &run), HIVE_BIT_USERS);
    posted = Drain(window);
    ASSERT_EQ(posted.size(), 7u);
    EXPECT_EQ(posted[6].wparam, 8u);
    EXPECT_EQ(posted[6].lparam, HIVE_STATE_FAILED);
    // nor does an import take a folder for the file
    EXPECT_EQ(registry->Import_Backup(HIVE_BIT_USERS, Folder_Reader(backup), &run, importer), HIVE_BIT_USERS);
    Drain(window);
    RemoveDirectoryW((backup + L"\\HKEY_USERS.reg").c_str());

    // an import of a missing hive file fails and says so
    owner.progress.clear();
    EXPECT_EQ(registry->Import_Backup(HIVE_BIT_USERS, Folder_Reader(backup), &run, importer), HIVE_BIT_USERS);
    posted = Drain(window);
    ASSERT_EQ(posted.size(), 7u);
    EXPECT_EQ(posted[6].wparam, 8u);
    EXPECT_EQ(posted[6].lparam, HIVE_STATE_FAILED);

    // a hive file and the automatic backup, imported
    std::string file_text = "\xff\xfe";
    // Appends the characters as raw bytes, two each, behind the byte order mark ff fe, which makes
    // the file UTF-16 little-endian as the exports are.
    auto add = [&](const std::wstring &text) {
        file_text.append(reinterpret_cast<const char *>(text.data()), text.size() * 2);
    };
    add(std::wstring(Reg_File_Writer::Header_Text()) + L"\r\n[HKEY_CURRENT_USER\\" + path + L"\\hive]\r\n\"h\"=dword:00000002\r\n");
    ASSERT_TRUE(TestPaths::Write_File(backup + L"\\HKEY_CURRENT_USER.reg", file_text));
    file_text = "\xff\xfe";
    add(std::wstring(Reg_File_Writer::Header_Text()) + L"\r\n[HKEY_CURRENT_USER\\" + path + L"\\auto]\r\n\"a\"=\"x\"\r\n");
    ASSERT_TRUE(TestPaths::Write_File(backup + L"\\Automatic.reg", file_text));
    owner.progress.clear();
    // The values read back below show that the import reached the registry, beyond its own report
    // of success.
    EXPECT_EQ(registry->Import_Backup(HIVE_BIT_CURRENT_USER, Folder_Reader(backup), &run, importer), 0);
    DWORD value = 0;
    EXPECT_TRUE(registry->Get_Dword(HKEY_CURRENT_USER, (path + L"\\hive").c_str(), L"h", value));
    EXPECT_EQ(value, 2u);
    Drain(window);
    owner.progress.clear();
    EXPECT_EQ(registry->Import_Backup(HIVE_BIT_AUTOMATIC, Folder_Reader(backup), &run, importer), 0);
    AString text;
    DWORD type;
    EXPECT_TRUE(registry->Get_Value(HKEY_CURRENT_USER, (path + L"\\auto").c_str(), L"a", text, type));
    posted = Drain(window);
    ASSERT_EQ(posted.size(), 7u);
    // The automatic backup has no picture of its own; its states go to bit 16, the last of the
    // five.
    EXPECT_EQ(posted[5].wparam, 16u);
    EXPECT_EQ(posted[6].lparam, HIVE_STATE_DONE);
    ASSERT_EQ(owner.progress.size(), 5u);
    // The automatic backup is one file for everything, so the progress ends at 1.0, not at 0.2 as
    // for a single hive.
    EXPECT_FLOAT_EQ(owner.progress[4], 1.0f);

    // stopped: nothing runs, the selected hive counts as failed
    run = false;
    // A hive that was not tried counts as failed, so a stopped restore cannot pass for a finished
    // one.
    EXPECT_EQ(registry->Import_Backup(HIVE_BIT_CURRENT_USER, Folder_Reader(backup), &run, importer), HIVE_BIT_CURRENT_USER);
    DestroyWindow(window);
}

TEST(RegistryFunctions, FreeDiskSpaceAndRegistrySize)
{
    unsigned long long free_bytes = GetFreeDiskSpace("C:\\");
    EXPECT_GT(free_bytes, 0u);
    // 4294967295, the largest 32-bit number, is the answer for a path that cannot be measured, so
    // a real drive must not give it.
    EXPECT_NE(free_bytes, 4294967295ULL);
    EXPECT_EQ(GetFreeDiskSpace("Q:\\no\\such"), 4294967295ULL);
}

TEST(RegistryFunctions, CountersAreReadByTheirEnglishNamesAndAMissingOneFails)
{
    // a counter that every system has
    DWORD first = 0xDEADBEEF, second = 0xDEADBEEF;
    // Zero means that the counter was read. The start value then has to be gone from the first
    // output.
    ASSERT_EQ(0, Read_Raw_Counter(nullptr, L"System", L"System Up Time", &first, &second));
    EXPECT_NE(0xDEADBEEFu, first);
    // one that does not exist: a failure, and nothing written
    first = second = 7;
    EXPECT_NE(0, Read_Raw_Counter(nullptr, L"System", L"Hk No Such Counter", &first, &second));
    EXPECT_EQ(7u, first);
    EXPECT_EQ(7u, second);
    // the registry quota: only a query that cannot be opened is an error; the outputs are
    // the counter's values where this system has it (Windows) and stay as they were where
    // it has not (Wine)
    DWORD in_use = 7, quota = 7, counter_in_use = 7, counter_quota = 7;
    EXPECT_EQ(0, GetRegistrySize(nullptr, &in_use, &quota));
    bool counted = Read_Raw_Counter(nullptr, L"System", L"% Registry Quota In Use", &counter_in_use,
                                    &counter_quota) == 0;
    std::cout << "registry quota counter " << (counted ? "read" : "missing") << std::endl;
    // the quota stays put between the two reads; the bytes in use may move
    EXPECT_EQ(counter_quota, quota);
    // The 7 stays where the counter is missing, which GetRegistrySize does not report as an error;
    // it is replaced where the counter was read.
    EXPECT_EQ(counted, in_use != 7u);
}

TEST(RegistryFunctions, FileExistsAndDeleteFile)
{
    std::wstring folder = TestPaths::Make_Scratch_Folder(L"reg-files");
    std::wstring file = folder + L"\\a file.txt";
    ASSERT_TRUE(TestPaths::Write_File(file, "x"));
    EXPECT_TRUE(AString(file.c_str()).File_Exists());
    // A folder counts as existing too, so the call does not tell a file from a folder.
    EXPECT_TRUE(AString(folder.c_str()).File_Exists());
    EXPECT_FALSE(AString((folder + L"\\missing.txt").c_str()).File_Exists());
    EXPECT_FALSE(AString((folder + L"\\missing\\deeper.txt").c_str()).File_Exists());
    EXPECT_FALSE(AString(L"").File_Exists());
    EXPECT_FALSE(AString(L"C:\\bad<name>|?.txt").File_Exists());
    // The program may well exist, but the whole text with its argument is no path, so it does not
    // count as a file.
    EXPECT_FALSE(AString(L"C:\\windows\\notepad.exe \"%1\"").File_Exists());
    EXPECT_TRUE(AString(file.c_str()).Delete_File());
    EXPECT_FALSE(AString(file.c_str()).File_Exists());
    // Deleting a file that is already gone fails, unlike the lenient deletion of a registry value.
    EXPECT_FALSE(AString(file.c_str()).Delete_File());
    TestPaths::Remove_Tree(folder);
}

TEST(RegistryFunctions, HistoryCounts)
{
    // Sixteen groups with three numbers each. The place is the group times 3 plus the kind, so
    // numbers[1] is kind 1 of group 0, and Total adds one kind over the groups.
    int numbers[48] = {0};
    numbers[1] = 5;
    AHistory_Counts counts(numbers);
    EXPECT_EQ(counts.Total(0), 0);
    EXPECT_EQ(counts.Total(1), 5);
    EXPECT_EQ(counts.Total(2), 0);
    EXPECT_EQ(AHistory_Counts::Value_Name(0, 0), L"ActiveX_COM_OLE");
    EXPECT_EQ(AHistory_Counts::Value_Name(0, 1), L"ActiveX_COM_OLE_c");
    // The stored name of this one value has an extra t before its suffix, and reading must use
    // exactly that form. The _i name of the same group has none.
    EXPECT_EQ(AHistory_Counts::Value_Name(13, 1), L"Ie_Url_Historyt_c");
    EXPECT_EQ(AHistory_Counts::Value_Name(13, 2), L"Ie_Url_History_i");
    EXPECT_EQ(AHistory_Counts::Value_Name(15, 0), L"Start_Menu");

    std::wstring history = std::wstring(PRODUCT_KEY_PATH) + L"\\history";
    // The history key lies among the program's real settings, so the saved copy is taken before
    // the first write.
    RegistryFixture::Saved_Tree saved(HKEY_CURRENT_USER, history);
    std::wstring entry = history + L"\\reg-test";
    DWORD five = 5, three = 3;
    RegistryFixture::Set(HKEY_CURRENT_USER, entry, L"ActiveX_COM_OLE_c", REG_DWORD, &five, 4);
    RegistryFixture::Set(HKEY_CURRENT_USER, entry, L"Ie_Url_Historyt_c", REG_DWORD, &three, 4);
    RegistryFixture::Set(HKEY_CURRENT_USER, entry, L"Ie_Url_History_c", REG_DWORD, &five, 4); // not the stored name
    std::unique_ptr<AHistory_Counts> read(AHistory_Counts::Read(L"reg-test"));
    EXPECT_EQ(read->numbers[1], 5);
    EXPECT_EQ(read->numbers[13 * 3 + 1], 3);
    EXPECT_EQ(read->Total(0), 0);
    // Five and three make 8. A total of 13 would mean that the value without the extra t was read
    // as well.
    EXPECT_EQ(read->Total(1), 8);
    EXPECT_EQ(read->Total(2), 0);
    std::unique_ptr<AHistory_Counts> missing(AHistory_Counts::Read(L"reg-no-such-entry"));
    // An entry that does not exist still gives an object, with nothing counted in it, so callers
    // need no separate case for it.
    EXPECT_EQ(missing->Total(1), 0);
}

// A key whose values cannot be read (through a handle that may only list it, as Wine's
// Perflib\009 answers for every value), and a readable key with a subkey nobody may open:
// neither export passes for complete, what could be read is still written, and the value
// loops end.
TEST_F(Registry, UnreadableValuesMakeTheExportIncomplete)
{
    Set(L"", L"first", REG_DWORD, Bytes({1, 0, 0, 0}));
    Set(L"", L"second", REG_DWORD, Bytes({2, 0, 0, 0}));
    Set(L"Locked", L"inside", REG_DWORD, Bytes({3, 0, 0, 0}));
    auto registry = std::make_unique<ARegistry>(nullptr);
    const std::wstring file = folder + L"\\unreadable.reg";
    // Writes the file anew at each call and returns what Write_Key said. Closing must succeed in
    // each case: an incomplete export is still a properly finished file.
    auto export_whole = [&](HKEY open_key) {
        registry->Create_Reg_File(file.c_str());
        bool whole = registry->Write_Key(HKEY_CURRENT_USER, path.c_str(), nullptr, open_key, nullptr);
        EXPECT_TRUE(registry->Close_Reg_File());
        return whole;
    };
    // The same key exports whole first, so the failures that follow come from the handle and from
    // the lock.
    EXPECT_TRUE(export_whole(nullptr)) << "every part can be read";

    HKEY listing = nullptr;
    // This handle may list subkeys but not query values, so the walk can go on while the values of
    // the top key stay out of reach.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ENUMERATE_SUB_KEYS, &listing));
    EXPECT_FALSE(export_whole(listing)) << "the values could not be read";
    RegCloseKey(listing);

    {
        // The lock lasts until the end of this block, so TearDown can delete the subkey again.
        RegistryFixture::Locked_Key locked(HKEY_CURRENT_USER, path + L"\\Locked");
        ASSERT_TRUE(locked.locked);
        EXPECT_FALSE(export_whole(nullptr)) << "the subkey could not be read";
    }
    // The text is that of the last export, made under the lock: the top key's values are there,
    // and those of the locked subkey are not.
    std::wstring text = TestPaths::Read_Utf16_File(file);
    EXPECT_NE(std::wstring::npos, text.find(L"\"first\"=dword:00000001")) << std::string(text.begin(), text.end());
    EXPECT_EQ(std::wstring::npos, text.find(L"\"inside\""));

    // Wine's own unreadable key: the enumeration ends there as well
    AList<AKey_Descr_Common *> list(16);
    // True, although values may be unreadable here: the key itself opened. What matters is that
    // the loop comes to an end.
    EXPECT_TRUE(registry->Enum_Values(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Perflib\\009",
                                      list));
    for (int i = 0; i < list.count; ++i)
        delete list.items[i];
}
