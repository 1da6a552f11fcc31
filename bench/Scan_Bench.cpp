// Times a full scan (mask 0xFFFF) against a bare walk of the keys the scan reads, over a
// registry enlarged by 100,000 generated keys. Run it inside the sandbox prefix:
//   scripts/wine-sandbox exec <build> <build>/bench/bench_scan.exe
// The bare walk enumerates, with RegEnumKeyExW and RegEnumValueW only, every key below
// each category key (the root of HKEY_CLASSES_ROOT one level deep: its children that the
// scan reads are walked on their own). Walk and scan run three times in turn; the best
// of each counts, among the runs that did the whole work. The scan's window takes the problems as the scan page does, and the run
// fails when one did not reach it. Every generated key is removed again at the end.

#include <windows.h>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>
#include "AsCore.h"
#include "Bench_Registry.h"
#include "Best_Turn.h"

namespace {
struct Walk_Root {
    HKEY root;
    const wchar_t *path;
    bool deep;
};

// the keys the scan reads, as its category table lists them
const Walk_Root Walk_Roots[] = {
    {HKEY_CLASSES_ROOT, L"CLSID", true},
    {HKEY_CLASSES_ROOT, L"", false},
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", true},
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths", true},
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\Help", true},
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\HTML Help", true},
    {HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", true},
    {HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", true},
    {HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", true},
    {HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", true},
    {HKEY_CURRENT_USER, Bench_Registry::File_Exts, true},
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls", true},
    {HKEY_CURRENT_USER, L"AppEvents", true},
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall", true},
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", true},
    {HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", true},
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders", true},
    {HKEY_CLASSES_ROOT, L"Interface", true},
    {HKEY_CLASSES_ROOT, L"TypeLib", true},
    {HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU", true},
    {HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\TypedUrls", true},
    {HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services", true},
    {HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MenuOrder", true},
};

// Every subkey and value below the key, bounded by the counts the key reports: some keys
// answer errors at every index and would never say "no more items".
long long Walk(HKEY key, bool deep)
{
    DWORD subkeys = 0, values = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
        return 0;
    long long visited = 1;
    std::vector<wchar_t> name(16384);
    for (DWORD i = 0; i < values; ++i) {
        DWORD length = static_cast<DWORD>(name.size());
        LONG result = RegEnumValueW(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA)
            break;
    }
    for (DWORD i = 0; i < subkeys; ++i) {
        wchar_t subkey[256];
        DWORD length = 256;
        LONG result = RegEnumKeyExW(key, i, subkey, &length, nullptr, nullptr, nullptr, nullptr);
        if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA)
            break;
        if (!deep) {
            ++visited;
            continue;
        }
        HKEY child = nullptr;
        if (RegOpenKeyExW(key, subkey, 0, KEY_READ, &child) == ERROR_SUCCESS) {
            visited += Walk(child, true);
            RegCloseKey(child);
        }
    }
    return visited;
}

// What the window of a scan keeps: whether it ended, and the problems it took as the page
// takes them.
struct Scan_Window {
    AsCore *engine = nullptr;
    bool ended = false;
    std::vector<AsCore::Found_Item> found;
};

LRESULT CALLBACK Engine_Window(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    Scan_Window *scan = reinterpret_cast<Scan_Window *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (scan && (message == WM_ENGINE_JOB_DONE || message == WM_ENGINE_JOB_ABORTED)) {
        scan->ended = true;
        return 0;
    }
    if (scan && message == WM_ENGINE_ITEMS_FOUND) {
        scan->engine->Take_Found(scan->found);
        return 0;
    }
    if (message >= WM_USER)
        return 0;
    return DefWindowProcW(window, message, wparam, lparam);
}

double Ratio(double part, double whole)
{
    return whole > 0 ? part / whole : 0.0;
}

double Seconds_Since(const LARGE_INTEGER &start)
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

const int Runs = 3;

struct Walk_Run {
    double seconds = 0;
    long long keys = 0;
};

Walk_Run Walk_All()
{
    Walk_Run result;
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    for (const Walk_Root &walk : Walk_Roots) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(walk.root, walk.path, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            result.keys += Walk(key, walk.deep);
            RegCloseKey(key);
        }
    }
    result.seconds = Seconds_Since(start);
    return result;
}

struct Scan_Run {
    double seconds = 0;
    int found = 0;
    int planted_found = 0; // the planted extensions among the problems
    bool all_taken = false; // the window took every problem, in the order of the results
    AsCore::Scan_Times phases;
};

Scan_Run Scan_All(HWND window)
{
    Scan_Run result;
    AsCore engine(nullptr);
    Scan_Window scan;
    scan.engine = &engine;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&scan));
    engine.Set_Window(window);
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    engine.Start_Scan(0xFFFF);
    MSG message;
    while (!scan.ended && GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    result.seconds = Seconds_Since(start);
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    int taken[SCAN_CATEGORY_COUNT] = {};
    result.all_taken = true;
    for (const AsCore::Found_Item &item : scan.found) {
        const AList<AKey_Descr *> &list = engine.Get_Results(item.index);
        if (taken[item.index] >= list.count || list.items[taken[item.index]] != item.record)
            result.all_taken = false;
        ++taken[item.index];
    }
    for (int index = 0; index < SCAN_CATEGORY_COUNT; ++index) {
        result.found += engine.Get_Results(index).count;
        if (taken[index] != engine.Get_Results(index).count)
            result.all_taken = false;
    }
    const AList<AKey_Descr *> &extensions = engine.Get_Results(SCAN_INDEX_FILE_EXTS);
    for (int i = 0; i < extensions.count; ++i) {
        if (wcsncmp(extensions.items[i]->name.c_str(), L".hkbench", 8) == 0)
            ++result.planted_found;
    }
    result.phases = engine.Get_Scan_Times();
    return result;
}
}

int main()
{
    if (Bench_Registry::Planted()) {
        std::printf("generated keys are there already; remove them first\n");
        return 2;
    }
    if (!Bench_Registry::Plant_And_Tell())
        return 1;

    WNDCLASSW window_class = {};
    window_class.lpfnWndProc = &Engine_Window;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"HkScanBench";
    RegisterClassW(&window_class);
    HWND window = CreateWindowExW(0, L"HkScanBench", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);

    // walk and scan take turns, so that a busy machine weighs on both alike
    // a walk of other keys than the first, and a scan that reported other records than the
    // first, missed a planted problem or did not reach the window whole, count toward no figure
    Best_Turn<Walk_Run> best_walk_turn("bare walk");
    Best_Turn<Scan_Run> best_scan_turn("scan");
    Walk_Run first_walk;
    Scan_Run first_scan;
    bool same_records = true;
    for (int run = 1; run <= Runs; ++run) {
        Walk_Run walk = Walk_All();
        Scan_Run scan = Scan_All(window);
        std::printf("run %d: bare walk %.3f s (%lld keys), scan 0xFFFF %.3f s (%d problems, %d planted)\n", run,
                    walk.seconds, walk.keys, scan.seconds, scan.found, scan.planted_found);
        std::fflush(stdout);
        if (run == 1) {
            first_walk = walk;
            first_scan = scan;
        }
        const bool same_scan = scan.found == first_scan.found && scan.planted_found == first_scan.planted_found;
        if (!scan.all_taken || !same_scan)
            same_records = false;
        best_walk_turn.Offer(walk, walk.seconds, walk.keys == first_walk.keys);
        best_scan_turn.Offer(scan, scan.seconds,
                             scan.all_taken && same_scan && scan.planted_found == Bench_Registry::Extension_Count);
    }
    DestroyWindow(window);
    Bench_Registry::Remove();

    best_walk_turn.Tell_Left_Out();
    best_scan_turn.Tell_Left_Out();
    if (!best_walk_turn.Known() || !best_scan_turn.Known()) {
        std::printf("the scan did not report the same records, or not each to its window\n");
        return 1;
    }
    const Scan_Run &best_scan = best_scan_turn.Best();
    const double walk_seconds = best_walk_turn.Seconds();
    const AsCore::Scan_Times &phases = best_scan.phases;
    std::printf("best of %d: bare walk %.3f s, scan %.3f s (%d problems)\n", Runs, walk_seconds, best_scan.seconds,
                best_scan.found);
    std::printf("ratio scan / walk: %.2f\n", Ratio(best_scan.seconds, walk_seconds));
    // the checks' own time is what they spent besides their file tests; the rest is the
    // verification's messages, clones and list work
    double checks = phases.checks - phases.file_tests;
    double rest = best_scan.seconds - phases.collection - phases.checks;
    std::printf("  collection: %.3f s, ratio %.2f\n", phases.collection, Ratio(phases.collection, walk_seconds));
    std::printf("  checks:     %.3f s, ratio %.2f\n", checks, Ratio(checks, walk_seconds));
    std::printf("  file tests: %.3f s, ratio %.2f\n", phases.file_tests, Ratio(phases.file_tests, walk_seconds));
    std::printf("  the rest:   %.3f s, ratio %.2f\n", rest, Ratio(rest, walk_seconds));
    // every planted extension is a problem of its own, and each run reports the same records
    if (!same_records || best_scan.planted_found != Bench_Registry::Extension_Count) {
        std::printf("the scan did not report the same records, or not each to its window: %d of %d planted "
                    "problems\n",
                    best_scan.planted_found, Bench_Registry::Extension_Count);
        return 1;
    }
    return 0;
}
