/*
 * Stacks three headers, each with its own list, and shows at most one list at a time. A click on a
 * header arrives as WM_ARROW_TOGGLE, and Apply_Layout then moves the headers, closes the others
 * and shows or hides the lists by the positions from Layout_Of. OpenSection does the same from
 * code, and Set_Language reloads the header pictures and then opens the current section. The
 * language manager may be null; when there is one, the panel listens to it from OnCreate until its
 * destructor.
 */
#include "ScanPointsReport.h"

#include "AsLanguage_Manager.h"
#include "CPaintDC.h"
#include "ControlMessages.h"

namespace {
// background and hover background of headers 1, 2, 3 per language value
const UINT Header_Images[5][6] = {
    {1626, 1625, 1624, 1623, 1622, 1621}, {1626, 1625, 1624, 1623, 1622, 1621}, {1647, 1646, 1645, 1644, 1643, 1642},
    {1674, 1673, 1672, 1671, 1670, 1669}, {1680, 1679, 1678, 1677, 1676, 1675},
};
const UINT Open_Arrow = 1627, Closed_Arrow = 1628, Badge = 1632;
}

ScanPointsReport::ScanPointsReport(AsLanguage_Manager *language) : m_language(language) {}

ScanPointsReport::~ScanPointsReport()
{
    // the manager outlives the panel; it must not call a panel that is gone
    if (m_listening && m_language)
        m_language->Remove_Listener(this);
}

// Gives the y of each header and of the open list, with gaps of a pixel or two. With h 30 and l
// 84, section 1 puts its list at 31 and the headers at 0, 116 and 148; section 2 has headers at 0,
// 32 and 148 and its list at 63. A list_y of -1 means that no list is open.
ScanPointsReport::Layout ScanPointsReport::Layout_Of(int open, int h, int l)
{
    switch (open) {
    case 1:
        return {{0, h + l + 2, 2 * h + l + 4}, h + 1};
    case 2:
        return {{0, h + 2, 2 * h + l + 4}, 2 * h + 3};
    case 3:
        return {{0, h + 2, 2 * h + 4}, 3 * h + 5};
    default:
        return {{0, h + 2, 2 * h + 4}, -1};
    }
}

int ScanPointsReport::OnCreate(LPCREATESTRUCTW create)
{
    int result = CWnd::OnCreate(create);
    if (result == -1)
        return -1;
    InteractiveArrow *headers[] = {&m_header1, &m_header2, &m_header3};
    for (int i = 0; i < 3; ++i) {
        // The rectangle is provisional: LoadImages sets the size and Apply_Layout the place. The
        // ids 1 to 3 come back in WM_ARROW_TOGGLE as section numbers.
        headers[i]->Create(L"BUTTON", L"", WS_CHILD | WS_VISIBLE, CRect(0, 200, 200, 300), this, static_cast<UINT>(i + 1));
        headers[i]->LoadImages(Open_Arrow, Closed_Arrow, Header_Images[1][i * 2], Header_Images[1][i * 2 + 1], Badge);
    }
    CCustomListBox *lists[] = {&m_list3, &m_list2, &m_list1};
    for (int i = 0; i < 3; ++i)
        lists[i]->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_OWNERDRAWVARIABLE | LBS_MULTIPLESEL | LBS_SORT,
                         CRect(0, 200, 200, 300), this, static_cast<UINT>(10 + i), 1631, 1630, 598);
    GetClientRect(&m_rect);
    SetWindowPos(nullptr, 0, 0, m_header3.GetWidth(), m_rect.Height(), SWP_NOMOVE | SWP_NOZORDER);
    // Read again after the resize, since OnPaint fills m_rect with the gradient.
    GetClientRect(&m_rect);
    m_current = 3;
    Apply_Layout(0);
    m_header1.Invalidate(true);
    m_header2.Invalidate(true);
    if (m_language) {
        m_language->Add_Listener(this);
        m_listening = true;
        Set_Language(m_language->Get_Current_Language());
    } else {
        OpenSection(m_current);
    }
    return 0;
}

