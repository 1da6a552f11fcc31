/*
 * Gives tests a scratch folder of their own below the temp folder, and whole-file reads and writes
 * of raw bytes. The UTF-16 reader builds on the byte reader, which opens files in binary mode, so
 * no line ending changes on the way.
 */
#include "TestPaths.h"

#include <windows.h>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <sstream>

namespace TestPaths {

std::wstring Executable_Folder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(path).parent_path().wstring();
}

std::wstring Make_Scratch_Folder(const wchar_t *name)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::filesystem::path folder = std::filesystem::path(temp) / (std::wstring(L"hk-") + name);
    std::error_code ignored;
    // What an earlier run left under the same name goes first. A failed removal is passed over
    // here, while create_directories below has no error code and throws.
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    return folder.wstring();
}

void Remove_Tree(const std::wstring &folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

bool Write_File(const std::wstring &path, const std::string &bytes)
{
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string Read_File(const std::wstring &path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

std::wstring Read_Utf16_File(const std::wstring &path)
{
    std::string bytes = Read_File(path);
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xFE)
        return L"<no byte-order mark>";
    // The mark takes two bytes and each character two more: 8 bytes give (8 - 2) / 2 = 3
    // characters, and an odd last byte is dropped.
    std::wstring text((bytes.size() - 2) / 2, 0);
    std::memcpy(&text[0], bytes.data() + 2, text.size() * 2);
    return text;
}

bool Exists(const std::wstring &path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
}
