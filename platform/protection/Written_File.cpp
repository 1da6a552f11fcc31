/*
 * Creates a file that was not there before, fills it, and then renames or deletes it through the
 * handle it was created with. A caller takes a handle from one of the creating calls, passes it to
 * Write and then to Replace_Through or Name_In, which leave it open; Discard deletes the file
 * instead and closes the handle. The creating, writing and renaming calls report failure through
 * their result and GetLastError. The replaceable writer is the only state the calls share.
 */
#include "Written_File.h"

#include <winternl.h>
#include <atomic>
#include <cstring>
#include <vector>
#include "Checked_Removal.h"
#include "Kernel_Handle.h"

namespace {
const NTSTATUS Status_Success = 0;
const NTSTATUS Status_Name_Collision = static_cast<NTSTATUS>(0xC0000035L);
const FILE_INFORMATION_CLASS File_Rename_Information = static_cast<FILE_INFORMATION_CLASS>(10);
const FILE_INFORMATION_CLASS File_Disposition_Information = static_cast<FILE_INFORMATION_CLASS>(13);

std::atomic<Written_File::Writer> writer{&WriteFile};

bool Rename(HANDLE file, HANDLE folder, const std::wstring &name, bool replace)
{
    // FileNameLength counts bytes without the terminator: "ab" gives 4. The buffer is sized past
    // the structure because the name runs on from its last member.
    std::vector<BYTE> buffer(sizeof(FILE_RENAME_INFO) + (name.size() + 1) * sizeof(wchar_t), 0);
    auto *rename = reinterpret_cast<FILE_RENAME_INFO *>(buffer.data());
    rename->ReplaceIfExists = replace ? TRUE : FALSE;
    rename->RootDirectory = folder;
    rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::memcpy(rename->FileName, name.c_str(), name.size() * sizeof(wchar_t));
    // straight to the system: the Win32 layer may take a relative name from the current folder
    IO_STATUS_BLOCK io = {};
    NTSTATUS status = NtSetInformationFile(file, &io, rename, static_cast<ULONG>(buffer.size()),
                                           File_Rename_Information);
    if (status == Status_Success)
        return true;
    SetLastError(status == Status_Name_Collision ? ERROR_ALREADY_EXISTS : RtlNtStatusToDosError(status));
    return false;
}

// a new file relative to folder (or, with folder null, name as an NT path)
HANDLE Create_New(HANDLE folder, const std::wstring &name)
{
    LONG status = 0;
    // FILE_CREATE fails on an existing entry instead of opening it. DELETE is what later lets this
    // handle rename or delete the file, and the synchronous mode requires SYNCHRONIZE.
    HANDLE file = Checked_Removal::Create_In(
        folder, name, GENERIC_READ | GENERIC_WRITE | DELETE | SYNCHRONIZE, FILE_ATTRIBUTE_NORMAL, 0, FILE_CREATE,
        FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, status);
    if (file == INVALID_HANDLE_VALUE)
        SetLastError(status == Status_Name_Collision ? ERROR_FILE_EXISTS : RtlNtStatusToDosError(status));
    return file;
}

// A new file, made here and now: never an entry that was there before, and nothing on the
// way that leads elsewhere. A leftover is removed first (a link as the link itself).
HANDLE Create_Checked(HANDLE folder, const std::wstring &name, const std::wstring &path)
{
    // The second round is for the name just freed by removing a leftover. If an entry is there
    // again by then, the call fails rather than looping on.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Kernel_Handle file(Create_New(folder, name));
        if (file) {
            if (Checked_Removal::Is_Named_By(file.Get(), path))
                return file.Release();
            // Discard closes the handle, so ownership is released to it first. The error is set
            // afterwards because the calls inside Discard may change it.
            Written_File::Discard(file.Release());
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            return INVALID_HANDLE_VALUE;
        if (Checked_Removal::Remove(path, Checked_Removal::Kind::File, false) != Checked_Removal::Outcome::Removed &&
            Checked_Removal::Remove(path, Checked_Removal::Kind::Link, false) != Checked_Removal::Outcome::Removed)
            return INVALID_HANDLE_VALUE;
    }
    return INVALID_HANDLE_VALUE;
}
}

void Written_File::Set_Writer(Writer replacement)
{
    writer = replacement ? replacement : &WriteFile;
}

HANDLE Written_File::Create_Temporary(const std::wstring &path)
{
    std::wstring name = Checked_Removal::Literal_Path(path);
    if (name.compare(0, 4, L"\\\\?\\") != 0) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    name[1] = L'?'; // "\??\", the form the system takes as it stands
    return Create_Checked(nullptr, name, path);
}

HANDLE Written_File::Create_New(const std::wstring &path)
{
    std::wstring name = Checked_Removal::Literal_Path(path);
    if (name.compare(0, 4, L"\\\\?\\") != 0) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    name[1] = L'?';
    // The :: reaches the helper above; the bare name would find this member. There is no second
    // attempt here, so an existing entry is left alone and ends the call.
    Kernel_Handle file(::Create_New(nullptr, name));
    if (!file)
        return INVALID_HANDLE_VALUE;
    if (!Checked_Removal::Is_Named_By(file.Get(), path)) {
        Discard(file.Release());
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return file.Release();
}

HANDLE Written_File::Create_Temporary_In(HANDLE folder, const std::wstring &folder_path, const std::wstring &name)
{
    // Only a single name is accepted: a separator would lead to another folder, and a colon would
    // name a stream.
    if (name.empty() || name.find_first_of(L"\\/:") != std::wstring::npos) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    // The file is created through the folder handle, while the joined path serves the check and
    // the removal of a leftover, so folder_path must name that same folder.
    return Create_Checked(folder, name, folder_path + L"\\" + name);
}

bool Written_File::Write(HANDLE file, const void *bytes, size_t size)
{
    const char *next = static_cast<const char *>(bytes);
    while (size > 0) {
        // A DWORD cannot hold every size_t, so 2.5 GiB goes out as 1, 1 and 0.5 GiB if each call
        // takes all it is given.
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD put = 0;
        if (!writer.load()(file, next, chunk, &put, nullptr))
            return false;
        // A partial write is carried on from where it stopped, but a success that wrote nothing
        // would repeat forever, so it counts as a full disk.
        if (put == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        next += put;
        size -= put;
    }
    return true;
}

bool Written_File::Discard(HANDLE file)
{
    BOOLEAN remove = TRUE;
    IO_STATUS_BLOCK io = {};
    const bool deleted = NtSetInformationFile(file, &io, &remove, sizeof remove, File_Disposition_Information) ==
                         Status_Success;
    // Closed even when the deletion was refused, so the caller must not use the handle again
    // whatever the result.
    CloseHandle(file);
    return deleted;
}

bool Written_File::Replace_Through(HANDLE file, const std::wstring &target)
{
    std::wstring name = Checked_Removal::Literal_Path(target);
    if (name.compare(0, 4, L"\\\\?\\") != 0) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    name[1] = L'?';
    return Rename(file, nullptr, name, true);
}

bool Written_File::Name_In(HANDLE file, HANDLE folder, const std::wstring &name)
{
    if (name.empty() || name.find_first_of(L"\\/:") != std::wstring::npos) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    return Rename(file, folder, name, false);
}
