// Times a full scan (mask 0xFFFF) against a bare walk of the keys the scan reads, over a
// registry enlarged by 100,000 generated keys. Run it inside the sandbox prefix:
//   scripts/wine-sandbox exec <build> <build>/bench/bench_scan.exe
// The bare walk enumerates, with RegEnumKeyExW and RegEnumValueW only, every key below
// each category key (the root of HKEY_CLASSES_ROOT one level deep: its children that the
// scan reads are walked on their own). Every generated key is removed again at the end.

#include <windows.h>
#include <cstdio>
#include <string>
#include <vector>
#include "AsCore.h"
#include "Bench_Registry.h"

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

LRESULT CALLBACK Engine_Window(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_ENGINE_JOB_DONE || message == WM_ENGINE_JOB_ABORTED) {
        *reinterpret_cast<bool *>(GetWindowLongPtrW(window, GWLP_USERDATA)) = true;
        return 0;
    }
    if (message >= WM_USER)
        return 0;
    return DefWindowProcW(window, message, wparam, lparam);
}

double Seconds_Since(const LARGE_INTEGER &start)
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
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

    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    long long keys = 0;
    for (const Walk_Root &walk : Walk_Roots) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(walk.root, walk.path, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            keys += Walk(key, walk.deep);
            RegCloseKey(key);
        }
    }
    double walk_seconds = Seconds_Since(start);

    WNDCLASSW window_class = {};
    window_class.lpfnWndProc = &Engine_Window;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"HkScanBench";
    RegisterClassW(&window_class);
    HWND window = CreateWindowExW(0, L"HkScanBench", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    bool ended = false;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&ended));

    double scan_seconds = 0;
    int found = 0;
    {
        AsCore engine(nullptr);
        engine.Set_Window(window);
        QueryPerformanceCounter(&start);
        engine.Start_Scan(0xFFFF);
        MSG message;
        while (!ended && GetMessageW(&message, nullptr, 0, 0) > 0)
            DispatchMessageW(&message);
        scan_seconds = Seconds_Since(start);
        for (int index = 0; index < SCAN_CATEGORY_COUNT; ++index)
            found += engine.Get_Results(index).count;
    }
    DestroyWindow(window);
    Bench_Registry::Remove();

    std::printf("bare walk: %.3f s (%lld keys)\n", walk_seconds, keys);
    std::printf("scan 0xFFFF: %.3f s (%d problems)\n", scan_seconds, found);
    std::printf("ratio scan / walk: %.2f\n", walk_seconds > 0 ? scan_seconds / walk_seconds : 0.0);
    return 0;
}
