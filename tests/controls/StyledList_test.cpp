// The styled list with its skinned header: shading, selection colours, cell fonts, row
// values, the tick keys, the selected rows and sorting. Writes styled_list.png.
#include <gtest/gtest.h>

#include "CInvalidArgException.h"
#include "CListCtrlStyled.h"
#include "ControlHost.h"
#include "ControlMessages.h"
#include "ImageTarget.h"

namespace {
using TestMessages::Pump;

// The list sits at (10, 10) in a 420 by 240 host shared between tests, so a point of the list is
// 10 further right and down in a picture of the host. Its columns take 120 + 90 + 100 = 310 of its
// 400 pixels, which leaves bare header and row space on the right.
class StyledList : public testing::Test {
protected:
    ControlHost &host = ControlHost::Shared(420, 240, RGB(255, 255, 255));
    CListCtrlStyled list;
    void SetUp() override
    {
        // LVS_SHOWSELALWAYS keeps a selected row drawn as selected although the list never gets
        // the focus here. Without LVS_SINGLESEL several rows can be selected at once, which the
        // selected rows test needs.
        HWND window = host.Child(WC_LISTVIEWW, L"", LVS_REPORT | LVS_SHOWSELALWAYS, CRect(10, 10, 410, 230), 1348);
        ASSERT_TRUE(list.SubclassWindow(window));
        list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
        list.InsertColumn(0, L"Name", LVCFMT_LEFT, 120);
        list.InsertColumn(1, L"A heading far too long for its column", LVCFMT_LEFT, 90);
        list.InsertColumn(2, L"Date", LVCFMT_LEFT, 100);
    }
    // Rows go in from index 0 on, so in a list that already has rows the new ones come before
    // them. The second column gets ten times the row number: "0", "10", "20".
    void Fill(std::initializer_list<const wchar_t *> names)
    {
        int row = 0;
        for (const wchar_t *name : names) {
            list.InsertItem(row, name);
            list.SetItemText(row, 1, std::to_wstring(row * 10).c_str());
            ++row;
        }
    }
    // Reads one column from top to bottom, so that a sort test can compare the whole order at
    // once.
    std::vector<CString> Column(int column)
    {
        std::vector<CString> texts;
        for (int row = 0; row < list.GetItemCount(); ++row)
            texts.push_back(list.GetItemText(row, column));
        return texts;
    }
};
}

