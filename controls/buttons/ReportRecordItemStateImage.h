#pragma once
// A report cell that shows one of three state bars (PNG 574, 576, 578) in place of text.

#include <memory>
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
    // the three bars, decoded once and shared by every cell that lives at the same time: a
    // report of thousands of rows would otherwise decode three pictures per row
    struct Bars {
        Bars();
        SmartBitmap state1, state2, state3;
    };
    static std::shared_ptr<Bars> Shared_Bars();

    std::shared_ptr<Bars> m_bars;
    int m_state;
};
