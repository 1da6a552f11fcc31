/*
 * Runs a modal message box whose height follows its text. The constructors normalise the line
 * ends; OnInitDialog then sizes the window to its background picture, lets Lay_Out_Message break
 * and measure the text, move the buttons and stretch the window, and only then places it.
 * OnEraseBkgnd paints everything but the controls, using the band height the layout stored. The
 * answer is either a system message box code or, for a box built with a caption and mode, 1 or 0.
 */
#include "CMessageBox.h"

#include "AsLanguage_Manager.h"
#include "CWinApp.h"
#include "Dialog_Place.h"
#include "GdiplusFont.h"
#include "resource.h"
#include "Text_Ids.h"

#include <algorithm>

// The close button shares the handler of the No button, so both give the same answer.
BEGIN_MESSAGE_MAP(CMessageBox, CDialog)
    ON_BN_CLICKED(IDC_BOX_YES, On_Yes)
    ON_BN_CLICKED(IDC_BOX_NO, On_No)
    ON_BN_CLICKED(IDC_BOX_CLOSE, On_No)
END_MESSAGE_MAP()

CMessageBox::CMessageBox(AsLanguage_Manager *language, const wchar_t *caption, const wchar_t *message, int mode,
                         CWnd *parent)
    : CDialog(IDD_MESSAGE_BOX, parent), m_mode(mode), m_caption(caption), m_message(Drawn_Text(message)),
      m_language(language), m_type(MB_YESNO)
{
}

// Takes the flags of a system message box. Only the question icon selects mode 1, which draws the
// box's own picture; other icons are looked up when painting.
CMessageBox::CMessageBox(const AsLanguage_Manager *language, const wchar_t *message, UINT type, CWnd *parent)
    : CDialog(IDD_MESSAGE_BOX, parent), m_mode((type & MB_ICONMASK) == MB_ICONQUESTION ? 1 : 0),
      m_message(Drawn_Text(message)), m_language(language), m_as_message(true), m_type(type)
{
}

CString CMessageBox::Drawn_Text(const wchar_t *message)
{
    // GDI+ draws a carriage return as a glyph of its own; the line feed alone breaks the line
    CString text(message ? message : L"");
    // The pairs go first: replacing single carriage returns before them would turn each pair into
    // two line breaks.
    text.Replace(L"\r\n", L"\n");
    text.Replace(L'\r', L'\n');
    return text;
}

CMessageBox::~CMessageBox() = default;

// A null text becomes an empty one, and a handle that is no longer a window means no owner. A
// negative result from DoModal, which means the box could not be run, is returned as 0.
int CMessageBox::Show(HWND owner, const AsLanguage_Manager *language, const wchar_t *text, UINT type)
{
    CMessageBox box(language, text ? text : L"", type, owner && ::IsWindow(owner) ? CWnd::FromHandle(owner) : nullptr);
    INT_PTR answer = box.DoModal();
    return answer < 0 ? 0 : static_cast<int>(answer);
}

// Like Show, but the given window only serves as the place to centre on and is not passed as the
// parent.
int CMessageBox::Show_Over(HWND over, const AsLanguage_Manager *language, const wchar_t *text, UINT type)
{
    CMessageBox box(language, text ? text : L"", type, nullptr);
    box.m_over = over && ::IsWindow(over) ? over : nullptr;
    INT_PTR answer = box.DoModal();
    return answer < 0 ? 0 : static_cast<int>(answer);
}

void CMessageBox::DoDataExchange(CDataExchange *exchange)
{
    DDX_Control(exchange, IDC_BOX_CLOSE, m_close);
    DDX_Control(exchange, IDC_BOX_TITLE, m_title);
}

