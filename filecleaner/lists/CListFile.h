#pragma once
// The file of a two-column list: the texts of column 0 and of column 1, top row first, as a
// wide XML archive under the names "col0" and "col1".
//
// The program runs elevated and the files lie in the user's data folder, so every open is
// of the entry itself (never what a link there leads to) and checked to be the named path,
// and a new file takes the old one's place through the handle it was written with.

#include "File_Digest.h"

#include <functional>
#include <list>
#include <string>

class CListFile {
public:
    enum class Loaded { Missing, Whole, Damaged, Refused, Unrecorded };
    // Whether a file with this digest may be read (the program's own list).
    using Recorded = std::function<bool(const File_Digest::Digest &)>;

    // Writes both columns to a temporary file beside the list file and moves it over the old
    // one, so a failed save leaves the old list whole. Empty columns delete the file. False
    // when nothing was written; an archive error is logged as "CListCtrl::Save". written
    // gets the digest of the bytes that took the list's place.
    static bool Save(const std::wstring &path, const std::list<std::wstring> &column0,
                     const std::list<std::wstring> &column1, File_Digest::Digest *written = nullptr);

    // Fills the columns from the file, column 0 first. Missing: no file; Refused: not a plain
    // file at that path (a link, a folder), held open by another program or not readable: the
    // columns stay empty and Save refuses to write over it for the rest of the run. Damaged:
    // an archive error, logged as "CListCtrl::Load"; the rows read before it stay, and a
    // stored count never makes rows that the file does not hold. A damaged file is kept
    // (Keep_Damaged) before this returns; new_copy gets the copy's path when one was made
    // now. When it cannot be kept, Save refuses to write over it for the rest of the run.
    //
    // With recorded given, the file is hashed first through the handle it is read by, which
    // nobody may write or replace while it is open: Unrecorded, nothing read, when recorded
    // refuses its digest. Such a file is kept (Keep_Unrecorded) as a damaged one is, and held
    // when it cannot be.
    static Loaded Load(const std::wstring &path, std::list<std::wstring> &column0, std::list<std::wstring> &column1,
                       std::wstring *new_copy = nullptr, const Recorded &recorded = {});

    // Whether Save refuses the path: a file there that could not be read whole nor kept.
    static bool Is_Held(const std::wstring &path);

    // Where a damaged list file is kept: "Mask.xml" beside as "Mask.damaged.xml"; one that
    // was not the program's as "Mask.unrecorded.xml".
    static std::wstring Kept_Path(const std::wstring &path);
    static std::wstring Unrecorded_Path(const std::wstring &path);
    // Copies the file to Kept_Path (Unrecorded_Path) before anything is saved over it, one
    // copy per file: a copy with the same bytes is left as it is (made false). True when the
    // copy is there.
    static bool Keep_Damaged(const std::wstring &path, bool &made);
    static bool Keep_Unrecorded(const std::wstring &path, bool &made);

private:
    static bool Keep_Copy(const std::wstring &path, const std::wstring &kept, bool &made);
};
