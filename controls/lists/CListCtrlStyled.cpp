/*
 * Keeps a style record for each inserted row, with a further record for each later column, and
 * paints the cells from them through custom draw. The control's lParam slot holds the record's
 * address, so a caller's own lParam lives inside the record, and the methods that insert, set,
 * read and find rows translate between the two. Values set by row number sit apart in
 * m_itemValues. Records are freed while the window still exists, because only the rows hold their
 * addresses. CSortClass borrows the same slot, so it must be gone before rows are painted or their
 * records read.
 */
#include "CListCtrlStyled.h"

#include "CInvalidArgException.h"
#include "ControlMessages.h"

#include <cwchar>
#include <cstdlib>

// A row's record owns the records of its further columns, so deleting the row's record frees the
// whole row.
iLS_item::~iLS_item()
{
    Forget_Font();
    for (iLS_item *column : columns)
        delete column;
}

// Drops the cached font so that Font_Of builds a new one from the current style at the next draw.
// Both fields are cleared, so a second call or the destructor deletes nothing twice.
void iLS_item::Forget_Font()
{
    if (font_owned)
        delete font;
    font = nullptr;
    font_owned = 0;
}

CListCtrlStyled::CListCtrlStyled() : m_selectionText(::GetSysColor(COLOR_HIGHLIGHTTEXT)) {}

// Free_Records does nothing once the window is gone; in that case OnDestroy has to have emptied
// the list already.
CListCtrlStyled::~CListCtrlStyled() { Free_Records(); }

void CListCtrlStyled::PreSubclassWindow()
{
    CListCtrl::PreSubclassWindow();
    // The header may not exist yet; InsertColumn then tries again after adding a column.
    HWND header = ListView_GetHeader(m_hWnd);
    if (header)
        m_header.SubclassWindow(header);
}

// Reads the raw lParam through the base class, because this class's GetItem would hand back the
// caller's value instead of the record. A row the control does not know gives null.
iLS_item *CListCtrlStyled::Record(int row) const
{
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!CListCtrl::GetItem(&item))
        return nullptr;
    return reinterpret_cast<iLS_item *>(item.lParam);
}

iLS_item *CListCtrlStyled::Cell(int row, int subItem) const
{
    iLS_item *record = Record(row);
    if (!record)
        throw CInvalidArgException(L"No such row");
    if (subItem == 0)
        return record;
    // Further columns are stored from 0, so sub-item n is at columns[n - 1]. With two further
    // records, sub-item 2 gives columns[1] and sub-item 3 throws.
    if (subItem < 0 || static_cast<size_t>(subItem) > record->columns.size())
        throw CInvalidArgException(L"No such column");
    return record->columns[static_cast<size_t>(subItem - 1)];
}

int CListCtrlStyled::InsertColumn(int index, const wchar_t *heading, int format, int width, int subItem)
{
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.pszText = const_cast<wchar_t *>(heading);
    column.fmt = format;
    // A width or sub-item of -1 means not given: its mask bit stays off and the control ignores
    // the field.
    if (width != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = width;
    }
    if (subItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = subItem;
    }
    int inserted = static_cast<int>(SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)));
    if (inserted < 0)
        return -1;
    if (GetHeaderCtrl() && !m_header.m_hWnd) {
        if (HWND header = ListView_GetHeader(m_hWnd))
            m_header.SubclassWindow(header);
    }
    // The count starts at 1, so m_columnCount - 1 is the number of columns added here; InsertItem
    // falls back on it while the header is not subclassed.
    ++m_columnCount;
    int count = GetItemCount();
    for (int row = 0; row < count; ++row) {
        iLS_item *record = Record(row);
        if (!record)
            continue;
        // Rows already present get a record for the new column at the matching place, so the
        // styles to its right stay with their columns. A column inserted at index 2 goes to
        // position 1, and an index past the end is cut back to the end.
        size_t at = index > 0 ? static_cast<size_t>(index - 1) : 0;
        if (at > record->columns.size())
            at = record->columns.size();
        record->columns.insert(record->columns.begin() + static_cast<long>(at), new iLS_item);
    }
    return inserted;
}

