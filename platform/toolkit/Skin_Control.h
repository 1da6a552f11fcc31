#pragma once
// A standard control of a skinned dialog drawn in the skin: push buttons, check and radio
// boxes and group boxes are painted from the skin's pictures with their hover, pressed,
// focus and disabled looks; edits and list boxes get the skin's border. The control's own
// procedure keeps its behaviour (keyboard, clicks, notifications); a control that is or
// becomes owner-drawn is left to its owner.

#include <windows.h>

#include <memory>

class Skin_File;

namespace Skin_Control {
// skins the control from now on when its class is one the skin draws; called as it is created
void Attach(HWND control, const std::shared_ptr<const Skin_File> &skin);
}
