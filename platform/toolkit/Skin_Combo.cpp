/*
 * Draws a combo box in the skin by subclassing it. Attach allocates a Combo_State that the
 * subclass owns until WM_NCDESTROY. For input and state changes Combo_Proc lets the control act
 * first and then repaints over it; paint requests go to Paint, which has the control print itself
 * into a canvas, covers the parts the skin replaces and copies the result out. The drop-down list
 * is a window of its own and is handed to Skin_Control.
 */
#include "Skin_Combo.h"

#include "CComboBox.h"
#include "Skin_Control.h"
#include "Skin_Canvas.h"
#include "Skin_File.h"
#include "Skin_Subclass.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

namespace {
// Names the subclass together with Combo_Proc; Remove has to be given the same pair as Set.
const UINT_PTR Subclass_Id = 0x534B4E42;

struct Combo_State {
    // Shared, so the skin lasts as long as this combo even after RemoveSkin or another load.
    std::shared_ptr<const Skin_File> skin;
    bool hot = false;
    bool list_skinned = false;
};

// Runs after WM_CREATE and again at each WM_PAINT, so a list that could not be found the first
// time gets another try; list_skinned keeps it from being attached twice.
void Skin_List(HWND combo, Combo_State &state)
{
    if (state.list_skinned)
        return;
    COMBOBOXINFO info = {};
    info.cbSize = sizeof(info);
    if (!::GetComboBoxInfo(combo, &info) || !info.hwndList)
        return;
    state.list_skinned = true;
    Skin_Control::Attach(info.hwndList, state.skin);
}

// Gives an empty string when nothing is chosen, the item is empty or the control reports an error.
std::wstring Chosen_Text(HWND combo)
{
    const LRESULT chosen = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (chosen == CB_ERR)
        return std::wstring();
    const LRESULT length = ::SendMessageW(combo, CB_GETLBTEXTLEN, chosen, 0);
    if (length == CB_ERR || length <= 0)
        return std::wstring();
    // One character more for the null that CB_GETLBTEXT writes. A length of 5 gives a buffer of 6,
    // and the resize then leaves the 5 characters copied.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT got = ::SendMessageW(combo, CB_GETLBTEXT, chosen, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(got == CB_ERR ? 0 : static_cast<size_t>(got));
    return text;
}

// the control's own drawing first (an owner's items among it), then ours over its border and
// button, all off screen and copied once
void Paint(HWND combo, Combo_State &state, HDC target)
{
    const Skin_File &skin = *state.skin;
    RECT client;
    ::GetClientRect(combo, &client);
    if (client.right <= 0 || client.bottom <= 0)
        return;
    COMBOBOXINFO info = {};
    info.cbSize = sizeof(info);
    if (!::GetComboBoxInfo(combo, &info))
        return;
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(combo, GWL_STYLE));
    // The low two bits are a number, not separate flags: CBS_DROPDOWNLIST is 3, which has the bits
    // of both CBS_SIMPLE (1) and CBS_DROPDOWN (2), so the types must be compared whole.
    const DWORD type = style & 3;  // CBS_SIMPLE, CBS_DROPDOWN, CBS_DROPDOWNLIST
    const bool owner_drawn = (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
    const bool enabled = ::IsWindowEnabled(combo) != FALSE;
    const bool dropped = ::SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
    const bool focused = ::GetFocus() == combo;
    Skin_Canvas canvas(client.right, client.bottom);
    HDC dc = canvas.Dc();
    if (!dc)
        return;
    ::FillRect(dc, &client, skin.Brush_Of(Skin_File::BACKGROUND));
    // Next hands the message to the procedures below this one. Sent to the window instead, it
    // would come back to Combo_Proc and call Paint without end.
    Skin_Subclass::Next(combo, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    if (type == CBS_SIMPLE) {
        // the list stands below; only the edit's frame is the combo's
        RECT edit = {0, 0, client.right, info.rcItem.bottom + 3};
        ::FrameRect(dc, &edit, skin.Brush_Of(focused ? Skin_File::EDIT_BORDER_FOCUS : Skin_File::EDIT_BORDER));
    } else {
        // the border round the whole, then the white ring inside it
        const Skin_File::Colour field = enabled ? Skin_File::EDIT_BACKGROUND : Skin_File::BACKGROUND;
        // Lies one pixel inside the border: a client area of 100 by 21 has its ring from 1,1 to
        // 99,20.
        RECT ring = client;
        ::InflateRect(&ring, -1, -1);
        ::FrameRect(dc, &ring, skin.Brush_Of(field));
        ::FrameRect(dc, &client, skin.Brush_Of(focused || dropped ? Skin_File::EDIT_BORDER_FOCUS
                                                                  : Skin_File::EDIT_BORDER));
        // Only here is the control's text covered and written anew. A CBS_DROPDOWN shows its text
        // in an edit window, and an owner-drawn combo keeps the item its owner has just printed.
        if (type == CBS_DROPDOWNLIST && !owner_drawn) {
            RECT item = info.rcItem;
            ::FillRect(dc, &item, skin.Brush_Of(field));
            // One flag decides the selection background, the text colour and the focus rectangle,
            // so they change together: focused, closed and enabled.
            const bool marked = focused && !dropped && enabled;
            RECT mark = item;
            ::InflateRect(&mark, -1, -1);
            if (marked)
                ::FillRect(dc, &mark, skin.Brush_Of(Skin_File::SELECTION_BACKGROUND));
            // Null when the control was never given a font.
            HFONT font = reinterpret_cast<HFONT>(::SendMessageW(combo, WM_GETFONT, 0, 0));
            HGDIOBJ old_font = ::SelectObject(dc, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
            ::SetBkMode(dc, TRANSPARENT);
            ::SetTextColor(dc, skin.Colour_Of(!enabled ? Skin_File::TEXT_DISABLED
                                              : marked ? Skin_File::SELECTION_TEXT
                                                       : Skin_File::EDIT_TEXT));
            RECT text = item;
            text.left += 2;
            const std::wstring chosen = Chosen_Text(combo);
            ::DrawTextW(dc, chosen.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
            ::SelectObject(dc, old_font);
            // Windows can ask for focus rectangles to stay hidden until the keyboard is used; this
            // is the control's present setting.
            const LRESULT ui = ::SendMessageW(combo, WM_QUERYUISTATE, 0, 0);
            if (marked && !(ui & UISF_HIDEFOCUS)) {
                ::SetTextColor(dc, skin.Colour_Of(Skin_File::FOCUS));
                ::SetBkColor(dc, skin.Colour_Of(Skin_File::SELECTION_BACKGROUND));
                ::DrawFocusRect(dc, &mark);
            }
        }
        RECT button = info.rcButton;
        if (!(info.stateButton & STATE_SYSTEM_INVISIBLE) && button.right > button.left) {
            // The first state that applies wins: a disabled combo stays disabled under the mouse,
            // and an open list keeps the button pressed after the mouse button is up.
            int column = Skin_File::STATE_NORMAL;
            if (!enabled)
                column = Skin_File::STATE_DISABLED;
            else if (dropped || (info.stateButton & STATE_SYSTEM_PRESSED))
                column = Skin_File::STATE_PRESSED;
            else if (state.hot)
                column = Skin_File::STATE_HOVER;
            ::FillRect(dc, &button, skin.Brush_Of(field));
            skin.Draw_Cell_At_Size(dc, Skin_File::SCROLL_ARROWS, column, Skin_File::ARROW_DOWN, button);
        }
    }
    ::BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
}

// Draws straight to the window instead of invalidating it, because the control may have just drawn
// its own look there, which would stay visible until the next WM_PAINT.
void Repaint(HWND combo, Combo_State &state)
{
    if (!::IsWindowVisible(combo))
        return;
    HDC dc = ::GetDC(combo);
    if (dc) {
        Paint(combo, state, dc);
        ::ReleaseDC(combo, dc);
    }
}

LRESULT CALLBACK Combo_Proc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    Combo_State &state = *reinterpret_cast<Combo_State *>(data);
    // The last message a window gets, so the state ends here. The test stands before the one for
    // combos the program draws, as their state has to be freed too, and state must not be used
    // after the delete.
    if (message == WM_NCDESTROY) {
        Skin_Subclass::Remove(combo, Combo_Proc, Subclass_Id);
        delete &state;
        return Skin_Subclass::Next(combo, message, wParam, lParam);
    }
    // a combo box the program draws with a class of its own stays its own
    if (Skin_Control::Drawn_By_Program(combo, typeid(CComboBox)))
        return Skin_Subclass::Next(combo, message, wParam, lParam);
    switch (message) {
    case WM_CREATE: {
        // The list window exists only once the control has handled WM_CREATE; a result of -1 means
        // the combo is not going to be created.
        LRESULT result = Skin_Subclass::Next(combo, message, wParam, lParam);
        if (result != -1)
            Skin_List(combo, state);
        return result;
    }
    case WM_PAINT: {
        Skin_List(combo, state);
        PAINTSTRUCT paint;
        // A wParam other than 0 is taken as a context supplied by the sender, and BeginPaint and
        // EndPaint are then both left out.
        HDC dc = wParam ? reinterpret_cast<HDC>(wParam) : ::BeginPaint(combo, &paint);
        Paint(combo, state, dc);
        if (!wParam)
            ::EndPaint(combo, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:
        Paint(combo, state, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased: Paint fills the whole client area, and a separate
        // erase would flicker.
        return 1;
    case WM_MOUSEMOVE: {
        LRESULT result = Skin_Subclass::Next(combo, message, wParam, lParam);
        if (!state.hot) {
            // Set until WM_MOUSELEAVE, so the tracking request and the repaint happen once for
            // each entry. TrackMouseEvent reports a single leave and has to be asked again after
            // it.
            state.hot = true;
            TRACKMOUSEEVENT leave = {sizeof(leave), TME_LEAVE, combo, 0};
            ::TrackMouseEvent(&leave);
            Repaint(combo, state);
        }
        return result;
    }
    case WM_MOUSELEAVE: {
        LRESULT result = Skin_Subclass::Next(combo, message, wParam, lParam);
        state.hot = false;
        Repaint(combo, state);
        return result;
    }
    case CB_SETCURSEL:
    case CB_SELECTSTRING:
    case CB_SHOWDROPDOWN:
    case CB_RESETCONTENT:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SETTEXT:
    case WM_UPDATEUISTATE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_KEYDOWN:
    case WM_CAPTURECHANGED:
    case WM_COMMAND: {
        // the control draws its new state at once (and on its list's closing); ours goes over it
        LRESULT result = Skin_Subclass::Next(combo, message, wParam, lParam);
        // The control's handling can notify the program, which may destroy the combo. Its
        // Combo_State is then already deleted, so state may be used only while the window exists.
        if (::IsWindow(combo))
            Repaint(combo, state);
        return result;
    }
    default:
        break;
    }
    return Skin_Subclass::Next(combo, message, wParam, lParam);
}
}

void Skin_Combo::Attach(HWND control, const std::shared_ptr<const Skin_File> &skin)
{
    if (!skin)
        return;
    // The subclass takes the state over when Set succeeds. If it fails, Combo_Proc will never see
    // WM_NCDESTROY for it, so it is deleted here.
    Combo_State *state = new Combo_State;
    state->skin = skin;
    if (!Skin_Subclass::Set(control, Combo_Proc, Subclass_Id, reinterpret_cast<DWORD_PTR>(state)))
        delete state;
}