int CListCtrlStyled::InsertItem(int row, const wchar_t *text)
{
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<wchar_t *>(text);
    return InsertItem(&item);
}

// Widens the column if the text needs it, hangs a new record on the row, and opens a place for the
// row in m_itemValues.
int CListCtrlStyled::InsertItem(const LVITEMW *request)
{
    LVITEMW item = *request;
    // The callback marker is not a pointer to characters, so it must not be measured.
    if ((item.mask & LVIF_TEXT) && item.pszText && item.pszText != LPSTR_TEXTCALLBACKW) {
        HDC dc = ::GetDC(m_hWnd);
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
        SIZE size = {};
        ::GetTextExtentPoint32W(dc, item.pszText, static_cast<int>(wcslen(item.pszText)), &size);
        ::SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
        // The column only grows here; a shorter text leaves its width alone.
        if (GetColumnWidth(item.iSubItem) < size.cx)
            SetColumnWidth(item.iSubItem, size.cx);
    }
    auto *record = new iLS_item;
    // The caller's lParam moves into the record before the slot is overwritten with the record's
    // address. The flag tells a given value of 0 from no value at all.
    if (item.mask & LVIF_PARAM) {
        record->user_value = item.lParam;
        record->has_user_value = 1;
    }
    item.mask |= LVIF_PARAM;
    item.lParam = reinterpret_cast<LPARAM>(record);
    // The first column uses the row's own record, so three header columns add two further ones.
    // The lower bound of 1 makes a list without columns add none.
    int columns = std::max(1, static_cast<int>(m_header.m_hWnd ? m_header.GetItemCount() : m_columnCount - 1));
    for (int i = 1; i < columns; ++i)
        record->columns.push_back(new iLS_item);
    int inserted = CListCtrl::InsertItem(&item);
    // The control took no row, so nothing else would free the record.
    if (inserted < 0) {
        delete record;
        return inserted;
    }
    // The index the control returned is used, not the requested one, since the control may place
    // the row elsewhere. Values from that row on move up by one to stay level with their rows.
    m_itemValues.insert(m_itemValues.begin() + std::min<size_t>(static_cast<size_t>(inserted), m_itemValues.size()), 0);
    if (request->iItem % 2 == 0)
        Shade_Even(inserted);
    Invalidate(true);
    return inserted;
}

// Replaces the whole style of every cell in the row, dropping font bits and colours set before.
// Styles meant to last on such a row must be set after the shading.
void CListCtrlStyled::Shade_Even(int row)
{
    iLS_item *record = Record(row);
    if (!record)
        return;
    auto shade = [](iLS_item *cell) {
        cell->back_colour = Even_Row_Colour;
        cell->text_colour = 0;
        cell->style = iLS_item::TEXT_COLOUR | iLS_item::BACK_COLOUR;
        cell->has_font = 0;
        cell->Forget_Font();
    };
    shade(record);
    for (iLS_item *column : record->columns)
        shade(column);
    SendMessage(LVM_UPDATE, static_cast<WPARAM>(row));
}

bool CListCtrlStyled::SetItem(const LVITEMW *request)
{
    // Works on a copy, so the caller's structure keeps its mask.
    LVITEMW item = *request;
    if (item.mask & LVIF_PARAM) {
        if (iLS_item *record = Record(item.iItem)) {
            record->user_value = item.lParam;
            record->has_user_value = 1;
        }
        // Without this the base call would overwrite the record's address with the caller's value.
        item.mask &= ~static_cast<UINT>(LVIF_PARAM);
    } else if (item.iItem % 2 == 0) {
        // An update without an lParam shades an even row afresh, so a style set earlier with
        // SetItemStyle or SetItemBkColor is lost and has to be set again afterwards.
        Shade_Even(item.iItem);
    }
    return CListCtrl::SetItem(&item);
}

