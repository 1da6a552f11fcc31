#pragma once
// The scroll bars a control of a skinned dialog owns itself (an edit's, a list's, a tree's),
// drawn in the skin: track, thumb and arrows with their hover, pressed and disabled looks.
// Hit-testing, dragging, the wheel and the keys stay the system's; only the drawing is ours,
// put back over the bar whenever the system has drawn it.

#include <windows.h>

#include <memory>

class Skin_File;

namespace Skin_Scroll_Bar {
// skins the window's own scroll bars from now on
void Attach(HWND control, const std::shared_ptr<const Skin_File> &skin);
}
