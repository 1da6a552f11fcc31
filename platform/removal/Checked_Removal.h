#pragma once
// Deletes one listed file, folder or link, and only when the entry is exactly what the
// listed path names: it is opened without following links, its final path is checked
// against the listed one, and it is deleted through that same handle. A link or junction
// put in place since the listing, on the way or at the end, never leads a delete elsewhere.

#include <windows.h>
#include "Folder_Path.h"
#include "Kernel_Handle.h"
#include <string>
#include <vector>

namespace Checked_Removal {
// How many levels deep a walk over folders or keys that users make goes at most (the depth
// Windows allows a registry key): such a walk keeps its own stack, never the thread's.
constexpr size_t Walk_Depth_Limit = 512;

// What the entry must be for it to be deleted.
enum class Kind { File, Folder, Link };
// Replaced: the entry is not the one that was found (another file under the same name).
enum class Outcome { Removed, Missing, Refused, Failed, Replaced };

// What names one file on a volume: the volume's serial number and the file's index on it.
struct File_Identity {
    DWORD serial = 0;
    ULONGLONG index = 0;
};

// the literal ("\\?\") and plain forms of a path, as the path rule has them
using Folder_Path::Literal_Path;
using Folder_Path::Plain_Path;
// The entry itself, never what a link leads to; INVALID_HANDLE_VALUE when it cannot be opened.
HANDLE Open_Entry(const std::wstring &path, DWORD access);
// The full path of the open entry as the volume names it (long names), without prefix; empty
// when it cannot be read.
std::wstring Final_Path(HANDLE entry, const std::wstring &path);
// Whether the open entry is the one path names, with no link on the way.
bool Is_Named_By(HANDLE entry, const std::wstring &path);
// retry_attributes: when the delete is refused for the read-only, hidden or system
// attribute, clear them and try once more; they are put back whenever the file stays, by
// that name or another (a hard link shares the attributes of its file).
// A folder must be empty. Missing: nothing was there to delete.
Outcome Remove(const std::wstring &path, Kind kind, bool retry_attributes);

// NtCreateFile of name relative to the open folder (no link followed unless options let it);
// status gets the NTSTATUS. INVALID_HANDLE_VALUE when it fails.
HANDLE Create_In(HANDLE folder, const std::wstring &name, ACCESS_MASK access, ULONG attributes, ULONG share,
                 ULONG disposition, ULONG options, PSECURITY_DESCRIPTOR descriptor, LONG &status);

// Moves the file from names to the path to, without following a link: the file is opened
// as itself and checked to be the plain file from names (no link on the way), and it is
// renamed relative to a handle on the destination's folder, checked likewise. A name that
// is taken is not replaced (ERROR_ALREADY_EXISTS); GetLastError tells why a move failed.
bool Move_File(const std::wstring &from, const std::wstring &to);

// Removes files one after another, each through a handle opened relative to a handle on its
// folder: the folder is opened once for its files without following a link at its end and
// checked to be a folder on its drive's volume, and each file is opened in it without
// following a link, checked to be a plain file whose full name on the volume is the listed
// one (no link on the way) and, when its identity is given, to be that very file, before it
// is deleted through the same handle. Files of one folder should
// come one after another. Not for use by two threads at once.
class Folder_Remover {
public:
    Folder_Remover();
    ~Folder_Remover();
    Folder_Remover(const Folder_Remover &) = delete;
    Folder_Remover &operator=(const Folder_Remover &) = delete;

    // path: absolute, backslashes. expected null: whatever file the name holds.
    Outcome Remove_File(const std::wstring &path, const File_Identity *expected, bool retry_attributes);
    // Opens the files of paths (absolute, backslashes) ahead of their Remove_File, from the
    // first up to the first in another folder, and returns how many that is. Each is opened
    // without the sharing of delete, so that nobody renames, replaces or deletes it by that
    // name while it is held; its folder is then read once for what each name holds (kind and
    // file index). A held file is let go when it is removed or its folder is left.
    std::size_t Hold(const std::vector<std::wstring> &paths);
    // Whether the last file removed lost its name at once; when not, a handle someone else
    // holds may keep the name until it is closed.
    bool Name_Gone_At_Once() const { return extended == 1 || exclusive; }

private:
    // a file opened by Hold, and what the folder's listing said its name holds
    struct Held {
        std::wstring name;
        Kernel_Handle entry;
        bool exclusive;
        // how often the listing read while the file was held has the name
        int found;
        DWORD attributes;
        ULONGLONG index;
    };

    bool Enter(const std::wstring &folder_path);
    void Leave();
    void Let_Go();
    void Read_Listing();
    bool Has_Name(HANDLE entry, const std::wstring &plain);
    bool Has_Object_Name(HANDLE entry, const std::wstring &plain);
    HANDLE Open_In_Folder(const std::wstring &name, DWORD share, LONG &status);
    Outcome Remove_Held(Held &held, const std::wstring &plain, const File_Identity *expected, bool retry_attributes);

    std::wstring folder_path;
    Kernel_Handle folder;
    bool folder_checked;
    DWORD serial;
    // the extended disposition (POSIX semantics, read-only ignored): 0 untried, 1 works, -1 not here
    int extended;
    // the last file was opened with no sharing at all
    bool exclusive;
    // the drive whose volume serial was read last, and the device found to hold it
    wchar_t drive_letter;
    DWORD drive_serial;
    std::wstring drive_device;
    std::vector<ULONGLONG> name_buffer;
    // the object name of the folder without its name on the volume: what the object name of
    // a file in it starts with; empty when it could not be learnt
    std::wstring object_prefix;
    // the folder is not read for what its names hold: it has too many names to read them
    // all for a few files, or could not be read so
    bool no_listing;
    // the folder's handle has been read for a listing
    bool folder_listed;
    std::vector<Held> held;
    std::vector<ULONGLONG> listing_buffer;
};
}