// The main window's painting and dragging: its icon, its background drawn once and copied at
// each erase, and the strip along the top by which it is dragged.

#include "CVELDRegistryCleanerDlg.h"

#include "CClientDC.h"
#include "CMemDC.h"
#include "CPaintDC.h"

namespace {
// the strip by which the window is dragged; the close and minimise buttons lie right of it
const int Drag_Strip_Right = 712;
const int Drag_Strip_Bottom = 30;
}

LRESULT CVELDRegistryCleanerDlg::On_Query_Drag_Icon(WPARAM, LPARAM)
{
    return reinterpret_cast<LRESULT>(icon);
}

void CVELDRegistryCleanerDlg::OnPaint()
{
    if (IsIconic()) {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        int cx = ::GetSystemMetrics(SM_CXICON);
        int cy = ::GetSystemMetrics(SM_CYICON);
        ::DrawIcon(dc.m_hDC, (client.Width() - cx + 1) / 2, (client.Height() - cy + 1) / 2, icon);
        return;
    }
    Default();
}

void CVELDRegistryCleanerDlg::Prepare_Background()
{
    // the window answers nothing while it erases, and the first erase comes as it shows:
    // the picture is decoded and drawn here once, and every erase only copies pixels
    background_screen.DeleteObject();
    CRect client;
    GetClientRect(&client);
    // a picture that covers the window becomes the bitmap itself, over a new device's
    // background colour (white): a fraction of drawing it through GDI+ into another bitmap
    if (background.GetWidth() >= client.Width() && background.GetHeight() >= client.Height()) {
        if (HBITMAP made = background.GetHBitmap(0xFFFFFFFF)) {
            background_screen.Attach(made);
            return;
        }
    }
    CClientDC window_dc(this);
    CDC memory;
    if (!memory.CreateCompatibleDC(&window_dc) ||
        !background_screen.CreateCompatibleBitmap(&window_dc, client.Width(), client.Height()))
        return;
    CBitmap *replaced = memory.SelectObject(&background_screen);
    // what an erase through a memory context shows: the device's background colour under the picture
    memory.FillSolidRect(&client, window_dc.GetBkColor());
    background.Draw(0, 0, &memory);
    memory.SelectObject(replaced);
}

BOOL CVELDRegistryCleanerDlg::OnEraseBkgnd(CDC *dc)
{
    if (!background_screen.m_hObject) {
        CMemDC memory(dc);
        background.Draw(0, 0, &memory);
        return TRUE;
    }
    CRect area;
    dc->GetClipBox(&area);
    CDC memory;
    if (memory.CreateCompatibleDC(dc)) {
        CBitmap *replaced = memory.SelectObject(&background_screen);
        dc->BitBlt(area.left, area.top, area.Width(), area.Height(), &memory, area.left, area.top, SRCCOPY);
        memory.SelectObject(replaced);
    }
    return TRUE;
}

bool CVELDRegistryCleanerDlg::Is_Own_Message(const MSG *message) const
{
    // owned pop-ups (the message box, the bug report of the worker) are not ours to steer
    return message->hwnd == m_hWnd || ::IsChild(m_hWnd, message->hwnd);
}

BOOL CVELDRegistryCleanerDlg::PreTranslateMessage(MSG *message)
{
    if (!Is_Own_Message(message))
        return FALSE;
    if (tooltip)
        ::SendMessageW(tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(message));
    if (message->message == WM_KEYDOWN)
        return TRUE;
    if (message->message == WM_SYSKEYDOWN && message->wParam != VK_F4)
        return TRUE;
    POINT cursor;
    ::GetCursorPos(&cursor);
    switch (message->message) {
    case WM_LBUTTONDOWN:
        drag_anchor = cursor;
        ScreenToClient(&drag_anchor);
        if (drag_anchor.y <= Drag_Strip_Bottom && drag_anchor.x <= Drag_Strip_Right) {
            dragging = true;
            ::SetCapture(m_hWnd);
        }
        break;
    case WM_MOUSEMOVE:
        if (dragging)
            SetWindowPos(nullptr, cursor.x - drag_anchor.x, cursor.y - drag_anchor.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    case WM_LBUTTONUP:
        if (drag_anchor.y <= Drag_Strip_Bottom && drag_anchor.x <= Drag_Strip_Right) {
            ::ReleaseCapture();
            dragging = false;
        }
        break;
    default:
        break;
    }
    return CDialog::PreTranslateMessage(message);
}
