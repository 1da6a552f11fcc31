#pragma once
// The hives of a full backup and the automatic backup's file: one row each, in the order a
// backup writes and a restore imports them. The bits and file names are stored (Backups
// entries, the restore record, the files in every backup folder): never renumber or rename.

#include <windows.h>
#include <string>

// Hive bits of Export_Hives and Import_Backup.
enum ARegistry_Hive_Bits {
    HIVE_BIT_CLASSES_ROOT = 1,
    HIVE_BIT_CURRENT_USER = 2,
    HIVE_BIT_LOCAL_MACHINE = 4,
    HIVE_BIT_USERS = 8,
    HIVE_BIT_CURRENT_CONFIG = 16,
    HIVE_BIT_AUTOMATIC = 32, // import only: "Automatic.reg", the clean job's backup
    HIVE_BITS_FULL = 31,     // the five hives of a full backup
    HIVE_BITS_ANY = 63       // every file a restore can import
};

namespace Hive_Table {

struct Row {
    int bit;
    const wchar_t *file; // in the backup's folder
    HKEY root;           // the file holds this root's key below; null: any root
    const wchar_t *below; // "" for root itself
    bool view;           // the file may write through the merged classes view too
    float share;         // of the job's progress
};

struct Rows {
    const Row *first, *last;
    const Row *begin() const { return first; }
    const Row *end() const { return last; }
    const Row &operator[](int index) const { return first[index]; }
    int Count() const { return static_cast<int>(last - first); }
};

// the five hives, in the order of the backup page's boxes
const int Hive_Count = 5;
Rows Hives();
// the hives, then the automatic backup's file
Rows Files();
// the row of one bit; null for a value that is no single bit of the table
const Row *Of_Bit(int bit);
// 0-4 for a hive's bit, 5 for the automatic backup's, -1 for another value
int Index_Of(int bit);
// the file's name without ".reg", the root's name as the page shows it
std::wstring Name(const Row &row);

}
