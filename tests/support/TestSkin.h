#pragma once
// The build's skin file, as the program finds it beside itself (T: is the build folder).

#include <string>

namespace TestSkin {
inline std::wstring File()
{
    return L"T:\\app\\program\\Styles\\Vista.cjstyles";
}
}
