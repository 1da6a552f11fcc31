#pragma once
// Scratch places for tests inside the sandbox prefix.

#include <string>

namespace TestPaths {
// The folder of the running test executable.
std::wstring Executable_Folder();
// A new empty folder below the prefix's temp folder, removed again by the caller.
std::wstring Make_Scratch_Folder(const wchar_t *name);
void Remove_Tree(const std::wstring &folder);
// Writes bytes to a file; true on success.
bool Write_File(const std::wstring &path, const std::string &bytes);
std::string Read_File(const std::wstring &path);
// A UTF-16 file's text after its byte-order mark; "<no byte-order mark>" when it has none.
std::wstring Read_Utf16_File(const std::wstring &path);
// Whether a file or folder is there by that name (a link counts as itself).
bool Exists(const std::wstring &path);
}
