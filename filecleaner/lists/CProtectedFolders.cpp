/*
 * Builds the list of folders that scans skip from a fixed table and the given drive roots, and
 * answers two questions about a single folder: its volume's root and why it may not be scanned as
 * a temporary one. The methods share only the constant table. Identity checks and folder lookups
 * are left to Protected_Tree and Known_Folder.
 */
#include "CProtectedFolders.h"

#include "CCleanerLists.h"
#include "CCleanerPaths.h"
#include "FileIdentity.h"
#include "ScanPath.h"
#include "Protected_Tree.h"
#include "Known_Folder.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <set>

namespace {
using Known_Folder::Row;
using Known_Folder::Source;
using Known_Folder::Tree;

// Kept out of every scan, with all they hold.
const Row Scan_Table[] = {
    {Source::Windows, nullptr, nullptr, L"", Tree},
    {Source::Image, nullptr, nullptr, L"", Tree},
    {Source::Shell, &FOLDERID_ProgramFiles, nullptr, L"", Tree},
    {Source::Shell, &FOLDERID_ProgramFilesX86, nullptr, L"", Tree},
    {Source::Each_Drive, nullptr, nullptr, L"\\RECYCLER", Tree},
    {Source::Each_Drive, nullptr, nullptr, L"\\$Recycle.Bin", Tree},
};
} // namespace

std::vector<std::wstring> CProtectedFolders::Exclusions(const std::list<std::wstring> &drive_roots)
{
    std::vector<std::wstring> roots;
    for (std::wstring root : drive_roots) {
        // "D:" becomes "D:\", while "D:\" and "D:/" stay as they are; an empty root is passed on
        // empty.
        if (!root.empty() && root.back() != L'\\' && root.back() != L'/')
            root += L'\\';
        roots.push_back(root);
    }
    return Known_Folder::Folders(Scan_Table, Tree, roots);
}

std::wstring CProtectedFolders::Volume_Root(const std::wstring &folder)
{
    std::wstring native = FileSystem::Named_Folder(folder);
    for (wchar_t &c : native)
        if (c == L'/')
            c = L'\\';
    // Room for one added backslash and the terminating null: "C:" has 2 characters, its root "C:\"
    // needs 4.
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
