// What the skin costs a dialog: the time to make, paint and close the same captioned dialog
// of standard controls with the skin and without it, over many rounds.
#include "CXTPSkinManager.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {
// a small captioned dialog built in memory: a check box, a group box, an edit and two buttons
struct Template {
    alignas(4) WORD words[512] = {};
    int used = 0;
    void Word(WORD value) { words[used++] = value; }
    void Text(const wchar_t *text)
    {
        do
            Word(*text);
        while (*text++);
    }
    void Align()
    {
        if (used % 2)
            Word(0);
    }
    void Control(DWORD style, short x, short y, short cx, short cy, WORD id, WORD kind, const wchar_t *text)
    {
        Align();
        DLGITEMTEMPLATE item = {WS_CHILD | WS_VISIBLE | style, 0, x, y, cx, cy, id};
        memcpy(&words[used], &item, sizeof(item));
        used += sizeof(item) / 2;
        Word(0xFFFF);
        Word(kind);
        Text(text);
        Word(0);
    }
};

const DLGTEMPLATE *Dialog_Template(Template &t)
{
    DLGTEMPLATE head = {DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 5, 0, 0, 200, 100};
    memcpy(t.words, &head, sizeof(head));
    t.used = sizeof(head) / 2;
    t.Word(0);
    t.Word(0);
    t.Text(L"Bench");
    t.Word(8);
    t.Text(L"MS Shell Dlg");
    t.Control(BS_AUTOCHECKBOX, 10, 10, 80, 10, 100, 0x0080, L"Check");
    t.Control(BS_GROUPBOX, 5, 25, 100, 40, 101, 0x0080, L"Group");
    t.Control(WS_BORDER, 110, 10, 80, 14, 102, 0x0081, L"");
    t.Control(BS_DEFPUSHBUTTON, 80, 75, 50, 14, IDOK, 0x0080, L"OK");
    t.Control(BS_PUSHBUTTON, 140, 75, 50, 14, IDCANCEL, 0x0080, L"Cancel");
    return reinterpret_cast<const DLGTEMPLATE *>(t.words);
}

INT_PTR CALLBACK Procedure(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

double Now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Pump()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// a dialog's steps, in milliseconds a dialog
struct Steps {
    double open = 0;     // made, shown and painted whole: frame, background, every control
    double repaint = 0;  // all of it painted again, frame included
    double print = 0;    // printed into memory, frame and controls
    double close = 0;
    void Best_Of(const Steps &other)
    {
        open = std::min(open, other.open);
        repaint = std::min(repaint, other.repaint);
        print = std::min(print, other.print);
        close = std::min(close, other.close);
    }
};

void Print(HWND window)
{
    RECT place;
    ::GetWindowRect(window, &place);
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, place.right - place.left, place.bottom - place.top);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(memory), PRF_NONCLIENT | PRF_ERASEBKGND | PRF_CLIENT);
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        ::SendMessageW(child, WM_PRINT, reinterpret_cast<WPARAM>(memory), PRF_NONCLIENT | PRF_ERASEBKGND | PRF_CLIENT);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
}

// the mean of one batch of dialogs
Steps Batch(const DLGTEMPLATE *dialog, int count)
{
    Steps steps;
    for (int index = 0; index < count; ++index) {
        double start = Now();
        HWND window = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), dialog, nullptr, Procedure, 0);
        if (!window)
            return Steps{-1, -1, -1, -1};
        ::ShowWindow(window, SW_SHOWNA);
        ::UpdateWindow(window);
        Pump();
        double step = Now();
        steps.open += step - start;
        start = step;
        ::RedrawWindow(window, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Pump();
        step = Now();
        steps.repaint += step - start;
        start = step;
        Print(window);
        step = Now();
        steps.print += step - start;
        start = step;
        ::DestroyWindow(window);
        Pump();
        steps.close += Now() - start;
    }
    steps.open /= count;
    steps.repaint /= count;
    steps.print /= count;
    steps.close /= count;
    return steps;
}
}

// Without a window manager (Xvfb), Wine waits two seconds for every captioned window it hides to be
// withdrawn by one. Windows Wine leaves unmanaged are hidden at once: under Wine the bench runs
// itself again with that setting for its own executable alone, and takes the setting back after.
const wchar_t *const Unmanaged_Key = L"Software\\Wine\\AppDefaults\\bench_skin.exe\\X11 Driver";
const wchar_t *const Rerun_Variable = L"HK_BENCH_SKIN_UNMANAGED";

