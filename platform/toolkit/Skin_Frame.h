#pragma once
// A top-level dialog window drawn in the skin: its caption bar and buttons, its frame (when
// frames are asked for) and the background the dialog and its controls are given. The
// non-client metrics stay the system's, so the client area a dialog was laid out for keeps
// its size in every language.

#include <windows.h>

#include <memory>

class Skin_File;

namespace Skin_Frame {
// skins the window from now on; called as it is created
void Attach(HWND window, const std::shared_ptr<const Skin_File> &skin, bool frame);
// the skin of a window attached here, or null
const Skin_File *Skin_Of(HWND window);
}