TEST_F(StyledList, EvenRowsGreySelectionInItsOwnColoursBoldCells)
{
    Fill({L"alpha", L"beta", L"gamma", L"delta"});
    for (int row = 0; row < 4; ++row) {
        CListCtrlStyled::Cell_Look look = list.Look_Of(*list.Cell(row, 1), false);
        if (row % 2 == 0)
            EXPECT_EQ(look.back, CListCtrlStyled::Even_Row_Colour) << row;
        else
            EXPECT_NE(look.back, CListCtrlStyled::Even_Row_Colour) << row;
    }
    list.SetItemStyle(1, 0, iLS_item::BOLD);
    // Row 2 is an even row on purpose: the selection colour has to win over the grey.
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    host.Refresh();

    ControlHost::Picture picture = host.Take();
    CRect row0, row1, row2;
    list.GetItemRect(0, &row0, LVIR_BOUNDS);
    list.GetItemRect(1, &row1, LVIR_BOUNDS);
    list.GetItemRect(2, &row2, LVIR_BOUNDS);
    int x = 10 + 200;  // inside the third column, away from the text
    // x + 80 is 290 in the picture and 280 in the list. The third column spans 210 to 310 there
    // and its cells are empty, so only background is read.
    EXPECT_EQ(picture.At(x + 80, 10 + row0.top + 2), RGB(0xE7, 0xE7, 0xE7)) << "grey even row";
    EXPECT_EQ(picture.At(x + 80, 10 + row1.top + 2), RGB(255, 255, 255)) << "odd row";
    EXPECT_EQ(picture.At(x + 80, 10 + row2.top + 2), RGB(0x7F, 0xCB, 0xEB)) << "selection background";
    EXPECT_EQ(picture.Count(CRect(10, 10 + row2.top, 410, 10 + row2.bottom), ::GetSysColor(COLOR_HIGHLIGHT)), 0)
        << "no system highlight";
    // The row's own selection colours must not cost it the selected state, which other code reads
    // from the control.
    EXPECT_TRUE(list.GetItemState(2, LVIS_SELECTED) & LVIS_SELECTED) << "still selected after drawing";
    // A null font means that the cell is drawn in the list's font; only a cell with a style of its
    // own holds one.
    EXPECT_EQ(list.Cell(1, 0)->font == nullptr, false) << "the bold cell got its font";
    EXPECT_EQ(list.Cell(1, 1)->font, nullptr) << "its neighbours keep the list's font";
    LOGFONTW bold = {};
    list.Cell(1, 0)->font->GetLogFont(&bold);
    EXPECT_EQ(bold.lfWeight, FW_BOLD);

    // the header strip: 20 high, the rows two pixels below it
    CRect header;
    list.m_header.GetWindowRect(&header);
    EXPECT_EQ(header.Height(), 20);
    // the header asks for 22; Wine's list view starts its rows at the header's height
    EXPECT_GE(row0.top, 20);
    EXPECT_LE(row0.top, 22);
    EXPECT_EQ(picture.At(10, 10 + 5), RGB(150, 150, 150)) << "left edge image at the first column";
    // This point is 396 in the list, past the last column's end at 310.
    EXPECT_EQ(picture.At(10 + 400 - 4, 10 + 5), RGB(236 - 10, 236 - 10, 236 - 10)) << "body behind the last column";
    EXPECT_TRUE(picture.Save(L"styled_list.png"));

    // The mask limits the change to the selected bit; the other states of the row stay as they
    // are.
    list.SetItemState(2, 0, LVIS_SELECTED);
    host.Refresh();
    EXPECT_EQ(host.Take().At(x + 80, 10 + row2.top + 2), RGB(0xE7, 0xE7, 0xE7)) << "grey again once deselected";
}

TEST_F(StyledList, RowValuesArePointerSized)
{
    Fill({L"a", L"b", L"c"});
    // The value needs more than 32 bits: cut to 32 on its way through the list it would come back
    // as 0x56789ABC.
    DWORD_PTR big = 0x0000123456789ABCull;
    // False tells that the row had no value before, not that the call failed: the next line reads
    // the new value back. Row 3 below is inserted with a value, and there the same call gives
    // true.
    EXPECT_FALSE(list.SetItemData(1, big)) << "no user value given at insertion";
    EXPECT_EQ(list.GetItemData(1), big);
    EXPECT_EQ(list.GetItemData(0), 0u);
    // With three rows, 3 is the first index past the end and -1 the last one before the start.
    EXPECT_THROW(list.GetItemData(3), CInvalidArgException);
    EXPECT_THROW(list.SetItemData(-1, 1), CInvalidArgException);

    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = 0;
    list.GetItem(&item);
    EXPECT_EQ(item.lParam, 0) << "no value: lParam 0";
    // The mask goes in and comes out: GetItem takes LVIF_PARAM away for a row without a value, so
    // a caller can tell that from a stored 0.
    EXPECT_FALSE(item.mask & LVIF_PARAM);

    LVITEMW valued = {};
    valued.mask = LVIF_TEXT | LVIF_PARAM;
    valued.iItem = 3;
    valued.pszText = const_cast<wchar_t *>(L"d");
    valued.lParam = static_cast<LPARAM>(big + 1);
    ASSERT_EQ(list.InsertItem(&valued), 3);
    LVFINDINFOW find = {};
    find.flags = LVFI_PARAM;
    find.lParam = static_cast<LPARAM>(big + 1);
    EXPECT_EQ(list.FindItem(&find), 3);
    // The start row itself is left out of the search, so a search from row 3, the last one, finds
    // nothing.
    EXPECT_EQ(list.FindItem(&find, 3), -1) << "searched after the start row";
    EXPECT_TRUE(list.SetItemData(3, big + 2));
    // Filled anew because the earlier GetItem removed LVIF_PARAM from this structure's mask.
    item = {};
    item.mask = LVIF_PARAM;
    item.iItem = 3;
    list.GetItem(&item);
    EXPECT_EQ(static_cast<DWORD_PTR>(item.lParam), big + 2);

    list.DeleteItem(1);
    EXPECT_EQ(list.GetItemCount(), 3);
    // The value moves up with its row: what was row 3 is row 2 once row 1 is gone.
    EXPECT_EQ(list.GetItemData(2), big + 2);
    list.DeleteAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_THROW(list.GetItemData(0), CInvalidArgException);
}

