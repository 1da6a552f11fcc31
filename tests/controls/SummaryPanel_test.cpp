// The scan summary panel: its line format and layouts as tables, then the panel itself
// with its sections, lines, counts and language pictures. Writes summary_panel.png.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "AsLanguage_Manager.h"
#include "Test_Language.h"
#include "ControlHost.h"
#include "ControlMessages.h"
#include "ImageTarget.h"
#include "ScanPointsReport.h"

namespace {
using TestMessages::Pump;

// the dark pixels of a header's title, from the header's top left corner: the part between
// the arrow and the badge
std::set<std::pair<int, int>> Title_Ink(const ControlHost::Picture &picture, CPoint header)
{
    // Points are kept relative to the header's corner, so titles can be compared as shapes
    // wherever their headers stand.
    std::set<std::pair<int, int>> ink;
    for (int y = 2; y < 26; ++y)
        for (int x = 22; x < 400; ++x) {
            COLORREF colour = picture.At(header.x + x, header.y + y);
            // All three channels must be dark, so coloured pixels with one bright channel, such as
            // the badge's orange, are not taken for ink.
            if (GetRValue(colour) < 120 && GetGValue(colour) < 120 && GetBValue(colour) < 120)
                ink.insert({x, y});
        }
    return ink;
}
}

TEST(SummaryLayout, LineFormatAndLayouts)
{
    struct Case {
        const wchar_t *text, *label;
        // G gives 0, Y gives 1 and R gives 2. Any other letter, or none, also counts as 2.
        int state;
        // The right text is what follows the second #. With only one # it is the whole line, as in
        // "A#G", and with none it is empty.
        const wchar_t *right;
    } cases[] = {
        {L"Fonts", L"Fonts", 2, L""},
        {L"A#G", L"A", 0, L"A#G"},
        {L"A#Y#3 problems", L"A", 1, L"3 problems"},
        {L"A#R#x", L"A", 2, L"x"},
        {L"A#Q#y", L"A", 2, L"y"},
        {L"A#", L"A", 2, L"A#"},
    };
    for (const Case &one : cases) {
        auto parsed = CCustomListBox::Parse(one.text);
        EXPECT_EQ(parsed.label, one.label) << one.text;
        EXPECT_EQ(parsed.entry.state, one.state) << one.text;
        EXPECT_EQ(parsed.entry.right, one.right) << one.text;
    }
    struct Layout_Case {
        int open;
        // For headers 28 high and lists 84 high: closed headers stand 30 apart, and an open list
        // pushes the later ones down by 84, so with section 1 open header 2 is at 30 + 84 = 114.
        // The list starts one pixel below its header, 0 + 28 + 1 = 29; -1 means that no list
        // shows.
        int h1, h2, h3, list;
    } layouts[] = {{0, 0, 30, 60, -1}, {1, 0, 114, 144, 29}, {2, 0, 30, 144, 59}, {3, 0, 30, 60, 89}};
    for (const Layout_Case &one : layouts) {
        auto layout = ScanPointsReport::Layout_Of(one.open, 28, 84);
        EXPECT_EQ(layout.header[0], one.h1) << one.open;
        EXPECT_EQ(layout.header[1], one.h2) << one.open;
        EXPECT_EQ(layout.header[2], one.h3) << one.open;
        EXPECT_EQ(layout.list_y, one.list) << one.open;
    }
}

// The panel is given the address of the language, so the language is declared first: members end
// in reverse order, and it outlives the panel. The panel stands at (10, 40) in the host, which is
// the offset of every picture coordinate below.
class SummaryPanel : public testing::Test {
protected:
    ControlHost &host = ControlHost::Shared(500, 240, RGB(255, 255, 255));
    Test_Language language{AsLanguage_Manager::LANGUAGE_ENGLISH};
    ScanPointsReport panel{&language};
    void SetUp() override
    {
        // The rectangle is only 190 wide; the panel widens itself to its headers, as the first
        // test checks.
        ASSERT_TRUE(panel.Create(L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(10, 40, 200, 213), &host, 9999));
    }
    // Gives a child's place in the panel's own coordinates, the ones Layout_Of calculates in.
    CRect Place(CWnd &window)
    {
        CRect rect;
        window.GetWindowRect(&rect);
        panel.ScreenToClient(&rect);
        return rect;
    }
    // A header reacts to the release of the button; Pump then lets messages still in the queue
    // arrive before the test looks.
    void Toggle(InteractiveArrow &header)
    {
        header.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        Pump();
    }
};

