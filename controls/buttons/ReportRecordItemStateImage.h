#pragma once
// A report cell that shows one of three state bars (PNG 574, 576, 578) in place of text.

#include "CXTPReportRecordItemPreview.h"
#include "SmartBitmap.h"

class ReportRecordItemStateImage : public CXTPReportRecordItemPreview {
public:
    explicit ReportRecordItemStateImage(int state);
    ~ReportRecordItemStateImage() override;
    void OnDrawCaption(XTP_REPORTRECORDITEM_DRAWARGS *args, XTP_REPORTRECORDITEM_METRICS *metrics) override;
    void Set_State(int state) { m_state = state; }
    int Get_State() const { return m_state; }
    // where a bar d high goes in the cell
    static CRect Bar_Rect(CRect cell, int d);

private:
    SmartBitmap m_state1;
    SmartBitmap m_state2;
    SmartBitmap m_state3;
    int m_state;
};
