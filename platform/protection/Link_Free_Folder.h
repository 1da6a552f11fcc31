#pragma once
// Folders made only below parents opened as themselves. The elevated program makes its data
// folder, History and Backups in the user's profile, where a user may put a link: each level
// is opened without following a link, checked to be a plain folder that its path names, and
// held against renames while the next level is made in it through that handle, so a link on
// the way makes nothing anywhere else.

#include <windows.h>
#include <string>

class Link_Free_Folder {
public:
    // The folder at path, held (as Protected_Folder::Open_Held_Folder, and open for making
    // entries in it), with every missing level made first. sddl: the descriptor of the last
    // level when it is made now (nullptr: what it inherits); made_last tells whether it was.
    // INVALID_HANDLE_VALUE when a level is a link, no folder, or cannot be made.
    static HANDLE Make(const std::wstring &path, const wchar_t *sddl = nullptr, bool *made_last = nullptr);
    // Make with the handle closed: true when the folder is there, made or found.
    static bool Ensure(const std::wstring &path);
    // The existing folder at path held as Make holds it; never made.
    static HANDLE Open(const std::wstring &path);
    // One level in a held folder: made there now, or (only_new false) the plain folder that is
    // there, opened as itself. path is the level's full path, for the check of its name.
    static HANDLE Make_In(HANDLE parent, const std::wstring &name, const std::wstring &path, const wchar_t *sddl,
                          bool only_new, bool &made);
};
