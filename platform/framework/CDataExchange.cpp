/*
 * Moves values between dialog controls and member variables, in the direction given by the
 * exchange's m_bSaveAndValidate. Each function first finds its control by id, and a missing one
 * throws, which ends the exchange at that point and leaves later members untouched.
 */
#include "CDataExchange.h"

#include "CInvalidArgException.h"
#include "CWnd.h"

#include <cwchar>

namespace {
HWND Control_Of(CDataExchange *exchange, int id)
{
    HWND control = ::GetDlgItem(exchange->m_pDlgWnd->m_hWnd, id);
    if (!control) {
        CString text;
        text.Format(L"The dialog has no control %d", id);
        throw CInvalidArgException(text);
    }
    return control;
}
}

void DDX_Control(CDataExchange *exchange, int id, CWnd &control)
{
    // Binding ignores the direction and happens once. The exchange runs again on each UpdateData,
    // so a control bound in OnInitDialog must pass through here unchanged when OnOK saves.
    if (control.m_hWnd)
        return;
    HWND item = Control_Of(exchange, id);
    if (!control.SubclassWindow(item)) {
        CString text;
        text.Format(L"Control %d is already bound to another object", id);
        throw CInvalidArgException(text);
    }
}

void DDX_Text(CDataExchange *exchange, int id, CString &value)
{
    HWND control = Control_Of(exchange, id);
    if (exchange->m_bSaveAndValidate)
        CWnd::FromHandle(control)->GetWindowText(value);
    else
        ::SetWindowTextW(control, value);
}

void DDX_Text(CDataExchange *exchange, int id, int &value)
{
    HWND control = Control_Of(exchange, id);
    if (exchange->m_bSaveAndValidate) {
        CString text;
        CWnd::FromHandle(control)->GetWindowText(text);
        // Reads leading digits only: "12ab" gives 12, and empty or non-numeric text gives 0
        // without an error.
        value = static_cast<int>(std::wcstol(text, nullptr, 10));
    } else {
        CString text;
        text.Format(L"%d", value);
        ::SetWindowTextW(control, text);
    }
}

void DDX_Check(CDataExchange *exchange, int id, int &value)
{
    HWND control = Control_Of(exchange, id);
    if (exchange->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageW(control, BM_GETCHECK, 0, 0));
    else
        ::SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}
