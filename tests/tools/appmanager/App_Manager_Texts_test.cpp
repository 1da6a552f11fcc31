/*
 * Checks the functions that build the strings the application manager shows: program details, the
 * questions before optimizing or restoring, the list of failed removals and menu texts, along with
 * the removal percentage. The tests call them directly with literal input and compare whole
 * strings, so a changed separator, label order or line ending fails here. Where a language can be
 * passed, a null pointer gives the English wording and a Test_Language object picks another one.
 */
#include <gtest/gtest.h>
#include "AUninstall_Entry.h"
#include "App_Manager_Texts.h"
#include "Test_Language.h"

using namespace App_Manager_Texts;

TEST(App_Manager_Texts, ProgramDetails)
{
    AUninstall_Texts texts;
    texts.display_name = L"HkDetails";
    AUninstall_Entry empty(true, true, texts, 0);
    // The display name is not a detail, and an unset field leaves no label behind, so an entry
    // with only a name gives an empty text.
    EXPECT_EQ(Program_Details(empty, nullptr), L"");
    texts.version = L"1.2";
    AUninstall_Entry version(true, true, texts, 0);
    EXPECT_EQ(Program_Details(version, nullptr), L"Version: 1.2");
    texts.publisher = L"Quillmark";
    // The trailing blanks and line break must be cut: the value comes out as "Fine" with nothing
    // after it.
    texts.comments = L"Fine  \r\n";
    texts.help_link = L"http://127.0.0.1/help";
    AUninstall_Entry several(true, true, texts, 0);
    // The order is the function's own, not that of the assignments: the version was set first yet
    // stands third. A single \n separates the lines and none follows the last.
    EXPECT_EQ(Program_Details(several, nullptr),
              L"Publisher: Quillmark\nHelp Link: http://127.0.0.1/help\nVersion: 1.2\nComments: Fine");
}

