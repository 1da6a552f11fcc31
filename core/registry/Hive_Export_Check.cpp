#include "Hive_Export_Check.h"

#include <cwctype>
#include <vector>
#include "Registry_Key.h"

namespace Hive_Export_Check {
namespace {
// the registry's own limit of nested keys
const int Deepest = 512;
const LONGLONG First_Tail = 256 * 1024;

std::wstring Upper(std::wstring text)
{
    for (wchar_t &c : text)
        c = static_cast<wchar_t>(towupper(c));
    return text;
}

bool Read_At(HANDLE file, LONGLONG offset, std::wstring &text, size_t characters)
{
    LARGE_INTEGER at;
    at.QuadPart = offset;
    if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN))
        return false;
    text.assign(characters, L'\0');
    char *into = reinterpret_cast<char *>(&text[0]);
    size_t left = characters * sizeof(wchar_t);
    while (left > 0) {
        DWORD read = 0;
        DWORD asked = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        if (!ReadFile(file, into, asked, &read, nullptr) || read == 0)
            return false;
        into += read;
        left -= read;
    }
    return true;
}

// What follows the last key's header: nothing but its values, each complete.
bool Block_Holds(const std::wstring &block, DWORD values)
{
    DWORD found = 0;
    size_t start = 0;
    std::wstring last_line;
    while (start < block.size()) {
        size_t end = block.find(L"\r\n", start);
        if (end == std::wstring::npos)
            return false; // a line without its end: the file was cut inside it
        std::wstring line = block.substr(start, end - start);
        if (!line.empty() && line[0] == L'[')
            return false; // a key after the last one
        if (!line.empty() && (line[0] == L'"' || line[0] == L'@'))
            ++found;
        if (!line.empty())
            last_line = line;
        start = end + 2;
    }
    // a value's data goes on after a line that ends with a backslash
    if (!last_line.empty() && last_line.back() == L'\\')
        return false;
    return found >= values;
}
}

bool Last_Key(HKEY root, std::wstring &path, DWORD &values)
{
    path.clear();
    HKEY key = root;
    // the level below root that key is, once the walk has gone down
    Registry_Key below;
    bool read = false;
    for (int depth = 0; depth <= Deepest; ++depth) {
        DWORD subkeys = 0, longest = 0;
        if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &longest, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr) != ERROR_SUCCESS)
            break;
        read = true;
        // the last subkey that opens; the editor passes over one that does not, as this does
        Registry_Key next;
        std::wstring next_name;
        std::vector<wchar_t> name(longest + 2);
        for (DWORD index = subkeys; index-- > 0 && !next;) {
            DWORD length = static_cast<DWORD>(name.size());
            if (RegEnumKeyExW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                continue;
            if (RegOpenKeyExW(key, name.data(), 0, KEY_READ, next.Receive()) == ERROR_SUCCESS)
                next_name.assign(name.data(), length);
            else
                next.Release(); // whatever a failed open left there is no key
        }
        if (!next)
            break;
        below = std::move(next);
        key = below.Get();
        read = false;
        path += path.empty() ? next_name : L"\\" + next_name;
    }
    return read;
}

Verdict Check(HANDLE file, HKEY root, const wchar_t *hive_name)
{
    std::wstring path;
    DWORD values = 0;
    LARGE_INTEGER size;
    if (!Last_Key(root, path, values) || !GetFileSizeEx(file, &size))
        return Verdict::Unreadable;
    // UTF-16 with its byte-order mark, and at least one complete line
    if (size.QuadPart < 6 || size.QuadPart % 2 != 0)
        return Verdict::Cut;
    const std::wstring header =
        L"\r\n" + Upper(L"[" + std::wstring(hive_name) + (path.empty() ? L"" : L"\\" + path) + L"]") + L"\r\n";
    for (LONGLONG tail = First_Tail;; tail *= 4) {
        LONGLONG from = size.QuadPart > tail ? size.QuadPart - tail : 2;
        from -= from % 2;
        std::wstring text;
        if (!Read_At(file, from, text, static_cast<size_t>((size.QuadPart - from) / 2)))
            return Verdict::Unreadable;
        size_t at = Upper(text).rfind(header);
        if (at != std::wstring::npos)
            return Block_Holds(text.substr(at + header.size()), values) ? Verdict::Whole : Verdict::Cut;
        if (from <= 2)
            return Verdict::Cut;
    }
}
}
