/*
 * Paints a frame, a state icon and a stack of segments whose number follows position against
 * range. SetMode picks the colour and sizes the window from the images, SetPos invalidates the
 * inside of the frame, and OnPaint asks Segment_Count and Segment_Top what to draw where.
 */
#include "VerticalProgress.h"

#include "CPaintDC.h"
#include "CWinApp.h"

VerticalProgress::VerticalProgress()
{
    HMODULE module = AfxGetResourceHandle();
    m_frame.LoadFromResource(1615, L"PNG", module);
    m_red.LoadFromResource(1617, L"PNG", module);
    m_green.LoadFromResource(1616, L"PNG", module);
    m_amber.LoadFromResource(1618, L"PNG", module);
    m_amberIcon.LoadFromResource(1650, L"PNG", module);
    m_redIcon.LoadFromResource(1651, L"PNG", module);
    m_greenIcon.LoadFromResource(1652, L"PNG", module);
}

// The height is the icon, a gap of 4 and the frame below it.
void VerticalProgress::SetMode(int mode)
{
    m_mode = mode;
    SetWindowPos(nullptr, 0, 0, m_frame.GetWidth(), m_redIcon.GetHeight() + m_frame.GetHeight() + 4,
                 SWP_NOMOVE | SWP_NOZORDER);
}

void VerticalProgress::SetPos(int position)
{
    // A negative position turns into a huge unsigned one, which Segment_Count caps.
    m_position = static_cast<unsigned>(position);
    CRect client;
    GetClientRect(&client);
    CRect inside(client.left + 2, client.bottom - m_frame.GetHeight() + 2, client.left + m_frame.GetWidth() - 1,
                 client.bottom - 2);
    InvalidateRect(&inside, true);
}

// Takes the whole percentage of segment_height as the count: position 5 of 16 is 31.25, cut to 31,
// and with height 10 that makes 310 / 100 = 3. The cap on ratio also keeps the cast and the
// product within int.
int VerticalProgress::Segment_Count(unsigned position, unsigned range, int segment_height, int fit)
{
    if (range == 0)
        return 0;
    float ratio = static_cast<float>(position) / static_cast<float>(range) * 100.0f;
    // a huge position would loop for ever drawing bars nobody sees
    if (ratio > 100000.0f)
        ratio = 100000.0f;
    int count = segment_height * static_cast<int>(ratio) / 100;
    return count < fit ? count : fit;
}

void VerticalProgress::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    int h = m_red.GetHeight();
    int bottom = client.bottom;
    m_frame.Draw(0, bottom - m_frame.GetHeight(), &dc);
    SmartBitmap *icon = nullptr, *segment = nullptr;
    switch (m_mode) {
    case 0:
        icon = &m_redIcon;
        segment = &m_red;
        break;
    case 1:
        icon = &m_amberIcon;
        segment = &m_amber;
        break;
    case 2:
        icon = &m_greenIcon;
        segment = &m_green;
        break;
    // An unknown mode leaves just the frame.
    default:
        return;
    }
    icon->Draw(m_x, 0, &dc);
    // Rounds up, so a segment partly in view still counts: client height 100 and h 10 give 110 /
    // 11 = 10. A zero image height would otherwise give endless room.
    int fit = h > 0 ? (client.Height() + h) / (h + 1) : 0;
    int count = Segment_Count(m_position, m_range, h, fit);
    for (int k = 1; k <= count; ++k)
        segment->Draw(m_x, Segment_Top(bottom, k, h), &dc);
}
