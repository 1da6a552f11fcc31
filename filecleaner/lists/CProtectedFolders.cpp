#include "CProtectedFolders.h"

#include "CCleanerLists.h"
#include "CCleanerPaths.h"
#include "FileIdentity.h"
#include "ScanPath.h"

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

std::wstring Parent_Of(const std::wstring &path)
{
    std::size_t slash = path.find_last_of(L'/');
    if (slash == std::wstring::npos || slash + 1 == path.size())
        return std::wstring();
    // "C:/x" has the parent "C:/"
    return path.substr(0, slash == 2 && path[1] == L':' ? 3 : slash);
}

} // namespace

std::vector<std::wstring> CProtectedFolders::Exclusions(const std::list<std::wstring> &drive_roots)
{
    std::vector<std::wstring> folders;
    wchar_t windows[MAX_PATH + 1] = {};
    if (GetWindowsDirectoryW(windows, MAX_PATH))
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

std::wstring CProtectedFolders::Covered_By(const std::wstring &folder)
{
    FileSystem::FileIdentity candidate;
    if (!FileSystem::Read_File_Identity(FileSystem::Named_Folder(folder), candidate))
        return std::wstring();

    const std::wstring root = Volume_Root(folder);
    std::vector<std::wstring> folders = Exclusions({root});
    if (!root.empty())
        folders.push_back(root);
    for (int csidl : {CSIDL_PROFILE, CSIDL_PERSONAL, CSIDL_DESKTOPDIRECTORY, CSIDL_MYPICTURES, CSIDL_MYMUSIC,
                      CSIDL_MYVIDEO, CSIDL_FAVORITES, CSIDL_APPDATA, CSIDL_LOCAL_APPDATA, CSIDL_COMMON_APPDATA,
                      CSIDL_PROGRAM_FILES_COMMON, CSIDL_PROGRAM_FILES_COMMONX86})
        Add_Special(folders, csidl);
    PWSTR downloads = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &downloads)) && downloads)
        folders.push_back(downloads);
    CoTaskMemFree(downloads);
    // every profile, the other users' too, and the folder that holds them
    try {
        std::wstring profile = CCleanerPaths::Get_Special_Folder(CSIDL_PROFILE);
        std::size_t slash = profile.find_last_of(L"\\/");
        if (slash != std::wstring::npos) {
            const std::wstring profiles = profile.substr(0, slash);
            folders.push_back(profiles);
            for (const std::wstring &other : CCleanerLists::List_Sub_Folders(profiles))
                folders.push_back(other);
        }
    } catch (const std::exception &) {
    }

    // a folder holds a protected one when it is that folder or one of the folders above it
    std::set<std::wstring> seen;
    for (const std::wstring &protected_folder : folders) {
        for (std::wstring above = FileSystem::Named_Folder(protected_folder); !above.empty();
             above = Parent_Of(above)) {
            if (!seen.insert(above).second)
                continue;
            FileSystem::FileIdentity identity;
            if (FileSystem::Read_File_Identity(above, identity) && identity == candidate)
                return protected_folder;
        }
    }
    return std::wstring();
}
