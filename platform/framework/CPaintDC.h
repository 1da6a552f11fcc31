#pragma once
// The device context of one WM_PAINT: BeginPaint in the constructor, EndPaint at the end.

#include "CDC.h"

class CWnd;

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd *window);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps = {};

private:
    HWND m_window;
};
