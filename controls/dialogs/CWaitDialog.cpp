/*
 * Blocks a parent window while a long step runs, without a modal loop of its own. Create makes the
 * window, SetText may come before or after that, and showing or hiding it drives OnShowWindow,
 * which disables or enables the parent. m_disabledParent remembers a parent still held disabled,
 * so that OnDestroy can release it. Picture, icon and texts are all painted in OnEraseBkgnd.
 */
#include "CWaitDialog.h"

#include "AsFonts_Manager.h"
#include "CWinApp.h"
#include "Dialog_Place.h"
#include "resource.h"

CWaitDialog::CWaitDialog(CWnd *parent) : CDialog(IDD_WAIT_BOX, parent) {}

CWaitDialog::~CWaitDialog()
{
    // Destroyed here, while the object is still a CWaitDialog, so that its own OnDestroy can run
    // and enable the parent; in the base destructor the override would no longer be reached.
    if (IsWindow())
        DestroyWindow();
}

bool CWaitDialog::Create(CWnd *parent)
{
    // A null parent keeps the one given to the constructor.
    if (parent)
        m_pParentWnd = parent;
    return CDialog::Create(IDD_WAIT_BOX, m_pParentWnd);
}

void CWaitDialog::SetText(const wchar_t *caption, const wchar_t *message)
{
    m_caption = caption;
    m_message = message;
    if (IsWindow())
        Invalidate(true);
}

// Checks the parent's window, not its CWnd object, which must outlive this box.
CWnd *CWaitDialog::Parent_Window() const
{
    return m_pParentWnd && m_pParentWnd->IsWindow() ? m_pParentWnd : nullptr;
}

BOOL CWaitDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_background.LoadFromResource(IDB_BOX_BACKGROUND, L"PNG", AfxGetResourceHandle()))
        SetWindowPos(nullptr, 0, 0, m_background.GetWidth(), m_background.GetHeight(), SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

void CWaitDialog::OnShowWindow(BOOL show, UINT status)
{
    CDialog::OnShowWindow(show, status);
    CWnd *parent = Parent_Window();
    if (!parent)
        return;
    if (show) {
        // Centred at each showing, so the box follows a parent that has moved since.
        Dialog_Place::Centre_On_Owner(m_hWnd, parent->m_hWnd);
        parent->EnableWindow(false);
        m_disabledParent = true;
    } else {
        // This message arrives before the box disappears, so the parent can already take the
        // activation when it does.
        parent->EnableWindow(true);
        m_disabledParent = false;
    }
}

void CWaitDialog::OnDestroy()
{
    // a box destroyed while shown never leaves its parent disabled
    if (m_disabledParent) {
        if (CWnd *parent = Parent_Window())
            parent->EnableWindow(true);
        m_disabledParent = false;
    }
    CDialog::OnDestroy();
}

BOOL CWaitDialog::OnEraseBkgnd(CDC *dc)
{
    m_background.Draw(0, 0, dc);
    HMODULE module = AfxGetResourceHandle();
    if (HICON icon = static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, 16, 16, 0))) {
        ::DrawIconEx(dc->m_hDC, 15, 8, icon, 16, 16, 0, nullptr, DI_NORMAL);
        ::DestroyIcon(icon);
    }
    int oldMode = dc->SetBkMode(TRANSPARENT);
    COLORREF oldColour = dc->GetTextColor();
    HGDIOBJ oldFont = nullptr;
    for (const Painted_Text &painted : Painted_Texts()) {
        HGDIOBJ previous = dc->SelectObject(painted.font);
        // Only the first call returns the font the DC came with; later ones return the font of the
        // text before.
        if (!oldFont)
            oldFont = previous;
        dc->SetTextColor(painted.colour);
        CRect box(painted.box);
        dc->DrawText(painted.text, &box, painted.format);
    }
    dc->SetTextColor(oldColour);
    if (oldFont)
        dc->SelectObject(oldFont);
    dc->SetBkMode(oldMode);
    return TRUE;
}

std::vector<CWaitDialog::Painted_Text> CWaitDialog::Painted_Texts() const
{
    // The font belongs to AsFonts_Manager; whoever takes this list must not delete it.
    HGDIOBJ font = AsFonts_Manager::Get_Instance()->Caption_Font;
    // the texts are the program's own: an '&' in them is shown, never taken as a mnemonic; a
    // long message wraps within its rectangle
    return {{m_caption, {38, 10, 220, 25}, DT_LEFT | DT_TOP | DT_NOPREFIX, font, 0xC8C8C8},
            {m_message, {30, 90, 250, 150}, DT_VCENTER | DT_WORDBREAK | DT_NOPREFIX, font, 0x323232}};
}

LRESULT CWaitDialog::OnNcHitTest(CPoint point)
{
    LRESULT hit = CDialog::OnNcHitTest(point);
    return hit == HTCLIENT ? HTCAPTION : hit;
}
