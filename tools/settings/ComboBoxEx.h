#pragma once
// A drop-down list that ignores the mouse wheel, so a page scrolled over it never changes
// a setting by accident.

#include "CComboBox.h"

class ComboBoxEx : public CComboBox {
protected:
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
};
