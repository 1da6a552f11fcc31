/*
 * Manages the tools of a tooltip control, each identified by its window. Adding, deleting,
 * updating and reading all send a TOOLINFOW built by Tool, whose hwnd and uId pair is the key the
 * control looks up.
 */
#include "CToolTipCtrl.h"

bool CToolTipCtrl::Create(CWnd *parent, DWORD style)
{
    if (!parent || !parent->m_hWnd)
        return false;
    // As a popup, the window is owned by parent, not clipped to it. The empty rectangle will do
    // because the control sizes itself for each tip.
    return CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP | style,
                    CRect(0, 0, 0, 0), parent, 0);
}

TOOLINFOW CToolTipCtrl::Tool(CWnd *tool, const wchar_t *text) const
{
    TOOLINFOW info = {};
    info.cbSize = sizeof(info);
    // With this flag uId is a window handle and the whole window is the tool, so no rectangle is
    // set.
    info.uFlags = TTF_IDISHWND;
    info.hwnd = ::GetParent(tool->m_hWnd);
    info.uId = reinterpret_cast<UINT_PTR>(tool->m_hWnd);
    info.lpszText = const_cast<wchar_t *>(text);
    return info;
}

bool CToolTipCtrl::AddTool(CWnd *tool, const wchar_t *text)
{
    if (!tool || !tool->m_hWnd)
        return false;
    TOOLINFOW info = Tool(tool, text ? text : L"");
    return SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

void CToolTipCtrl::DelTool(CWnd *tool)
{
    if (!tool || !tool->m_hWnd)
        return;
    TOOLINFOW info = Tool(tool, nullptr);
    SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(const wchar_t *text, CWnd *tool)
{
    if (!tool || !tool->m_hWnd)
        return;
    TOOLINFOW info = Tool(tool, text ? text : L"");
    SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

CString CToolTipCtrl::GetText(CWnd *tool) const
{
    // the control copies at most 80 characters without TTM_GETTEXT's length
    wchar_t buffer[1024] = {};
    // Here lpszText is written to; an unknown tool leaves the zeroed buffer, hence an empty
    // string.
    TOOLINFOW info = Tool(tool, buffer);
    SendMessage(TTM_GETTEXTW, ARRAYSIZE(buffer), reinterpret_cast<LPARAM>(&info));
    return CString(buffer);
}
