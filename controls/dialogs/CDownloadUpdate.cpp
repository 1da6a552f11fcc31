/*
 * Shows a notice with two texts and two buttons over a drawn background. OnInitDialog loads the
 * pictures, fits the window to the background, places it and then fills in the texts.
 * DrawBackGround draws the two loaded pictures at fixed positions.
 */
#include "CDownloadUpdate.h"

#include "AsFonts_Manager.h"
#include "AsLanguage_Manager.h"
#include "CWinApp.h"
#include "UpdateDialogPlace.h"
#include "resource.h"
#include "Text_Ids.h"

CDownloadUpdate::CDownloadUpdate(AsLanguage_Manager *language, CWnd *parent)
    : CDialog(IDD_DOWNLOAD_UPDATE, parent), m_language(language)
{
}

void CDownloadUpdate::DoDataExchange(CDataExchange *exchange)
{
    DDX_Control(exchange, IDC_DOWNLOAD_TEXT, m_label1418);
    DDX_Control(exchange, IDC_DOWNLOAD_NOTE, m_label1419);
}

BOOL CDownloadUpdate::OnInitDialog()
{
    CDialog::OnInitDialog();
    HMODULE module = AfxGetResourceHandle();
    m_background.LoadFromResource(IDB_UPDATE_BACKGROUND, L"PNG", module);
    m_picture.LoadFromResource(IDB_DOWNLOAD_PICTURE, L"PNG", module);
    // Sized before it is placed, so that the placing sees the final size. If the picture fails to
    // load, the template's size stays.
    if (!m_background.IsEmpty())
        SetWindowPos(nullptr, 0, 0, m_background.GetWidth(), m_background.GetHeight(), SWP_NOMOVE | SWP_NOZORDER);
    Place_Over_Main_Window(*this);
    m_label1419.SetTransparent(TRUE).SetFontSize(10);
    m_label1418.SetTransparent(TRUE).SetTextColor(0x444444).SetFontSize(10).SetFontBold(TRUE);
    HFONT font = AsFonts_Manager::Get_Instance()->Button_Font;
    for (int id : {IDCANCEL, IDOK})
        ::SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    Set_Language(0);
    return TRUE;
}

void CDownloadUpdate::Set_Language(int language)
{
    // Without a language manager the template's own texts stay.
    if (!m_language)
        return;
    const int ids[] = {IDC_DOWNLOAD_TEXT, IDC_DOWNLOAD_NOTE};
    m_language->Set_Texts(this, language, 2, ids, true);
    // Language 0, which OnInitDialog passes, stands for the current one.
    int shown = language ? language : m_language->Get_Current_Language();
    SetDlgItemText(IDOK, m_language->Get_String(Text_Id::Download, shown));
    SetDlgItemText(IDCANCEL, m_language->Get_String(Text_Id::Cancel_380, shown));
}

void CDownloadUpdate::DrawBackGround(Gdiplus::Graphics &graphics, unsigned, unsigned)
{
    m_background.Draw(graphics, 0, 0);
    m_picture.Draw(graphics, 40, 135);
}

BOOL CDownloadUpdate::OnEraseBkgnd(CDC *dc)
{
    Paint_Update_Background(*this, *this, dc);
    return TRUE;
}

LRESULT CDownloadUpdate::OnNcHitTest(CPoint point)
{
    // Reporting the client area as caption lets the user drag the window by it; the buttons are
    // windows of their own and still get their clicks.
    LRESULT hit = CDialog::OnNcHitTest(point);
    return hit == HTCLIENT ? HTCAPTION : hit;
}
