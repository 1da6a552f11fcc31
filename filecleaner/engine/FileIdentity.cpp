/*
 * Reduces paths to pairs of volume serial and file index, so that two spellings of one object
 * compare equal. The exclusion list goes through the same reading and keeps each object once.
 */
#include "FileIdentity.h"
#include "ScanPath.h"

#include <windows.h>
#include <algorithm>

namespace FileSystem {

bool Read_File_Identity(const std::wstring &path, FileIdentity &identity)
{
    if (path.empty())
        return false;
    // Access 0 asks for attributes only, and FILE_FLAG_BACKUP_SEMANTICS is what lets a folder be
    // opened. A link is followed, so the identity is its target's.
    HANDLE file = CreateFileW(Win32_Path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION information;
    bool read = GetFileInformationByHandle(file, &information) != FALSE;
    CloseHandle(file);
    if (!read)
        return false;
    identity.volume = information.dwVolumeSerialNumber;
    // The high half is widened before the shift, which would be undefined on 32 bits: high 1 and
    // low 2 give 0x100000002.
    identity.index = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    return true;
}

std::vector<FileIdentity> Resolve_Exclusions(const std::list<std::wstring> &exclusions)
{
    std::vector<FileIdentity> identities;
    for (const std::wstring &exclusion : exclusions) {
        FileIdentity identity;
        if (Read_File_Identity(Named_Folder(exclusion), identity) &&
            std::find(identities.begin(), identities.end(), identity) == identities.end())
            identities.push_back(identity);
    }
    return identities;
}

}
