/*
 * Draws a report cell as one of three stretched bars picked by its state number; every cell holds
 * the picture set through m_bars, and any other number draws nothing.
 */
#include "ReportRecordItemStateImage.h"

#include <mutex>
#include "CWinApp.h"

ReportRecordItemStateImage::Bars::Bars()
{
    HMODULE module = AfxGetResourceHandle();
    state1.LoadFromResource(574, L"PNG", module);
    state2.LoadFromResource(576, L"PNG", module);
    state3.LoadFromResource(578, L"PNG", module);
}

std::shared_ptr<ReportRecordItemStateImage::Bars> ReportRecordItemStateImage::Shared_Bars()
{
    // the last cell to go takes the pictures with it, so none outlives the GDI+ of its cells
    static std::mutex lock;
    static std::weak_ptr<Bars> shared;
    std::lock_guard<std::mutex> guard(lock);
    // The weak pointer yields null for the first cell and again after the last one has gone; only
    // then is a new set loaded.
    std::shared_ptr<Bars> bars = shared.lock();
    if (!bars) {
        bars = std::make_shared<Bars>();
        shared = bars;
    }
    return bars;
}

ReportRecordItemStateImage::ReportRecordItemStateImage(int state)
    : CXTPReportRecordItemPreview(L""), m_bars(Shared_Bars()), m_state(state)
{
}

ReportRecordItemStateImage::~ReportRecordItemStateImage() = default;

CRect ReportRecordItemStateImage::Bar_Rect(CRect cell, int d)
{
    // Centres the bar: a cell 20 high and a bar 8 high leave 6 pixels above and below.
    int c = (cell.Height() - d) / 2;
    return CRect(cell.left + 5, cell.top + c, cell.right - 5, cell.bottom - c);
}

void ReportRecordItemStateImage::OnDrawCaption(XTP_REPORTRECORDITEM_DRAWARGS *args, XTP_REPORTRECORDITEM_METRICS *)
{
    Bars &bars = *m_bars;
    SmartBitmap *bar = m_state == 1 ? &bars.state1 : m_state == 2 ? &bars.state2 : m_state == 3 ? &bars.state3 : nullptr;
    if (!bar)
        return;
    bar->DrawStretched(Bar_Rect(args->rcItem, bars.state1.GetHeight()), args->pDC);
}
