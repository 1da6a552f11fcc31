#pragma once
// Removes a folder with everything in it, as far as it can. A junction or symbolic link
// inside is removed as a link: what it points to is never entered.

#include <string>

namespace FolderRemoval {
// The path ends in a backslash. Files and folders that cannot be deleted stay, and so do
// the folders that hold them.
void DeleteFolderTree(const std::wstring &path);
}
