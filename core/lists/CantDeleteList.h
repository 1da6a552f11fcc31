#pragma once
// The CantDelete list: records the clean could not remove. Later scans skip
// every entry under the same hive and key path. Kept in memory for the whole run and
// written through to HKCU\SOFTWARE\Quillmark\Quillmark Hivekeeper\CantDelete. Safe to read
// on one thread while another adds to it.

#include <windows.h>
#include <mutex>
#include "AKey_Descr.h"
#include "AList.h"
#include "Product_Settings.h"

class ARegistry;

class CantDeleteList {
public:
    explicit CantDeleteList(ARegistry *registry);
    ~CantDeleteList();
    CantDeleteList(const CantDeleteList &) = delete;
    CantDeleteList &operator=(const CantDeleteList &) = delete;

    void LoadCantDeleteList();
    bool SaveCantDeleteList(AKey_Descr *record);
    void AddToCantDeleteList(AKey_Descr *record);
    // an entry with the same hive and key path (exact, case-sensitive)
    bool IsInCantDeleteList(const AKey_Descr *record);

    const AList<AKey_Descr *> &Get_Records() const { return records; }
    int Count();
    void Lock() { lock.lock(); }
    void Unlock() { lock.unlock(); }

    static const wchar_t *List_Key_Name() { return Product_Settings::Cant_Delete; }

private:
    AList<AKey_Descr *> records;
    ARegistry *registry;
    std::recursive_mutex lock;
};
