/*
 * Attach goes by a control's window class: it hands the control to the combo, tab or progress
 * code, or subclasses it with Button_Proc or Box_Proc and gives that procedure a heap-made
 * Control_State holding the skin. Button_Proc lets the control handle a message that changes its
 * look first, then has Paint_Button draw that look anew from the control's current style and
 * state. Box_Proc works the same way for edits, lists and trees, but paints just the border. The
 * state lives until WM_NCDESTROY, where the procedure takes itself off and deletes it.
 */
#include "Skin_Control.h"

#include "CWnd.h"
#include "Skin_Canvas.h"
#include "Skin_Combo.h"
#include "Skin_File.h"
#include "Skin_Progress.h"
#include "Skin_Scroll_Bar.h"
#include "Skin_Subclass.h"
#include "Skin_Tab.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

namespace {
// Setting and removing a subclass must name the same procedure and id, so Attach and both window
// procedures share this one.
const UINT_PTR Subclass_Id = 0x534B4E43;

// One per subclassed control, owned by its window procedure once Attach has set it. The shared
// pointer keeps the skin's brushes and pictures alive as long as a control still draws with them.
struct Control_State {
    std::shared_ptr<const Skin_File> skin;
    // Set by the first mouse move over a button and cleared by WM_MOUSELEAVE; Box_Proc does not
    // use it.
    bool hot = false;
};

enum Kind { KIND_NONE, KIND_PUSH, KIND_CHECK, KIND_RADIO, KIND_GROUP };

// A push-like check or radio button counts as a push button: BS_AUTOCHECKBOX with BS_PUSHLIKE
// gives KIND_PUSH, and Paint_Button then shows its check as a face held down. KIND_NONE makes
// Button_Proc pass the message on untouched.
Kind Kind_Of(DWORD style)
{
    // The type is a number in the low bits, not a set of flags, so it is masked out and compared
    // whole.
    switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
        // a picture button shows its picture as its owner gave it
        return (style & (BS_BITMAP | BS_ICON)) ? KIND_NONE : KIND_PUSH;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        return (style & (BS_BITMAP | BS_ICON)) ? KIND_NONE : (style & BS_PUSHLIKE) ? KIND_PUSH : KIND_CHECK;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return (style & (BS_BITMAP | BS_ICON)) ? KIND_NONE : (style & BS_PUSHLIKE) ? KIND_PUSH : KIND_RADIO;
    case BS_GROUPBOX:
        return KIND_GROUP;
    default:
        // owner-drawn, user and split buttons and command links draw themselves
        return KIND_NONE;
    }
}

std::wstring Text_Of(HWND window)
{
    int length = ::GetWindowTextLengthW(window);
    // One place more than the text, for the closing null that GetWindowTextW writes. The length
    // asked for is only an upper bound, so the string is cut afterwards to what was really copied,
    // or to nothing on failure.
    std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
    int got = ::GetWindowTextW(window, &text[0], length + 1);
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return text;
}

UINT Horizontal_Format(DWORD style, UINT fallback)
{
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so the mask yields four cases. With neither bit
    // set the caller's fallback applies: centred for push buttons, left for check and radio boxes.
    switch (style & BS_CENTER) {
    case BS_LEFT:
        return DT_LEFT;
    case BS_RIGHT:
        return DT_RIGHT;
    case BS_CENTER:
        return DT_CENTER;
    default:
        return fallback;
    }
}

