#pragma once
// Registry keys, values and folders that Setupmate shares with the program.

namespace InstallerNames {
constexpr const wchar_t *Maker_Key = L"Software\\Quillmark";
constexpr const wchar_t *Run_Once_Key = L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr const wchar_t *Run_Once_Value = L"Quillmark Hivekeeper Windows service";
// below the user's application data
constexpr const wchar_t *Maker_Folder = L"\\Quillmark";
constexpr const wchar_t *Data_Folder = L"\\Quillmark\\Quillmark Hivekeeper";
}
