/*
 * Loads the frame's four pictures and draws them at fixed places, later ones over earlier ones.
 */
#include "CPageFrame.h"

#include "resource.h"

void CPageFrame::Load(HMODULE module)
{
    picture.LoadFromResource(IDB_PAGE_FRAME, L"PNG", module);
    left_edge.LoadFromResource(IDB_PAGE_EDGE_LEFT, L"PNG", module);
    texture.LoadFromResource(IDB_PAGE_PANEL_STRIP, L"PNG", module);
    right_edge.LoadFromResource(IDB_PAGE_EDGE_RIGHT, L"PNG", module);
}

void CPageFrame::Draw(Gdiplus::Graphics &graphics)
{
    picture.Draw(graphics, 147, 3);
    left_edge.Draw(graphics, 156, 12);
    // The band covers 159 up to 695 (159 + 536), where the right edge starts.
    texture.Fill_Across(graphics, 159, 0, 536);
    right_edge.Draw(graphics, 695, 12);
}
