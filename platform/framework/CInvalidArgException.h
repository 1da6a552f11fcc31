#pragma once
// Thrown when a framework call gets an argument it cannot use (a missing control id, a bad date).

#include "CException.h"

class CInvalidArgException : public CException {
    DECLARE_DYNAMIC(CInvalidArgException)
public:
    explicit CInvalidArgException(const wchar_t *message = L"Invalid argument") : CException(message) {}
};
