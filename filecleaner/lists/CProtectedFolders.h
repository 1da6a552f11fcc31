#pragma once
// The folders that no file cleaner scan may cover, told apart by identity (volume and file
// index), never by spelling: a short name, a trailing dot or a link to them is the same
// folder.

#include <list>
#include <string>
#include <vector>

class CProtectedFolders {
public:
    // Windows, both program folders, this program's folder and the recycle bins of the
    // drives: excluded from every scan at scan time, whatever the exclusion list holds.
    static std::vector<std::wstring> Exclusions(const std::list<std::wstring> &drive_roots);
    // The protected folder that the folder is or holds, "" when none (or when the folder
    // can't be opened: it then yields nothing to scan). Protected here: the exclusions
    // above, every drive root, the profiles root, each profile, the user's own folders,
    // ProgramData and Common Files.
    static std::wstring Covered_By(const std::wstring &folder);
    // the root of the folder's volume ("C:\"), "" when unknown
    static std::wstring Volume_Root(const std::wstring &folder);
};
