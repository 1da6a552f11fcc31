#pragma once
// An open registry key that closes itself. Returning early or throwing can no longer leave a
// key open; a predefined root (HKEY_CURRENT_USER and the like) is never closed.

#include <windows.h>
#include <utility>

class Registry_Key {
public:
    Registry_Key() = default;
    explicit Registry_Key(HKEY key) : key(key) {}
    ~Registry_Key() { Close(); }
    Registry_Key(const Registry_Key &) = delete;
    Registry_Key &operator=(const Registry_Key &) = delete;
    Registry_Key(Registry_Key &&other) noexcept : key(other.Release()) {}
    Registry_Key &operator=(Registry_Key &&other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }

    HKEY Get() const { return key; }
    explicit operator bool() const { return key != nullptr; }

    // For the calls that hand a key back through an out parameter: whatever was held is closed.
    HKEY *Receive()
    {
        Close();
        return &key;
    }

    // Hands the key to the caller, who closes it.
    HKEY Release() { return std::exchange(key, nullptr); }

    void Reset(HKEY other = nullptr)
    {
        Close();
        key = other;
    }

    void Close()
    {
        if (key && !Is_Predefined(key))
            ::RegCloseKey(key);
        key = nullptr;
    }

    // The roots (HKEY_CLASSES_ROOT to HKEY_PERFORMANCE_NLSTEXT) are not ours to close; their
    // values are sign-extended 32-bit numbers from 0x80000000.
    static bool Is_Predefined(HKEY key)
    {
        const ULONG_PTR value = reinterpret_cast<ULONG_PTR>(key);
        const ULONG_PTR high = static_cast<ULONG_PTR>(static_cast<unsigned long long>(value) >> 32);
        const ULONG_PTR low = value & 0xFFFFFFFFu;
        return (high == 0 || high == 0xFFFFFFFFu) && low >= 0x80000000u && low <= 0x80000060u;
    }

private:
    HKEY key = nullptr;
};
