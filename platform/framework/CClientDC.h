#pragma once
// The device context of a window's client area for drawing outside WM_PAINT.

#include "CDC.h"

class CWnd;

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd *window);
    ~CClientDC() override;

private:
    HWND m_window;
};
