#pragma once
// Removes a folder with everything in it, as far as it can. Every entry is deleted through a
// handle checked to be the listed entry: a junction or symbolic link is removed as a link,
// and what it points to is never entered nor deleted.

#include <string>

namespace FolderRemoval {
// The path ends in a backslash. Files and folders that cannot be deleted stay, and so do
// the folders that hold them; the folder is left alone when it is a link.
void DeleteFolderTree(const std::wstring &path);
// The uninstallation's removal of the data folder below app_data, then of the maker's folder
// when it is empty. When either folder is itself a link, only that link goes.
void Remove_Data_Folder(const std::wstring &app_data);
}
