#include "CMessageBox.h"

#include "AsLanguage_Manager.h"
#include "CWinApp.h"
#include "GdiplusFont.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CMessageBox, CDialog)
    ON_BN_CLICKED(IDC_BOX_YES, On_Yes)
    ON_BN_CLICKED(IDC_BOX_NO, On_No)
    ON_BN_CLICKED(IDC_BOX_CLOSE, On_No)
END_MESSAGE_MAP()

CMessageBox::CMessageBox(AsLanguage_Manager *language, const wchar_t *caption, const wchar_t *message, int mode,
                         CWnd *parent)
    : CDialog(IDD_MESSAGE_BOX, parent), m_mode(mode), m_caption(caption), m_message(message), m_language(language)
{
}

CMessageBox::~CMessageBox() = default;

void CMessageBox::DoDataExchange(CDataExchange *exchange)
{
    DDX_Control(exchange, IDC_BOX_CLOSE, m_close);
    DDX_Control(exchange, IDC_BOX_TITLE, m_title);
}

BOOL CMessageBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_language) {
        SetDlgItemText(IDC_BOX_YES, m_language->Get_String(15));
        SetDlgItemText(IDC_BOX_NO, m_language->Get_String(16));
    }
    m_close.SetImages(IDB_CLOSE_NORMAL, IDB_CLOSE_HOVER, IDB_CLOSE_PRESSED);
    m_close.MoveWindow(234, 1, 44, 18);
    if (CWnd *yes = GetDlgItem(IDC_BOX_YES))
        yes->SetWindowPos(nullptr, 55, 130, 75, 23, SWP_NOZORDER);
    if (CWnd *no = GetDlgItem(IDC_BOX_NO))
        no->SetWindowPos(nullptr, 150, 130, 75, 23, SWP_NOZORDER);

    // with no parent the box goes where the main window is, or the screen's middle
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : GetSafeOwner(nullptr);
    if (owner && ::IsWindow(owner)) {
        RECT parent;
        ::GetClientRect(owner, &parent);
        ::MapWindowPoints(owner, nullptr, reinterpret_cast<POINT *>(&parent), 2);
        MoveWindow(parent.left + 250, parent.top / 2 + 303, 146, 279);
    } else {
        MoveWindow(0, 0, 282, 187);
        CenterWindow();
    }
    m_title.MoveWindow(38, 9, 200, 15);
    m_title.SetTransparent(TRUE);
    m_title.SetTextColor(0xC8C8C8);
    return TRUE;
}

Gdiplus::RectF CMessageBox::Message_Band(int client_width)
{
    return Gdiplus::RectF(20.0f, 95.0f, static_cast<float>(client_width - 40), 25.0f);
}

BOOL CMessageBox::OnEraseBkgnd(CDC *dc)
{
    HMODULE module = AfxGetResourceHandle();
    if (m_background.IsEmpty() && m_background.LoadFromResource(IDB_BOX_BACKGROUND, L"PNG", module))
        SetWindowPos(nullptr, 0, 0, m_background.GetWidth(), m_background.GetHeight(), SWP_NOMOVE | SWP_NOZORDER);
    if (m_picture.IsEmpty())
        m_picture.LoadFromResource(IDB_BOX_PICTURE, L"PNG", module);
    m_background.Draw(0, 0, dc);
    if (HICON icon = static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, 16, 16, 0))) {
        ::DrawIconEx(dc->m_hDC, 15, 8, icon, 16, 16, 0, nullptr, DI_NORMAL);
        ::DestroyIcon(icon);
    }
    if (m_mode == 1)
        m_picture.Draw(120, 57, dc);

    CRect client;
    GetClientRect(&client);
    Gdiplus::Graphics graphics(dc->m_hDC);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    auto font = Make_Gdiplus_Font(dc->m_hDC, L"Tahoma", 9.0f, Gdiplus::FontStyleBold);
    Gdiplus::SolidBrush brush(Gdiplus::Color(0xFF646464));
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    Gdiplus::RectF band = Message_Band(client.Width());
    graphics.SetClip(band);
    graphics.DrawString(m_message, m_message.GetLength(), font.get(), band, &format, &brush);
    return TRUE;
}

LRESULT CMessageBox::OnNcHitTest(CPoint point)
{
    LRESULT hit = CDialog::OnNcHitTest(point);
    return hit == HTCLIENT ? HTCAPTION : hit;
}

void CMessageBox::OnOK() {}

void CMessageBox::OnCancel() { EndDialog(0); }

void CMessageBox::On_Yes() { EndDialog(1); }

void CMessageBox::On_No() { EndDialog(0); }
