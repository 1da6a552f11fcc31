// The reader and importer of registry files: one small file per corner of the format imported
// into a scratch key and read back, and each against what the registry editor's /S leaves for
// it; broken and cut files told line by line; files of the registry editor and of our own
// writer giving the same registry back; links planted after a backup receiving nothing.

#include <gtest/gtest.h>
#include <windows.h>
#include <functional>
#include <string>
#include <vector>
#include "ARegistry.h"
#include "Reg_File_Importer.h"
#include "Reg_File_Reader.h"
#include "RegistryFixture.h"
#include "Registry_Link.h"
#include "TestPaths.h"

namespace {
// The path as the registry calls take it, relative to HKEY_CURRENT_USER. Scratch_Name puts the
// root in front, as a key header in a file spells it. It is built from this constant when the
// program starts, so it has to stay declared below it.
const std::wstring Scratch = L"Software\\HkReaderTest";
const std::wstring Target = L"Software\\HkReaderTarget";
const std::wstring Scratch_Name = L"HKEY_CURRENT_USER\\" + Scratch;

using RegistryFixture::Snapshot;
using RegistryFixture::Value;
using Bytes = std::vector<BYTE>;

// "K" in a file's text names the scratch key
std::wstring Named(std::wstring text)
{
    // The search goes on one character after the bracket. What was put in starts with "[H", so it
    // can't match again and the loop ends. "[K\a]" becomes
    // "[HKEY_CURRENT_USER\Software\HkReaderTest\a]", while a header that already spells its root
    // is left as it is.
    for (size_t at = text.find(L"[K"); at != std::wstring::npos; at = text.find(L"[K", at + 1))
        text.replace(at + 1, 1, Scratch_Name);
    // Deletions need a pass of their own, since the dash keeps "[K" from matching them. Only these
    // two exact spellings are replaced: a row that puts a blank before or after the dash must add
    // Scratch_Name itself.
    for (size_t at = text.find(L"[-K"); at != std::wstring::npos; at = text.find(L"[-K", at + 1))
        text.replace(at + 2, 1, Scratch_Name);
    return text;
}

// How the characters become bytes, apart from which header line the text carries: UTF-16 with the
// FF FE mark, the same without it, or the system's ANSI code page. The editor table crosses these
// with both header lines.
enum class Encoding { Unicode, Unicode_Without_Mark, Ansi };

// Turns a file's text into the bytes that the importer is given or that go to disk. Lengths are
// passed explicitly in all branches, so a NUL inside the text is kept and no terminator is added
// at the end.
std::string Encoded(const std::wstring &text, Encoding encoding)
{
    std::string bytes;
    if (encoding == Encoding::Ansi) {
        // The first call only measures, the second fills the buffer. A character the code page
        // lacks would be replaced without notice, as the last two arguments are null, so the rows
        // with an accented letter hold on a code page that has it.
        int length = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                         nullptr);
        bytes.assign(static_cast<size_t>(length), '\0');
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &bytes[0], length, nullptr,
                            nullptr);
        return bytes;
    }
    if (encoding == Encoding::Unicode)
        bytes = "\xff\xfe";
    // wchar_t is 16 bits wide and little-endian on Windows, so the string's memory already is the
    // UTF-16 that the FF FE mark announces.
    bytes.append(reinterpret_cast<const char *>(text.data()), text.size() * sizeof(wchar_t));
    return bytes;
}

// Ends in a blank line, so a body can start right away with its key header. Neither the mark nor
// an encoding is part of it: the editor table also sends this header through the code page.
const wchar_t Version_5[] = L"Windows Registry Editor Version 5.00\r\n\r\n";

// Only the body goes through Named; the header has no key in it.
std::string Unicode_File(const std::wstring &body)
{
    return Encoded(Version_5 + Named(body), Encoding::Unicode);
}

// Header and encoding go together here, and that changes what byte lists mean: in such a file
// hex(2):41,42,00 is text in the code page and arrives as the wide string "AB" with its NUL, six
// bytes instead of three.
std::string Ansi_File(const std::wstring &body)
{
    return Encoded(L"REGEDIT4\r\n\r\n" + Named(body), Encoding::Ansi);
}

// The bytes as the registry stores a text: L"ab" gives six with the terminator and four without.
// The length comes from size(), so NULs inside count too: the four characters A, NUL, B, NUL give
// ten bytes, the form of a multi-string.
Bytes Text_Bytes(const std::wstring &text, bool terminated = true)
{
    const BYTE *start = reinterpret_cast<const BYTE *>(text.c_str());
    // Reading one character past size() is allowed because c_str() guarantees a terminator there.
    return Bytes(start, start + (text.size() + (terminated ? 1 : 0)) * sizeof(wchar_t));
}

Value Sz(const std::wstring &text)
{
    return {REG_SZ, Text_Bytes(text)};
}

// key below the scratch key ("" for itself) -> name -> value
struct Expected_Value {
    // An empty name stands for the key's default value, the one a file writes as @.
    std::wstring key, name;
    Value value;
};

// Builds the tree a test wants. A value brings its own key into the map, but not the keys above
// it: for a value in "a\b\c" the keys "a" and "a\b" must be listed, or the comparison reports them
// as more than wanted.
Snapshot Expect(const std::vector<std::wstring> &keys, const std::vector<Expected_Value> &values)
{
    Snapshot snapshot;
    snapshot.exists = true;
    // Naming the entry is enough to create it. The scratch key itself is thus expected even where
    // a row leaves no values in it.
    snapshot.keys[L""];
    for (const std::wstring &key : keys)
        snapshot.keys[key];
    for (const Expected_Value &value : values)
        snapshot.keys[value.key][value.name] = value.value;
    return snapshot;
}

// Cuts each character down to one char, so letters outside ASCII come out wrong. That is
// acceptable for failure messages, its only use; nothing is compared through it.
std::string Narrow(const std::wstring &text)
{
    return std::string(text.begin(), text.end());
}

// equal trees, or the first keys and values that differ named
void Expect_Same(const Snapshot &want, const Snapshot &got)
{
    EXPECT_EQ(want.exists, got.exists);
    // The first pass goes from the wanted tree to the one found and reports what is missing or
    // differs. Failures are added without stopping, so one run lists all differences of a row.
    for (const auto &key : want.keys) {
        auto there = got.keys.find(key.first);
        if (there == got.keys.end()) {
            ADD_FAILURE() << "missing key [" << Narrow(key.first) << "]";
            // Without the key there is no value map to look into, and its values would only repeat
            // the same failure.
            continue;
        }
        for (const auto &value : key.second) {
            auto found = there->second.find(value.first);
            if (found == there->second.end())
                ADD_FAILURE() << "missing [" << Narrow(key.first) << "] " << Narrow(value.first);
            else if (!(found->second == value.second))
                ADD_FAILURE() << "other [" << Narrow(key.first) << "] " << Narrow(value.first) << " type "
                              << found->second.type << " size " << found->second.data.size() << " (want type "
                              << value.second.type << " size " << value.second.data.size() << ")";
        }
        // The other direction, for keys present on both sides: a value nobody asked for is a
        // failure too. Without it a line written into the wrong key could go unnoticed.
        for (const auto &value : there->second)
            if (!key.second.count(value.first))
                ADD_FAILURE() << "more [" << Narrow(key.first) << "] " << Narrow(value.first);
    }
    // Keys that exist but were not wanted are named once, without listing their values.
    for (const auto &key : got.keys)
        if (!want.keys.count(key.first))
            ADD_FAILURE() << "more key [" << Narrow(key.first) << "]";
}

