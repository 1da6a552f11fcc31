#pragma once
// Switches a shortcut of the user's or the all-users Startup folder off and on the way
// the system configuration tool does: the file moves into <Windows folder>\pss and back,
// and is described under MSConfig's "startupfolder" key while it is off.

#include <string>
#include "AString.h"

class AStartup_Folder_Items {
public:
    // shortcut_path: the shortcut's full path in its Startup folder; on false switches it
    // off, true back on. True when the file was moved and the description written
    // (off) or removed (on); on a failure nothing is left half done.
    static bool Set_Item(const AString &shortcut_path, const AString &display_name, bool all_users, bool on);

    // "<Windows folder>\pss\" (260 characters at most)
    static std::wstring Pss_Folder();
    // The file name in the pss folder: the shortcut's name without its extension, ".lnk"
    // and the location ("Foo.lnkStartup").
    static std::wstring Stored_Name(const AString &shortcut_path, bool all_users);
    // The subkey of the MSConfig "startupfolder" key: the path with "\" made "^".
    static std::wstring Record_Name(const AString &shortcut_path);

    static const wchar_t *const STARTUP_FOLDER_KEY;
    static const wchar_t *Location(bool all_users) { return all_users ? L"Common Startup" : L"Startup"; }

private:
    static bool Switch_Off(const AString &shortcut_path, const AString &display_name, bool all_users);
    static bool Switch_On(const AString &shortcut_path, bool all_users);
};
