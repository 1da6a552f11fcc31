/*
 * Adds a stored string to the record item and returns that same string as the caption for every
 * column.
 */
#pragma once
// A cell that shows a text.

#include "CXTPReportRecordItem.h"

class CXTPReportRecordItemText : public CXTPReportRecordItem {
public:
    explicit CXTPReportRecordItemText(const wchar_t *text = L"");

    void SetValue(const wchar_t *text);
    CString GetValue() const;
    CString GetCaption(CXTPReportColumn *column) override;

private:
    CString m_value;
};
