#include "ScanPath.h"

#include <windows.h>
#include <algorithm>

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
    // folders may be opened up to MAX_PATH - 12 characters without the prefix
    if (path.size() < MAX_PATH - 12)
        return path;
    std::wstring native(path);
    std::replace(native.begin(), native.end(), L'/', L'\\');
    if (native.compare(0, 4, L"\\\\?\\") == 0)
        return native;
    if (native.size() > 2 && native[1] == L':' && native[2] == L'\\')
        return L"\\\\?\\" + native;
    if (native.compare(0, 2, L"\\\\") == 0)
        return L"\\\\?\\UNC\\" + native.substr(2);
    return path;
}

Path_Existence Check_Path_Exists(const std::wstring &path)
{
    if (GetFileAttributesW(Win32_Path(path).c_str()) != INVALID_FILE_ATTRIBUTES)
        return Path_Existence::Exists;
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
        return Path_Existence::Missing;
    case ERROR_SHARING_VIOLATION:
        return Path_Existence::Exists;
    default:
        return Path_Existence::Unknown;
    }
}

}
