#pragma once
// How a path that means a folder is read and compared: one rule for every check of folders.
// A folder is an absolute drive or network path; a device, a pipe or the object name space
// is never one, and two spellings are the same folder when they match ordinally, ignoring
// case, as the file system compares names.

#include <string>

namespace Folder_Path {
// The "\\?\" form of an absolute drive or network path, which the system takes as it stands
// (no trailing dot or blank dropped, no MAX_PATH limit); a path already in that form for a
// drive or a share stays. Empty for a relative path, a device path or a forward slash.
std::wstring Literal_Path(const std::wstring &path);
// The path without a "\\?\" or "\\?\UNC\" prefix.
std::wstring Plain_Path(const std::wstring &path);
// The folder as Win32 reads it: full, ".." resolved, trailing dots and blanks of a name
// dropped, forward slashes read as backslashes, no trailing backslash but a drive root's
// ("C:\"). Empty when the path is no folder: relative, a bare drive ("C:" is the drive's
// current folder), a literal or device path ("\\?\", "\\.\", "\??\") or a device name
// (con, nul, aux, prn, com1, lpt1...) anywhere in it.
std::wstring Normalize(const std::wstring &path);
// The path with every short (8.3) name expanded; as given when it cannot be read.
std::wstring Long_Path(const std::wstring &path);
// Ordinal, ignoring case: "C:\Temp" and "c:\TEMP" are one name.
bool Same(const std::wstring &a, const std::wstring &b);
// The text path is folder or lies below it, by Same.
bool Is_Inside(const std::wstring &path, const std::wstring &folder);
}
