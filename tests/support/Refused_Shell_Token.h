#pragma once
// A stand-in for the user's shell token that has none to give, and counts how often it was
// asked: what opens an address must ask it, and then start nothing.

#include <windows.h>

#include <atomic>

#include "User_Start.h"

namespace Refused_Shell_Token {
inline std::atomic<int> &Requests()
{
    static std::atomic<int> requests{0};
    return requests;
}

inline HANDLE Source(DWORD &error)
{
    ++Requests();
    error = ERROR_NO_TOKEN;
    return nullptr;
}

// In use while it lives; the shell's own token source comes back after.
class Scope {
public:
    Scope()
    {
        Requests() = 0;
        User_Start::Set_Token_Source(&Source);
    }
    ~Scope() { User_Start::Set_Token_Source(nullptr); }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};
}
