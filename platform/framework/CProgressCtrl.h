/*
 * Drives the progress bar through PBM_ messages; range, position and step are kept by the control.
 */
#pragma once
// A progress bar control.

#include "CWnd.h"

class CProgressCtrl : public CWnd {
public:
    bool Create(DWORD style, const RECT &rect, CWnd *parent, UINT id)
    {
        return CWnd::Create(PROGRESS_CLASSW, L"", style, rect, parent, id);
    }
    void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
    // Limits are 16-bit here; SetRange32 takes larger ones.
    void SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
    // Returns the position before the change.
    int SetPos(int position) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(position))); }
    int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
    int SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))); }
    // Moves on by the SetStep amount; past the upper limit the bar starts again from the low end.
    int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
};
