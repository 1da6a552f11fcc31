// Times the windowless quick scan with the user's Run key as it is, then with 20,000
// extra values in it twice: distinct names and commands (a third of them repeating a
// command of another, as a program that writes its entries over and over leaves them),
// then distinct names that all repeat one command; and the distinct ones once more in the
// machine's Run key of the 32-bit view, whose commands are judged in both views. Run it
// inside the sandbox prefix:
//   scripts/wine-sandbox exec <build> <build>/bench/bench_startup.exe [count]
// Each scan runs three times; the best of the turns that did the whole scan counts. The
// values are removed again after each. It ends with 0 only when every crowded scan is
// within twice the untouched one.

#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "AsCore.h"
#include "File_Presence.h"

namespace {
const wchar_t Run_Key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t Run_Key_32[] = L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";

struct Planted_Key {
    HKEY root;
    const wchar_t *path;
};
const Planted_Key User_Run = {HKEY_CURRENT_USER, Run_Key};
const Planted_Key Machine_Run_32 = {HKEY_LOCAL_MACHINE, Run_Key_32};
const wchar_t Prefix[] = L"HkBenchStartup";

std::wstring Value_Name(int i)
{
    return std::wstring(Prefix) + std::to_wstring(i);
}

// same: every value repeats one command (only the repeat test works on them); otherwise
// two commands in three are new, each a missing file that the check tests
bool Plant(const Planted_Key &where, int count, bool same)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(where.root, where.path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        int command = same ? 0 : i % 3 == 2 ? i - 1 : i;
        std::wstring data = L"C:\\hk-bench-missing\\program" + std::to_wstring(command) + L".exe /start";
        ok = RegSetValueExW(key, Value_Name(i).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(data.c_str()),
                            static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return ok;
}

void Remove(const Planted_Key &where, int count)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(where.root, where.path, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    for (int i = 0; i < count; ++i)
        RegDeleteValueW(key, Value_Name(i).c_str());
    RegCloseKey(key);
}

// seconds of the best of three windowless quick scans, with that turn's start-up problems,
// file tests and the seconds its checks spent judging commands; negative when one did not end well, or when no turn did the whole work. A
// turn that made no file test or took no time that counts (0.00 s) judged nothing: it is
// printed, said to be left out, and counted in left_out.
double Best_Scan(AsCore &engine, int &problems, long &file_calls, double &judging, int &left_out)
{
    double best = -1;
    for (int run = 0; run < 3; ++run) {
        long calls = File_Presence::Calls();
        ULONGLONG start = GetTickCount64();
        if (!engine.Start_Scan(SCAN_QUICK_MASK))
            return -1;
        WaitForSingleObject(engine.handle, INFINITE);
        double seconds = (GetTickCount64() - start) / 1000.0;
        if (engine.Get_Last_Outcome() != JOB_OUTCOME_DONE && engine.Get_Last_Outcome() != JOB_OUTCOME_WARNINGS)
            return -1;
        const int found = engine.Get_Results(SCAN_INDEX_STARTUP).count;
        const long tests = File_Presence::Calls() - calls;
        if (tests == 0 || seconds < 0.005) {
            std::printf("  a turn of %.2f s with %ld file tests and %d start-up problems did less than the whole "
                        "scan: left out\n",
                        seconds, tests, found);
            ++left_out;
            continue;
        }
        if (best < 0 || seconds < best) {
            best = seconds;
            problems = found;
            file_calls = tests;
            judging = engine.Get_Scan_Times().file_tests;
        }
    }
    return best;
}

// the scan with the values planted, against the untouched one; false when it did not end well
bool Crowded(AsCore &engine, const Planted_Key &where, int count, bool same, double untouched, double &ratio)
{
    const char *kind = same                        ? "repeating one command"
                       : where.path == Run_Key_32 ? "distinct missing commands in the 32-bit view"
                                                  : "distinct missing commands";
    if (!Plant(where, count, same)) {
        std::printf("the values could not be written\n");
        Remove(where, count);
        return false;
    }
    int found = 0, left_out = 0;
    long calls = 0;
    double judging = 0;
    double seconds = Best_Scan(engine, found, calls, judging, left_out);
    Remove(where, count);
    if (seconds < 0) {
        std::printf("the scan with %d values %s did not end well, or no turn of it did the whole work (%d left "
                    "out)\n",
                    count, kind, left_out);
        return false;
    }
    ratio = seconds / untouched;
    std::printf("%d Run values, %s: %.2f s (%.2f s judging commands), %d start-up problems, %ld file tests; ratio "
                "%.2f (at most 2)",
                count, kind, seconds, judging, found, calls, ratio);
    if (left_out > 0)
        std::printf("; %d turns left out", left_out);
    std::printf("\n");
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    AsCore engine(nullptr);
    engine.Set_Window(nullptr);
    int found = 0, left_out = 0;
    long calls = 0;
    double judging = 0;
    double untouched = Best_Scan(engine, found, calls, judging, left_out);
    if (untouched < 0) {
        std::printf("the untouched scan did not end well, or no turn of it did the whole work (%d left out)\n",
                    left_out);
        return 1;
    }
    std::printf("untouched scan: %.2f s (%.2f s judging commands), %d start-up problems, %ld file tests", untouched,
                judging, found, calls);
    if (left_out > 0)
        std::printf("; %d turns left out", left_out);
    std::printf("\n");
    std::fflush(stdout);
    double distinct = 0, repeated = 0, distinct_32 = 0;
    if (!Crowded(engine, User_Run, count, false, untouched, distinct) ||
        !Crowded(engine, User_Run, count, true, untouched, repeated) ||
        !Crowded(engine, Machine_Run_32, count, false, untouched, distinct_32))
        return 1;
    return distinct <= 2 && repeated <= 2 && distinct_32 <= 2 ? 0 : 2;
}
