/*
 * Checks the language manager against the real product key in the registry and the compiled text
 * tables. The fixture clears the stored "Language" value before each of its tests, so a manager
 * takes the number passed to it unless the test stores a value first. Set_Language then switches
 * the table, writes a DWORD and tells the listeners, which record their calls in one shared list.
 * Two tests put registry links in the way of that key and look where the link leads. The table
 * check at the end needs neither the fixture nor a manager object.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <functional>
#include <string>
#include <vector>
#include "AException.h"
#include "ARegistry.h"
#include "AsLanguage_Manager.h"

#include "Language_Test_Support.h"
#include "Registry_Link.h"

using namespace Language_Test;

namespace {

// The listeners of one test write into the same vector, so the order of its entries is the order
// in which the manager told them, and an empty vector means nobody was told.
class Recording_Listener : public IMultilanguage {
public:
    explicit Recording_Listener(std::vector<std::pair<Recording_Listener *, int>> &calls) : calls(calls) {}
    void Set_Language(int language) override
    {
        // Recorded before on_call runs, so a listener that takes itself off during the call still
        // counts as told.
        calls.push_back({this, language});
        // Most tests leave on_call unset, and calling an empty std::function would throw
        // std::bad_function_call.
        if (on_call)
            on_call();
    }
    // Held by reference: the vector has to be declared before the listeners and outlive them.
    std::vector<std::pair<Recording_Listener *, int>> &calls;
    std::function<void()> on_call;
};
}

using Language_Manager = Stored_Language;

TEST_F(Language_Manager, StartsInTheDefaultLanguageWithTheFourTables)
{
    // No value is stored at this point, so the number passed to the constructor decides the
    // language.
    AsLanguage_Manager manager(1);
    EXPECT_EQ(manager.Get_Current_Language(), 1);
    EXPECT_STREQ(manager.Get_Language_Code(), L"en");
    EXPECT_STREQ(manager.Get_Language_Name(), L"English");
    // The entry put in beforehand shows that Get_Language_Names appends to the vector and does not
    // clear it.
    std::vector<std::wstring> names{L"kept"};
    manager.Get_Language_Names(names);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"kept", L"English", L"Fran\u00E7ais", L"Deutsch", L"Italiano"}));
    // The constructor has already taken number 3 for German, so a second table under that number
    // raises code 29, whatever its name.
    EXPECT_EQ(Exception_Code([&] { manager.Add_String_Table(3, L"again", Lang_German, &Lang_German_Textless); }), 29);
    // a fifth language may be added; it is not offered by the constructor
    manager.Add_String_Table(5, L"Espa\u00F1ol", Lang_Spanish, &Lang_Spanish_Textless);
    EXPECT_STREQ(manager.Get_String(19, 5), Table_Text(Lang_Spanish, 19));

    // Set_Language was not called on the first manager, so there is still no stored value and 2
    // decides. Had building the first one written its 1, this one would start in English.
    AsLanguage_Manager french(2);
    EXPECT_EQ(french.Get_Current_Language(), 2);
    EXPECT_STREQ(french.Get_String(19), Table_Text(Lang_French, 19));
}

TEST_F(Language_Manager, StoredLanguageFormsAreRead)
{
    struct Case {
        const wchar_t *what;
        int kind;  // 0 missing, 1 DWORD, 2 text, 3 one byte, 4 QWORD
        DWORD number;
        const wchar_t *text;
        // The manager is built with 1, so an expected 1 also stands for a stored value that was
        // refused. A DWORD counts as the number itself or as the character code of its digit: 0x33
        // is '3' and gives 3, while 0x35 is '5' and lies outside the four languages.
        int expected;
    } cases[] = {
        {L"DWORD 3", 1, 3, nullptr, 3},        {L"DWORD 0x33", 1, 0x33, nullptr, 3},
        {L"REG_SZ 3", 2, 0, L"3", 3},          {L"DWORD 2", 1, 2, nullptr, 2},
        {L"REG_SZ 5", 2, 0, L"5", 1},          {L"REG_SZ 33", 2, 0, L"33", 1},
        {L"REG_SZ 4", 2, 0, L"4", 4},          {L"REG_SZ x", 2, 0, L"x", 1},
        {L"one byte 3", 3, 3, nullptr, 1},      {L"QWORD 3", 4, 3, nullptr, 1},
        {L"DWORD 0x34", 1, 0x34, nullptr, 4}, {L"DWORD 0x31", 1, 0x31, nullptr, 1},
        {L"DWORD 5", 1, 5, nullptr, 1},        {L"DWORD 0x35", 1, 0x35, nullptr, 1},
        {L"DWORD 0", 1, 0, nullptr, 1},        {L"DWORD 0x30", 1, 0x30, nullptr, 1},
        {L"DWORD -1", 1, 0xFFFFFFFF, nullptr, 1}, {L"missing", 0, 0, nullptr, 1},
    };
    for (const Case &c : cases) {
        // Without this the value of the case before would still be there, and "missing" would read
        // the DWORD of the previous row.
        Remove();
        if (c.kind == 1)
            Store_Dword(c.number);
        if (c.kind == 2)
            Store_Text(c.text);
        // a stored DWORD is a language setting, and so is a text of one digit (as a setup
        // package's table stores it); other types and sizes are not
        const unsigned long long wide = c.number;
        // The low byte comes first in memory, so the one-byte case stores just 03 and the QWORD
        // case stores 03 followed by seven zero bytes. Both hold a 3 and differ from an accepted
        // value in type and size alone.
        if (c.kind == 3 || c.kind == 4)
            RegSetValueExW(key, Language_Value, 0, c.kind == 3 ? REG_BINARY : REG_QWORD,
                           reinterpret_cast<const BYTE *>(&wide), c.kind == 3 ? 1 : 8);
        // Built after the value is stored, because it is the start of a manager that picks the
        // stored language up.
        AsLanguage_Manager manager(1);
        EXPECT_EQ(manager.Get_Current_Language(), c.expected) << c.what;
    }
}

TEST_F(Language_Manager, GetStringFindsTheFirstEntryOfAnId)
{
    AsLanguage_Manager manager(1);
    // Compares pointers, not characters: the manager has to hand out the table's text itself,
    // without a copy.
    EXPECT_EQ(manager.Get_String(19), Table_Text(Lang_English, 19));  // the table's own text
    EXPECT_STREQ(manager.Get_String(19), L"SCAN");
    EXPECT_STREQ(manager.Get_String(0), L"");
    EXPECT_STREQ(manager.Get_String(205), L"on day ");
    EXPECT_STREQ(manager.Get_String(19, 3), Table_Text(Lang_German, 19));
    EXPECT_STREQ(manager.Get_String(19, 4), Table_Text(Lang_Italian, 19));
    // Language 0 asks for the current language, which is English here.
    EXPECT_STREQ(manager.Get_String(19, 0), L"SCAN");

    std::wstring text;
    // An id that is in no entry raises code 27, and the exception's text names the method that
    // raised it.
    EXPECT_EQ(Exception_Code([&] { manager.Get_String(9999); }, &text), 27);
    EXPECT_EQ(text, L"AsLanguage_Manager::Get_String");
    EXPECT_EQ(Exception_Code([&] { manager.Get_String(231); }), 27);  // the closing constant has no text
    // Number 5 has no table in this manager. That is told apart from an unknown id by code 26,
    // although id 19 exists in the other languages.
    EXPECT_EQ(Exception_Code([&] { manager.Get_String(19, 5); }, &text), 26);
    EXPECT_EQ(text, L"AsLanguage_Manager::Get_String");
}

TEST_F(Language_Manager, SetLanguageSwitchesNotifiesAndIsKeptAcrossAStart)
{
    std::vector<std::pair<Recording_Listener *, int>> calls;
    Recording_Listener first(calls), second(calls);
    {
        // The inner block ends this manager before the next one is built, so the second can know
        // the language just from the registry.
        AsLanguage_Manager manager(1);
        manager.Add_Listener(&first);
        manager.Add_Listener(&second);
        manager.Set_Language(3);
        EXPECT_EQ(manager.Get_Current_Language(), 3);
        EXPECT_STREQ(manager.Get_String(19), Table_Text(Lang_German, 19));
        EXPECT_STREQ(manager.Get_String(19, 0), Table_Text(Lang_German, 19));
        EXPECT_STREQ(manager.Get_Language_Code(), L"de");
        EXPECT_STREQ(manager.Get_Language_Name(), L"Deutsch");
        // Asserted, since the next two lines index the vector and would read past its end if a
        // listener had not been told.
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0], std::make_pair(&first, 3));
        EXPECT_EQ(calls[1], std::make_pair(&second, 3));
        DWORD type = 0, value = 0;
        ASSERT_TRUE(Stored(type, value));
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
        EXPECT_EQ(value, 3u);
        manager.Remove_Listener(&first);
        manager.Remove_Listener(&second);
    }
    // The stored 3 has to win over the 1 passed here; with the value lost, this would be English
    // again.
    AsLanguage_Manager restarted(1);
    EXPECT_EQ(restarted.Get_Current_Language(), 3);
    EXPECT_STREQ(restarted.Get_String(19), Table_Text(Lang_German, 19));

    const struct {
        int language;
        const wchar_t *code, *name;
    } languages[] = {{2, L"fr", L"Fran\u00E7ais"}, {4, L"it", L"Italiano"}, {1, L"en", L"English"}};
    // The steps go from 3 to 2, 4 and 1, so each is a real change. Setting the language that is
    // already current would do nothing.
    for (const auto &l : languages) {
        restarted.Set_Language(l.language);
        EXPECT_STREQ(restarted.Get_Language_Code(), l.code);
        EXPECT_STREQ(restarted.Get_Language_Name(), l.name);
    }
}

TEST_F(Language_Manager, RefusedLanguagesChangeAndWriteNothing)
{
    std::vector<std::pair<Recording_Listener *, int>> calls;
    Recording_Listener listener(calls);
    AsLanguage_Manager manager(1);
    manager.Add_Listener(&listener);
    // 1 is refused as the current language, 5 because no table was added under it, and the rest
    // because no language has such a number.
    for (int language : {1, 5, 0, -1, 6, 1000}) {
        manager.Set_Language(language);
        EXPECT_EQ(manager.Get_Current_Language(), 1) << language;
        EXPECT_STREQ(manager.Get_String(19), L"SCAN") << language;
    }
    EXPECT_TRUE(calls.empty());
    DWORD type = 0, value = 0;
    // Neither a refused number nor the default the manager started with may reach the registry.
    EXPECT_FALSE(Stored(type, value));

    // nor is the current language written again
    manager.Set_Language(2);
    // Takes the value away behind the manager's back. If the second Set_Language(2) wrote again,
    // the value would be back and Stored would return true.
    Remove();
    manager.Set_Language(2);
    EXPECT_FALSE(Stored(type, value));
    // The one call comes from the first switch to 2; the repeated one tells nobody.
    EXPECT_EQ(calls.size(), 1u);
    manager.Remove_Listener(&listener);
}

// The product key, or the maker's key on the way to it, replaced by a link into another key:
// the language changes, and is not written there.
TEST_F(Language_Manager, TheLanguageIsNeverWrittenThroughALinkInTheProductKeysPlaceOrOnTheWay)
{
    const std::wstring product = PRODUCT_KEY_PATH;
    const std::wstring victim = L"Software\\HivekeeperTest\\LanguageVictim";
    for (const Registry_Link::Link_Case &c : Registry_Link::Key_And_Parent(product, victim)) {
        SCOPED_TRACE(std::string(c.link.begin(), c.link.end()));
        HKEY key = nullptr;
        // The product key has to exist before it can be moved aside. The local handle hides the
        // fixture's member of the same name.
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, product.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &key, nullptr));
        RegCloseKey(key);
        Registry_Link::Key_Aside aside(c.link);
        ASSERT_TRUE(aside.Moved());
        // Differs from the 3 set below, so a write that followed the link would show as a changed
        // value.
        const DWORD kept = 1;
        ASSERT_TRUE(Registry_Link::Plant_Dword(c.target_key, L"Language", kept));
        ASSERT_TRUE(Registry_Link::Plant(c.link, victim));
        DWORD value = 0, size = sizeof(value);
        // Reading through the product path has to arrive at the planted value. If the link were
        // not in effect, the checks below would pass without testing anything.
        ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, product.c_str(), L"Language", RRF_RT_REG_DWORD,
                                              nullptr, &value, &size))
            << "the link does not lead";

        AsLanguage_Manager manager(1);
        manager.Set_Language(3);
        // The switch still takes effect for the running program, although it cannot be stored.
        EXPECT_EQ(3, manager.Get_Current_Language());
        // RegGetValueW put the number of bytes it read into size, so it is set again before the
        // second read.
        size = sizeof(value);
        // Reads at the real place behind the link, so the result does not depend on the link
        // itself.
        ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, c.target_key.c_str(), L"Language", RRF_RT_REG_DWORD,
                                              nullptr, &value, &size));
        EXPECT_EQ(kept, value) << "written through the link";
        // The link goes before the keys it leads to, and while aside is still in scope.
        Registry_Link::Remove(c.link);
        RegDeleteTreeW(HKEY_CURRENT_USER, victim.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, victim.c_str());
    }
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\HivekeeperTest");
}

// The product key missing, a link in the maker's key's place: starting makes no key where the
// link leads.
TEST_F(Language_Manager, TheProductKeyIsNeverMadeThroughALinkOnTheWay)
{
    const std::wstring product = PRODUCT_KEY_PATH;
    // Everything before the last backslash. For a path A\B\C this is A\B, and
    // product.substr(maker.size()) below gives \C, the part that would turn up under the victim if
    // the product key were made through the link.
    const std::wstring maker = product.substr(0, product.rfind(L'\\'));
    const std::wstring victim = L"Software\\HivekeeperTest\\LanguageVictim";
    {
        Registry_Link::Key_Aside aside(maker);
        ASSERT_TRUE(Registry_Link::Plant_Dword(victim, L"kept", 1));
        ASSERT_TRUE(Registry_Link::Plant(maker, victim));
        AsLanguage_Manager manager(1);
        // Starts as null so that the handle is closed just when the open succeeded, which is the
        // failing case here.
        HKEY key = nullptr;
        EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, (victim + product.substr(maker.size())).c_str(), 0,
                                               KEY_READ, &key))
            << "made through the link";
        if (key)
            RegCloseKey(key);
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\HivekeeperTest");
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\HivekeeperTest");
}

TEST_F(Language_Manager, ListenersMayLeaveWhileBeingTold)
{
    std::vector<std::pair<Recording_Listener *, int>> calls;
    // They are added below in the order leaving, next, removed_by_other, last. One takes itself
    // off while it is told, and the following one takes off a listener whose turn has not come
    // yet.
    Recording_Listener leaving(calls), next(calls), last(calls), removed_by_other(calls);
    AsLanguage_Manager manager(1);
    manager.Add_Listener(&leaving);
    manager.Add_Listener(&next);
    manager.Add_Listener(&removed_by_other);
    manager.Add_Listener(&last);
    leaving.on_call = [&] { manager.Remove_Listener(&leaving); };
    next.on_call = [&] { manager.Remove_Listener(&removed_by_other); };

    ASSERT_NO_THROW(manager.Set_Language(4));
    // Three of four: next is not skipped although the entry before it vanished, and
    // removed_by_other is not called after its removal. A plain walk by index over the shrinking
    // list would miss next.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].first, &leaving);
    EXPECT_EQ(calls[1].first, &next);
    EXPECT_EQ(calls[2].first, &last);

    calls.clear();
    manager.Set_Language(2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, &next);
    EXPECT_EQ(calls[1].first, &last);

    // every occurrence goes
    manager.Add_Listener(&last);
    // last is now in the list twice, so the switch to 1 gives three calls: next, last, last. A
    // single Remove_Listener then has to take both of its entries, or the final switch would still
    // record one.
    calls.clear();
    manager.Set_Language(1);
    EXPECT_EQ(calls.size(), 3u);
    manager.Remove_Listener(&last);
    manager.Remove_Listener(&next);
    calls.clear();
    manager.Set_Language(3);
    EXPECT_TRUE(calls.empty());
}

TEST(Language_Tables_Check, DisagreeingTablesFailWithCode30)
{
    // An entry with a null text closes a table. Against this one, other_id differs in an id,
    // shorter ends one entry early and longer goes on for one more.
    const ALang_Entry english[] = {{0, L"", 0, 0, 0, 0}, {1, L"one", 0, 0, 0, 0}, {0, nullptr, 0, 0, 0, 0}};
    const ALang_Entry other_id[] = {{0, L"", 0, 0, 0, 0}, {2, L"two", 0, 0, 0, 0}, {0, nullptr, 0, 0, 0, 0}};
    const ALang_Entry shorter[] = {{0, L"", 0, 0, 0, 0}, {0, nullptr, 0, 0, 0, 0}};
    const ALang_Entry longer[] = {{0, L"", 0, 0, 0, 0}, {1, L"un", 0, 0, 0, 0}, {0, L"more", 0, 0, 0, 0},
                                  {0, nullptr, 0, 0, 0, 0}};
    const ALang_Textless_Id textless = {231};
    ALang_Resource first{1, AString(L"A"), english, &textless};
    ALang_Resource second_ok{2, AString(L"B"), english, &textless};

    struct Case {
        const ALang_Entry *second;
    } cases[] = {{other_id}, {shorter}, {longer}};
    for (const Case &c : cases) {
        ALang_Resource second{2, AString(L"B"), c.second, &textless};
        AList<ALang_Resource *> tables(16);
        tables.Append(&first);
        tables.Append(&second);
        // The preset word proves that the empty text expected below came from the exception and
        // was not simply left alone.
        std::wstring text = L"unset";
        EXPECT_EQ(Exception_Code([&] { AsLanguage_Manager::Check_Tables(tables); }, &text), 30);
        EXPECT_EQ(text, L"");
    }

    // the same ids everywhere, but the message constants are missing from the first table
    AList<ALang_Resource *> tables(16);
    tables.Append(&first);
    tables.Append(&second_ok);
    std::wstring text;
    // The ids of both tables agree, so the check gets as far as the message constants. The code is
    // again 30, and the text is what tells this failure from a disagreement between tables.
    EXPECT_EQ(Exception_Code([&] { AsLanguage_Manager::Check_Tables(tables); }, &text), 30);
    EXPECT_EQ(text, L"Extra constant in ELang_Item enum");

    // the real tables pass
    ALang_Resource real_english{1, AString(L"English"), Lang_English, &Lang_English_Textless};
    ALang_Resource real_spanish{5, AString(L"Spanish"), Lang_Spanish, &Lang_Spanish_Textless};
    AList<ALang_Resource *> real(16);
    real.Append(&real_english);
    real.Append(&real_spanish);
    EXPECT_NO_THROW(AsLanguage_Manager::Check_Tables(real));
    // one table alone is checked against the message constants only; its text-less id
    // excuses the closing constant
    ALang_Resource english_alone{1, AString(L"English"), Lang_English, &textless};
    AList<ALang_Resource *> alone(16);
    alone.Append(&english_alone);
    EXPECT_NO_THROW(AsLanguage_Manager::Check_Tables(alone));
    // Names 230 instead of 231. The closing constant then has neither a text nor an excuse, and
    // the same English table that passed above fails.
    const ALang_Textless_Id other_textless = {230};
    ALang_Resource no_textless{1, AString(L"English"), Lang_English, &other_textless};
    AList<ALang_Resource *> missing(16);
    missing.Append(&no_textless);
    EXPECT_EQ(Exception_Code([&] { AsLanguage_Manager::Check_Tables(missing); }), 30);
}
