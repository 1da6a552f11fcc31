/*
 * Turns mouse messages into a choice of icon and posts the command when the left button is
 * released. Set_Icons must come after the window is created, because it stores the window handle
 * for leave tracking. The mouse messages handled in WindowProc do not reach the toolkit button.
 */
#include "CIcoButton.h"

CIcoButton::~CIcoButton()
{
    // the toolkit button no longer draws a destroyed icon
    CXTButton::SetIcon(m_size, nullptr, nullptr, false);
    // Each handle that is not null is destroyed, so the four must be different icons.
    for (HICON icon : {m_normal, m_pressed, m_hover, m_lockedIcon}) {
        if (icon)
            ::DestroyIcon(icon);
    }
}

void CIcoButton::Set_Icons(WORD command_id, CSize size, HICON normal, HICON pressed, HICON hover, HICON locked)
{
    m_commandId = command_id;
    m_size = size;
    m_normal = normal;
    m_pressed = pressed;
    m_hover = hover;
    m_lockedIcon = locked;
    m_track.cbSize = sizeof(m_track);
    m_track.dwFlags = TME_LEAVE;
    m_track.hwndTrack = m_hWnd;
    m_track.dwHoverTime = HOVER_DEFAULT;
    Show(m_normal);
}

void CIcoButton::Show(HICON icon)
{
    m_shown = icon;
    CXTButton::SetIcon(m_size, icon, nullptr, true);
}

int CIcoButton::EnableButton(int flag)
{
    // Without a locked icon the window itself is enabled or disabled. With one the window stays
    // enabled and only m_locked changes; a flag other than 0 or 1 then does nothing.
    if (!m_lockedIcon)
        return EnableWindow(flag != 0) ? 1 : 0;
    if (flag == 0) {
        Show(m_lockedIcon);
        m_locked = 1;
        return 1;
    }
    if (flag == 1) {
        Show(m_normal);
        m_locked = 0;
    }
    return 0;
}

LRESULT CIcoButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
        // A leave request is used up by one WM_MOUSELEAVE, so it is made once per entry, and only
        // after Set_Icons has filled m_track.
        if (!m_locked && !m_tracking) {
            Show(m_hover);
            m_tracking = 1;
            if (m_track.cbSize)
                ::TrackMouseEvent(&m_track);
        }
        return 0;
    case WM_MOUSELEAVE:
        if (!m_locked) {
            Show(m_normal);
            m_tracking = 0;
        }
        return 0;
    case WM_LBUTTONDOWN:
        if (!m_locked)
            Show(m_pressed);
        return 0;
    case WM_LBUTTONUP:
        if (!m_locked) {
            Show(m_hover);
            // Posted rather than sent, so the parent acts after this handler has returned.
            if (CWnd *parent = GetParent())
                parent->PostMessage(WM_COMMAND, MAKEWPARAM(m_commandId, BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        return 0;
    default:
        return CXTButton::WindowProc(message, wParam, lParam);
    }
}
