/*
 * Replaces a backup's classes and automatic registry files with rewritten copies where their text
 * has sections from the merged view. Prepare takes the files the mask names and hands each to
 * Copy_Apart, which reads the text, tests it and writes a copy only when such sections are
 * present. A finished copy's path goes into instead under its hive bit, and its handle stays open
 * in held. The object must therefore outlive the import, since the destructor closes the handles
 * and removes the folder.
 */
#include "Merged_Classes_Import.h"

#include "ARegistry.h"
#include "Legacy_Classes_Sections.h"
#include "Private_Temp_Folder.h"
#include "Protected_Folder.h"

namespace {
// The file's text, UTF-16 after its mark or the system's code page; unicode tells which.
bool Read_Text(HANDLE file, std::wstring &text, bool &unicode)
{
    LARGE_INTEGER size = {};
    // The limit of 2147483647 bytes keeps the DWORD and int casts below from cutting the size.
    if (!GetFileSizeEx(file, &size) || size.QuadPart > 0x7fffffffLL)
        return false;
    std::vector<char> bytes(static_cast<size_t>(size.QuadPart));
    LARGE_INTEGER start = {};
    DWORD read = 0;
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN) ||
        (!bytes.empty() && (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                            read != bytes.size())))
        return false;
    unicode = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
              static_cast<unsigned char>(bytes[1]) == 0xFE;
    if (unicode) {
        // Characters are counted in whole pairs of bytes: a file of 7 bytes has 5 after the mark
        // and gives 2 characters, the odd last byte being dropped.
        text.assign(reinterpret_cast<const wchar_t *>(bytes.data() + 2), (bytes.size() - 2) / sizeof(wchar_t));
        return true;
    }
    // MultiByteToWideChar fails on a length of 0, so an empty file is answered here as an empty
    // text, not as an error.
    if (bytes.empty()) {
        text.clear();
        return true;
    }
    int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (length <= 0)
        return false;
    text.assign(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], length);
    return true;
}

bool Write_All(HANDLE file, const void *data, size_t size)
{
    DWORD written = 0;
    return size == 0 || (WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size);
}
}

Merged_Classes_Import::~Merged_Classes_Import()
{
    // closed before their folder is removed by its path
    held.clear();
    if (!temporary.empty())
        Remove_Protected_Folder(temporary);
}

bool Merged_Classes_Import::Prepare(const std::wstring &folder, int hive_mask)
{
    // the two files an earlier version wrote through the view
    static const struct {
        int bit;
        const wchar_t *name;
    } files[] = {{HIVE_BIT_CLASSES_ROOT, L"HKEY_CLASSES_ROOT.reg"}, {HIVE_BIT_AUTOMATIC, L"Automatic.reg"}};
    for (const auto &file : files) {
        if ((hive_mask & file.bit) && !Copy_Apart(file.bit, folder + L"\\" + file.name, file.name))
            return false;
    }
    return true;
}

// True also when there is nothing to replace; instead gets an entry only once a copy is complete.
bool Merged_Classes_Import::Copy_Apart(int bit, const std::wstring &file, const std::wstring &name)
{
    Kernel_Handle source(Protected_Folder::Open_Held_File(file));
    if (!source)
        return true; // not in this backup; the import tells it
    std::wstring text;
    bool unicode = false;
    bool read = Read_Text(source.Get(), text, unicode);
    source.Close();
    if (!read)
        return false;
    if (!Legacy_Classes_Sections::Present(text))
        return true;
    Legacy_Classes_Sections sections;
    std::wstring apart = sections.Rewrite(text, left_out);
    if (temporary.empty() && !Make_Protected_Folder(temporary))
        return false;
    std::wstring copy = temporary + L"\\" + name;
    Kernel_Handle made(Protected_Folder::Create_New_File(copy));
    if (!made)
        return false;
    // The raw handle is taken before the move empties made. From here held owns the file, so even
    // after a failed write it is closed before the folder goes.
    const HANDLE target = made.Get();
    held.push_back(std::move(made));
    bool written;
    if (unicode) {
        static const unsigned char mark[2] = {0xFF, 0xFE};
        written = Write_All(target, mark, 2) && Write_All(target, apart.data(), apart.size() * sizeof(wchar_t));
    } else {
        // the file's own encoding: an earlier format reads its data by it
        int length = apart.empty() ? 0
                                   : WideCharToMultiByte(CP_ACP, 0, apart.data(), static_cast<int>(apart.size()),
                                                         nullptr, 0, nullptr, nullptr);
        std::vector<char> bytes(static_cast<size_t>(length));
        if (length > 0)
            WideCharToMultiByte(CP_ACP, 0, apart.data(), static_cast<int>(apart.size()), bytes.data(), length,
                                nullptr, nullptr);
        // A length of 0 for a text that is not empty means the conversion failed; an empty text is
        // rightly written as an empty file.
        written = (apart.empty() || length > 0) && Write_All(target, bytes.data(), bytes.size());
    }
    if (!written || !FlushFileBuffers(target))
        return false;
    instead[bit] = copy;
    return true;
}
