/*
 * Passes true for hidden_counts, so a dialog opened before the main window is visible still
 * centres on it.
 */
#include "UpdateDialogPlace.h"

#include "CBackGroundDraw.h"
#include "Dialog_Place.h"
#include "resource.h"

void Place_Over_Main_Window(CWnd &dialog)
{
    Dialog_Place::Centre_On(dialog.m_hWnd, Dialog_Place::Owner_Of(dialog.m_hWnd), true);
}

void Paint_Update_Background(CWnd &dialog, CBackGroundDraw &background, CDC *dc)
{
    background.EraseBackGround(dialog.m_hWnd, dc->m_hDC);
}