bool CListCtrlStyled::SetItem(int row, int subItem, UINT mask, const wchar_t *text, int image, UINT state,
                              UINT stateMask, LPARAM value)
{
    LVITEMW item = {};
    item.mask = mask;
    item.iItem = row;
    item.iSubItem = subItem;
    item.pszText = const_cast<wchar_t *>(text);
    item.iImage = image;
    item.state = state;
    item.stateMask = stateMask;
    item.lParam = value;
    return SetItem(&item);
}

// Always asks the control for the lParam, then puts the caller's view back: the original mask if
// it was not asked for, otherwise the value kept in the record.
bool CListCtrlStyled::GetItem(LVITEMW *item) const
{
    UINT asked = item->mask;
    item->mask |= LVIF_PARAM;
    bool result = CListCtrl::GetItem(item);
    if (!(asked & LVIF_PARAM)) {
        item->mask = asked;
        return result;
    }
    auto *record = reinterpret_cast<iLS_item *>(item->lParam);
    if (result && record && record->has_user_value) {
        item->lParam = record->user_value;
    } else {
        // With no value stored, the cleared mask bit tells the caller so, and the record's address
        // does not leak out as data.
        item->mask &= ~static_cast<UINT>(LVIF_PARAM);
        item->lParam = 0;
    }
    return result;
}

DWORD_PTR CListCtrlStyled::GetItemData(int row) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_itemValues.size())
        throw CInvalidArgException(L"No such row");
    return m_itemValues[static_cast<size_t>(row)];
}

// The value is always stored in m_itemValues. It also replaces the record's value, and true is
// returned, only if the row was given an lParam before.
bool CListCtrlStyled::SetItemData(int row, DWORD_PTR value)
{
    if (row < 0 || static_cast<size_t>(row) >= m_itemValues.size())
        throw CInvalidArgException(L"No such row");
    m_itemValues[static_cast<size_t>(row)] = value;
    iLS_item *record = Record(row);
    if (record && record->has_user_value) {
        record->user_value = static_cast<LPARAM>(value);
        return true;
    }
    return false;
}

int CListCtrlStyled::FindItem(const LVFINDINFOW *find, int start) const
{
    // The control would compare the lParam with record addresses, so this search goes through the
    // records itself. The start row is excluded, and -1 begins at row 0. Other searches go to the
    // control.
    if (find->flags & LVFI_PARAM) {
        int count = GetItemCount();
        for (int row = start + 1; row < count; ++row) {
            iLS_item *record = Record(row);
            if (record && record->has_user_value && record->user_value == find->lParam)
                return row;
        }
        return -1;
    }
    return static_cast<int>(SendMessage(LVM_FINDITEMW, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(find)));
}

void CListCtrlStyled::SetItemStyle(int row, int subItem, int style, bool redraw)
{
    iLS_item *cell = Cell(row, subItem);
    cell->style = style;
    // The low four bits are the font bits: bold, italic, underline and strikeout.
    cell->has_font = (style & 0xF) != 0;
    cell->Forget_Font();
    if (redraw)
        SendMessage(LVM_UPDATE, static_cast<WPARAM>(row));
}

void CListCtrlStyled::SetItemBkColor(int row, int subItem, COLORREF colour, bool redraw)
{
    Cell(row, subItem)->back_colour = colour;
    if (redraw)
        SendMessage(LVM_UPDATE, static_cast<WPARAM>(row));
}

bool CListCtrlStyled::DeleteItem(int row)
{
    if (row >= 0 && static_cast<size_t>(row) < m_itemValues.size())
        m_itemValues.erase(m_itemValues.begin() + row);
    // The record is freed first, while the row can still give its address. The slot is then
    // cleared so that nothing the base deletion sets off can reach the freed record.
    delete Record(row);
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    item.lParam = 0;
    CListCtrl::SetItem(&item);
    return CListCtrl::DeleteItem(row);
}

// Clears each slot after freeing its record, so running it twice deletes only null pointers.
void CListCtrlStyled::Free_Records()
{
    if (!IsWindow())
        return;
    int count = GetItemCount();
    for (int row = 0; row < count; ++row) {
        delete Record(row);
        LVITEMW item = {};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        CListCtrl::SetItem(&item);
    }
}

