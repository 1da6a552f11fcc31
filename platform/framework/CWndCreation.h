#pragma once
// Binds a window object to the window that the next creation call on this thread makes,
// before that window sees its first message, through a creation hook (this is how
// windows of the system's classes, dialogs included, get the object's procedure).

#include <windows.h>

class CWnd;

class CWndCreation {
public:
    explicit CWndCreation(CWnd *window);
    ~CWndCreation();
    CWndCreation(const CWndCreation &) = delete;
    CWndCreation &operator=(const CWndCreation &) = delete;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
    HHOOK m_hook;
    CWnd *m_previous;
    HHOOK m_previous_hook;
};
