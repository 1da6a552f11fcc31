/*
 * Draws a tab control's tabs, labels and body border from the skin, leaving layout, selection and
 * hit-testing to the control. Attach ties a heap-allocated state to the window, and Tab_Proc frees
 * it at WM_NCDESTROY. Paint asks the control for its items and their places each time, so the tab
 * under the mouse is the one piece of look remembered here. Messages that may change the look
 * reach the control first, then Repaint draws over what it did.
 */
#include "Skin_Tab.h"

#include "CWnd.h"
#include "Skin_Control.h"
#include "Skin_Canvas.h"
#include "Skin_File.h"
#include "Skin_Subclass.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

namespace {
// Set and Remove find the link by procedure and id together, so both must be given this same
// value.
const UINT_PTR Subclass_Id = 0x534B4E54;

// hot is the index of the tab under the mouse, or -1 for none; it is compared with item indexes in
// Paint.
struct Tab_State {
    std::shared_ptr<const Skin_File> skin;
    int hot = -1;
};

// Paint assumes a single arrangement, tabs along the top with the body below, so controls with
// other styles or their own drawing are passed through. Tab_Proc asks again for each message, so a
// style changed later takes effect.
bool Skinned_Style(HWND tab)
{
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(tab, GWL_STYLE));
    return !(style & (TCS_OWNERDRAWFIXED | TCS_BUTTONS | TCS_BOTTOM | TCS_VERTICAL)) &&
           !Skin_Control::Drawn_By_Program(tab, typeid(CWnd));
}

