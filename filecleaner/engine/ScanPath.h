#pragma once
// The file cleaner's path form: backslashes become forward slashes ('C:\Temp' is
// 'C:/Temp'), and an entry's path is its folder's path, a slash unless the folder's
// path ends with one, and the entry's name. Found files and removal reports use it.

#include <cstddef>
#include <string>

namespace FileSystem {

std::wstring To_Path_Form(const std::wstring &text);
std::wstring Child_Path(const std::wstring &folder, const wchar_t *name, std::size_t length);

// The form to hand to the system: the path itself while it is short, else the same path
// as an extended-length "\\?\" path (which takes backslashes only).
std::wstring Win32_Path(const std::wstring &path);

enum class Path_Existence { Exists, Missing, Unknown };
// Whether something is at the path; Unknown when the system answers another error than
// "not found" (the removers then report nothing for it).
Path_Existence Check_Path_Exists(const std::wstring &path);

}