// All tests work in the real registry of the user and partly of the machine, on fixed key names.
// They share these keys, so no two of them may run at the same time.
class Reader : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears what a run that was broken off may have left, since TearDown would not have run
        // then.
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Scratch);
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Target);
    }
    void TearDown() override
    {
        // Links are removed before the trees, so that the tree deletions below no longer find a
        // link of these tests leading to a target. The calls are made after each test, whether or
        // not it planted a link.
        Registry_Link::Remove(Scratch + L"\\link");
        Registry_Link::Remove(Class_Link);
        Registry_Link::Remove(Machine_Link, HKEY_LOCAL_MACHINE);
        RegistryFixture::Delete_Tree(HKEY_LOCAL_MACHINE, Machine_Target);
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Scratch);
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Target);
        // The class is cleared in both hives because a write through HKEY_CLASSES_ROOT can end up
        // in either one; Take_Class reads both for the same reason.
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, L"Software\\Classes\\" + Old_Class);
        RegistryFixture::Delete_Tree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\" + Old_Class);
    }
    // the class the rows of the Windows 3.1 form write
    const std::wstring Old_Class = L"HkReaderOld";
    const std::wstring Class_Link = L"Software\\Classes\\HkReaderClass";
    const std::wstring Machine_Link = L"SOFTWARE\\HkReaderLink";
    const std::wstring Machine_Target = L"SOFTWARE\\HkReaderTarget";
};

// A row of the first table, whose outcome is written out by hand and checked against the importer
// alone. Rows are filled by position, so a new field belongs at the end or all rows must change.
struct Corner {
    const char *name;
    std::wstring body;
    // Picks header and encoding together: REGEDIT4 in the code page, or version 5 in UTF-16.
    bool ansi;
    std::vector<std::wstring> keys;
    std::vector<Expected_Value> values;
    // Lines counted as malformed. In this table the same number must come back as the total left
    // out, so rows that meet links or refused keys don't fit in here.
    size_t malformed;
};

// Imports each row into an empty scratch key and compares the whole tree, so a value that lands in
// a neighbouring key or a key made by mistake shows up as well as one that is missing.
TEST_F(Reader, EachCornerOfTheFormatComesBackAsWritten)
{
    // 42 is 0x2a, what the file writes as dword:0000002a. The expected bytes are taken from the
    // variable's memory and so have the registry's own byte order.
    const DWORD answer = 42;
    // Both the lowest and the highest bit are set. In memory this is 01, six zero bytes, then 80,
    // just as the row lists it; reversed bytes or a lost upper half would not compare equal.
    const unsigned long long big = 0x8000000000000001ull;
    // Counts of broken lines follow one rule worth knowing: a header that does not close counts
    // once, and the value below it is dropped without being counted, so that row expects 1. A
    // value before any header has no such line to blame and is counted itself. A bad digit ("2g")
    // and an empty place between commas ("01,,02") each cost the whole value, not just the byte.
    const Corner corners[] = {
        {"a plain string", L"[K]\r\n\"s\"=\"plain\"\r\n", false, {}, {{L"", L"s", Sz(L"plain")}}, 0},
        {"escapes in name and data", L"[K]\r\n\"e\\\"q\\\\\"=\"a\\\\b\\\"c\"\r\n", false, {},
         {{L"", L"e\"q\\", Sz(L"a\\b\"c")}}, 0},
        {"a line break kept as an escape", L"[K]\r\n\"l\\nr\\r\"=\"x\"\r\n", false, {}, {{L"", L"l\nr\r", Sz(L"x")}}, 0},
        {"the default value", L"[K]\r\n@=\"d\"\r\n", false, {}, {{L"", L"", Sz(L"d")}}, 0},
        {"a dword", L"[K]\r\n\"d\"=dword:0000002a\r\n", false, {},
         {{L"", L"d", {REG_DWORD, Bytes(reinterpret_cast<const BYTE *>(&answer), reinterpret_cast<const BYTE *>(&answer) + 4)}}},
         0},
        {"binary", L"[K]\r\n\"b\"=hex:01,02,ff\r\n", false, {}, {{L"", L"b", {REG_BINARY, {1, 2, 0xff}}}}, 0},
        {"empty binary", L"[K]\r\n\"b\"=hex:\r\n", false, {}, {{L"", L"b", {REG_BINARY, {}}}}, 0},
        {"expandable", L"[K]\r\n\"x\"=hex(2):25,00,41,00,25,00,00,00\r\n", false, {},
         {{L"", L"x", {REG_EXPAND_SZ, {0x25, 0, 0x41, 0, 0x25, 0, 0, 0}}}}, 0},
        {"multi-string", L"[K]\r\n\"m\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n", false, {},
         {{L"", L"m", {REG_MULTI_SZ, {0x61, 0, 0, 0, 0x62, 0, 0, 0, 0, 0}}}}, 0},
        {"qword", L"[K]\r\n\"q\"=hex(b):01,00,00,00,00,00,00,80\r\n", false, {},
         {{L"", L"q", {REG_QWORD, Bytes(reinterpret_cast<const BYTE *>(&big), reinterpret_cast<const BYTE *>(&big) + 8)}}},
         0},
        {"none, empty and with bytes", L"[K]\r\n\"n\"=hex(0):\r\n\"o\"=hex(0):aa\r\n", false, {},
         {{L"", L"n", {REG_NONE, {}}}, {L"", L"o", {REG_NONE, {0xaa}}}}, 0},
        {"a string without its NUL", L"[K]\r\n\"t\"=hex(1):61,00,62,00\r\n", false, {},
         {{L"", L"t", {REG_SZ, Text_Bytes(L"ab", false)}}}, 0},
        {"a type of its own", L"[K]\r\n\"r\"=hex(ffff):07\r\n", false, {}, {{L"", L"r", {0xffff, {7}}}}, 0},
        {"a byte list over three lines", L"[K]\r\n\"c\"=hex:01,02,\\\r\n  03,04,\\\r\n  05\r\n", false, {},
         {{L"", L"c", {REG_BINARY, {1, 2, 3, 4, 5}}}}, 0},
        {"comments and blank lines", L"; a note\r\n\r\n[K]\r\n; another\r\n\r\n\"s\"=\"v\"\r\n  ; indented\r\n", false,
         {}, {{L"", L"s", Sz(L"v")}}, 0},
        {"keys made on the way", L"[K\\a\\b\\c]\r\n\"v\"=\"1\"\r\n", false, {L"a", L"a\\b", L"a\\b\\c"},
         {{L"a\\b\\c", L"v", Sz(L"1")}}, 0},
        {"a key and its sibling after a child", L"[K\\a\\b]\r\n\"v\"=\"1\"\r\n\r\n[K\\a]\r\n\"w\"=\"2\"\r\n\r\n[K\\c]\r\n",
         false, {L"a", L"a\\b", L"c"}, {{L"a\\b", L"v", Sz(L"1")}, {L"a", L"w", Sz(L"2")}}, 0},
        {"a value deleted", L"[K]\r\n\"s\"=\"v\"\r\n\"s\"=-\r\n\"gone\"=-\r\n", false, {}, {}, 0},
        {"a key deleted", L"[K\\a\\b]\r\n\"v\"=\"1\"\r\n\r\n[-K\\a]\r\n\r\n[-K\\never]\r\n", false, {}, {}, 0},
        {"the earlier format", L"[K]\r\n\"s\"=\"caf\u00e9\"\r\n\"x\"=hex(2):41,42,00\r\n\"d\"=dword:00000001\r\n", true, {},
         {{L"", L"s", Sz(L"caf\u00e9")},
          {L"", L"x", {REG_EXPAND_SZ, Text_Bytes(L"AB")}},
          {L"", L"d", {REG_DWORD, {1, 0, 0, 0}}}},
         0},
        // broken lines: told, the rest of the file still imported, nothing put elsewhere
        {"a dword that is none", L"[K]\r\n\"bad\"=dword:xyz\r\n\"ok\"=\"1\"\r\n", false, {}, {{L"", L"ok", Sz(L"1")}}, 1},
        {"a text that does not close", L"[K]\r\n\"u\"=\"abc\r\n\"ok\"=\"1\"\r\n", false, {}, {{L"", L"ok", Sz(L"1")}}, 1},
        {"a byte that is none", L"[K]\r\n\"h\"=hex:01,2g\r\n\"i\"=hex:01,,02\r\n", false, {}, {}, 2},
        {"a header cut short: its values go nowhere",
         L"[K]\r\n\"ok\"=\"1\"\r\n\r\n[HKEY_CURRENT_USER\\Softw\r\n\"after\"=\"x\"\r\n\r\n[K\\next]\r\n\"n\"=\"2\"\r\n", false,
         {L"next"}, {{L"", L"ok", Sz(L"1")}, {L"next", L"n", Sz(L"2")}}, 1},
        {"a value before any key", L"\"lost\"=\"x\"\r\n[K]\r\n", false, {}, {}, 1},
        {"a line of no kind", L"[K]\r\nwhat\r\n\"ok\"=\"1\"\r\n", false, {}, {{L"", L"ok", Sz(L"1")}}, 1},
    };
    for (const Corner &corner : corners) {
        SCOPED_TRACE(corner.name);
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Scratch);
        // Writing a value and deleting it again leaves the key in place with nothing in it. Each
        // row so starts from an existing, empty key, whatever the row before it wrote.
        ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, Scratch, L"gone", L"x"));
        RegDeleteKeyValueW(HKEY_CURRENT_USER, Scratch.c_str(), L"gone");
        const std::string file = corner.ansi ? Ansi_File(corner.body) : Unicode_File(corner.body);
        // A new importer for each row, so the counts read below belong to this file alone.
        Reg_File_Importer importer;
        // True even for rows with broken lines: the result says whether the bytes were a registry
        // file at all, and the counts tell what inside it was not taken.
        EXPECT_TRUE(importer.Import(file.data(), file.size()));
        EXPECT_EQ(corner.malformed, importer.Malformed());
        // Left_Out takes in more than malformed lines: in the link test below it equals the links
        // met. Here nothing but malformed lines can add to it, so the two must agree.
        EXPECT_EQ(corner.malformed, importer.Left_Out());
        EXPECT_TRUE(importer.Flush());
        Expect_Same(Expect(corner.keys, corner.values), RegistryFixture::Take(HKEY_CURRENT_USER, Scratch));
    }
}

