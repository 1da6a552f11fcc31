#pragma once
// The folders that no clean or leftovers removal may reach into, and the places meant for
// temporary files. Folders are told apart by what they are on the volume (volume serial and
// file index), never by how a path spells them.

#include <windows.h>
#include <string>
#include <vector>

namespace Protected_Tree {
// A folder as the volume knows it: its full long path and its file identity.
struct Identity {
    std::wstring path;
    bool known = false;
    DWORD serial = 0;
    ULONGLONG index = 0;

    bool Same_Object(const Identity &other) const
    {
        return known && other.known && serial == other.serial && index == other.index;
    }
};

// The entry itself, never what a link leads to: a protected link is known by its own place.
Identity Identify(const std::wstring &path);
// The entry reached through every link on the way and at the end; path is its final path.
Identity Identify_Target(const std::wstring &path);

// The Windows folder and the shell and profile folders of every user, the program folders,
// ProgramData, the profiles root and this program's folder.
std::vector<std::wstring> Protected_Folders();
// Folders whose whole content is kept too: the Windows folder, ProgramData's Microsoft
// folder and every recycle bin.
std::vector<Identity> Protected_Trees();
// Where temporary files are meant to be: the user's AppData\Local\Temp (under Wine, which
// sets TEMP there, the profile's Temp too), the Windows folder's Temp and the cache folder
// the shell reports for the user. Each must be a plain folder, no link.
std::vector<Identity> Temporary_Places();

// The parent of an absolute path ("C:\a" gives "C:\"), "" at a root.
std::wstring Parent_Of(const std::wstring &path);
// Whether folder is the entry path names or one of the folders above it, each compared by
// identity: path's final path is walked up to its root.
bool Is_Or_Holds(const Identity &folder, const std::wstring &path);

// Why a temporary or cache folder may not be scanned whole, with the folder the reason names
// (the one on the way, or the protected one it lies in or holds).
struct Folder_Refusal {
    enum Reason { NONE, NOT_OPENED, WAY_NOT_OPENED, IN_PROTECTED, NOT_TEMPORARY, HOLDS_PROTECTED };
    Reason reason = NONE;
    std::wstring named;
};

// For a temporary or cache folder: NONE when it may be scanned whole, else the reason it may
// not. It may be scanned only when it lies in one of the places (or is one) with no
// protected folder between, and holds none.
Folder_Refusal Temporary_Folder_Refusal_Of(const std::wstring &folder, const std::vector<Identity> &places,
                                           const std::vector<std::wstring> &protected_folders);
Folder_Refusal Temporary_Folder_Refusal_Of(const std::wstring &folder);
// the same as an English text, "" when it may be scanned
std::wstring Refusal_Text(const Folder_Refusal &refusal);
std::wstring Temporary_Folder_Refusal(const std::wstring &folder, const std::vector<Identity> &places,
                                      const std::vector<std::wstring> &protected_folders);
std::wstring Temporary_Folder_Refusal(const std::wstring &folder);
}
