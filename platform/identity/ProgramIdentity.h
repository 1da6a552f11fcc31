#pragma once
// What the program and Setupmate both know of a running copy: its window class, the image
// it runs from and its registry key. Setupmate links nothing of the program, so these are
// plain constants.

namespace ProgramIdentity {
// The main dialog's template names this class; a window of another class is not ours.
constexpr const wchar_t *Main_Window_Class = L"QuillmarkHivekeeperMainWnd";
constexpr const wchar_t *Image_Name = L"Quillmark Hivekeeper.exe";
constexpr const wchar_t *Product_Key = L"SOFTWARE\\Quillmark\\Quillmark Hivekeeper";
constexpr const wchar_t *Mutex_Name = L"Quillmark Hivekeeper Mutex";
}
