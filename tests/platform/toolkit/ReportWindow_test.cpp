// The report control in a dialog from a template: clicks on check boxes and tree marks,
// the notifications the parent gets, items that draw themselves, and a model filled by a
// worker thread while the window paints. Writes report.png of the dialog beside the test.
#include <gtest/gtest.h>
#include "TestMessages.h"

#include "CXTPReportControl.h"
#include "CXTPReportRecordItemPreview.h"
#include "Framework.h"
#include "TestPaths.h"
#include "TestPictures.h"
#include "TestResources.h"
#include "resource.h"

#include <gdiplus.h>

#include <atomic>
#include <thread>

namespace {
using TestMessages::Pump;

// Counts its paints and presses so that the test can tell whether the control passed them on to
// the item. The paint counter is the test's own int, held by pointer, and must outlast the last
// paint.
class CountingPreview : public CXTPReportRecordItemPreview {
public:
    explicit CountingPreview(int *counter) : m_counter(counter) {}
    void OnDrawCaption(XTP_REPORTRECORDITEM_DRAWARGS *args, XTP_REPORTRECORDITEM_METRICS *metrics) override
    {
        ++*m_counter;
        // The fill comes before the base class draws, or it would cover what the base class puts
        // in the cell.
        args->pDC->FillSolidRect(&args->rcItem, RGB(250, 200, 0));
        CXTPReportRecordItemPreview::OnDrawCaption(args, metrics);
    }
    bool OnLButtonDown(XTP_REPORTRECORDITEM_CLICKARGS *) override
    {
        ++pressed;
        return true;
    }
    bool OnLButtonUp(XTP_REPORTRECORDITEM_CLICKARGS *) override
    {
        ++released;
        return true;
    }
    int pressed = 0, released = 0;

private:
    int *m_counter;
};

// One notification as it arrived. The check state is copied at that moment, because the item can
// change afterwards and the test wants to know what the parent could see then.
struct Notice {
    UINT code;
    CXTPReportRow *row;
    CXTPReportRecordItem *item;
    bool checkedThen;
};

// The parent of the control, keeping the notifications in the order they come. The report has no
// window until Create has run the first data exchange, where DDX_Control attaches it to the
// template's control; calls that need its handle must wait for that.
class ReportDialog : public CDialog {
public:
    ReportDialog() : CDialog(IDD_FRAMEWORK_TEST) {}
    CXTPReportControl report;
    std::vector<Notice> notices;

