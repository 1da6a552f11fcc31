#include "CProtectedFolders.h"

#include "CCleanerLists.h"
#include "CCleanerPaths.h"
#include "FileIdentity.h"
#include "ScanPath.h"
#include "Protected_Tree.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <set>

namespace {

void Add_Special(std::vector<std::wstring> &folders, int csidl)
{
    try {
        folders.push_back(CCleanerPaths::Get_Special_Folder(csidl));
    } catch (const std::exception &) {
        // a folder this system does not have protects nothing
    }
}

} // namespace

std::vector<std::wstring> CProtectedFolders::Exclusions(const std::list<std::wstring> &drive_roots)
{
    std::vector<std::wstring> folders;
    wchar_t windows[MAX_PATH + 1] = {};
    if (GetSystemWindowsDirectoryW(windows, MAX_PATH))
        folders.push_back(windows);
    std::vector<wchar_t> module(32768);
    DWORD length = GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
    if (length && length < module.size()) {
        std::wstring program(module.data(), length);
        std::size_t slash = program.find_last_of(L"\\/");
        if (slash != std::wstring::npos)
            folders.push_back(program.substr(0, slash));
    }
    Add_Special(folders, CSIDL_PROGRAM_FILES);
    Add_Special(folders, CSIDL_PROGRAM_FILESX86);
    for (std::wstring root : drive_roots) {
        if (!root.empty() && root.back() != L'\\' && root.back() != L'/')
            root += L'\\';
        folders.push_back(root + L"RECYCLER");
        folders.push_back(root + L"$Recycle.Bin");
    }
    return folders;
}

std::wstring CProtectedFolders::Volume_Root(const std::wstring &folder)
{
    std::wstring native = FileSystem::Named_Folder(folder);
    for (wchar_t &c : native)
        if (c == L'/')
            c = L'\\';
    std::vector<wchar_t> root(native.size() + 2);
    if (!GetVolumePathNameW(native.c_str(), root.data(), static_cast<DWORD>(root.size())))
        return std::wstring();
    return root.data();
}

Protected_Tree::Folder_Refusal CProtectedFolders::Temporary_Folder_Refusal(const std::wstring &folder)
{
    std::wstring native = folder;
    for (wchar_t &c : native)
        if (c == L'/')
            c = L'\\';
    return Protected_Tree::Temporary_Folder_Refusal_Of(native);
}
