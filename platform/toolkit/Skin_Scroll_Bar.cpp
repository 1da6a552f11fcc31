#include "Skin_Scroll_Bar.h"

#include "Skin_Canvas.h"
#include "Skin_File.h"
#include "Skin_Subclass.h"

#include <commctrl.h>

#include <algorithm>

namespace {
const UINT_PTR Subclass_Id = 0x534B4E53;

// parts as the system counts them: the bar, its first arrow, the track before the thumb, the
// thumb, the track after it, the last arrow
enum Part { PART_BAR, PART_FIRST_ARROW, PART_PAGE_BEFORE, PART_THUMB, PART_PAGE_AFTER, PART_LAST_ARROW };

struct Bar_Look {
    bool shown = false;
    RECT bar = {};  // in window coordinates
    int arrow = 0;
    int thumb_top = 0, thumb_bottom = 0;  // from the bar's start
    DWORD states[6] = {};
};

struct Looks {
    Bar_Look bars[2];  // vertical, horizontal
};

struct Bar_State {
    std::shared_ptr<const Skin_File> skin;
    int hot_bar = -1, hot_part = -1;
    bool ever_drawn = false;
    bool repaint_posted = false;
};

// our bars' repaint, once for many changes: a list filled with many items is drawn once
UINT Repaint_Message()
{
    static const UINT message = ::RegisterWindowMessageW(L"Hivekeeper.Skin.ScrollBars");
    return message;
}

Bar_Look Look_Of(HWND control, LONG object, const RECT &window)
{
    Bar_Look look;
    SCROLLBARINFO info = {};
    info.cbSize = sizeof(info);
    if (!::GetScrollBarInfo(control, object, &info) ||
        (info.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) ||
        info.rcScrollBar.right <= info.rcScrollBar.left || info.rcScrollBar.bottom <= info.rcScrollBar.top)
        return look;
    look.shown = true;
    look.bar = info.rcScrollBar;
    ::OffsetRect(&look.bar, -window.left, -window.top);
    // the arrows as the system lays the bar out: square, shared out only on a bar too short
    // for two; dxyLineButton is not to be trusted (Wine gives the thumb's length there)
    const bool vertical = object == OBJID_VSCROLL;
    const int length = vertical ? look.bar.bottom - look.bar.top : look.bar.right - look.bar.left;
    look.arrow = std::min(::GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL), length / 2);
    look.thumb_top = info.xyThumbTop;
    look.thumb_bottom = info.xyThumbBottom;
    for (int part = 0; part < 6; ++part)
        look.states[part] = info.rgstate[part];
    return look;
}

Looks Looks_Of(HWND control)
{
    Looks looks;
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(control, GWL_STYLE));
    if (!(style & (WS_VSCROLL | WS_HSCROLL)))
        return looks;
    RECT window;
    ::GetWindowRect(control, &window);
    if (style & WS_VSCROLL)
        looks.bars[0] = Look_Of(control, OBJID_VSCROLL, window);
    if (style & WS_HSCROLL)
        looks.bars[1] = Look_Of(control, OBJID_HSCROLL, window);
    return looks;
}

// a part's place within its bar, which starts at 0, 0
RECT Part_Place(const Bar_Look &look, bool vertical, int part)
{
    const int length = vertical ? look.bar.bottom - look.bar.top : look.bar.right - look.bar.left;
    const int across = vertical ? look.bar.right - look.bar.left : look.bar.bottom - look.bar.top;
    int from = 0, to = 0;
    switch (part) {
    case PART_FIRST_ARROW:
        from = 0, to = look.arrow;
        break;
    case PART_PAGE_BEFORE:
        from = look.arrow, to = look.thumb_top;
        break;
    case PART_THUMB:
        from = look.thumb_top, to = look.thumb_bottom;
        break;
    case PART_PAGE_AFTER:
        from = look.thumb_bottom, to = length - look.arrow;
        break;
    case PART_LAST_ARROW:
        from = length - look.arrow, to = length;
        break;
    default:
        to = length;
        break;
    }
    return vertical ? RECT{0, from, across, to} : RECT{from, 0, to, across};
}

