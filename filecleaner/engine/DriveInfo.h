#pragma once
// The logical drives of the machine with their volume label, file system and type.

#include <cstdint>
#include <list>
#include <string>

struct DriveInfo {
    std::wstring Root;
    std::wstring VolumeName;
    std::wstring FileSystemName;
    std::int32_t DriveType = 0;
    // ERROR_SUCCESS when the volume information was read, else the system's error code
    std::int32_t VolumeError = 0;
};

// In the order of the system's drive strings; std::runtime_error "GetLogicalDriveStrings
// fails" when they can't be read.
std::list<DriveInfo> EnumerateDrives();
