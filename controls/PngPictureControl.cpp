#include "PngPictureControl.h"

#include "CWinApp.h"

bool PngPictureControl::LoadImage(UINT id)
{
    return m_image.LoadFromResource(id, L"PNG", AfxGetResourceHandle());
}

void PngPictureControl::DrawItem(LPDRAWITEMSTRUCT draw)
{
    // only the picture: the rest keeps what the parent painted behind it
    m_image.Draw(draw->rcItem.left, draw->rcItem.top, CDC::FromHandle(draw->hDC));
}
