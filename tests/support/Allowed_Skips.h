#pragma once
// The only tests that may skip: each needs what Wine cannot give, and says so. Any other
// skip fails its test program, so a skipped test never leaves a run green unnoticed.

#include <vector>

struct Allowed_Skip {
    const char *test;   // "Suite.Test"
    const char *reason; // what Wine cannot do that the test needs
};

// Empty today: no test of the suite needs more than Wine gives. Adding a name here is a
// decision to ship without that test's check on Wine.
inline const std::vector<Allowed_Skip> &Allowed_Skips()
{
    static const std::vector<Allowed_Skip> list = {};
    return list;
}
