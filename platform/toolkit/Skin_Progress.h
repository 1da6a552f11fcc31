#pragma once
// A progress bar of a skinned dialog drawn in the skin: its track and border, the filled part
// (along the width, or the height of a vertical bar) and a running marquee. A bar the program
// draws with a class of its own is left to it.

#include <windows.h>

#include <memory>

class Skin_File;

namespace Skin_Progress {
void Attach(HWND control, const std::shared_ptr<const Skin_File> &skin);
}
