// A stand-in in-process server for the add-on tests: loading it leaves a file beside it
// ("<its path>.loaded"), so a test can tell whether anything loaded it. The file holds the
// loading process's current folder, PATH and TEMP, one "NAME=value" a line.

#include <windows.h>
#include <string>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        wchar_t path[MAX_PATH + 1] = {};
        DWORD length = GetModuleFileNameW(instance, path, MAX_PATH);
        if (length > 0 && length < MAX_PATH) {
            std::wstring marker = std::wstring(path, length) + L".loaded";
            HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                static wchar_t value[32768];
                std::wstring places;
                GetCurrentDirectoryW(32768, value);
                places += std::wstring(L"CWD=") + value + L"\n";
                for (const wchar_t *name : {L"PATH", L"TEMP"}) {
                    value[0] = 0;
                    GetEnvironmentVariableW(name, value, 32768);
                    places += std::wstring(name) + L"=" + value + L"\n";
                }
                DWORD written = 0;
                WriteFile(file, places.data(), static_cast<DWORD>(places.size() * sizeof(wchar_t)), &written, nullptr);
                CloseHandle(file);
            }
        }
    }
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllUnregisterServer()
{
    return S_OK;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllRegisterServer()
{
    return S_OK;
}