TEST_F(StyledList, ColumnsWidenTicksKeysAndClicks)
{
    list.InsertItem(0, L"a text much wider than one hundred and twenty pixels of column");
    EXPECT_GT(list.GetColumnWidth(0), 120);
    // These six go in ahead of the wide row, so the tick keys below have seven rows to change.
    Fill({L"x", L"y", L"z", L"w", L"v", L"u"});

    // The message is handed over directly because SendMessage would go straight to the window
    // procedure and pass PreTranslateMessage by. Character 1 ticks every row, character 9 below
    // unticks them.
    MSG tick = {list.m_hWnd, WM_CHAR, 1, 0, 0, {}};
    list.PreTranslateMessage(&tick);
    for (int row = 0; row < list.GetItemCount(); ++row)
        EXPECT_TRUE(list.GetCheck(row)) << row;
    MSG untick = {list.m_hWnd, WM_CHAR, 9, 0, 0, {}};
    list.PreTranslateMessage(&untick);
    for (int row = 0; row < list.GetItemCount(); ++row)
        EXPECT_FALSE(list.GetCheck(row)) << row;

    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(5, LVIS_SELECTED, LVIS_SELECTED);
    // The key release makes the list collect its selected rows into m_selectedRows, in row order.
    // The key is not dispatched, so the selection stays at 2 and 5.
    MSG key = {list.m_hWnd, WM_KEYUP, VK_DOWN, 0, 0, {}};
    list.PreTranslateMessage(&key);
    EXPECT_EQ(list.m_selectedRows, (std::vector<int>{2, 5}));

    // Set before the clicks, so that both are counted: the right button reports when pressed, the
    // left one when released.
    host.watched = {WM_LIST_CLICK};
    list.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(30, 30));
    list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(30, 30));
    Pump();
    EXPECT_EQ(host.Count(WM_LIST_CLICK), 2);
}

TEST_F(StyledList, TheTickKeysSetTheDrawnImageWithTheCheckState)
{
    // the list draws a row's tick by its image alone: a key must never leave the two apart
    Fill({L"x", L"y", L"z", L"w"});
    // The first key meets a mixture: rows 0 and 2 ticked, row 1 unticked and row 3 never set.
    list.SetTicked(0, true);
    list.SetTicked(1, false);
    list.SetTicked(2, true);
    auto image_of = [this](int row) {
        LVITEMW item = {};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        // The call names the base class to read the image the control itself holds, not what the
        // styled list's own GetItem makes of it.
        list.CListCtrl::GetItem(&item);
        return item.iImage;
    };
    struct Case {
        WPARAM key;
        bool ticked;
        int image;
    } cases[] = {{1, true, 0}, {9, false, 1}, {1, true, 0}};
    for (const Case &c : cases) {
        MSG key = {list.m_hWnd, WM_CHAR, c.key, 0, 0, {}};
        list.PreTranslateMessage(&key);
        for (int row = 0; row < list.GetItemCount(); ++row) {
            EXPECT_EQ(list.GetCheck(row), c.ticked) << c.key << " " << row;
            EXPECT_EQ(image_of(row), c.image) << c.key << " " << row;
            EXPECT_EQ(list.IsTicked(row), c.ticked) << c.key << " " << row;
        }
    }
    // a row checked but drawn unticked does not count as ticked, nor the other way round
    list.SetCheck(1, false);
    EXPECT_FALSE(list.IsTicked(1));
    // SetTicked turns off both the check state and the image; SetCheck then brings back the check
    // state alone. IsTicked needs both to agree.
    list.SetTicked(2, false);
    list.SetCheck(2, true);
    EXPECT_FALSE(list.IsTicked(2));
}

