/*
 * Draws a progress bar from the skin's brushes while the control underneath keeps its own range,
 * position and style. Attach hands a heap-allocated state to the subclass chain, and Progress_Proc
 * uses it for each message until WM_NCDESTROY frees it. Messages that change the look go to the
 * control first, then Repaint draws over the result; painting asks the control for its values, so
 * only the marquee's flag and offset are kept here.
 */
#include "Skin_Progress.h"

#include "CProgressCtrl.h"
#include "Skin_Control.h"
#include "Skin_Canvas.h"
#include "Skin_File.h"
#include "Skin_Subclass.h"

#include <commctrl.h>

#include <algorithm>

namespace {
const UINT_PTR Subclass_Id = 0x534B4E50;
// our own marquee's timer; the control's own keeps running beside it
const UINT_PTR Marquee_Timer = 0x534B;
const int Marquee_Length = 5;  // the running block is a fifth of the bar
const int Marquee_Step = 3;    // pixels a tick

// Owned by the window's subclass link once Attach succeeds; the shared pointer keeps the skin
// alive as long as the bar needs it.
struct Progress_State {
    std::shared_ptr<const Skin_File> skin;
    bool marquee = false;
    int marquee_at = 0;  // the running block's start, in pixels along the bar
};

// Reads the bar through messages that come back into Progress_Proc, so none of those sent here may
// be among the ones that repaint, or painting would never end.
void Paint(HWND bar, Progress_State &state, HDC target)
{
    const Skin_File &skin = *state.skin;
    RECT client;
    ::GetClientRect(bar, &client);
    if (client.right <= 0 || client.bottom <= 0)
        return;
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(bar, GWL_STYLE));
    const bool vertical = (style & PBS_VERTICAL) != 0;
    Skin_Canvas canvas(client.right, client.bottom);
    HDC dc = canvas.Dc();
    if (!dc)
        return;
    ::FillRect(dc, &client, skin.Brush_Of(Skin_File::PROGRESS_TRACK));
    ::FrameRect(dc, &client, skin.Brush_Of(Skin_File::EDIT_BORDER));
    RECT inside = client;
    ::InflateRect(&inside, -2, -2);
    const int length = vertical ? inside.bottom - inside.top : inside.right - inside.left;
    int from = 0, to = 0;
    // A marquee bar that is not running keeps from and to at 0 and shows just the empty track.
    if ((style & PBS_MARQUEE) && state.marquee) {
        // The floor of 8 keeps the block visible on a short bar and the divisor below above zero,
        // since a one-pixel client gives a length of -3.
        const int block = std::max(length / Marquee_Length, 8);
        // The block enters from before the start and leaves past the end. With length 200 the
        // block is 40: an offset of 60 gives 20 to 60, 237 gives 197 to 237, cut to 200 below, and
        // 240 wraps to -40, out of sight.
        from = state.marquee_at % (length + block) - block;
        to = from + block;
    } else if (!(style & PBS_MARQUEE)) {
        PBRANGE range = {};
        ::SendMessageW(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
        const int position = static_cast<int>(::SendMessageW(bar, PBM_GETPOS, 0, 0));
        if (range.iHigh > range.iLow) {
            // The position is held within the range, and the 64-bit product cannot overflow: range
            // 0 to 100, position 25 and length 196 give 25 * 196 / 100 = 49 pixels. An empty range
            // skips this and fills nothing.
            const long long done = std::min(std::max(position - range.iLow, 0), range.iHigh - range.iLow);
            to = static_cast<int>(done * length / (static_cast<long long>(range.iHigh) - range.iLow));
        }
    }
    from = std::max(from, 0);
    to = std::min(to, length);
    if (to > from && inside.right > inside.left && inside.bottom > inside.top) {
        // a vertical bar fills from the bottom
        RECT filled = vertical ? RECT{inside.left, inside.bottom - to, inside.right, inside.bottom - from}
                               : RECT{inside.left + from, inside.top, inside.left + to, inside.bottom};
        const bool enabled = ::IsWindowEnabled(bar) != FALSE;
        ::FillRect(dc, &filled, skin.Brush_Of(enabled ? Skin_File::PROGRESS_BAR : Skin_File::TEXT_DISABLED));
    }
    ::BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
}

void Repaint(HWND bar, Progress_State &state)
{
    if (!::IsWindowVisible(bar))
        return;
    HDC dc = ::GetDC(bar);
    if (dc) {
        Paint(bar, state, dc);
        ::ReleaseDC(bar, dc);
    }
}

LRESULT CALLBACK Progress_Proc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    Progress_State &state = *reinterpret_cast<Progress_State *>(data);
    // Handled before the check for program-drawn bars, so the state is freed for those too. Remove
    // leaves the link in the chain, so Next still finds the procedure after it.
    if (message == WM_NCDESTROY) {
        Skin_Subclass::Remove(bar, Progress_Proc, Subclass_Id);
        delete &state;
        return Skin_Subclass::Next(bar, message, wParam, lParam);
    }
    // a bar the program drew with a class of its own stays its own
    if (Skin_Control::Drawn_By_Program(bar, typeid(CProgressCtrl)))
        return Skin_Subclass::Next(bar, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // A context in wParam belongs to the caller and gets no BeginPaint or EndPaint.
        HDC dc = wParam ? reinterpret_cast<HDC>(wParam) : ::BeginPaint(bar, &paint);
        Paint(bar, state, dc);
        if (!wParam)
            ::EndPaint(bar, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:
        Paint(bar, state, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        // Paint covers the whole client area in one copy, so erasing first would only flicker.
        return 1;
    case PBM_SETMARQUEE: {
        LRESULT result = Skin_Subclass::Next(bar, message, wParam, lParam);
        state.marquee = wParam != FALSE;
        // An lParam of 0 means 30 milliseconds a tick. Starting again replaces the running timer,
        // and the offset is kept, so the block goes on from where it stood.
        if (state.marquee)
            ::SetTimer(bar, Marquee_Timer, lParam ? static_cast<UINT>(lParam) : 30, nullptr);
        else
            ::KillTimer(bar, Marquee_Timer);
        Repaint(bar, state);
        return result;
    }
    case WM_TIMER:
        if (wParam == Marquee_Timer) {
            state.marquee_at += Marquee_Step;
            Repaint(bar, state);
            return 0;
        }
        break;
    case PBM_SETPOS:
    case PBM_DELTAPOS:
    case PBM_STEPIT:
    case PBM_SETRANGE:
    case PBM_SETRANGE32:
    case PBM_SETSTATE:
    case WM_ENABLE:
    case WM_STYLECHANGED: {
        // the control may draw its new state at once; ours goes over it
        LRESULT result = Skin_Subclass::Next(bar, message, wParam, lParam);
        Repaint(bar, state);
        return result;
    }
    default:
        break;
    }
    return Skin_Subclass::Next(bar, message, wParam, lParam);
}
}

void Skin_Progress::Attach(HWND control, const std::shared_ptr<const Skin_File> &skin)
{
    if (!skin)
        return;
    Progress_State *state = new Progress_State;
    state->skin = skin;
    if (!Skin_Subclass::Set(control, Progress_Proc, Subclass_Id, reinterpret_cast<DWORD_PTR>(state)))
        delete state;
}
