#pragma once
// A file written whole or not at all: a new file beside its place (never one that is there,
// nor a link, checked to be the one named), written through one checked write, flushed, and
// then put in its place through its own handle. A write that fails leaves nothing behind.

#include <windows.h>
#include <string>

class Written_File {
public:
    // what every write of these files goes through; a test puts a full volume in its place
    using Writer = BOOL(WINAPI *)(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD written, LPOVERLAPPED overlapped);
    static void Set_Writer(Writer writer);

    // A new file at path for writing and deleting, shared with nobody. A leftover of an
    // earlier failed write is removed first (a link as the link itself).
    static HANDLE Create_Temporary(const std::wstring &path);
    // A new file at path for writing and deleting, shared with nobody, never one that is there
    // (ERROR_FILE_EXISTS, a link or a dangling link included), checked to be the one path
    // names; nothing that is there is ever removed.
    static HANDLE Create_New(const std::wstring &path);
    // The same in a held folder (Link_Free_Folder), named there through its handle.
    static HANDLE Create_Temporary_In(HANDLE folder, const std::wstring &folder_path, const std::wstring &name);
    // All the bytes or false (a short write is a failure; GetLastError tells why).
    static bool Write(HANDLE file, const void *bytes, size_t size);
    // Deletes the file through its handle and closes it.
    static bool Discard(HANDLE file);
    // Puts the file at target through its own handle: a link at the target is replaced as an
    // entry, never followed.
    static bool Replace_Through(HANDLE file, const std::wstring &target);
    // Gives the file the name in the held folder, never replacing what has that name
    // (ERROR_ALREADY_EXISTS then).
    static bool Name_In(HANDLE file, HANDLE folder, const std::wstring &name);
};
