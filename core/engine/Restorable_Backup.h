#pragma once
// A listed backup as a restore takes it: its entry read once, its folder as taken, and what
// the folder's digest record said. The backup page asks its questions of it and hands it to
// Start_Restore, which imports from the folder taken here and reads the entry no more.

#include "ABackup_Digests.h"
#include "AString.h"

struct Restorable_Backup {
    AString entry_name;  // the Backups entry (colons)
    bool listed = false; // the entry is there, its "Path" a text
    AString folder;      // that "Path"
    DWORD entry_date = 0; // the entry's "Date", when has_entry_date
    bool has_entry_date = false;
    AString full;        // the folder as AsCore::Is_Restorable_Folder takes it; empty when refused
    ABackup_Digests::Found record = ABackup_Digests::Found::None;
    ABackup_Digests::Files files; // the record's digests, by upper-cased file name
    bool sealed = false;          // the record was written to its end
    bool earlier = false;         // on the machine's list of backups from before records were kept
    // the entry the record was sealed for (known only in a record of this version's)
    ABackup_Digests::Sealed_For sealed_for;

    // a record of its files to check a restore against
    bool Verifiable() const { return full.length != 0 && record != ABackup_Digests::Found::None; }
    // only such a backup without a record may be restored, once the user confirmed it
    bool Earlier() const { return full.length != 0 && earlier; }
    // The entry (the user's, who may rewrite its "Path") leads to the folder of a backup
    // whose record was sealed for another entry, or for another moment: restoring it would
    // import that backup told as this one.
    bool Of_Another_Entry() const
    {
        return full.length != 0 && record == ABackup_Digests::Found::Recorded &&
               !ABackup_Digests::Is_For(sealed_for, entry_name.c_str(), has_entry_date, entry_date);
    }
};
