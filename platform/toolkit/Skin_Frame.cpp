/*
 * Gives a window the colours of a skin and, when asked, a caption and border drawn from it, by
 * subclassing the window. Attach hangs a Frame_State on the window; from then on Frame_Proc
 * receives its messages, answers the controls' colour queries and takes over frame painting, hit
 * testing and clicks on the caption buttons. Painting and mouse handling both work from a Layout
 * computed afresh from the window's current styles and size, so what is drawn and what is clicked
 * agree. The state lives until WM_NCDESTROY, which frees it.
 */
#include "Skin_Frame.h"

#include "Skin_Canvas.h"
#include "Skin_File.h"
#include "Skin_Subclass.h"

#include <commctrl.h>

#include <algorithm>

namespace {
// Together with Frame_Proc this names the subclass: setting, looking up and removing must all use
// the same pair.
const UINT_PTR Subclass_Id = 0x534B4E46;
// the system's own caption drawing on a theme; nothing of it may show over ours
const UINT Draw_Caption_Message = 0x00AE, Draw_Frame_Message = 0x00AF;

// One per attached window, allocated by Attach and freed by Frame_Proc. It holds a share of the
// skin, so the brushes handed to controls outlive other owners of the skin.
struct Frame_State {
    std::shared_ptr<const Skin_File> skin;
    // When false only the control colours are skinned, and the system keeps its own frame.
    bool frame = false;
    bool active = true;
    // An index into Layout::buttons, not a Caption_Button value; -1 means none. The same goes for
    // tracked.
    int hot = -1;       // the caption button under the mouse
    int tracked = -1;   // the caption button held down
    // Whether the mouse is still over the tracked button; it has a meaning only while tracked is
    // not -1.
    bool held_in = false;
    // Shared by all attached windows, so it is not deleted with the state.
    HFONT caption_font = nullptr;
};

// A caption button as laid out: its row in the skin picture, the code answered to WM_NCHITTEST,
// the WM_SYSCOMMAND it sends, and its rectangle measured from the window's outer top left corner.
struct Button_Place {
    int kind;  // Skin_File::Caption_Button
    UINT hit;
    UINT command;
    RECT place;
    bool enabled;
};

// Rectangles are in window coordinates, while insets holds four thicknesses. Buttons are stored
// from right to left: close first, then maximise or restore, then minimise.
struct Layout {
    bool caption = false;
    RECT insets = {};  // the system's frame and caption around the client area
    RECT band = {};    // the caption bar without the frame's own edge
    RECT icon = {};
    Button_Place buttons[3] = {};
    int button_count = 0;
};

// Declared ahead because State_Of needs the procedure's address as part of the lookup key.
LRESULT CALLBACK Frame_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data);

Frame_State *State_Of(HWND window)
{
    return reinterpret_cast<Frame_State *>(Skin_Subclass::Data_Of(window, Frame_Proc, Subclass_Id));
}

// Close is off when the class has CS_NOCLOSE or the system menu greys SC_CLOSE. GetMenuState
// answers -1 for an item that is not there, which has to be tested first because -1 has the grey
// bits set too; a missing item or menu counts as enabled.
bool Close_Enabled(HWND window)
{
    if (::GetClassLongPtrW(window, GCL_STYLE) & CS_NOCLOSE)
        return false;
    HMENU menu = ::GetSystemMenu(window, FALSE);
    if (!menu)
        return true;
    UINT state = ::GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND);
    return state == static_cast<UINT>(-1) || !(state & (MF_GRAYED | MF_DISABLED));
}

