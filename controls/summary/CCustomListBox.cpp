/*
 * Keeps one row per label and draws the rows itself. AddItem has Parse split a line, stores state
 * and right text in m_entries under the label, and gives the list box a pointer to the map's key
 * as item data. DrawItem follows that pointer back to the entry, so changing an entry and
 * repainting is enough to update its row.
 */
#include "CCustomListBox.h"

#include "CWinApp.h"
#include "GdiplusFont.h"

// "Files#G#12" gives label "Files", state 0 and right text "12". Letters other than G and Y count
// as red, as does a line without '#', which has no right text. With a single '#' the whole line
// becomes the right text.
CCustomListBox::Parsed CCustomListBox::Parse(const std::wstring &text)
{
    Parsed parsed;
    size_t first = text.find(L'#');
    if (first == std::wstring::npos) {
        parsed.label = text;
        parsed.entry = {2, L""};
        return parsed;
    }
    parsed.label = text.substr(0, first);
    wchar_t letter = first + 1 < text.size() ? text[first + 1] : L'\0';
    parsed.entry.state = letter == L'G' ? 0 : letter == L'Y' ? 1 : 2;
    size_t second = first + 1 < text.size() ? text.find(L'#', first + 1) : std::wstring::npos;
    parsed.entry.right = second == std::wstring::npos ? text : text.substr(second + 1);
    return parsed;
}

bool CCustomListBox::Create(DWORD style, const RECT &rect, CWnd *parent, UINT id, UINT red, UINT green, UINT amber)
{
    CListBox::Create(style, rect, parent, id);
    HMODULE module = AfxGetResourceHandle();
    m_red.LoadFromResource(red, L"PNG", module);
    m_green.LoadFromResource(green, L"PNG", module);
    m_amber.LoadFromResource(amber, L"PNG", module);
    // The size passed in rect is overridden; 84 must match GetHeight, which the panel uses to
    // place the headers below.
    SetWindowPos(nullptr, 0, 0, 466, 84, SWP_NOMOVE | SWP_NOZORDER);
    return true;
}

void CCustomListBox::AddItem(const wchar_t *text)
{
    Parsed parsed = Parse(text ? text : L"");
    // A known label replaces its entry and adds no row: "Files#G#1" followed by "Files#R#2" leaves
    // one red row showing 2.
    auto found = m_entries.find(parsed.label);
    if (found == m_entries.end()) {
        auto inserted = m_entries.emplace(parsed.label, parsed.entry).first;
        // Map nodes do not move when others are inserted, so the key's address stays good until
        // the entry is erased.
        SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(&inserted->first));
    } else {
        found->second = parsed.entry;
        CRect client;
        // The old right text has to be erased before the new one is drawn over it.
        GetClientRect(&client);
        client.left = client.Width() / 2;
        InvalidateRect(&client, true);
    }
    Invalidate(false);
}

void CCustomListBox::Clear()
{
    // Rows go before the map, since their item data points at its keys.
    while (GetCount() > 0)
        DeleteString(0);
    m_entries.clear();
}

void CCustomListBox::MeasureItem(LPMEASUREITEMSTRUCT measure) { measure->itemHeight = 20; }

void CCustomListBox::DrawItem(LPDRAWITEMSTRUCT draw)
{
    // An empty list that gets the focus asks for item -1, which has no data.
    if (draw->itemID == static_cast<UINT>(-1) || !draw->itemData)
        return;
    const auto *label = reinterpret_cast<const std::wstring *>(draw->itemData);
    auto found = m_entries.find(*label);
    if (found == m_entries.end())
        return;
    Gdiplus::Graphics graphics(draw->hDC);
    CRect client;
    GetClientRect(&client);
    Gdiplus::Pen border(Gdiplus::Color(255, 201, 201, 201), 1.0f);
    // The border goes round the whole client area, not round the row.
    graphics.DrawRectangle(&border, client.left, client.top, client.Width() - 1, client.Height() - 1);
    CRect item(draw->rcItem);
    int width = item.Width();
    auto font = Make_Gdiplus_Font(draw->hDC, L"Tahoma", 8.0f, Gdiplus::FontStyleBold);
    Gdiplus::SolidBrush labelBrush(Gdiplus::Color(255, 58, 58, 58));
    // In a row 450 wide the label box runs from 25 to 325 and the right box from 282 to 442; the
    // overlap gives either text some room.
    Gdiplus::RectF labelBox(static_cast<float>(item.left + 25), static_cast<float>(item.top + 8),
                            static_cast<float>(width / 3 * 2), static_cast<float>(item.Height()));
    graphics.DrawString(label->c_str(), -1, font.get(), labelBox, nullptr, &labelBrush);
    int state = found->second.state;
    SmartBitmap *bullet = state == 2 ? &m_red : state == 1 ? &m_amber : state == 0 ? &m_green : nullptr;
    // All three bullets are drawn at the red one's size, so they line up.
    if (bullet && bullet->GetBitmap())
        graphics.DrawImage(bullet->GetBitmap(), item.left + 10, item.top + 11, m_red.GetWidth(), m_red.GetHeight());
    Gdiplus::Color colour = state == 2 ? Gdiplus::Color(255, 255, 85, 0)
                                       : state == 1 ? Gdiplus::Color(255, 241, 171, 0)
                                                    : state == 0 ? Gdiplus::Color(255, 0, 138, 0) : Gdiplus::Color(255, 0, 0, 0);
    Gdiplus::SolidBrush rightBrush(colour);
    Gdiplus::StringFormat rightAligned;
    rightAligned.SetAlignment(Gdiplus::StringAlignmentFar);
    Gdiplus::RectF rightBox(static_cast<float>(width / 3 * 2 - 18), static_cast<float>(item.top + 8),
                            static_cast<float>(width / 3 + 10), static_cast<float>(item.Height()));
    graphics.DrawString(found->second.right.c_str(), -1, font.get(), rightBox, &rightAligned, &rightBrush);
    graphics.Flush();
}

LRESULT CCustomListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Swallowed before the list box sees them, so a click neither selects a row nor moves the
    // focus.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDBLCLK:
        return 0;
    case WM_VSCROLL:
        // Scrolling shifts pixels already drawn, the border among them, so everything is painted
        // afresh.
        Invalidate(true);
        break;
    default:
        break;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}
