#pragma once
// The file cleaner's path form: backslashes become forward slashes ('C:\Temp' is
// 'C:/Temp'), and an entry's path is its folder's path, a slash unless the folder's
// path ends with one, and the entry's name. Found files and removal reports use it.

#include <cstddef>
#include <string>

namespace FileSystem {

std::wstring To_Path_Form(const std::wstring &text);
std::wstring Child_Path(const std::wstring &folder, const wchar_t *name, std::size_t length);

// The form to hand to the system: an absolute path ("C:/..", "//server/share/..") as the
// literal "\\?\" path with backslashes, whatever its length, so that every name reaches
// the file system as listed ("a." stays "a.", not "a"); anything else as it is.
std::wstring Win32_Path(const std::wstring &path);
// A folder that a person or the environment named (a start folder, an exclusion, TEMP),
// read by the path rule (Folder_Path::Normalize) with long names, in path form; as given
// when the rule reads no folder in it.
std::wstring Named_Folder(const std::wstring &text);

enum class Path_Existence { Exists, Missing, Unknown };
// Whether something is at the path; Unknown when the system answers another error than
// "not found".
Path_Existence Check_Path_Exists(const std::wstring &path);

}
