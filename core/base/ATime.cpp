/*
 * Stamps the moment from the performance counter, converted to 100-nanosecond units, so only the
 * difference between two stamps has a meaning.
 */
#include "ATime.h"

#include <windows.h>

namespace {
long long Monotonic_Units()
{
    // Asked for once, since the frequency stays fixed while the system runs.
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    const long long f = frequency.QuadPart;
    // split so the multiplication cannot overflow
    return (counter.QuadPart / f) * 10000000LL + (counter.QuadPart % f) * 10000000LL / f;
}
}

ATime &ATime::Now()
{
    value = Monotonic_Units();
    return *this;
}

ATime &ATime::Now_Plus_Ms(int ms)
{
    Now();
    Add_Ms(ms);
    return *this;
}
