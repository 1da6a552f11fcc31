#include "HandlerException.h"

#include "CException.h"
#include "Thread_Owned.h"

namespace {
// the failure each thread carries to its loop
Thread_Owned<std::exception_ptr> pending_of_thread;
}

void HandlerException::Handle_Current(HWND window, UINT message, LRESULT *answer)
{
    // A window left invalid asks for its paint again and again: inside a loop that is not
    // ours (a message box, a menu) that never ends, and a carried exception never arrives.
    if (message == WM_PAINT && window)
        ::ValidateRect(window, nullptr);
    try {
        throw;
    } catch (const CException &error) {
        if (message == WM_NCCREATE)
            *answer = FALSE;
        else if (message == WM_CREATE)
            *answer = -1;
        else
            *answer = 0;
        error.ReportError();
    } catch (...) {
        *answer = 0;
        Capture();
    }
}

void HandlerException::Capture()
{
    // One raised while another exception unwinds this thread (a window destroyed on the
    // way out of a loop) is that one's consequence: no loop is left to carry it, and kept
    // it would make the next, unrelated creation or loop fail.
    if (std::uncaught_exceptions() > 0)
        return;
    // the first failure is the one that matters; later ones are its consequences
    std::exception_ptr &pending = pending_of_thread.Get();
    if (!pending)
        pending = std::current_exception();
}

bool HandlerException::Pending()
{
    return static_cast<bool>(pending_of_thread.Get());
}

void HandlerException::Rethrow_Pending()
{
    std::exception_ptr &pending = pending_of_thread.Get();
    if (pending) {
        std::exception_ptr waiting = pending;
        pending = nullptr;
        std::rethrow_exception(waiting);
    }
}