void Paint_Bar(HDC target, const Skin_File &skin, const Bar_Look &look, bool vertical, int hot_part, bool enabled)
{
    const int width = look.bar.right - look.bar.left, height = look.bar.bottom - look.bar.top;
    // drawn off screen and copied once
    Skin_Canvas canvas(width, height);
    HDC dc = canvas.Dc();
    if (!dc)
        return;
    const RECT all = {0, 0, width, height};
    ::FillRect(dc, &all, skin.Brush_Of(Skin_File::SCROLLBAR));
    // a disabled window's bars are disabled, whatever their own state says
    const bool disabled = !enabled || (look.states[PART_BAR] & STATE_SYSTEM_UNAVAILABLE) != 0;
    auto column_of = [&](int part) {
        if (disabled || (look.states[part] & STATE_SYSTEM_UNAVAILABLE))
            return static_cast<int>(Skin_File::STATE_DISABLED);
        if (look.states[part] & STATE_SYSTEM_PRESSED)
            return static_cast<int>(Skin_File::STATE_PRESSED);
        return static_cast<int>(hot_part == part ? Skin_File::STATE_HOVER : Skin_File::STATE_NORMAL);
    };
    for (int part : {PART_PAGE_BEFORE, PART_PAGE_AFTER})
        if (!disabled && (look.states[part] & STATE_SYSTEM_PRESSED)) {
            const RECT page = Part_Place(look, vertical, part);
            ::FillRect(dc, &page, skin.Brush_Of(Skin_File::TAB_BACKGROUND));
        }
    if (!disabled && look.thumb_bottom > look.thumb_top) {
        RECT thumb = Part_Place(look, vertical, PART_THUMB);
        if (vertical)
            ::InflateRect(&thumb, -2, -1);
        else
            ::InflateRect(&thumb, -1, -2);
        const int column = column_of(PART_THUMB);
        const Skin_File::Colour colour = column == Skin_File::STATE_PRESSED ? Skin_File::SCROLLBAR_THUMB_PRESSED
                                         : column == Skin_File::STATE_HOVER ? Skin_File::SCROLLBAR_THUMB_HOVER
                                                                            : Skin_File::SCROLLBAR_THUMB;
        ::FillRect(dc, &thumb, skin.Brush_Of(colour));
    }
    if (look.arrow > 0) {
        skin.Draw_Cell_At_Size(dc, Skin_File::SCROLL_ARROWS, column_of(PART_FIRST_ARROW),
                               vertical ? Skin_File::ARROW_UP : Skin_File::ARROW_LEFT,
                               Part_Place(look, vertical, PART_FIRST_ARROW));
        skin.Draw_Cell_At_Size(dc, Skin_File::SCROLL_ARROWS, column_of(PART_LAST_ARROW),
                               vertical ? Skin_File::ARROW_DOWN : Skin_File::ARROW_RIGHT,
                               Part_Place(look, vertical, PART_LAST_ARROW));
    }
    ::BitBlt(target, look.bar.left, look.bar.top, width, height, dc, 0, 0, SRCCOPY);
}

// the bars into the window's own context, or the given printing one
void Paint(HWND control, Bar_State &state, HDC printing = nullptr)
{
    const Looks looks = Looks_Of(control);
    if (!printing)
        state.ever_drawn = true;
    if (!looks.bars[0].shown && !looks.bars[1].shown)
        return;
    HDC dc = printing ? printing : ::GetWindowDC(control);
    if (!dc)
        return;
    const bool enabled = ::IsWindowEnabled(control) != FALSE;
    for (int index = 0; index < 2; ++index)
        if (looks.bars[index].shown)
            Paint_Bar(dc, *state.skin, looks.bars[index], index == 0, state.hot_bar == index ? state.hot_part : -1,
                      enabled);
    if (looks.bars[0].shown && looks.bars[1].shown) {
        // the corner where both bars meet
        const RECT corner = {looks.bars[0].bar.left, looks.bars[1].bar.top, looks.bars[0].bar.right,
                             looks.bars[1].bar.bottom};
        ::FillRect(dc, &corner, state.skin->Brush_Of(Skin_File::BACKGROUND));
    }
    if (!printing)
        ::ReleaseDC(control, dc);
}

void Repaint(HWND control, Bar_State &state)
{
    if (::IsWindowVisible(control))
        Paint(control, state);
}

// the region the system may paint the frame in: all it was asked to, less our bars
HRGN Without_Bars(HWND control, WPARAM asked)
{
    const Looks looks = Looks_Of(control);
    if (!looks.bars[0].shown && !looks.bars[1].shown)
        return nullptr;
    RECT window;
    ::GetWindowRect(control, &window);
    HRGN region = ::CreateRectRgnIndirect(&window);
    if (asked > 1)
        ::CombineRgn(region, region, reinterpret_cast<HRGN>(asked), RGN_AND);
    for (const Bar_Look &look : looks.bars)
        if (look.shown) {
            RECT bar = look.bar;
            ::OffsetRect(&bar, window.left, window.top);
            HRGN cut = ::CreateRectRgnIndirect(&bar);
            ::CombineRgn(region, region, cut, RGN_DIFF);
            ::DeleteObject(cut);
        }
    return region;
}

