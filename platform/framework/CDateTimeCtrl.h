#pragma once
// A date-time picker: its time as a SYSTEMTIME and its display format.

#include "CWnd.h"

class CDateTimeCtrl : public CWnd {
public:
    bool Create(DWORD style, const RECT &rect, CWnd *parent, UINT id)
    {
        return CWnd::Create(DATETIMEPICK_CLASSW, L"", style, rect, parent, id);
    }
    // GDT_VALID with the time, GDT_NONE when a picker with a check box is unchecked
    DWORD GetTime(SYSTEMTIME *time) const
    {
        return static_cast<DWORD>(SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(time)));
    }
    bool SetTime(const SYSTEMTIME *time)
    {
        return SendMessage(DTM_SETSYSTEMTIME, time ? GDT_VALID : GDT_NONE, reinterpret_cast<LPARAM>(time)) != 0;
    }
    bool SetFormat(const wchar_t *format) { return SendMessage(DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(format)) != 0; }
};