BOOL CMessageBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_language) {
        SetDlgItemText(IDC_BOX_YES, m_language->Get_String(Text_Id::Yes));
        SetDlgItemText(IDC_BOX_NO, m_language->Get_String(Text_Id::No));
    }
    m_close.SetImages(IDB_CLOSE_NORMAL, IDB_CLOSE_HOVER, IDB_CLOSE_PRESSED);
    m_close.MoveWindow(234, 1, 44, 18);
    if (CWnd *yes = GetDlgItem(IDC_BOX_YES))
        yes->SetWindowPos(nullptr, 55, 130, 75, 23, SWP_NOZORDER);
    if (CWnd *no = GetDlgItem(IDC_BOX_NO))
        no->SetWindowPos(nullptr, 150, 130, 75, 23, SWP_NOZORDER);
    if (m_background.IsEmpty())
        m_background.LoadFromResource(IDB_BOX_BACKGROUND, L"PNG", AfxGetResourceHandle());
    // If the picture cannot be loaded, the box still gets a usable size.
    const int width = m_background.IsEmpty() ? 282 : m_background.GetWidth();
    const int height = m_background.IsEmpty() ? 187 : m_background.GetHeight();
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // every box, a question as much as a message, is as tall as its text needs
    Lay_Out_Message();
    // Comes after the layout because centring needs the final height.
    Place_On_Owner();
    // the title it draws is the one the system lists it by as well
    CString title;
    m_title.GetWindowText(title);
    SetWindowText(title);
    m_title.MoveWindow(38, 9, 200, 15);
    m_title.SetTransparent(TRUE);
    m_title.SetTextColor(0xC8C8C8);
    return TRUE;
}

