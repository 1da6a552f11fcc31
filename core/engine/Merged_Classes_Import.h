#pragma once
// The restore of a backup whose classes file or automatic backup an earlier version wrote
// through the merged view of the classes: the file is imported from a copy with those
// sections put where they came from or left out (Legacy_Classes_Sections). The copy lies in
// a fresh folder only administrators can write and is held until the import has ended.

#include <windows.h>
#include "Kernel_Handle.h"
#include <map>
#include <string>
#include <vector>

class Merged_Classes_Import {
public:
    Merged_Classes_Import() = default;
    ~Merged_Classes_Import();
    Merged_Classes_Import(const Merged_Classes_Import &) = delete;
    Merged_Classes_Import &operator=(const Merged_Classes_Import &) = delete;

    // Looks through the files of the mask that an earlier version could have written so,
    // in the folder (held already by the caller). False when a copy was needed but could not
    // be made: nothing may then be imported.
    bool Prepare(const std::wstring &folder, int hive_mask);
    // the copy to import in place of each file, by its hive bit
    const std::map<int, std::wstring> &Instead() const { return instead; }
    // the sections of the view that were left out, in file order
    const std::vector<std::wstring> &Left_Out() const { return left_out; }

private:
    bool Copy_Apart(int bit, const std::wstring &file, const std::wstring &name);

    std::wstring temporary;
    std::vector<Kernel_Handle> held;
    std::map<int, std::wstring> instead;
    std::vector<std::wstring> left_out;
};
