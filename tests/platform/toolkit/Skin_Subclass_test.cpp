// The skin's subclassing: the order procedures answer in, one removed while it answers, a
// message sent from inside another, and the window's end.
#include <gtest/gtest.h>

#include "Skin_Subclass.h"

#include <atomic>
#include <string>
#include <thread>

namespace {
// Sends private messages to a bare popup window and reads back, from one shared string, which
// procedures heard them and in what order. Named_Proc joins the chain through Skin_Subclass under
// different ids, appends the name carried in its data and hands the message to
// Skin_Subclass::Next; Own_Proc ends the chain with its own answer. Most tests build a chain,
// clear heard, send a message and compare the string. Nothing locks heard, so these messages must
// be sent and answered on the thread that runs the tests.
const UINT Probe = WM_APP + 1, Probe_Inside = WM_APP + 2, Remove_Me = WM_APP + 3;
std::string heard;

LRESULT CALLBACK Own_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == Probe || message == Probe_Inside || message == Remove_Me) {
        heard += "own;";
        // An answer the default procedure would not give for these messages, so a test that gets 7
        // knows the result came back through each procedure in between.
        return 7;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

HWND Make_Window()
{
    // Registered on the first call and kept for the process, since a second RegisterClassW under
    // the same name would fail. A failed registration leaves 0, and later calls then return null.
    static ATOM atom = [] {
        WNDCLASSW kind = {};
        kind.lpfnWndProc = Own_Proc;
        kind.hInstance = ::GetModuleHandleW(nullptr);
        kind.lpszClassName = L"HkSubclassProbe";
        return ::RegisterClassW(&kind);
    }();
    return atom ? ::CreateWindowExW(0, L"HkSubclassProbe", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr)
                : nullptr;
}

// each procedure writes its name (the data), passes the message on and answers what it got
LRESULT CALLBACK Named_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data)
{
    if (message == Probe || message == Probe_Inside || message == Remove_Me) {
        heard += reinterpret_cast<const char *>(data);
        heard += ";";
        // Removes itself before Next is called, so Next has to find the rest of the chain although
        // the procedure now answering is no longer in it.
        if (message == Remove_Me && id == 2)
            Skin_Subclass::Remove(window, Named_Proc, id);
        // the first to hear a probe asks the window something in between
        if (message == Probe && id == 2)
            ::SendMessageW(window, Probe_Inside, 0, 0);
    }
    return Skin_Subclass::Next(window, message, wParam, lParam);
}

// Joined through SetWindowSubclass itself, so it passes on with DefSubclassProc and not
// Skin_Subclass::Next.
LRESULT CALLBACK Outer_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == Probe)
        heard += "outer;";
    return ::DefSubclassProc(window, message, wParam, lParam);
}
}

TEST(SkinSubclass, TheLastSetAnswersFirstAndPassesOnToTheEarlierOnesAndTheWindowsOwn)
{
    HWND window = Make_Window();
    ASSERT_TRUE(window);
    ASSERT_TRUE(Skin_Subclass::Set(window, Named_Proc, 1, reinterpret_cast<DWORD_PTR>("first")));
    ASSERT_TRUE(Skin_Subclass::Set(window, Named_Proc, 2, reinterpret_cast<DWORD_PTR>("second")));
    // set again: the same place, the new data
    ASSERT_TRUE(Skin_Subclass::Set(window, Named_Proc, 1, reinterpret_cast<DWORD_PTR>("again")));
    EXPECT_STREQ(reinterpret_cast<const char *>(Skin_Subclass::Data_Of(window, Named_Proc, 1)), "again");
    EXPECT_EQ(Skin_Subclass::Data_Of(window, Named_Proc, 3), 0u);
    heard.clear();
    EXPECT_EQ(::SendMessageW(window, Probe_Inside, 0, 0), 7);
    EXPECT_EQ(heard, "second;again;own;");
    ::DestroyWindow(window);
}

TEST(SkinSubclass, AMessageSentFromInsideAnotherGoesTheWholeWayAndTheOuterOneGoesOnWhereItWas)
{
    HWND window = Make_Window();
    ASSERT_TRUE(window);
    Skin_Subclass::Set(window, Named_Proc, 1, reinterpret_cast<DWORD_PTR>("first"));
    Skin_Subclass::Set(window, Named_Proc, 2, reinterpret_cast<DWORD_PTR>("second"));
    heard.clear();
    EXPECT_EQ(::SendMessageW(window, Probe, 0, 0), 7);
    // Id 2 writes "second;" and then sends Probe_Inside, which runs the whole chain and adds
    // "second;first;own;"; only then does the outer Probe go on with "first;own;".
    EXPECT_EQ(heard, "second;second;first;own;first;own;");
    ::DestroyWindow(window);
}

TEST(SkinSubclass, OneRemovedWhileItAnswersPassesThatMessageOnAndHearsNoMore)
{
    HWND window = Make_Window();
    ASSERT_TRUE(window);
    Skin_Subclass::Set(window, Named_Proc, 1, reinterpret_cast<DWORD_PTR>("first"));
    Skin_Subclass::Set(window, Named_Proc, 2, reinterpret_cast<DWORD_PTR>("second"));
    heard.clear();
    ::SendMessageW(window, Remove_Me, 0, 0);
    EXPECT_EQ(heard, "second;first;own;");
    EXPECT_EQ(Skin_Subclass::Data_Of(window, Named_Proc, 2), 0u);
    heard.clear();
    ::SendMessageW(window, Remove_Me, 0, 0);
    EXPECT_EQ(heard, "first;own;");
    ::DestroyWindow(window);
}

TEST(SkinSubclass, ASystemSubclassOverOursAndTheWindowsEndLeaveNothingBehind)
{
    HWND window = Make_Window();
    ASSERT_TRUE(window);
    Skin_Subclass::Set(window, Named_Proc, 1, reinterpret_cast<DWORD_PTR>("first"));
    ASSERT_TRUE(::SetWindowSubclass(window, Outer_Proc, 9, 0));
    heard.clear();
    EXPECT_EQ(::SendMessageW(window, Probe, 0, 0), 7);
    EXPECT_EQ(heard, "outer;first;own;");
    ::DestroyWindow(window);
    // The window is destroyed by now, so a lookup on its old handle must find nothing.
    EXPECT_EQ(Skin_Subclass::Data_Of(window, Named_Proc, 1), 0u);
}

TEST(SkinSubclass, AWindowOfAnotherThreadIsNotSubclassedNorFreedOfItFromThisOne)
{
    std::atomic<HWND> other{nullptr};
    std::atomic<bool> done{false};
    std::thread owner([&] {
        HWND window = Make_Window();
        Skin_Subclass::Set(window, Named_Proc, 2, reinterpret_cast<DWORD_PTR>("second"));
        // Published after Set, so once the test thread sees the handle the window already has its
        // subclass with id 2.
        other = window;
        while (!done)
            ::Sleep(5);
        ::DestroyWindow(other);
    });
    while (!other)
        ::Sleep(5);
    // These stay EXPECTs: an ASSERT would leave the test with done still false and a joinable
    // thread, whose destructor ends the process.
    EXPECT_FALSE(Skin_Subclass::Set(other, Named_Proc, 1, reinterpret_cast<DWORD_PTR>("first")));
    EXPECT_EQ(Skin_Subclass::Data_Of(other, Named_Proc, 1), 0u);
    Skin_Subclass::Remove(other, Named_Proc, 2);
    EXPECT_STREQ(reinterpret_cast<const char *>(Skin_Subclass::Data_Of(other, Named_Proc, 2)), "second");
    done = true;
    owner.join();
}
