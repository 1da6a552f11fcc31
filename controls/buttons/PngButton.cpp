#include "PngButton.h"

#include "CWinApp.h"

#include <algorithm>
#include <cstdlib>

PngButton::PngButton()
{
    m_logFont.lfHeight = 15;
    m_logFont.lfWeight = FW_NORMAL;
    m_logFont.lfQuality = ANTIALIASED_QUALITY;
    lstrcpynW(m_logFont.lfFaceName, L"Trebuchet MS", LF_FACESIZE);
    m_font.CreateFontIndirect(&m_logFont);
}

PngButton::~PngButton() = default;

void PngButton::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    // only the button type changes: a radio or three-state template button must not turn
    // into a type that is not owner-drawn
    UINT style = (GetButtonStyle() & ~static_cast<UINT>(BS_TYPEMASK)) | BS_OWNERDRAW | BS_NOTIFY;
    SetButtonStyle(style, true);
}

bool PngButton::SetImages(UINT normal, UINT hover, UINT pressed)
{
    HMODULE module = AfxGetResourceHandle();
    bool loaded = m_normal.LoadFromResource(normal, L"PNG", module);
    loaded = m_hover.LoadFromResource(hover, L"PNG", module) && loaded;
    loaded = m_pressed.LoadFromResource(pressed, L"PNG", module) && loaded;
    m_current = &m_normal;
    return loaded;
}

PngButton::Face PngButton::Current_Face() const
{
    if (m_current == &m_normal)
        return Face::Normal;
    if (m_current == &m_hover)
        return Face::Hover;
    if (m_current == &m_pressed)
        return Face::Pressed;
    return Face::None;
}

void PngButton::SetText(const wchar_t *text)
{
    SetWindowText(text);
    CWnd *parent = GetParent();
    if (parent && m_transparent) {
        CRect rect;
        GetClientRect(&rect);
        MapWindowPoints(parent, &rect);
        parent->InvalidateRect(&rect, true);
    }
}

void PngButton::Remake_Font()
{
    // the caption font is never left selected in a device context, so it can go at once
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&m_logFont);
}

void PngButton::SetFontHeight(int height)
{
    m_logFont.lfHeight = height;
    Remake_Font();
}

void PngButton::SetFontBold()
{
    m_logFont.lfWeight = FW_BOLD;
    Remake_Font();
}

void PngButton::Changed_Face(bool erase)
{
    Invalidate(erase);
    CWnd *parent = GetParent();
    if (m_transparent && parent) {
        CRect rect;
        GetClientRect(&rect);
        MapWindowPoints(parent, &rect);
        parent->InvalidateRect(&rect, true);
    }
}

BOOL PngButton::OnEraseBkgnd(CDC *) { return TRUE; }

void PngButton::OnMouseMove(UINT, CPoint)
{
    if (m_tracking)
        return;
    m_tracking = 1;
    m_current = &m_hover;
    Default();
    TRACKMOUSEEVENT track = {};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = m_hWnd;
    ::TrackMouseEvent(&track);
    Changed_Face(false);
}

void PngButton::OnMouseLeave()
{
    m_tracking = 0;
    m_current = &m_normal;
    Changed_Face(false);
}

void PngButton::OnLButtonDown(UINT, CPoint)
{
    m_current = &m_pressed;
    Changed_Face(true);
    Default();
}

void PngButton::OnLButtonUp(UINT, CPoint)
{
    m_current = &m_pressed;
    Changed_Face(true);
    Default();
}

void PngButton::OnKeyDown(UINT, UINT, UINT) {}

void PngButton::OnKeyUp(UINT, UINT, UINT) {}

LRESULT PngButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // the keyboard never presses the button: its space bar goes nowhere
    if (message == WM_KEYDOWN || message == WM_KEYUP)
        return 0;
    return CButton::WindowProc(message, wParam, lParam);
}

void PngButton::DrawItem(LPDRAWITEMSTRUCT draw)
{
    CDC *dc = CDC::FromHandle(draw->hDC);
    CRect rect(draw->rcItem);
    if (m_layoutMode != 0 && m_layoutMode != 1)
        return;
    DrawImage(dc, rect, draw->itemState);
    DrawCaption(dc, Caption_Area(rect), draw->itemState);
}

CRect PngButton::Caption_Area(CRect client) const
{
    if (m_layoutMode == 1)
        client.bottom += 35;
    return client;
}

void PngButton::DrawImage(CDC *dc, CRect rect, UINT)
{
    if (m_current)
        m_current->Draw((rect.right - rect.left - m_current->GetWidth()) / 2, 0, dc);
}

CRect PngButton::Caption_Rect(CRect rect, int cy, CPoint offset)
{
    rect.top = (rect.bottom - cy / 2 - cy - rect.top) / 2;
    rect.left += offset.x;
    rect.top += offset.y;
    return rect;
}

PngButton::Caption_Face PngButton::Fitted_Caption(CDC *dc, CRect rect, CFont &smaller)
{
    CString text = GetWindowText();
    // measured with the font the context holds before the caption font
    CSize size = dc->GetTextExtent(text);
    Caption_Face face = {m_font.m_hObject, Caption_Rect(rect, size.cy, m_offset), static_cast<UINT>(m_captionFormat)};
    if (Make_Fitting_Font(dc, text, face.box.Width(), smaller)) {
        face.font = smaller.m_hObject;
        // the smaller line keeps the middle of the line it stands for
        LOGFONTW fitted = {};
        smaller.GetLogFont(&fitted);
        face.box.top += (std::abs(m_logFont.lfHeight) - std::abs(fitted.lfHeight)) / 2;
    }
    return face;
}

void PngButton::DrawCaption(CDC *dc, CRect rect, UINT state)
{
    CString text = GetWindowText();
    CFont smaller;
    Caption_Face face = Fitted_Caption(dc, rect, smaller);
    int oldMode = dc->SetBkMode(TRANSPARENT);
    HGDIOBJ oldFont = dc->SelectObject(face.font);
    COLORREF oldColour = dc->SetTextColor((state & ODS_DISABLED) ? m_disabledColour : m_textColour);
    dc->DrawText(text, &face.box, face.format);
    dc->SetTextColor(oldColour);
    dc->SelectObject(oldFont);
    dc->SetBkMode(oldMode);
}

bool PngButton::Make_Fitting_Font(CDC *dc, const CString &text, int width, CFont &smaller)
{
    // a caption wider than its button would lose letters at both ends (a translation is often
    // longer than the English one): it is drawn smaller instead, down to two thirds
    auto wide = [&](HGDIOBJ font) {
        HGDIOBJ before = dc->SelectObject(font);
        CRect needed(0, 0, width, 0);
        dc->DrawText(text, &needed, static_cast<UINT>(m_captionFormat) | DT_CALCRECT);
        dc->SelectObject(before);
        // a letter that touches the edge loses its smoothed side
        return needed.Width() > width - 2;
    };
    if (text.IsEmpty() || width <= 0 || !wide(m_font.m_hObject))
        return false;
    LOGFONTW reduced = m_logFont;
    int height = reduced.lfHeight < 0 ? -reduced.lfHeight : reduced.lfHeight;
    int sign = reduced.lfHeight < 0 ? -1 : 1;
    int smallest = std::max(8, height * 2 / 3);
    for (int next = height - 1; next >= smallest; --next) {
        smaller.DeleteObject();
        reduced.lfHeight = sign * next;
        if (!smaller.CreateFontIndirect(&reduced))
            return false;
        if (!wide(smaller.m_hObject))
            return true;
    }
    // the smallest size loses the fewest letters
    return smaller.m_hObject != nullptr;
}
