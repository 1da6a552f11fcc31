/*
 * Lists the subkey names of an open key first, then opens each one to note its access and counts.
 * Find searches only that stored list, so it answers from the last Read. The pointer it returns
 * points into the vector and goes stale when Read runs again.
 */
#include "Extension_Key_Read.h"
#include "Registry_Key.h"
#include "Registry_Names.h"

void Extension_Key_Read::Read(HKEY key)
{
    done = true;
    subkeys.clear();
    Registry_Names names(key, Registry_Names::Subkeys);
    while (names.Next()) {
        Subkey subkey;
        subkey.name = names.Name();
        subkeys.push_back(subkey);
    }
    const bool complete = names.Error() == ERROR_SUCCESS;
    for (Subkey &subkey : subkeys) {
        Registry_Key child;
        if (RegOpenKeyExW(key, subkey.name.c_str(), 0, KEY_ALL_ACCESS, child.Receive()) != ERROR_SUCCESS)
            continue;
        // A subkey that does not open stays listed, with opened false and both counts 0.
        subkey.opened = true;
        subkey.queried = RegQueryInfoKeyW(child.Get(), nullptr, nullptr, nullptr, &subkey.subkeys, nullptr, nullptr,
                                          &subkey.values, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    }
    whole = complete;
}

const Extension_Key_Read::Subkey *Extension_Key_Read::Find(const wchar_t *name) const
{
    for (const Subkey &subkey : subkeys) {
        if (CompareStringOrdinal(subkey.name.c_str(), -1, name, -1, TRUE) == CSTR_EQUAL)
            return &subkey;
    }
    return nullptr;
}
