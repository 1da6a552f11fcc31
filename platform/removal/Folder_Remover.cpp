// Folder_Remover: files removed one after another through handles opened relative to a checked
// handle on their folder, and held ahead of their removal.

#include "Folder_Remover.h"

#include "Checked_Removal_Shared.h"

#include <winternl.h>
#include <algorithm>
#include <cwctype>
#include <vector>

extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE file, HANDLE event, PIO_APC_ROUTINE apc, PVOID apc_context,
                                               PIO_STATUS_BLOCK io, PVOID information, ULONG length,
                                               FILE_INFORMATION_CLASS information_class, BOOLEAN single_entry,
                                               PUNICODE_STRING file_name, BOOLEAN restart_scan);

namespace Checked_Removal {

namespace {
const NTSTATUS Status_No_More_Files = static_cast<NTSTATUS>(0x80000006L);

// False only for names that differ whatever their case: another length, or two plain ASCII
// letters or signs apart (a letter beyond ASCII may have an ASCII capital).
bool May_Be_Same_Name(const wchar_t *a, int a_length, const wchar_t *b, int b_length)
{
    if (a_length != b_length)
        return false;
    for (int i = 0; i < a_length; ++i) {
        wchar_t x = a[i], y = b[i];
        if (x >= 0x80 || y >= 0x80)
            continue;
        if (x >= L'a' && x <= L'z')
            x = static_cast<wchar_t>(x - L'a' + L'A');
        if (y >= L'a' && y <= L'z')
            y = static_cast<wchar_t>(y - L'a' + L'A');
        if (x != y)
            return false;
    }
    return true;
}
}

Folder_Remover::Folder_Remover()
    : folder_checked(false), serial(0), extended(0), exclusive(false), last_error(0), drive_letter(0), drive_serial(0),
      name_buffer(sizeof(FILE_NAME_INFO) / sizeof(ULONGLONG) + 32768 * sizeof(wchar_t) / sizeof(ULONGLONG) + 1),
      no_listing(false), folder_listed(false), held_next(0)
{
}

// The opened file's own name on its volume is the listed one: a system that follows a link
// at the end of the path though asked not to (Wine does, with the host's links) gives the
// target's name.
bool Folder_Remover::Has_Name(HANDLE entry, const std::wstring &plain)
{
    auto *name = reinterpret_cast<FILE_NAME_INFO *>(name_buffer.data());
    if (!GetFileInformationByHandleEx(entry, FileNameInfo, name, static_cast<DWORD>(name_buffer.size() * sizeof(ULONGLONG))))
        return false;
    std::size_t length = name->FileNameLength / sizeof(wchar_t);
    // "C:\a\b" is "\a\b" on its volume, "\\server\share\a" is "\server\share\a"
    std::size_t skip = Is_Drive_Path(plain) ? 2 : 1;
    if (plain.size() <= skip || plain.size() - skip != length)
        return false;
    return CompareStringOrdinal(plain.c_str() + skip, static_cast<int>(length), name->FileName,
                                static_cast<int>(length), TRUE) == CSTR_EQUAL;
}

// The same check through the name the system gives the open object (the folder's object
// name before its name on the volume), which it reads without the file's other facts.
bool Folder_Remover::Has_Object_Name(HANDLE entry, const std::wstring &plain)
{
    ULONG length = 0;
    auto *name = reinterpret_cast<UNICODE_STRING *>(name_buffer.data());
    if (object_prefix.empty() ||
        NtQueryObject(entry, static_cast<OBJECT_INFORMATION_CLASS>(1), name, // ObjectNameInformation
                      static_cast<ULONG>(name_buffer.size() * sizeof(ULONGLONG)), &length) != Status_Success)
        return false;
    std::size_t skip = Is_Drive_Path(plain) ? 2 : 1;
    std::size_t count = name->Length / sizeof(wchar_t);
    if (plain.size() <= skip || count != object_prefix.size() + plain.size() - skip)
        return false;
    int prefix = static_cast<int>(object_prefix.size());
    return CompareStringOrdinal(object_prefix.c_str(), prefix, name->Buffer, prefix, TRUE) == CSTR_EQUAL &&
           CompareStringOrdinal(plain.c_str() + skip, static_cast<int>(count) - prefix, name->Buffer + prefix,
                                static_cast<int>(count) - prefix, TRUE) == CSTR_EQUAL;
}

Folder_Remover::~Folder_Remover()
{
    Leave();
}

void Folder_Remover::Let_Go()
{
    held.clear();
    held_next = 0;
}

void Folder_Remover::Leave()
{
    Let_Go();
    folder.Close();
    folder_checked = false;
    folder_path.clear();
    object_prefix.clear();
    no_listing = false;
    folder_listed = false;
}

bool Folder_Remover::Enter(const std::wstring &path)
{
    Leave();
    folder_path = path;
    folder.Reset(Open_Entry(path, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE));
    if (!folder)
        return false;
    FILE_BASIC_INFO basic = {};
    folder_checked = GetFileInformationByHandleEx(folder.Get(), FileBasicInfo, &basic, sizeof(basic)) &&
                     Is_Kind(basic.FileAttributes, Kind::Folder);
    if (!folder_checked)
        return false;
    const std::wstring plain = Plain_Path(path);
    const std::size_t skip = Is_Drive_Path(plain) ? 2 : 1;
    // The folder's object name is its volume's device, then its name on the volume; when
    // that name is the listed one, the rest names the device, and a file in the folder is
    // checked by its own object name.
    ULONG length = 0;
    auto *object = reinterpret_cast<UNICODE_STRING *>(name_buffer.data());
    if (plain.size() > skip &&
        NtQueryObject(folder.Get(), static_cast<OBJECT_INFORMATION_CLASS>(1), object, // ObjectNameInformation
                      static_cast<ULONG>(name_buffer.size() * sizeof(ULONGLONG)), &length) == Status_Success) {
        std::size_t count = object->Length / sizeof(wchar_t), tail = plain.size() - skip;
        if (count > tail && CompareStringOrdinal(object->Buffer + count - tail, static_cast<int>(tail),
                                                 plain.c_str() + skip, static_cast<int>(tail), TRUE) == CSTR_EQUAL)
            object_prefix.assign(object->Buffer, count - tail);
    }
    DWORD folder_serial = 0;
    if (skip == 2) {
        // on the volume of its drive, not another one a link led to
        wchar_t letter = static_cast<wchar_t>(towupper(plain[0]));
        if (letter != drive_letter) {
            drive_letter = letter;
            drive_serial = 0;
            drive_device.clear();
            if (!GetVolumeInformationW(plain.substr(0, 3).c_str(), nullptr, 0, &drive_serial, nullptr, nullptr,
                                       nullptr, 0))
                drive_letter = 0;
        }
        if (drive_letter == 0)
            folder_checked = false;
        else if (!drive_device.empty() && object_prefix == drive_device)
            // the device already found to be the drive's volume
            folder_serial = drive_serial;
        else {
            folder_checked =
                GetVolumeInformationByHandleW(folder.Get(), nullptr, 0, &folder_serial, nullptr, nullptr, nullptr, 0) &&
                folder_serial == drive_serial;
            if (folder_checked)
                drive_device = object_prefix;
        }
        // the way there is checked with each file's own full name
    } else {
        folder_checked =
            Is_Named_By(folder.Get(), path) &&
            GetVolumeInformationByHandleW(folder.Get(), nullptr, 0, &folder_serial, nullptr, nullptr, nullptr, 0);
    }
    if (folder_checked && folder_serial != serial) {
        // what the volume can do is learnt again on another volume
        serial = folder_serial;
        extended = 0;
    }
    return folder_checked;
}

HANDLE Folder_Remover::Open_In_Folder(const std::wstring &name, DWORD share, LONG &status)
{
    return Create_In(folder.Get(), name, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE, 0, share,
                     FILE_OPEN, FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT,
                     nullptr, status);
}

std::size_t Folder_Remover::Hold(const std::vector<std::wstring> &paths)
{
    Let_Go();
    std::size_t taken = 0;
    std::wstring first_folder, folder_part, name;
    for (const std::wstring &path : paths) {
        std::wstring literal = Literal_Path(path);
        if (literal.empty() || !Split(Plain_Path(literal), folder_part, name))
            break;
        if (taken == 0)
            first_folder = folder_part;
        else if (folder_part != first_folder)
            break;
        ++taken;
    }
    if (taken == 0)
        return 0;
    if (first_folder != folder_path || !folder)
        Enter(first_folder);
    // each file is checked by the name the system gives its open object
    if (!folder_checked || no_listing || object_prefix.empty())
        return taken;
    // how a name goes on this volume is learnt with the first file, and tells how to open the rest
    if (extended == 0)
        taken = 1;
    // Where a deleted name stays until the last handle on the file is closed, the file is
    // opened for itself alone, as Remove_File does; else anyone may still read or write it.
    bool exclusive_open = extended < 0;
    for (std::size_t i = 0; i < taken; ++i) {
        Split(Plain_Path(Literal_Path(paths[i])), folder_part, name);
        LONG status = 0;
        Kernel_Handle entry(Open_In_Folder(name, exclusive_open ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE, status));
        // one that can't be opened so is left to Remove_File
        if (entry)
            held.push_back({name, std::move(entry), exclusive_open, 0, 0, 0});
    }
    if (!held.empty())
        Read_Listing();
    return taken;
}

// What each held name holds, from a listing of the folder read once all are held: no held
// name can be given to another file meanwhile.
void Folder_Remover::Read_Listing()
{
    // more names than this are not read for a few files: those go the way of the file's own facts
    const std::size_t Most_Names = 4096;
    if (listing_buffer.empty())
        listing_buffer.resize(64 * 1024 / sizeof(ULONGLONG));
    // Read from the start through a handle never read before: the folder's own the first
    // time, then one opened on it afresh.
    IO_STATUS_BLOCK io = {};
    HANDLE listing = folder.Get();
    Kernel_Handle afresh;
    if (folder_listed) {
        UNICODE_STRING no_name = {0, 0, nullptr};
        OBJECT_ATTRIBUTES attributes;
        InitializeObjectAttributes(&attributes, &no_name, 0, folder.Get(), nullptr);
        if (NtCreateFile(afresh.Receive(), FILE_LIST_DIRECTORY | SYNCHRONIZE, &attributes, &io, nullptr, 0,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
                         FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr,
                         0) != Status_Success)
            return;
        listing = afresh.Get();
    }
    folder_listed = true;
    std::size_t names = 0;
    bool complete = false;
    for (bool first = true; names <= Most_Names; first = false) {
        // FileIdFullDirectoryInformation: attributes, reparse tag and file index of each name
        NTSTATUS status = NtQueryDirectoryFile(listing, nullptr, nullptr, nullptr, &io, listing_buffer.data(),
                                               static_cast<ULONG>(listing_buffer.size() * sizeof(ULONGLONG)),
                                               static_cast<FILE_INFORMATION_CLASS>(38), FALSE, nullptr, first);
        if (status == Status_No_More_Files) {
            complete = true;
            break;
        }
        if (status != Status_Success)
            break;
        const BYTE *at = reinterpret_cast<const BYTE *>(listing_buffer.data());
        for (;;) {
            auto *entry = reinterpret_cast<const FILE_ID_FULL_DIR_INFORMATION *>(at);
            ++names;
            int length = static_cast<int>(entry->FileNameLength / sizeof(wchar_t));
            for (Held &file : held) {
                int size = static_cast<int>(file.name.size());
                if (!May_Be_Same_Name(file.name.c_str(), size, entry->FileName, length) ||
                    CompareStringOrdinal(file.name.c_str(), size, entry->FileName, length, TRUE) != CSTR_EQUAL)
                    continue;
                // names told apart only by case: which one the open took is not known
                ++file.found;
                file.attributes = entry->FileAttributes;
                file.index = static_cast<ULONGLONG>(entry->FileId.QuadPart);
            }
            if (entry->NextEntryOffset == 0)
                break;
            at += entry->NextEntryOffset;
        }
    }
    afresh.Close();
    if (!complete) {
        // nor for the folder's other files
        no_listing = true;
        for (Held &file : held)
            file.found = 0;
    }
}

// A held file: while it is held its name holds it alone, so what the listing gave for that
// name (its kind and its index) is the file's own.
Outcome Folder_Remover::Remove_Held(Held &file, const std::wstring &plain, const File_Identity *expected,
                                    bool retry_attributes)
{
    exclusive = file.exclusive;
    Outcome outcome = Outcome::Refused;
    if (Is_Kind(file.attributes, Kind::File) &&
        (Has_Object_Name(file.entry.Get(), plain) || Has_Name(file.entry.Get(), plain))) {
        if (expected && (serial != expected->serial || file.index != expected->index))
            outcome = Outcome::Replaced;
        else if (Delete_Through(file.entry.Get(), file.attributes, retry_attributes, extended))
            outcome = Outcome::Removed;
        else
            Failed_With(GetLastError(), outcome);
    }
    file.entry.Close();
    return outcome;
}

void Folder_Remover::Failed_With(DWORD error, Outcome &outcome)
{
    last_error = error;
    outcome = Outcome::Failed;
}

Outcome Folder_Remover::Remove_File(const std::wstring &path, const File_Identity *expected, bool retry_attributes)
{
    last_error = 0;
    std::wstring literal = Literal_Path(path);
    std::wstring folder_part, name;
    if (literal.empty() || !Split(Plain_Path(literal), folder_part, name))
        return Outcome::Failed;
    if (folder_part != folder_path || !folder) {
        if (!Enter(folder_part) && !folder) {
            DWORD error = GetLastError();
            // the folder is gone, and the file with it
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
                return Outcome::Missing;
            last_error = error;
            return Outcome::Failed;
        }
    }
    if (!folder_checked)
        return Outcome::Refused;
    const std::wstring plain = Plain_Path(literal);
    // the files come in the order they were held: the next one is looked for first, and a
    // file taken leaves an empty name in its place, which no name matches
    auto file = held_next < held.size() && held[held_next].name == name
                    ? held.begin() + static_cast<std::ptrdiff_t>(held_next)
                    : std::find_if(held.begin(), held.end(), [&](const Held &one) { return one.name == name; });
    if (file != held.end()) {
        Held taken = std::move(*file);
        file->name.clear();
        held_next = static_cast<std::size_t>(file - held.begin()) + 1;
        if (taken.found == 1 && (!expected || taken.index != 0))
            return Remove_Held(taken, plain, expected, retry_attributes);
        // what the name holds was not read: the file's own facts tell
        taken.entry.Close();
    }

    // Where a deleted name stays until the last handle on the file is closed, the file is
    // opened for itself alone: one that someone else holds open is not taken, and one that
    // is taken is gone by name once this handle is closed.
    exclusive = extended < 0;
    LONG status = 0;
    Kernel_Handle entry(
        Open_In_Folder(name, exclusive ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, status));
    if (!entry) {
        DWORD error = RtlNtStatusToDosError(status);
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return Outcome::Missing;
        last_error = error;
        return Outcome::Failed;
    }
    Outcome outcome = Outcome::Refused;
    FILE_BASIC_INFO basic = {};
    if (GetFileInformationByHandleEx(entry.Get(), FileBasicInfo, &basic, sizeof(basic)) &&
        Is_Kind(basic.FileAttributes, Kind::File) && Has_Name(entry.Get(), plain)) {
        bool same = true;
        if (expected) {
            IO_STATUS_BLOCK io = {};
            FILE_INTERNAL_INFORMATION internal = {};
            same = NtQueryInformationFile(entry.Get(), &io, &internal, sizeof(internal), FileInternalInformation) ==
                       Status_Success &&
                   serial == expected->serial &&
                   static_cast<ULONGLONG>(internal.IndexNumber.QuadPart) == expected->index;
        }
        if (!same)
            outcome = Outcome::Replaced;
        else if (Delete_Through(entry.Get(), basic.FileAttributes, retry_attributes, extended))
            outcome = Outcome::Removed;
        else
            Failed_With(GetLastError(), outcome);
    }
    return outcome;
}
}
