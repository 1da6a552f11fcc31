#pragma once
// The SID of the user this process runs as, as text ("S-1-5-21-..."): the name of the user's
// own key below HKEY_USERS, which HKEY_CURRENT_USER is. Empty when the token does not tell.

#include <string>

std::wstring User_Sid();
