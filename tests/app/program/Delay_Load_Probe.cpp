// Started by the delay-load test: calls a function of a library the probe links as the
// program links its delayed ones, through the program's own hooks.
//   (no argument) wininet, which the test may plant a copy of beside the probe: exit code 0
//                 when the library came from the system folder, 1 when from anywhere else
//   missing       a library that exists nowhere
//   absent        a function version.dll does not have
// The last two never return: the hooks end the probe with the loader's code.
#include <windows.h>
#include <wininet.h>

#include <cstring>
#include <cwchar>

extern "C" __declspec(dllimport) int WINAPI Hk_Missing_Function(void);
extern "C" __declspec(dllimport) int WINAPI Hk_Absent_Function(void);

int main(int argc, char **argv)
{
    if (argc > 1 && !std::strcmp(argv[1], "missing"))
        return Hk_Missing_Function();
    if (argc > 1 && !std::strcmp(argv[1], "absent"))
        return Hk_Absent_Function();
    wchar_t host[64] = {};
    URL_COMPONENTSW parts = {};
    parts.dwStructSize = sizeof(parts);
    parts.lpszHostName = host;
    parts.dwHostNameLength = 64;
    ::InternetCrackUrlW(L"http://example.invalid/", 0, 0, &parts);
    wchar_t loaded[MAX_PATH] = {}, system[MAX_PATH] = {};
    ::GetModuleFileNameW(::GetModuleHandleW(L"wininet.dll"), loaded, MAX_PATH);
    const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
    const bool from_system = length && !_wcsnicmp(loaded, system, length) && loaded[length] == L'\\';
    return from_system ? 0 : 1;
}
