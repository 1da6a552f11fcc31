/*
 * Draws a clickable section header and keeps its closed, hover and count state. LoadImages must
 * come after the window is created and before the size is asked for: it sizes the window to the
 * background image and fills m_rect. OnPaint goes through PaintBackGround, with DrawBackGround
 * supplying the picture, and the setters and hover handlers call ReleaseBackGround before
 * invalidating so that the new state is drawn.
 */
#include "InteractiveArrow.h"

#include "CPaintDC.h"
#include "CWinApp.h"
#include "ControlMessages.h"
#include "GdiplusFont.h"

bool InteractiveArrow::LoadImages(UINT openArrow, UINT closedArrow, UINT background, UINT hoverBackground, UINT badge)
{
    HMODULE module = AfxGetResourceHandle();
    // The chain stops at the first image that fails, but sizing and tracking are set up all the
    // same.
    bool loaded = m_open.LoadFromResource(openArrow, L"PNG", module) &&
                  m_closedArrow.LoadFromResource(closedArrow, L"PNG", module) &&
                  m_background.LoadFromResource(background, L"PNG", module) &&
                  m_hoverBackground.LoadFromResource(hoverBackground, L"PNG", module) &&
                  m_badge.LoadFromResource(badge, L"PNG", module);
    m_track.cbSize = sizeof(m_track);
    m_track.dwFlags = TME_LEAVE | TME_HOVER;
    m_track.hwndTrack = m_hWnd;
    m_track.dwHoverTime = HOVER_DEFAULT;
    MoveWindow(0, 0, m_background.GetWidth(), m_background.GetHeight(), true);
    GetClientRect(&m_rect);
    ReleaseBackGround();
    return loaded;
}

void InteractiveArrow::SetClosed(bool closed)
{
    m_closed = closed;
    ReleaseBackGround();
    Invalidate(false);
}

void InteractiveArrow::SetCount(int count)
{
    m_count = count;
    ReleaseBackGround();
    Invalidate(true);
}

// Places everything by the background image's size and ignores the size passed in. At height 30 an
// arrow 10 high sits at 15 - 5 = 10, the badge at 5 and its number at 5 + 2 = 7.
void InteractiveArrow::DrawBackGround(Gdiplus::Graphics &graphics, unsigned, unsigned)
{
    (m_hover ? m_hoverBackground : m_background).Draw(graphics, 0, 0);
    SmartBitmap &arrow = m_closed ? m_closedArrow : m_open;
    int height = m_background.GetHeight();
    arrow.Draw(graphics, 7, height / 2 - arrow.GetHeight() / 2);
    int width = m_background.GetWidth();
    int b = height / 2 - 10;
    m_badge.Draw(graphics, width - 60, b);
    wchar_t text[16];
    swprintf(text, 16, L"%d", m_count);
    HDC dc = graphics.GetHDC();
    auto font = Make_Gdiplus_Font(dc, L"Tahoma", 8.0f, Gdiplus::FontStyleBold);
    // GDI+ refuses to draw while its HDC is handed out, so it goes back before DrawString.
    graphics.ReleaseHDC(dc);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    Gdiplus::SolidBrush brush(Gdiplus::Color(255, 255, 85, 0));
    Gdiplus::RectF box(static_cast<float>(width - 60), static_cast<float>(b + b / 2), 34.0f, 18.0f);
    graphics.DrawString(text, -1, font.get(), box, &format, &brush);
}

void InteractiveArrow::OnPaint()
{
    CPaintDC dc(this);
    Gdiplus::Graphics graphics(dc.m_hDC);
    PaintBackGround(graphics, static_cast<unsigned>(m_rect.Width()), static_cast<unsigned>(m_rect.Height()));
}

void InteractiveArrow::OnMouseMove(UINT, CPoint)
{
    // Windows drops the request once it has sent WM_MOUSELEAVE, so each move asks again. cbSize is
    // zero until LoadImages has run.
    if (m_track.cbSize)
        ::TrackMouseEvent(&m_track);
    m_hover = true;
    ReleaseBackGround();
    Invalidate(true);
}

void InteractiveArrow::OnMouseLeave()
{
    m_hover = false;
    ReleaseBackGround();
    Invalidate(true);
}

void InteractiveArrow::OnLButtonUp(UINT flags, CPoint point)
{
    // Flipped before posting, because the panel reads IsClosed to decide whether to open or close
    // the section.
    m_closed = !m_closed;
    if (CWnd *parent = GetParent())
        parent->PostMessage(WM_ARROW_TOGGLE, static_cast<WPARAM>(GetDlgCtrlID()), 0);
    CWnd::OnLButtonUp(flags, point);
}
