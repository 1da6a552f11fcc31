/*
 * Supports the uninstall tests with registry entries, shortcuts, a reader for the fake
 * uninstaller's record and a window that receives results. Text and Dword both write through Raw,
 * which notes each key it could open or create so that the destructor can delete it. Result_Window
 * ties its object to the window handle; Procedure then appends to results while Wait pumps
 * messages, so Wait has to run on the thread that created the window.
 */
#include "Uninstall_Fixture.h"

#include <shlobj.h>
#include <shobjidl.h>
#include "AUninstall_Entry.h"
#include "AUninstall_List.h"
#include "TestPaths.h"

namespace Uninstall_Fixture {

Planted_Programs::~Planted_Programs()
{
    for (const std::wstring &name : planted) {
        std::wstring path = std::wstring(AUninstall_List::UNINSTALL_KEY) + L"\\" + name;
        HKEY key;
        // Opened with the view flag because RegDeleteTreeW takes no view of its own. It empties
        // the key but leaves the key itself, and RegDeleteKeyExW below refuses a key that still
        // has subkeys.
        if (RegOpenKeyExW(root, path.c_str(), 0, KEY_ALL_ACCESS | view, &key) == ERROR_SUCCESS) {
            RegDeleteTreeW(key, nullptr);
            RegCloseKey(key);
        }
        RegDeleteKeyExW(root, path.c_str(), view, 0);
    }
}

void Planted_Programs::Raw(const std::wstring &key_name, const wchar_t *value, DWORD type, const void *data,
                           DWORD size)
{
    std::wstring path = std::wstring(AUninstall_List::UNINSTALL_KEY) + L"\\" + key_name;
    HKEY key;
    DWORD disposition = 0;
    // A key that already exists is opened and noted like a new one, so the destructor deletes it
    // as well: plant only names that no real program uses.
    if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key, &disposition) !=
        ERROR_SUCCESS)
        return;
    bool known = false;
    for (const std::wstring &name : planted)
        known = known || name == key_name;
    if (!known)
        planted.push_back(key_name);
    // A null value name makes the key alone, without a value.
    if (value)
        RegSetValueExW(key, value, 0, type, static_cast<const BYTE *>(data), size);
    RegCloseKey(key);
}

void Planted_Programs::Text(const std::wstring &key_name, const wchar_t *value, const std::wstring &text)
{
    // The size is in bytes and counts the terminator: "ab" gives (2 + 1) * 2 = 6.
    Raw(key_name, value, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void Planted_Programs::Dword(const std::wstring &key_name, const wchar_t *value, DWORD number)
{
    Raw(key_name, value, REG_DWORD, &number, sizeof(number));
}

std::wstring Fake_Uninstaller()
{
    return TestPaths::Executable_Folder() + L"\\fake_uninstaller.exe";
}

bool Make_Shortcut(const std::wstring &path, const std::wstring &target, const std::wstring &arguments)
{
    IShellLinkW *link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void **>(&link))))
        return false;
    link->SetPath(target.c_str());
    link->SetArguments(arguments.c_str());
    IPersistFile *file = nullptr;
    bool saved = false;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))) {
        saved = SUCCEEDED(file->Save(path.c_str(), TRUE));
        file->Release();
    }
    link->Release();
    return saved;
}

std::vector<std::wstring> Recorded_Lines(const std::wstring &record)
{
    std::string bytes = TestPaths::Read_File(record);
    std::wstring text(reinterpret_cast<const wchar_t *>(bytes.data()), bytes.size() / sizeof(wchar_t));
    std::vector<std::wstring> lines;
    size_t start = 0;
    // Only text ended by a newline counts: "a\nbc\n" ends at 1 and 4 and gives "a" and "bc"; an
    // unfinished tail is dropped.
    for (size_t end = text.find(L'\n'); end != std::wstring::npos; end = text.find(L'\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

Result_Window::Result_Window()
{
    WNDCLASSW window_class = {};
    window_class.lpfnWndProc = Procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"HkUninstallResults";
    // Fails harmlessly when an earlier object registered the class, which stays registered.
    RegisterClassW(&window_class);
    window = CreateWindowW(L"HkUninstallResults", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Result_Window::~Result_Window()
{
    DestroyWindow(window);
}

bool Result_Window::Wait(DWORD milliseconds)
{
    DWORD start = GetTickCount();
    size_t before = results.size();
    // Only results that arrive during this call count. The unsigned difference stays right when
    // the tick count wraps, and the 50 ms slices let the time-out be noticed without messages.
    while (results.size() == before && GetTickCount() - start < milliseconds) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    return results.size() != before;
}

LRESULT CALLBACK Result_Window::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_UNINSTALL_DONE) {
        auto *self = reinterpret_cast<Result_Window *>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self)
            self->results.push_back({wparam, lparam});
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}
}