    void DoDataExchange(CDataExchange *exchange) override { DDX_Control(exchange, IDC_TEST_REPORT, report); }
    void On_Click(NMHDR *header, LRESULT *) { Record(header); }
    void On_Double_Click(NMHDR *header, LRESULT *) { Record(header); }

private:
    void Record(NMHDR *header)
    {
        // The header is the first part of the report's larger structure, which is what allows the
        // cast. A notice without an item is recorded as unchecked.
        auto *notify = reinterpret_cast<XTP_NM_REPORTRECORDITEM *>(header);
        notices.push_back({header->code, notify->pRow, notify->pItem, notify->pItem && notify->pItem->IsChecked()});
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ReportDialog, CDialog)
    ON_NOTIFY(NM_CLICK, IDC_TEST_REPORT, On_Click)
    ON_NOTIFY(NM_DBLCLK, IDC_TEST_REPORT, On_Double_Click)
END_MESSAGE_MAP()

// the client y of the middle of a row
int Row_Y(CXTPReportControl &report, int index)
{
    // Looks down the pixel column x = 1 for the first hit on the row, then walks on to its last
    // pixel. A row covering y 20 to 37 gives 28. A row that is not on show gives -1, which callers
    // should check before clicking there.
    for (int y = 0; y < 400; ++y) {
        CXTPReportRow *row;
        CXTPReportColumn *column;
        CXTPReportRecordItem *item;
        if (report.HitTest(CPoint(1, y), &row, &column, &item) && row->GetIndex() == index) {
            int top = y;
            while (report.HitTest(CPoint(1, y + 1), &row, &column, &item) && row->GetIndex() == index)
                ++y;
            return (top + y) / 2;
        }
    }
    return -1;
}

void Click(CWnd &window, int x, int y)
{
    // Sent rather than posted, so the control has dealt with both messages when this returns and
    // the notices can be read without pumping. The real cursor is not moved.
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    window.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}
}

TEST(ReportWindow, ChecksTreeMarksAndNotificationsFromATemplate)
{
    ReportDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_FRAMEWORK_TEST)) << "the template holds an XTPReport control";
    CXTPReportControl &report = dialog.report;
    ASSERT_NE(report.m_hWnd, nullptr);
    report.MoveWindow(0, 0, 320, 160);
    // The fixed widths put the first column at x 0 to 149 and the second at 150 to 249. The clicks
    // below at 8, 38, 100 and 200 depend on that.
    report.AddColumn(new CXTPReportColumn(0, L"Item", 150, false))->SetTreeColumn(true);
    report.AddColumn(new CXTPReportColumn(1, L"State", 100, false));

    int drawn = 0;
    CXTPReportRecord *category = report.AddRecord(new CXTPReportRecord);
    auto *name = new CXTPReportRecordItemText(L"Font Entries");
    name->SetBold();
    category->AddItem(name);
    auto *state = new CountingPreview(&drawn);
    category->AddItem(state);
    CXTPReportRecord *problem = category->GetChilds()->Add(new CXTPReportRecord);
    auto *check = new CXTPReportRecordItemText(L"arial.ttf");
    check->HasCheckbox(true);
    check->SetChecked(true);
    problem->AddItem(check);
    problem->AddItem(new CXTPReportRecordItemText(L"HKLM\\Fonts"));
    report.Populate();
    ASSERT_EQ(report.GetRowCount(), 1);

    dialog.ShowWindow(SW_SHOW);
    report.UpdateWindow();
    Pump();
    // The category is the only row, as its child is still collapsed, so the one paint reaches this
    // item once. A second paint during start-up would fail here too.
    EXPECT_EQ(drawn, 1) << "the program's item drew its one visible cell";

    // the tree mark of the category opens it
    int y0 = Row_Y(report, 0);
    ASSERT_GT(y0, 0);
    // 8 is the middle of the 16 pixels that the tree mark takes at depth 0.
    Click(report, 8, y0);
    ASSERT_EQ(report.GetRowCount(), 2);
    EXPECT_EQ(report.GetRowAt(1)->GetRecord(), problem);
    EXPECT_EQ(report.GetRowAt(1)->GetTreeDepth(), 1);

    // the check box of the problem row sits after its indent and the mark's place
    dialog.notices.clear();
    // Can only be measured now, because the row did not exist before the category was opened.
    int y1 = Row_Y(report, 1);
    // 16 pixels of indent for depth 1 and 16 for the mark make 32, and 6 more land inside the box,
    // at x 38.
    Click(report, 2 * 16 + 6, y1);
    EXPECT_FALSE(check->IsChecked());
    ASSERT_EQ(dialog.notices.size(), 1u);
    EXPECT_EQ(dialog.notices[0].code, static_cast<UINT>(NM_CLICK));
    EXPECT_EQ(dialog.notices[0].row, report.GetRowAt(1));
    EXPECT_EQ(dialog.notices[0].item, check);
    EXPECT_FALSE(dialog.notices[0].checkedThen) << "toggled before the parent hears of it";

    // a click on the text leaves the box alone
    Click(report, 100, y1);
    EXPECT_FALSE(check->IsChecked());
    // The parent hears of this click as well, although nothing was toggled.
    EXPECT_EQ(dialog.notices.size(), 2u);

    // a double click names the row and item
    report.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(200, y1));
    ASSERT_EQ(dialog.notices.size(), 3u);
    EXPECT_EQ(dialog.notices[2].code, static_cast<UINT>(NM_DBLCLK));
    // x 200 falls in the second column, hence the item with index 1.
    EXPECT_EQ(dialog.notices[2].item->GetIndex(), 1);

    // the items' own press handling
    Click(report, 200, y0);
    EXPECT_EQ(state->pressed, 1);
    EXPECT_EQ(state->released, 1);

    report.Invalidate();
    report.UpdateWindow();
    Pump();
    // Only a lower bound, since opening the category and the clicks may have caused paints of
    // their own.
    EXPECT_GE(drawn, 2);
    // a picture of the dialog for a person to look at
    EXPECT_TRUE(TestPictures::Save_Client(dialog.m_hWnd, TestPaths::Executable_Folder() + L"\\report.png"));
    dialog.DestroyWindow();
}