// Rewrites m_message with its line breaks and sets m_band_height, both of which the painting uses
// later, so it must run before the first paint that is to show the text properly.
void CMessageBox::Lay_Out_Message()
{
    const UINT buttons = m_type & MB_TYPEMASK;
    const bool one_button = buttons == MB_OK;
    // There are only two buttons, so the Yes button also serves as OK, and the No button as
    // Cancel.
    if (buttons == MB_OK || buttons == MB_OKCANCEL)
        SetDlgItemText(IDC_BOX_YES, L"OK");
    if (buttons == MB_OKCANCEL && m_language)
        SetDlgItemText(IDC_BOX_NO, m_language->Get_String(Text_Id::Cancel_380));
    CRect client;
    GetClientRect(&client);
    // the band grows with the text; the box grows with the band
    HDC dc = ::GetDC(m_hWnd);
    if (dc) {
        Gdiplus::Graphics graphics(dc);
        // measured as painted: another hint breaks the lines elsewhere
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
        auto font = Make_Gdiplus_Font(dc, L"Tahoma", 9.0f, Gdiplus::FontStyleBold);
        Gdiplus::StringFormat format;
        format.SetAlignment(Gdiplus::StringAlignmentCenter);
        Gdiplus::RectF room = Message_Band(client.Width()), needed;
        // The band is only 25 high by default; measuring in a very tall one keeps long texts from
        // being cut off in the result.
        room.Height = 4000.0f;
        auto width_of = [&](const CString &piece) {
            Gdiplus::RectF one;
            graphics.MeasureString(piece, piece.GetLength(), font.get(), Gdiplus::PointF(0.0f, 0.0f), &format, &one);
            return one.Width;
        };
        // a little short of the band: the drawing's own wrap never gets the last pixel
        m_message = Break_At_Separators(m_message, width_of, room.Width - 2.0f);
        graphics.MeasureString(m_message, m_message.GetLength(), font.get(), room, &format, &needed);
        // Rounds up and adds two pixels, with 25 as the least: a measured 43.2 becomes 44 + 2 =
        // 46.
        m_band_height = std::max(25, static_cast<int>(needed.Height + 0.999f) + 2);
        ::ReleaseDC(m_hWnd, dc);
    }
    // The band starts at 95, so a band of 25 puts the buttons at 130, where OnInitDialog placed
    // them, and one of 46 puts them at 151.
    const int buttons_top = static_cast<int>(Message_Band(client.Width()).Y) + m_band_height + 10;
    if (CWnd *yes = GetDlgItem(IDC_BOX_YES))
        yes->SetWindowPos(nullptr, one_button ? (client.Width() - 75) / 2 : 55, buttons_top, 75, 23, SWP_NOZORDER);
    if (CWnd *no = GetDlgItem(IDC_BOX_NO)) {
        no->SetWindowPos(nullptr, 150, buttons_top, 75, 23, SWP_NOZORDER);
        no->ShowWindow(one_button ? SW_HIDE : SW_SHOW);
    }
    CRect window;
    GetWindowRect(&window);
    // Leaves 34 below the buttons and adds the window's non-client height. Buttons at 130 need 130
    // + 23 + 34 = 187 of client height. The box only ever grows here.
    const int height = std::max(window.Height(), buttons_top + 23 + 34 + (window.Height() - client.Height()));
    SetWindowPos(nullptr, 0, 0, window.Width(), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Breaks a word wider than the line after a slash or backslash, where normal wrapping finds no
// good place. If "C:\Temp\" fits but "C:\Temp\file.txt" does not, the line ends after the second
// backslash. A single part wider than the line is kept whole. width_of is passed in, so the method
// needs no device context of its own.
CString CMessageBox::Break_At_Separators(const CString &text, const std::function<float(const CString &)> &width_of,
                                        float line_width)
{
    CString broken;
    const int length = text.GetLength();
    for (int at = 0; at < length;) {
        // the spaces and line ends between words as they are
        int end = at;
        while (end < length && text[end] != L' ' && text[end] != L'\n')
            ++end;
        const CString word = text.Mid(at, end - at);
        if (word.IsEmpty() || width_of(word) <= line_width) {
            broken += word;
        } else {
            CString line;
            int part_start = 0;
            // Runs one step past the last character so that the part after the last separator is
            // handled too.
            for (int i = 0; i <= word.GetLength(); ++i) {
                if (i < word.GetLength() && word[i] != L'\\' && word[i] != L'/')
                    continue;
                const int part_end = i < word.GetLength() ? i + 1 : i;
                const CString part = word.Mid(part_start, part_end - part_start);
                part_start = part_end;
                if (!line.IsEmpty() && width_of(line + part) > line_width) {
                    broken += line + L"\n";
                    line.Empty();
                }
                line += part;
            }
            broken += line;
        }
        while (end < length && (text[end] == L' ' || text[end] == L'\n'))
            broken += text[end++];
        at = end;
    }
    return broken;
}

void CMessageBox::Place_On_Owner()
{
    if (m_over && ::IsWindow(m_over))
        Dialog_Place::Centre_On(m_hWnd, m_over);
    else
        Dialog_Place::Centre_On_Owner(m_hWnd, GetSafeOwner(m_pParentWnd));
}

// Maps the two buttons to the codes of the box type. Yes/No/Cancel has no third button here and
// gives only IDYES or IDNO; types not listed give IDOK.
int CMessageBox::Answer(bool first_button) const
{
    switch (m_type & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return first_button ? IDYES : IDNO;
    case MB_OKCANCEL:
        return first_button ? IDOK : IDCANCEL;
    default:
        return IDOK;
    }
}

// Shared by measuring and painting so that both use the same width: a client width of 282 leaves
// 242 for the text. The callers replace the height.
Gdiplus::RectF CMessageBox::Message_Band(int client_width)
{
    return Gdiplus::RectF(20.0f, 95.0f, static_cast<float>(client_width - 40), 25.0f);
}

void CMessageBox::Draw_Background(CDC *dc, const CRect &client)
{
    Gdiplus::Bitmap *picture = m_background.GetBitmap();
    const int height = m_background.GetHeight();
    if (!picture || client.Height() <= height) {
        m_background.Draw(0, 0, dc);
        return;
    }
    // a taller box: the picture's top and bottom as they are, its body row drawn out between
    const int bottom = 40, top = height - bottom;
    Gdiplus::Graphics graphics(dc->m_hDC);
    const int width = m_background.GetWidth();
    graphics.DrawImage(picture, 0, 0, 0, 0, width, top, Gdiplus::UnitPixel);
    // row by row at its own scale: a stretched row would be filtered into its neighbours
    for (int y = top; y < client.Height() - bottom; ++y)
        graphics.DrawImage(picture, 0, y, 0, top - 1, width, 1, Gdiplus::UnitPixel);
    graphics.DrawImage(picture, 0, client.Height() - bottom, 0, top, width, bottom, Gdiplus::UnitPixel);
}

BOOL CMessageBox::OnEraseBkgnd(CDC *dc)
{
    HMODULE module = AfxGetResourceHandle();
    // the box keeps the size its text gave it at the start
    if (m_background.IsEmpty())
        m_background.LoadFromResource(IDB_BOX_BACKGROUND, L"PNG", module);
    if (m_picture.IsEmpty())
        m_picture.LoadFromResource(IDB_BOX_PICTURE, L"PNG", module);
    CRect client;
    GetClientRect(&client);
    Draw_Background(dc, client);
    if (HICON icon = static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, 16, 16, 0))) {
        ::DrawIconEx(dc->m_hDC, 15, 8, icon, 16, 16, 0, nullptr, DI_NORMAL);
        ::DestroyIcon(icon);
    }
    if (m_mode == 1) {
        m_picture.Draw(120, 57, dc);
    } else if (m_as_message) {
        const UINT kind = m_type & MB_ICONMASK;
        // the system's warning, error and information marks
        const WORD mark = kind == MB_ICONWARNING ? 32515 : kind == MB_ICONERROR ? 32513 : kind == MB_ICONINFORMATION ? 32516 : 0;
        // LoadIcon returns a shared system icon, so unlike the one from LoadImage above it must
        // not be destroyed.
        if (HICON icon = mark ? ::LoadIconW(nullptr, MAKEINTRESOURCEW(mark)) : nullptr)
            ::DrawIconEx(dc->m_hDC, (client.Width() - 32) / 2, 58, icon, 32, 32, 0, nullptr, DI_NORMAL);
    }

    Gdiplus::Graphics graphics(dc->m_hDC);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    auto font = Make_Gdiplus_Font(dc->m_hDC, L"Tahoma", 9.0f, Gdiplus::FontStyleBold);
    Gdiplus::SolidBrush brush(Gdiplus::Color(0xFF646464));
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    Gdiplus::RectF band = Message_Band(client.Width());
    band.Height = static_cast<float>(m_band_height);
    // Keeps the text inside its band and off the buttons below.
    graphics.SetClip(band);
    graphics.DrawString(m_message, m_message.GetLength(), font.get(), band, &format, &brush);
    return TRUE;
}

LRESULT CMessageBox::OnNcHitTest(CPoint point)
{
    LRESULT hit = CDialog::OnNcHitTest(point);
    return hit == HTCLIENT ? HTCAPTION : hit;
}

// Enter ends only a box with the one button OK
void CMessageBox::OnOK()
{
    if (m_as_message && (m_type & MB_TYPEMASK) == MB_OK)
        EndDialog(IDOK);
}

// With a single OK button, cancelling counts as OK. Otherwise it gives the second button's answer,
// IDNO or IDCANCEL, and 0 for a box built with a caption and mode.
void CMessageBox::OnCancel() { EndDialog(m_as_message ? Answer((m_type & MB_TYPEMASK) == MB_OK) : 0); }

void CMessageBox::On_Yes() { EndDialog(m_as_message ? Answer(true) : 1); }

void CMessageBox::On_No() { EndDialog(m_as_message ? Answer((m_type & MB_TYPEMASK) == MB_OK) : 0); }
