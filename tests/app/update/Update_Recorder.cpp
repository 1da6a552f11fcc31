// A stand-in for an installer or uninstaller in the update tests: appends its command line
// to the file named by HK_UPDATE_RECORD and exits; with HK_UPDATE_SLEEP it waits first.
#include <windows.h>
#include <cstdio>
#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    wchar_t record[MAX_PATH] = L"";
    if (GetEnvironmentVariableW(L"HK_UPDATE_RECORD", record, MAX_PATH)) {
        FILE *file = _wfopen(record, L"ab");
        if (file) {
            std::wstring line = std::wstring(GetCommandLineW()) + L"\n";
            fwrite(line.data(), sizeof(wchar_t), line.size(), file);
            fclose(file);
        }
    }
    wchar_t sleep[32] = L"";
    if (GetEnvironmentVariableW(L"HK_UPDATE_SLEEP", sleep, 32))
        Sleep(static_cast<DWORD>(_wtoi(sleep)));
    return 0;
}
