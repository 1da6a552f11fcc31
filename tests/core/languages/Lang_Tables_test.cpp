/*
 * Holds the five compiled text tables to one shape and checks the English one's contents. The
 * languages array drives the tests that compare each table with English entry by entry, which
 * works because a position means the same text everywhere. The remaining tests look up English
 * entries by id and check wording, placement, rectangles and the link to the message constants.
 * Nothing here changes a table, so the tests can run in any order.
 */
#include <gtest/gtest.h>
#include <cwchar>
#include <regex>
#include <string>
#include <vector>
#include "ALang_Entry.h"
#include "ELang_Item.h"

namespace {
// One row for each table under test; name is there so that a failure says which language it
// belongs to.
struct Language {
    const char *name;
    const ALang_Entry *table;
    const ALang_Textless_Id *textless;
};

const Language languages[] = {
    {"English", Lang_English, &Lang_English_Textless}, {"French", Lang_French, &Lang_French_Textless},
    {"German", Lang_German, &Lang_German_Textless},    {"Italian", Lang_Italian, &Lang_Italian_Textless},
    {"Spanish", Lang_Spanish, &Lang_Spanish_Textless},
};

// the last real entry; the two after it close every table
const int Last_Text = Lang_Table_Size - 3;

// Returns the printf-style specifiers in the order they stand in the text, since two translations
// agree only if they take the same arguments in the same order. "%d of %s" gives {"%d", "%s"}. An
// escaped "%%" is listed too, and because a space is a valid flag, "5 % de" yields "% d".
std::vector<std::wstring> Format_Specifiers(const wchar_t *text)
{
    // Static, so the expression is compiled once and not for each of the many texts.
    static const std::wregex specifier(L"%[-+ #0]*[0-9*]*(\\.[0-9*]+)?(hh|h|ll|l|L|I64)?[diouxXeEfgGcsSp%]");
    std::vector<std::wstring> found;
    // A named copy is needed, because the iterators point into it for the whole loop.
    std::wstring all(text);
    for (std::wsregex_iterator i(all.begin(), all.end(), specifier), end; i != end; ++i)
        found.push_back(i->str());
    return found;
}

// Counts occurrences that do not overlap, going on behind each hit. The part must not be empty:
// the search would then find the same place again and the loop would not end.
int Count(const std::wstring &text, const std::wstring &part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Returns the first of several entries with the same id, or null. The search ends at Last_Text, so
// the closing entries, whose id is 0, are not considered. The result points into the table, which
// lets a caller test whether a given entry is the first of its id.
const ALang_Entry *First_English(int id)
{
    for (int i = 0; i <= Last_Text; ++i)
        if (Lang_English[i].id == id)
            return &Lang_English[i];
    return nullptr;
}
}

TEST(LangTables, EveryTableIsOpenedAndClosedAlike)
{
    for (const Language &language : languages) {
        SCOPED_TRACE(language.name);
        EXPECT_EQ(language.table[0].id, 0);
        ASSERT_NE(language.table[0].text, nullptr);
        EXPECT_STREQ(language.table[0].text, L"");
        // With a table size of 10, Last_Text would be 7 and this loop would look at entries 8 and
        // 9.
        for (int i = Last_Text + 1; i < Lang_Table_Size; ++i) {
            EXPECT_EQ(language.table[i].id, 0) << i;
            EXPECT_EQ(language.table[i].text, nullptr) << i;
        }
        // A null text in the middle would act as the end of the table for code that walks until
        // the first null, hiding the entries behind it.
        for (int i = 0; i <= Last_Text; ++i)
            EXPECT_NE(language.table[i].text, nullptr) << "entry " << i << " id " << language.table[i].id;
        EXPECT_EQ(language.textless->id, 231);
    }
}

TEST(LangTables, EveryTableHasTheEnglishIdsInTheEnglishOrder)
{
    for (const Language &language : languages) {
        SCOPED_TRACE(language.name);
        // Asserted, because one missing entry shifts the rest of the table and would otherwise
        // report each entry after it as well.
        for (int i = 0; i < Lang_Table_Size; ++i)
            ASSERT_EQ(language.table[i].id, Lang_English[i].id) << "entry " << i;
    }
}

TEST(LangTables, NoTextIsEmptyWhereTheEnglishOneIsNot)
{
    for (const Language &language : languages) {
        SCOPED_TRACE(language.name);
        for (int i = 1; i <= Last_Text; ++i) {
            // Null texts are reported by the first test; here they are passed over so that they
            // are not dereferenced.
            if (!language.table[i].text || !Lang_English[i].text)
                continue;
            // Some English texts are empty on purpose, such as id 135, and then the translation is
            // free.
            if (Lang_English[i].text[0] != 0) {
                EXPECT_NE(language.table[i].text[0], 0) << "id " << Lang_English[i].id;
            }
        }
    }
}

TEST(LangTables, FormatSpecifiersAndLineBreaksMatchEnglish)
{
    for (const Language &language : languages) {
        SCOPED_TRACE(language.name);
        for (int i = 1; i <= Last_Text; ++i) {
            if (!language.table[i].text || !Lang_English[i].text)
                continue;
            const std::wstring english = Lang_English[i].text, text = language.table[i].text;
            // The caller passes the same arguments whatever the language, so a translation with
            // "%d" and "%s" swapped would make the formatting read a number as a pointer.
            EXPECT_EQ(Format_Specifiers(text.c_str()), Format_Specifiers(english.c_str()))
                << "id " << Lang_English[i].id;
            // The count of "\n" includes those inside "\r\n", so the two checks together also fix
            // the number of bare line feeds. "a\r\nb\nc" counts 1 and 2.
            EXPECT_EQ(Count(text, L"\r\n"), Count(english, L"\r\n")) << "id " << Lang_English[i].id;
            EXPECT_EQ(Count(text, L"\n"), Count(english, L"\n")) << "id " << Lang_English[i].id;
        }
    }
}

TEST(LangTables, EnglishTableHoldsItsTextsAsWritten)
{
    int texts = 0;
    // Stops at the first null text, so the count falls short if a null stands before the closing
    // entries.
    for (int i = 1; Lang_English[i].text; ++i)
        ++texts;
    // every entry between the first and the two closing ones holds a text
    EXPECT_EQ(texts, Lang_Table_Size - 3);

    struct Case {
        int id;
        const wchar_t *text;
    } cases[] = {
        {1, L"Utilities"},
        {53, L"Total unnecessary items found: %d"},
        {83, L"Data \"dumped\" from a program's memory space; often created when a program has an error or crashes."},
        {91, L"You must have administrator rights to start Quillmark Hivekeeper"},
        {104, L"Do you want to exit?"},
        {107, L"A new version is available for download.\r\n\r\nNote:  You do not need to uninstall your previous "
              L"version before you install this one."},
        {109, L"Click here to Scan & Clean."},
        {1763, L"No longer a problem, left as they are: "},
        {1764, L"The copy of Quillmark Hivekeeper that is already running did not close. Close it, then start "
              L"Quillmark Hivekeeper again."},
        {1766, L"The UI texts could not be written to %s"},
        {1770, L"The backup's files are not the ones it wrote, so nothing was restored."},
        {1801, L"The download could not be opened with your own rights. Please open this address in your browser:\n%s"},
        {110, L"Problems were found in your PC during the last scan.\nClick here to Scan again && Clean."},
        {135, L""},
        {137, L"Quillmark Hivekeeper has found "},
        {138, L" errors on your PC"},
        {513, L"The Quillmark Hivekeeper scanning engine is currently analyzing your computer registry. \nPlease "
              L"wait \u2026"},
        {532, L"Quillmark Hivekeeper is currently cleaning your computer registry. \n\nPlease wait\u2026"},
        {536, L"We recommend cleaning your registry once per month.\r\nTo set your preferences, please visit"
              L"          "},
        {1016, L"Don`t send report and continue"},
        {1128, L"Please, explain how the error occured"},
        {1377, L"IGNORED REGISTRY KEYS "},
        {1415, L"Click \u201CContinue\u201D to check for updates online."},
        {1655, L"DETAILED RESULTS"},
        {230, L"Minimize"},
        {1842, L"The update package is not signed by %s."},
        {1846, L"Publisher: "},
        {1854, L" is "},
        {1859, L"Paths empty"},
        {1862, L"Ie url History"},
        {1863, L"All Files (*.*)"},
        {1864, L"Add"},
        {1865, L"Send bug report"},
        {1866, L"Report Info"},
        {1867, L"This backup has no record of its files, and it was not among the backups there were when this "
               L"version was first started, so nothing tells that this program made it. Nothing was restored. If "
               L"you trust its files, import them yourself with the Registry Editor."},
        {1891, L"The list could not be saved to its file, so this change is not kept for the next start; the file "
               L"keeps the list as it was. There may be no free space left on the drive.\n%s"},
        {1884, L"System Restore is not available on this computer: it is turned off or not installed. The registry "
               L"backups of this page still work."},
    };
    for (const Case &c : cases) {
        const ALang_Entry *entry = First_English(c.id);
        ASSERT_NE(entry, nullptr) << c.id;
        EXPECT_STREQ(entry->text, c.text) << c.id;
    }
    const ALang_Entry *notice = First_English(480);
    ASSERT_NE(notice, nullptr);
    // For this id just a minimum length is demanded, not the wording.
    EXPECT_GT(wcslen(notice->text), 20u);
    // entries 1, 2 and the last ones, in place
    EXPECT_EQ(Lang_English[1].id, 1);
    EXPECT_EQ(Lang_English[2].id, 3);
    EXPECT_EQ(Lang_English[10].id, 1655);
    // texts added later follow each other where they were added
    const auto at = [](int id) {
        // Gives the position of the first entry with the id, or -1. The search starts at 1, so a
        // position of 0 is impossible and a missing pair below fails: -1 + 1 is 0, which no id can
        // have.
        for (int i = 1; i <= Last_Text; ++i)
            if (Lang_English[i].id == id)
                return i;
        return -1;
    };
    for (const auto &pair : {std::pair<int, int>{230, 1763}, {1763, 1764}, {1789, 1800}, {1841, 1842}})
        EXPECT_EQ(at(pair.second), at(pair.first) + 1) << pair.first;
    // A missing id gives -1 and fails here too, since 1842 itself was found by the pair check
    // above.
    for (int id : {1866, 1867, 1869, 1884, 1891, 1900, 1910, 1925})
        EXPECT_GT(at(id), at(1842)) << id;
    EXPECT_GT(at(1910), at(1869));
}

TEST(LangTables, EnglishRectanglesAndRepeatedIds)
{
    struct Case {
        int id, x, y, width, height;
    } rectangles[] = {
        {1613, 605, 220, 200, 20}, {1539, 565, 313, 134, 28}, {393, 225, 244, 150, 15}, {394, 232, 262, 150, 15},
        {522, 80, 295, 370, 59},   {869, 18, 340, 500, 43},
    };
    for (const Case &c : rectangles) {
        const ALang_Entry *entry = First_English(c.id);
        ASSERT_NE(entry, nullptr) << c.id;
        EXPECT_EQ(entry->x, c.x) << c.id;
        EXPECT_EQ(entry->y, c.y) << c.id;
        EXPECT_EQ(entry->width, c.width) << c.id;
        EXPECT_EQ(entry->height, c.height) << c.id;
    }
    int with_rectangle = 0;
    std::vector<int> repeated;
    for (int i = 1; i <= Last_Text; ++i) {
        const ALang_Entry &entry = Lang_English[i];
        // One field other than 0 is enough to count as having a rectangle.
        if (entry.x || entry.y || entry.width || entry.height)
            ++with_rectangle;
        // Compares addresses: an entry that is not the first with its id is a repetition. Lookups
        // by id do not reach it, so it must not hold anything the first one lacks.
        if (First_English(entry.id) != &entry) {
            repeated.push_back(entry.id);
            // the second 393 and 394 carry no rectangle; the second 205 repeats the text
            EXPECT_EQ(entry.x | entry.y | entry.width | entry.height, 0) << entry.id;
            EXPECT_STREQ(entry.text, First_English(entry.id)->text) << entry.id;
        }
    }
    EXPECT_EQ(with_rectangle, 16);
    // The ids are collected in table order, which is why 205 comes after 393 and 394.
    EXPECT_EQ(repeated, (std::vector<int>{393, 394, 205}));
}

TEST(LangTables, EveryMessageConstantHasAnEnglishText)
{
    int previous = 0;
    for (ELang_Item item : ELang_Item_All) {
        // Strictly rising from above 0, so the constants hold no duplicates and the last one seen
        // is also the greatest.
        EXPECT_GT(static_cast<int>(item), previous);
        previous = item;
        if (item == ELI_LAST_ITEM) {
            // The closing constant marks the end of the list and has no text of its own.
            EXPECT_EQ(First_English(item), nullptr);
        } else {
            EXPECT_NE(First_English(item), nullptr) << item;
        }
    }
    EXPECT_EQ(previous, 231);
    // and every English id below 231 is a constant
    for (int i = 1; i <= Last_Text; ++i) {
        // Ids from 231 upwards are used without a constant, so they are left out of this direction
        // of the check.
        if (Lang_English[i].id >= 231)
            continue;
        bool listed = false;
        for (ELang_Item item : ELang_Item_All)
            listed = listed || item == Lang_English[i].id;
        EXPECT_TRUE(listed) << Lang_English[i].id;
    }
    // Together with the rising order and the end at 231 this means that 18 of the numbers from 1
    // to 231 have no constant.
    EXPECT_EQ(sizeof ELang_Item_All / sizeof ELang_Item_All[0], 213u);
}