bool CListCtrlStyled::DeleteAllItems()
{
    m_itemValues.clear();
    // Must come before the rows go, as their slots hold the only pointers to the records.
    Free_Records();
    while (GetItemCount() > 0)
        CListCtrl::DeleteItem(0);
    return CListCtrl::DeleteAllItems();
}

// Starts from the selection's or the list's colours; a cell's own colours replace them only where
// its style has the bit and the row is not selected.
CListCtrlStyled::Cell_Look CListCtrlStyled::Look_Of(const iLS_item &cell, bool selected) const
{
    Cell_Look look;
    look.text = selected ? m_selectionText : static_cast<COLORREF>(SendMessage(LVM_GETTEXTCOLOR));
    look.back = selected ? m_selectionBack : static_cast<COLORREF>(SendMessage(LVM_GETTEXTBKCOLOR));
    if (!selected && (cell.style & iLS_item::TEXT_COLOUR))
        look.text = cell.text_colour;
    if (!selected && (cell.style & iLS_item::BACK_COLOUR))
        look.back = cell.back_colour;
    look.font_flags = cell.style & 0xF;
    return look;
}

CFont *CListCtrlStyled::Font_Of(iLS_item &cell)
{
    if (cell.font)
        return cell.font;
    // Null means the cell has no font of its own, or that no base font has been read yet; the
    // caller then draws with the row's font or the control's.
    if (!(cell.style & 0xF) || !m_haveBase)
        return nullptr;
    LOGFONTW font = m_baseLogFont;
    font.lfWeight = (cell.style & iLS_item::BOLD) ? FW_BOLD : FW_NORMAL;
    font.lfItalic = (cell.style & iLS_item::ITALIC) ? TRUE : FALSE;
    font.lfUnderline = (cell.style & iLS_item::UNDERLINE) ? TRUE : FALSE;
    font.lfStrikeOut = (cell.style & iLS_item::STRIKEOUT) ? TRUE : FALSE;
    cell.font = new CFont;
    cell.font->CreateFontIndirect(&font);
    cell.font_owned = 1;
    return cell.font;
}

// Runs through the draw stages of each row: before the row, before and after each cell, and after
// the row. Fonts selected at one stage are put back at its matching later stage, which is reported
// only if CDRF_NOTIFYPOSTPAINT was returned.
BOOL CListCtrlStyled::OnNotifyReflect(NMHDR *header, LRESULT *result)
{
    if (header->code != static_cast<UINT>(NM_CUSTOMDRAW))
        return FALSE;
    auto *draw = reinterpret_cast<NMLVCUSTOMDRAW *>(header);
    HDC dc = draw->nmcd.hdc;
    int row = static_cast<int>(draw->nmcd.dwItemSpec);
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        m_rowFont = nullptr;
        m_rowOldFont = m_cellOldFont = nullptr;
        *result = CDRF_NOTIFYITEMDRAW;
        return TRUE;
    case CDDS_ITEMPREPAINT: {
        // Read before any cell font is selected, so the styled fonts derive from the list's plain
        // one.
        if (!m_haveBase) {
            HGDIOBJ current = ::GetCurrentObject(dc, OBJ_FONT);
            ::GetObjectW(current, sizeof(m_baseLogFont), &m_baseLogFont);
            m_haveBase = true;
        }
        *result = CDRF_NOTIFYSUBITEMDRAW;
        // Remembered for the cell stages and the end of the row, since the control's own selected
        // state is cleared just below.
        m_selected = (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) ? 1 : 0;
        if (m_selected) {
            // the list view then draws no highlight of its own
            CListCtrl::SetItemState(row, 0, LVIS_SELECTED);
            // the drawing state was taken before: it must not show the highlight either
            draw->nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED);
            *result |= CDRF_NOTIFYPOSTPAINT;
        }
        auto *record = reinterpret_cast<iLS_item *>(draw->nmcd.lItemlParam);
        m_rowFont = nullptr;
        if (record) {
            Cell_Look look = Look_Of(*record, m_selected != 0);
            draw->clrText = look.text;
            draw->clrTextBk = look.back;
            if (CFont *font = Font_Of(*record)) {
                m_rowFont = font;
                m_rowOldFont = ::SelectObject(dc, font->m_hObject);
                *result |= CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT;
            }
        }
        return TRUE;
    }
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        auto *record = reinterpret_cast<iLS_item *>(draw->nmcd.lItemlParam);
        *result = CDRF_DODEFAULT;
        if (!record)
            return TRUE;
        iLS_item *cell = record;
        if (draw->iSubItem > 0 && static_cast<size_t>(draw->iSubItem) <= record->columns.size())
            cell = record->columns[static_cast<size_t>(draw->iSubItem - 1)];
        Cell_Look look = Look_Of(*cell, m_selected != 0);
        draw->clrText = look.text;
        draw->clrTextBk = look.back;
        CFont *font = Font_Of(*cell);
        // A cell without font bits takes the font of the row's first column.
        if (!font)
            font = m_rowFont;
        if (font) {
            m_cellOldFont = ::SelectObject(dc, font->m_hObject);
            *result = CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT;
        }
        return TRUE;
    }
    case CDDS_ITEMPOSTPAINT | CDDS_SUBITEM:
        if (m_cellOldFont)
            ::SelectObject(dc, m_cellOldFont);
        m_cellOldFont = nullptr;
        *result = CDRF_DODEFAULT;
        return TRUE;
    case CDDS_ITEMPOSTPAINT:
        if (m_rowOldFont)
            ::SelectObject(dc, m_rowOldFont);
        m_rowOldFont = nullptr;
        // Gives back the selection taken away before the row was drawn.
        if (m_selected)
            CListCtrl::SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        m_selected = 0;
        *result = CDRF_DODEFAULT;
        return TRUE;
    default:
        *result = CDRF_DODEFAULT;
        return TRUE;
    }
}

