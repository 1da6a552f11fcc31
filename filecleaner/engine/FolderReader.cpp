/*
 * Lists a folder by filling one buffer with many entries and walking the chain inside it. Open
 * does the first fill, so a path that can't be listed fails there and not in Next. Next hands out
 * entries and refills once the chain is used up, while Has_Subfolders_Ahead looks along the same
 * chain without moving on.
 */
#include "FolderReader.h"
#include "ScanPath.h"

namespace FileSystem {

namespace {
const std::size_t Buffer_Bytes = 64 * 1024;
}

// The buffer is made of 64-bit words because the entries read from it hold 64-bit fields and need
// that alignment: 65536 bytes are 8192 words. With at_end true, Next returns false before Open is
// called.
FolderReader::FolderReader()
    : folder(INVALID_HANDLE_VALUE), buffer(Buffer_Bytes / sizeof(std::uint64_t)), current(nullptr),
      first_fill(true), at_end(true)
{
}

FolderReader::~FolderReader()
{
    Close();
}

bool FolderReader::Open(const std::wstring &path, bool follow_link)
{
    Close();
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow_link ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    folder = CreateFileW(Win32_Path(path).c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, flags,
                         nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return false;
    first_fill = true;
    at_end = false;
    current = nullptr;
    // a file opens too, but can't be listed
    if (!Fill()) {
        Close();
        return false;
    }
    return true;
}

void FolderReader::Close()
{
    if (folder != INVALID_HANDLE_VALUE)
        CloseHandle(folder);
    folder = INVALID_HANDLE_VALUE;
    current = nullptr;
    at_end = true;
}

bool FolderReader::Fill()
{
    // The restart class begins the listing at its first entry; the other one continues where the
    // last call on this handle stopped.
    FILE_INFO_BY_HANDLE_CLASS kind = first_fill ? FileIdBothDirectoryRestartInfo : FileIdBothDirectoryInfo;
    if (!GetFileInformationByHandleEx(folder, kind, buffer.data(),
                                      static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t)))) {
        // an empty folder ends on the first call as every other folder ends on its last
        if (first_fill && GetLastError() != ERROR_NO_MORE_FILES)
            return false;
        at_end = true;
        current = nullptr;
        first_fill = false;
        return true;
    }
    first_fill = false;
    current = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO *>(buffer.data());
    return true;
}

// The name handed out points into the buffer and has no terminating zero, so it must be used with
// its length and copied if it is to outlive the next call, which may refill the buffer.
bool FolderReader::Next(Entry &entry)
{
    while (!at_end) {
        if (!current) {
            if (!Fill())
                return false;
            continue;
        }
        const FILE_ID_BOTH_DIR_INFO *info = current;
        // The offset counts bytes from the start of this entry, not of the buffer, hence the char
        // pointer; 0 marks the last entry, and the null pointer then asks for a refill.
        current = info->NextEntryOffset
                      ? reinterpret_cast<const FILE_ID_BOTH_DIR_INFO *>(reinterpret_cast<const char *>(info) +
                                                                         info->NextEntryOffset)
                      : nullptr;
        // FileNameLength is in bytes: 10 bytes are a name of 5 characters.
        std::size_t length = info->FileNameLength / sizeof(wchar_t);
        const wchar_t *name = info->FileName;
        if ((length == 1 && name[0] == L'.') || (length == 2 && name[0] == L'.' && name[1] == L'.'))
            continue;
        entry.name = name;
        entry.length = length;
        entry.attributes = info->FileAttributes;
        entry.index = static_cast<std::uint64_t>(info->FileId.QuadPart);
        return true;
    }
    return false;
}

// Looks only at what is left in the buffer, so false does not rule out subfolders in a later fill.
// Links to folders don't count.
bool FolderReader::Has_Subfolders_Ahead() const
{
    for (const FILE_ID_BOTH_DIR_INFO *info = current; info;
         info = info->NextEntryOffset ? reinterpret_cast<const FILE_ID_BOTH_DIR_INFO *>(
                                            reinterpret_cast<const char *>(info) + info->NextEntryOffset)
                                      : nullptr) {
        std::size_t length = info->FileNameLength / sizeof(wchar_t);
        const wchar_t *name = info->FileName;
        bool dots = (length == 1 && name[0] == L'.') || (length == 2 && name[0] == L'.' && name[1] == L'.');
        if (!dots && (info->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !(info->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return true;
    }
    return false;
}

bool FolderReader::Volume(std::uint32_t &serial) const
{
    BY_HANDLE_FILE_INFORMATION information;
    if (folder == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(folder, &information))
        return false;
    serial = information.dwVolumeSerialNumber;
    return true;
}

}