// text in box, placed as the button's style asks
void Draw_Label(HDC dc, const std::wstring &text, RECT box, DWORD style, UINT horizontal, bool hide_prefix,
                RECT *drawn = nullptr)
{
    UINT format = horizontal | (hide_prefix ? DT_HIDEPREFIX : 0);
    // DT_CALCRECT changes the rectangle it is given and draws nothing, so a copy is measured and
    // box stays whole for the placing below.
    RECT measured = box;
    if (style & BS_MULTILINE) {
        format |= DT_WORDBREAK;
        ::DrawTextW(dc, text.c_str(), -1, &measured, format | DT_CALCRECT);
    } else {
        format |= DT_SINGLELINE;
        ::DrawTextW(dc, text.c_str(), -1, &measured, format | DT_CALCRECT);
    }
    // DT_VCENTER and DT_BOTTOM act on single lines only, so the height is measured and the place
    // worked out by hand, which serves wrapped text too.
    const int height = measured.bottom - measured.top, room = box.bottom - box.top;
    // Text 14 high in a box 20 high starts 3 below its top. BS_VCENTER is both BS_TOP and
    // BS_BOTTOM, so only one of the two bits alone moves the text away from the middle.
    int top = box.top + (room - height) / 2;
    if ((style & BS_VCENTER) == BS_TOP)
        top = box.top;
    else if ((style & BS_VCENTER) == BS_BOTTOM)
        top = box.bottom - height;
    RECT place = {box.left, top, box.right, top + height};
    ::DrawTextW(dc, text.c_str(), -1, &place, format);
    // The focus rectangle should hug the text and not fill the box: text 40 wide centred in a box
    // from 0 to 100 gives 30 to 70. Text too large for the box is clipped to it.
    if (drawn) {
        const int width = std::min(measured.right - measured.left, box.right - box.left);
        int left = box.left;
        if (horizontal == DT_CENTER)
            left = box.left + (box.right - box.left - width) / 2;
        else if (horizontal == DT_RIGHT)
            left = box.right - width;
        *drawn = {left, std::max(top, static_cast<int>(box.top)), left + width,
                  std::min(top + height, static_cast<int>(box.bottom))};
    }
}

