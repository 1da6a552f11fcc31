#include "UpdateDialogPlace.h"

#include "CBackGroundDraw.h"
#include "CWinApp.h"
#include "resource.h"

void Place_Over_Main_Window(CWnd &dialog)
{
    CWnd *main = AfxGetMainWnd();
    if (main && main->IsWindow() && main->m_hWnd != dialog.m_hWnd) {
        CRect place;
        main->GetWindowRect(&place);
        dialog.SetWindowPos(nullptr, place.left + 128, place.top + 117, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    } else {
        dialog.CenterWindow();
    }
}

void Paint_Update_Background(CWnd &dialog, CBackGroundDraw &background, CDC *dc)
{
    background.EraseBackGround(dialog.m_hWnd, dc->m_hDC);
}
