// The painting of the backup and restore page: its background and frame, the static texts
// over it, and the faces of its buttons.

#include "CDialogBackUpRestore.h"

#include "CWinApp.h"

// The white fill covers the whole given area first, so the page frame has to be drawn after it or
// it would be painted over.
void CDialogBackUpRestore::DrawBackGround(Gdiplus::Graphics &graphics, unsigned width, unsigned height)
{
    Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
    graphics.FillRectangle(&white, 0, 0, static_cast<INT>(width), static_cast<INT>(height));
    page_frame.Draw(graphics);
}

BOOL CDialogBackUpRestore::OnEraseBkgnd(CDC *dc)
{
    EraseBackGround(m_hWnd, dc->m_hDC);
    // The box is drawn straight onto the DC, over the erased background, in the backup views and
    // the result view. Its fixed corners give 515 by 80 pixels, and a zero ellipse keeps them
    // square.
    if (view == VIEW_BACKUP || view == VIEW_BACKUP_RUNNING || view == VIEW_RESULT) {
        HPEN pen = ::CreatePen(PS_SOLID, 1, 0xB5B5B6);
        HGDIOBJ old = ::SelectObject(dc->m_hDC, pen);
        ::RoundRect(dc->m_hDC, 170, 235, 685, 315, 0, 0);
        ::SelectObject(dc->m_hDC, old);
        ::DeleteObject(pen);
    }
    // TRUE tells Windows that the background is done, so it does not erase again over it.
    return TRUE;
}

HBRUSH CDialogBackUpRestore::OnCtlColor(CDC *dc, CWnd *window, UINT controlType)
{
    if (controlType == CTLCOLOR_STATIC) {
        // Static texts leave their background unpainted, so a changed text needs the page beneath
        // erased too, as Prepare_Backup_Folder does for the path label.
        dc->SetBkMode(TRANSPARENT);
        return null_brush;
    }
    return CDialog::OnCtlColor(dc, window, controlType);
}

bool CDialogBackUpRestore::Page_Button::Set_Faces(UINT normal, UINT hover, UINT pressed)
{
    HMODULE module = AfxGetResourceHandle();
    bool loaded = normal_face.LoadFromResource(normal, L"PNG", module);
    // The load stands before "&& loaded" so that a failed face does not stop the later ones from
    // being tried.
    loaded = hover_face.LoadFromResource(hover, L"PNG", module) && loaded;
    loaded = pressed_face.LoadFromResource(pressed, L"PNG", module) && loaded;
    return SetImages(normal, hover, pressed) && loaded;
}

void CDialogBackUpRestore::Page_Button::DrawImage(CDC *dc, CRect rect, UINT state)
{
    SmartBitmap *face = nullptr;
    switch (Current_Face()) {
    case Face::Hover:
        face = &hover_face;
        break;
    case Face::Pressed:
        face = &pressed_face;
        break;
    default:
        face = &normal_face;
        break;
    }
    Gdiplus::Bitmap *picture = face->GetBitmap();
    // Without a loaded face the base class draws the button.
    if (!picture) {
        PngButton::DrawImage(dc, rect, state);
        return;
    }
    Gdiplus::Graphics graphics(dc->m_hDC);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    // The half-pixel offset keeps nearest-neighbour stretching from shifting the picture and
    // cutting its edges.
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    graphics.DrawImage(picture, Gdiplus::Rect(rect.left, rect.top, rect.Width(), rect.Height()));
}