Layout Lay_Out(HWND window, const Skin_File &skin)
{
    Layout layout;
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
    const DWORD extended = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE));
    // Growing an empty rectangle yields the border thicknesses alone: {-8, -31, 8, 8} becomes
    // insets of 8, 31, 8 and 8. The menu argument is FALSE, so a menu row is not part of the top
    // inset.
    RECT outer = {0, 0, 0, 0};
    ::AdjustWindowRectEx(&outer, style & ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL), FALSE, extended);
    layout.insets = {-outer.left, -outer.top, outer.right, outer.bottom};
    // WS_CAPTION is two bits, one of them WS_BORDER, so the whole mask is compared; a plain border
    // must not count as a caption.
    layout.caption = (style & WS_CAPTION) == WS_CAPTION;
    // Without a caption the band and icon stay empty and button_count stays 0, so no button can be
    // hit.
    if (!layout.caption)
        return layout;
    RECT window_rect;
    ::GetWindowRect(window, &window_rect);
    const int width = window_rect.right - window_rect.left;
    // The bottom inset is the bare border, and it serves as the border's thickness at the top and
    // sides too. With insets of 8, 31, 8 and 8 and a width of 400, the band is {8, 8, 392, 31}.
    const int edge = layout.insets.bottom;
    layout.band = {edge, edge, width - edge, layout.insets.top};
    const int band_height = layout.band.bottom - layout.band.top;
    // Buttons leave 2 pixels free above and below unless the band is 8 pixels or less. A band of
    // 23 gives a height of 19, and a skin button of 30 by 20 then becomes 19 * 30 / 20 = 28 wide.
    const int height = band_height > 8 ? band_height - 4 : band_height;
    const int button_width =
        height * skin.Metric_Of(Skin_File::CAPTION_BUTTON_WIDTH) / skin.Metric_Of(Skin_File::CAPTION_BUTTON_HEIGHT);
    const int top = layout.band.top + (band_height - height) / 2;
    int right = layout.band.right - 2;
    // Puts a button at the current right end and moves that end leftwards. With a band ending at
    // 392 and buttons 28 wide, close takes 362 to 390, and its gap of 2 puts the next at 332 to
    // 360. At most three calls are made, which is what the array holds.
    auto place = [&](int kind, UINT hit, UINT command, bool enabled, int gap) {
        Button_Place &button = layout.buttons[layout.button_count++];
        button = {kind, hit, command, {right - button_width, top, right, top + height}, enabled};
        right -= button_width + gap;
    };
    if (style & WS_SYSMENU) {
        place(Skin_File::BUTTON_CLOSE, HTCLOSE, SC_CLOSE, Close_Enabled(window), 2);
        // If either box style is set both buttons are shown, and the one whose style is missing is
        // disabled.
        if (!(extended & WS_EX_TOOLWINDOW) && (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) {
            const bool zoomed = ::IsZoomed(window) != FALSE;
            place(zoomed ? Skin_File::BUTTON_RESTORE : Skin_File::BUTTON_MAXIMISE, HTMAXBUTTON,
                  zoomed ? SC_RESTORE : SC_MAXIMIZE, (style & WS_MAXIMIZEBOX) != 0, 0);
            place(Skin_File::BUTTON_MINIMISE, HTMINBUTTON, SC_MINIMIZE, (style & WS_MINIMIZEBOX) != 0, 0);
        }
    }
    // An empty rectangle means no icon: painting skips it and no point can hit it.
    layout.icon = {layout.band.left, layout.band.top, layout.band.left, layout.band.bottom};
    if ((style & WS_SYSMENU) && !(extended & (WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW))) {
        const int size = std::min(::GetSystemMetrics(SM_CXSMICON), band_height);
        const int icon_top = layout.band.top + (band_height - size) / 2;
        layout.icon = {layout.band.left + 2, icon_top, layout.band.left + 2 + size, icon_top + size};
    }
    return layout;
}

// Asks the window for a small icon, then a big one, then falls back to the class's small icon; the
// result may be null. The icon belongs to the window or its class and must not be destroyed here.
HICON Icon_Of(HWND window)
{
    HICON icon = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, ICON_SMALL2, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, ICON_BIG, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(::GetClassLongPtrW(window, GCLP_HICONSM));
    return icon;
}

