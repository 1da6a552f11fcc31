#include "ScanPath.h"

#include <windows.h>
#include <algorithm>
#include <vector>
#include "Checked_Removal.h"

namespace FileSystem {

std::wstring To_Path_Form(const std::wstring &text)
{
    std::wstring path(text);
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return path;
}

std::wstring Child_Path(const std::wstring &folder, const wchar_t *name, std::size_t length)
{
    std::wstring path;
    path.reserve(folder.size() + 1 + length);
    path = folder;
    if (path.empty() || path.back() != L'/')
        path += L'/';
    path.append(name, length);
    return path;
}

std::wstring Win32_Path(const std::wstring &path)
{
    std::wstring native(path);
    std::replace(native.begin(), native.end(), L'/', L'\\');
    std::wstring literal = Checked_Removal::Literal_Path(native);
    return literal.empty() ? path : literal;
}

std::wstring Named_Folder(const std::wstring &text)
{
    std::wstring native(text);
    std::replace(native.begin(), native.end(), L'/', L'\\');
    DWORD length = GetFullPathNameW(native.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return To_Path_Form(text);
    std::vector<wchar_t> full(length + 1);
    length = GetFullPathNameW(native.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size())
        return To_Path_Form(text);
    std::wstring result(full.data(), length);
    // a drive root keeps its backslash; any other folder loses a trailing one
    if (result.size() > 3 && result.back() == L'\\' && result.compare(0, 2, L"\\\\") != 0)
        result.pop_back();
    std::wstring literal = Win32_Path(result);
    DWORD long_length = GetLongPathNameW(literal.c_str(), nullptr, 0);
    if (long_length != 0) {
        std::vector<wchar_t> long_path(long_length + 1);
        long_length = GetLongPathNameW(literal.c_str(), long_path.data(), static_cast<DWORD>(long_path.size()));
        if (long_length != 0 && long_length < long_path.size())
            result = Checked_Removal::Plain_Path(std::wstring(long_path.data(), long_length));
    }
    return To_Path_Form(result);
}

Path_Existence Check_Path_Exists(const std::wstring &path)
{
    if (GetFileAttributesW(Win32_Path(path).c_str()) != INVALID_FILE_ATTRIBUTES)
        return Path_Existence::Exists;
    switch (GetLastError()) {
    // a path that can't be formed, or a drive or share out of reach, may still hold the file
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return Path_Existence::Missing;
    case ERROR_SHARING_VIOLATION:
        return Path_Existence::Exists;
    default:
        return Path_Existence::Unknown;
    }
}

}
