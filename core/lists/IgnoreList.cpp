#include "IgnoreList.h"

#include "ARegistry.h"

namespace {
bool Same_Entry(const AKey_Descr *a, const AKey_Descr *b)
{
    return a->hive == b->hive && a->key_path == b->key_path && a->value_data == b->value_data && a->name == b->name;
}

bool Same_Stored_Record(const AKey_Descr *a, const AKey_Descr *b)
{
    return a->key_path == b->key_path && a->value_data == b->value_data && a->name == b->name &&
           a->Descr_Type == b->Descr_Type && a->hive == b->hive && a->value_type == b->value_type;
}
} // namespace

IgnoreList::IgnoreList(ARegistry *registry) : records(16), registry(registry), removed(16)
{
    Load();
}

IgnoreList::~IgnoreList()
{
    for (int i = 0; i < records.count; ++i)
        delete records.items[i];
    for (int i = 0; i < removed.count; ++i)
        delete removed.items[i];
}

void IgnoreList::Load()
{
    AList<AKey_Descr *> loaded(16);
    Problem_List_Store::Load_Entries(registry, List_Key_Name(), false, loaded);
    std::lock_guard<std::recursive_mutex> hold(lock);
    for (int i = 0; i < loaded.count; ++i)
        records.Append(loaded.items[i]);
}

bool IgnoreList::Save(AKey_Descr *record)
{
    return record && Problem_List_Store::Save_Entry(List_Key_Name(), record, false);
}

bool IgnoreList::Add(AKey_Descr *record)
{
    if (!record)
        return false;
    std::lock_guard<std::recursive_mutex> hold(lock);
    record->list_number = Problem_List_Store::Next_Number(records);
    // an entry kept only in memory would be gone at the next start, unsaid
    if (!Save(record)) {
        Problem_List_Store::Delete_Entry(List_Key_Name(), record->list_number);
        return false;
    }
    records.Append(record->Clone());
    return true;
}

bool IgnoreList::Remove(AKey_Descr *record)
{
    if (!record)
        return false;
    std::lock_guard<std::recursive_mutex> hold(lock);
    // The record itself (the settings page passes the list's own entries), else the first
    // equal entry (the scan details pass a found record added before): its own key goes.
    int found = -1;
    for (int i = 0; i < records.count && found < 0; ++i)
        if (records.items[i] == record)
            found = i;
    for (int i = 0; i < records.count && found < 0; ++i)
        if (Same_Stored_Record(records.items[i], record))
            found = i;
    if (found < 0)
        return true;
    AKey_Descr *entry = records.items[found];
    // an entry whose key stays comes back at the next start
    if (!Problem_List_Store::Delete_Entry(List_Key_Name(), entry->list_number))
        return false;
    records.Remove_At(found);
    removed.Append(entry);
    return true;
}

bool IgnoreList::Contains(const AKey_Descr *record)
{
    if (!record)
        return false;
    std::lock_guard<std::recursive_mutex> hold(lock);
    bool found = false;
    for (int i = 0; i < records.count && !found; ++i)
        found = Same_Entry(records.items[i], record);
    return found;
}

int IgnoreList::Count()
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    return records.count;
}