// the frame and caption, in window coordinates, into dc (a window or printing context)
void Paint_Frame(HWND window, Frame_State &state, HDC dc)
{
    const Skin_File &skin = *state.skin;
    const Layout layout = Lay_Out(window, skin);
    const RECT &insets = layout.insets;
    // A window without any border has nothing to paint.
    if (insets.left <= 0 && insets.top <= 0 && insets.right <= 0 && insets.bottom <= 0)
        return;
    RECT window_rect;
    ::GetWindowRect(window, &window_rect);
    const int width = window_rect.right - window_rect.left, height = window_rect.bottom - window_rect.top;
    if (width <= 0 || height <= 0)
        return;
    const int row = state.active ? 0 : 1;
    // drawn off screen and copied once: the bar never shows half-made
    Skin_Canvas canvas(width, height);
    HDC memory = canvas.Dc();
    if (!memory)
        return;
    const RECT all = {0, 0, width, height};
    ::FillRect(memory, &all, skin.Brush_Of(Skin_File::BACKGROUND));
    const int edge = skin.Metric_Of(Skin_File::FRAME_EDGE);
    const RECT source_edges = {edge, edge, edge, edge};
    // Stretches the skin's border to the system's thicknesses and, being hollow, leaves the
    // background in the middle. The top inset includes the caption, whose bar is drawn over this
    // afterwards.
    skin.Draw_Sliced(memory, Skin_File::FRAME, 0, row, all, source_edges, insets, true);
    if (layout.caption) {
        const RECT bar = {0, 0, width, insets.top};
        const RECT bar_source = {skin.Metric_Of(Skin_File::CAPTION_LEFT), 0, skin.Metric_Of(Skin_File::CAPTION_RIGHT), 0};
        const RECT bar_edges = {bar_source.left, 0, bar_source.right, 0};
        skin.Draw_Sliced(memory, Skin_File::CAPTION, 0, row, bar, bar_source, bar_edges);
        int text_left = layout.band.left + skin.Metric_Of(Skin_File::CAPTION_TEXT_LEFT);
        if (layout.icon.right > layout.icon.left) {
            if (HICON icon = Icon_Of(window))
                ::DrawIconEx(memory, layout.icon.left, layout.icon.top, icon, layout.icon.right - layout.icon.left,
                             layout.icon.bottom - layout.icon.top, 0, nullptr, DI_NORMAL);
            // The room is kept even when no icon was found, so the text starts in the same place
            // either way.
            text_left = layout.icon.right + skin.Metric_Of(Skin_File::CAPTION_TEXT_LEFT);
        }
        int text_right = layout.band.right - 4;
        for (int index = 0; index < layout.button_count; ++index) {
            const Button_Place &button = layout.buttons[index];
            int column = Skin_File::STATE_NORMAL;
            // Column 3 serves both disabled buttons and those of an inactive window. In an
            // inactive window the button under the mouse or held down still shows its live state.
            if (!button.enabled || (!state.active && state.hot != index && state.tracked != index))
                column = Skin_File::STATE_DISABLED;
            else if (state.tracked == index && state.held_in)
                column = Skin_File::STATE_PRESSED;
            else if (state.hot == index && state.tracked < 0)
                column = Skin_File::STATE_HOVER;
            skin.Draw_Cell(memory, Skin_File::CAPTION_BUTTONS, column, button.kind, button.place);
            // Ends the title 4 pixels before the leftmost button, whatever order they were placed
            // in.
            text_right = std::min(text_right, static_cast<int>(button.place.left) - 4);
        }
        // InternalGetWindowText reads the title without sending WM_GETTEXT, so painting does not
        // re-enter the window procedure. Titles are cut at 255 characters.
        wchar_t text[256] = {};
        ::InternalGetWindowText(window, text, ARRAYSIZE(text));
        RECT text_rect = {text_left, layout.band.top, text_right, layout.band.bottom};
        HGDIOBJ old_font = ::SelectObject(memory, state.caption_font ? state.caption_font
                                                                     : ::GetStockObject(DEFAULT_GUI_FONT));
        ::SetBkMode(memory, TRANSPARENT);
        ::SetTextColor(memory, skin.Colour_Of(state.active ? Skin_File::CAPTION_TEXT : Skin_File::CAPTION_TEXT_INACTIVE));
        ::DrawTextW(memory, text, -1, &text_rect, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | DT_LEFT);
        ::SelectObject(memory, old_font);
    }
    // The middle is clipped out before copying, or the off-screen background would wipe the client
    // area, and with it the scroll bars and menu row that lie inside the insets. SaveDC and
    // RestoreDC give a caller's context its clipping back.
    const int saved = ::SaveDC(dc);
    ::ExcludeClipRect(dc, insets.left, insets.top, width - insets.right, height - insets.bottom);
    ::BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    ::RestoreDC(dc, saved);
}

// Paints at once after a change of state instead of waiting for WM_NCPAINT.
void Repaint_Frame(HWND window, Frame_State &state)
{
    if (!::IsWindowVisible(window))
        return;
    HDC dc = ::GetWindowDC(window);
    if (dc) {
        Paint_Frame(window, state, dc);
        ::ReleaseDC(window, dc);
    }
}

