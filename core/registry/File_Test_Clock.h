#pragma once
// The time this thread spends testing whether files exist, so that a scan can tell how
// much of its checks went to the file system rather than to the registry.

class File_Test_Clock {
public:
    // Times its own life, unless a scope of the same thread is running already (a test
    // that calls another is counted once).
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        long long start;
    };

    // seconds counted on this thread since its last Reset
    static double Seconds();
    static void Reset();
};
