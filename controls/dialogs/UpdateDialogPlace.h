#pragma once
// Where the update dialogs go: centred on the main window, also while the main window is
// still hidden; the screen's middle when there is none.

#include "CWnd.h"

void Place_Over_Main_Window(CWnd &dialog);
// the back-buffer paint of the update dialogs, then the program icon
void Paint_Update_Background(CWnd &dialog, class CBackGroundDraw &background, CDC *dc);