// Gives the index of the button under a screen point, or -1. A caller that goes on to read the
// button passes its own layout, so that index and button come from the same one.
int Button_At(HWND window, const Skin_File &skin, POINT screen, const Layout *given = nullptr)
{
    RECT window_rect;
    ::GetWindowRect(window, &window_rect);
    const POINT at = {screen.x - window_rect.left, screen.y - window_rect.top};
    const Layout layout = given ? *given : Lay_Out(window, skin);
    for (int index = 0; index < layout.button_count; ++index)
        if (::PtInRect(&layout.buttons[index].place, at))
            return index;
    return -1;
}

// GetSysColorBrush returns the system's shared brush for a colour, so comparing handles is enough.
// A brush the dialog made itself is kept even if its colour is the same.
bool Default_Brush(HBRUSH brush)
{
    return !brush || brush == ::GetSysColorBrush(COLOR_3DFACE) || brush == ::GetSysColorBrush(COLOR_WINDOW) ||
           brush == ::GetSysColorBrush(COLOR_SCROLLBAR) || brush == ::GetSysColorBrush(COLOR_BTNFACE);
}

// the dialog's own colours stand; where it leaves the system's, the skin's are given
LRESULT Control_Colour(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const Skin_File &skin)
{
    // The window's own handling runs first, since its answer decides whether the skin steps in. It
    // may also have set colours in the context, which are replaced below only along with a default
    // brush.
    LRESULT answer = Skin_Subclass::Next(window, message, wParam, lParam);
    HDC dc = reinterpret_cast<HDC>(wParam);
    // Scroll bars get the skin's brush whatever the answer was.
    if (message == WM_CTLCOLORSCROLLBAR)
        return reinterpret_cast<LRESULT>(skin.Brush_Of(Skin_File::SCROLLBAR));
    if (!Default_Brush(reinterpret_cast<HBRUSH>(answer)))
        return answer;
    if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX) {
        ::SetTextColor(dc, skin.Colour_Of(Skin_File::EDIT_TEXT));
        ::SetBkColor(dc, skin.Colour_Of(Skin_File::EDIT_BACKGROUND));
        // The text background set above matches this brush, so no boxes show behind the letters.
        // The brush stays the skin's.
        return reinterpret_cast<LRESULT>(skin.Brush_Of(Skin_File::EDIT_BACKGROUND));
    }
    ::SetTextColor(dc, skin.Colour_Of(Skin_File::TEXT));
    ::SetBkColor(dc, skin.Colour_Of(Skin_File::BACKGROUND));
    return reinterpret_cast<LRESULT>(skin.Brush_Of(Skin_File::BACKGROUND));
}

void Render_Frame_Ourselves(HWND window)
{
    // with desktop composition the frame would be drawn by the compositor over ours
    static auto set_attribute = []() -> HRESULT(WINAPI *)(HWND, DWORD, LPCVOID, DWORD) {
        // Looked up once per process. The library is not released, so the pointer stays valid; if
        // the library or function is missing the step is skipped.
        HMODULE library = ::LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return library ? reinterpret_cast<HRESULT(WINAPI *)(HWND, DWORD, LPCVOID, DWORD)>(
                             reinterpret_cast<void (*)()>(::GetProcAddress(library, "DwmSetWindowAttribute")))
                       : nullptr;
    }();
    if (set_attribute) {
        const DWORD disabled = 1;                  // DWMNCRP_DISABLED
        set_attribute(window, 2, &disabled, sizeof(disabled));  // DWMWA_NCRENDERING_POLICY
    }
}