// Apart from the hover flag, what it shows is read from the control at each call, so no copy has
// to be kept in step. The messages it sends to the button pass through Button_Proc again; none of
// them may be one that repaints there, or the two would call each other without end.
void Paint_Button(HWND button, Control_State &state, HDC target)
{
    const Skin_File &skin = *state.skin;
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(button, GWL_STYLE));
    const DWORD extended = static_cast<DWORD>(::GetWindowLongPtrW(button, GWL_EXSTYLE));
    const Kind kind = Kind_Of(style);
    RECT client;
    ::GetClientRect(button, &client);
    if (client.right <= 0 || client.bottom <= 0)
        return;
    const std::wstring text = Text_Of(button);
    const LRESULT pressed_state = ::SendMessageW(button, BM_GETSTATE, 0, 0);
    const LRESULT check = ::SendMessageW(button, BM_GETCHECK, 0, 0);
    const bool enabled = ::IsWindowEnabled(button) != FALSE;
    const bool pushed = (pressed_state & BST_PUSHED) != 0;
    const bool focused = ::GetFocus() == button;
    const LRESULT ui = ::SendMessageW(button, WM_QUERYUISTATE, 0, 0);
    const bool hide_focus = (ui & UISF_HIDEFOCUS) != 0, hide_prefix = (ui & UISF_HIDEACCEL) != 0;
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(button, WM_GETFONT, 0, 0));
    HWND parent = ::GetParent(button);

    if (kind == KIND_GROUP) {
        // a group box is hollow: what stands inside it is drawn by the dialog and its controls
        HGDIOBJ old_font = ::SelectObject(target, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
        // The parent is asked as for any static control, so a dialog that colours its ground keeps
        // that colour behind the caption. The brush is borrowed and must not be deleted here.
        HBRUSH brush = reinterpret_cast<HBRUSH>(::SendMessageW(parent, WM_CTLCOLORSTATIC,
                                                               reinterpret_cast<WPARAM>(target),
                                                               reinterpret_cast<LPARAM>(button)));
        if (!brush)
            brush = skin.Brush_Of(Skin_File::BACKGROUND);
        TEXTMETRICW metrics = {};
        ::GetTextMetricsW(target, &metrics);
        // The frame starts at half the text height, so its top line runs through the middle of the
        // caption: a tmHeight of 16 puts it at 8.
        const int line = metrics.tmHeight / 2;
        // One text line's height is filled, which clears an old caption before the line and the
        // new text go on.
        RECT band = {0, 0, client.right, std::min(static_cast<LONG>(metrics.tmHeight), client.bottom)};
        ::FillRect(target, &band, brush);
        RECT outline = {0, line, client.right, client.bottom};
        ::FrameRect(target, &outline, skin.Brush_Of(Skin_File::GROUP_LINE));
        if (!text.empty()) {
            RECT label = {7, 0, client.right - 7, metrics.tmHeight};
            SIZE extent = {};
            ::GetTextExtentPoint32W(target, text.c_str(), static_cast<int>(text.size()), &extent);
            // The line is drawn first and broken here for the caption. Text 50 wide clears 7 to 61
            // and is drawn from 9, which leaves 2 on either side; longer text stops at the label's
            // right end and gets an ellipsis.
            RECT clear = {label.left, 0, std::min(label.left + extent.cx + 4, label.right), metrics.tmHeight};
            ::FillRect(target, &clear, brush);
            label.left += 2;
            ::SetBkMode(target, TRANSPARENT);
            ::SetTextColor(target, skin.Colour_Of(enabled ? Skin_File::GROUP_TEXT : Skin_File::TEXT_DISABLED));
            ::DrawTextW(target, text.c_str(), -1, &label,
                        DT_SINGLELINE | DT_LEFT | DT_END_ELLIPSIS | (hide_prefix ? DT_HIDEPREFIX : 0));
        }
        ::SelectObject(target, old_font);
        return;
    }

    // the whole face is drawn off screen and copied once
    Skin_Canvas canvas(client.right, client.bottom);
    HDC dc = canvas.Dc();
    if (!dc)
        return;
    HGDIOBJ old_font = ::SelectObject(dc, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetTextColor(dc, skin.Colour_Of(Skin_File::TEXT));
    HBRUSH brush = reinterpret_cast<HBRUSH>(
        ::SendMessageW(parent, kind == KIND_PUSH ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                       reinterpret_cast<LPARAM>(button)));
    // The skin's text colour was set before the parent was asked, so a parent that sets none
    // leaves it in place. What the device context holds now is used for the labels of check and
    // radio boxes.
    const COLORREF parent_text = ::GetTextColor(dc);
    ::FillRect(dc, &client, brush ? brush : skin.Brush_Of(Skin_File::BACKGROUND));
    ::SetBkMode(dc, TRANSPARENT);

    if (kind == KIND_PUSH) {
        // A push-like check or radio button stays down for as long as it is checked, not just
        // while the mouse holds it.
        const bool down = pushed || ((style & BS_PUSHLIKE) && check == BST_CHECKED);
        // The order of the tests is the order of precedence: disabled wins over pressed, pressed
        // over hover, and hover over the look of the default button.
        int row = Skin_File::STATE_NORMAL;
        if (!enabled)
            row = Skin_File::STATE_DISABLED;
        else if (down)
            row = Skin_File::STATE_PRESSED;
        else if (state.hot)
            row = Skin_File::STATE_HOVER;
        else if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            row = Skin_File::STATE_DEFAULT;
        const int edge = skin.Metric_Of(Skin_File::BUTTON_EDGE);
        skin.Draw_Sliced(dc, Skin_File::PUSH_BUTTON, 0, row, client, edge);
        RECT box = client;
        // The inset follows the skin's edge but stops at 3, so a wide edge does not eat the
        // label's room: an edge of 8 gives 3, and the focus rectangle then sits 4 in from the
        // sides.
        const int inset = std::min(edge, 3);
        ::InflateRect(&box, -inset, -inset);
        if (down && enabled)
            ::OffsetRect(&box, 1, 1);
        ::SetTextColor(dc, skin.Colour_Of(enabled ? Skin_File::TEXT : Skin_File::TEXT_DISABLED));
        Draw_Label(dc, text, box, style, Horizontal_Format(style, DT_CENTER), hide_prefix);
        // DrawFocusRect inverts what lies under it, so a second call on the same spot would erase
        // the first. Here it lands on a face freshly drawn in the canvas.
        if (focused && !hide_focus) {
            RECT focus = client;
            ::InflateRect(&focus, -(inset + 1), -(inset + 1));
            ::SetTextColor(dc, skin.Colour_Of(Skin_File::FOCUS));
            ::SetBkColor(dc, skin.Colour_Of(Skin_File::BACKGROUND));
            ::DrawFocusRect(dc, &focus);
        }
    } else {
        const int size = skin.Metric_Of(Skin_File::CHECK_SIZE);
        TEXTMETRICW metrics = {};
        ::GetTextMetricsW(dc, &metrics);
        // Half an average letter but at least 4: a letter width of 6 gives 4, a width of 14 gives
        // 7.
        const int gap = std::max(4, static_cast<int>(metrics.tmAveCharWidth) / 2);
        const bool box_right = (style & BS_LEFTTEXT) || (extended & WS_EX_RIGHT);
        int box_top = (client.bottom - size) / 2;
        if ((style & BS_VCENTER) == BS_TOP)
            box_top = 0;
        else if ((style & BS_VCENTER) == BS_BOTTOM)
            box_top = client.bottom - size;
        // In a client 100 wide a box of 13 stands at 87 to 100 on the right, or at 0 to 13 on the
        // left. The right side is filled in on the next line, once left is known.
        RECT box = {box_right ? client.right - size : 0, box_top, 0, box_top + size};
        box.right = box.left + size;
        int column = Skin_File::STATE_NORMAL;
        if (!enabled)
            column = Skin_File::STATE_DISABLED;
        else if (pushed)
            column = Skin_File::STATE_PRESSED;
        else if (state.hot)
            column = Skin_File::STATE_HOVER;
        // The picture's rows are unchecked, checked and, for check boxes alone, indeterminate. The
        // radio picture has just two rows, so row 2 must not be asked of it.
        int row = check == BST_CHECKED ? 1 : check == BST_INDETERMINATE && kind == KIND_CHECK ? 2 : 0;
        skin.Draw_Cell(dc, kind == KIND_CHECK ? Skin_File::CHECK_BOX : Skin_File::RADIO_BUTTON, column, row, box);
        RECT label = client;
        if (box_right)
            label.right -= size + gap;
        else
            label.left += size + gap;
        ::SetTextColor(dc, enabled ? parent_text : skin.Colour_Of(Skin_File::TEXT_DISABLED));
        RECT drawn = {};
        Draw_Label(dc, text, label, style, Horizontal_Format(style, DT_LEFT), hide_prefix, &drawn);
        // Without text there is nothing to put a rectangle round. It is grown by one pixel to stay
        // clear of the letters and then cut to the client area.
        if (focused && !hide_focus && !text.empty()) {
            ::InflateRect(&drawn, 1, 1);
            ::IntersectRect(&drawn, &drawn, &client);
            ::SetTextColor(dc, skin.Colour_Of(Skin_File::FOCUS));
            ::SetBkColor(dc, skin.Colour_Of(Skin_File::BACKGROUND));
            ::DrawFocusRect(dc, &drawn);
        }
    }
    ::BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    ::SelectObject(dc, old_font);
}

// Draws at once, outside WM_PAINT, so that a change of state shows without waiting for the next
// paint. A hidden button is left alone; it gets its WM_PAINT when it is shown.
void Repaint_Button(HWND button, Control_State &state)
{
    if (!::IsWindowVisible(button))
        return;
    HDC dc = ::GetDC(button);
    if (dc) {
        Paint_Button(button, state, dc);
        ::ReleaseDC(button, dc);
    }
}

LRESULT CALLBACK Button_Proc(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    Control_State &state = *reinterpret_cast<Control_State *>(data);
    // Stands ahead of the kind test below, so that the state is freed even for a button that has
    // become owner-drawn. After the delete, state must not be touched; the message is only passed
    // on.
    if (message == WM_NCDESTROY) {
        Skin_Subclass::Remove(button, Button_Proc, Subclass_Id);
        delete &state;
        return Skin_Subclass::Next(button, message, wParam, lParam);
    }
    // checked at every message: a button may turn owner-drawn after it was made
    if (Kind_Of(static_cast<DWORD>(::GetWindowLongPtrW(button, GWL_STYLE))) == KIND_NONE)
        return Skin_Subclass::Next(button, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // A caller may hand over a device context in wParam, as common controls allow. Painting is
        // then not begun, so it must not be ended either.
        HDC dc = wParam ? reinterpret_cast<HDC>(wParam) : ::BeginPaint(button, &paint);
        Paint_Button(button, state, dc);
        if (!wParam)
            ::EndPaint(button, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:
        Paint_Button(button, state, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        // Reported as erased, so that no bare background flashes up before the canvas is copied;
        // Paint_Button lays down the ground it needs.
        return 1;
    case WM_MOUSEMOVE: {
        LRESULT result = Skin_Subclass::Next(button, message, wParam, lParam);
        // TrackMouseEvent gives one WM_MOUSELEAVE for each request, so it is asked for at the
        // first move and again only after hot has been cleared.
        if (!state.hot) {
            state.hot = true;
            TRACKMOUSEEVENT leave = {sizeof(leave), TME_LEAVE, button, 0};
            ::TrackMouseEvent(&leave);
            Repaint_Button(button, state);
        } else if (::GetCapture() == button) {
            // While the button holds the capture, moving on or off it flips its pressed look, so
            // these moves repaint as well.
            Repaint_Button(button, state);
        }
        return result;
    }
    case WM_MOUSELEAVE: {
        // Cleared before the repaint, which would otherwise still show the hover look.
        state.hot = false;
        LRESULT result = Skin_Subclass::Next(button, message, wParam, lParam);
        Repaint_Button(button, state);
        return result;
    }
    case BM_SETSTATE:
    case BM_SETCHECK:
    case BM_SETSTYLE:
    case BM_CLICK:
    case WM_SETTEXT:
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CAPTURECHANGED: {
        // the button's own procedure draws its new state at once; ours goes over it
        LRESULT result = Skin_Subclass::Next(button, message, wParam, lParam);
        // A handler that runs inside the call above, for a click say, may destroy the button. The
        // state is then already deleted, so it may be used only while the window still exists.
        if (::IsWindow(button))
            Repaint_Button(button, state);
        return result;
    }
    default:
        break;
    }
    return Skin_Subclass::Next(button, message, wParam, lParam);
}

// into the control's window context, or the given printing one
void Paint_Border(HWND control, const Skin_File &skin, HDC printing = nullptr)
{
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(control, GWL_STYLE));
    const DWORD extended = static_cast<DWORD>(::GetWindowLongPtrW(control, GWL_EXSTYLE));
    // Without either border style the control has no frame of its own, and the lines would go over
    // its content.
    if (!(extended & WS_EX_CLIENTEDGE) && !(style & WS_BORDER))
        return;
    HDC dc = printing ? printing : ::GetWindowDC(control);
    if (!dc)
        return;
    RECT window_rect;
    ::GetWindowRect(control, &window_rect);
    // A window device context has its origin at the window's own corner, so the screen rectangle
    // is shifted to start at 0, 0.
    RECT all = {0, 0, window_rect.right - window_rect.left, window_rect.bottom - window_rect.top};
    const bool focused = ::GetFocus() == control && ::IsWindowEnabled(control);
    ::FrameRect(dc, &all, skin.Brush_Of(focused ? Skin_File::EDIT_BORDER_FOCUS : Skin_File::EDIT_BORDER));
    // A client edge is normally two pixels deep where WS_BORDER is one. The inner ring takes a
    // background colour, so that just the outer line shows as a border.
    if (extended & WS_EX_CLIENTEDGE) {
        ::InflateRect(&all, -1, -1);
        const bool plain = !::IsWindowEnabled(control) || (style & ES_READONLY);
        ::FrameRect(dc, &all, skin.Brush_Of(plain ? Skin_File::BACKGROUND : Skin_File::EDIT_BACKGROUND));
    }
    // A printing context belongs to the caller and is not released here.
    if (!printing)
        ::ReleaseDC(control, dc);
}

LRESULT CALLBACK Box_Proc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    Control_State &state = *reinterpret_cast<Control_State *>(data);
    switch (message) {
    // After the delete the code leaves the switch and only passes the message on, without using
    // state again.
    case WM_NCDESTROY:
        Skin_Subclass::Remove(control, Box_Proc, Subclass_Id);
        delete &state;
        break;
    case WM_NCPAINT:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_STYLECHANGED: {
        // The control goes first because its own procedure may draw its standard frame; the skin's
        // border then covers it, in the colour for the new focus or enabled state.
        LRESULT result = Skin_Subclass::Next(control, message, wParam, lParam);
        if (::IsWindow(control))
            Paint_Border(control, *state.skin);
        return result;
    }
    case WM_PRINT: {
        LRESULT result = Skin_Subclass::Next(control, message, wParam, lParam);
        // The frame is wanted only when the caller asks for the non-client area; wParam is then
        // the context to draw it in.
        if (lParam & PRF_NONCLIENT)
            Paint_Border(control, *state.skin, reinterpret_cast<HDC>(wParam));
        return result;
    }
    default:
        break;
    }
    return Skin_Subclass::Next(control, message, wParam, lParam);
}

// Compares the whole name without regard to case. A class registered under another name does not
// match, even when it builds on a standard one.
bool Is_Class(HWND window, const wchar_t *name)
{
    wchar_t class_name[64] = {};
    ::GetClassNameW(window, class_name, ARRAYSIZE(class_name));
    return ::lstrcmpiW(class_name, name) == 0;
}
}

