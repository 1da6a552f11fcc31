// Times the windowless quick scan with the user's Run key as it is, then with 20,000
// extra values in it (distinct names and commands, a third of them repeating a command
// of another, as a program that writes its entries over and over leaves them). Run it
// inside the sandbox prefix:
//   scripts/wine-sandbox exec <build> <build>/bench/bench_startup.exe [count [same]]
// Each scan runs three times; the best counts. The values are removed again at the end.

#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "AsCore.h"

namespace {
const wchar_t Run_Key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t Prefix[] = L"HkBenchStartup";

std::wstring Value_Name(int i)
{
    return std::wstring(Prefix) + std::to_wstring(i);
}

// same: every value repeats one command (only the repeat test works on them); otherwise
// two commands in three are new, each a missing file that the check tests
bool Plant(int count, bool same)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, Run_Key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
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

void Remove(int count)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Run_Key, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    for (int i = 0; i < count; ++i)
        RegDeleteValueW(key, Value_Name(i).c_str());
    RegCloseKey(key);
}

// seconds of the best of three windowless quick scans; negative when one did not end well
double Best_Scan(AsCore &engine, int &problems)
{
    double best = -1;
    for (int run = 0; run < 3; ++run) {
        ULONGLONG start = GetTickCount64();
        if (!engine.Start_Scan(SCAN_QUICK_MASK))
            return -1;
        WaitForSingleObject(engine.handle, INFINITE);
        double seconds = (GetTickCount64() - start) / 1000.0;
        if (engine.Get_Last_Outcome() != JOB_OUTCOME_DONE && engine.Get_Last_Outcome() != JOB_OUTCOME_WARNINGS)
            return -1;
        problems = engine.Get_Results(SCAN_INDEX_STARTUP).count;
        if (best < 0 || seconds < best)
            best = seconds;
    }
    return best;
}
} // namespace

int main(int argc, char **argv)
{
    int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    bool same = argc > 2 && std::string(argv[2]) == "same";
    AsCore engine(nullptr);
    engine.Set_Window(nullptr);
    int before_found = 0, after_found = 0;
    double untouched = Best_Scan(engine, before_found);
    if (untouched < 0) {
        std::printf("the untouched scan did not end well\n");
        return 1;
    }
    if (!Plant(count, same)) {
        std::printf("the values could not be written\n");
        Remove(count);
        return 1;
    }
    double crowded = Best_Scan(engine, after_found);
    Remove(count);
    if (crowded < 0) {
        std::printf("the scan with %d values did not end well\n", count);
        return 1;
    }
    std::printf("untouched scan: %.2f s, %d start-up problems\n", untouched, before_found);
    std::printf("with %d Run values: %.2f s, %d start-up problems\n", count, crowded, after_found);
    std::printf("ratio: %.2f (at most 2)\n", crowded / untouched);
    return crowded <= 2 * untouched ? 0 : 2;
}
