#pragma once
// The report control: a self-drawn list of records in columns, with a tree column for
// child records, check boxes and cells that the program's items draw. The window class
// "XTPReport" lets dialog templates hold one; DDX_Control binds the object to it.
//
// The model (records, items) may be changed from a worker thread: every model call takes
// the report lock, and a Populate made off the window's thread repaints by a posted
// message. Nothing shows of a change until Populate.

#include "CWnd.h"
#include "CXTPReportColumn.h"
#include "CXTPReportPaintManager.h"
#include "CXTPReportRecord.h"
#include "CXTPReportRecordItem.h"
#include "CXTPReportRecords.h"
#include "CXTPReportRow.h"

#include <memory>
#include <mutex>
#include <vector>

class CXTPReportControl : public CWnd {
public:
    CXTPReportControl();
    ~CXTPReportControl() override;

    // registers "XTPReport"; done by the constructor, callable before any template is made
    static bool RegisterWindowClass();
    // the lock of every report's model, taken by all model calls
    static std::recursive_mutex &Model_Lock();

    CXTPReportRecords *GetRecords() { return &m_records; }
    CXTPReportRecord *AddRecord(CXTPReportRecord *record) { return m_records.Add(record); }
    void ResetContent();
    // rebuilds the shown rows from the visible records
    void Populate();

    // takes the column over
    CXTPReportColumn *AddColumn(CXTPReportColumn *column);
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    CXTPReportColumn *GetColumn(int index) const;
    CXTPReportColumn *GetTreeColumn() const;
    // the column at a client x, given the current widths
    CXTPReportColumn *Column_At(int x, CRect *cell = nullptr) const;

    // takes the paint manager over
    void SetPaintManager(CXTPReportPaintManager *manager);
    CXTPReportPaintManager *GetPaintManager() { return m_paint.get(); }
    void ShowHeader(bool show = true);

    int GetRowCount() const;
    CXTPReportRow *GetRowAt(int index) const;
    CXTPReportRow *GetFocusedRow() const;
    void SetFocusedRow(CXTPReportRow *row);
    // the row, column and item under a client point; false when no row is there
    bool HitTest(CPoint point, CXTPReportRow **row, CXTPReportColumn **column, CXTPReportRecordItem **item) const;

    // called when a record is deleted, so that no shown row keeps it
    static void Forget_Record(CXTPReportRecord *record);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC *dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    // Up and Down move the focused row; Space toggles its box
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnVScroll(UINT code, UINT position, CScrollBar *scrollBar) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void Add_Rows(CXTPReportRecords *records, int depth, CXTPReportRow *parent);
    void Refresh_View();
    void Update_Scroll();
    // the top row that shows the last row at the bottom
    int Last_Top() const;
    // of a row of one line
    int Row_Height() const;
    int Line_Height() const;
    int Row_Height_Of(CXTPReportRow *row) const;
    // the top and height of a shown row, false when it is above the first shown
    bool Row_Span(int index, int *top, int *height) const;
    int Rows_Top() const;
    std::vector<int> Column_Widths() const;
    void Draw_Cell(CDC &dc, CXTPReportRow *row, CXTPReportColumn *column, const CRect &cell, bool selected);
    void Notify_Parent(UINT code, CXTPReportRow *row, CXTPReportColumn *column, CXTPReportRecordItem *item,
                       CPoint point);
    bool Fill_Click(CPoint point, XTP_REPORTRECORDITEM_CLICKARGS &args) const;
    // the item whose check box is under the point of the click, or null
    CXTPReportRecordItem *Box_At(const XTP_REPORTRECORDITEM_CLICKARGS &args, CPoint point) const;
    void Toggle_Box(CXTPReportRow *row, CXTPReportColumn *column, CXTPReportRecordItem *item, CPoint point);
    void Drop_Rows();

    CXTPReportRecords m_records;
    std::vector<std::unique_ptr<CXTPReportColumn>> m_columns;
    std::vector<std::unique_ptr<CXTPReportRow>> m_rows;
    std::unique_ptr<CXTPReportPaintManager> m_paint;
    bool m_showHeader = true;
    int m_topRow = 0;
    int m_focusedRow = -1;
    // the box a press began on; it changes only when the press ends on it
    CXTPReportRecordItem *m_pressedBox = nullptr;
    int m_rowHeight = 0;
    int m_lineHeight = 0;
};
