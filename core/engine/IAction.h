#pragma once
// Anything the animation ticker steps: one call per ticker cycle with the cycle's time.
// No virtual destructor: the ticker never owns or deletes what it steps.

#include "ATime.h"

class IAction {
public:
    // true while the action animates, which keeps the ticker at its short period. Called
    // on the ticker's thread with its list locked: it must never wait for another thread
    // (no SendMessage, no immediate repaint), or a Remove_Action there deadlocks.
    virtual bool Step(const ATime &now) = 0;

protected:
    ~IAction() = default;
};
