#pragma once
// The SHA-256 of each list file the program saved, kept where only administrators write: one
// value a file in the machine's product key (HKLM, the 64-bit view), opened as itself. The
// files lie in the user's profile, where every program of the user may write, and the
// elevated scan and clean act by them: a file is read only while it is what the program wrote.

#include "CListFile.h"
#include "File_Digest.h"

#include <list>
#include <string>

class CListDigests {
public:
    // "SOFTWARE\...\List Digests", below HKLM
    static std::wstring Key_Path();
    // The value's name for a list file: the SHA-256 of its full path in upper case.
    static std::wstring Name_Of(const std::wstring &path);
    static bool Record(const std::wstring &path, const File_Digest::Digest &digest);
    // Whether the file's recorded digest is this one; false without a record.
    static bool Is_Recorded(const std::wstring &path, const File_Digest::Digest &digest);
    static void Forget(const std::wstring &path);

    // The program's own save: the file as CListFile::Save writes it, then its digest recorded
    // (an empty list, whose file goes, forgets it). A digest that cannot be recorded (no right
    // to the machine's key) leaves the file saved but not read at the next load; logged. False
    // when nothing was written.
    static bool Save(const std::wstring &path, const std::list<std::wstring> &column0,
                     const std::list<std::wstring> &column1);
    // CListFile::Load of a file whose digest is recorded; any other is Unrecorded, not read.
    static CListFile::Loaded Load(const std::wstring &path, std::list<std::wstring> &column0,
                                  std::list<std::wstring> &column1, std::wstring *new_copy = nullptr);
};
