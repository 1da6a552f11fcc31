#pragma once
// A vertical stack of coloured bars inside a frame, topped by a state icon: the scan
// page's progress per colour set. It only paints.

#include "CWnd.h"
#include "SmartBitmap.h"

class VerticalProgress : public CWnd {
public:
    VerticalProgress();

    void SetMode(int mode);
    void SetRange(int range) { m_range = static_cast<unsigned>(range); }
    void SetPos(int position);

    // the bars a position shows: none for an empty range, never more than fit the height
    static int Segment_Count(unsigned position, unsigned range, int segment_height, int fit);
    // the top of bar k (from 1) above the bottom
    static int Segment_Top(int bottom, int k, int segment_height) { return bottom - k * (segment_height + 1) - 1; }

protected:
    void OnPaint() override;

private:
    SmartBitmap m_frame, m_red, m_green, m_amber, m_amberIcon, m_redIcon, m_greenIcon;
    int m_mode = 0;
    unsigned m_position = 5;
    unsigned m_range = 16;
    const int m_x = 2;
};
