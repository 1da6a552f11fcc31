#include "Link_Beside_Text.h"

#include <algorithm>
#include "CFont.h"
#include "CLabel.h"
#include "CWnd.h"

namespace {
bool Is_Blank(wchar_t c)
{
    return c == L' ' || c == L'\r' || c == L'\n';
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
    HDC dc = ::GetDC(parent->m_hWnd);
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
    ::SelectObject(dc, shown_link_font.m_hObject);
    TEXTMETRICW link_metrics = {};
    ::GetTextMetricsW(dc, &link_metrics);
    RECT link_needed = {0, 0, 0, 0};
    ::DrawTextW(dc, link_text, link_text.GetLength(), &link_needed, DT_SINGLELINE | DT_CALCRECT);
    ::SelectObject(dc, old);
    ::ReleaseDC(parent->m_hWnd, dc);

    const int line_height = std::max(1, static_cast<int>(text_metrics.tmHeight));
    int line_top = box.top + std::max(0, lines_height - line_height);
    int x = box.left + (length > 0 ? last.cx + space.cx : 0);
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
