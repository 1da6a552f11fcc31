#pragma once
// Looks at the modal box a call opens on this thread, from inside the box's own loop: the
// box's pictures (on screen and printed, frame included), its places, then a command that
// ends it.

#include "WindowPicture.h"

#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ModalWatch {
    // to do inside the loop once the box shows; returns the command that ends the box
    std::function<UINT(HWND box)> act;
    HWND box = nullptr;
    int ticks = 0;
    std::unique_ptr<WindowPicture> screen, printed, active;
    RECT window = {};
    RECT client = {};                              // in window coordinates
    struct Control_Seen {
        int id;
        std::wstring kind, text;
        RECT place;  // in window coordinates
    };
    std::vector<Control_Seen> controls;
    bool seen = false;

    // runs show, a modal call; its box is looked at and ended with act's command
    void Run(const std::function<void()> &show)
    {
        current() = this;
        // windows already open are not the box
        before.clear();
        ::EnumThreadWindows(
            ::GetCurrentThreadId(),
            [](HWND window, LPARAM into) -> BOOL {
                reinterpret_cast<std::vector<HWND> *>(into)->push_back(window);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&before));
        UINT_PTR timer = ::SetTimer(nullptr, 0, 50, Look);
        show();
        ::KillTimer(nullptr, timer);
        current() = nullptr;
    }
    // the place of the box's control of this id, or of this class and text
    bool Control(int id, RECT *place = nullptr) const
    {
        for (const auto &control : controls)
            if (control.id == id) {
                if (place)
                    *place = control.place;
                return true;
            }
        return false;
    }
    bool Button(const wchar_t *text, RECT *place = nullptr) const
    {
        for (const auto &control : controls)
            if (::lstrcmpiW(control.kind.c_str(), L"Button") == 0 && control.text == text) {
                if (place)
                    *place = control.place;
                return true;
            }
        return false;
    }
    // a point of the client area as the screen picture holds it
    COLORREF On_Screen(int x, int y) const { return screen ? screen->At(client.left + x, client.top + y) : CLR_INVALID; }

private:
    std::vector<HWND> before;
    static ModalWatch *&current()
    {
        static ModalWatch *watch = nullptr;
        return watch;
    }
    static BOOL CALLBACK Find_Box(HWND window, LPARAM)
    {
        wchar_t name[16] = {};
        ::GetClassNameW(window, name, ARRAYSIZE(name));
        const std::vector<HWND> &before = current()->before;
        if (::IsWindowVisible(window) && ::lstrcmpW(name, L"#32770") == 0 &&
            std::find(before.begin(), before.end(), window) == before.end()) {
            current()->box = window;
            return FALSE;
        }
        return TRUE;
    }
    static void CALLBACK Look(HWND, UINT, UINT_PTR, DWORD)
    {
        ModalWatch *watch = current();
        if (!watch || watch->seen)
            return;
        if (!watch->box)
            ::EnumThreadWindows(::GetCurrentThreadId(), Find_Box, 0);
        if (!watch->box || ++watch->ticks < 4)
            return;
        watch->seen = true;
        HWND box = watch->box;
        ::GetWindowRect(box, &watch->window);
        RECT client;
        ::GetClientRect(box, &client);
        ::MapWindowPoints(box, nullptr, reinterpret_cast<POINT *>(&client), 2);
        ::OffsetRect(&client, -watch->window.left, -watch->window.top);
        watch->client = client;
        for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            RECT at;
            ::GetWindowRect(child, &at);
            ::OffsetRect(&at, -watch->window.left, -watch->window.top);
            wchar_t kind[64] = {}, text[256] = {};
            ::GetClassNameW(child, kind, ARRAYSIZE(kind));
            ::GetWindowTextW(child, text, ARRAYSIZE(text));
            watch->controls.push_back({::GetDlgCtrlID(child), kind, text, at});
        }
        watch->screen.reset(new WindowPicture(box, false));
        watch->printed.reset(new WindowPicture(box, true));
        // as the user sees it when it has come to the front
        ::SendMessageW(box, WM_NCACTIVATE, TRUE, 0);
        watch->active.reset(new WindowPicture(box, true));
        UINT command = watch->act ? watch->act(box) : IDOK;
        // a click on the button of that id, as the user makes it; a command where there is none
        if (HWND button = command ? ::GetDlgItem(box, static_cast<int>(command)) : nullptr)
            ::PostMessageW(button, BM_CLICK, 0, 0);
        else if (command)
            ::PostMessageW(box, WM_COMMAND, command, 0);
    }
};