// The detail labels and the joining word of the restore question are the language's.
TEST(App_Manager_Texts, DetailLabelsAndJoiningWordsFollowTheLanguage)
{
    AUninstall_Texts texts;
    texts.display_name = L"HkDetails";
    texts.publisher = L"P";
    texts.install_source = L"S";
    texts.install_location = L"L";
    texts.help_link = L"H";
    texts.version = L"V";
    texts.contact = L"C";
    // A value that looks like a format mark must come out unchanged, so program texts may not be
    // run through the formatting that fills labels.
    texts.comments = L"%s";
    AUninstall_Entry all(true, true, texts, 0);
    struct Case {
        int language;
        // The prefixes expected before string 177 for one name and for two. Only English changes
        // with the number, from "is" to "are"; the others expect a plain space.
        const wchar_t *details, *one, *two;
    } cases[] = {
        {AsLanguage_Manager::LANGUAGE_ENGLISH,
         L"Publisher: P\nInstall Source: S\nInstall Location: L\nHelp Link: H\nVersion: V\nContact: C\nComments: %s",
         L"A is ", L"A, B are "},
        {AsLanguage_Manager::LANGUAGE_FRENCH,
         L"\u00C9diteur : P\nSource d\u2019installation : S\nEmplacement d\u2019installation : L\nLien d\u2019aide : H\n"
         L"Version : V\nContact : C\nCommentaires : %s",
         L"A ", L"A, B "},
        {AsLanguage_Manager::LANGUAGE_GERMAN,
         L"Herausgeber: P\nInstallationsquelle: S\nInstallationsort: L\nHilfe-Link: H\nVersion: V\nKontakt: C\n"
         L"Kommentare: %s",
         L"A ", L"A, B "},
        {AsLanguage_Manager::LANGUAGE_ITALIAN,
         L"Editore: P\nOrigine dell\u2019installazione: S\nPercorso di installazione: L\nCollegamento alla guida: H\n"
         L"Versione: V\nContatto: C\nCommenti: %s",
         L"A ", L"A, B "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        Test_Language language(c.language);
        EXPECT_EQ(Program_Details(all, &language), c.details);
        // Taken from the same language object, so the comparison tests the joining and not the
        // wording of the translation.
        const std::wstring text_177 = language.Get_String(177);
        EXPECT_EQ(Restore_Question({L"A"}, text_177, &language), c.one + text_177);
        EXPECT_EQ(Restore_Question({L"A", L"B"}, text_177, &language), c.two + text_177);
    }
}

TEST(App_Manager_Texts, Questions)
{
    const std::wstring text_176 = L"(have) has already been optimized. Do you wish to continue?";
    const std::wstring text_177 = L"(have) has never been optimized. Do you wish to continue?";
    // No names means no question at all, not the bare sentence.
    EXPECT_EQ(Optimize_Question({}, text_176), L"");
    EXPECT_EQ(Optimize_Question({L"General optimization", L"Disk performance"}, text_176),
              L"General optimization, Disk performance" + text_176);
    EXPECT_EQ(Restore_Question({L"Kernel optimization"}, text_177, nullptr), L"Kernel optimization is " + text_177);
    EXPECT_EQ(Restore_Question({L"Kernel optimization", L"Disk performance"}, text_177, nullptr),
              L"Kernel optimization, Disk performance are " + text_177);
    EXPECT_EQ(Optimized_Caption(L"Disk performance", L"Optimized"), L"Disk performance (Optimized)");
}

TEST(App_Manager_Texts, RemovalPercentAndFailedList)
{
    // The first argument is the zero-based place of the item just handled: (0 + 1) * 100 / 3 gives
    // 33 and (1 + 1) * 100 / 3 gives 66, rounded down, while the last item reaches exactly 100.
    EXPECT_EQ(Removal_Percent(0, 3), 33);
    EXPECT_EQ(Removal_Percent(1, 3), 66);
    EXPECT_EQ(Removal_Percent(2, 3), 100);
    EXPECT_EQ(Removal_Percent(0, 1), 100);
    // the reason only where an unticked entry lies below: not beside a key of a longer name
    const std::wstring heading = std::wstring(AsLanguage_Manager::Text_Of(nullptr, 1853)) + L"\r\n",
                       reason = std::wstring(AsLanguage_Manager::Text_Of(nullptr, 2170)) + L"\r\n";
    EXPECT_EQ(Failed_List_Text({L"HKEY_CURRENT_USER\\SOFTWARE\\A", L"C:\\a.txt"}, {}, nullptr),
              heading + L"HKEY_CURRENT_USER\\SOFTWARE\\A\r\nC:\\a.txt\r\n");
    // A\Settings lies below the key A and kept.txt below C:\f\. The unticked C:\g is the failed
    // folder itself written without its closing backslash, and it brings the reason line too.
    EXPECT_EQ(Failed_List_Text({L"HKEY_CURRENT_USER\\SOFTWARE\\A", L"C:\\f\\", L"C:\\g\\"},
                               {L"HKEY_CURRENT_USER\\SOFTWARE\\AB", L"HKEY_CURRENT_USER\\SOFTWARE\\A\\Settings",
                                L"C:\\f\\kept.txt", L"C:\\g"},
                               nullptr),
              heading + L"HKEY_CURRENT_USER\\SOFTWARE\\A\r\n" + reason + L"C:\\f\\\r\n" + reason + L"C:\\g\\\r\n");
    int groups = 0;
    for (const Tweak_Box &box : TWEAK_BOXES)
        groups |= box.group;
    // 0x7F7 is bits 0 to 10 without bit 3 (0x008), so the table fails here when it loses the last
    // box of a group or gains a box with a new bit.
    EXPECT_EQ(groups, 0x7F7);
}

TEST(App_Manager_Texts, AMenuTextIsShownWithoutItsAccessKeyMark)
{
    // A doubled mark stands for one real ampersand and a single one is dropped, even at the end.
    // In "&&&x" the first two give "&" and the third only marks the x, which leaves "&x".
    const std::pair<const wchar_t *, const wchar_t *> cases[] = {
        {L"&Rvw Translate", L"Rvw Translate"}, {L"Save &As", L"Save As"}, {L"Tom && Jerry", L"Tom & Jerry"},
        {L"Ends with &", L"Ends with "},      {L"Plain", L"Plain"},       {L"", L""},
        {L"&&&x", L"&x"},
    };
    for (const auto &one : cases)
        EXPECT_EQ(App_Manager_Texts::Menu_Text_Shown(one.first), one.second) << one.first;
}
