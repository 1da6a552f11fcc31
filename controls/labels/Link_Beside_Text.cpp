#include "Link_Beside_Text.h"

#include <algorithm>
#include "CFont.h"
#include "CLabel.h"
#include "CWnd.h"
#include "Skin_Canvas.h"

namespace {
bool Is_Blank(wchar_t c)
{
    return c == L' ' || c == L'\r' || c == L'\n';
}

// How far the line's ink reaches from where it is drawn, in the font selected into dc. A
// face may draw its glyphs closer than its own measures say (under Wine Tahoma at 12 px
// ends a line of 50 letters 15 px before its extent), so the line is drawn apart and its
// last inked column found; extent is what the measures say, the answer when nothing inks.
int Ink_Reach(HDC dc, const wchar_t *line, int length, int extent, int height)
{
    if (length <= 0 || extent <= 0 || height <= 0)
        return extent;
    // room for a glyph that reaches past its advance
    const int width = extent + height;
    Skin_Canvas canvas(width, height);
    HDC memory = canvas.Dc();
    if (!memory)
        return extent;
    RECT all = {0, 0, width, height};
    ::FillRect(memory, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::SelectObject(memory, ::GetCurrentObject(dc, OBJ_FONT));
    ::SetTextColor(memory, RGB(0, 0, 0));
    ::SetBkMode(memory, TRANSPARENT);
    ::TextOutW(memory, 0, 0, line, length);
    for (int x = width - 1; x >= 0; --x)
        for (int y = 0; y < height; ++y)
            if ((::GetPixel(memory, x, y) & 0xFFFFFF) != 0xFFFFFF)
                return x + 1;
    return extent;
}
}

void Place_Link_Beside_Text(CWnd &label, const LOGFONTW &label_font, CWnd &link, const LOGFONTW &link_font)
{
    CWnd *parent = label.GetParent();
    if (!label.m_hWnd || !link.m_hWnd || !parent)
        return;
    CRect box;
    label.GetWindowRect(&box);
    parent->ScreenToClient(&box);
    const CString sentence = label.GetWindowText();
    const CString link_text = link.GetWindowText();
    const UINT format = CLabel::Text_Format(label.GetStyle(), sentence);
    CFont text_font, shown_link_font;
    text_font.CreateFontIndirect(&label_font);
    shown_link_font.CreateFontIndirect(&link_font);
    // a memory device of the screen measures as the page's own, and is had without it
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, text_font.m_hObject);
    TEXTMETRICW text_metrics = {};
    ::GetTextMetricsW(dc, &text_metrics);
    auto height_of = [&](int length) {
        RECT needed = {0, 0, box.Width(), 0};
        ::DrawTextW(dc, sentence, length, &needed, format | DT_CALCRECT);
        return static_cast<int>(needed.bottom);
    };
    int length = sentence.GetLength();
    while (length > 0 && Is_Blank(sentence[length - 1]))
        --length;
    // the last line begins at the first word that, with the text before it, needs every
    // line the whole sentence needs: the same wrapping the label draws with
    const int lines_height = height_of(length);
    int last_line = 0;
    for (int start = 0; start < length;) {
        int end = start;
        while (end < length && !Is_Blank(sentence[end]))
            ++end;
        if (height_of(end) >= lines_height) {
            last_line = start;
            break;
        }
        while (end < length && Is_Blank(sentence[end]))
            ++end;
        start = end;
    }
    SIZE last = {}, space = {};
    ::GetTextExtentPoint32W(dc, sentence.GetString() + last_line, length - last_line, &last);
    ::GetTextExtentPoint32W(dc, L" ", 1, &space);
    const int reach = Ink_Reach(dc, sentence.GetString() + last_line, length - last_line, last.cx,
                                static_cast<int>(text_metrics.tmHeight));
    ::SelectObject(dc, shown_link_font.m_hObject);
    TEXTMETRICW link_metrics = {};
    ::GetTextMetricsW(dc, &link_metrics);
    RECT link_needed = {0, 0, 0, 0};
    ::DrawTextW(dc, link_text, link_text.GetLength(), &link_needed, DT_SINGLELINE | DT_CALCRECT);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);

    const int line_height = std::max(1, static_cast<int>(text_metrics.tmHeight));
    int line_top = box.top + std::max(0, lines_height - line_height);
    // one blank after the last letter as it is drawn
    int x = box.left + (length > 0 ? reach + space.cx : 0);
    const int width = link_needed.right + 2;
    // no room left on that line: the link begins the next one
    if (x + width > box.right) {
        x = box.left;
        line_top += line_height;
    }
    // on the line's baseline, whatever the two faces' heights
    const int y = line_top + static_cast<int>(text_metrics.tmAscent - link_metrics.tmAscent);
    link.SetWindowPos(nullptr, x, y, width, std::max<int>(link_needed.bottom, link_metrics.tmHeight),
                      SWP_NOZORDER | SWP_NOACTIVATE);
}
