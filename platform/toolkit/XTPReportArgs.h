#pragma once
// What the report control hands its items when it draws a cell, asks for a cell's
// look, or passes on a click, and what it sends its parent with NM_CLICK, NM_DBLCLK and
// XTP_NM_REPORT_CHECKED.

#include "CDC.h"
#include "CRect.h"
#include "CString.h"

class CXTPReportControl;
class CXTPReportRow;
class CXTPReportColumn;
class CXTPReportRecordItem;

// a colour left to the control's paint settings
const COLORREF XTP_REPORT_COLOR_DEFAULT = static_cast<COLORREF>(-1);

struct XTP_REPORTRECORDITEM_DRAWARGS {
    CDC *pDC = nullptr;
    CXTPReportControl *pControl = nullptr;
    CXTPReportRow *pRow = nullptr;
    CXTPReportColumn *pColumn = nullptr;
    CXTPReportRecordItem *pItem = nullptr;
    CRect rcItem;  // the cell's text area, after the tree indent and check box
    int nTextAlign = DT_LEFT;
};

struct XTP_REPORTRECORDITEM_METRICS {
    CFont *pFont = nullptr;
    COLORREF clrForeground = XTP_REPORT_COLOR_DEFAULT;
    COLORREF clrBackground = XTP_REPORT_COLOR_DEFAULT;
    CString strText;
};

struct XTP_REPORTRECORDITEM_CLICKARGS {
    CXTPReportControl *pControl = nullptr;
    CXTPReportRow *pRow = nullptr;
    CXTPReportColumn *pColumn = nullptr;
    CXTPReportRecordItem *pItem = nullptr;
    CRect rcItem;
    CPoint ptClient;
};

// Sent (as WM_NOTIFY, with XTP_NM_REPORTRECORDITEM) after a check box changed, by a click or
// by the Space key; pItem is the item whose box it is, already showing its new state.
const UINT XTP_NM_REPORT_CHECKED = 0U - 1759U;

struct XTP_NM_REPORTRECORDITEM {
    NMHDR hdr;
    CXTPReportRow *pRow;
    CXTPReportRecordItem *pItem;
    CXTPReportColumn *pColumn;
    POINT pt;
};