// The control's own hit test answers -1 when the point is on no tab, the same value Tab_State uses
// for none.
int Tab_At(HWND tab, POINT client)
{
    TCHITTESTINFO hit = {client, 0};
    return static_cast<int>(::SendMessageW(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

// Builds the picture in layers off screen: the parent's background, the body, the other tabs, then
// the chosen one. The queries sent to the tab pass through Tab_Proc again, so they must stay out
// of its repainting cases.
void Paint(HWND tab, Tab_State &state, HDC target)
{
    const Skin_File &skin = *state.skin;
    RECT client;
    ::GetClientRect(tab, &client);
    if (client.right <= 0 || client.bottom <= 0)
        return;
    Skin_Canvas canvas(client.right, client.bottom);
    HDC dc = canvas.Dc();
    if (!dc)
        return;
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(tab, WM_GETFONT, 0, 0));
    // The old font goes back in at the end, because the selected one is not the canvas's own and
    // must not stay in its context.
    HGDIOBJ old_font = ::SelectObject(dc, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
    // the dialog's background round the tabs, as its other controls get it
    HBRUSH brush = reinterpret_cast<HBRUSH>(::SendMessageW(::GetParent(tab), WM_CTLCOLORSTATIC,
                                                           reinterpret_cast<WPARAM>(dc),
                                                           reinterpret_cast<LPARAM>(tab)));
    ::FillRect(dc, &client, brush ? brush : skin.Brush_Of(Skin_File::BACKGROUND));
    const bool enabled = ::IsWindowEnabled(tab) != FALSE;
    const int count = static_cast<int>(::SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
    const int chosen = static_cast<int>(::SendMessageW(tab, TCM_GETCURSEL, 0, 0));
    // TCM_ADJUSTRECT with FALSE shrinks the client rectangle to the display area, which gives the
    // border a top even when there are no tabs.
    RECT body = client;
    ::SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&body));
    // the body's border lies just outside the display area
    RECT border = {client.left, body.top - 2, client.right, client.bottom};
    // it starts under the lowest row of tabs
    for (int index = 0; index < count; ++index) {
        // The first tab's bottom replaces the estimate and later ones can only lower it: bottoms
        // of 22, 42 and 22 put the border at 42.
        RECT place = {};
        if (::SendMessageW(tab, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&place)))
            border.top = index == 0 ? place.bottom : std::max(border.top, place.bottom);
    }
    RECT inside = border;
    ::InflateRect(&inside, -1, -1);
    ::FillRect(dc, &inside, skin.Brush_Of(Skin_File::BACKGROUND));
    ::FrameRect(dc, &border, skin.Brush_Of(Skin_File::TAB_BORDER));
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(::SendMessageW(tab, TCM_GETIMAGELIST, 0, 0));
    const LRESULT ui = ::SendMessageW(tab, WM_QUERYUISTATE, 0, 0);
    // The system hides focus rectangles and accelerator underlines until the keyboard is used;
    // WM_UPDATEUISTATE repaints when that changes.
    const bool hide_focus = (ui & UISF_HIDEFOCUS) != 0, hide_prefix = (ui & UISF_HIDEACCEL) != 0;
    ::SetBkMode(dc, TRANSPARENT);
    // the chosen tab last: it stands over its neighbours
    for (int pass = 0; pass < 2; ++pass)
        for (int index = 0; index < count; ++index) {
            // Pass 0 skips the chosen tab and pass 1 skips the others; with no selection chosen is
            // -1 and pass 1 draws nothing.
            if ((index == chosen) != (pass == 1))
                continue;
            RECT place = {};
            if (!::SendMessageW(tab, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&place)))
                continue;
            // Labels longer than 255 characters are cut by the buffer, and a tab whose text cannot
            // be read stays blank.
            wchar_t text[256] = {};
            TCITEMW item = {};
            item.mask = TCIF_TEXT | TCIF_IMAGE;
            item.pszText = text;
            item.cchTextMax = ARRAYSIZE(text);
            // Stays negative unless the control fills in an image index, and then no image is
            // drawn.
            item.iImage = -1;
            ::SendMessageW(tab, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item));
            const bool is_chosen = index == chosen;
            // Grows the chosen tab over its neighbours: 50, 2, 110, 22 becomes 48, 0, 112, 23.
            // With the border's top at 22, the fill wipes out that one row of line beneath the
            // tab, and the sides stop at 22 so as not to run into the body.
            if (is_chosen) {
                ::InflateRect(&place, 2, 0);
                place.top -= 2;
                place.bottom += 1;  // over the body's border: the tab joins the body
            }
            RECT fill = place;
            ::FillRect(dc, &fill,
                       skin.Brush_Of(is_chosen                       ? Skin_File::BACKGROUND
                                     : enabled && index == state.hot ? Skin_File::TAB_HOVER
                                                                     : Skin_File::TAB_BACKGROUND));
            // its sides and top in the border's colour; the chosen one's top in the skin's mark
            RECT left = {place.left, place.top, place.left + 1, place.bottom - (is_chosen ? 1 : 0)};
            RECT right = {place.right - 1, place.top, place.right, left.bottom};
            RECT top = {place.left, place.top, place.right, place.top + (is_chosen ? 2 : 1)};
            ::FillRect(dc, &left, skin.Brush_Of(Skin_File::TAB_BORDER));
            ::FillRect(dc, &right, skin.Brush_Of(Skin_File::TAB_BORDER));
            ::FillRect(dc, &top, skin.Brush_Of(is_chosen ? Skin_File::SELECTION_BACKGROUND : Skin_File::TAB_BORDER));
            RECT label = place;
            ::InflateRect(&label, -4, 0);
            // Leaves out the top line, two pixels on the chosen tab and one on the others, so the
            // text is centred in what remains.
            label.top += is_chosen ? 2 : 1;
            if (images && item.iImage >= 0) {
                int width = 0, height = 0;
                ::ImageList_GetIconSize(images, &width, &height);
                ::ImageList_Draw(images, item.iImage, dc, label.left, (label.top + label.bottom - height) / 2,
                                 enabled ? ILD_TRANSPARENT : ILD_TRANSPARENT | ILD_BLEND50);
                // The text is centred in the space right of the image: a 16-pixel image moves its
                // left edge by 19.
                label.left += width + 3;
            }
            ::SetTextColor(dc, skin.Colour_Of(enabled ? Skin_File::TEXT : Skin_File::TEXT_DISABLED));
            ::DrawTextW(dc, text, -1, &label,
                        DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS | (hide_prefix ? DT_HIDEPREFIX : 0));
            if (is_chosen && ::GetFocus() == tab && !hide_focus) {
                // Set inside the enlarged tab, with one more pixel at the top to clear the
                // two-pixel mark: 48, 0, 112, 23 gives 51, 4, 109, 20.
                RECT focus = place;
                ::InflateRect(&focus, -3, -3);
                focus.top += 1;
                ::SetTextColor(dc, skin.Colour_Of(Skin_File::FOCUS));
                ::SetBkColor(dc, skin.Colour_Of(Skin_File::BACKGROUND));
                ::DrawFocusRect(dc, &focus);
            }
        }
    ::BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    ::SelectObject(dc, old_font);
}

