#pragma once
// Opens a web address the way the user's own programs would: through the desktop shell
// with the token of the user's shell. This program runs elevated, and the program the shell
// opens an address with is the user's to choose (HKCU\Software\Classes), so it must never
// start with this program's administrator rights.

#include "Kernel_Handle.h"

#include <windows.h>
#include <string>

namespace User_Start {
// False, with the reason in error, when there is no shell token of this user or the address
// holds a blank, a quote or a control character; nothing is then started. Every web and mail
// address the program opens comes here.
bool Open_Address(const std::wstring &address, DWORD &error);

// What the shell started for an address, kept together in a job with a port that tells of
// each program's start and end.
struct Address_Programs {
    Kernel_Handle job, port;
    DWORD shell = 0;  // the shell's own process, which hands the address on
};
// Opens as above, with the programs started for the address kept in programs.
bool Open_Address(const std::wstring &address, DWORD &error, Address_Programs &programs);
// Follows those programs for up to wait_ms: true when every one had ended by then and one
// the shell started ended with a failure, as the launcher does that finds no browser to
// start. A browser that stays, or a shell that hands the address to one outside the job, is
// no failure. It waits: call it apart from a window's thread.
bool No_Browser_Started(Address_Programs &programs, DWORD wait_ms);

// Where the user's token comes from: Shell_Token::Open unless a test gives a stand-in, as
// Wine has no shell window of its own to take it from.
using Token_Source = HANDLE (*)(DWORD &error);
void Set_Token_Source(Token_Source source);
}
