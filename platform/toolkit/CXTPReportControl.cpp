/*
 * Shows a tree of records as a flat list of rows. Populate walks the visible, expanded records
 * into rows; painting, hit tests and scrolling then work on the rows from m_topRow down, so a
 * change of records or expansion shows only after another Populate. Records and rows are guarded
 * by one lock shared by all reports, which lets a worker thread fill a report while the window's
 * thread paints it. Mouse and keyboard input ends in notifications to the parent window.
 */
#include "CXTPReportControl.h"

#include "CPaintDC.h"
#include "CWinApp.h"

#include <algorithm>
#include <set>

namespace {
// Recursive, because methods that hold the lock call others that take it again, as HitTest does
// with Column_At.
typedef std::lock_guard<std::recursive_mutex> Guard;

// a Populate from a worker asks the window's own thread to show the new rows
const UINT refresh_message = WM_APP + 0x3E1;
// Pixels for each tree level: the expand mark of a row at depth 2 starts 32 pixels into its cell.
const int tree_indent = 16;
// Pixels kept free for a check box; the box drawn in them is 13 wide.
const int check_width = 16;

// Never destroyed, as the lock: reports owned by global objects end after the statics.
std::set<CXTPReportControl *> &Controls()
{
    static auto *controls = new std::set<CXTPReportControl *>;
    return *controls;
}

LRESULT CALLBACK Unbound_Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // a report that no object is bound to yet paints a plain field
    return ::DefWindowProcW(window, message, wParam, lParam);
}
}

// One lock for all reports, because Forget_Record has to look through the rows of each of them.
std::recursive_mutex &CXTPReportControl::Model_Lock()
{
    static auto *lock = new std::recursive_mutex;
    return *lock;
}