// Draws at once instead of invalidating, so the control's own drawing is covered without waiting
// for WM_PAINT. A hidden tab is skipped, since showing it brings a paint anyway.
void Repaint(HWND tab, Tab_State &state)
{
    if (!::IsWindowVisible(tab))
        return;
    HDC dc = ::GetDC(tab);
    if (dc) {
        Paint(tab, state, dc);
        ::ReleaseDC(tab, dc);
    }
}

LRESULT CALLBACK Tab_Proc(HWND tab, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    Tab_State &state = *reinterpret_cast<Tab_State *>(data);
    // Comes before the style check, so the state is freed even for a control that is not being
    // skinned.
    if (message == WM_NCDESTROY) {
        Skin_Subclass::Remove(tab, Tab_Proc, Subclass_Id);
        delete &state;
        return Skin_Subclass::Next(tab, message, wParam, lParam);
    }
    if (!Skinned_Style(tab))
        return Skin_Subclass::Next(tab, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = wParam ? reinterpret_cast<HDC>(wParam) : ::BeginPaint(tab, &paint);
        Paint(tab, state, dc);
        if (!wParam)
            ::EndPaint(tab, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:
        Paint(tab, state, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEMOVE: {
        LRESULT result = Skin_Subclass::Next(tab, message, wParam, lParam);
        // The halves of lParam are signed: with the mouse captured a point can lie left of or
        // above the client area, and 0xFFFF must read as -1.
        const int hot = Tab_At(tab, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        if (hot != state.hot) {
            state.hot = hot;
            // A leave request is used up once it fires. Asking on each change of hot is enough,
            // because WM_MOUSELEAVE resets hot to -1 and the next tab entered counts as a change.
            TRACKMOUSEEVENT leave = {sizeof(leave), TME_LEAVE, tab, 0};
            ::TrackMouseEvent(&leave);
            Repaint(tab, state);
        }
        return result;
    }
    case WM_MOUSELEAVE: {
        LRESULT result = Skin_Subclass::Next(tab, message, wParam, lParam);
        if (state.hot >= 0) {
            state.hot = -1;
            Repaint(tab, state);
        }
        return result;
    }
    case TCM_SETCURSEL:
    case TCM_SETCURFOCUS:
    case TCM_INSERTITEMW:
    case TCM_INSERTITEMA:
    case TCM_SETITEMW:
    case TCM_SETITEMA:
    case TCM_DELETEITEM:
    case TCM_DELETEALLITEMS:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_UPDATEUISTATE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_KEYDOWN: {
        // the control may draw its new state at once; ours goes over it
        LRESULT result = Skin_Subclass::Next(tab, message, wParam, lParam);
        // These messages can notify the parent, whose handler may destroy the control; the state
        // is then already deleted and must not be touched.
        if (::IsWindow(tab))
            Repaint(tab, state);
        return result;
    }
    default:
        break;
    }
    return Skin_Subclass::Next(tab, message, wParam, lParam);
}
}

void Skin_Tab::Attach(HWND control, const std::shared_ptr<const Skin_File> &skin)
{
    if (!skin)
        return;
    Tab_State *state = new Tab_State;
    state->skin = skin;
    // On success the window owns the state until WM_NCDESTROY. Set refuses when called from a
    // thread other than the window's, and then the state is still ours to delete.
    if (!Skin_Subclass::Set(control, Tab_Proc, Subclass_Id, reinterpret_cast<DWORD_PTR>(state)))
        delete state;
}