void ScanPointsReport::Apply_Layout(int open)
{
    // Both heights must be known by now, so LoadImages has to run on the headers first.
    int h = m_header1.GetHeight(), l = m_list1.GetHeight();
    Layout layout = Layout_Of(open, h, l);
    InteractiveArrow *headers[] = {&m_header1, &m_header2, &m_header3};
    CCustomListBox *lists[] = {&m_list1, &m_list2, &m_list3};
    for (int i = 0; i < 3; ++i) {
        headers[i]->SetWindowPos(nullptr, 0, layout.header[i], 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        // Closes the other headers but does not open the chosen one: OpenSection or the click has
        // already done that. With open 0 the arrows are left alone.
        if (open >= 1 && open <= 3 && i + 1 != open)
            headers[i]->SetClosed(true);
        bool shown = i + 1 == open;
        if (shown)
            lists[i]->SetWindowPos(nullptr, 0, layout.list_y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        lists[i]->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    }
}

void ScanPointsReport::OpenSection(int section)
{
    // A number outside 1 to 3 is remembered but leaves the layout as it is.
    m_current = section;
    if (section >= 1 && section <= 3) {
        InteractiveArrow *headers[] = {&m_header1, &m_header2, &m_header3};
        headers[section - 1]->SetClosed(false);
        Apply_Layout(section);
    }
    m_header1.Invalidate(true);
    m_header2.Invalidate(true);
}

// Skips a line already added to any of the lists, as they share m_added. The whole line is
// compared, so the same label with a new state or text passes and updates its row in AddItem.
void ScanPointsReport::Add_Line(CCustomListBox &list, const wchar_t *text)
{
    std::wstring line = text ? text : L"";
    if (!m_added.insert(line).second)
        return;
    list.AddItem(line.c_str());
}

void ScanPointsReport::ResetCounts()
{
    SetSection1Count(0);
    SetSection2Count(0);
    SetSection3Count(0);
}

void ScanPointsReport::Clear()
{
    m_list1.Clear();
    m_list2.Clear();
    m_list3.Clear();
    // Must be emptied with the lists, or the same lines would be refused in the next run.
    m_added.clear();
}

void ScanPointsReport::Set_Language(int language)
{
    // Other values keep the pictures already loaded.
    if (language >= 0 && language <= 4) {
        InteractiveArrow *headers[] = {&m_header1, &m_header2, &m_header3};
        for (int i = 0; i < 3; ++i)
            headers[i]->LoadImages(Open_Arrow, Closed_Arrow, Header_Images[language][i * 2],
                                   Header_Images[language][i * 2 + 1], Badge);
    }
    // LoadImages moves each header to 0, 0, so the layout has to be applied again.
    OpenSection(m_current);
}

void ScanPointsReport::OnPaint()
{
    CPaintDC dc(this);
    // Vertex colours have 16 bits per channel, hence the shift; the fill runs from a light grey at
    // the top to near white at the bottom.
    TRIVERTEX vertices[2] = {{m_rect.left, m_rect.top, 228 << 8, 227 << 8, 227 << 8, 0},
                             {m_rect.right, m_rect.bottom, 253 << 8, 253 << 8, 252 << 8, 0}};
    GRADIENT_RECT rect = {0, 1};
    ::GradientFill(dc.m_hDC, vertices, 2, &rect, 1, GRADIENT_FILL_RECT_V);
}

LRESULT ScanPointsReport::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ARROW_TOGGLE) {
        int id = static_cast<int>(wParam);
        if (id >= 1 && id <= 3) {
            m_current = id;
            InteractiveArrow *headers[] = {&m_header1, &m_header2, &m_header3};
            // The header has flipped itself by now: closed means this click shut it, so all lists
            // are hidden; otherwise its section opens.
            Apply_Layout(headers[id - 1]->IsClosed() ? 0 : id);
        }
        m_header1.Invalidate(true);
        m_header2.Invalidate(true);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
