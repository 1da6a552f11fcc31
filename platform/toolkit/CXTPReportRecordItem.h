#pragma once
// One cell of a record. The control asks it for its look (GetItemMetrics), lets it draw
// its text (OnDrawCaption) and passes mouse presses to it; derived items override these.
// An item can carry a two-state check box and a pointer-wide value of the program's.

#include "XTPReportArgs.h"

class CXTPReportRecord;

class CXTPReportRecordItem {
public:
    CXTPReportRecordItem() = default;
    CXTPReportRecordItem(const CXTPReportRecordItem &) = delete;
    CXTPReportRecordItem &operator=(const CXTPReportRecordItem &) = delete;
    virtual ~CXTPReportRecordItem() = default;

    virtual CString GetCaption(CXTPReportColumn *column);
    virtual void GetItemMetrics(XTP_REPORTRECORDITEM_DRAWARGS *args, XTP_REPORTRECORDITEM_METRICS *metrics);
    virtual void OnDrawCaption(XTP_REPORTRECORDITEM_DRAWARGS *args, XTP_REPORTRECORDITEM_METRICS *metrics);
    // true when the item handled the press itself
    virtual bool OnLButtonDown(XTP_REPORTRECORDITEM_CLICKARGS *args);
    virtual bool OnLButtonUp(XTP_REPORTRECORDITEM_CLICKARGS *args);

    void HasCheckbox(bool hasCheckbox);
    bool GetHasCheckbox() const;
    void SetChecked(bool checked);
    bool IsChecked() const;
    void SetItemData(DWORD_PTR data);
    DWORD_PTR GetItemData() const;
    void SetBold(bool bold = true);
    bool IsBold() const;
    void SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const;
    void SetBackgroundColor(COLORREF colour);
    COLORREF GetBackgroundColor() const;

    CXTPReportRecord *GetRecord() const { return m_record; }
    // its position among the record's items
    int GetIndex() const;

private:
    friend class CXTPReportRecord;
    CXTPReportRecord *m_record = nullptr;
    bool m_hasCheckbox = false;
    bool m_checked = false;
    DWORD_PTR m_data = 0;
    bool m_bold = false;
    COLORREF m_textColour = XTP_REPORT_COLOR_DEFAULT;
    COLORREF m_backColour = XTP_REPORT_COLOR_DEFAULT;
};
