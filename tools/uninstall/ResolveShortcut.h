#pragma once
// Reads a shell link: its target and arguments. The calling thread must have COM
// initialised.

#include <string>

// Target + " " + arguments (so a link without arguments ends in one space), or an empty
// text when any step fails. ".lnk" is appended to a path that holds it in no letter case.
std::wstring ResolveShortcut(const std::wstring &path);
// The target path alone; empty on failure.
std::wstring Shortcut_Target(const std::wstring &path);
