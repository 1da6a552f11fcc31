#pragma once
// A text cell meant to be drawn by the program: derived items override OnDrawCaption,
// which the control calls for each visible cell.

#include "CXTPReportRecordItemText.h"

class CXTPReportRecordItemPreview : public CXTPReportRecordItemText {
public:
    explicit CXTPReportRecordItemPreview(const wchar_t *text = L"") : CXTPReportRecordItemText(text) {}
};
