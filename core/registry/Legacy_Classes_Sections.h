#pragma once
// Registry files of earlier versions name classes through the merged view
// ([HKEY_CLASSES_ROOT\...]). Written through the view, such a section lands in the machine's
// classes wherever the user's copy is missing, so the undo of a repair that removed a user's
// own class would make it machine-wide. Each such section is put where it cannot do that:
// into the user's classes when the user's copy holds the key or its nearest existing key
// above, or when neither copy holds any of them; left out when the nearest key there is the
// machine's alone (what it holds may have been the user's, shown over the machine's).

#include <windows.h>
#include <string>
#include "Classes_Root.h"

class Legacy_Classes_Sections {
public:
    // The path below the merged view that a key name of a file gives ("" for the view
    // itself); false for a key of any other root.
    static bool Merged_Path(const std::wstring &key, std::wstring &path);
    // Where the section of the path goes (the user's copy of it); false when it is left out.
    // A deletion through the view never came from a backup of ours and is always left out.
    static bool Place(const std::wstring &path, bool deletion, Classes_Root::Copy &target);
};
