// A stand-in uninstaller that the uninstall tests start: it appends its command line to a
// record file and exits with the code it is given.
//   fake_uninstaller RECORD CODE [sleep MS] [handover COPY CODE MS] [temp FILE]
// handover: copies itself to COPY, starts the copy with "RECORD CODE sleep MS" and exits
// at once, as some uninstallers hand over to a copy of themselves. temp: appends
// "TEMP=... TMP=..." to FILE and leaves a file of its own in that TEMP, as an uninstaller
// that unpacks does. places: appends "CWD=... PATH=... TEMP=..." to FILE. load: loads the
// library NAME as a program does that names it alone, and appends "LOADED=" and the file it
// was loaded from (or "none") to FILE.
//   ... [places FILE] [load NAME FILE]
#include <windows.h>
#include <shellapi.h>
#include <cstdio>
#include <cwchar>
#include <string>
#include "Process_Start.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count < 3)
        return 99;
    FILE *record = _wfopen(arguments[1], L"ab");
    if (record) {
        std::wstring line = std::wstring(GetCommandLineW()) + L"\n";
        fwrite(line.data(), sizeof(wchar_t), line.size(), record);
        fclose(record);
    }
    int code = _wtoi(arguments[2]);
    for (int i = 3; i < count; ++i) {
        if (wcscmp(arguments[i], L"temp") == 0 && i + 1 < count) {
            wchar_t temp[MAX_PATH] = L"", tmp[MAX_PATH] = L"";
            GetEnvironmentVariableW(L"TEMP", temp, MAX_PATH);
            GetEnvironmentVariableW(L"TMP", tmp, MAX_PATH);
            FILE *seen = _wfopen(arguments[++i], L"ab");
            if (seen) {
                std::wstring line = std::wstring(L"TEMP=") + temp + L" TMP=" + tmp + L"\n";
                fwrite(line.data(), sizeof(wchar_t), line.size(), seen);
                fclose(seen);
            }
            FILE *unpacked = _wfopen((std::wstring(temp) + L"\\unpacked.bin").c_str(), L"wb");
            if (unpacked)
                fclose(unpacked);
        } else if (wcscmp(arguments[i], L"places") == 0 && i + 1 < count) {
            static wchar_t current[MAX_PATH], path[32768], temp[MAX_PATH];
            GetCurrentDirectoryW(MAX_PATH, current);
            GetEnvironmentVariableW(L"PATH", path, 32768);
            GetEnvironmentVariableW(L"TEMP", temp, MAX_PATH);
            FILE *seen = _wfopen(arguments[++i], L"ab");
            if (seen) {
                std::wstring line = std::wstring(L"CWD=") + current + L" PATH=" + path + L" TEMP=" + temp + L"\n";
                fwrite(line.data(), sizeof(wchar_t), line.size(), seen);
                fclose(seen);
            }
        } else if (wcscmp(arguments[i], L"load") == 0 && i + 2 < count) {
            wchar_t from[MAX_PATH] = L"none";
            if (HMODULE library = LoadLibraryW(arguments[i + 1]))
                GetModuleFileNameW(library, from, MAX_PATH);
            FILE *seen = _wfopen(arguments[i + 2], L"ab");
            if (seen) {
                std::wstring line = std::wstring(L"LOADED=") + from + L"\n";
                fwrite(line.data(), sizeof(wchar_t), line.size(), seen);
                fclose(seen);
            }
            i += 2;
        } else if (wcscmp(arguments[i], L"sleep") == 0 && i + 1 < count) {
            Sleep(static_cast<DWORD>(_wtoi(arguments[++i])));
        } else if (wcscmp(arguments[i], L"handover") == 0 && i + 3 < count) {
            wchar_t self[MAX_PATH] = {};
            GetModuleFileNameW(nullptr, self, MAX_PATH);
            CopyFileW(self, arguments[i + 1], FALSE);
            std::wstring line = std::wstring(L"\"") + arguments[i + 1] + L"\" \"" + arguments[1] + L"\" " +
                                arguments[i + 2] + L" sleep " + arguments[i + 3];
            STARTUPINFOW startup = {};
            startup.cb = sizeof(startup);
            PROCESS_INFORMATION process = {};
            if (Process_Start::Tried([&] {
                    return CreateProcessW(arguments[i + 1], &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                          &startup, &process);
                })) {
                CloseHandle(process.hThread);
                CloseHandle(process.hProcess);
            }
            i += 3;
        }
    }
    return code;
}
