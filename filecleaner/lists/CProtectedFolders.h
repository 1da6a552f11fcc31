#pragma once
// The folders that no file cleaner scan may cover, told apart by identity (volume and file
// index), never by spelling: a short name, a trailing dot or a link to them is the same
// folder.

#include <list>
#include <string>
#include <vector>
#include "Protected_Tree.h"

class CProtectedFolders {
public:
    // Windows, both program folders, this program's folder and the recycle bins of the
    // drives: excluded from every scan at scan time, whatever the exclusion list holds.
    static std::vector<std::wstring> Exclusions(const std::list<std::wstring> &drive_roots);
    // For the temporary and cache folders: no reason when the folder may be scanned whole,
    // else why not. It must lie in a place meant for temporary files (the user's
    // AppData\Local\Temp, the Windows folder's Temp, the user's cache folder) with no
    // protected folder between, and hold no protected folder, each told by identity.
    static Protected_Tree::Folder_Refusal Temporary_Folder_Refusal(const std::wstring &folder);
    // the root of the folder's volume ("C:\"), "" when unknown
    static std::wstring Volume_Root(const std::wstring &folder);
};
