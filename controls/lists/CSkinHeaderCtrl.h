#pragma once
// The styled list's column header: a 20-pixel strip painted from four small PNG images,
// with bold centred titles in the shared face, shortened with an ellipsis when too long.

#include "CHeaderCtrl.h"
#include "SmartBitmap.h"

class CSkinHeaderCtrl : public CHeaderCtrl {
public:
    CSkinHeaderCtrl();
    ~CSkinHeaderCtrl() override;

    // DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS
    UINT m_titleFormat = 0x8821;
    static constexpr int Height = 20;
    // the width a column needs to show this title whole
    static int Title_Width(const wchar_t *text);

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC *dc) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    SmartBitmap m_left, m_body, m_right, m_back;
    HBITMAP m_leftBitmap = nullptr, m_bodyBitmap = nullptr, m_rightBitmap = nullptr, m_backBitmap = nullptr;
    bool m_strips_made = false;
};
