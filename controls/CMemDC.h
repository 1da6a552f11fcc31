#pragma once
// A memory device context for one paint: drawing goes into an off-screen bitmap that is
// copied to the target when the object ends.

#include "CDC.h"

class CMemDC : public CDC {
public:
    // rect null: the target's clip box
    explicit CMemDC(CDC *target, const CRect *rect = nullptr);
    ~CMemDC() override;

    CMemDC *operator->() { return this; }
    operator CMemDC *() { return this; }

private:
    CBitmap m_bitmap;
    CBitmap *m_oldBitmap = nullptr;
    CDC *m_pDC;
    CRect m_rect;
    bool m_bMemDC;
};
