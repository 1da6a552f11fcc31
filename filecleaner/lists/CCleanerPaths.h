#pragma once
// The folder lookups of the file cleaner: special folders, long path forms, the list files'
// folder. Each failure raises std::runtime_error with the system's own wording.

#include <string>

class CCleanerPaths {
public:
    // "SHGetSpecialFolderPath fail use GetLastError"
    static std::wstring Get_Special_Folder(int csidl);
    // "GetLongPathName fail use GetLastError"
    static std::wstring Get_Long_Path(const std::wstring &path);
};
