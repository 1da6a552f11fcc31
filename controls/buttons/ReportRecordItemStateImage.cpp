#include "ReportRecordItemStateImage.h"

#include "CWinApp.h"

ReportRecordItemStateImage::ReportRecordItemStateImage(int state) : CXTPReportRecordItemPreview(L""), m_state(state)
{
    HMODULE module = AfxGetResourceHandle();
    m_state1.LoadFromResource(574, L"PNG", module);
    m_state2.LoadFromResource(576, L"PNG", module);
    m_state3.LoadFromResource(578, L"PNG", module);
}

ReportRecordItemStateImage::~ReportRecordItemStateImage()
{
    m_state1.Release();
    m_state2.Release();
    m_state3.Release();
}

CRect ReportRecordItemStateImage::Bar_Rect(CRect cell, int d)
{
    int c = (cell.Height() - d) / 2;
    return CRect(cell.left + 5, cell.top + c, cell.right - 5, cell.bottom - c);
}

void ReportRecordItemStateImage::OnDrawCaption(XTP_REPORTRECORDITEM_DRAWARGS *args, XTP_REPORTRECORDITEM_METRICS *)
{
    SmartBitmap *bar = m_state == 1 ? &m_state1 : m_state == 2 ? &m_state2 : m_state == 3 ? &m_state3 : nullptr;
    if (!bar)
        return;
    bar->DrawStretched(Bar_Rect(args->rcItem, m_state1.GetHeight()), args->pDC);
}
