#pragma once
// An owner-drawn static that shows one PNG of the resources at its natural size.

#include "CStatic.h"
#include "SmartBitmap.h"

class PngPictureControl : public CStatic {
public:
    PngPictureControl() = default;
    ~PngPictureControl() override = default;

    bool LoadImage(UINT id);
    void DrawItem(LPDRAWITEMSTRUCT draw) override;

    SmartBitmap m_image;
};
