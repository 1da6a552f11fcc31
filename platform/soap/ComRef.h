#pragma once
// Holds one COM interface reference and releases it; enough for the DOM walks here.

#include <utility>

template <typename T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() { Reset(); }
    ComRef(const ComRef &) = delete;
    ComRef &operator=(const ComRef &) = delete;
    ComRef(ComRef &&other) noexcept : pointer(std::exchange(other.pointer, nullptr)) {}
    ComRef &operator=(ComRef &&other) noexcept
    {
        if (this != &other) {
            Reset();
            pointer = std::exchange(other.pointer, nullptr);
        }
        return *this;
    }

    void Reset()
    {
        if (pointer)
            pointer->Release();
        pointer = nullptr;
    }
    // For calls that hand out a new reference.
    T **Out()
    {
        Reset();
        return &pointer;
    }
    T *Get() const { return pointer; }
    T *operator->() const { return pointer; }
    explicit operator bool() const { return pointer != nullptr; }

private:
    T *pointer = nullptr;
};
