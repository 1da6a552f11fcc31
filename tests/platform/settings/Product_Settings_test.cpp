/*
 * Plants raw values in the live registry and reads them back through Product_Settings, or writes
 * through Product_Settings and looks at the raw bytes. The fixture tests share one maker's key and
 * one victim key under HKEY_CURRENT_USER, so a test first brings both to a known state. In the
 * link tests a registry link at the product key or at its parent leads into the victim, and the
 * victim's raw values show whether a call went through. The last test also writes below
 * HKEY_LOCAL_MACHINE and needs the rights for that.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "Product_Settings.h"
#include "Registry_Link.h"
#include "Registry_Without_Links.h"
#include "TestMachineSettings.h"

namespace {
// Parent of the product key: deleting it takes the product key along, and a link put here lies on
// the way to Product.
const std::wstring Maker = L"SOFTWARE\\Quillmark";
const std::wstring Product = Product_Settings::Key;
// Where the planted links lead. It lies outside the maker's key, so a change found here can only
// have come through a link.
const std::wstring Victim = L"Software\\HkSettingsVictim";

// Both results are ignored, since a key that is already gone is as good as one deleted. The second
// call takes the key itself should the first have left it behind, emptied.
void Delete_Tree(HKEY root, const std::wstring &path)
{
    RegDeleteTreeW(root, path.c_str());
    RegDeleteKeyW(root, path.c_str());
}

bool Key_Exists(const std::wstring &path)
{
    HKEY key = nullptr;
    // REG_OPTION_OPEN_LINK opens a link in the last place of the path itself instead of following
    // it, so a link counts as an existing key wherever it leads. Links earlier in the path are
    // still followed.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// the key made where missing, as a link's target or the plain key is filled
void Store(const std::wstring &path, const wchar_t *name, DWORD type, const void *data, size_t size)
{
    HKEY key = nullptr;
    // Creates the keys missing on the way too, and opens the key if it exists. A failing ASSERT
    // leaves only this helper: the test is marked failed, but its body runs on.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &key, nullptr));
    EXPECT_EQ(ERROR_SUCCESS,
              RegSetValueExW(key, name, 0, type, static_cast<const BYTE *>(data), static_cast<DWORD>(size)));
    RegCloseKey(key);
}

bool Stored(const std::wstring &path, const wchar_t *name, DWORD &type, std::vector<BYTE> &data)
{
    DWORD size = 0;
    // The first call asks only for the size, the second fills the buffer made to fit. RRF_RT_ANY
    // lets every type through, so a test can see a wrong type, and RRF_NOEXPAND keeps an
    // expandable text as it is stored.
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &size) !=
        ERROR_SUCCESS)
        return false;
    data.assign(size, 0);
    return RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &type, data.data(),
                        &size) == ERROR_SUCCESS;
}

// The maker's key, with the product key in it, moved aside for each test and brought back.
class ProductSettings : public ::testing::Test {
protected:
    void SetUp() override { Delete_Tree(HKEY_CURRENT_USER, Victim); }
    void TearDown() override
    {
        // Links go before the trees, so that the deletions by path below meet plain keys and are
        // not led elsewhere. Both places are tried, since a test may have planted its link in
        // either.
        Registry_Link::Remove(Product);
        Registry_Link::Remove(Maker);
        Delete_Tree(HKEY_CURRENT_USER, Maker);
        Delete_Tree(HKEY_CURRENT_USER, Victim);
    }
    void Make_Product_Key()
    {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, Product.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &key, nullptr));
        RegCloseKey(key);
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the test's links and
    // keys are gone before the kept key comes back.
    Registry_Link::Key_Aside aside{Maker};
};

// Keeps every stored character, zeros included, so a comparison also tells how many terminators
// were written. An odd last byte would be dropped.
std::wstring Text_Of(const std::vector<BYTE> &bytes)
{
    return std::wstring(reinterpret_cast<const wchar_t *>(bytes.data()), bytes.size() / sizeof(wchar_t));
}
}

// Every read rule of the table, value by value: only what the rule takes is read; a missing
// value and one that breaks the rule both read as the default.
TEST_F(ProductSettings, EachValueReadsByItsRuleAndOtherwiseAsItsDefault)
{
    using namespace Product_Settings;
    const DWORD zero = 0, one = 1, seven = 7;
    // Eight bytes whose first four alone read as 1. A reader that ignored the size would return 1,
    // where the rows using it expect a failed read and the default 0.
    const unsigned long long wide = 1;
    const BYTE one_byte = 1;
    const std::wstring link = L"https://support.example/";
    // The limit counts the terminator: 2047 characters and a zero are 4096 bytes and are read, one
    // character more makes 4098 bytes and is refused.
    const std::wstring longest(2047, L's'), too_long(2048, L's');
    const std::wstring binary_text = L"{guid}";
    // One character more than Carry_Limit_Bytes has room for, even though its row stores it
    // without a terminator.
    const std::wstring huge(Carry_Limit_Bytes / sizeof(wchar_t) + 1, L'g');
    // One stored value and what must come of it. Where reads is false, dword or text holds the
    // table's default, as Dword and Text must still return that; where it is true, they hold the
    // value read. A row fills only the one its setting's kind uses.
    struct Case {
        const char *what;
        Setting setting;
        DWORD type; // REG_NONE with no data: the value is not there
        std::vector<BYTE> data;
        bool reads;
        DWORD dword;
        std::wstring text;
    };
    auto bytes = [](const void *data, size_t size) {
        const BYTE *first = static_cast<const BYTE *>(data);
        return std::vector<BYTE>(first, first + size);
    };
    // The size takes in the terminator, so the text 1 becomes 4 bytes. A zero inside the text is
    // kept: ab, zero, cd is stored as 12 bytes, and its row expects only ab back.
    auto sz = [&](const std::wstring &text) { return bytes(text.c_str(), (text.size() + 1) * sizeof(wchar_t)); };
    // Rows are chosen so that one thing alone can refuse the value. Two bytes of seven still hold
    // 7 in little-endian order, so only the size is wrong; four binary bytes have the right size
    // and the wrong type. The text 33 starts with a digit the language would accept, so a reader
    // looking only at the first character would wrongly take it.
    const Case cases[] = {
        {"missing tray", Tray, REG_NONE, {}, false, 1, L""},
        {"missing close mode", Close_Mode, REG_NONE, {}, false, 0, L""},
        {"missing language", Language, REG_NONE, {}, false, 1, L""},
        {"a 4-byte DWORD", Close_Mode, REG_DWORD, bytes(&seven, 4), true, 7, L""},
        {"a DWORD of 0", Tray, REG_DWORD, bytes(&zero, 4), true, 0, L""},
        {"the text 1", Close_Mode, REG_SZ, sz(L"1"), false, 0, L""},
        {"a one-byte binary", Update_Auto_Check, REG_BINARY, bytes(&one_byte, 1), false, 0, L""},
        {"a QWORD", Hwnd, REG_QWORD, bytes(&wide, 8), false, 0, L""},
        {"a DWORD of 8 bytes", Autorun, REG_DWORD, bytes(&wide, 8), false, 0, L""},
        {"a DWORD of 2 bytes", Close_Mode, REG_DWORD, bytes(&seven, 2), false, 0, L""},
        {"four binary bytes", Minimize_Mode, REG_BINARY, bytes(&one, 4), false, 0, L""},
        // the language alone may be a digit's text, read as the digit's character
        {"the language as the text 3", Language, REG_SZ, sz(L"3"), true, 0x33, L""},
        {"the language as a 3 without terminator", Language, REG_SZ, bytes(L"3", 2), true, 0x33, L""},
        {"the language as the text 5", Language, REG_SZ, sz(L"5"), true, 0x35, L""},
        {"the language as the text 33", Language, REG_SZ, sz(L"33"), false, 1, L""},
        {"the language as a letter", Language, REG_SZ, sz(L"d"), false, 1, L""},
        {"the language as an empty text", Language, REG_SZ, sz(L""), false, 1, L""},
        {"the language as a digit in binary", Language, REG_BINARY, bytes(L"3", 2), false, 1, L""},
        {"the language as an expandable 3", Language, REG_EXPAND_SZ, sz(L"3"), false, 1, L""},
        {"a text", Support_Link, REG_SZ, sz(link), true, 0, link},
        {"missing text", Support_Link, REG_NONE, {}, false, 0, L""},
        {"a text as a DWORD", Support_Link, REG_DWORD, bytes(&one, 4), false, 0, L""},
        {"a text as binary", Support_Link, REG_BINARY, bytes(link.c_str(), link.size() * 2), false, 0, L""},
        {"the longest text", Support_Link, REG_SZ, sz(longest), true, 0, longest},
        {"a text too long", Support_Link, REG_SZ, sz(too_long), false, 0, L""},
        {"any type as text, no terminator", Guid, REG_BINARY, bytes(binary_text.c_str(), binary_text.size() * 2),
         true, 0, binary_text},
        {"any type as text, cut at its zero", Guid, REG_SZ, sz(std::wstring(L"ab\0cd", 5)), true, 0, L"ab"},
        {"any type as text, past the limit", Guid, REG_BINARY, bytes(huge.c_str(), huge.size() * 2), false, 0, L""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The key is remade for each row, so a row that stores nothing cannot find the value of
        // the row before.
        Delete_Tree(HKEY_CURRENT_USER, Product);
        Make_Product_Key();
        if (c.type != REG_NONE)
            Store(Product, Of(c.setting).name, c.type, c.data.data(), c.data.size());
        Registry_Key key;
        // The key is open for reading only and has to exist by now. The calls given this handle
        // test the bare rule; Dword and Text below take no handle and add the fallback to the
        // default.
        ASSERT_EQ(ERROR_SUCCESS, Open(KEY_QUERY_VALUE, Missing_Key::Leave, key));
        if (Is_Dword(c.setting)) {
            // No row stores or expects 0xDEFA, so a failed read that wrote a 0, a 1 or the stored
            // value into the variable would show.
            DWORD value = 0xDEFA;
            Found found;
            EXPECT_EQ(c.reads, Read_Dword(key.Get(), c.setting, value, &found));
            EXPECT_EQ(c.reads ? c.dword : 0xDEFAu, value) << "a failed read changes nothing";
            // what broke the rule is told, a missing value is not
            EXPECT_EQ(!c.reads && c.type != REG_NONE, found.present);
            if (found.present)
                EXPECT_EQ(c.type, found.type);
            // The same stored value without a handle: a refused one now comes back as the default,
            // so the text 5 gives 0x35 and the text 33 gives 1.
            EXPECT_EQ(c.dword, Dword(c.setting));
        } else {
            std::wstring text = L"before";
            EXPECT_EQ(c.reads, Read_Text(key.Get(), c.setting, text));
            EXPECT_EQ(c.reads ? c.text : L"before", text);
            EXPECT_EQ(c.text, Text(c.setting));
        }
    }
}

TEST_F(ProductSettings, AMissingKeyReadsAsTheDefaultsAndIsNotMade)
{
    using namespace Product_Settings;
    // Takes the product key with it, so both levels are missing when the reads begin.
    Delete_Tree(HKEY_CURRENT_USER, Maker);
    EXPECT_EQ(1u, Dword(Tray));
    EXPECT_EQ(0u, Dword(Hwnd));
    EXPECT_EQ(L"", Text(Support_Link));
    // Unlike Dword, Read_Dword reports the failure and leaves the caller's 5 alone instead of
    // putting the language's default of 1 there.
    DWORD value = 5;
    EXPECT_FALSE(Read_Dword(Language, value));
    EXPECT_EQ(5u, value);
    // Reading must leave no trace: had one of the calls above created the key to read from it, it
    // would be found here.
    EXPECT_FALSE(Key_Exists(Product));
}

// Only a writer that is to make the key makes it; each stores the table's type and exactly
// the characters it is given.
TEST_F(ProductSettings, WritersStoreTheTablesTypeAndMakeTheKeyOnlyWhenAsked)
{
    using namespace Product_Settings;
    Delete_Tree(HKEY_CURRENT_USER, Maker);
    // Leave hands on the registry's own error for the missing key, so a caller can tell a key that
    // isn't there from a write that failed.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, Write_Dword(Update_Auto_Check, 1, Missing_Key::Leave));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, Write_Text(Install_Folder, L"C:\\x", Missing_Key::Leave));
    EXPECT_FALSE(Key_Exists(Product));

    // Both the maker's key and the product key are missing here, so Make has to create two levels.
    EXPECT_EQ(ERROR_SUCCESS, Write_Dword(Hwnd, 0x1234, Missing_Key::Make));
    EXPECT_EQ(ERROR_SUCCESS, Write_Text(Install_Folder, L"C:\\x", Missing_Key::Make));
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_TRUE(Stored(Product, L"hwnd", type, data));
    EXPECT_EQ(REG_DWORD, type);
    ASSERT_EQ(4u, data.size());
    // A DWORD is stored lowest byte first, so 0x1234 begins with 0x34.
    EXPECT_EQ(0x34, data[0]);
    ASSERT_TRUE(Stored(Product, L"installfolder", type, data));
    EXPECT_EQ(REG_SZ, type);
    // This form of Write_Text is given no length and adds the terminator itself: four characters
    // become five. The form used further down takes a length and stores just that many.
    EXPECT_EQ(std::wstring(L"C:\\x") + L'\0', Text_Of(data));

    Registry_Key key;
    ASSERT_EQ(ERROR_SUCCESS, Open(KEY_SET_VALUE, Missing_Key::Leave, key));
    // no terminator, and two
    EXPECT_EQ(ERROR_SUCCESS, Write_Text(key.Get(), Restore_Under_Way, L"restore of x, hives 3", 21));
    EXPECT_EQ(ERROR_SUCCESS, Write_Text(key.Get(), Join_Link, L"j\0\0", 3));
    ASSERT_TRUE(Stored(Product, L"Restore Under Way", type, data));
    EXPECT_EQ(L"restore of x, hives 3", Text_Of(data));
    ASSERT_TRUE(Stored(Product, L"JOIN_LINK", type, data));
    EXPECT_EQ(std::wstring(L"j\0\0", 3), Text_Of(data));
    // a value is written only as its own type
    EXPECT_NE(ERROR_SUCCESS, Write_Dword(key.Get(), Support_Link, 1));
    // The digit and its terminator would make a proper REG_SZ, so only the setting's own type can
    // refuse it. Nothing has written Tray since the key was made, so finding no value afterwards
    // proves that none was stored.
    EXPECT_NE(ERROR_SUCCESS, Write_Text(key.Get(), Tray, L"1", 2));
    EXPECT_FALSE(Stored(Product, L"Tray", type, data));

    EXPECT_EQ(ERROR_SUCCESS, Delete_Value(Hwnd));
    EXPECT_FALSE(Stored(Product, L"hwnd", type, data));
}

// A link in the product key's place, or in the maker's key's on the way to it: nothing is
// read through it, nothing written, deleted or made there.
TEST_F(ProductSettings, ALinkInTheKeysPlaceOrOnItsWayReadsAndWritesNothingThroughIt)
{
    using namespace Product_Settings;
    // One round puts the link in the product key's place, the other in its parent's. In both,
    // target_key is the key a path to Product ends in once the link is followed.
    for (const Registry_Link::Link_Case &link : Registry_Link::Key_And_Parent(Product, Victim)) {
        SCOPED_TRACE(std::string(link.link.begin(), link.link.end()));
        // Clears what the round before left, links first as in TearDown, because both rounds use
        // the same victim.
        Registry_Link::Remove(Product);
        Registry_Link::Remove(Maker);
        Delete_Tree(HKEY_CURRENT_USER, Maker);
        Delete_Tree(HKEY_CURRENT_USER, Victim);
        // A link at the product key needs a plain parent to stand in. In the other round the
        // maker's key must stay absent, because the link takes its place.
        if (link.link == Product) {
            HKEY maker = nullptr;
            ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, Maker.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                     nullptr, &maker, nullptr));
            RegCloseKey(maker);
        }
        // Zero differs from Tray's default of 1, so the value read later tells whether it came
        // from the victim or from the table.
        const DWORD planted = 0;
        Store(link.target_key, L"Tray", REG_DWORD, &planted, sizeof(planted));
        Store(link.target_key, L"hwnd", REG_DWORD, &planted, sizeof(planted));
        // 24 characters and the terminator, two bytes each, make the 50.
        Store(link.target_key, L"SUPPORT_LINK", REG_SZ, L"https://planted.example/", 50);
        ASSERT_TRUE(Registry_Link::Plant(link.link, Victim));
        // A plain registry call must arrive at the planted 0. Without this check a link that leads
        // nowhere would let the expectations below pass without testing anything.
        DWORD seen = 1, size = sizeof(seen);
        ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, Product.c_str(), L"Tray", RRF_RT_REG_DWORD, nullptr,
                                              &seen, &size));
        ASSERT_EQ(0u, seen) << "the link does not lead";

        Registry_Key key;
        EXPECT_EQ(Registry_Without_Links::LINK_MET, Open(KEY_QUERY_VALUE, Missing_Key::Leave, key));
        // Make must not get round the refusal either, and the key object has to stay empty after
        // both tries.
        EXPECT_EQ(Registry_Without_Links::LINK_MET, Open(KEY_SET_VALUE, Missing_Key::Make, key));
        EXPECT_FALSE(key);
        EXPECT_EQ(1u, Dword(Tray)) << "read through the link";
        EXPECT_EQ(L"", Text(Support_Link)) << "read through the link";
        EXPECT_NE(ERROR_SUCCESS, Write_Dword(Close_Mode, 1, Missing_Key::Make));
        EXPECT_NE(ERROR_SUCCESS, Write_Text(Install_Folder, L"C:\\x", Missing_Key::Make));
        EXPECT_NE(ERROR_SUCCESS, Delete_Value(Hwnd));
        DWORD type = 0;
        std::vector<BYTE> data;
        // An error code alone does not prove that nothing happened, so the victim is looked at
        // directly: the two written values must be missing and the planted hwnd must still be
        // there.
        EXPECT_FALSE(Stored(link.target_key, L"closeMode", type, data)) << "written through the link";
        EXPECT_FALSE(Stored(link.target_key, L"installfolder", type, data)) << "written through the link";
        EXPECT_TRUE(Stored(link.target_key, L"hwnd", type, data)) << "deleted through the link";
    }
}

// A writer that makes a missing key never makes it where a link leads.
TEST_F(ProductSettings, AWriterNeverMakesTheKeyThroughALink)
{
    using namespace Product_Settings;
    Delete_Tree(HKEY_CURRENT_USER, Maker);
    HKEY victim = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, Victim.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &victim, nullptr));
    RegCloseKey(victim);
    ASSERT_TRUE(Registry_Link::Plant(Maker, Victim));
    // Where the product key would appear if creating it followed the link from the maker's key
    // into the victim.
    const std::wstring made_there = Victim + L"\\Quillmark Hivekeeper";
    EXPECT_EQ(Registry_Without_Links::LINK_MET, Write_Dword(Language, 3, Missing_Key::Make));
    EXPECT_EQ(Registry_Without_Links::LINK_MET, Write_Text(Install_Folder, L"C:\\x", Missing_Key::Make));
    Registry_Key key;
    EXPECT_EQ(Registry_Without_Links::LINK_MET, Open(KEY_SET_VALUE, Missing_Key::Make, key));
    EXPECT_FALSE(Key_Exists(made_there)) << "made through the link";
}

TEST(ProductSubkeys, AreNamedBelowTheProductKey)
{
    // The comparison is case-sensitive although the registry is not, so this also pins the capital
    // in Backups and the small letter in history.
    EXPECT_EQ(L"SOFTWARE\\Quillmark\\Quillmark Hivekeeper\\Backups", Product_Settings::Subkey_Path(Product_Settings::Backups));
    EXPECT_EQ(L"SOFTWARE\\Quillmark\\Quillmark Hivekeeper\\history",
              Product_Settings::Subkey_Path(Product_Settings::History));
}

// The trusted settings come from the machine's product key alone, as REG_SZ of at most 4095
// characters; anything else, and the same value under the user's key, reads as the default.
TEST(MachineSettings, OnlyATextOfTheMachinesProductKeyIsTaken)
{
    using namespace Product_Settings;
    const wchar_t *name = Of(Update_Download_Host).name;
    const std::wstring fallback = Of(Update_Download_Host).text_default;
    struct Case {
        const char *what;
        HKEY root;
        DWORD type;
        std::wstring stored;
        bool taken;
    } cases[] = {
        {"the machine's text", HKEY_LOCAL_MACHINE, REG_SZ, L"mirror.example", true},
        {"the user's text", HKEY_CURRENT_USER, REG_SZ, L"planted.example", false},
        {"an empty text", HKEY_LOCAL_MACHINE, REG_SZ, L"", false},
        {"the longest text", HKEY_LOCAL_MACHINE, REG_SZ, std::wstring(Machine_Text_Limit - 1, L'm'), true},
        {"a text too long", HKEY_LOCAL_MACHINE, REG_SZ, std::wstring(Machine_Text_Limit, L'm'), false},
        {"binary", HKEY_LOCAL_MACHINE, REG_BINARY, L"mirror.example", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Takes away the value of the round before, so that a text that is taken can only be this
        // round's.
        TestMachineSettings::Remove(name);
        HKEY key = nullptr;
        // HKEY_LOCAL_MACHINE\SOFTWARE has separate 32-bit and 64-bit views; the flag puts the
        // value in the 64-bit one even when the test runs as a 32-bit process.
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(c.root, Key, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr,
                                                 &key, nullptr));
        RegSetValueExW(key, name, 0, c.type, reinterpret_cast<const BYTE *>(c.stored.c_str()),
                       static_cast<DWORD>((c.stored.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        // A refused value gives the table's default, not an empty text, and that holds for a
        // stored empty text too.
        EXPECT_EQ(c.taken ? c.stored : fallback, Machine_Text(Update_Download_Host));
    }
    // Without this the last row's value would stay behind in the machine's settings after the
    // test.
    TestMachineSettings::Remove(name);
}
