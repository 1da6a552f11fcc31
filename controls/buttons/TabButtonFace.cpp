/*
 * Keeps the state of a tab, which is also the index of its picture, and tells the owning button
 * when a change needs a repaint. Until Track has filled m_track its cbSize is zero and no tracking
 * is requested.
 */
#include "TabButtonFace.h"

#include "CWinApp.h"

void TabButtonFace::Track(HWND window)
{
    m_track.cbSize = sizeof(m_track);
    m_track.dwFlags = TME_HOVER | TME_LEAVE;
    m_track.hwndTrack = window;
    m_track.dwHoverTime = HOVER_DEFAULT;
}

bool TabButtonFace::Load(UINT normal, UINT pressed, UINT hover, UINT selected)
{
    const UINT ids[4] = {normal, pressed, hover, selected};
    HMODULE module = AfxGetResourceHandle();
    bool all = true;
    for (int state = NORMAL; state <= SELECTED; ++state) {
        m_loaded[state] = m_images[state].LoadFromResource(ids[state], L"PNG", module);
        // The load stands on its own line, so one failure does not keep the later pictures from
        // being tried.
        all = all && m_loaded[state];
    }
    return all;
}

void TabButtonFace::Release()
{
    for (SmartBitmap &image : m_images)
        image.Release();
}

bool TabButtonFace::Mouse_Moved()
{
    // Windows drops a tracking request once it has reported the leave, so each move asks again.
    if (m_track.cbSize)
        ::TrackMouseEvent(&m_track);
    if (m_state == HOVER || m_state == SELECTED)
        return false;
    m_state = HOVER;
    return true;
}

bool TabButtonFace::Mouse_Left()
{
    if (m_state == SELECTED)
        return false;
    m_state = NORMAL;
    return true;
}

void TabButtonFace::Enabled_Changed(bool enabled)
{
    // no mouse message reaches a disabled window, so a hover would outlast the lock
    if (!enabled && m_state == HOVER)
        m_state = NORMAL;
}

void TabButtonFace::Paint(CDC &dc, bool enabled)
{
    if (enabled) {
        m_images[m_state].Draw(0, 0, &dc);
        return;
    }
    m_images[m_state == SELECTED ? SELECTED : NORMAL].DrawGreyed(0, 0, &dc);
}
