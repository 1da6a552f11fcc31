/*
 * Wraps two Windows path lookups so that a failure becomes an exception instead of an empty path.
 */
#include "CCleanerPaths.h"

#include <windows.h>
#include <shlobj.h>
#include <stdexcept>
#include <vector>

std::wstring CCleanerPaths::Get_Special_Folder(int csidl)
{
    wchar_t folder[MAX_PATH + 1] = {};
    // FALSE asks Windows not to create a missing folder.
    if (!SHGetSpecialFolderPathW(nullptr, folder, csidl, FALSE))
        throw std::runtime_error("SHGetSpecialFolderPath fail use GetLastError");
    return folder;
}

std::wstring CCleanerPaths::Get_Long_Path(const std::wstring &path)
{
    // Without a buffer the call answers the size needed, terminator included.
    DWORD needed = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (needed == 0)
        throw std::runtime_error("GetLongPathName fail use GetLastError");
    std::vector<wchar_t> buffer(needed + 1, 0);
    DWORD length = GetLongPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    // The path may change between the two calls; a length not below the buffer's size means it did
    // not fit.
    if (length == 0 || length >= buffer.size())
        throw std::runtime_error("GetLongPathName fail use GetLastError");
    return std::wstring(buffer.data(), length);
}
