// The painting of the file cleaner page: its background and frame, the results' frame and
// the static texts over it.

#include "CFileScannerDialog.h"

#include "filecleaner_ids.h"

// Paints the page in layers: a white ground with the page frame, then, while erasing, a rounded
// frame around the results area whose top edge depends on the current view. Static texts are given
// a hollow brush so that these layers show through, except the note standing in for an unreadable
// list.
void CFileScannerDialog::DrawBackGround(Gdiplus::Graphics &graphics, unsigned width, unsigned height)
{
    Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
    graphics.FillRectangle(&white, 0, 0, static_cast<INT>(width), static_cast<INT>(height));
    page_frame.Draw(graphics);
}

BOOL CFileScannerDialog::OnEraseBkgnd(CDC *dc)
{
    EraseBackGround(m_hWnd, dc->m_hDC);
    int top = 0;
    if (view == VIEW_RESULTS)
        top = 200;
    else if (view == VIEW_CLEANING || view == VIEW_CLEANED)
        top = 220;
    if (top) {
        // A COLORREF is laid out as 0x00BBGGRR, so this grey has red 0xB6 and green and blue 0xB5.
        HPEN pen = ::CreatePen(PS_SOLID, 1, 0xB5B5B6);
        HGDIOBJ old_pen = ::SelectObject(dc->m_hDC, pen);
        // The hollow brush keeps RoundRect from filling over the background just painted. The old
        // pen has to be selected back before the new one is deleted.
        HGDIOBJ old_brush = ::SelectObject(dc->m_hDC, ::GetStockObject(NULL_BRUSH));
        ::RoundRect(dc->m_hDC, 170, top, 685, 322, 3, 3);
        ::SelectObject(dc->m_hDC, old_brush);
        ::SelectObject(dc->m_hDC, old_pen);
        ::DeleteObject(pen);
    }
    return TRUE;
}

HBRUSH CFileScannerDialog::OnCtlColor(CDC *dc, CWnd *window, UINT controlType)
{
    if (controlType == CTLCOLOR_STATIC && window && window->GetDlgCtrlID() == IDC_FC_LIST_UNAVAILABLE) {
        // in a list's place, on a list's white
        ::SetBkColor(dc->m_hDC, RGB(255, 255, 255));
        return static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    }
    if (controlType == CTLCOLOR_STATIC) {
        ::SetBkMode(dc->m_hDC, TRANSPARENT);
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    }
    return CDialog::OnCtlColor(dc, window, controlType);
}
