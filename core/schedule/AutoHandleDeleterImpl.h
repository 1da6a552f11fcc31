/*
 * Pairs a handle of some type with its closing function behind the untyped AutoHandleDeleter base,
 * whose virtual destructor lets an owner close it without knowing the type.
 */
#pragma once
// Holds one handle and the function that closes it; closes it on destruction.

#include "AutoHandleDeleter.h"

namespace Common {
namespace Private {
template <typename Handle, typename Result>
class AutoHandleDeleterImpl : public AutoHandleDeleter {
public:
    typedef Result(__stdcall *Closer)(Handle);

    AutoHandleDeleterImpl(Handle handle, Closer closer) : handle(handle), closer(closer) {}
    ~AutoHandleDeleterImpl() override
    {
        if (handle && closer)
            closer(handle);
    }
    // A copy would close the same handle twice.
    AutoHandleDeleterImpl(const AutoHandleDeleterImpl &) = delete;
    AutoHandleDeleterImpl &operator=(const AutoHandleDeleterImpl &) = delete;

    Handle Get() const { return handle; }

private:
    Handle handle;
    Closer closer;
};
}
}
