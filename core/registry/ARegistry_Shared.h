#pragma once
// What the registry accessor's own files share: the name limit and the text of value data;
// private to ARegistry.cpp.

#include <windows.h>
#include <cstring>
#include <string>
#include "AString.h"

namespace {

const DWORD VALUE_NAME_CHARACTERS = 16384; // the registry's limit, terminator included

// The text of registry data: up to the first NUL or the end of the bytes the registry
// returned, whichever comes first; the data need not be terminated nor even-sized.
AString Text_Of_Data(const BYTE *data, DWORD size)
{
    size_t characters = size / sizeof(wchar_t);
    std::wstring text(characters, L'\0');
    if (characters > 0)
        std::memcpy(&text[0], data, characters * sizeof(wchar_t));
    // the text ends at its first null
    return AString(text.c_str());
}

} // namespace
