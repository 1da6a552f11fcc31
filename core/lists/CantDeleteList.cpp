/*
 * Holds its own copies of records in memory under a recursive mutex, fills the list from the store
 * at construction and writes each added record through to the store.
 */
#include "CantDeleteList.h"

#include "ARegistry.h"
#include "Problem_List_Store.h"

CantDeleteList::CantDeleteList(ARegistry *registry) : records(16), registry(registry)
{
    LoadCantDeleteList();
}

CantDeleteList::~CantDeleteList()
{
    for (int i = 0; i < records.count; ++i)
        delete records.items[i];
}

void CantDeleteList::LoadCantDeleteList()
{
    AList<AKey_Descr *> loaded(16);
    // Read into a local list so the lock is held only for the appending. Ownership passes to
    // records; a second call would append the entries again.
    Problem_List_Store::Load_Entries(registry, List_Key_Name(), true, loaded);
    std::lock_guard<std::recursive_mutex> hold(lock);
    for (int i = 0; i < loaded.count; ++i)
        records.Append(loaded.items[i]);
}

bool CantDeleteList::SaveCantDeleteList(AKey_Descr *record)
{
    return record && Problem_List_Store::Save_Entry(List_Key_Name(), record, true);
}

void CantDeleteList::AddToCantDeleteList(AKey_Descr *record)
{
    if (!record)
        return;
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Chosen under the lock, so two threads cannot take the same number, and set before saving and
    // cloning. The caller keeps its own record.
    record->list_number = Problem_List_Store::Next_Number(records);
    SaveCantDeleteList(record);
    records.Append(record->Clone());
}

bool CantDeleteList::IsInCantDeleteList(const AKey_Descr *record)
{
    if (!record)
        return false;
    std::lock_guard<std::recursive_mutex> hold(lock);
    bool found = false;
    // the hive as well: a failure under one hive must not hide the same path of another
    for (int i = 0; i < records.count && !found; ++i)
        found = records.items[i]->hive == record->hive && records.items[i]->key_path == record->key_path;
    return found;
}

int CantDeleteList::Count()
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    return records.count;
}
