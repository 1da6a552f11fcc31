#pragma once
// The device context of a whole window, frame included.

#include "CDC.h"

class CWnd;

class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd *window);
    ~CWindowDC() override;

private:
    HWND m_window;
};