TEST_F(Reader, FilesThatAreNoneOrCutAreTold)
{
    // A value to be overwritten. Each of the refused files must leave it alone, which is read back
    // after the last of them.
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, Scratch, L"s", L"before"));
    // no header: nothing written at all
    std::wstring text = Named(L"[K]\r\n\"s\"=\"after\"\r\n");
    // Carries the UTF-16 mark, so only the missing header line can be the reason for the refusal.
    std::string no_header = "\xff\xfe";
    no_header.append(reinterpret_cast<const char *>(text.data()), text.size() * sizeof(wchar_t));
    Reg_File_Importer importer;
    EXPECT_FALSE(importer.Import(no_header.data(), no_header.size()));
    EXPECT_FALSE(importer.Import("", 0));
    // Single-byte text behind a UTF-16 mark. Read in pairs, "RE" becomes the one character 0x4552,
    // so the header is not recognised although its letters are all there.
    const std::string ansi_as_unicode = "\xff\xfe" "REGEDIT4\r\n";
    EXPECT_FALSE(importer.Import(ansi_as_unicode.data(), ansi_as_unicode.size()));
    std::wstring stored;
    ASSERT_TRUE(RegistryFixture::Read_Text(HKEY_CURRENT_USER, Scratch, L"s", stored));
    EXPECT_EQ(L"before", stored);

    // half a character at the end: the file was cut, and says so
    std::string cut = Unicode_File(L"[K]\r\n\"s\"=\"after\"\r\n");
    // One extra byte makes the length odd, so the last character has only half its bytes. The file
    // still counts as a registry file and the stray byte as one malformed place. The importer is
    // the one that refused three files before, and none of that may show in the count.
    cut.push_back('\0');
    EXPECT_TRUE(importer.Import(cut.data(), cut.size()));
    EXPECT_EQ(1u, importer.Malformed());

    // a key of no known root, and one deeper than the registry holds: neither made
    std::wstring deep = L"[K";
    // 600 levels go past the 512 that Windows allows for a key's depth.
    for (int i = 0; i < 600; ++i)
        deep += L"\\d";
    // The deep header begins with "[K" and is expanded by Unicode_File like any other. Both
    // sections have a value line, to show that it follows its refused header.
    const std::string odd = Unicode_File(L"[HKEY_NOWHERE\\x]\r\n\"v\"=\"1\"\r\n\r\n" + deep + L"]\r\n\"v\"=\"1\"\r\n");
    Reg_File_Importer second;
    EXPECT_TRUE(second.Import(odd.data(), odd.size()));
    // One for each of the two sections: a refused header and the value below it are not counted
    // separately.
    EXPECT_EQ(2u, second.Not_Written());
    // Not even the first level may exist. A key refused for its depth must not leave behind the
    // part of its path that would have fitted.
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Scratch + L"\\d"));
}

// A file cut after any of its bytes, as a kill or a full disk leaves one: what it still names is
// written exactly as the whole file writes it, or not at all; never a number, text or byte
// list short by what was cut. Every data form, in both encodings.
TEST_F(Reader, AFileCutAnywhereWritesNoValueOtherThanTheWholeFileDoes)
{
    // The same body is used for both encodings, though it doesn't mean the same in them: the bytes
    // of hex(2) and hex(7) are UTF-16 in one and code page text in the other. The expected tree is
    // therefore taken from an import of the whole file in that encoding and not written out here.
    const std::wstring body = L"[K]\r\n\"s\"=\"text\"\r\n\"e\"=hex(2):25,00,41,00,25,00,00,00\r\n"
                              L"\"m\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n\"d\"=dword:0000002a\r\n"
                              L"\"q\"=hex(b):01,02,03,04,05,06,07,08\r\n\"b\"=hex:01,02,03\r\n\"n\"=hex(0):aa,bb\r\n"
                              L"\"c\"=hex:01,02,\\\r\n  03,04,\\\r\n  05,06\r\n\"gone\"=-\r\n\r\n"
                              L"[K\\sub]\r\n@=\"default\"\r\n\r\n";
    const std::wstring planted = L"deleted by the file";
    // Imports the first size bytes into a freshly planted key and returns what is there
    // afterwards. Import's result is left unchecked on purpose: a cut inside the header gives a
    // refused file, which is a proper outcome here.
    auto import = [&](const std::string &file, size_t size) {
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Scratch);
        EXPECT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, Scratch, L"gone", planted));
        Reg_File_Importer importer;
        importer.Import(file.data(), size);
        return RegistryFixture::Take(HKEY_CURRENT_USER, Scratch);
    };
    // In UTF-16 every second cut falls inside a character, in the code page none does for this
    // body, so the two runs break the file in different ways.
    for (const bool ansi : {false, true}) {
        SCOPED_TRACE(ansi ? "ANSI" : "UTF-16");
        const std::string file = ansi ? Ansi_File(body) : Unicode_File(body);
        // The loop below does a complete import for each byte of the file, so its size decides how
        // long the test takes. Keep that in mind when adding to the body.
        ASSERT_LT(file.size(), 2048u);
        const Snapshot whole = import(file, file.size());
        // The scratch key and "sub". These checks make sure that the yardstick itself is complete;
        // a whole file read badly would otherwise make bad cuts look right.
        ASSERT_EQ(2u, whole.keys.size());
        // s, e, m, d, q, b, n and c. The planted "gone" must be missing, as the whole file deletes
        // it.
        ASSERT_EQ(8u, whole.keys.at(L"").size()) << "every value but the one deleted";
        ASSERT_EQ(1u, whole.keys.count(L"sub"));
        const RegistryFixture::Value kept = Sz(planted);
        size_t wrong = 0, written = 0;
        std::string first_wrong;
        // Starts with an empty file and stops one byte short of the whole one.
        for (size_t cut = 0; cut < file.size(); ++cut) {
            const Snapshot got = import(file, cut);
            for (const auto &key : got.keys) {
                const auto in_whole = whole.keys.find(key.first);
                for (const auto &value : key.second) {
                    // The planted value is still there after any cut that comes before the end of
                    // its deletion line. It passes only in the scratch key itself and with its
                    // planted data; anything else under that name counts as wrong.
                    if (key.first.empty() && value.first == L"gone" && value.second == kept)
                        continue;
                    // The key test has to come first, since in_whole can't be followed when the
                    // whole file has no such key; count in turn keeps at() from throwing.
                    const bool same = in_whole != whole.keys.end() && in_whole->second.count(value.first) &&
                                      in_whole->second.at(value.first) == value.second;
                    if (same) {
                        ++written;
                        continue;
                    }
                    // Counts all wrong values but describes the first alone, which is the shortest
                    // cut that goes wrong. One bad rule can fail at hundreds of cuts.
                    if (wrong++ == 0)
                        first_wrong = "cut at byte " + std::to_string(cut) + ": [" + Narrow(key.first) + "] " +
                                      Narrow(value.first) + " of " + std::to_string(value.second.data.size()) +
                                      " bytes";
                }
                // A key the whole file never makes, such as "su" from a header cut inside "sub".
                // It is wrong even when no value was written to it.
                if (in_whole == whole.keys.end() && wrong++ == 0)
                    first_wrong = "cut at byte " + std::to_string(cut) + ": a key [" + Narrow(key.first) + "]";
            }
        }
        EXPECT_EQ(0u, wrong) << "of " << file.size() << " cuts; the first: " << first_wrong;
        // An importer that wrote nothing at all would pass the check above. Values pile up as the
        // cut moves on, up to nine near the end, so their sum over all cuts has to be well above
        // one per byte.
        EXPECT_GT(written, file.size()) << "the cuts wrote what they held whole";
    }
    RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Scratch);
}

