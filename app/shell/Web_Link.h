#pragma once
// The web addresses of the menu of links and the tests they pass before the shell opens
// them. The program runs elevated and "SUPPORT_LINK" lives where any program of the user
// may write, so only a parsed http or https address with a host is ever opened.

#include "User_Start.h"

#include <string>

namespace Web_Link {
// The maker's pages (settings of this build).
extern const wchar_t *const Help_Page;
extern const wchar_t *const Contact_Page;
extern const wchar_t *const Support_Centre_Page;

// http://, ftp://, https:// followed by something, or www. at the start; case ignored.
bool Is_Url(const std::wstring &text);
// An absolute http or https URL with a host, as WinINet parses it.
bool Is_Openable(const std::wstring &text);
// The support address to open for the stored "SUPPORT_LINK" (empty when missing) and
// the language code: the stored link with "?lang=" or "&lang=" and the code when it is
// usable, else the support centre page with "?lang=" and the code.
std::wstring Support_Address(const std::wstring &stored, const std::wstring &language_code);
// Opens an address through the user's shell with the user's rights, only when Is_Openable
// accepts it; false when it is refused or there is no shell of this user to open it with.
bool Open(const std::wstring &address);
// The same, with what the shell started for it kept in programs to be followed.
bool Open(const std::wstring &address, User_Start::Address_Programs &programs);
}
