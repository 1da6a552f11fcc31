#pragma once
// What both kinds of tab button show: four state images, the state that picks one, and
// the mouse tracking that moves a tab between normal and hover (a selected one stays),
// and the greyed face of a tab that is switched off.

#include "SmartBitmap.h"

#include <windows.h>

class TabButtonFace {
public:
    enum { NORMAL = 0, PRESSED = 1, HOVER = 2, SELECTED = 3 };

    // hover and leave tracking for the window, armed again by every mouse move
    void Track(HWND window);
    // true when all four loaded
    bool Load(UINT normal, UINT pressed, UINT hover, UINT selected);
    // whether the last load of one state's image worked
    bool Loaded(int state) const { return m_loaded[state]; }
    void Release();

    int State() const { return m_state; }
    void Set_State(int state) { m_state = state; }
    // each answers whether the button must be painted again
    bool Mouse_Moved();
    bool Mouse_Left();
    // a tab switched off cannot be hovered; it keeps a selection
    void Enabled_Changed(bool enabled);
    // a tab switched off shows its normal or selected picture greyed
    void Paint(CDC &dc, bool enabled);

private:
    TRACKMOUSEEVENT m_track = {};
    SmartBitmap m_images[4];
    bool m_loaded[4] = {};
    int m_state = NORMAL;
};