// regedit /E and our own writer, each read back by the importer into an equal registry
TEST_F(Reader, FilesOfTheEditorAndOfOurWriterGiveTheSameRegistryBack)
{
    const DWORD number = 7;
    const unsigned long long wide = 0x0102030405060708ull;
    // 300 bytes, zero after the third: too many for one line of the editor's export, which brings
    // continued lines into the round trip.
    const BYTE long_data[300] = {1, 2, 3};
    // Sizes are in bytes and include the terminator: "default" is seven characters and a NUL, so
    // 16.
    RegistryFixture::Set(HKEY_CURRENT_USER, Scratch, L"", REG_SZ, L"default", 16);
    RegistryFixture::Set(HKEY_CURRENT_USER, Scratch, L"text \"quoted\" \\ back", REG_SZ, L"a \"b\" \\ c", 20);
    // Four bytes are the two letters without the NUL, a form that a quoted text in a file can't
    // express. A faithful copy has to write it as bytes.
    RegistryFixture::Set(HKEY_CURRENT_USER, Scratch, L"no nul", REG_SZ, L"ab", 4);
    RegistryFixture::Set(HKEY_CURRENT_USER, Scratch, L"dword", REG_DWORD, &number, 4);
    RegistryFixture::Set(HKEY_CURRENT_USER, Scratch, L"qword", REG_QWORD, &wide, 8);
    RegistryFixture::Set(HKEY_CURRENT_USER, Scratch, L"long", REG_BINARY, long_data, sizeof(long_data));
    RegistryFixture::Set(HKEY_CURRENT_USER, Scratch + L"\\sub\\deeper", L"expand", REG_EXPAND_SZ, L"%TEMP%\\x", 18);
    // Five characters are spelled out and the literal adds the last NUL, which makes the six
    // characters, 12 bytes, of a properly ended multi-string holding "a" and "bc".
    RegistryFixture::Set(HKEY_CURRENT_USER, Scratch + L"\\sub", L"multi", REG_MULTI_SZ, L"a\0bc\0", 12);
    RegistryFixture::Set(HKEY_CURRENT_USER, Scratch + L"\\sub", L"none", REG_NONE, nullptr, 0);
    HKEY empty = nullptr;
    // A key without values has to survive the trip as well. It is created directly because the
    // helper used above writes a value along with the key.
    RegCreateKeyExW(HKEY_CURRENT_USER, (Scratch + L"\\empty").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &empty,
                    nullptr);
    // Closed before the tree is deleted further down: Windows keeps a deleted key until its last
    // handle is closed.
    RegCloseKey(empty);
    const Snapshot before = RegistryFixture::Take(HKEY_CURRENT_USER, Scratch);
    // The scratch key, "sub", "sub\deeper" and "empty". Since the results of the writes above go
    // unchecked, this catches a setup that did not create its keys.
    ASSERT_EQ(4u, before.keys.size());
    const std::wstring folder = TestPaths::Make_Scratch_Folder(L"reader-round-trip");

    // the editor's own export, as an earlier backup or a user's file has it
    const std::wstring edited = folder + L"\\edited.reg";
    // The path is quoted because the scratch folder may have blanks in its name; the key's name
    // has none.
    ASSERT_TRUE(RegistryFixture::Run_Registry_Editor(L"/E \"" + edited + L"\" " + Scratch_Name));

    // our writer
    const std::wstring written = folder + L"\\written.reg";
    {
        ARegistry registry;
        registry.Create_Reg_File(written.c_str());
        std::atomic<bool> run(true);
        ASSERT_TRUE(registry.Write_Key(HKEY_CURRENT_USER, Scratch.c_str(), nullptr, nullptr, &run));
        // The file must be closed, and closed with success, before it is read back below. The
        // inner block also ends the writer's life before that.
        ASSERT_TRUE(registry.Close_Reg_File());
    }
    for (const std::wstring &path : {edited, written}) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        const std::string file = TestPaths::Read_File(path);
        ASSERT_FALSE(file.empty());

        // Whatever is found after the import must come from the file, so the original is removed
        // before each of the two.
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Scratch);
        Reg_File_Importer importer;
        EXPECT_TRUE(importer.Import(file.data(), file.size()));
        EXPECT_EQ(0u, importer.Left_Out());
        // A copy for each file, as one expectation changes for the editor's. "ab" without its NUL
        // and "a" with it are both four bytes long, so only the data tells the two outcomes apart,
        // not the size.
        Snapshot want = before;
        // the editor here writes a text without its NUL as a quoted text one character short
        if (path == edited)
            want.keys[L""][L"no nul"] = {REG_SZ, Text_Bytes(L"a")};
        Expect_Same(want, RegistryFixture::Take(HKEY_CURRENT_USER, Scratch));
    }
    TestPaths::Remove_Tree(folder);
}

// A link planted after the backup, below the saved key or in its place: what the backup
// holds for it is left out and counted, and its target gets nothing.
TEST_F(Reader, ALinkPlantedSinceTheBackupReceivesNothing)
{
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, Target, L"mine", L"untouched"));
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, Scratch, L"s", L"x"));
    // From here on, opening the scratch key's "link" in the normal way leads to Target. TearDown
    // removes this link by the same name, so the two must stay in step.
    ASSERT_TRUE(Registry_Link::Plant(Scratch + L"\\link", Target));
    // Taken with the link already in place and before the import, so any difference later comes
    // from the import.
    const Snapshot target = RegistryFixture::Take(HKEY_CURRENT_USER, Target);
    // Three sections touch the link in different ways: the link itself, a key below it, and a
    // deletion below it. The fourth lies beside it and comes last, to show that the import goes on
    // after them.
    const std::string file = Unicode_File(L"[K\\link]\r\n\"planted\"=\"1\"\r\n\r\n"
                                          L"[K\\link\\below]\r\n\"planted\"=\"2\"\r\n\r\n"
                                          L"[-K\\link\\sub]\r\n\r\n"
                                          L"[K\\plain]\r\n\"kept\"=\"3\"\r\n");
    Reg_File_Importer importer;
    EXPECT_TRUE(importer.Import(file.data(), file.size()));
    // One for each section, not for each line: the values under the first two headers add nothing.
    EXPECT_EQ(3u, importer.Links_Met());
    EXPECT_EQ(3u, importer.Left_Out());
    EXPECT_TRUE(RegistryFixture::Take(HKEY_CURRENT_USER, Target) == target);
    std::wstring kept;
    EXPECT_TRUE(RegistryFixture::Read_Text(HKEY_CURRENT_USER, Scratch + L"\\plain", L"kept", kept));
    EXPECT_EQ(L"3", kept);
}

