#pragma once
// What the backup and restore page decides apart from any window: the hive mask and the
// scope it gives, the disk-space check, backup paths, animation states and the texts of
// a restore point's time.

#include <string>
#include "Hive_Table.h"
#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace Backup_Page_Rules {

// one box of the page a hive of the table, in the table's order: box i is Hive_Table::Hives()[i]
const int Hive_Count = Hive_Table::Hive_Count;

// 1 (full) for every hive, 2 (custom) for any other non-empty choice, 0 for none
int Scope_Of(int hive_mask);

// The figures of the disk check; known is false when it could not be read.
struct Figure {
    bool known;
    unsigned long long value;
};
enum Space_Verdict { SPACE_ENOUGH, SPACE_SHORT, SPACE_UNKNOWN };
// Enough when the free bytes are at least Space_Factor times the registry's bytes in use
// (the text export with room beside it); never enough on a figure that could not be read.
const unsigned long long Space_Factor = 4;
Space_Verdict Check_Space(const Figure &free_bytes, const Figure &registry_bytes);

// folder chosen in the folder box, then the backup's name below it; a drive root such
// as "C:\" gets no second backslash
std::wstring Join_Backup_Path(const std::wstring &folder, const std::wstring &name);
// The same backup path under a new name: the folder the old name was joined to, and the new
// name; empty when the path does not end with the old name.
std::wstring Renamed_Backup_Path(const std::wstring &path, const std::wstring &old_name,
                                 const std::wstring &new_name);

// The states of a hive's image: turning, still (not or no longer backed up), done, failed.
enum Hive_Image_State { HIVE_IMAGE_WORKING = 1, HIVE_IMAGE_IDLE = 2, HIVE_IMAGE_DONE = 3, HIVE_IMAGE_FAILED = 4 };
// The hive image's state for an engine hive state (ARegistry_Hive_State): working, done and
// failed as themselves, reset still; of the two states no job posts, 4 still and 5 failed;
// -1 for a state it does not know.
int Image_State_Of(int engine_state);
// the box of a hive bit, 0-4; -1 for another value, the automatic backup's too (it has no box)
int Hive_Index_Of(int hive_bit);

// MM.DD.YYYY HH:MM:SS, month first in every language; empty when the time is unknown
std::wstring Point_List_Time(const boost::posix_time::ptime &time);
// YYYY-Mon-DD HH:MM:SS with the month's English abbreviation; empty when unknown
std::wstring Point_Created_Time(const boost::posix_time::ptime &time);
}
