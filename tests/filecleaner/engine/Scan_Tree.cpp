/*
 * Builds and removes the folder trees on disk that the file cleaner's tests scan. Paths are passed
 * around with forward slashes and turned into the literal form just before a file call, so each
 * helper can take what another one returned. The makers report no failure; a test notices one only
 * by the missing folder or file.
 */
#include "Scan_Tree.h"
#include "TestPaths.h"

#include <windows.h>
#include <algorithm>

namespace Scan_Tree {

namespace {
std::wstring Forward(std::wstring text)
{
    std::replace(text.begin(), text.end(), L'\\', L'/');
    return text;
}
}

std::wstring Make_Root(const wchar_t *name)
{
    return Forward(TestPaths::Make_Scratch_Folder(name));
}

std::wstring Literal(const std::wstring &path)
{
    // Win32 doesn't convert slashes or resolve relative parts after this prefix, so the slashes
    // are turned here and the path must be full: "C:/t/a." becomes "\\?\C:\t\a.".
    std::wstring native(path);
    std::replace(native.begin(), native.end(), L'/', L'\\');
    return L"\\\\?\\" + native;
}

void Make_Folder(const std::wstring &path)
{
    CreateDirectoryW(Literal(path).c_str(), nullptr);
}

void Make_File(const std::wstring &path, std::size_t bytes)
{
    HANDLE file = CreateFileW(Literal(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    std::string content(bytes, 'x');
    DWORD written = 0;
    if (bytes)
        WriteFile(file, content.data(), static_cast<DWORD>(bytes), &written, nullptr);
    CloseHandle(file);
}

void Remove_Literal_Tree(const std::wstring &path)
{
    const std::wstring literal = Literal(path);
    DWORD attributes = GetFileAttributesW(literal.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    // A link or junction is removed itself and never entered; otherwise the files it points to,
    // outside the tree, would be deleted.
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // DeleteFileW refuses a read-only file, so the attribute goes first. It also refuses a
        // link to a folder, which RemoveDirectoryW then takes.
        SetFileAttributesW(literal.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!DeleteFileW(literal.c_str()))
            RemoveDirectoryW(literal.c_str());
        return;
    }
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((literal + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name != L"." && name != L"..")
                Remove_Literal_Tree(path + L"/" + name);
        } while (FindNextFileW(find, &entry));
        // The search handle keeps the folder in use, so it is closed before the folder is removed.
        FindClose(find);
    }
    RemoveDirectoryW(literal.c_str());
}

Literal_Root::Literal_Root(const wchar_t *name)
{
    wchar_t temp[MAX_PATH + 1] = {};
    // The temp path ends in a backslash, so the name follows directly. It must be the folder that
    // Make_Root makes next.
    GetTempPathW(MAX_PATH, temp);
    // what an earlier run left, before the library's removal would meet it
    Remove_Literal_Tree(Forward(temp) + L"hk-" + name);
    path = Make_Root(name);
}

bool Exists(const std::wstring &path)
{
    return TestPaths::Exists(Literal(path));
}

std::wstring Make_Long_Folder(const std::wstring &root, std::size_t length)
{
    std::wstring folder = root;
    // Each of the first ten levels adds 60 characters, slash included. From a root of 30 and a
    // length of 260 it goes 90, 150, 210, 270 and stops after four; a root already longer comes
    // back unchanged.
    for (int level = 0; folder.size() <= length; ++level) {
        folder += L"/level" + std::to_wstring(level) + L"_" + std::wstring(52, L'x');
        Make_Folder(folder);
    }
    return folder;
}

std::set<std::wstring> Make_Wide_Tree(const std::wstring &root, int folders, int files_each)
{
    std::set<std::wstring> matching;
    int made = 0;
    // folders counts both levels, but only the lower one gets files. With 12 folders and 20 files
    // each, d0 brings nine subfolders and d1 one; f0 and f10 match in each of these ten, so 20
    // paths are returned.
    for (int d = 0; made < folders; ++d) {
        std::wstring top = root + L"/d" + std::to_wstring(d);
        Make_Folder(top);
        ++made;
        for (int e = 0; e < 9 && made < folders; ++e, ++made) {
            std::wstring folder = top + L"/e" + std::to_wstring(e);
            Make_Folder(folder);
            for (int f = 0; f < files_each; ++f) {
                bool match = f % 10 == 0;
                std::wstring file = folder + L"/f" + std::to_wstring(f) + (match ? L".tmp" : L".txt");
                Make_File(file);
                if (match)
                    matching.insert(file);
            }
        }
    }
    return matching;
}

std::set<std::wstring> As_Set(const std::list<std::wstring> &list)
{
    return std::set<std::wstring>(list.begin(), list.end());
}

std::wstring Program_Folder()
{
    return Forward(TestPaths::Executable_Folder());
}

}
