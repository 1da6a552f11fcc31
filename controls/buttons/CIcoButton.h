#pragma once
// A themed push button whose icon follows the mouse (normal, hover, pressed) and which can
// be locked: a locked button shows its locked icon and ignores the mouse.

#include "CXTButton.h"

class CIcoButton : public CXTButton {
public:
    CIcoButton() = default;
    ~CIcoButton() override;

    // the button owns the icons from here on; its command is sent with command_id
    void Set_Icons(WORD command_id, CSize size, HICON normal, HICON pressed, HICON hover, HICON locked);
    virtual int EnableButton(int flag);
    bool Is_Locked() const { return m_locked != 0; }
    HICON Shown_Icon() const { return m_shown; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Show(HICON icon);

    WORD m_commandId = 0;
    HICON m_normal = nullptr, m_pressed = nullptr, m_hover = nullptr, m_lockedIcon = nullptr;
    CSize m_size;
    TRACKMOUSEEVENT m_track = {};
    BYTE m_tracking = 0;
    BYTE m_locked = 0;
    HICON m_shown = nullptr;
};
