#include "DriveInfo.h"

#include <windows.h>
#include <stdexcept>
#include <vector>

std::list<DriveInfo> EnumerateDrives()
{
    DWORD needed = GetLogicalDriveStringsW(0, nullptr);
    if (needed == 0)
        throw std::runtime_error("GetLogicalDriveStrings fails");
    std::vector<wchar_t> strings(needed, 0);
    DWORD written = GetLogicalDriveStringsW(needed, strings.data());
    // a drive added between the two calls makes the answer the larger size needed
    if (written == 0 || written >= needed)
        throw std::runtime_error("GetLogicalDriveStrings fails");

    std::list<DriveInfo> drives;
    // an empty card reader or optical drive must answer with an error, never a dialog
    DWORD previous_mode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous_mode);
    for (const wchar_t *root = strings.data(); root < strings.data() + written && *root; root += wcslen(root) + 1) {
        DriveInfo drive;
        drive.Root = root;
        wchar_t volume_name[MAX_PATH + 1] = {};
        wchar_t file_system_name[MAX_PATH + 1] = {};
        if (GetVolumeInformationW(root, volume_name, MAX_PATH + 1, nullptr, nullptr, nullptr, file_system_name,
                                  MAX_PATH + 1)) {
            drive.VolumeName = volume_name;
            drive.FileSystemName = file_system_name;
            drive.VolumeError = ERROR_SUCCESS;
        } else {
            drive.VolumeError = static_cast<std::int32_t>(GetLastError());
        }
        drive.DriveType = static_cast<std::int32_t>(GetDriveTypeW(root));
        drives.push_back(drive);
    }
    SetThreadErrorMode(previous_mode, nullptr);
    return drives;
}
