#include "ScanPath.h"

#include <windows.h>
#include <algorithm>
#include <vector>
#include "Checked_Removal.h"
#include "Folder_Path.h"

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
    std::wstring folder = Folder_Path::Normalize(text);
    if (folder.empty())
        return To_Path_Form(text);
    // short names asked of the literal form: a found file keeps the case the folder was
    // named in where the system expands nothing there
    const std::wstring literal = Win32_Path(folder);
    DWORD long_length = GetLongPathNameW(literal.c_str(), nullptr, 0);
    if (long_length != 0) {
        std::vector<wchar_t> long_path(long_length + 1);
        long_length = GetLongPathNameW(literal.c_str(), long_path.data(), static_cast<DWORD>(long_path.size()));
        if (long_length != 0 && long_length < long_path.size())
            folder = Folder_Path::Plain_Path(std::wstring(long_path.data(), long_length));
    }
    return To_Path_Form(folder);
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
