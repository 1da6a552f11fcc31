#pragma once
// Setupmate.dll as the setup package sees it: loaded from the build, its exports found by
// ordinal; and the registry state the tests start from.

#include <windows.h>
#include <msi.h>
#include <string>

namespace SetupmateDll {
using Export = UINT(WINAPI *)(MSIHANDLE);

HMODULE Module();
std::wstring Path();
// The export of that ordinal; null when there is none.
Export By_Ordinal(unsigned ordinal);
UINT Call(unsigned ordinal, MSIHANDLE installation = 0);

enum Ordinal : unsigned {
    CLOSERC = 1, CleanKeys, ETP, EndInstallation, TVK, LoadKeys, RHWND, RIK, RMREGKEY, RmTask, SaveKeys,
    SetCounrtyIso2, SetDownloaderParams, StartInstallation, UninstallSatats
};

// Removes HKCU\Software\Quillmark with everything below it.
void Remove_Maker_Key();
// The raw bytes and type of a value; false when it is missing.
bool Read_Raw(const wchar_t *subkey, const wchar_t *name, std::wstring &bytes_as_text, DWORD &type, DWORD &size);
bool Read_Dword(const wchar_t *subkey, const wchar_t *name, DWORD &value);
void Write_Text(const wchar_t *subkey, const wchar_t *name, const std::wstring &text);
void Write_Dword(const wchar_t *subkey, const wchar_t *name, DWORD value);
void Create_Key(const wchar_t *subkey);
}
