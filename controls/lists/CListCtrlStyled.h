#pragma once
// The report-view list of the results and tools pages: per-cell colours and fonts through
// custom draw, grey even rows, its own selection colours, a pointer-sized value per row,
// columns that widen to their texts, Ctrl+A / Ctrl+I to tick or untick every row, the
// rows selected at the last key release, and the skinned header.

#include "CFont.h"
#include "CListCtrl.h"
#include "CSkinHeaderCtrl.h"

#include <list>
#include <string>
#include <vector>

// the style of one cell; a row's record also holds its further columns
struct iLS_item {
    enum { BOLD = 0x01, ITALIC = 0x02, UNDERLINE = 0x04, STRIKEOUT = 0x08, TEXT_COLOUR = 0x10, BACK_COLOUR = 0x20 };
    ~iLS_item();
    void Forget_Font();

    LPARAM user_value = 0;
    int has_user_value = 0;
    int style = 0;
    int has_font = 0;
    COLORREF text_colour = 0;
    COLORREF back_colour = 0;
    std::vector<iLS_item *> columns;
    CFont *font = nullptr;
    int font_owned = 0;
};

class CListCtrlStyled : public CListCtrl {
public:
    CListCtrlStyled();
    ~CListCtrlStyled() override;

    int InsertColumn(int index, const wchar_t *heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    int InsertItem(int row, const wchar_t *text);
    int InsertItem(const LVITEMW *item);
    bool SetItem(const LVITEMW *item);
    bool SetItem(int row, int subItem, UINT mask, const wchar_t *text, int image, UINT state, UINT stateMask, LPARAM value);
    bool GetItem(LVITEMW *item) const;
    // the row's value; CInvalidArgException for a row outside the list
    DWORD_PTR GetItemData(int row) const;
    bool SetItemData(int row, DWORD_PTR value);
    int FindItem(const LVFINDINFOW *find, int start = -1) const;
    void SetItemStyle(int row, int subItem, int style, bool redraw = true);
    void SetItemBkColor(int row, int subItem, COLORREF colour, bool redraw = true);
    void SetSelectionTextColor(COLORREF colour) { m_selectionText = colour; }
    void SetSelectionBkColor(COLORREF colour) { m_selectionBack = colour; }
    bool DeleteItem(int row);
    bool DeleteAllItems();
    // The list draws a row's tick by its image (0 ticked, 1 not), not by its check state:
    // both are set together, and a row counts as ticked only when both say so.
    void SetTicked(int row, bool ticked);
    bool IsTicked(int row) const;

    BOOL PreTranslateMessage(MSG *message) override;

    // the cell's record: the row's own for sub-item 0; CInvalidArgException outside
    iLS_item *Cell(int row, int subItem) const;
    // the colours and font flags a cell is drawn with
    struct Cell_Look {
        COLORREF text, back;
        int font_flags;
    };
    Cell_Look Look_Of(const iLS_item &cell, bool selected) const;

    CSkinHeaderCtrl m_header;
    std::vector<int> m_selectedRows;

    static constexpr COLORREF Even_Row_Colour = 0xE7E7E7;

protected:
    void PreSubclassWindow() override;
    BOOL OnNotifyReflect(NMHDR *header, LRESULT *result) override;
    void OnDestroy() override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnVScroll(UINT code, UINT position, CScrollBar *scrollBar) override;

private:
    friend class CSortClass;
    iLS_item *Record(int row) const;
    void Shade_Even(int row);
    CFont *Font_Of(iLS_item &cell);
    void Free_Records();

    HGDIOBJ m_rowOldFont = nullptr;
    HGDIOBJ m_cellOldFont = nullptr;
    CFont *m_rowFont = nullptr;
    CFont m_baseFont;
    LOGFONTW m_baseLogFont = {};
    bool m_haveBase = false;
    BYTE m_selected = 0;
    COLORREF m_selectionBack = 0xEBCB7F;
    COLORREF m_selectionText;
    // pointer-sized: rows carry problem records' addresses
    std::vector<DWORD_PTR> m_itemValues;
    int m_columnCount = 1;
};

// Sorts the rows by one column's text, number or date while it exists. Each row's list
// value is a sort record meanwhile; the destructor puts the styles back.
class CSortClass {
public:
    CSortClass(CListCtrlStyled *list, int column, int numeric);
    virtual ~CSortClass();
    // date: texts written day, month, year as "DD.MM.YYYY", newest first
    void Sort(bool ascending, bool date);

    struct CSortItem {
        virtual ~CSortItem() = default;
        CString text;
        long number = 0;
        LPARAM previous = 0;
    };
    // the comparison of two records under the sort's flags
    static int Compare(const CSortItem &a, const CSortItem &b, bool numeric, bool ascending, bool date);
    static int Compare_Dates(const CString &a, const CString &b);

private:
    CListCtrlStyled *m_list;
    int m_column;
    int m_numeric;
};
