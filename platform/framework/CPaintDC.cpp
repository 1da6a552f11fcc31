/*
 * Opens painting with BeginPaint and closes it with EndPaint on the same window.
 */
#include "CPaintDC.h"

#include "CWnd.h"

CPaintDC::CPaintDC(CWnd *window) : m_window(window->m_hWnd)
{
    Attach(::BeginPaint(m_window, &m_ps));
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_window, &m_ps);
    // EndPaint has already released the context, so the handle is let go here.
    Detach();
}