TEST_F(StyledList, SortsByTextNumberOrDateAndKeepsTheStyles)
{
    struct Case {
        bool numeric, ascending, date;
        const wchar_t *a, *b;
        // Descending turns the sign round. As numbers 10 comes after 9, and "7" equals "7 x". A
        // date comparison gives 0 when ascending; when descending the later date comes first and
        // an empty text last. The date flag also beats the numeric one: "1.2.10" against
        // "01.02.2010" would be 0 by number and -1 by text, but gives 1.
        int result;
    } comparisons[] = {
        {false, true, false, L"b", L"A", 1},     {false, false, false, L"b", L"A", -1},
        {true, true, false, L"10", L"9", 1},     {true, false, false, L"10", L"9", -1},
        {true, true, false, L"7", L"7 x", 0},    {false, true, true, L"01.02.2010", L"15.01.2011", 0},
        {false, false, true, L"01.02.2010", L"15.01.2011", 1}, {false, false, true, L"03.02.2010", L"01.02.2010", -1},
        {false, false, true, L"", L"01.02.2010", 1}, {true, false, true, L"1.2.10", L"01.02.2010", 1},
    };
    for (const Case &one : comparisons) {
        CSortClass::CSortItem a, b;
        a.text = one.a;
        b.text = one.b;
        // Compare works on items that already hold both forms. wcstol stops at the first character
        // that is no digit, so "7 x" gives 7 and an empty text 0.
        a.number = wcstol(one.a, nullptr, 10);
        b.number = wcstol(one.b, nullptr, 10);
        EXPECT_EQ(CSortClass::Compare(a, b, one.numeric, one.ascending, one.date), one.result) << one.a << " " << one.b;
    }

    Fill({L"b", L"A", L"c"});
    list.SetItemStyle(0, 0, iLS_item::BOLD | iLS_item::TEXT_COLOUR, false);
    // The pointer is kept to show after the sort that the very same style object moved with "b"
    // from row 0 to row 1, not a copy.
    iLS_item *styled = list.Cell(0, 0);
    {
        // The second argument is the column to sort by. The block ends the sorter before the list
        // is read.
        CSortClass sorter(&list, 0, 0);
        sorter.Sort(true, false);
    }
    EXPECT_EQ(Column(0), (std::vector<CString>{L"A", L"b", L"c"}));
    EXPECT_EQ(list.Cell(1, 0), styled) << "the row's style came back with it";
    {
        CSortClass sorter(&list, 0, 0);
        sorter.Sort(false, false);
    }
    EXPECT_EQ(Column(0), (std::vector<CString>{L"c", L"b", L"A"}));

    list.DeleteAllItems();
    const wchar_t *dates[] = {L"01.02.2010", L"15.01.2011", L"03.02.2010"};
    for (int row = 0; row < 3; ++row) {
        list.InsertItem(row, L"x");
        list.SetItemText(row, 2, dates[row]);
    }
    {
        // Ascending dates all compare as equal, so this sort has to leave the rows in the order of
        // their insertion.
        CSortClass sorter(&list, 2, 0);
        sorter.Sort(true, true);
    }
    EXPECT_EQ(Column(2), (std::vector<CString>{L"01.02.2010", L"15.01.2011", L"03.02.2010"})) << "unchanged";
    {
        CSortClass sorter(&list, 2, 0);
        sorter.Sort(false, true);
    }
    EXPECT_EQ(Column(2), (std::vector<CString>{L"15.01.2011", L"03.02.2010", L"01.02.2010"}));
}
