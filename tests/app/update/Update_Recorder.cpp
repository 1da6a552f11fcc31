// A stand-in for an installer or uninstaller in the update tests, told what to do by the
// values of the test's key (Recorder_Setting.h): appends its command line to the file named
// by HK_UPDATE_RECORD and exits; with HK_UPDATE_SLEEP it waits first.
// With HK_UPDATE_PROBE it tries to change its own image (open it for writing, open it for
// delete, rename it) and appends what it was answered to that file, as
// "write=refused delete=refused rename=refused" (or "allowed" for each). With HK_UPDATE_TEMP
// it appends its TEMP and TMP to that file, as "TEMP=... TMP=...", with HK_UPDATE_PLACES its
// current folder and PATH, as "CWD=... PATH=...". With HK_UPDATE_REGISTER it
// registers itself as the product under that key name of HKLM's 64-bit Uninstall list, as a
// package that installs beside the installed copy does; HK_UPDATE_EXIT is its exit code. As
// an installer (its line holds "/D=" or "INSTALLDIR=") it copies itself into that folder as
// the program, unless HK_UPDATE_NO_PROGRAM is set; as an uninstaller ("SHOWSURV=NO") it
// deletes the file HK_UPDATE_REMOVE names, as an uninstaller that removes the new copy.
#include <windows.h>
#include <cstdio>
#include <string>
#include "Recorder_Setting.h"

namespace {
const wchar_t *Answer(bool refused)
{
    return refused ? L"refused" : L"allowed";
}

std::wstring Probe_Own_Image()
{
    wchar_t self[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE writer = CreateFileW(self, GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (writer != INVALID_HANDLE_VALUE)
        CloseHandle(writer);
    HANDLE deleter = CreateFileW(self, DELETE, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (deleter != INVALID_HANDLE_VALUE)
        CloseHandle(deleter);
    std::wstring moved = std::wstring(self) + L".moved";
    bool renamed = MoveFileExW(self, moved.c_str(), 0) != FALSE;
    if (renamed)
        MoveFileExW(moved.c_str(), self, 0);
    return std::wstring(L"write=") + Answer(writer == INVALID_HANDLE_VALUE) + L" delete=" +
           Answer(deleter == INVALID_HANDLE_VALUE) + L" rename=" + Answer(!renamed);
}

void Append_Line(const wchar_t *variable, const std::wstring &text)
{
    wchar_t path[MAX_PATH] = L"";
    if (!Recorder_Setting_Of(variable, path, MAX_PATH))
        return;
    FILE *file = _wfopen(path, L"ab");
    if (file) {
        std::wstring line = text + L"\n";
        fwrite(line.data(), sizeof(wchar_t), line.size(), file);
        fclose(file);
    }
}
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    wchar_t probe[MAX_PATH] = L"";
    if (Recorder_Setting_Of(L"HK_UPDATE_PROBE", probe, MAX_PATH))
        Append_Line(L"HK_UPDATE_PROBE", Probe_Own_Image());
    wchar_t temp_record[MAX_PATH] = L"";
    if (Recorder_Setting_Of(L"HK_UPDATE_TEMP", temp_record, MAX_PATH)) {
        wchar_t temp[MAX_PATH] = L"", tmp[MAX_PATH] = L"";
        GetEnvironmentVariableW(L"TEMP", temp, MAX_PATH);
        GetEnvironmentVariableW(L"TMP", tmp, MAX_PATH);
        Append_Line(L"HK_UPDATE_TEMP", std::wstring(L"TEMP=") + temp + L" TMP=" + tmp);
    }
    wchar_t places_record[MAX_PATH] = L"";
    if (Recorder_Setting_Of(L"HK_UPDATE_PLACES", places_record, MAX_PATH)) {
        wchar_t current[MAX_PATH] = L"", path[32768] = L"";
        GetCurrentDirectoryW(MAX_PATH, current);
        GetEnvironmentVariableW(L"PATH", path, 32768);
        Append_Line(L"HK_UPDATE_PLACES", std::wstring(L"CWD=") + current + L" PATH=" + path);
    }
    Append_Line(L"HK_UPDATE_RECORD", GetCommandLineW());
    const std::wstring line = GetCommandLineW();
    std::wstring install_folder;
    const size_t nsis = line.find(L" /D="), msi = line.find(L"INSTALLDIR=\"");
    if (nsis != std::wstring::npos)
        install_folder = line.substr(nsis + 4);
    else if (msi != std::wstring::npos)
        install_folder = line.substr(msi + 12, line.find(L'"', msi + 12) - msi - 12);
    wchar_t setting[MAX_PATH] = L"";
    if (!install_folder.empty() && !Recorder_Setting_Of(L"HK_UPDATE_NO_PROGRAM", setting, MAX_PATH)) {
        wchar_t self[MAX_PATH] = L"";
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        CreateDirectoryW(install_folder.c_str(), nullptr);
        CopyFileW(self, (install_folder + L"\\Quillmark Hivekeeper.exe").c_str(), FALSE);
    }
    if (line.find(L"SHOWSURV=NO") != std::wstring::npos && Recorder_Setting_Of(L"HK_UPDATE_REMOVE", setting, MAX_PATH))
        DeleteFileW(setting);
    wchar_t key_name[128] = L"";
    if (Recorder_Setting_Of(L"HK_UPDATE_REGISTER", key_name, 128)) {
        HKEY entry = nullptr;
        const std::wstring path = std::wstring(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + key_name;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr,
                            &entry, nullptr) == ERROR_SUCCESS) {
            const wchar_t name[] = L"Quillmark Hivekeeper";
            RegSetValueExW(entry, L"DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE *>(name), sizeof(name));
            wchar_t self[MAX_PATH] = L"";
            const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
            RegSetValueExW(entry, L"UninstallString", 0, REG_SZ, reinterpret_cast<const BYTE *>(self),
                           (length + 1) * sizeof(wchar_t));
            RegCloseKey(entry);
        }
    }
    wchar_t sleep[32] = L"";
    if (Recorder_Setting_Of(L"HK_UPDATE_SLEEP", sleep, 32))
        Sleep(static_cast<DWORD>(_wtoi(sleep)));
    wchar_t code[32] = L"";
    if (Recorder_Setting_Of(L"HK_UPDATE_EXIT", code, 32))
        return _wtoi(code);
    return 0;
}
