#pragma once
// Deletes one listed file, folder or link, and only when the entry is exactly what the
// listed path names: it is opened without following links, its final path is checked
// against the listed one, and it is deleted through that same handle. A link or junction
// put in place since the listing, on the way or at the end, never leads a delete elsewhere.

#include <windows.h>
#include "Folder_Path.h"
#include "Kernel_Handle.h"
#include <string>
#include <vector>

namespace Checked_Removal {
// How many levels deep a walk over folders or keys that users make goes at most (the depth
// Windows allows a registry key): such a walk keeps its own stack, never the thread's.
constexpr size_t Walk_Depth_Limit = 512;

// What the entry must be for it to be deleted.
enum class Kind { File, Folder, Link };
// Replaced: the entry is not the one that was found (another file under the same name).
enum class Outcome { Removed, Missing, Refused, Failed, Replaced };

// What names one file on a volume: the volume's serial number and the file's index on it.
struct File_Identity {
    DWORD serial = 0;
    ULONGLONG index = 0;
};

// the literal ("\\?\") and plain forms of a path, as the path rule has them
using Folder_Path::Literal_Path;
using Folder_Path::Plain_Path;
// The entry itself, never what a link leads to; INVALID_HANDLE_VALUE when it cannot be opened.
// share: what others may do with it while it is open (everything unless told).
HANDLE Open_Entry(const std::wstring &path, DWORD access,
                  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
// The full path of the open entry as the volume names it (long names), without prefix; empty
// when it cannot be read.
std::wstring Final_Path(HANDLE entry, const std::wstring &path);
// Whether the open entry is the one path names, with no link on the way.
bool Is_Named_By(HANDLE entry, const std::wstring &path);
// retry_attributes: when the delete is refused for the read-only, hidden or system
// attribute, clear them and try once more; they are put back whenever the file stays, by
// that name or another (a hard link shares the attributes of its file).
// A folder must be empty. Missing: nothing was there to delete.
Outcome Remove(const std::wstring &path, Kind kind, bool retry_attributes);

// NtCreateFile of name relative to the open folder (no link followed unless options let it);
// status gets the NTSTATUS. INVALID_HANDLE_VALUE when it fails.
HANDLE Create_In(HANDLE folder, const std::wstring &name, ACCESS_MASK access, ULONG attributes, ULONG share,
                 ULONG disposition, ULONG options, PSECURITY_DESCRIPTOR descriptor, LONG &status);

// Moves the file from names to the path to, without following a link: the file is opened
// as itself and checked to be the plain file from names (no link on the way), and it is
// renamed relative to a handle on the destination's folder, checked likewise. A name that
// is taken is not replaced (ERROR_ALREADY_EXISTS); GetLastError tells why a move failed.
bool Move_File(const std::wstring &from, const std::wstring &to);
}

// the class comes after what it uses: Outcome and File_Identity
#include "Folder_Remover.h"