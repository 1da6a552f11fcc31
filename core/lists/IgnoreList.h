#pragma once
// The ignore list: problems the user chose to ignore. Kept in memory for the
// whole run and written through to HKCU\SOFTWARE\Quillmark\Quillmark Hivekeeper\Ignored,
// one numbered subkey per record. Safe to read on the engine's worker while the interface
// thread changes it.

#include <windows.h>
#include <mutex>
#include "AKey_Descr.h"
#include "AList.h"
#include "Problem_List_Store.h"
#include "Product_Settings.h"

class ARegistry;

class IgnoreList {
public:
    explicit IgnoreList(ARegistry *registry);
    ~IgnoreList();
    IgnoreList(const IgnoreList &) = delete;
    IgnoreList &operator=(const IgnoreList &) = delete;

    void Load();
    // writes the record's entry (its list number names the subkey); false when it failed
    bool Save(AKey_Descr *record);
    // numbers the caller's record, writes it and keeps a clone; false when the registry
    // refused the entry, which then is neither kept nor left half written
    bool Add(AKey_Descr *record);
    // removes the record itself when it is one of the entries, else the first equal entry,
    // and deletes that entry's registry key; false when the key stays, the entry then too
    bool Remove(AKey_Descr *record);
    // same hive, key path, value data and name (exact, case-sensitive)
    bool Contains(const AKey_Descr *record);

    // The entries, for the settings page on the interface thread (the thread that changes
    // the list). Another thread holds Lock while it walks them.
    const AList<AKey_Descr *> &Get_Records() const { return records; }
    int Count();
    void Lock() { lock.lock(); }
    void Unlock() { lock.unlock(); }

    static const wchar_t *List_Key_Name() { return Product_Settings::Ignored; }

private:
    AList<AKey_Descr *> records;
    ARegistry *registry;
    std::recursive_mutex lock;
    // removed entries: a page may still hold their pointers until the list goes
    AList<AKey_Descr *> removed;
};
