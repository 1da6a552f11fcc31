// The report control's model without a window: records, children, items, checks and
// the rows that Populate makes of them.
#include <gtest/gtest.h>

#include "CXTPReportControl.h"
#include "CXTPReportRecordItemText.h"

#include <string>
#include <vector>

namespace {
// A record with one text item at index 0, the shape that Shown relies on. The callers pass it
// straight to AddRecord or to a child list and never delete it themselves.
CXTPReportRecord *Row_Of(const wchar_t *text)
{
    CXTPReportRecord *record = new CXTPReportRecord;
    record->AddItem(new CXTPReportRecordItemText(text));
    return record;
}

// Lists the rows from top to bottom as text, with one > for each level of depth: a.ttf at depth 1
// reads ">a.ttf". The cast of item 0 is unchecked, so it holds only for records whose first item
// is a text item.
std::vector<std::wstring> Shown(CXTPReportControl &report)
{
    std::vector<std::wstring> rows;
    for (int index = 0; index < report.GetRowCount(); ++index) {
        CXTPReportRow *row = report.GetRowAt(index);
        auto *item = static_cast<CXTPReportRecordItemText *>(row->GetRecord()->GetItem(0));
        rows.push_back(std::wstring(row->GetTreeDepth(), L'>') + item->GetValue().GetString());
    }
    return rows;
}
}

TEST(ReportModel, RecordsItemsAndChildren)
{
    CXTPReportControl report;
    EXPECT_EQ(report.GetRecords()->GetCount(), 0);
    CXTPReportRecord *record = report.AddRecord(new CXTPReportRecord);
    auto *first = new CXTPReportRecordItemText(L"first");
    auto *second = new CXTPReportRecordItemText(L"second");
    record->AddItem(first);
    record->AddItem(second);
    EXPECT_EQ(record->GetItemCount(), 2);
    EXPECT_EQ(record->GetItem(1), second);
    EXPECT_EQ(second->GetIndex(), 1);
    // An index one past the end gives null, for items here and for records below, so callers can
    // probe without asking for the count first.
    EXPECT_EQ(record->GetItem(2), nullptr);
    EXPECT_EQ(report.GetRecords()->GetAt(0), record);
    EXPECT_EQ(report.GetRecords()->GetAt(1), nullptr);

    EXPECT_FALSE(record->HasChildren());
    CXTPReportRecords *children = record->GetChilds();
    ASSERT_NE(children, nullptr);
    EXPECT_EQ(record->GetChilds(), children) << "made once, on first request";
    // Asking for the child list creates it, and an empty list must not make the record count as a
    // parent.
    EXPECT_FALSE(record->HasChildren());
    children->Add(Row_Of(L"child"));
    EXPECT_TRUE(record->HasChildren());
    EXPECT_EQ(children->GetAt(0)->GetParentRecord(), record);

    // the item value is pointer-wide and comes back unchanged
    const DWORD_PTR wide = (static_cast<DWORD_PTR>(0x12345678u) << 32) | 0x9ABCDEF0u;
    first->SetItemData(wide);
    EXPECT_EQ(first->GetItemData(), wide);

    first->HasCheckbox(true);
    EXPECT_TRUE(first->GetHasCheckbox());
    EXPECT_FALSE(first->IsChecked());
    first->SetChecked(true);
    EXPECT_TRUE(first->IsChecked());
    first->SetBold();
    first->SetTextColor(0x5C935C);
    EXPECT_TRUE(first->IsBold());
    EXPECT_EQ(first->GetTextColor(), 0x5C935Cu);
    first->SetValue(L"renamed");
    EXPECT_EQ(first->GetValue(), CString(L"renamed"));
}

TEST(ReportModel, PopulateShowsVisibleRecordsAndExpandedChildren)
{
    CXTPReportControl report;
    CXTPReportRecord *fonts = report.AddRecord(Row_Of(L"fonts"));
    CXTPReportRecord *paths = report.AddRecord(Row_Of(L"paths"));
    CXTPReportRecord *hidden = report.AddRecord(Row_Of(L"hidden"));
    fonts->GetChilds()->Add(Row_Of(L"a.ttf"));
    fonts->GetChilds()->Add(Row_Of(L"b.ttf"));
    paths->GetChilds()->Add(Row_Of(L"c.exe"));
    hidden->SetVisible(false);

    EXPECT_EQ(report.GetRowCount(), 0) << "nothing shows before Populate";
    report.Populate();
    // The children of fonts and paths are left out because a record starts collapsed, and the
    // third record because it is invisible.
    EXPECT_EQ(Shown(report), (std::vector<std::wstring>{L"fonts", L"paths"}));

    fonts->SetExpanded(true);
    paths->SetExpanded(true);
    fonts->GetChilds()->GetAt(1)->SetVisible(false);
    report.Populate();
    // Each parent is followed directly by its own visible children before the next top record
    // comes. b.ttf is missing although its parent is open, since its own visible flag is off.
    EXPECT_EQ(Shown(report), (std::vector<std::wstring>{L"fonts", L">a.ttf", L"paths", L">c.exe"}));
    EXPECT_EQ(report.GetRowAt(1)->GetParentRow(), report.GetRowAt(0));

    hidden->SetVisible(true);
    report.Populate();
    // The five are fonts, a.ttf, paths, c.exe and hidden; b.ttf is still invisible.
    EXPECT_EQ(report.GetRowCount(), 5);

    // removing records takes their rows away at once, before any Populate
    report.GetRecords()->RemoveAt(0);
    // Removing one record empties the whole row list, not just the rows of that record and its
    // child, so code that holds a row or an index must fetch it again after the next Populate.
    EXPECT_EQ(report.GetRowCount(), 0);
    report.Populate();
    // The expanded flag lives in the record and not in the row, so paths is still open after its
    // rows were thrown away and made anew.
    EXPECT_EQ(Shown(report), (std::vector<std::wstring>{L"paths", L">c.exe", L"hidden"}));
    report.ResetContent();
    EXPECT_EQ(report.GetRecords()->GetCount(), 0);
    EXPECT_EQ(report.GetRowCount(), 0);
}

TEST(ReportModel, ColumnsAndTreeColumn)
{
    CXTPReportControl report;
    CXTPReportColumn *item = report.AddColumn(new CXTPReportColumn(0, L"Item", 300, true, -1));
    report.AddColumn(new CXTPReportColumn(1, L"Path", 150));
    EXPECT_EQ(report.GetColumnCount(), 2);
    // No column carries the tree by default, not even the first; it has to be chosen with
    // SetTreeColumn.
    EXPECT_EQ(report.GetTreeColumn(), nullptr);
    item->SetTreeColumn(true);
    EXPECT_EQ(report.GetTreeColumn(), item);
    EXPECT_EQ(report.GetColumn(1)->GetCaption(), CString(L"Path"));
    EXPECT_EQ(report.GetColumn(2), nullptr);
}