LRESULT CALLBACK Frame_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    Frame_State &state = *reinterpret_cast<Frame_State *>(data);
    const Skin_File &skin = *state.skin;
    // These message numbers are consecutive, so the range covers all control colour queries. It
    // comes before the frame test because windows without a skinned frame need the colours too.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
        return Control_Colour(window, message, wParam, lParam, skin);
    if (message == WM_NCDESTROY) {
        Skin_Subclass::Remove(window, Frame_Proc, Subclass_Id);
        LRESULT result = Skin_Subclass::Next(window, message, wParam, lParam);
        // Freed last, after the rest of the chain has seen the message. The skin may go with it,
        // so only the saved result is used afterwards.
        delete &state;
        return result;
    }
    if (!state.frame)
        return Skin_Subclass::Next(window, message, wParam, lParam);
    switch (message) {
    case WM_NCCREATE: {
        LRESULT result = Skin_Subclass::Next(window, message, wParam, lParam);
        Render_Frame_Ourselves(window);
        return result;
    }
    case WM_NCPAINT: {
        const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
        // scroll bars and a menu stay the system's
        if ((style & (WS_VSCROLL | WS_HSCROLL)) || ::GetMenu(window))
            Skin_Subclass::Next(window, message, wParam, lParam);
        // The update region in wParam is not used; the whole frame is painted, over whatever the
        // system drew just before.
        HDC dc = ::GetWindowDC(window);
        if (dc) {
            Paint_Frame(window, state, dc);
            ::ReleaseDC(window, dc);
        }
        return 0;
    }
    case WM_NCACTIVATE: {
        state.active = wParam != FALSE;
        // -1: the state changes, the system draws nothing
        LRESULT result = Skin_Subclass::Next(window, message, wParam, static_cast<LPARAM>(-1));
        Repaint_Frame(window, state);
        return result;
    }
    case Draw_Caption_Message:
    case Draw_Frame_Message:
        return 0;
    case WM_PRINT:
        if (lParam & PRF_NONCLIENT) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            Paint_Frame(window, state, dc);
            // the client prints at a context's device origin: into a picture of its own
            const Layout layout = Lay_Out(window, skin);
            RECT client;
            ::GetClientRect(window, &client);
            LRESULT result = 0;
            // The frame is already printed, so its flag is removed to keep the default handling
            // from drawing the system's frame over it.
            const LPARAM inside = lParam & ~static_cast<LPARAM>(PRF_NONCLIENT);
            // If no client part was asked for, the width requested is 0. Without a context the
            // client is skipped and the answer is 0.
            Skin_Canvas canvas(inside & (PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN) ? client.right : 0,
                               client.bottom);
            if (HDC memory = canvas.Dc()) {
                // what the dialog leaves unpainted shows its background, never an earlier picture
                ::FillRect(memory, &client, skin.Brush_Of(Skin_File::BACKGROUND));
                result = Skin_Subclass::Next(window, message, reinterpret_cast<WPARAM>(memory), inside);
                ::BitBlt(dc, layout.insets.left, layout.insets.top, client.right, client.bottom, memory, 0, 0, SRCCOPY);
            }
            return result;
        }
        break;
    case WM_NCHITTEST: {
        LRESULT hit = Skin_Subclass::Next(window, message, wParam, lParam);
        // The system answers for its own button positions, so only its caption codes are worked
        // out again; sizing borders and the client area pass through unchanged.
        if (hit == HTCAPTION || hit == HTCLOSE || hit == HTMINBUTTON || hit == HTMAXBUTTON || hit == HTSYSMENU ||
            hit == HTHELP) {
            const Layout layout = Lay_Out(window, skin);
            if (!layout.caption)
                return hit;
            // The halves are signed: on a monitor left of the primary one, 0xFF9C must read as
            // -100, not 65436.
            const POINT screen = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            int button = Button_At(window, skin, screen, &layout);
            // A disabled button answers with its code too; the press is then swallowed below
            // instead of dragging the window.
            if (button >= 0)
                return layout.buttons[button].hit;
            RECT window_rect;
            ::GetWindowRect(window, &window_rect);
            POINT at = {screen.x - window_rect.left, screen.y - window_rect.top};
            if (::PtInRect(&layout.icon, at))
                return HTSYSMENU;
            RECT bar = layout.band;
            // Where the system has a button but the skin has none, the band acts as plain caption.
            return ::PtInRect(&bar, at) ? HTCAPTION : hit;
        }
        return hit;
    }
    case WM_NCMOUSEMOVE: {
        const POINT screen = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        int hot = Button_At(window, skin, screen);
        if (hot != state.hot) {
            state.hot = hot;
            Repaint_Frame(window, state);
        }
        // A leave request is used up once its message is sent, so it is renewed on each move.
        TRACKMOUSEEVENT leave = {sizeof(leave), TME_LEAVE | TME_NONCLIENT, window, 0};
        ::TrackMouseEvent(&leave);
        break;
    }
    case WM_NCMOUSELEAVE:
        if (state.hot >= 0) {
            state.hot = -1;
            Repaint_Frame(window, state);
        }
        break;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        // The default handling would track the press itself and draw the system's button, so these
        // presses stop here, even on a disabled button or for a double click.
        if (wParam == HTCLOSE || wParam == HTMINBUTTON || wParam == HTMAXBUTTON) {
            const POINT screen = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            const Layout layout = Lay_Out(window, skin);
            int button = Button_At(window, skin, screen, &layout);
            if (message == WM_NCLBUTTONDOWN && button >= 0 && layout.buttons[button].enabled) {
                state.tracked = button;
                // With the capture set, further mouse messages arrive as WM_MOUSEMOVE and
                // WM_LBUTTONUP in client coordinates, even from outside the window. That is why
                // those cases convert to screen points.
                state.held_in = true;
                ::SetCapture(window);
                Repaint_Frame(window, state);
            }
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (state.tracked >= 0) {
            POINT screen = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ::ClientToScreen(window, &screen);
            // Sliding off the button releases its look but keeps the tracking, so sliding back
            // presses it again.
            bool in = Button_At(window, skin, screen) == state.tracked;
            if (in != state.held_in) {
                state.held_in = in;
                Repaint_Frame(window, state);
            }
            return 0;
        }
        break;
    case WM_LBUTTONUP:
        if (state.tracked >= 0) {
            POINT screen = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ::ClientToScreen(window, &screen);
            const Layout layout = Lay_Out(window, skin);
            // Copied, and the hit decided, before ReleaseCapture: that call sends
            // WM_CAPTURECHANGED at once, which resets tracked to -1.
            const int tracked = state.tracked;
            const bool in = Button_At(window, skin, screen, &layout) == tracked;
            // The styles may have changed during the press and left fewer buttons; 0 then means no
            // command.
            const UINT command = tracked < layout.button_count ? layout.buttons[tracked].command : 0;
            ::ReleaseCapture();
            state.tracked = -1;
            state.held_in = false;
            Repaint_Frame(window, state);
            // Must come last: the command may close the window, and WM_NCDESTROY then frees the
            // state before this call returns.
            if (in && command)
                ::SendMessageW(window, WM_SYSCOMMAND, command, MAKELPARAM(screen.x, screen.y));
            return 0;
        }
        break;
    // If the capture is lost in mid-press, the press is dropped without a command.
    case WM_CAPTURECHANGED:
        if (state.tracked >= 0) {
            state.tracked = -1;
            state.held_in = false;
            Repaint_Frame(window, state);
        }
        break;
    case WM_SETTEXT:
    case WM_SETICON:
    case WM_STYLECHANGED:
    case WM_ENABLE:
    case WM_SYSCOMMAND:
    case WM_EXITMENULOOP:
    case WM_EXITSIZEMOVE:
    case WM_INITMENUPOPUP: {
        // the system draws its caption for these itself; ours goes back over it
        LRESULT result = Skin_Subclass::Next(window, message, wParam, lParam);
        // The call above may have destroyed the window, as SC_CLOSE can. Only the state's address
        // is compared here, and it is used again only if the window still holds it.
        if (::IsWindow(window) && State_Of(window) == &state)
            Repaint_Frame(window, state);
        return result;
    }
    default:
        break;
    }
    return Skin_Subclass::Next(window, message, wParam, lParam);
}
}

