#pragma once
// The words of a system error code, asked of the module the code comes from: WinINet's own
// codes of WinINet, WMI's of its utility library, every other of the system's table. The one
// place the program turns a code into text.

#include <windows.h>
#include <string>

namespace Error_Text {
// The text of a Win32 error or an HRESULT, without its trailing line break; "" when no
// module knows the code.
std::wstring Of(DWORD code);
}
