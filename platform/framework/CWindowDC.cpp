/*
 * Holds a window's DC for the object's lifetime; null means the screen.
 */
#include "CWindowDC.h"

#include "CWnd.h"

CWindowDC::CWindowDC(CWnd *window) : m_window(window ? window->m_hWnd : nullptr)
{
    Attach(::GetWindowDC(m_window));
}

CWindowDC::~CWindowDC()
{
    ::ReleaseDC(m_window, Detach());
}