TEST(ReportWindow, WorkerFillsTheModelWhileTheWindowPaints)
{
    ReportDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_FRAMEWORK_TEST));
    CXTPReportControl &report = dialog.report;
    report.AddColumn(new CXTPReportColumn(0, L"Name", 150));
    dialog.ShowWindow(SW_SHOW);

    std::atomic<bool> done(false);
    std::thread worker([&] {
        for (int index = 0; index < 300; ++index) {
            CXTPReportRecord *record = report.AddRecord(new CXTPReportRecord);
            record->AddItem(new CXTPReportRecordItemText(L"program"));
            record->GetChilds()->Add(new CXTPReportRecord)->AddItem(new CXTPReportRecordItemText(L"detail"));
            // Populates at 0, 25 and so on up to 275, so the window keeps getting new rows to
            // paint while records are still being added.
            if (index % 25 == 0) {
                report.Populate();
                // 150 is a multiple of 25, so this branch is reached, once. The first record goes
                // right after a Populate has made a row for it, while the other thread may be
                // painting.
                if (index == 150)
                    report.GetRecords()->RemoveAt(0);
            }
        }
        report.Populate();
        done = true;
    });
    // Keeps painting and handling messages until the worker has finished its last Populate. A
    // message sent to the window from the worker is answered only while this thread pumps, so
    // joining before the flag is set could leave both threads waiting. The wait of at most 5 ms
    // keeps the loop from spinning.
    while (!done) {
        report.Invalidate();
        Pump();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    worker.join();
    Pump();
    // 300 added and one removed. The row count is the same because the records stay collapsed and
    // their "detail" children add no rows.
    EXPECT_EQ(report.GetRecords()->GetCount(), 299);
    EXPECT_EQ(report.GetRowCount(), 299);
    dialog.DestroyWindow();
}

namespace {
// the first and last client y that a row covers at x = 1
std::pair<int, int> Row_Extent(CXTPReportControl &report, int index)
{
    // Goes through all 400 positions and keeps the first and the last hit. Both ends belong to the
    // row, so its height is last - first + 1: 20 to 37 is 18 pixels. A row that is not on show
    // gives -1 for both.
    int first = -1, last = -1;
    for (int y = 0; y < 400; ++y) {
        CXTPReportRow *row;
        CXTPReportColumn *column;
        CXTPReportRecordItem *item;
        if (report.HitTest(CPoint(1, y), &row, &column, &item) && row->GetIndex() == index) {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    return {first, last};
}
}

TEST(ReportWindow, ARowIsAsTallAsTheLinesOfItsTexts)
{
    ReportDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_FRAMEWORK_TEST));
    CXTPReportControl &report = dialog.report;
    report.MoveWindow(0, 0, 320, 200);
    report.AddColumn(new CXTPReportColumn(0, L"Program", 120, false));
    report.AddColumn(new CXTPReportColumn(1, L"Details", 180, false));
    // One, three, two and one lines. The second row breaks its lines with CR LF and the third with
    // a bare LF, and either must count as a single break.
    const wchar_t *texts[][2] = {
        {L"Notepad", L"one line"},
        {L"Editor", L"Publisher: Quillmark\r\nVersion: 2.0.1\r\nSize: 12 MB"},
        {L"Viewer", L"Publisher: Quillmark\nVersion: 1.0"},
        {L"Player", L"one line"},
    };
    for (const auto &row : texts) {
        CXTPReportRecord *record = report.AddRecord(new CXTPReportRecord);
        record->AddItem(new CXTPReportRecordItemText(row[0]));
        record->AddItem(new CXTPReportRecordItemText(row[1]));
    }
    report.Populate();
    dialog.ShowWindow(SW_SHOW);
    report.UpdateWindow();
    Pump();

    std::pair<int, int> rows[4];
    for (int index = 0; index < 4; ++index) {
        rows[index] = Row_Extent(report, index);
        ASSERT_GE(rows[index].first, 0) << index;
        if (index > 0) {
            // No gap and no overlap: each row starts on the pixel after the previous one ends.
            EXPECT_EQ(rows[index].first, rows[index - 1].second + 1) << "rows follow each other";
        }
    }
    int single = rows[0].second - rows[0].first + 1;
    int triple = rows[1].second - rows[1].first + 1;
    int twice = rows[2].second - rows[2].first + 1;
    EXPECT_EQ(rows[3].second - rows[3].first + 1, single);
    // The height of a line is taken from the difference of two rows, because a single row may hold
    // padding besides its text. With heights of 18, 31 and 44 the line is 13, and 18 + 13 gives 31
    // again.
    int line = triple - twice;
    EXPECT_GT(line, 0);
    EXPECT_EQ(twice, single + line) << "each further line adds one line's height";

    // a click on the third line of the tall row is a click on that row
    dialog.notices.clear();
    // Two pixels above the row's last one, far below where a row of single height would have
    // ended.
    Click(report, 200, rows[1].second - 2);
    ASSERT_EQ(dialog.notices.size(), 1u);
    EXPECT_EQ(dialog.notices[0].row, report.GetRowAt(1));
    EXPECT_TRUE(TestPictures::Save_Client(dialog.m_hWnd, TestPaths::Executable_Folder() + L"\\report_lines.png"));
    dialog.DestroyWindow();
}

