#pragma once
// The framework's error: thrown by framework calls that cannot do what was asked.

#include "CObject.h"

#include <string>

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    explicit CException(const wchar_t *message = L"") : m_message(message ? message : L"") {}
    const wchar_t *GetErrorMessage() const { return m_message.c_str(); }

private:
    std::wstring m_message;
};