// Does nothing without a skin or when the window already has a state, so the first skin attached
// stays.
void Skin_Frame::Attach(HWND window, const std::shared_ptr<const Skin_File> &skin, bool frame)
{
    if (!skin || State_Of(window))
        return;
    Frame_State *state = new Frame_State;
    state->skin = skin;
    state->frame = frame;
    // the system's caption font, made once for every window
    static HFONT caption_font = [] {
        NONCLIENTMETRICSW metrics = {};
        // The size has to be filled in or the query fails. The font is then null, and painting
        // falls back to the stock GUI font.
        metrics.cbSize = sizeof(metrics);
        return ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)
                   ? ::CreateFontIndirectW(&metrics.lfCaptionFont)
                   : nullptr;
    }();
    state->caption_font = caption_font;
    // On success the subclass owns the state until WM_NCDESTROY; on failure nobody else would free
    // it.
    if (!Skin_Subclass::Set(window, Frame_Proc, Subclass_Id, reinterpret_cast<DWORD_PTR>(state)))
        delete state;
}

// Null for a null or unattached window. The pointer carries no share of the skin, so it should not
// be kept beyond the window's life.
const Skin_File *Skin_Frame::Skin_Of(HWND window)
{
    Frame_State *state = window ? State_Of(window) : nullptr;
    return state ? state->skin.get() : nullptr;
}
