#pragma once
// The engine's and the language manager's error: a code and a wide text that says
// where or on what the failure happened. Thrown by value, caught by reference.

#include "AString.h"

class AException {
public:
    AException(int code, const wchar_t *text) : code(code), text(text) {}
    AException(int code, const AString &text) : code(code), text(text) {}

    int code;
    AString text;
};
