// What the skin costs a dialog: the time to make, paint and close the same captioned dialog
// of standard controls with the skin and without it, over many rounds.
#include "CXTPSkinManager.h"

#include <windows.h>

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

double Milliseconds_Per_Dialog(const DLGTEMPLATE *dialog, int rounds)
{
    auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) {
        HWND window = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), dialog, nullptr, Procedure, 0);
        if (!window)
            return -1;
        // painted into memory: a shown window's cost here is the display's, the same either way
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
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&message);
        ::DestroyWindow(window);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / rounds;
}
}

int wmain(int argc, wchar_t **argv)
{
    if (argc < 2) {
        std::fwprintf(stderr, L"usage: bench_skin <skin file> [rounds]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::stoi(argv[2]) : 200;
    Template t;
    const DLGTEMPLATE *dialog = Dialog_Template(t);
    Milliseconds_Per_Dialog(dialog, 10);
    const double plain = Milliseconds_Per_Dialog(dialog, rounds);
    CXTPSkinManager *skin = XTPSkinManager();
    skin->SetApplyOptions(skin->GetApplyOptions() | xtpSkinApplyFrame);
    if (!skin->LoadSkin(argv[1])) {
        std::fwprintf(stderr, L"%ls\n", skin->GetLoadError().c_str());
        return 1;
    }
    Milliseconds_Per_Dialog(dialog, 10);
    const double skinned = Milliseconds_Per_Dialog(dialog, rounds);
    std::printf("dialog opened, painted and closed: plain %.2f ms, skinned %.2f ms, skin costs %.2f ms\n", plain,
                skinned, skinned - plain);
    return 0;
}