TEST_F(SummaryPanel, SectionsOpenOneAtATime)
{
    CRect whole;
    panel.GetWindowRect(&whole);
    EXPECT_EQ(whole.Width(), 466) << "as wide as its headers";
    EXPECT_EQ(panel.Current_Section(), 3);
    EXPECT_FALSE(panel.m_header3.IsClosed());
    EXPECT_TRUE(panel.m_list3.IsWindowVisible());
    // Section 3 is open from the start: its header is at 60, so its list begins at 60 + 28 + 1 =
    // 89.
    EXPECT_EQ(Place(panel.m_list3).top, 89);

    Toggle(panel.m_header1);
    EXPECT_FALSE(panel.m_header1.IsClosed());
    EXPECT_TRUE(panel.m_header3.IsClosed()) << "opening one closes the others";
    EXPECT_TRUE(panel.m_list1.IsWindowVisible());
    EXPECT_FALSE(panel.m_list3.IsWindowVisible());
    EXPECT_EQ(Place(panel.m_header2).top, 114);
    Toggle(panel.m_header1);
    EXPECT_TRUE(panel.m_header1.IsClosed());
    EXPECT_FALSE(panel.m_list1.IsWindowVisible()) << "clicking the open header closes every section";
    EXPECT_EQ(Place(panel.m_header2).top, 30);

    panel.SendMessage(WM_ARROW_TOGGLE, 4, 0);
    // Section 1 was closed again by the second click, yet it is still the current one.
    // Current_Section names the section last chosen; whether it is open is for IsClosed to tell.
    EXPECT_EQ(panel.Current_Section(), 1) << "another id changes nothing";
    panel.OpenSection(2);
    EXPECT_TRUE(panel.m_list2.IsWindowVisible());
    EXPECT_EQ(Place(panel.m_list2).top, 59);
}

