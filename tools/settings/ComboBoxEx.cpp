/*
 * Answers wheel messages as handled, so the base class never sees them.
 */
#include "ComboBoxEx.h"

BOOL ComboBoxEx::OnMouseWheel(UINT, short, CPoint)
{
    return TRUE;
}
