#include "FolderRemoval.h"

#include <windows.h>

namespace FolderRemoval {

void DeleteFolderTree(const std::wstring &path)
{
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileExW((path + L"*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring full = path + name;
            bool folder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                // the link goes, its target stays untouched
                if (folder)
                    RemoveDirectoryW(full.c_str());
                else
                    DeleteFileW(full.c_str());
            } else if (folder) {
                DeleteFolderTree(full + L"\\");
            } else {
                DeleteFileW(full.c_str());
            }
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    std::wstring folder = path;
    if (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    RemoveDirectoryW(folder.c_str());
}

}