void CListCtrlStyled::OnDestroy()
{
    DeleteAllItems();
    CListCtrl::OnDestroy();
}

void CListCtrlStyled::OnRButtonDown(UINT, CPoint)
{
    // Posted, so the parent acts after this handler has returned. The base handler is not called
    // for this button.
    if (CWnd *parent = GetParent())
        parent->PostMessage(WM_LIST_CLICK, 0, 0);
}

void CListCtrlStyled::OnLButtonUp(UINT flags, CPoint point)
{
    CListCtrl::OnLButtonUp(flags, point);
    if (CWnd *parent = GetParent())
        parent->PostMessage(WM_LIST_CLICK, 0, 0);
}

void CListCtrlStyled::OnVScroll(UINT code, UINT position, CScrollBar *scrollBar)
{
    CListCtrl::OnVScroll(code, position, scrollBar);
    Invalidate(false);
}

void CListCtrlStyled::SetTicked(int row, bool ticked)
{
    // State image 2 is the checked box and 1 the empty one; the macro shifts the index into the
    // state bits, so 2 becomes 0x2000.
    CListCtrl::SetItemState(row, INDEXTOSTATEIMAGEMASK(ticked ? 2 : 1), LVIS_STATEIMAGEMASK);
    LVITEMW item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iImage = ticked ? 0 : 1;
    CListCtrl::SetItem(&item);
}

bool CListCtrlStyled::IsTicked(int row) const
{
    LVITEMW item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    return GetCheck(row) && CListCtrl::GetItem(&item) && item.iImage == 0;
}

BOOL CListCtrlStyled::PreTranslateMessage(MSG *message)
{
    if (message->hwnd == m_hWnd) {
        if (message->message == WM_KEYUP) {
            // Taken afresh at each key release; selection changes made by mouse do not update it.
            m_selectedRows.clear();
            for (int row = GetNextItem(-1, LVNI_SELECTED); row != -1; row = GetNextItem(row, LVNI_SELECTED))
                m_selectedRows.push_back(row);
        } else if (message->message == WM_CHAR && (message->wParam == 1 || message->wParam == 9)) {
            bool tick = message->wParam == 1;
            for (int row = GetItemCount() - 1; row >= 0; --row) {
                SetTicked(row, tick);
                LVITEMW item = {};
                item.mask = LVIF_STATE;
                item.iItem = row;
                // The state mask is 0, so no state changes; the call's effect is that SetItem
                // shades even rows again.
                SetItem(&item);
            }
        }
    }
    return CListCtrl::PreTranslateMessage(message);
}

