/*
 * Reads the ProductVersion text from a module's version block and turns it into one 64-bit number
 * that compares in version order. Get_Own_Version chains the two steps for the running image, so a
 * failed read reaches Parse_Version as an empty text and gives version 0.
 */
#include "ProgramVersion.h"

#include <windows.h>
#include <sstream>
#include <vector>

std::wstring Get_Product_Version(const wchar_t *module_path)
{
    std::vector<wchar_t> path(2048);
    if (!module_path) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0 || length >= path.size())
            return std::wstring();
        module_path = path.data();
    }
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(module_path, &ignored);
    if (size == 0)
        return std::wstring();
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(module_path, 0, size, block.data()))
        return std::wstring();
    void *value = nullptr;
    UINT value_length = 0;
    if (!VerQueryValueW(block.data(), L"\\StringFileInfo\\040904e4\\ProductVersion", &value, &value_length) ||
        !value || value_length == 0)
        return std::wstring();
    // the length counts the terminator when there is one; never read past the block
    std::wstring text(static_cast<const wchar_t *>(value), value_length);
    text.resize(wcsnlen(text.c_str(), text.size()));
    for (size_t at = text.find(L", ", 1); at != std::wstring::npos; at = text.find(L", ", at + 1))
        text.replace(at, 2, L".");
    return text;
}

PackedVersion Pack_Version(unsigned main, unsigned minor, unsigned build1, unsigned build2)
{
    return (static_cast<PackedVersion>(main & 0xFFFF) << 48) | (static_cast<PackedVersion>(minor & 0xFFFF) << 32) |
           (static_cast<PackedVersion>(build1 & 0xFFFF) << 16) | static_cast<PackedVersion>(build2 & 0xFFFF);
}

PackedVersion Parse_Version(const std::wstring &text)
{
    std::wistringstream in(text);
    unsigned short parts[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            wchar_t separator = 0;
            if (!(in >> separator))
                break;
        }
        unsigned short part = 0;
        // Fails on a missing number and also on one above 65535, where the stream stores its limit
        // in part; parts[i] keeps its 0 because it is written only after this check.
        if (!(in >> part))
            break;
        parts[i] = part;
    }
    return Pack_Version(parts[0], parts[1], parts[2], parts[3]);
}

PackedVersion Get_Own_Version()
{
    return Parse_Version(Get_Product_Version());
}
