#pragma once
// Helpers of the uninstall tests: Uninstall keys planted in one registry view and removed
// again, the path of our own stand-in uninstaller, shortcuts, and a window that collects
// the uninstall results posted to it.

#include <windows.h>
#include <string>
#include <utility>
#include <vector>

namespace Uninstall_Fixture {

// Uninstall subkeys planted under one root and view; every one is deleted with its
// values when the object goes.
class Planted_Programs {
public:
    Planted_Programs(HKEY root, REGSAM view) : root(root), view(view) {}
    ~Planted_Programs();
    Planted_Programs(const Planted_Programs &) = delete;
    Planted_Programs &operator=(const Planted_Programs &) = delete;

    void Text(const std::wstring &key_name, const wchar_t *value, const std::wstring &text);
    void Raw(const std::wstring &key_name, const wchar_t *value, DWORD type, const void *data, DWORD size);
    void Dword(const std::wstring &key_name, const wchar_t *value, DWORD number);

private:
    HKEY root;
    REGSAM view;
    std::vector<std::wstring> planted;
};

// tests/tools/uninstall/fake_uninstaller.exe beside the test
std::wstring Fake_Uninstaller();
// Writes a shell link at path to target (with arguments); the caller has COM initialised.
bool Make_Shortcut(const std::wstring &path, const std::wstring &target, const std::wstring &arguments = L"");
// The lines the stand-in uninstaller recorded in record.
std::vector<std::wstring> Recorded_Lines(const std::wstring &record);

// A message-only window on the test thread that keeps every WM_UNINSTALL_DONE.
class Result_Window {
public:
    Result_Window();
    ~Result_Window();
    HWND Get() const { return window; }
    // Pumps until a result came or the time ran out; false on time-out.
    bool Wait(DWORD milliseconds);
    std::vector<std::pair<WPARAM, LPARAM>> results;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    HWND window = nullptr;
};
}
