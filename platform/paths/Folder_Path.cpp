/*
 * Brings folder paths into one spelling and compares them as text. Normalize lets only absolute
 * drive and share paths through and checks them on both sides of the system's own expansion;
 * Long_Path then resolves short names, moving between the plain and the literal form. Same and
 * Is_Inside do no clean-up, so both arguments need the same form beforehand. Normalize and
 * Literal_Path answer a refused path with an empty string, while Long_Path hands its input back.
 */
#include "Folder_Path.h"

#include <windows.h>
#include <algorithm>
#include <cwctype>
#include <vector>

namespace Folder_Path {

namespace {
bool Is_Drive_Path(const std::wstring &path)
{
    return path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
}

bool Is_Share_Path(const std::wstring &path)
{
    return path.size() > 2 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'.' && path[2] != L'?' &&
           path[2] != L'\\';
}

// A name Win32 reads as a device wherever it stands in a path ("nul", "COM1.txt", "aux  ").
bool Is_Device_Name(const std::wstring &name)
{
    // Win32 looks past an extension, a stream part and trailing blanks here, so "COM1.txt" is
    // judged as "COM1".
    std::wstring base = name.substr(0, name.find_first_of(L".:"));
    while (!base.empty() && base.back() == L' ')
        base.pop_back();
    for (const wchar_t *device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (Same(base, device))
            return true;
    if (base.size() != 4)
        return false;
    // Only a digit from 1 to 9 or a superscript 1 to 3 makes a port, so "COM0" is an ordinary
    // name; "COM10" is one already by its length.
    const bool numbered = Same(base.substr(0, 3), L"COM") || Same(base.substr(0, 3), L"LPT");
    const wchar_t digit = base[3];
    return numbered && ((digit >= L'1' && digit <= L'9') || digit == L'\u00b9' || digit == L'\u00b2' ||
                        digit == L'\u00b3');
}

bool Has_Device_Name(const std::wstring &path)
{
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos)
            end = path.size();
        // Empty pieces, such as the two before a share's server name, are stepped over.
        if (end > start && Is_Device_Name(path.substr(start, end - start)))
            return true;
        start = end + 1;
    }
    return false;
}
}

std::wstring Literal_Path(const std::wstring &path)
{
    if (path.find(L'\0') != std::wstring::npos || path.find(L'/') != std::wstring::npos)
        return std::wstring();
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        return path;
    if (Is_Drive_Path(path))
        return L"\\\\?\\" + path;
    if (path.size() > 2 && path.compare(0, 2, L"\\\\") == 0 && path[2] != L'.' && path[2] != L'?')
        return L"\\\\?\\UNC\\" + path.substr(2);
    return std::wstring();
}

std::wstring Plain_Path(const std::wstring &path)
{
    // The longer prefix is tried first: the shorter one matches it as well and would leave
    // "UNC\server\share".
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        return L"\\\\" + path.substr(8);
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        return path.substr(4);
    return path;
}

std::wstring Normalize(const std::wstring &path)
{
    if (path.empty() || path.find(L'\0') != std::wstring::npos)
        return std::wstring();
    std::wstring native(path);
    std::replace(native.begin(), native.end(), L'/', L'\\');
    // a relative path would be taken from the current folder, "C:" from the drive's; a
    // literal path is not read as Win32 reads it, and a device is no folder
    if ((!Is_Drive_Path(native) && !Is_Share_Path(native)) || Has_Device_Name(native))
        return std::wstring();
    std::vector<wchar_t> full(32768);
    DWORD length = GetFullPathNameW(native.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size())
        return std::wstring();
    std::wstring result(full.data(), length);
    // Checked again because the expansion rewrites the text, and Win32 can answer with a device
    // path such as "\\.\nul".
    if ((!Is_Drive_Path(result) && !Is_Share_Path(result)) || Has_Device_Name(result))
        return std::wstring();
    while (result.size() > 3 && result.back() == L'\\')
        result.pop_back();
    return result;
}

std::wstring Long_Path(const std::wstring &path)
{
    // the plain form where it fits, as not every system expands short names in the literal one
    std::wstring literal = Literal_Path(path);
    if (literal.empty())
        return path;
    std::wstring asked = path.size() < MAX_PATH ? Plain_Path(path) : literal;
    // Without a buffer the call gives the size needed, terminator included. The second call gives
    // the length without it, so a result that no longer fits shows as a length not below the
    // buffer's size.
    DWORD length = GetLongPathNameW(asked.c_str(), nullptr, 0);
    if (length == 0)
        return path;
    std::vector<wchar_t> buffer(length + 1);
    length = GetLongPathNameW(asked.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 || length >= buffer.size())
        return path;
    return Plain_Path(std::wstring(buffer.data(), length));
}

bool Same(const std::wstring &a, const std::wstring &b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

bool Is_Inside(const std::wstring &path, const std::wstring &folder)
{
    if (folder.empty() || path.size() < folder.size())
        return false;
    if (!Same(path.substr(0, folder.size()), folder))
        return false;
    // A shared prefix is not enough: "C:\Temporary" starts with "C:\Temp" but goes on with "o", so
    // it lies outside. A folder ending in its backslash, "C:\", has the boundary inside the prefix
    // already. Equal sizes are tested first, which keeps the index within the text.
    return path.size() == folder.size() || path[folder.size()] == L'\\' || folder.back() == L'\\';
}
}
