#pragma once
// The registry layout that the ignore list and the CantDelete list share:
// one subkey per record under HKCU\SOFTWARE\Quillmark\Quillmark Hivekeeper\<list key>,
// named by the record's list number, with the values Descr_Type, Hive, Path, Name, Value,
// Value_Type (and Value_Name for CantDelete entries of type code 9).

#include "AKey_Descr.h"
#include "AList.h"

class ARegistry;

namespace Problem_List_Store {
// Writes one entry; false when any step failed (the failure is logged).
bool Save_Entry(const wchar_t *list_key, const AKey_Descr *record, bool with_value_name);
// Appends a new record for every complete entry of the list key (the caller owns them);
// incomplete entries and unknown type codes are skipped.
void Load_Entries(ARegistry *registry, const wchar_t *list_key, bool with_value_name, AList<AKey_Descr *> &into);
// Deletes the entry's key; true when it is gone (or was never there).
bool Delete_Entry(const wchar_t *list_key, int list_number);
// 1 + the largest list number among the records; 1 for an empty list
int Next_Number(const AList<AKey_Descr *> &records);
}
