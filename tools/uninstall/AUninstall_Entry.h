#pragma once
// One installed program as the Windows "Uninstall" keys describe it, with its small icon,
// and the running of its uninstaller on the calling thread.

#include <windows.h>
#include <atomic>
#include <string>
#include <vector>
#include "Uninstall_Plan.h"

class AsLanguage_Manager;
class Protected_Folder;

// Posted to the window an uninstall was started for (the application manager's owner) when it
// ended: wparam the AUninstall_Entry, lparam the result code (0 = uninstalled).
const UINT WM_UNINSTALL_DONE = WM_USER + 514;

// How a run of an uninstaller ended.
struct Uninstall_Result {
    // false: the entry was uninstalled already and nothing ran
    bool ran = true;
    // 0 = uninstalled
    DWORD code = 0;
    // what the user is to be told, in order, in the language set (the log has it in English)
    std::vector<std::wstring> told;
};

// The texts an entry is built from, as read from its Uninstall key.
struct AUninstall_Texts {
    std::wstring uninstall_command;
    std::wstring comments;
    std::wstring contact;
    std::wstring display_name;
    std::wstring version;
    std::wstring help_link;
    std::wstring install_location;
    std::wstring install_source;
    std::wstring publisher;
    std::wstring key_name;
    std::wstring display_icon; // serves the icon choice only
};

// The entry keeps the texts it was built from under their own names.
class AUninstall_Entry : public AUninstall_Texts {
public:
    AUninstall_Entry(bool view_64, bool machine_wide, const AUninstall_Texts &texts, int update_or_system);
    ~AUninstall_Entry();
    AUninstall_Entry(const AUninstall_Entry &) = delete;
    AUninstall_Entry &operator=(const AUninstall_Entry &) = delete;

    // The whole run on the calling thread: the product code's Windows Installer run or the
    // registered command, each through its Plan. Shows nothing: what the user is to be told
    // comes back with the result.
    Uninstall_Result Run_Uninstaller();
    // Whether command, this entry's, would run elevated and why not; nothing is started.
    Uninstall_Plan Plan(const std::wstring &command) const;
    // An uninstall of the entry under way: claimed by whoever starts one (false when one is
    // already), let go when its result has been handed on.
    bool Claim_Uninstall() { return !running.exchange(true); }
    void End_Uninstall() { running = false; }
    bool Is_Uninstall_Running() const { return running; }

    // How long a process that an uninstaller handed over to is waited for.
    static void Set_Handover_Wait(DWORD milliseconds) { handover_wait = milliseconds; }

    // A per-user entry's uninstaller was written by the user's own programs: it runs with
    // the token of the user's shell (Shell_Token::Open), never with this program's. The
    // source gives a primary token the caller closes, or null and why.
    using User_Token_Source = HANDLE (*)(DWORD &error);
    static void Set_User_Token_Source(User_Token_Source source) { user_token_source = source; }
    // The language of what the user is told (none: English).
    static void Set_Language(const AsLanguage_Manager *language) { text_language = language; }
    // A machine entry's uninstaller runs elevated only as its Uninstall_Plan says; any other
    // runs as a per-user one does, or is refused. What judges the files: the system's access
    // lists unless a test gives a stand-in (null: the system's again).
    static void Set_Access_Lists(Protected_Folder *lists) { access_lists = lists; }

    DWORD last_error = 0;
    bool uninstallable = false;
    bool machine_wide = false;
    bool uninstalled = false;
    HICON small_icon = nullptr;
    int update_or_system = 0;
    std::wstring icon_source;
    bool view_64 = false;
    bool product_code_entry = false;
    // the "UninstallString" as read, kept when a product-code run replaces the command
    std::wstring registered_command;

private:
    void Choose_Icon(const std::wstring &display_icon);
    bool Extract(const std::wstring &file, int index);
    DWORD Run(Uninstall_Plan plan);
    // why: a UI text id, its %s filled with detail
    DWORD Refuse(DWORD error, int why, const std::wstring &detail = std::wstring());
    // The user is to be told text (in the log in English, log_text) when the run has ended.
    void Tell(const std::wstring &text, const std::wstring &log_text);
    // Tells how a run that did not uninstall ended, unless a refusal told it already.
    void Tell_Failed_Run(DWORD result);

    // how the last Run ended
    enum Run_End { RUN_ENDED, RUN_MISSING, RUN_NOT_STARTED, RUN_REFUSED };
    Run_End last_run = RUN_ENDED;
    // what the run under way has to tell
    std::vector<std::wstring> told;

    std::atomic<bool> running{false};
    static std::atomic<DWORD> handover_wait;
    static std::atomic<User_Token_Source> user_token_source;
    static std::atomic<const AsLanguage_Manager *> text_language;
    static std::atomic<Protected_Folder *> access_lists;
};

// Extracts the small icon of a Start-menu shortcut whose base name occurs in name; true
// when one was set on the entry.
bool FindIconInStartMenu(AUninstall_Entry &entry, const std::wstring &name);

// Waits for the first running process of the handover names ("au_.exe", "bu_.exe",
// "cu_.exe", "du_.exe") that was created at or after started, for at most wait
// milliseconds; its exit code replaces result when it ended in that time.
void WaitForNamedProcess(DWORD &result, const FILETIME &started, DWORD wait);
