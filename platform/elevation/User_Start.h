#pragma once
// Opens a web address the way the user's own programs would: through the desktop shell
// with the token of the user's shell. This program runs elevated, and the program the shell
// opens an address with is the user's to choose (HKCU\Software\Classes), so it must never
// start with this program's administrator rights.

#include <windows.h>
#include <string>

namespace User_Start {
// False, with the reason in error, when there is no shell token of this user or the address
// holds a blank, a quote or a control character; nothing is then started. Every web and mail
// address the program opens comes here.
bool Open_Address(const std::wstring &address, DWORD &error);

// Where the user's token comes from: Shell_Token::Open unless a test gives a stand-in, as
// Wine has no shell window of its own to take it from.
using Token_Source = HANDLE (*)(DWORD &error);
void Set_Token_Source(Token_Source source);
}
