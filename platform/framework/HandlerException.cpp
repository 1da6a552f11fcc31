#include "HandlerException.h"

namespace {
thread_local std::exception_ptr pending;
}

void HandlerException::Capture()
{
    // the first failure is the one that matters; later ones are its consequences
    if (!pending)
        pending = std::current_exception();
}

bool HandlerException::Pending()
{
    return static_cast<bool>(pending);
}

void HandlerException::Rethrow_Pending()
{
    if (pending) {
        std::exception_ptr waiting = pending;
        pending = nullptr;
        std::rethrow_exception(waiting);
    }
}
