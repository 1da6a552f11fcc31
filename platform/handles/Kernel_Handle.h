#pragma once
// A kernel handle (file, process, thread, event, token, mutex) that closes itself. Both of the
// system's empty values, null and INVALID_HANDLE_VALUE, count as no handle.

#include <windows.h>
#include <utility>

class Kernel_Handle {
public:
    Kernel_Handle() = default;
    explicit Kernel_Handle(HANDLE handle) : handle(handle) {}
    ~Kernel_Handle() { Close(); }
    Kernel_Handle(const Kernel_Handle &) = delete;
    Kernel_Handle &operator=(const Kernel_Handle &) = delete;
    Kernel_Handle(Kernel_Handle &&other) noexcept : handle(other.Release()) {}
    Kernel_Handle &operator=(Kernel_Handle &&other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }

    HANDLE Get() const { return handle; }
    bool Valid() const { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    explicit operator bool() const { return Valid(); }

    // For the calls that hand a handle back through an out parameter: whatever was held is closed.
    HANDLE *Receive()
    {
        Close();
        return &handle;
    }

    // Hands the handle to the caller, who closes it.
    HANDLE Release() { return std::exchange(handle, nullptr); }

    void Reset(HANDLE other = nullptr)
    {
        Close();
        handle = other;
    }

    void Close()
    {
        if (Valid())
            ::CloseHandle(handle);
        handle = nullptr;
    }

private:
    HANDLE handle = nullptr;
};
