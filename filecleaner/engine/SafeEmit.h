#pragma once
// Emits a signal so that a failing slot is logged and never ends the engine's thread;
// logs the other failures the engines swallow.

#include "CProgramLog.h"

#include <exception>
#include <string>

namespace FileSystem {

inline void Log_Engine_Failure(const wchar_t *engine, const char *what)
{
    std::wstring text(engine);
    text += L": ";
    for (const char *c = what; *c; ++c)
        text += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    if (CProgramLog *log = GetProgramLog())
        log->WriteEntry(L"exception", text.c_str());
}

template <typename Signal, typename... Args>
void Safe_Emit(const wchar_t *engine, Signal &signal, Args &&... args)
{
    try {
        signal(std::forward<Args>(args)...);
    } catch (const std::exception &failure) {
        Log_Engine_Failure(engine, failure.what());
    } catch (...) {
        Log_Engine_Failure(engine, "unknown exception");
    }
}

}
