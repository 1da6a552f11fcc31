/*
 * Ends with IDOK or IDCANCEL and keeps the stored setting in step with one check box. OnInitDialog
 * sizes the window to its background picture, places it, styles the labels and fills in the texts.
 * A click on the box and both ways of closing lead to SaveAutoCheck, which writes the setting and
 * tells the main window. Painting starts in OnEraseBkgnd, which hands this object to
 * Paint_Update_Background.
 */
#include "CPromtUpdate.h"

#include "AsFonts_Manager.h"
#include "AsLanguage_Manager.h"
#include "CWinApp.h"
#include "ControlMessages.h"
#include "Product_Settings.h"
#include "UpdateDialogPlace.h"
#include "resource.h"
#include "Text_Ids.h"

BEGIN_MESSAGE_MAP(CPromtUpdate, CDialog)
    ON_BN_CLICKED(IDC_PROMPT_AUTO_CHECK, On_Check)
END_MESSAGE_MAP()

CPromtUpdate::CPromtUpdate(AsLanguage_Manager *language, CWnd *parent)
    : CDialog(IDD_PROMPT_UPDATE, parent), m_language(language)
{
}

void CPromtUpdate::DoDataExchange(CDataExchange *exchange)
{
    DDX_Control(exchange, IDC_PROMPT_TEXT, m_label1415);
    DDX_Control(exchange, IDC_PROMPT_EXPLANATION, m_label1416);
    DDX_Control(exchange, IDC_PROMPT_ALLOW, m_label1417);
    DDX_Control(exchange, IDC_BOX_TITLE, m_title);
}

BOOL CPromtUpdate::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_title.MoveWindow(38, 9, 200, 15);
    m_title.SetTransparent(TRUE).SetTextColor(0xC8C8C8);
    HMODULE module = AfxGetResourceHandle();
    m_background.LoadFromResource(IDB_UPDATE_BACKGROUND, L"PNG", module);
    m_picture.LoadFromResource(IDB_PROMPT_PICTURE, L"PNG", module);
    HFONT font = AsFonts_Manager::Get_Instance()->Button_Font;
    for (int id : {IDCANCEL, IDOK})
        ::SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // Must come before the placing below, which centres by the current window rectangle. If the
    // picture failed to load, the size stays as it was.
    if (!m_background.IsEmpty())
        SetWindowPos(nullptr, 0, 0, m_background.GetWidth(), m_background.GetHeight(), SWP_NOMOVE | SWP_NOZORDER);
    Place_Over_Main_Window(*this);
    m_label1415.SetFontBold(TRUE).SetTransparent(TRUE).SetTextColor(0x444444).SetFontSize(10);
    m_label1416.SetTransparent(TRUE).SetTextColor(0x444444).SetFontSize(10);
    m_label1417.SetTransparent(TRUE).SetTextColor(0x444444).SetFontSize(10);
    Set_Language(0);
    struct Place {
        int id, x, y, cx, cy;
    } places[] = {{IDC_PROMPT_AUTO_CHECK, 49, 222, 15, 15}, {IDCANCEL, 270, 150, 98, 29}, {IDOK, 385, 150, 98, 29},
                  {IDC_PROMPT_TEXT, 107, 122, 400, 100},    {IDC_PROMPT_EXPLANATION, 67, 240, 400, 100},
                  {IDC_PROMPT_ALLOW, 67, 220, 400, 100}};
    for (const Place &place : places) {
        if (HWND control = ::GetDlgItem(m_hWnd, place.id))
            ::SetWindowPos(control, nullptr, place.x, place.y, place.cx, place.cy, SWP_NOZORDER);
    }
    // The box starts clear whatever is stored, and both ways of closing store its state, so
    // leaving it unticked writes 0.
    CheckDlgButton(IDC_PROMPT_AUTO_CHECK, BST_UNCHECKED);
    return TRUE;
}

void CPromtUpdate::Set_Language(int language)
{
    if (!m_language)
        return;
    const int ids[] = {IDC_PROMPT_TEXT, IDC_PROMPT_ALLOW, IDC_PROMPT_EXPLANATION};
    m_language->Set_Texts(this, language, 3, ids, true);
    // Language 0 means the current one, so the button texts are looked up under its actual number.
    int shown = language ? language : m_language->Get_Current_Language();
    SetDlgItemText(IDOK, m_language->Get_String(Text_Id::Continue, shown));
    SetDlgItemText(IDCANCEL, m_language->Get_String(Text_Id::Cancel_380, shown));
}

// Only BST_CHECKED counts, so an indeterminate box would read as not allowed.
bool CPromtUpdate::Checked() const { return IsDlgButtonChecked(IDC_PROMPT_AUTO_CHECK) == BST_CHECKED; }

// Makes the product key when it is missing, unlike WriteUpdateAutoCheck. The main window gets 1 or
// 0 as the message's WPARAM; posting does not wait for it to react.
bool CPromtUpdate::SaveAutoCheck(bool allowed)
{
    DWORD value = allowed ? 1 : 0;
    bool stored = Product_Settings::Write_Dword(Product_Settings::Update_Auto_Check, value,
                                                Product_Settings::Missing_Key::Make) == ERROR_SUCCESS;
    // the settings page shows only a choice that was stored
    if (stored) {
        if (CWnd *main = AfxGetMainWnd())
            main->PostMessage(WM_AUTO_UPDATE_CHANGED, value, 0);
    }
    return stored;
}

void CPromtUpdate::On_Check() { SaveAutoCheck(Checked()); }

void CPromtUpdate::OnOK()
{
    SaveAutoCheck(Checked());
    EndDialog(IDOK);
}

void CPromtUpdate::OnCancel()
{
    SaveAutoCheck(Checked());
    EndDialog(IDCANCEL);
}

void CPromtUpdate::DrawBackGround(Gdiplus::Graphics &graphics, unsigned, unsigned)
{
    m_background.Draw(graphics, 0, 0);
    m_picture.Draw(graphics, 47, 102);
    Gdiplus::Pen pen(Gdiplus::Color(0xFFB6B5B5), 1.0f);
    // The frame runs from (30, 200) to (510, 330), around the check box that OnInitDialog puts at
    // (49, 222) and the labels starting beside and below it; move them together.
    graphics.DrawRectangle(&pen, 30, 200, 480, 130);
}

BOOL CPromtUpdate::OnEraseBkgnd(CDC *dc)
{
    Paint_Update_Background(*this, *this, dc);
    // Drawn after the background, which would otherwise cover it. The icon is loaded without
    // LR_SHARED, so each paint has to destroy its own copy.
    if (HICON icon = static_cast<HICON>(
            ::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, 16, 16, 0))) {
        ::DrawIconEx(dc->m_hDC, 15, 8, icon, 16, 16, 0, nullptr, DI_NORMAL);
        ::DestroyIcon(icon);
    }
    return TRUE;
}

LRESULT CPromtUpdate::OnNcHitTest(CPoint point)
{
    LRESULT hit = CDialog::OnNcHitTest(point);
    // Reporting the client area as caption lets the user drag the window by its surface.
    return hit == HTCLIENT ? HTCAPTION : hit;
}
