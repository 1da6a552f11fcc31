#pragma once
// Deletes one listed file, folder or link, and only when the entry is exactly what the
// listed path names: it is opened without following links, its final path is checked
// against the listed one, and it is deleted through that same handle. A link or junction
// put in place since the listing, on the way or at the end, never leads a delete elsewhere.

#include <windows.h>
#include <string>

namespace Checked_Removal {
// What the entry must be for it to be deleted.
enum class Kind { File, Folder, Link };
enum class Outcome { Removed, Missing, Refused, Failed };

// The "\\?\" form of an absolute drive or network path, which the system takes as it stands
// (no trailing dot or blank dropped, no MAX_PATH limit); a path already in that form stays.
// Empty for a relative path or a device path.
std::wstring Literal_Path(const std::wstring &path);
// The path without a "\\?\" or "\\?\UNC\" prefix.
std::wstring Plain_Path(const std::wstring &path);
// The entry itself, never what a link leads to; INVALID_HANDLE_VALUE when it cannot be opened.
HANDLE Open_Entry(const std::wstring &path, DWORD access);
// The full path of the open entry as the volume names it (long names), without prefix; empty
// when it cannot be read.
std::wstring Final_Path(HANDLE entry, const std::wstring &path);
// Whether the open entry is the one path names, with no link on the way.
bool Is_Named_By(HANDLE entry, const std::wstring &path);
// retry_attributes: when the delete is refused for the read-only, hidden or system
// attribute, clear them, try once more and put them back when that fails too.
// A folder must be empty. Missing: nothing was there to delete.
Outcome Remove(const std::wstring &path, Kind kind, bool retry_attributes);
}