// The same in the user's classes (named in full and through the merged view, as an earlier
// version wrote them) and inside the machine's hive.
TEST_F(Reader, ALinkInTheClassesOrTheMachinesHiveReceivesNothing)
{
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, Target, L"mine", L"untouched"));
    // The link stands where a class of the user would. The file reaches it twice, by its full path
    // and through HKEY_CLASSES_ROOT, where the user's classes show up merged with the machine's.
    ASSERT_TRUE(Registry_Link::Plant(Class_Link, Target));
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_LOCAL_MACHINE, Machine_Target, L"mine", L"untouched"));
    ASSERT_TRUE(Registry_Link::Plant_In_Machine(Machine_Link, Machine_Target));
    // Both targets are recorded before the import, since the file has sections leading to each.
    const Snapshot target = RegistryFixture::Take(HKEY_CURRENT_USER, Target);
    const Snapshot machine_target = RegistryFixture::Take(HKEY_LOCAL_MACHINE, Machine_Target);
    const std::string file = Unicode_File(L"[HKEY_CURRENT_USER\\Software\\Classes\\HkReaderClass\\shell]\r\n"
                                          L"@=\"planted\"\r\n\r\n"
                                          L"[HKEY_CLASSES_ROOT\\HkReaderClass]\r\n\"planted\"=\"1\"\r\n\r\n"
                                          L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\HkReaderLink]\r\n\"planted\"=\"2\"\r\n\r\n"
                                          L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\HkReaderLink\\Run]\r\n\"planted\"=\"3\"\r\n");
    Reg_File_Importer importer;
    EXPECT_TRUE(importer.Import(file.data(), file.size()));
    // Two sections for the class and two for the machine's key, one of them on a key below the
    // link.
    EXPECT_EQ(4u, importer.Links_Met());
    // The section named through HKEY_CLASSES_ROOT counts as a link met and must not turn up here
    // as well, or the same loss would be reported under two reasons.
    EXPECT_TRUE(importer.Classes_Left_Out().empty());
    EXPECT_TRUE(RegistryFixture::Take(HKEY_CURRENT_USER, Target) == target);
    EXPECT_TRUE(RegistryFixture::Take(HKEY_LOCAL_MACHINE, Machine_Target) == machine_target);
}

// Sections of the merged view: the user's copy, or nothing above, takes them; the machine's
// copy alone leaves them out; a deletion never goes through; a name far deeper than the
// registry holds is refused without a crash.
TEST_F(Reader, ClassesOfTheMergedViewGoToTheUsersCopyOrStayOut)
{
    const std::wstring user = L"Software\\Classes\\HkReaderUser";
    const std::wstring machine = L"SOFTWARE\\Classes\\HkReaderMachine";
    // One class exists only for the user and one only for the machine. Together with a name found
    // in neither hive these are the starting points the import has to tell apart.
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, user, L"mine", L"1"));
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_LOCAL_MACHINE, machine, L"theirs", L"1"));
    std::wstring deep = L"[HKEY_CLASSES_ROOT\\HkReaderDeep";
    // Ten thousand levels, about twenty thousand characters: code that calls itself once for each
    // level could use up the stack on it.
    for (int i = 0; i < 10000; ++i)
        deep += L"\\a";
    // The deletion of the user's class comes after the section that writes into it. If it were
    // carried out, the "shell" key read back below would be gone, so reading "u" there proves both
    // the write and the refused deletion.
    const std::string file = Unicode_File(L"[HKEY_CLASSES_ROOT\\HkReaderUser\\shell]\r\n@=\"u\"\r\n\r\n"
                                          L"[HKEY_CLASSES_ROOT\\HkReaderNew]\r\n@=\"n\"\r\n\r\n"
                                          L"[HKEY_CLASSES_ROOT\\HkReaderMachine\\shell]\r\n@=\"m\"\r\n\r\n"
                                          L"[-HKEY_CLASSES_ROOT\\HkReaderUser]\r\n\r\n" +
                                          deep + L"]\r\n@=\"d\"\r\n");
    Reg_File_Importer importer;
    EXPECT_TRUE(importer.Import(file.data(), file.size()));
    std::wstring text;
    EXPECT_TRUE(RegistryFixture::Read_Text(HKEY_CURRENT_USER, user + L"\\shell", nullptr, text));
    EXPECT_EQ(L"u", text);
    EXPECT_TRUE(RegistryFixture::Read_Text(HKEY_CURRENT_USER, L"Software\\Classes\\HkReaderNew", nullptr, text));
    // The machine's class gets no new key, and the next check makes sure that no copy was started
    // in the user's hive either, since such a copy would hide the machine's class in the merged
    // view.
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, machine + L"\\shell"));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, L"Software\\Classes\\HkReaderMachine"));
    // A class found in neither hive goes to the user's side alone.
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\HkReaderNew"));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, L"Software\\Classes\\HkReaderDeep"));
    // The machine's "shell" section and the refused deletion. The check is a fatal one because the
    // next line reads the first entry, which must exist.
    ASSERT_EQ(2u, importer.Classes_Left_Out().size());
    // The header's name as the file spells it, without the brackets.
    EXPECT_EQ(L"HKEY_CLASSES_ROOT\\HkReaderMachine\\shell", importer.Classes_Left_Out()[0]);
    // The deep name is refused as a key that can't be written, not as a class that was left out.
    EXPECT_EQ(1u, importer.Not_Written());
    // TearDown knows nothing of these three class names, so the test deletes them itself. A class
    // added above needs its line here too.
    RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, user);
    RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, L"Software\\Classes\\HkReaderNew");
    RegistryFixture::Delete_Tree(HKEY_LOCAL_MACHINE, machine);
}
// One row per corner of the format: the file, and what the registry holds afterwards below
// the scratch key (or, for the Windows 3.1 form, below the class HkReaderOld as the merged
// view shows it). Each file goes through the registry editor's /S and through the importer
// in the same prefix; both must leave the row's registry, but where the row says why the
// editor here leaves another, which this program does not follow.
struct Editor_Row {
    const char *name;
    // Independent of the header inside text, so a row can pair either header with any encoding.
    Encoding encoding;
    std::wstring text; // the whole file; "[K" names the scratch key
    std::vector<std::wstring> keys;
    std::vector<Expected_Value> values;
    // From here on the fields have defaults, and most rows stop before them. Filling is by
    // position: to give a reason in apart, a row must also spell out told, read and classes.
    size_t told = 0;    // lines the reader tells as malformed
    bool read = true;   // false: no registry file
    // True when the outcome is to be looked for in the class Old_Class in both hives and not in
    // the scratch key. The starting state then has neither of them.
    bool classes = false;
    // A reason turns the check of the editor around: its registry must then differ from the row's.
    // The importer is held to the row in either case.
    const char *apart = nullptr;
};

// Exactly what the table test plants before a row that mentions "\pre". Rows list it where the
// value has to survive, for example after a deletion that is refused, and leave it out where it is
// to be removed.
const Expected_Value Old = {L"pre", L"old", {REG_SZ, Text_Bytes(L"o")}};

// The number in the registry's byte order: 0x1234 gives 34, 12, 00, 00.
Bytes Little(DWORD number)
{
    const BYTE *start = reinterpret_cast<const BYTE *>(&number);
    return Bytes(start, start + sizeof(number));
}

