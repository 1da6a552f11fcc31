#pragma once
// The uninstaller of a program on a thread of its own, for the application manager page: the
// owner window takes no input while it runs, what the run has to tell is shown on it, and
// WM_UNINSTALL_DONE goes to it at the end.

#include <windows.h>
#include <atomic>
#include <string>
#include "AUninstall_Entry.h"

class AsLanguage_Manager;

class Uninstall_Worker {
public:
    // owner: the window disabled meanwhile, owning the boxes and receiving WM_UNINSTALL_DONE;
    // language: the boxes' (none: English)
    Uninstall_Worker(HWND owner, const AsLanguage_Manager *language) : owner(owner), language(language) {}

    // On the user-interface thread: starts the entry's uninstaller thread and returns at once;
    // false when one of the entry's runs already (one uninstaller per program at a time) or
    // there is no owner. The entry stays until WM_UNINSTALL_DONE, or until its run has let it
    // go when it was uninstalled already (nothing is posted then).
    bool Start(AUninstall_Entry &entry);

    // Who is told what a run has to tell: a message box on the owner window unless set.
    using Refusal_Sink = void (*)(HWND owner, const std::wstring &text);
    static void Set_Refusal_Sink(Refusal_Sink sink) { refusal_sink = sink; }

private:
    static void Run(AUninstall_Entry *entry, HWND owner, const AsLanguage_Manager *language);

    HWND owner;
    const AsLanguage_Manager *language;
    static std::atomic<Refusal_Sink> refusal_sink;
};
