#pragma once
// The user's country as a two-letter code, asked of the country lookup service; "US" when
// the service gives no usable answer.

#include <string>

namespace CountryLookup {
// The body of a GET of the URL, read as text in the system's ANSI code page; empty on any
// failure, on a status other than 200 and on a body longer than the cap.
std::wstring HttpGetText(const std::wstring &url);
// The two letters just before the first "&lt;/Country" of the answer, in upper case; "US"
// when there is no such tag or the two characters before it are not letters.
std::wstring Code_From_Answer(const std::wstring &answer);
// The lookup at the service of the settings.
std::wstring Look_Up();

constexpr size_t Max_Answer_Bytes = 64 * 1024;
}
