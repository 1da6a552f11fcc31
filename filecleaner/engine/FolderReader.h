#pragma once
// Reads one folder's entries through a handle on it, a buffer of entries at a time; each
// entry comes with its attributes and its file index, so a walk learns everything it
// needs of an entry (folder, link, identity) without opening it.

#include <windows.h>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace FileSystem {

class FolderReader {
public:
    struct Entry {
        const wchar_t *name;
        std::size_t length;
        DWORD attributes;
        std::uint64_t index;
    };

    FolderReader();
    ~FolderReader();
    FolderReader(const FolderReader &) = delete;
    FolderReader &operator=(const FolderReader &) = delete;

    // follow_link false: a folder that became a link since it was listed is opened as
    // the link itself, whose own listing is empty, never as its target
    bool Open(const std::wstring &path, bool follow_link);
    void Close();
    // The next entry but "." and ".."; false at the end or on an error.
    bool Next(Entry &entry);
    // Whether the entries read ahead but not yet taken hold anything, and a folder: a
    // folder without subfolders is walked faster where it is than handed to another worker.
    bool Has_Subfolders_Ahead() const;
    // The serial number of the folder's volume; false when it can't be read.
    bool Volume(std::uint32_t &serial) const;

private:
    bool Fill();

    HANDLE folder;
    std::vector<std::uint64_t> buffer;
    const FILE_ID_BOTH_DIR_INFO *current;
    bool first_fill;
    bool at_end;
};

}