// A null skin or a class not named here leaves the control as it is, with no error to the caller.
void Skin_Control::Attach(HWND control, const std::shared_ptr<const Skin_File> &skin)
{
    if (!skin)
        return;
    if (Is_Class(control, WC_COMBOBOXW)) {
        Skin_Combo::Attach(control, skin);
        return;
    }
    if (Is_Class(control, WC_TABCONTROLW)) {
        Skin_Tab::Attach(control, skin);
        return;
    }
    if (Is_Class(control, PROGRESS_CLASSW)) {
        Skin_Progress::Attach(control, skin);
        return;
    }
    SUBCLASSPROC procedure = nullptr;
    bool scrolls = false;
    if (Is_Class(control, WC_BUTTONW)) {
        procedure = Button_Proc;
    } else {
        // the boxes that show a border and scroll their content with scroll bars of their own
        for (const wchar_t *name : {WC_EDITW, WC_LISTBOXW, L"ComboLBox", WC_LISTVIEWW, WC_TREEVIEWW, L"RichEdit20W",
                                    L"RichEdit50W"})
            if (Is_Class(control, name)) {
                procedure = Box_Proc;
                scrolls = true;
                break;
            }
    }
    if (!procedure)
        return;
    // The state is Attach's own only until Set succeeds; from then on the window procedure deletes
    // it. When Set fails no procedure knows of it, so it is deleted here.
    Control_State *state = new Control_State;
    state->skin = skin;
    if (!Skin_Subclass::Set(control, procedure, Subclass_Id, reinterpret_cast<DWORD_PTR>(state))) {
        delete state;
        return;
    }
    // Reached only with the subclass in place, so a box whose border could not be skinned keeps
    // its plain scroll bars too.
    if (scrolls)
        Skin_Scroll_Bar::Attach(control, skin);
}

// An unbound control gives false. typeid on the object compares exact run-time classes: a class
// derived from wrapper counts as the program's own, while wrapper itself and a bare CWnd do not.
bool Skin_Control::Drawn_By_Program(HWND control, const std::type_info &wrapper)
{
    CWnd *bound = CWnd::FromHandlePermanent(control);
    return bound && typeid(*bound) != wrapper && typeid(*bound) != typeid(CWnd);
}
