/*
 * Draws a list's column header from four images: a left end, a body stretched across each column,
 * a right end and a background strip. The images are loaded at construction and turned into
 * bitmaps at the first paint, which the destructor frees. The layout message fixes the strip's
 * height, and painting goes through a memory device that reaches the screen in one copy.
 * Title_Width measures with the same font that OnPaint draws with, so the two must change
 * together.
 */
#include "CSkinHeaderCtrl.h"

#include "AsFonts_Manager.h"
#include "CMeemDC.h"
#include "CPaintDC.h"
#include "CWinApp.h"

#include <cwchar>

CSkinHeaderCtrl::CSkinHeaderCtrl()
{
    HMODULE module = AfxGetResourceHandle();
    m_left.LoadFromResource(611, L"PNG", module);
    m_body.LoadFromResource(609, L"PNG", module);
    m_right.LoadFromResource(607, L"PNG", module);
    m_back.LoadFromResource(613, L"PNG", module);
}

CSkinHeaderCtrl::~CSkinHeaderCtrl()
{
    for (HBITMAP bitmap : {m_leftBitmap, m_bodyBitmap, m_rightBitmap, m_backBitmap}) {
        if (bitmap)
            ::DeleteObject(bitmap);
    }
}

// Nothing is erased, since OnPaint covers the client area in one copy and erasing first would
// flicker.
BOOL CSkinHeaderCtrl::OnEraseBkgnd(CDC *) { return FALSE; }

LRESULT CSkinHeaderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == HDM_LAYOUT) {
        // The base class fills in the layout first; only then can the header's height and the top
        // of the area left for the rows be replaced.
        LRESULT result = CHeaderCtrl::WindowProc(message, wParam, lParam);
        auto *layout = reinterpret_cast<HDLAYOUT *>(lParam);
        if (layout && layout->pwpos && layout->prc) {
            layout->pwpos->cy = Height;
            layout->prc->top = Height + 2;
        }
        return result;
    }
    return CHeaderCtrl::WindowProc(message, wParam, lParam);
}

namespace {
HFONT Title_Font()
{
    LOGFONTW logFont = {};
    // A positive height asks for the cell height, internal leading included, not the character
    // height.
    logFont.lfHeight = 18;
    logFont.lfWeight = FW_BOLD;
    std::wstring face = AsFonts_Manager::Get_Instance()->Get_Face_Name();
    // The structure starts zeroed and the last character is never written, so a long face name is
    // cut but still ended.
    wcsncpy(logFont.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    return ::CreateFontIndirectW(&logFont);
}

// the strip's edge and the column's own on each side of the title
const int Title_Margin = 2 + 1;
}

// The title's width plus the margin on both sides: a text 40 pixels wide gives 46. A null text
// counts as empty.
int CSkinHeaderCtrl::Title_Width(const wchar_t *text)
{
    HDC dc = ::GetDC(nullptr);
    HFONT font = Title_Font();
    HGDIOBJ old = ::SelectObject(dc, font);
    RECT needed = {0, 0, 0, 0};
    ::DrawTextW(dc, text ? text : L"", -1, &needed, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::ReleaseDC(nullptr, dc);
    return static_cast<int>(needed.right) + 2 * Title_Margin;
}

void CSkinHeaderCtrl::OnPaint()
{
    CPaintDC paint(this);
    CRect whole;
    GetClientRect(&whole);
    // Declared after the paint device, so it is destroyed first and copies while that device is
    // still open.
    CMeemDC dc(&paint, whole);
    // decoded at the first paint: most pages' lists are never shown in a run
    if (!m_strips_made) {
        m_strips_made = true;
        m_leftBitmap = m_left.GetHBitmap();
        m_bodyBitmap = m_body.GetHBitmap();
        m_rightBitmap = m_right.GetHBitmap();
        m_backBitmap = m_back.GetHBitmap();
    }
    HDC images = ::CreateCompatibleDC(dc.m_hDC);
    HGDIOBJ oldImage = ::SelectObject(images, m_backBitmap);

    for (int x = 3; x - 3 < whole.Width() - 3; x += 2)
        ::BitBlt(dc.m_hDC, x, 0, 2, Height, images, 0, 0, SRCCOPY);

    int count = GetItemCount();
    LONG lastRight = -1;
    for (int j = 0; j < count; ++j) {
        CRect column;
        GetItemRect(j, &column);
        wchar_t text[256] = {};
        HDITEMW item = {};
        item.mask = HDI_TEXT | HDI_ORDER;
        item.pszText = text;
        // Leaves the last element of the zeroed buffer as the terminator; longer titles are cut.
        item.cchTextMax = 255;
        GetItem(j, &item);

        ::SelectObject(images, item.iOrder == 0 ? m_leftBitmap : m_bodyBitmap);
        ::BitBlt(dc.m_hDC, column.left, column.top, item.iOrder == 0 ? 3 : 1, Height, images, 0, 0, SRCCOPY);
        ::SelectObject(images, m_bodyBitmap);
        // One pixel column of the body image is stretched between the column's edges; a column too
        // narrow for it is skipped.
        if (column.right - 1 > column.left + 2)
            ::StretchBlt(dc.m_hDC, column.left + 2, 0, column.right - 1 - (column.left + 2), Height, images, 0, 0, 1, Height,
                         SRCCOPY);
        if (j == count - 1) {
            ::SelectObject(images, m_rightBitmap);
            ::BitBlt(dc.m_hDC, column.right - 3, 0, 3, Height, images, 0, 0, SRCCOPY);
            lastRight = column.right;
        }

        HFONT font = Title_Font();
        HGDIOBJ oldFont = ::SelectObject(dc.m_hDC, font);
        COLORREF oldColour = ::SetTextColor(dc.m_hDC, AsFonts_Manager::Get_Instance()->Text_Style.colour);
        int oldMode = ::SetBkMode(dc.m_hDC, TRANSPARENT);
        CRect title = column;
        title.DeflateRect(2, 2);
        ::DrawTextW(dc.m_hDC, text, -1, &title, m_titleFormat);
        ::SetBkMode(dc.m_hDC, oldMode);
        ::SetTextColor(dc.m_hDC, oldColour);
        // selected back first, so the font really goes
        ::SelectObject(dc.m_hDC, oldFont);
        ::DeleteObject(font);
    }

    ::SelectObject(images, m_bodyBitmap);
    // Fills the strip to the right of the last column. With a width of 300 and a last edge at 200
    // it starts at 202 and covers 97 pixels; without columns it starts at 2.
    int from = lastRight >= 0 ? lastRight + 2 : 2;
    if (whole.Width() - 1 > from)
        ::StretchBlt(dc.m_hDC, from, 0, whole.Width() - 1 - from, Height, images, 0, 0, 1, Height, SRCCOPY);
    ::SelectObject(images, oldImage);
    ::DeleteDC(images);
}
