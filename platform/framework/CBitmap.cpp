/*
 * Makes or loads a bitmap and hands its handle to Attach; a null device context fails before GDI
 * is asked.
 */
#include "CBitmap.h"

#include "CDC.h"
#include "CWinApp.h"

bool CBitmap::CreateCompatibleBitmap(CDC *dc, int width, int height)
{
    return dc && Attach(::CreateCompatibleBitmap(dc->m_hDC, width, height));
}

bool CBitmap::LoadBitmap(UINT id)
{
    return Attach(::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id)));
}
