// The painting of the settings page: its background and frame, the about box's picture on
// the General view, and the colours of its static texts and boxes.

#include "CDialogSettings.h"

#include "CDialogSettings_Shared.h"
#include "resource.h"

// Paints the page's white ground and frame, adds a box with the about picture on the General view
// alone, and answers the child controls when they ask for colours. What is drawn depends on the
// current view, so a change of view needs a repaint. Static texts get a transparent ground and no
// brush of their own, so the painted page shows through.
BOOL CDialogSettings::OnEraseBkgnd(CDC *dc)
{
    return EraseBackGround(m_hWnd, dc->m_hDC);
}

void CDialogSettings::DrawBackGround(Gdiplus::Graphics &graphics, unsigned width, unsigned height)
{
    graphics.Clear(Gdiplus::Color(255, 255, 255, 255));
    (void)width;
    (void)height;
    page_frame.Draw(graphics);
    if (view == SETTINGS_VIEW_GENERAL) {
        Gdiplus::Pen frame(Gdiplus::Color(0xFFB6B5B5), 1.0f);
        graphics.DrawRectangle(&frame, 170, 200, 515, 120);
        if (!about.IsEmpty())
            about.Draw(graphics, 185, 225);
    }
}

HBRUSH CDialogSettings::OnCtlColor(CDC *dc, CWnd *window, UINT controlType)
{
    int id = window ? ::GetDlgCtrlID(window->m_hWnd) : 0;
    if (id == IDC_SET_WEB_LINK) {
        ::SetBkMode(dc->m_hDC, TRANSPARENT);
        return CDialog::OnCtlColor(dc, window, controlType);
    }
    // Check boxes and radio buttons ask for colours as statics, so these id tests must come before
    // the CTLCOLOR_STATIC one.
    for (int day : DAY_IDS)
        if (id == day)
            return brushes[0];
    if (id >= IDC_SET_CLOSE_EXIT && id <= IDC_SET_MINIMIZE_TASKBAR)
        return brushes[1];
    if (controlType == CTLCOLOR_STATIC) {
        ::SetBkMode(dc->m_hDC, TRANSPARENT);
        ::SetTextColor(dc->m_hDC, TEXT_COLOUR);
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    }
    if (id == IDC_SET_SCHEDULE_INTRO || id == IDC_SET_IGNORED_CAPTION || id == UP_DOWN_CHILD)
        return CDialog::OnCtlColor(dc, window, controlType);
    return nullptr;
}
