#pragma once
// Text for XML documents: escaping of character data and attribute values, and the UTF-8
// form that goes on the wire.

#include <string>

namespace XmlText {
// Escapes &, <, >, both quotes and CR (kept as a character reference, which a parser does
// not fold into LF); characters XML 1.0 cannot carry become U+FFFD.
std::wstring Escape(const std::wstring &text);
// Unpaired surrogates become U+FFFD.
std::string To_Utf8(const std::wstring &text);
// Invalid sequences become U+FFFD.
std::wstring From_Utf8(const std::string &bytes);
}
