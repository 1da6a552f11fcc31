#pragma once
// The programs report's name cell: the program's display name beside its small icon.

#include <windows.h>
#include "CXTPReportRecordItemText.h"

class CXTPReportRecordItemIconText : public CXTPReportRecordItemText {
public:
    // icon: owned by the program's entry
    CXTPReportRecordItemIconText(const wchar_t *text, HICON icon) : CXTPReportRecordItemText(text), icon(icon) {}
    void OnDrawCaption(XTP_REPORTRECORDITEM_DRAWARGS *args, XTP_REPORTRECORDITEM_METRICS *metrics) override;
    HICON Get_Icon() const { return icon; }

private:
    HICON icon;
};
