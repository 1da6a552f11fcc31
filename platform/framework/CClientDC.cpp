/*
 * Takes a window's device context on construction and releases it on destruction; a null window
 * gives the whole screen's.
 */
#include "CClientDC.h"

#include "CWnd.h"

CClientDC::CClientDC(CWnd *window) : m_window(window ? window->m_hWnd : nullptr)
{
    Attach(::GetDC(m_window));
}

CClientDC::~CClientDC()
{
    ::ReleaseDC(m_window, Detach());
}