// which bar and part a point of the screen is over
void Part_At(HWND control, POINT screen, int &bar, int &part)
{
    bar = part = -1;
    const Looks looks = Looks_Of(control);
    RECT window;
    ::GetWindowRect(control, &window);
    const POINT at = {screen.x - window.left, screen.y - window.top};
    for (int index = 0; index < 2; ++index) {
        const Bar_Look &look = looks.bars[index];
        if (!look.shown || !::PtInRect(&look.bar, at))
            continue;
        const POINT inside = {at.x - look.bar.left, at.y - look.bar.top};
        for (int candidate = PART_FIRST_ARROW; candidate <= PART_LAST_ARROW; ++candidate) {
            const RECT place = Part_Place(look, index == 0, candidate);
            if (::PtInRect(&place, inside)) {
                bar = index;
                part = candidate;
                return;
            }
        }
    }
}

// messages that never move a bar: no need to look at the bars after them
bool Leaves_Bars(UINT message)
{
    switch (message) {
    case WM_NCHITTEST:
    case WM_SETCURSOR:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_GETFONT:
    case WM_GETDLGCODE:
    case WM_GETOBJECT:
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_PRINTCLIENT:
    case WM_NCCALCSIZE:
    case WM_QUERYUISTATE:
    case WM_NOTIFY:
    case WM_NOTIFYFORMAT:
    case WM_MOUSEHOVER:
    case WM_MOUSELEAVE:
        return true;
    default:
        return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
    }
}

// messages after which the system may have drawn a bar again, moved or not
bool Redraws_Bars(UINT message)
{
    switch (message) {
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_KEYDOWN:
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
    case WM_SHOWWINDOW:
    case WM_ENABLE:
    case WM_STYLECHANGED:
    case WM_SETTEXT:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
    case WM_SYSCOMMAND:
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK Bar_Proc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    Bar_State &state = *reinterpret_cast<Bar_State *>(data);
    switch (message) {
    case WM_NCDESTROY:
        Skin_Subclass::Remove(control, Bar_Proc, Subclass_Id);
        delete &state;
        return Skin_Subclass::Next(control, message, wParam, lParam);
    case WM_NCPAINT: {
        // the system paints the frame and the rest; our bars are left out of its region, so they
        // never show twice
        HRGN region = Without_Bars(control, wParam);
        LRESULT result =
            Skin_Subclass::Next(control, message, region ? reinterpret_cast<WPARAM>(region) : wParam, lParam);
        if (region)
            ::DeleteObject(region);
        Paint(control, state);
        return result;
    }
    case WM_PRINT: {
        LRESULT result = Skin_Subclass::Next(control, message, wParam, lParam);
        if (lParam & PRF_NONCLIENT)
            Paint(control, state, reinterpret_cast<HDC>(wParam));
        return result;
    }
    case WM_NCMOUSEMOVE: {
        LRESULT result = Skin_Subclass::Next(control, message, wParam, lParam);
        int bar = -1, part = -1;
        if (wParam == HTVSCROLL || wParam == HTHSCROLL)
            Part_At(control, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}, bar, part);
        if (bar != state.hot_bar || part != state.hot_part) {
            state.hot_bar = bar;
            state.hot_part = part;
            Repaint(control, state);
        }
        if (bar >= 0) {
            TRACKMOUSEEVENT leave = {sizeof(leave), TME_LEAVE | TME_NONCLIENT, control, 0};
            ::TrackMouseEvent(&leave);
        }
        return result;
    }
    case WM_NCMOUSELEAVE:
    case WM_MOUSEMOVE: {
        LRESULT result = Skin_Subclass::Next(control, message, wParam, lParam);
        if (state.hot_bar >= 0 && ::IsWindow(control)) {
            state.hot_bar = state.hot_part = -1;
            Repaint(control, state);
        }
        return result;
    }
    default:
        break;
    }
    if (message == Repaint_Message() && message) {
        state.repaint_posted = false;
        Repaint(control, state);
        return 0;
    }
    LRESULT result = Skin_Subclass::Next(control, message, wParam, lParam);
    if (Leaves_Bars(message) || !::IsWindow(control) || !::IsWindowVisible(control))
        return result;
    // the system draws a bar whenever it sets it, straight to the screen, changed or not: ours
    // goes back over it, at once after the user's own scrolling or a move seen, else once the
    // messages at hand are done
    if (Redraws_Bars(message) || !state.ever_drawn)
        Repaint(control, state);
    else if (!state.repaint_posted)
        state.repaint_posted = ::PostMessageW(control, Repaint_Message(), 0, 0) != FALSE;
    return result;
}
}

void Skin_Scroll_Bar::Attach(HWND control, const std::shared_ptr<const Skin_File> &skin)
{
    if (!skin)
        return;
    Bar_State *state = new Bar_State;
    state->skin = skin;
    if (!Skin_Subclass::Set(control, Bar_Proc, Subclass_Id, reinterpret_cast<DWORD_PTR>(state)))
        delete state;
}
