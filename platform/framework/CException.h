#pragma once
// The framework's error: thrown by framework calls that cannot do what was asked. One that
// leaves a message handler is shown in the framework's error box and the loop goes on.

#include "CObject.h"

#include <windows.h>

#include <string>

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    explicit CException(const wchar_t *message = L"") : m_message(message ? message : L"") {}
    const wchar_t *GetErrorMessage() const { return m_message.c_str(); }
    // the message into a caller's buffer of `size` characters, cut to fit; false when empty
    BOOL GetErrorMessage(wchar_t *buffer, UINT size, UINT *helpContext = nullptr) const;
    // the framework's error box with the message
    void ReportError() const;

private:
    std::wstring m_message;
};