bool Under_Wine()
{
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

// an empty key goes; one that holds anything stays
void Remove_If_Empty(const wchar_t *path)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_QUERY_VALUE, &key))
        return;
    DWORD subkeys = 1, values = 1;
    ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                       nullptr);
    ::RegCloseKey(key);
    if (!subkeys && !values)
        ::RegDeleteKeyW(HKEY_CURRENT_USER, path);
}

// the bench's exit code from a run of its own with unmanaged windows, or -1 to run here
int Run_Unmanaged()
{
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, Unmanaged_Key, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                          &key, nullptr))
        return -1;
    // a setting made by someone else stays as it is
    if (::RegQueryValueExW(key, L"Managed", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
        ::RegCloseKey(key);
        return -1;
    }
    ::RegSetValueExW(key, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE *>(L"N"), 2 * sizeof(wchar_t));
    ::SetEnvironmentVariableW(Rerun_Variable, L"1");
    wchar_t program[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring command = ::GetCommandLineW();
    STARTUPINFOW start = {};
    start.cb = sizeof(start);
    PROCESS_INFORMATION process = {};
    DWORD code = static_cast<DWORD>(-1);
    if (::CreateProcessW(program, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process)) {
        ::WaitForSingleObject(process.hProcess, INFINITE);
        ::GetExitCodeProcess(process.hProcess, &code);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    ::RegDeleteValueW(key, L"Managed");
    ::RegCloseKey(key);
    Remove_If_Empty(Unmanaged_Key);
    Remove_If_Empty(L"Software\\Wine\\AppDefaults\\bench_skin.exe");
    return static_cast<int>(code);
}

int wmain(int argc, wchar_t **argv)
{
    if (Under_Wine() && !::GetEnvironmentVariableW(Rerun_Variable, nullptr, 0)) {
        const int code = Run_Unmanaged();
        if (code != -1)
            return code;
    }
    if (argc < 2) {
        std::fwprintf(stderr, L"usage: bench_skin <skin file> [dialogs a round] [rounds]\n");
        return 2;
    }
    const int count = argc > 2 ? std::max(1, std::stoi(argv[2])) : 40;
    const int rounds = argc > 3 ? std::max(1, std::stoi(argv[3])) : 7;
    Template t;
    const DLGTEMPLATE *dialog = Dialog_Template(t);
    CXTPSkinManager *skin = XTPSkinManager();
    skin->SetApplyOptions(skin->GetApplyOptions() | xtpSkinApplyFrame);
    if (!skin->LoadSkin(argv[1])) {
        std::fwprintf(stderr, L"%ls\n", skin->GetLoadError().c_str());
        return 1;
    }
    // warmed up both ways, then plain and skinned in turn, so that a busy machine slows both alike
    Batch(dialog, 5);
    skin->RemoveSkin();
    Batch(dialog, 5);
    const double huge = 1e30;
    Steps plain{huge, huge, huge, huge}, skinned{huge, huge, huge, huge};
    for (int round = 0; round < rounds; ++round) {
        skin->RemoveSkin();
        plain.Best_Of(Batch(dialog, count));
        // a round of the skin's dialogs drawn plain would pass for a skinned one
        if (!skin->LoadSkin(argv[1])) {
            std::fwprintf(stderr, L"%ls\n", skin->GetLoadError().c_str());
            return 1;
        }
        skinned.Best_Of(Batch(dialog, count));
    }
    if (plain.open < 0 || skinned.open < 0) {
        std::fwprintf(stderr, L"the dialog could not be made\n");
        return 1;
    }
    std::printf("a dialog, best of %d rounds of %d (ms):   plain  skinned  skin costs\n", rounds, count);
    const struct {
        const char *name;
        double Steps::*step;
    } lines[] = {{"opened (made, shown, painted)", &Steps::open},
                 {"painted again, frame included", &Steps::repaint},
                 {"printed into memory", &Steps::print},
                 {"closed", &Steps::close}};
    for (const auto &line : lines)
        std::printf("  %-36s %7.2f  %7.2f  %7.2f\n", line.name, plain.*line.step, skinned.*line.step,
                    skinned.*line.step - plain.*line.step);
    return 0;
}
