#pragma once
// A memory device context over one rectangle of a target; what is drawn into it reaches
// the target in one copy when it ends. Unlike CMemDC it paints no background first.

#include "CDC.h"
#include "CRect.h"

class CMeemDC : public CDC {
public:
    CMeemDC(CDC *target, const CRect &rect);
    ~CMeemDC() override;

private:
    HBITMAP m_bitmap;
    HGDIOBJ m_replaced;
    CDC *m_target;
    CRect m_rect;
};
