#pragma once
// The remover of many files through handles on their folders; Checked_Removal.h includes it,
// so that its callers need nothing more.

#include <windows.h>
#include <string>
#include <vector>
#include "Checked_Removal.h"
#include "Kernel_Handle.h"

namespace Checked_Removal {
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
    // Why the last Remove_File that failed left its file: the system's error code, or 0
    // when none tells (a removal that went, or one refused by a check).
    DWORD Last_Error() const { return last_error; }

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
    void Failed_With(DWORD error, Outcome &outcome);
    Outcome Remove_Held(Held &held, const std::wstring &plain, const File_Identity *expected, bool retry_attributes);

    std::wstring folder_path;
    Kernel_Handle folder;
    bool folder_checked;
    DWORD serial;
    // the extended disposition (POSIX semantics, read-only ignored): 0 untried, 1 works, -1 not here
    int extended;
    // the last file was opened with no sharing at all
    bool exclusive;
    DWORD last_error;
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
    // where the next file to remove is looked for first among the held ones
    std::size_t held_next;
    std::vector<ULONGLONG> listing_buffer;
};
}