TEST_F(SummaryPanel, LinesCountsAndLanguages)
{
    // The whole text is what makes a line a repeat, across all sections: the second call adds
    // nothing, nor does the third, although it goes to another section.
    panel.AddSection1Line(L"Fonts#G#0 problem");
    panel.AddSection1Line(L"Fonts#G#0 problem");
    panel.AddSection2Line(L"Fonts#G#0 problem");
    EXPECT_EQ(panel.m_list1.GetCount(), 1);
    EXPECT_EQ(panel.m_list2.GetCount(), 0) << "a text already added anywhere is ignored";
    // This is a new text, so it is not ignored, but its label is known: the entry goes from state
    // 0 to 2 instead of a second line appearing.
    panel.AddSection1Line(L"Fonts#R#4 problems");
    EXPECT_EQ(panel.m_list1.GetCount(), 1) << "the same label is updated in place";
    EXPECT_EQ(panel.m_list1.Entries().at(L"Fonts").state, 2);
    EXPECT_EQ(panel.m_list1.Entries().at(L"Fonts").right, L"4 problems");
    panel.AddSection1Line(L"Shared DLLs#Y#1 problem");
    // The badge shows the number it is given, not the number of lines: 5 here, with two lines in
    // the list.
    panel.SetSection1Count(5);
    EXPECT_EQ(panel.m_header1.GetCount(), 5);
    // The list has to be visible for the click and the picture below.
    panel.OpenSection(1);

    // a click in the list selects nothing
    panel.m_list1.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
    panel.m_list1.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(20, 5));
    // A single selection list box would answer LB_ERR to this message, so 0 also shows that the
    // list allows several.
    EXPECT_EQ(panel.m_list1.SendMessage(LB_GETSELCOUNT), 0);

    panel.Set_Language(1);
    host.Refresh();
    ControlHost::Picture picture = host.Take();
    int badge = 0;
    // Looks through the right end of the first header, 28 rows high, for pixels near the badge's
    // orange. The wide tolerance takes in the smoothed edges of the digit.
    for (int y = 40; y < 40 + 28; ++y)
        for (int x = 10 + 406; x < 10 + 440; ++x)
            badge += Near(picture.At(x, y), RGB(255, 85, 0), 60) ? 1 : 0;
    EXPECT_GT(badge, 3) << "the count in its badge";
    // the lines in the order the sorted list put them: each bullet in its state's colour
    COLORREF first = picture.At(10 + 12, 40 + 29 + 14), second = picture.At(10 + 12, 40 + 29 + 20 + 14);
    // Lines are 20 high, so the second bullet is 20 below the first. "Shared DLLs" has state 1 and
    // amber, "Fonts" state 2 and red; either may be on top, but both colours must be there.
    EXPECT_TRUE((first == RGB(240, 170, 0) && second == RGB(220, 40, 20)) ||
                (first == RGB(220, 40, 20) && second == RGB(240, 170, 0)));
    // A minimum of ink makes sure that a title was drawn at all; otherwise the comparison with the
    // French one below could pass against an empty header.
    EXPECT_GT(Title_Ink(picture, CPoint(10, 40)).size(), 40u) << "English: the first section's title";
    EXPECT_TRUE(picture.Save(L"summary_panel.png"));

    // language 2: the French pictures carry another title
    panel.Set_Language(2);
    host.Refresh();
    EXPECT_NE(Title_Ink(host.Take(), CPoint(10, 40)), Title_Ink(picture, CPoint(10, 40)));
    panel.Set_Language(7);
    EXPECT_EQ(panel.Current_Section(), 1) << "an unknown language keeps the pictures and the layout";
    EXPECT_TRUE(panel.m_list1.IsWindowVisible());

    // Clear also forgets which texts were added. If it only emptied the lists, the line below
    // would be ignored as a repeat.
    panel.Clear();
    EXPECT_EQ(panel.m_list1.GetCount(), 0);
    panel.AddSection1Line(L"Fonts#G#0 problem");
    EXPECT_EQ(panel.m_list1.GetCount(), 1) << "after Clear the same text can come again";
    panel.ResetCounts();
    EXPECT_EQ(panel.m_header1.GetCount(), 0);
}

TEST_F(SummaryPanel, EveryHeaderCarriesItsOwnTitleInEveryLanguage)
{
    // header n's picture at the top of the panel, in each language: twelve titles, none
    // missing, no two alike
    std::vector<std::set<std::pair<int, int>>> titles;
    for (int number = AsLanguage_Manager::LANGUAGE_ENGLISH; number <= AsLanguage_Manager::LANGUAGE_ITALIAN; ++number) {
        panel.Set_Language(number);
        InteractiveArrow *headers[] = {&panel.m_header1, &panel.m_header2, &panel.m_header3};
        for (InteractiveArrow *header : headers) {
            // Each header is moved to the same corner, so the others are hidden to keep their
            // titles out of its ink.
            for (InteractiveArrow *other : headers)
                other->ShowWindow(other == header ? SW_SHOW : SW_HIDE);
            ::SetWindowPos(header->m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            host.Refresh();
            ControlHost::Picture picture = host.Take();
            titles.push_back(Title_Ink(picture, CPoint(10, 40)));
            // The number in the message runs on over all languages, from 1 for the first header of
            // the first language.
            EXPECT_GT(titles.back().size(), 40u) << "language " << number << ", header " << titles.size();
            if (header == &panel.m_header1)
                picture.Save((L"summary_titles_" + std::to_wstring(number) + L".png").c_str());
        }
        for (InteractiveArrow *header : headers)
            header->ShowWindow(SW_SHOW);
        // Choosing a section lays the panel out again after the headers were all moved to the top.
        panel.OpenSection(1);
    }
    // Compares each pair once. The numbers in the message count from 0, three to a language: 4 is
    // the second header of the second language.
    for (size_t one = 0; one < titles.size(); ++one)
        for (size_t other = one + 1; other < titles.size(); ++other)
            EXPECT_NE(titles[one], titles[other]) << "headers " << one << " and " << other;
}
