#pragma once
// A combo box of a skinned dialog drawn in the skin: its border, its drop button (with hover,
// pressed and disabled looks) and, for a drop-down list, the chosen item with its focus
// rectangle; its drop list gets the skin's border and scroll bars. Items the owner draws stay
// the owner's; the keys, the mouse and the drop list's working stay the control's.

#include <windows.h>

#include <memory>

class Skin_File;

namespace Skin_Combo {
void Attach(HWND control, const std::shared_ptr<const Skin_File> &skin);
}
