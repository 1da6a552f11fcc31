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

void Make_Folder(const std::wstring &path)
{
    CreateDirectoryW(path.c_str(), nullptr);
}

void Make_File(const std::wstring &path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}

std::set<std::wstring> Make_Wide_Tree(const std::wstring &root, int folders, int files_each)
{
    std::set<std::wstring> matching;
    int made = 0;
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