// ---- sorting ----

CSortClass::CSortClass(CListCtrlStyled *list, int column, int numeric) : m_list(list), m_column(column), m_numeric(numeric)
{
    int count = list->GetItemCount();
    for (int row = 0; row < count; ++row) {
        LVITEMW item = {};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        // The base call reads the style record's address itself, which is kept in previous until
        // the destructor.
        list->CListCtrl::GetItem(&item);
        auto *record = new CSortItem;
        record->text = list->GetItemText(row, column);
        // Reads the leading number only: "12 KB" gives 12, and a text without one gives 0.
        record->number = wcstol(record->text, nullptr, 10);
        record->previous = item.lParam;
        item.lParam = reinterpret_cast<LPARAM>(record);
        list->CListCtrl::SetItem(&item);
    }
}

// Walks the rows in their new order; each sort record carries its own row's address, so styles go
// back to the right rows.
CSortClass::~CSortClass()
{
    int count = m_list->GetItemCount();
    for (int row = 0; row < count; ++row) {
        LVITEMW item = {};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        m_list->CListCtrl::GetItem(&item);
        auto *record = reinterpret_cast<CSortItem *>(item.lParam);
        if (!record)
            continue;
        item.lParam = record->previous;
        m_list->CListCtrl::SetItem(&item);
        delete record;
    }
}

int CSortClass::Compare_Dates(const CString &a, const CString &b)
{
    // a text too short for "DD.MM.YYYY" counts as the oldest date
    auto field = [](const CString &text, int first, int count) -> int {
        if (text.GetLength() < 10)
            return -1;
        return static_cast<int>(wcstol(text.Mid(first, count), nullptr, 10));
    };
    // Year, month and day as start and length, most significant first. "05.03.2021" against
    // "17.11.2020" is settled by the year and gives -1, so the newer date comes first.
    const int parts[3][2] = {{6, 4}, {3, 2}, {0, 2}};
    for (const auto &part : parts) {
        int x = field(a, part[0], part[1]), y = field(b, part[0], part[1]);
        if (x < y)
            return 1;
        if (x > y)
            return -1;
    }
    return 0;
}

int CSortClass::Compare(const CSortItem &a, const CSortItem &b, bool numeric, bool ascending, bool date)
{
    if (date)
        return ascending ? 0 : Compare_Dates(a.text, b.text);
    if (!numeric)
        return ascending ? _wcsicmp(a.text, b.text) : _wcsicmp(b.text, a.text);
    if (a.number == b.number)
        return 0;
    // Compared rather than subtracted, as a difference of two longs could overflow. 5 against 9
    // gives -1 ascending and 1 descending.
    bool greater = a.number > b.number;
    return ascending ? (greater ? 1 : -1) : (greater ? -1 : 1);
}

namespace {
struct Sort_Flags {
    bool numeric, ascending, date;
};

// The control passes the two rows' lParams, which are sort records while a CSortClass exists.
int CALLBACK Compare_Rows(LPARAM first, LPARAM second, LPARAM flags)
{
    const auto *how = reinterpret_cast<const Sort_Flags *>(flags);
    return CSortClass::Compare(*reinterpret_cast<const CSortClass::CSortItem *>(first),
                               *reinterpret_cast<const CSortClass::CSortItem *>(second), how->numeric, how->ascending,
                               how->date);
}
}

void CSortClass::Sort(bool ascending, bool date)
{
    // A local is enough, because the control finishes sorting before SortItems returns.
    Sort_Flags flags = {m_numeric != 0, ascending, date};
    m_list->SortItems(Compare_Rows, reinterpret_cast<DWORD_PTR>(&flags));
}