// the user's and the machine's copy of a class together, the user's first
Snapshot Take_Class(const std::wstring &name)
{
    // The machine's copy is the ground and the user's is laid over it, so a value of the same name
    // in both shows the user's data, as the merged view has it.
    Snapshot machine = RegistryFixture::Take(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\" + name);
    const Snapshot user = RegistryFixture::Take(HKEY_CURRENT_USER, L"Software\\Classes\\" + name);
    machine.exists = machine.exists || user.exists;
    for (const auto &key : user.keys)
        for (const auto &value : key.second)
            machine.keys[key.first][value.first] = value.second;
    // The loop above creates keys through their values and so misses those without any. Naming
    // them here adds these and leaves the others as they are.
    for (const auto &key : user.keys)
        machine.keys[key.first];
    return machine;
}

// Each row is played twice from the same starting state, once by the editor from disk and once by
// the importer from memory, and both outcomes are held against one written expectation.
TEST_F(Reader, EveryCornerReadsAsTheRegistryEditorReadsIt)
{
    using namespace std::string_literals;
    // A std::wstring, so that + joins it to a literal. Rows with a NUL in their text need the s
    // suffix on that literal: without it the text would end at the NUL and the row would test
    // something shorter.
    const std::wstring V5 = Version_5;
    const std::wstring V4 = L"REGEDIT4\r\n\r\n";
    // The told counts can be followed line by line. For "hex:01,0\" with "  2" below, the list has
    // no comma before its mark and is dropped, and "  2" is then a line of no kind: 2. In the long
    // Windows 3.1 row the 5 are the lower-case root, the line with leading blanks, the "[K]"
    // header, the quoted value and REGEDIT4; the comment and the blank line are not counted. In
    // that form "b =  two  " loses one blank after the equals sign and keeps the rest.
    const Editor_Row rows[] = {
        // headers and encodings
        {"version 5 in UTF-16", Encoding::Unicode, V5 + L"[K]\r\n\"s\"=\"x\"\r\n", {}, {{L"", L"s", Sz(L"x")}}},
        {"version 5 in the code page", Encoding::Ansi, V5 + L"[K]\r\n\"s\"=\"caf\u00e9\"\r\n\"e\"=hex(2):41,42,00\r\n", {},
         {{L"", L"s", Sz(L"caf\u00e9")}, {L"", L"e", {REG_EXPAND_SZ, Text_Bytes(L"AB")}}}},
        {"REGEDIT4 in UTF-16: byte lists as they stand", Encoding::Unicode,
         V4 + L"[K]\r\n\"s\"=\"caf\u00e9\"\r\n\"e\"=hex(2):41,00,42,00,00,00\r\n", {},
         {{L"", L"s", Sz(L"caf\u00e9")}, {L"", L"e", {REG_EXPAND_SZ, Text_Bytes(L"AB")}}}},
        {"REGEDIT4 in the code page: texts in hex(1), hex(2), hex(7) from it", Encoding::Ansi,
         V4 + L"[K]\r\n\"t\"=hex(1):41,42,00\r\n\"e\"=hex(2):41,42,00\r\n\"m\"=hex(7):41,00,42,00,00\r\n\"n\"=hex(1):\r\n", {},
         {{L"", L"t", Sz(L"AB")},
          {L"", L"e", {REG_EXPAND_SZ, Text_Bytes(L"AB")}},
          {L"", L"m", {REG_MULTI_SZ, Text_Bytes(L"A\0B\0"s)}},
          {L"", L"n", {REG_SZ, {}}}}},
        {"blanks before the header", Encoding::Unicode, L" \tREGEDIT4\r\n[K]\r\n\"s\"=\"x\"\r\n", {}, {{L"", L"s", Sz(L"x")}}},
        {"UTF-16 without its mark", Encoding::Unicode_Without_Mark, V5 + L"[K]\r\n\"s\"=\"x\"\r\n", {}, {}, 0, false},
        {"a blank line before the header", Encoding::Unicode, L"\r\n" + V5 + L"[K]\r\n\"s\"=\"x\"\r\n", {}, {}, 0, false},
        {"blanks after the header", Encoding::Unicode, L"Windows Registry Editor Version 5.00 \r\n[K]\r\n\"s\"=\"x\"\r\n", {},
         {}, 0, false},
        {"a header in other letters", Encoding::Unicode, L"regedit4\r\n[K]\r\n\"s\"=\"x\"\r\n", {}, {}, 0, false},
        {"REGEDIT 4: taken, nothing imported", Encoding::Unicode, L"REGEDIT 4\r\n\r\n[K]\r\n\"s\"=\"x\"\r\n; note\r\n", {},
         {}, 2},
        {"REGEDIT4 with more on its line: taken, nothing imported", Encoding::Ansi, L"REGEDIT4 ;x\r\n[K]\r\n\"s\"=\"x\"\r\n",
         {}, {}, 2},
        {"headers of files put one after another", Encoding::Unicode,
         V5 + L"[K]\r\n\"a\"=\"1\"\r\nREGEDIT4\r\n\"b\"=\"2\"\r\nWindows Registry Editor Version 5.00\r\n[K\\b]\r\n\"c\"=\"3\"\r\n",
         {L"b"}, {{L"", L"a", Sz(L"1")}, {L"", L"b", Sz(L"2")}, {L"b", L"c", Sz(L"3")}}},
        // line ends
        {"lines ended by LF", Encoding::Unicode, L"REGEDIT4\n\n[K]\n\"s\"=\"x\"\n\"t\"=\"y\"\n", {},
         {{L"", L"s", Sz(L"x")}, {L"", L"t", Sz(L"y")}}},
        {"lines ended by CR alone", Encoding::Ansi, L"REGEDIT4\r\r[K]\r\"s\"=\"x\"\r\"c\"=hex:01,\\\r  02\r", {},
         {{L"", L"s", Sz(L"x")}, {L"", L"c", {REG_BINARY, {1, 2}}}}},
        {"CR CR LF", Encoding::Unicode, L"REGEDIT4\r\r\n[K]\r\r\n\"s\"=\"x\"\r\r\n", {}, {{L"", L"s", Sz(L"x")}}},
        // a last line without its line end, or a list the end breaks off: told, never written
        {"a last line without a line break", Encoding::Unicode, V5 + L"[K]\r\n\"s\"=\"x\"", {}, {}, 1, true, false,
         "a file may have been cut there: the editor takes what is left"},
        {"a last line ending inside a number", Encoding::Unicode, V5 + L"[K]\r\n\"d\"=dword:0000", {}, {}, 1, true,
         false, "a file may have been cut there: the editor takes what is left"},
        {"a last key header without a line break", Encoding::Unicode, V5 + L"[K\\pre]\r\n\"old\"=\"o\"\r\n[-K\\pre]", {L"pre"},
         {Old}, 1, true, false, "a file may have been cut there: the editor takes what is left"},
        {"the Windows 3.1 form's last line without a line break", Encoding::Unicode,
         L"REGEDIT\r\nHKEY_CLASSES_ROOT\\HkReaderOld = top\r\nHKEY_CLASSES_ROOT\\HkReaderOld\\b = cu", {},
         {{L"", L"", Sz(L"top")}}, 1, true, true, "a file may have been cut there: the editor takes what is left"},
        // comments
        {"a comment after a key", Encoding::Unicode, V5 + L"[K\\a] ;note\r\n\"s\"=\"x\"\r\n", {L"a"},
         {{L"a", L"s", Sz(L"x")}}},
        {"a comment after a text", Encoding::Unicode, V5 + L"[K]\r\n\"s\"=\"x\" ;note\r\n\"t\"=\"y\";n\r\n\"u\"=\"a;b\"\r\n", {},
         {{L"", L"s", Sz(L"x")}, {L"", L"t", Sz(L"y")}, {L"", L"u", Sz(L"a;b")}}},
        {"a comment after a number", Encoding::Unicode, V5 + L"[K]\r\n\"d\"=dword:00001234 ;note\r\n\"e\"=dword:1;n\r\n", {},
         {{L"", L"d", {REG_DWORD, Little(0x1234)}}, {L"", L"e", {REG_DWORD, Little(1)}}}},
        {"a comment after a byte list", Encoding::Unicode, V5 + L"[K]\r\n\"h\"=hex:01 ;c\r\n\"i\"=hex:01,;c\r\n\"j\"=hex: ;c\r\n",
         {}, {{L"", L"h", {REG_BINARY, {1}}}, {L"", L"i", {REG_BINARY, {1}}}, {L"", L"j", {REG_BINARY, {}}}}},
        {"a value deleted, a comment after it", Encoding::Unicode, V5 + L"[K\\pre]\r\n\"old\"=- ;note\r\n", {L"pre"}, {}},
        {"a value deleted, blanks around", Encoding::Unicode, V5 + L"[K\\pre]\r\n\"old\"= -  \r\n", {L"pre"}, {}},
        {"a deletion with more after it", Encoding::Unicode, V5 + L"[K\\pre]\r\n\"old\"=-x\r\n", {L"pre"}, {Old}, 1},
        {"the default value deleted", Encoding::Unicode, V5 + L"[K\\pre]\r\n@=\"d\"\r\n@=- ;c\r\n", {L"pre"}, {Old}},
        // continued byte lists
        {"a blank line inside a continued list", Encoding::Unicode,
         V5 + L"[K]\r\n\"c\"=hex:01,02,\\\r\n\r\n   \r\n  03\r\n", {}, {{L"", L"c", {REG_BINARY, {1, 2, 3}}}}},
        {"a comment line inside a continued list", Encoding::Unicode,
         V5 + L"[K]\r\n\"c\"=hex:01,02,\\\r\n; note\r\n  ; another\r\n  03\r\n", {}, {{L"", L"c", {REG_BINARY, {1, 2, 3}}}}},
        {"a comment after the continuation mark", Encoding::Unicode,
         V5 + L"[K]\r\n\"c\"=hex:01,\\ ;c\r\n  02,\\;c\r\n  03\r\n", {}, {{L"", L"c", {REG_BINARY, {1, 2, 3}}}}},
        {"blanks before and after the backslash", Encoding::Unicode, V5 + L"[K]\r\n\"c\"=hex:01,02, \\  \r\n\t03\r\n", {},
         {{L"", L"c", {REG_BINARY, {1, 2, 3}}}}},
        {"a trailing comma", Encoding::Unicode, V5 + L"[K]\r\n\"c\"=hex:01,02,\r\n\"d\"=hex:01,\\\r\n  02,\r\n", {},
         {{L"", L"c", {REG_BINARY, {1, 2}}}, {L"", L"d", {REG_BINARY, {1, 2}}}}},
        {"a list begun on the next line", Encoding::Unicode, V5 + L"[K]\r\n\"c\"=hex:\\\r\n  41,00\r\n", {},
         {{L"", L"c", {REG_BINARY, {0x41, 0}}}}},
        {"a backslash with no comma before it", Encoding::Unicode,
         V5 + L"[K]\r\n\"c\"=hex:01,0\\\r\n  2\r\n\"ok\"=\"1\"\r\n", {}, {{L"", L"ok", Sz(L"1")}}, 2},
        {"a header after a list cut without its comma", Encoding::Unicode,
         V5 + L"[K]\r\n\"c\"=hex:01,02\\\r\n[K\\other]\r\n\"v\"=\"1\"\r\n", {L"other"}, {{L"other", L"v", Sz(L"1")}}, 1},
        {"a continuation line of no hex digit", Encoding::Unicode,
         V5 + L"[K]\r\n\"c\"=hex:01,02,\\\r\n  x3\r\n\"ok\"=\"1\"\r\n", {}, {{L"", L"ok", Sz(L"1")}}, 2},
        {"a header after a continued list", Encoding::Unicode,
         V5 + L"[K]\r\n\"c\"=hex:01,02,\\\r\n[K\\other]\r\n\"v\"=\"1\"\r\n", {L"other"}, {{L"other", L"v", Sz(L"1")}}, 1,
         true, false, "the editor here drops the header and writes its values into the key above"},
        {"a value after a continued list", Encoding::Unicode,
         V5 + L"[K]\r\n\"c\"=hex:01,02,\\\r\n\"v\"=\"1\"\r\n", {}, {{L"", L"v", Sz(L"1")}}, 1, true, false,
         "the editor here drops the line after the list"},
        {"a file that ends inside a continuation", Encoding::Unicode,
         V5 + L"[K]\r\n\"ok\"=\"1\"\r\n\"c\"=hex:01,02,\\\r\n\r\n", {}, {{L"", L"ok", Sz(L"1")}}, 1, true, false,
         "a file may have been cut there: the editor takes what is left"},
        {"a continued list's last line without a line break", Encoding::Unicode, V5 + L"[K]\r\n\"c\"=hex:01,02,\\\r\n  03,\\",
         {}, {}, 1, true, false, "a file may have been cut there: the editor takes what is left"},
        // data
        {"blanks after dword:", Encoding::Unicode, V5 + L"[K]\r\n\"d\"=dword: 00001234\r\n\"e\"=dword:\t1  \r\n", {},
         {{L"", L"d", {REG_DWORD, Little(0x1234)}}, {L"", L"e", {REG_DWORD, Little(1)}}}},
        {"numbers the editor refuses", Encoding::Unicode,
         V5 + L"[K]\r\n\"a\"=dword:000000001\r\n\"b\"=DWORD:1\r\n\"c\"=dword:0x1\r\n\"d\"=dword :1\r\n\"e\"=dword:1 2\r\n\"f\"=dword:\r\n",
         {}, {}, 6},
        {"bytes of one and of three digits, blanks after a comma", Encoding::Unicode,
         V5 + L"[K]\r\n\"a\"=hex:1,2\r\n\"b\"=hex:001,ff,Ab\r\n\"c\"=hex:01, \t02\r\n", {},
         {{L"", L"a", {REG_BINARY, {1, 2}}}, {L"", L"b", {REG_BINARY, {1, 0xff, 0xab}}}, {L"", L"c", {REG_BINARY, {1, 2}}}}},
        {"byte lists the editor refuses", Encoding::Unicode,
         V5 + L"[K]\r\n\"a\"=hex:01 ,02\r\n\"b\"=hex:01 02\r\n\"c\"=HEX:01\r\n\"d\"=hex:100\r\n\"e\"=hex:01,,02\r\n\"f\"=hex (2):01\r\n",
         {}, {}, 6},
        {"type numbers", Encoding::Unicode,
         V5 + L"[K]\r\n\"a\"=hex(03):41,00\r\n\"b\"=hex(B):01,00,00,00,00,00,00,00\r\n\"c\"=hex(ffffffff):01\r\n"
              L"\"d\"=hex(0x2):41,00\r\n\"e\"=hex(100000000):01\r\n\"f\"=hex(2 ):41,00\r\n",
         {},
         {{L"", L"a", {REG_BINARY, {0x41, 0}}},
          {L"", L"b", {REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}}},
          {L"", L"c", {0xffffffff, {1}}}},
         3},
        {"hex(4), hex(5) and hex(6) as they stand", Encoding::Unicode,
         V5 + L"[K]\r\n\"a\"=hex(4):01,00\r\n\"b\"=hex(5):01,00,00,00\r\n\"c\"=hex(6):5c,00\r\n", {},
         {{L"", L"a", {REG_DWORD, {1, 0}}}, {L"", L"b", {REG_DWORD_BIG_ENDIAN, {1, 0, 0, 0}}}, {L"", L"c", {REG_LINK, {0x5c, 0}}}}},
        {"texts in bytes without their terminator", Encoding::Unicode,
         V5 + L"[K]\r\n\"t\"=hex(1):41,00\r\n\"e\"=hex(2):41,00\r\n", {},
         {{L"", L"t", {REG_SZ, {0x41, 0}}}, {L"", L"e", {REG_EXPAND_SZ, {0x41, 0}}}}, 0, true, false,
         "the editor adds a terminator; a backup of such a value must give it back as it was"},
        {"escapes the editor drops the backslash of", Encoding::Unicode,
         V5 + L"[K]\r\n\"s\"=\"a\\tb\\x\"\r\n\"n\\tm\"=\"c\\nd\\re\"\r\n\"q\"=\"\\\"\\\\\"\r\n", {},
         {{L"", L"s", Sz(L"atbx")}, {L"", L"ntm", Sz(L"c\nd\re")}, {L"", L"q", Sz(L"\"\\")}}},
        {"an escaped NUL in a text", Encoding::Unicode, V5 + L"[K]\r\n\"ok\"=\"1\"\r\n\"s\"=\"a\\0b\"\r\n", {},
         {{L"", L"ok", Sz(L"1")}}, 1},
        {"an escaped NUL in a text, more lines after it", Encoding::Unicode,
         V5 + L"[K]\r\n\"s\"=\"a\\0b\"\r\n\"ok\"=\"1\"\r\n", {}, {{L"", L"ok", Sz(L"1")}}, 1, true, false,
         "the editor here stops reading the file at it"},
        {"an escaped NUL in a name", Encoding::Unicode, V5 + L"[K]\r\n\"a\\0b\"=\"x\"\r\n\"ok\"=\"1\"\r\n", {},
         {{L"", L"ok", Sz(L"1")}}, 1},
        {"texts the editor refuses", Encoding::Unicode,
         V5 + L"[K]\r\n\"a\"=\"x\"junk\r\n\"b\"=\"y\" junk\r\n\"c\"=\"z\\\"\r\n\"d\"=\r\n\"e\"\r\n\"f=\"g\"\r\nwhat\r\n", {}, {}, 7},
        {"blanks around =, and names", Encoding::Unicode,
         V5 + L"[K]\r\n\"s\"  =  \"x\"  ;c\r\n@ = \"d\"\r\n\"@\"=\"at\"\r\n\"\"=\"default\"\r\n", {},
         {{L"", L"s", Sz(L"x")}, {L"", L"@", Sz(L"at")}, {L"", L"", Sz(L"default")}}},
        // keys
        {"a key name ending in backslashes", Encoding::Unicode, V5 + L"[K\\a\\\\]\r\n\"s\"=\"x\"\r\n[K\\b\\]\r\n", {L"a", L"b"},
         {{L"a", L"s", Sz(L"x")}}},
        {"a deletion ending in backslashes", Encoding::Unicode, V5 + L"[-K\\pre\\\\]\r\n", {}, {}},
        {"text after the bracket", Encoding::Unicode, V5 + L"[K\\a]junk\r\n\"s\"=\"x\"\r\n[-K\\pre] ;c\r\n", {L"a"},
         {{L"a", L"s", Sz(L"x")}}},
        {"the name runs to the last bracket", Encoding::Unicode, V5 + L"[K\\a]b]\r\n\"s\"=\"x\"\r\n\t[K\\c ]\r\n", {L"a]b", L"c "},
         {{L"a]b", L"s", Sz(L"x")}}},
        {"values after a key deletion go nowhere", Encoding::Unicode,
         V5 + L"[-K\\pre]\r\n\"s\"=\"x\"\r\n[K\\b]\r\n\"t\"=\"y\"\r\n", {L"b"}, {{L"b", L"t", Sz(L"y")}}},
        {"deletions the editor does not take", Encoding::Unicode, V5 + L"[ -" + Scratch_Name + L"\\pre]\r\n[- " + Scratch_Name + L"\\pre]\r\n[-K\\pre\r\n[-]\r\n",
         {L"pre"}, {Old}, 2},
        {"a header that does not close", Encoding::Unicode,
         V5 + L"[K\\a]\r\n\"s\"=\"x\"\r\n[K\\b\r\n\"t\"=\"y\"\r\n[K\\c]\r\n\"u\"=\"z\"\r\n", {L"a", L"c"},
         {{L"a", L"s", Sz(L"x")}, {L"c", L"u", Sz(L"z")}}, 1, true, false,
         "the editor here writes the values after it into the key above"},
        // a NUL in a name is never cut (a zeroed block of a UTF-16 file gives such lines)
        {"a NUL in a key name", Encoding::Unicode,
         V5 + L"[K\\pre\0\\Target]\r\n\"s\"=\"x\"\r\n[K\\b]\r\n\"t\"=\"y\"\r\n"s, {L"pre", L"b"}, {Old, {L"b", L"t", Sz(L"y")}},
         1, true, false, "the editor here stops reading the file at a NUL"},
        {"a NUL in the name of a key deleted", Encoding::Unicode, V5 + L"[-K\\pre\0\\Target]\r\n"s, {L"pre"}, {Old}, 1},
        {"a NUL in a value name", Encoding::Unicode, V5 + L"[K\\pre]\r\n\"old\0x\"=-\r\n\"Deb\0ugger\"=\"x\"\r\n"s, {L"pre"},
         {Old}, 2},
        {"a NUL in a text", Encoding::Unicode, V5 + L"[K]\r\n\"s\"=\"a\0b\"\r\n\0\0\0\0\r\n\"ok\"=\"1\"\r\n"s, {},
         {{L"", L"s", Sz(L"a\0b"s)}, {L"", L"ok", Sz(L"1")}}, 1, true, false,
         "the editor here stops reading the file at a NUL"},
        // the Windows 3.1 form
        {"the Windows 3.1 form", Encoding::Unicode,
         L"REGEDIT\r\nHKEY_CLASSES_ROOT\\HkReaderOld = top\r\nHKEY_CLASSES_ROOT\\HkReaderOld\\b =  two  \r\n"
         L"HKEY_CLASSES_ROOT\\HkReaderOld\\c\r\nHKEY_CLASSES_ROOT\\HkReaderOld\\k\t=\ttab\r\n"
         L"HKEY_CLASSES_ROOT\\HkReaderOld\\m= x\r\nHKEY_CLASSES_ROOT\\HkReaderOld\\q = a = b\r\n"
         L"HKEY_CLASSES_ROOT\\HkReaderOld\\j\\ = tail\r\n"
         L"hkey_classes_root\\HkReaderOld\\d = low\r\n  HKEY_CLASSES_ROOT\\HkReaderOld\\e = lead\r\n"
         L"[K]\r\n\"s\"=\"x\"\r\n; HKEY_CLASSES_ROOT\\HkReaderOld\\f = c\r\n\r\nREGEDIT4\r\n",
         {L"b", L"c", L"k", L"m=", L"q", L"j"},
         {{L"", L"", Sz(L"top")},
          {L"b", L"", Sz(L" two  ")},
          {L"c", L"", Sz(L"")},
          {L"k", L"", Sz(L"\ttab")},
          {L"m=", L"", Sz(L"x")},
          {L"q", L"", Sz(L"a = b")},
          {L"j", L"", Sz(L"tail")}},
         5, true, true},
        {"the Windows 3.1 form in the code page, CR alone", Encoding::Ansi,
         L"  REGEDIT\rHKEY_CLASSES_ROOT\\HkReaderOld = caf\u00e9\r", {}, {{L"", L"", Sz(L"caf\u00e9")}}, 0, true, true},
    };
    const std::wstring folder = TestPaths::Make_Scratch_Folder(L"reader-editor-table");
    // One path for all rows; each row writes its own file there before the editor is called.
    const std::wstring path = folder + L"\\row.reg";
    // Sets up the state before a row. The assertions in it end this lambda alone, which has to
    // return nothing for them to compile; the row itself goes on and then fails on its comparison.
    auto plant = [&](const Editor_Row &row) {
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Scratch);
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, L"Software\\Classes\\" + Old_Class);
        RegistryFixture::Delete_Tree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\" + Old_Class);
        // For the Windows 3.1 form the class must not exist yet: the file's own lines have to make
        // it.
        if (row.classes)
            return;
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, Scratch.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &key, nullptr));
        // An open handle would keep the key half alive when the next call deletes the tree.
        RegCloseKey(key);
        // Looks at the row's text before "[K" is expanded. Rows that don't mention the key start
        // without it and need not list it among their keys.
        if (row.text.find(L"\\pre") != std::wstring::npos) {
            ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, Scratch + L"\\pre", L"old", L"o"));
        }
    };
    // Used for both readers, so their outcomes are looked up in the same place.
    auto take = [&](const Editor_Row &row) {
        return row.classes ? Take_Class(Old_Class) : RegistryFixture::Take(HKEY_CURRENT_USER, Scratch);
    };
    for (const Editor_Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The very same bytes go to disk for the editor and straight to the importer, so a
        // difference can't come from the encoding step.
        const std::string bytes = Encoded(Named(row.text), row.encoding);
        Snapshot want = Expect(row.keys, row.values);
        ASSERT_TRUE(TestPaths::Write_File(path, bytes));

        plant(row);
        // /S imports without asking. The snapshot on the next line relies on the editor having
        // finished when this call returns. Files that are no registry files run through here too,
        // and for them the call is expected to succeed as well.
        ASSERT_TRUE(RegistryFixture::Run_Registry_Editor(L"/S \"" + path + L"\""));
        const Snapshot editor = take(row);

        // Needed a second time: the editor has just written the row's values, and with those left
        // in place an importer that did nothing would pass.
        plant(row);
        Reg_File_Importer importer;
        // For a row with read set to false the comparison below still runs and shows that the
        // refused file left the planted state untouched.
        EXPECT_EQ(row.read, importer.Import(bytes.data(), bytes.size()));
        EXPECT_TRUE(importer.Flush());
        EXPECT_EQ(row.told, importer.Malformed());
        const Snapshot ours = take(row);
        {
            SCOPED_TRACE("the importer");
            Expect_Same(want, ours);
        }
        // Rows without a reason require full agreement, so a change in how the editor reads a file
        // shows up here and not as a fault of the importer.
        if (!row.apart) {
            SCOPED_TRACE("the registry editor");
            Expect_Same(want, editor);
        } else {
            // kept apart on purpose: the editor's reading must still differ, or the row is stale
            EXPECT_FALSE(want == editor) << row.apart;
        }
    }
    TestPaths::Remove_Tree(folder);
}
}
