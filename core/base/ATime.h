#pragma once
// Time stamp for animation timing, in 100-nanosecond units. Taken from a monotonic
// clock so that a daylight-saving change or a clock adjustment neither freezes nor
// floods the animations measured with it.

class ATime {
public:
    ATime() : value(0) {}
    explicit ATime(long long units) : value(units) {}

    ATime &Now();
    ATime &Now_Plus_Ms(int ms);
    void Add_Ms(int ms) { value += static_cast<long long>(ms) * 10000; }
    static float Ms_Between(const ATime &a, const ATime &b)
    {
        return static_cast<float>((a.value - b.value) / 10000);
    }

    long long value;
};
