#pragma once
// What names one file-system object whatever the spelling of its path (letter case,
// slashes, short names): the volume's serial number and the file index on it.

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace FileSystem {

struct FileIdentity {
    std::uint32_t volume = 0;
    std::uint64_t index = 0;

    bool operator==(const FileIdentity &other) const { return volume == other.volume && index == other.index; }
};

// A file the scan found: its path (path form) and, when it was read, what it was on its
// volume. The remover deletes only that very file.
struct Scanned_File {
    std::wstring path;
    bool identified = false;
    FileIdentity identity;
};

// false when the path can't be opened
bool Read_File_Identity(const std::wstring &path, FileIdentity &identity);

// The identities of the exclusions that exist; an exclusion that can't be opened
// excludes nothing.
std::vector<FileIdentity> Resolve_Exclusions(const std::list<std::wstring> &exclusions);

}