bool CXTPReportControl::RegisterWindowClass()
{
    // Registered once for the process; a class that exists already counts as success.
    static bool registered = [] {
        WNDCLASSW windowClass = {};
        windowClass.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = Unbound_Procedure;
        windowClass.hInstance = AfxGetInstanceHandle();
        windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = L"XTPReport";
        return ::RegisterClassW(&windowClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

// Registers the window class before a window can be made of it, and joins the set that
// Forget_Record walks.
CXTPReportControl::CXTPReportControl() : m_paint(new CXTPReportPaintManager)
{
    RegisterWindowClass();
    Guard guard(Model_Lock());
    Controls().insert(this);
}

// The window goes first, so no message can reach rows that are being cleared. The report then
// leaves the set before its records go, so a Forget_Record during the clearing passes it by. Rows
// go before the records they point to.
CXTPReportControl::~CXTPReportControl()
{
    DestroyWindow();
    Guard guard(Model_Lock());
    Controls().erase(this);
    m_rows.clear();
    m_records.RemoveAll();
}

// Rows point to their record without owning it, so a report that shows the record drops all its
// rows, not just one. It stays empty until the next Populate.
void CXTPReportControl::Forget_Record(CXTPReportRecord *record)
{
    Guard guard(Model_Lock());
    for (CXTPReportControl *control : Controls()) {
        for (const std::unique_ptr<CXTPReportRow> &row : control->m_rows) {
            if (row->GetRecord() == record) {
                control->Drop_Rows();
                // Needed, not just quicker: Drop_Rows has emptied the vector this loop runs over.
                break;
            }
        }
    }
}

// The callers hold the model lock. Focus and scroll position are row indexes and mean nothing
// without the rows, so they are reset too.
void CXTPReportControl::Drop_Rows()
{
    // a press on a box whose row went no longer names anything
    m_pressedBox = nullptr;
    m_rows.clear();
    m_focusedRow = -1;
    m_topRow = 0;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CXTPReportControl::ResetContent()
{
    // Held over both steps, so no other thread meets rows whose records have been removed.
    Guard guard(Model_Lock());
    m_records.RemoveAll();
    Drop_Rows();
}

// Goes depth first, so children follow their parent directly. An expanded A with children A1 and
// A2, followed by B, gives rows 0 to 3 with depths 0, 1, 1, 0. A hidden or collapsed record leaves
// out everything below it.
void CXTPReportControl::Add_Rows(CXTPReportRecords *records, int depth, CXTPReportRow *parent)
{
    for (int index = 0; index < records->GetCount(); ++index) {
        CXTPReportRecord *record = records->GetAt(index);
        if (!record->IsVisible())
            continue;
        // The size before the append becomes the row's index, so an index is also the row's place
        // in m_rows.
        m_rows.emplace_back(new CXTPReportRow(record, depth, static_cast<int>(m_rows.size()), parent));
        CXTPReportRow *row = m_rows.back().get();
        if (record->HasChildren() && record->IsExpanded())
            Add_Rows(record->GetChilds(), depth + 1, row);
    }
}

void CXTPReportControl::Populate()
{
    {
        Guard guard(Model_Lock());
        // Focus is remembered by record, since the rows are made anew and their indexes may shift.
        // If the record no longer shows, no row has the focus.
        CXTPReportRecord *focused = GetFocusedRow() ? GetFocusedRow()->GetRecord() : nullptr;
        m_rows.clear();
        m_focusedRow = -1;
        // the paint manager's font may have changed since the last measure
        m_rowHeight = m_lineHeight = 0;
        Add_Rows(&m_records, 0, nullptr);
        for (const std::unique_ptr<CXTPReportRow> &row : m_rows) {
            if (row->GetRecord() == focused)
                m_focusedRow = row->GetIndex();
        }
    }
    if (!m_hWnd)
        return;
    // A worker posts instead of calling, as the view belongs to the window's thread; posting does
    // not wait for that thread, which may itself be waiting for the lock.
    if (::GetWindowThreadProcessId(m_hWnd, nullptr) == ::GetCurrentThreadId())
        Refresh_View();
    else
        PostMessage(refresh_message);
}

// The scroll update comes first because it brings m_topRow back into range before the next paint
// uses it.
void CXTPReportControl::Refresh_View()
{
    Update_Scroll();
    Invalidate();
}

// The report takes ownership of the column; the returned pointer is the same one, for further
// settings.
CXTPReportColumn *CXTPReportControl::AddColumn(CXTPReportColumn *column)
{
    Guard guard(Model_Lock());
    m_columns.emplace_back(column);
    return column;
}

CXTPReportColumn *CXTPReportControl::GetColumn(int index) const
{
    Guard guard(Model_Lock());
    if (index < 0 || index >= static_cast<int>(m_columns.size()))
        return nullptr;
    return m_columns[index].get();
}

CXTPReportColumn *CXTPReportControl::GetTreeColumn() const
{
    Guard guard(Model_Lock());
    for (const std::unique_ptr<CXTPReportColumn> &column : m_columns) {
        if (column->IsTreeColumn())
            return column.get();
    }
    return nullptr;
}

void CXTPReportControl::SetPaintManager(CXTPReportPaintManager *manager)
{
    // Layout and painting use m_paint without a check, so null is ignored and the present manager
    // stays.
    if (!manager)
        return;
    Guard guard(Model_Lock());
    // Takes ownership and deletes the old manager. The cached heights came from its font and are
    // measured again when next needed.
    m_paint.reset(manager);
    m_rowHeight = m_lineHeight = 0;
    if (m_hWnd)
        Invalidate();
}

void CXTPReportControl::ShowHeader(bool show)
{
    m_showHeader = show;
    if (m_hWnd)
        Invalidate();
}

int CXTPReportControl::GetRowCount() const
{
    Guard guard(Model_Lock());
    return static_cast<int>(m_rows.size());
}

CXTPReportRow *CXTPReportControl::GetRowAt(int index) const
{
    Guard guard(Model_Lock());
    if (index < 0 || index >= static_cast<int>(m_rows.size()))
        return nullptr;
    return m_rows[index].get();
}

CXTPReportRow *CXTPReportControl::GetFocusedRow() const
{
    // With no focus the index is -1, which GetRowAt answers with null.
    return GetRowAt(m_focusedRow);
}

// Only the index is kept, so the row must come from this report's current rows.
void CXTPReportControl::SetFocusedRow(CXTPReportRow *row)
{
    m_focusedRow = row ? row->GetIndex() : -1;
    if (m_hWnd)
        Invalidate();
}

int CXTPReportControl::Row_Height() const
{
    // Measured once and kept until Populate or a new paint manager sets it back to 0.
    if (m_rowHeight <= 0) {
        HDC screen = ::GetDC(m_hWnd);
        int height = m_paint->GetRowHeight(CDC::FromHandle(screen));
        ::ReleaseDC(m_hWnd, screen);
        // a failed measure (no device context at that moment) is tried again next time
        // and never divides by zero meanwhile
        if (height <= 0)
            return 1;
        const_cast<CXTPReportControl *>(this)->m_rowHeight = height;
    }
    return m_rowHeight;
}

int CXTPReportControl::Line_Height() const
{
    if (m_lineHeight == 0) {
        HDC screen = ::GetDC(m_hWnd);
        HGDIOBJ old = ::SelectObject(screen, m_paint->GetTextFont()->m_hObject);
        TEXTMETRICW metrics = {};
        ::GetTextMetricsW(screen, &metrics);
        ::SelectObject(screen, old);
        ::ReleaseDC(m_hWnd, screen);
        // At least 1, so that 0 keeps meaning "not measured yet".
        const_cast<CXTPReportControl *>(this)->m_lineHeight = std::max<int>(1, metrics.tmHeight);
    }
    return m_lineHeight;
}

// Only visible columns count, and the tallest cell decides. With a row height of 20 and a line
// height of 14, a caption with two line breaks has three lines and gives 20 + 2 * 14 = 48.
int CXTPReportControl::Row_Height_Of(CXTPReportRow *row) const
{
    // a cell whose text has line breaks makes its row as tall as its lines
    int lines = 1;
    CXTPReportRecord *record = row->GetRecord();
    for (const std::unique_ptr<CXTPReportColumn> &column : m_columns) {
        CXTPReportRecordItem *item = column->IsVisible() ? record->GetItem(column->GetItemIndex()) : nullptr;
        if (!item)
            continue;
        CString caption = item->GetCaption(column.get());
        int breaks = 1;
        for (int index = 0; index < caption.GetLength(); ++index)
            breaks += caption[index] == L'\n';
        lines = std::max(lines, breaks);
    }
    return Row_Height() + (lines - 1) * Line_Height();
}

// Finds a row's place in client coordinates by adding up the heights from the top row, since rows
// differ in height. A row scrolled off above gives false; one below the window's edge still gets
// its span, which OnKeyDown compares with the client's bottom.
bool CXTPReportControl::Row_Span(int index, int *top, int *height) const
{
    if (index < m_topRow)
        return false;
    int y = Rows_Top();
    for (int shown = m_topRow; shown < static_cast<int>(m_rows.size()); ++shown) {
        int rowHeight = Row_Height_Of(m_rows[shown].get());
        if (shown == index) {
            *top = y;
            *height = rowHeight;
            return true;
        }
        y += rowHeight;
    }
    return false;
}

int CXTPReportControl::Rows_Top() const
{
    return m_showHeader ? m_paint->GetHeaderHeight() : 0;
}

// Gives one width for each column, 0 for a hidden one, so the indexes match m_columns. When the
// fixed columns leave no room, the auto-sized ones keep their set width.
std::vector<int> CXTPReportControl::Column_Widths() const
{
    std::vector<int> widths;
    int fixed = 0, flexible = 0;
    for (const std::unique_ptr<CXTPReportColumn> &column : m_columns) {
        int width = column->IsVisible() ? column->GetWidth() : 0;
        widths.push_back(width);
        (column->IsAutoSize() ? flexible : fixed) += width;
    }
    CRect client;
    if (m_hWnd)
        GetClientRect(&client);
    int room = client.Width() - fixed;
    // auto-sized columns share the room left by the others in the ratio of their widths
    if (flexible > 0 && room > 0) {
        int given = 0, last = -1;
        for (size_t index = 0; index < m_columns.size(); ++index) {
            if (m_columns[index]->IsAutoSize() && widths[index] > 0) {
                // Three auto-sized columns of 100 in a room of 400 get 133 each, 399 together.
                widths[index] = ::MulDiv(widths[index], room, flexible);
                given += widths[index];
                last = static_cast<int>(index);
            }
        }
        // The last one takes the rounding difference, here 1 pixel, so the columns end exactly at
        // the client's edge.
        if (last >= 0)
            widths[last] += room - given;
    }
    return widths;
}

// The left edge belongs to a column and the right edge to the next one. Only the horizontal sides
// of the cell are filled in; Fill_Click adds top and bottom.
CXTPReportColumn *CXTPReportControl::Column_At(int x, CRect *cell) const
{
    Guard guard(Model_Lock());
    std::vector<int> widths = Column_Widths();
    int left = 0;
    for (size_t index = 0; index < m_columns.size(); ++index) {
        if (widths[index] > 0 && x >= left && x < left + widths[index]) {
            if (cell)
                cell->SetRect(left, 0, left + widths[index], 0);
            return m_columns[index].get();
        }
        left += widths[index];
    }
    return nullptr;
}

// True means that a row was hit. Column and item can still be null, for a point beside the columns
// or a record without that item, so callers check them.
bool CXTPReportControl::HitTest(CPoint point, CXTPReportRow **row, CXTPReportColumn **column,
                                CXTPReportRecordItem **item) const
{
    Guard guard(Model_Lock());
    *row = nullptr;
    *column = nullptr;
    *item = nullptr;
    if (point.y < Rows_Top())
        return false;
    for (int index = m_topRow, top = Rows_Top(); index < static_cast<int>(m_rows.size()); ++index) {
        // Adding the height first makes top the lower edge of this row, the limit the point is
        // compared with.
        top += Row_Height_Of(m_rows[index].get());
        if (point.y < top) {
            *row = m_rows[index].get();
            break;
        }
    }
    if (!*row)
        return false;
    *column = Column_At(point.x);
    if (*column)
        *item = (*row)->GetRecord()->GetItem((*column)->GetItemIndex());
    return true;
}

// Adds the cell's rectangle to a hit test. The callers hold the lock, so the row found stays valid
// while its span is measured and the arguments are used.
bool CXTPReportControl::Fill_Click(CPoint point, XTP_REPORTRECORDITEM_CLICKARGS &args) const
{
    if (!HitTest(point, &args.pRow, &args.pColumn, &args.pItem))
        return false;
    args.pControl = const_cast<CXTPReportControl *>(this);
    args.ptClient = point;
    CRect cell;
    if (args.pColumn)
        Column_At(point.x, &cell);
    int top = 0, height = 0;
    // Cannot miss here: HitTest finds rows from m_topRow on only, and those have a span.
    Row_Span(args.pRow->GetIndex(), &top, &height);
    args.rcItem.SetRect(cell.left, top, cell.right, top + height);
    return true;
}

void CXTPReportControl::Notify_Parent(UINT code, CXTPReportRow *row, CXTPReportColumn *column,
                                      CXTPReportRecordItem *item, CPoint point)
{
    HWND parent = ::GetParent(m_hWnd);
    if (!parent)
        return;
    // On the stack, which is enough because SendMessage returns only after the parent has handled
    // it. The parent must copy what it wants to keep.
    XTP_NM_REPORTRECORDITEM notify = {};
    notify.hdr.hwndFrom = m_hWnd;
    notify.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    notify.hdr.code = code;
    notify.pRow = row;
    notify.pItem = item;
    notify.pColumn = column;
    notify.pt = point;
    ::SendMessageW(parent, WM_NOTIFY, notify.hdr.idFrom, reinterpret_cast<LPARAM>(&notify));
}

// Must agree with where Draw_Cell puts the box. In the tree column a row at depth 1 has its box
// area after two indents, at 32 to 47 pixels from the cell's left; elsewhere it is 0 to 15.
CXTPReportRecordItem *CXTPReportControl::Box_At(const XTP_REPORTRECORDITEM_CLICKARGS &args, CPoint point) const
{
    if (!args.pItem || !args.pItem->GetHasCheckbox())
        return nullptr;
    int x = point.x - args.rcItem.left;
    if (args.pColumn && args.pColumn->IsTreeColumn())
        x -= (args.pRow->GetTreeDepth() + 1) * tree_indent;
    return x >= 0 && x < check_width ? args.pItem : nullptr;
}

void CXTPReportControl::Toggle_Box(CXTPReportRow *row, CXTPReportColumn *column, CXTPReportRecordItem *item,
                                   CPoint point)
{
    item->SetChecked(!item->IsChecked());
    Invalidate();
    // the parent hears of every change of a box, whether made by the mouse or the keyboard
    Notify_Parent(XTP_NM_REPORT_CHECKED, row, column, item, point);
}

void CXTPReportControl::OnLButtonDown(UINT, CPoint point)
{
    // Done before the lock is taken, since a change of focus sends messages to other windows too.
    SetFocus();
    Guard guard(Model_Lock());
    m_pressedBox = nullptr;
    XTP_REPORTRECORDITEM_CLICKARGS args;
    if (!Fill_Click(point, args))
        return;
    m_focusedRow = args.pRow->GetIndex();
    CXTPReportRecord *record = args.pRow->GetRecord();
    int x = point.x - args.rcItem.left;
    if (args.pColumn && args.pColumn->IsTreeColumn()) {
        int glyph = args.pRow->GetTreeDepth() * tree_indent;
        // At depth 1 the expand mark covers 16 to 31 pixels from the cell's left. A record without
        // children has no mark, so the click goes on as an ordinary one.
        if (record->HasChildren() && x >= glyph && x < glyph + tree_indent) {
            record->SetExpanded(!record->IsExpanded());
            Populate();
            // Populate has replaced the rows, so args.pRow must not be used any more.
            return;
        }
    }
    // As a button does: the box changes when the press ends on the same box, so a press
    // dragged away leaves it as it is drawn.
    m_pressedBox = Box_At(args, point);
    // With the capture the release arrives here even when the mouse has left the window.
    if (m_pressedBox)
        ::SetCapture(m_hWnd);
    if (args.pItem)
        args.pItem->OnLButtonDown(&args);
    Invalidate();
}

void CXTPReportControl::OnLButtonUp(UINT, CPoint point)
{
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    Guard guard(Model_Lock());
    CXTPReportRecordItem *pressed = m_pressedBox;
    // Taken and cleared before the returns below, so no press is carried over to a later release.
    m_pressedBox = nullptr;
    XTP_REPORTRECORDITEM_CLICKARGS args;
    CRect client;
    GetClientRect(&client);
    // The capture also brings releases from outside the window; those are no clicks.
    if (!client.PtInRect(point) || !Fill_Click(point, args))
        return;
    // The box is looked up again at the release point and must be the one that was pressed. The
    // parent hears of the changed box before the NM_CLICK below.
    if (pressed && Box_At(args, point) == pressed)
        Toggle_Box(args.pRow, args.pColumn, pressed, point);
    if (args.pItem)
        args.pItem->OnLButtonUp(&args);
    Invalidate();
    Notify_Parent(NM_CLICK, args.pRow, args.pColumn, args.pItem, point);
}

void CXTPReportControl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    Guard guard(Model_Lock());
    int count = static_cast<int>(m_rows.size());
    if ((key == VK_UP || key == VK_DOWN) && count > 0) {
        // The first arrow key without a focus goes to row 0; otherwise the focus moves by one and
        // stops at either end.
        int row = m_focusedRow < 0 ? 0 : m_focusedRow + (key == VK_UP ? -1 : 1);
        m_focusedRow = std::max(0, std::min(row, count - 1));
        if (m_focusedRow < m_topRow)
            m_topRow = m_focusedRow;
        // Scrolls down row by row, as heights differ, until the focused row shows whole. A row
        // taller than the window ends the loop by becoming the top row.
        while (m_topRow < m_focusedRow && m_topRow < Last_Top()) {
            int top = 0, height = 0;
            CRect client;
            GetClientRect(&client);
            if (Row_Span(m_focusedRow, &top, &height) && top + height <= client.bottom)
                break;
            ++m_topRow;
        }
        Update_Scroll();
        Invalidate();
        return;
    }
    if (key == VK_SPACE && m_focusedRow >= 0 && m_focusedRow < count) {
        // the first box of the focused row, as a click on it would
        CXTPReportRow *row = m_rows[m_focusedRow].get();
        for (const std::unique_ptr<CXTPReportColumn> &column : m_columns) {
            CXTPReportRecordItem *item = row->GetRecord()->GetItem(column->GetItemIndex());
            if (column->IsVisible() && item && item->GetHasCheckbox()) {
                // A key press has no position, so the parent gets the point 0, 0.
                Toggle_Box(row, column.get(), item, CPoint(0, 0));
                return;
            }
        }
        return;
    }
    CWnd::OnKeyDown(key, repeat, flags);
}

void CXTPReportControl::OnLButtonDblClk(UINT, CPoint point)
{
    Guard guard(Model_Lock());
    XTP_REPORTRECORDITEM_CLICKARGS args;
    if (!Fill_Click(point, args))
        return;
    Notify_Parent(NM_DBLCLK, args.pRow, args.pColumn, args.pItem, point);
}

// The highest useful top row. With room for 100 pixels and 12 rows of 20 each, the last five fit
// and the answer is 7; without rows it is 0.
int CXTPReportControl::Last_Top() const
{
    CRect client;
    GetClientRect(&client);
    int room = client.Height() - Rows_Top();
    int count = static_cast<int>(m_rows.size());
    // rows may be taller than one line: count back from the last row what fits, so that
    // the last row can always be scrolled into view
    int top = count, used = 0;
    while (top > 0) {
        int height = Row_Height_Of(m_rows[top - 1].get());
        // The last row is taken even if it is taller than the room, so the result stays below the
        // count.
        if (used + height > room && top < count)
            break;
        used += height;
        --top;
    }
    return top;
}

void CXTPReportControl::Update_Scroll()
{
    SCROLLINFO info = {};
    {
        Guard guard(Model_Lock());
        int count = static_cast<int>(m_rows.size());
        int last = Last_Top();
        // Rows may have gone or the window may have grown, so the top row is brought back between
        // 0 and the last useful one.
        m_topRow = std::max(0, std::min(m_topRow, last));
        info.nMax = count > 0 ? count - 1 : 0;
        // the rows that fit at the end: the bar's last position is then the last top row
        info.nPage = static_cast<UINT>(std::max(1, count - last));
    }
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nPos = m_topRow;
    ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
}

void CXTPReportControl::OnVScroll(UINT code, UINT, CScrollBar *)
{
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    // The thumb's position is read from here because the message itself carries only 16 bits of
    // it.
    info.fMask = SIF_ALL;
    ::GetScrollInfo(m_hWnd, SB_VERT, &info);
    int top = m_topRow;
    switch (code) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= static_cast<int>(info.nPage); break;
    case SB_PAGEDOWN: top += static_cast<int>(info.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: top = info.nTrackPos; break;
    case SB_TOP: top = 0; break;
    // Beyond the last useful top row; Update_Scroll brings it down.
    case SB_BOTTOM: top = info.nMax; break;
    default: return;
    }
    m_topRow = std::max(0, top);
    Update_Scroll();
    Invalidate();
}

BOOL CXTPReportControl::OnMouseWheel(UINT, short delta, CPoint)
{
    // One row for each wheel message, whatever the size of the delta.
    OnVScroll(delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0, nullptr);
    return TRUE;
}

void CXTPReportControl::OnSize(UINT, int, int)
{
    Update_Scroll();
    Invalidate();
}

BOOL CXTPReportControl::OnEraseBkgnd(CDC *)
{
    // the paint covers everything
    return TRUE;
}

// Works from left to right: expand mark, check box, caption, each moving the left edge of what
// remains. The offsets must match the hit tests in OnLButtonDown and Box_At.
void CXTPReportControl::Draw_Cell(CDC &dc, CXTPReportRow *row, CXTPReportColumn *column, const CRect &cell,
                                  bool selected)
{
    CXTPReportRecord *record = row->GetRecord();
    CXTPReportRecordItem *item = record->GetItem(column->GetItemIndex());
    CRect text = cell;
    if (column->IsTreeColumn()) {
        int glyph = cell.left + row->GetTreeDepth() * tree_indent;
        if (record->HasChildren()) {
            // A square of 9 pixels centred in the height: in a cell 20 high it starts 5 below the
            // top.
            CRect box(glyph + 3, cell.top + (cell.Height() - 9) / 2, glyph + 12, cell.top + (cell.Height() - 9) / 2 + 9);
            CBrush frame(RGB(128, 128, 128));
            dc.FillSolidRect(&box, RGB(255, 255, 255));
            dc.FrameRect(&box, &frame);
            int middle = box.top + 4;
            dc.FillSolidRect(box.left + 2, middle, 5, 1, RGB(0, 0, 0));
            // The upright stroke turns the minus into a plus for a collapsed record.
            if (!record->IsExpanded())
                dc.FillSolidRect(box.left + 4, box.top + 2, 1, 5, RGB(0, 0, 0));
        }
        // Also for records without a mark, so captions at the same depth line up.
        text.left = glyph + tree_indent;
    }
    // Only now, so a record without an item here still shows its expand mark.
    if (!item)
        return;
    if (item->GetHasCheckbox()) {
        CRect box(text.left + 1, cell.top + (cell.Height() - 13) / 2, text.left + 14, cell.top + (cell.Height() - 13) / 2 + 13);
        ::DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (item->IsChecked() ? DFCS_CHECKED : 0));
        text.left += check_width;
    }
    XTP_REPORTRECORDITEM_DRAWARGS args;
    args.pDC = &dc;
    args.pControl = this;
    args.pRow = row;
    args.pColumn = column;
    args.pItem = item;
    args.rcItem = text;
    args.nTextAlign = column->GetAlignment();
    XTP_REPORTRECORDITEM_METRICS metrics;
    metrics.pFont = m_paint->GetTextFont();
    metrics.clrForeground = m_paint->m_clrWindowText;
    // The defaults are set before, so an item changes only what it wants to differ.
    item->GetItemMetrics(&args, &metrics);
    // In the focused row the item's own background is left out, so the highlight stays unbroken.
    if (metrics.clrBackground != XTP_REPORT_COLOR_DEFAULT && !selected)
        dc.FillSolidRect(&text, metrics.clrBackground);
    CFont *old = dc.SelectObject(metrics.pFont ? metrics.pFont : m_paint->GetTextFont());
    dc.SetTextColor(metrics.clrForeground == XTP_REPORT_COLOR_DEFAULT ? m_paint->m_clrWindowText : metrics.clrForeground);
    dc.SetBkMode(TRANSPARENT);
    // Restoring drops the clip to this cell and whatever the item changed in the device context.
    // The font was selected before the save and so is put back separately.
    int saved = dc.SaveDC();
    dc.IntersectClipRect(&cell);
    item->OnDrawCaption(&args, &metrics);
    dc.RestoreDC(saved);
    dc.SelectObject(old);
}

void CXTPReportControl::OnPaint()
{
    // The program's items draw inside this paint and may throw: whatever way it ends, the
    // buffer leaves the memory device before both go, and the paint is ended.
    CPaintDC target(this);
    CRect client;
    GetClientRect(&client);
    CBitmap buffer;
    buffer.CreateCompatibleBitmap(&target, std::max(1, client.Width()), std::max(1, client.Height()));
    CDC dc;
    dc.CreateCompatibleDC(&target);
    // Declared after the buffer and dc, so its destructor runs before theirs, also when an
    // exception passes.
    struct Selection {
        HDC dc;
        HGDIOBJ old;
        ~Selection() { ::SelectObject(dc, old); }
    } selection = {dc.m_hDC, ::SelectObject(dc.m_hDC, buffer.m_hObject)};
    // OnEraseBkgnd erases nothing, so the whole buffer gets the window colour first.
    dc.FillSolidRect(&client, m_paint->m_clrWindow);
    {
        Guard guard(Model_Lock());
        std::vector<int> widths = Column_Widths();
        if (m_showHeader) {
            CRect header(0, 0, client.right, Rows_Top());
            dc.FillSolidRect(&header, m_paint->m_clrHeaderFace);
            CFont *old = dc.SelectObject(m_paint->GetTextFont());
            dc.SetTextColor(m_paint->m_clrWindowText);
            dc.SetBkMode(TRANSPARENT);
            int left = 0;
            for (size_t index = 0; index < m_columns.size(); ++index) {
                CRect caption(left + 4, 0, left + widths[index] - 2, header.bottom);
                dc.DrawText(m_columns[index]->GetCaption(), &caption, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
                left += widths[index];
                // The line takes the last pixel of its own column; hidden columns get none.
                if (widths[index] > 0)
                    dc.FillSolidRect(left - 1, 2, 1, header.bottom - 4, m_paint->m_clrGridLine);
            }
            dc.FillSolidRect(0, header.bottom - 1, client.right, 1, m_paint->m_clrGridLine);
            dc.SelectObject(old);
        }
        // The step adds the height the body has just worked out for the row it drew. A row cut off
        // by the lower edge is still drawn, and the loop ends after it.
        for (int index = m_topRow, top = Rows_Top(), height = 0;
             index < static_cast<int>(m_rows.size()) && top < client.bottom; ++index, top += height) {
            CXTPReportRow *row = m_rows[index].get();
            height = Row_Height_Of(row);
            bool selected = index == m_focusedRow;
            // Drawn before the cells, which put their text on top of it.
            if (selected)
                dc.FillSolidRect(0, top, client.right, height, RGB(204, 232, 255));
            int left = 0;
            for (size_t column = 0; column < m_columns.size(); ++column) {
                if (widths[column] > 0)
                    Draw_Cell(dc, row, m_columns[column].get(), CRect(left, top, left + widths[column], top + height), selected);
                left += widths[column];
            }
            dc.FillSolidRect(0, top + height - 1, client.right, 1, m_paint->m_clrGridLine);
        }
    }
    ::BitBlt(target, 0, 0, client.Width(), client.Height(), dc, 0, 0, SRCCOPY);
}

LRESULT CXTPReportControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == refresh_message) {
        Refresh_View();
        return 0;
    }
    // Otherwise a dialog would take the arrow keys to move between its controls, and OnKeyDown
    // would not see them.
    if (message == WM_GETDLGCODE)
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    return CWnd::WindowProc(message, wParam, lParam);
}
