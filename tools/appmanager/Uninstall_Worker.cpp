#include "Uninstall_Worker.h"

#include <thread>
#include "CMessageBox.h"

std::atomic<Uninstall_Worker::Refusal_Sink> Uninstall_Worker::refusal_sink{nullptr};

bool Uninstall_Worker::Start(AUninstall_Entry &entry)
{
    if (!owner || !entry.Claim_Uninstall())
        return false;
    try {
        std::thread(&Uninstall_Worker::Run, &entry, owner, language).detach();
    } catch (...) {
        entry.End_Uninstall();
        return false;
    }
    return true;
}

void Uninstall_Worker::Run(AUninstall_Entry *entry, HWND owner, const AsLanguage_Manager *language)
{
    EnableWindow(owner, FALSE);
    const Uninstall_Result end = entry->Run_Uninstaller();
    for (const std::wstring &text : end.told) {
        if (Refusal_Sink sink = refusal_sink.load())
            sink(owner, text);
        else
            CMessageBox::Show(owner, language, text.c_str(), MB_OK | MB_ICONWARNING);
    }
    // The owner takes input again before the result is told and the entry let go: enabled
    // after, it could be enabled in the middle of the next uninstall the result starts.
    EnableWindow(owner, TRUE);
    entry->End_Uninstall();
    if (end.ran)
        PostMessageW(owner, WM_UNINSTALL_DONE, reinterpret_cast<WPARAM>(entry), static_cast<LPARAM>(end.code));
}
