#pragma once
// Where the system keeps a folder it names, each found one way only, and how far a protection
// that lists it reaches. Every list of protected folders is a table of these rows, so the
// Windows folder, Program Files and this program's folder are the same folders in each.

#include <windows.h>
#include <shlobj.h>
#include <cstddef>
#include <string>
#include <vector>

namespace Known_Folder {
enum class Source {
    Shell,         // SHGetKnownFolderPath of id
    Windows,       // GetSystemWindowsDirectoryW
    Windows_Drive, // the root of the Windows folder's drive
    Image,         // the folder of the running image
    Environment,   // the value this process has for variable
    Profiles_Root, // GetProfilesDirectoryW
    Own_Profile,   // the user's profile as the machine records it, not as the shell folders say
    Each_Profile,  // every profile: those below the profiles root and those the system lists
    Each_Drive,    // every drive the caller names
    Temp,          // GetTempPathW: the temporary folder this process was given
};

// What a protection keeps: the folder itself, all that lies in it, any folder holding it.
enum Reach : unsigned { Itself = 1, Tree = 2, Holder = 4 };

struct Row {
    Source source;
    const KNOWNFOLDERID *id;  // Shell
    const wchar_t *variable;  // Environment
    const wchar_t *below;     // what follows the folder found ("\AppData"), "" for itself
    unsigned reach;
};

// The folder of one source (Normalize'd); empty when the system does not have it. Not for
// Each_Profile or Each_Drive, which name many.
std::wstring Path_Of(Source source, const KNOWNFOLDERID *id = nullptr, const wchar_t *variable = nullptr);
// Every folder of the rows whose reach has a bit of reach, in the rows' order, each
// Normalize'd; drives: the roots ("C:\") Each_Drive stands for.
std::vector<std::wstring> Folders(const Row *rows, std::size_t count, unsigned reach,
                                  const std::vector<std::wstring> &drives = {});
// The root of every drive letter in use ("C:\").
std::vector<std::wstring> Logical_Drives();
template <std::size_t N>
std::vector<std::wstring> Folders(const Row (&rows)[N], unsigned reach, const std::vector<std::wstring> &drives = {})
{
    return Folders(rows, N, reach, drives);
}
}
