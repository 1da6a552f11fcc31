#pragma once
// A standard control of a skinned dialog drawn in the skin: push buttons, check and radio
// boxes and group boxes are painted from the skin's pictures with their hover, pressed,
// focus and disabled looks; edits, lists and trees get the skin's border and scroll bars;
// combo boxes, tab controls and progress bars are drawn by their own kinds. The control's own
// procedure keeps its behaviour (keyboard, clicks, notifications); a control that is or
// becomes owner-drawn is left to its owner.

#include <windows.h>

#include <memory>
#include <typeinfo>

class Skin_File;

namespace Skin_Control {
// skins the control from now on when its class is one the skin draws; called as it is created
void Attach(HWND control, const std::shared_ptr<const Skin_File> &skin);
// true when the program has bound the control to a class of its own (more than wrapper, the
// framework's plain one), which then draws the control itself
bool Drawn_By_Program(HWND control, const std::type_info &wrapper);
}