TEST(ReportWindow, ScrollingReachesTheLastRowAndStopsThere)
{
    struct Case {
        const wchar_t *details;
        int rows;
    };
    // Both sets are taller than the 200 pixel window. The second has fewer but taller rows, so an
    // end position worked out from the height of a single line would be wrong for it.
    const Case cases[] = {
        {L"one line", 30},
        {L"Publisher: Quillmark\r\nVersion: 2.0.1\r\nSize: 12 MB", 12},  // rows of three lines
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(testing::Message() << test.rows << " rows");
        ReportDialog dialog;
        ASSERT_TRUE(dialog.Create(IDD_FRAMEWORK_TEST));
        CXTPReportControl &report = dialog.report;
        report.MoveWindow(0, 0, 320, 200);
        report.AddColumn(new CXTPReportColumn(0, L"Program", 120, false));
        report.AddColumn(new CXTPReportColumn(1, L"Details", 180, false));
        for (int index = 0; index < test.rows; ++index) {
            CXTPReportRecord *record = report.AddRecord(new CXTPReportRecord);
            record->AddItem(new CXTPReportRecordItemText(L"Program"));
            record->AddItem(new CXTPReportRecordItemText(test.details));
        }
        report.Populate();
        dialog.ShowWindow(SW_SHOW);
        Pump();
        CRect client;
        report.GetClientRect(&client);
        // Sends one scroll command and returns the position it led to. Positions count rows and
        // not pixels: the position is the index of the row at the top.
        auto scroll = [&](UINT code) {
            report.SendMessage(WM_VSCROLL, MAKEWPARAM(code, 0), 0);
            return ::GetScrollPos(report.m_hWnd, SB_VERT);
        };

        // Serves as the reference below: the later commands must not get past this position.
        const int bottom = scroll(SB_BOTTOM);
        EXPECT_GT(bottom, 0);
        std::pair<int, int> last = Row_Extent(report, test.rows - 1);
        EXPECT_GE(last.first, 0);
        EXPECT_LT(last.second, client.Height()) << "the last row shows whole at the end";
        // With row `bottom` at the top, the one before it must have no pixel on show.
        std::pair<int, int> before = Row_Extent(report, bottom - 1);
        EXPECT_EQ(before.first, -1) << "the row above the top is not shown";
        // and no further than that
        EXPECT_EQ(scroll(SB_LINEDOWN), bottom);
        EXPECT_EQ(scroll(SB_PAGEDOWN), bottom);
        // The wheel distance is signed and sits in the high word; the cast keeps its bits, so -120
        // travels as 0xFF88. A negative distance scrolls down.
        report.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
        EXPECT_EQ(::GetScrollPos(report.m_hWnd, SB_VERT), bottom);

        EXPECT_EQ(scroll(SB_TOP), 0);
        EXPECT_EQ(scroll(SB_LINEUP), 0);
        EXPECT_EQ(scroll(SB_PAGEUP), 0);
        // One line means one whole row, however many lines of text the row has.
        EXPECT_EQ(scroll(SB_LINEDOWN), 1);
        EXPECT_EQ(Row_Extent(report, 0).first, -1) << "the first row went up";
        dialog.DestroyWindow();
    }
}

TEST(ReportWindow, AutoSizedColumnsShareTheRoomTheOthersLeave)
{
    ReportDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_FRAMEWORK_TEST));
    CXTPReportControl &report = dialog.report;
    report.MoveWindow(0, 0, 320, 200);
    report.AddColumn(new CXTPReportColumn(0, L"Fixed", 50, false));
    report.AddColumn(new CXTPReportColumn(1, L"Narrow", 100, true));
    report.AddColumn(new CXTPReportColumn(2, L"Wide", 300, true));
    CRect client;
    report.GetClientRect(&client);
    CRect cells[3];
    // Steps from column to column: each call fills in the rectangle of the column at x, and its
    // right edge is the x for the next call. That also shows that the columns touch and stand in
    // order.
    for (int index = 0, x = 0; index < 3; ++index) {
        ASSERT_EQ(report.Column_At(x, &cells[index]), report.GetColumn(index)) << index;
        x = cells[index].right;
    }
    EXPECT_EQ(cells[0].Width(), 50);
    EXPECT_EQ(cells[2].right, client.Width()) << "together they fill the width";
    // The fixed column takes its 50 pixels first, and the others share the rest in the ratio of
    // their given widths, 100 to 300. For a client width of 316 that leaves 266, so about 66 and
    // 199; the tolerance of 1 allows for rounding.
    int room = client.Width() - 50;
    EXPECT_NEAR(cells[1].Width(), room / 4, 1);
    EXPECT_NEAR(cells[2].Width(), room * 3 / 4, 1);
    dialog.DestroyWindow();
}
