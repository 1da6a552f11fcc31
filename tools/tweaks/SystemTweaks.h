#pragma once
// Changes the fifteen registry values of the tweak table in groups and undoes the change.
// Before the values change, their state is written to the undo file; the value before the
// first change of a group is kept there until that group is restored.

#include <windows.h>
#include <functional>
#include <string>
#include <vector>
#include "OpimizeHKeyDescriptor.h"

class SystemTweaks {
public:
    // path empty: "optimize.bin" beside the program; memory: total physical bytes; below: a
    // key under each root that holds the table's keys in place of the root (empty: the roots).
    // A value behind a registry link, in its key's place or on the way, is neither recorded,
    // changed nor restored.
    explicit SystemTweaks(const std::wstring &path = std::wstring(),
                          std::function<unsigned long long()> memory = std::function<unsigned long long()>(),
                          const std::wstring &below = std::wstring());
    ~SystemTweaks();
    SystemTweaks(const SystemTweaks &) = delete;
    SystemTweaks &operator=(const SystemTweaks &) = delete;

    // Records the values, writes the undo file, then sets the values of the groups; a group
    // with a write the registry refused is in not_applied (a key that is not there is passed
    // over). False, with nothing changed, when the undo file could not be written.
    bool ApplySystemTweaks(int groups, int *not_applied = nullptr);
    // Restores the recorded values of the groups in restore and flushes the roots written;
    // the file's group set becomes its groups not restored together with still_optimized. A
    // group with a write refused, or in a root that could not be flushed, is not restored: it
    // stays in the set, and in not_restored. False when there is no whole file to restore
    // from (missing, cut or unreadable), or its new group set could not be written.
    bool RestoreSystemTweaks(int restore, int still_optimized, int *not_restored = nullptr);
    // Writes every record of the list and the group set as a new file put in the old one's
    // place; true on success, and the old file stays whole otherwise.
    bool Save(int groups);
    void Clear();

    const std::wstring &Get_Path() const { return path; }
    // The values the memory-dependent rows write for a total of physical bytes.
    static DWORD Paging_Executive(unsigned long long bytes);
    static DWORD Page_Lock_Limit(unsigned long long bytes);
    // The table row a record stands for, or -1: a record that names another value is never
    // written back.
    static int Table_Row(const OpimizeHKeyRecord &record);

private:
    bool Read_File(std::vector<OpimizeHKeyRecord> &records, int &groups) const;

    std::vector<OpimizeHKeyDescriptor *> list;
    std::wstring path;
    std::wstring below;
    std::function<unsigned long long()> memory;
};
