#pragma once
// A tab control of a skinned dialog drawn in the skin: its tabs (the chosen one joined to the
// body, the one under the mouse lit), their texts and pictures, the body's border and the
// focus rectangle. Choosing a tab by mouse or key stays the control's own. Tabs drawn by their
// owner, button-like tabs and tabs not along the top are left to the system.

#include <windows.h>

#include <memory>

class Skin_File;

namespace Skin_Tab {
void Attach(HWND control, const std::shared_ptr<const Skin_File> &skin);
}
