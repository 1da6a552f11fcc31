/*
 * Judges an extension's key by its subkeys and deletes them as the fix. Check returns true for a
 * key to leave alone and false for a problem, and gathers the subkey names that Fix walks, so a
 * record without those names deletes nothing. Still_A_Problem repeats the check on a new record
 * and narrows the names to those still there.
 */
#include "AExtensionExplorer.h"
#include "Registry_Key.h"

#include "AKey_Descr.h"

AExtensionExplorer::AExtensionExplorer(const AKey_Descr &enumerated)
    : AKey_Descr(DESCR_TYPE_EXTENSION_EXPLORER, DESCR_TEXT_EXTENSION_EXPLORER, enumerated)
{
}

AExtensionExplorer::AExtensionExplorer(HKEY hive, const AString &key_path, const wchar_t *name,
                                       const AString &value_data, int value_type, int list_number)
    : AKey_Descr(DESCR_TYPE_EXTENSION_EXPLORER, DESCR_TEXT_EXTENSION_EXPLORER, hive, key_path, name, value_data,
                 value_type, list_number)
{
}

bool AExtensionExplorer::Check()
{
    // Moving the pointer out drops this record's share when the check ends. Whichever sharing
    // record comes first does the read; one that finds it done opens nothing.
    std::shared_ptr<Extension_Key_Read> shared = std::move(shared_read);
    Extension_Key_Read own;
    Extension_Key_Read &read = shared ? *shared : own;
    if (!read.done) {
        // one open serves the access test, the names and every subkey below it
        Registry_Key key = Open_Full_Access();
        if (!key)
            return true;
        read.Read(key.Get());
        key.Close();
    }
    bool open_with = false;
    bool all_empty = true;
    for (const Extension_Key_Read::Subkey &subkey : read.subkeys) {
        subkey_names.push_back(subkey.name);
        if (subkey.name == L"OpenWithList" || subkey.name == L"OpenWithProgids")
            open_with = true;
        // A subkey that could not be opened or queried counts as not empty, so doubt never makes a
        // problem.
        if (!subkey.opened || !subkey.queried || subkey.subkeys != 0 || subkey.values != 0)
            all_empty = false;
    }
    if (!open_with || !all_empty)
        return true;
    for (size_t i = 0; i < subkey_names.size(); ++i) {
        if (i > 0)
            value_data = value_data + L"\r\n";
        value_data = value_data + subkey_names[i].c_str();
    }
    return false;
}

AKey_Descr *AExtensionExplorer::Clone()
{
    AExtensionExplorer *copy = new AExtensionExplorer(static_cast<const AKey_Descr &>(*this));
    copy->subkey_names = subkey_names;
    return copy;
}

// A failed deletion does not stop the others, but makes the result false.
bool AExtensionExplorer::Fix()
{
    bool removed = true;
    for (const std::wstring &subkey : subkey_names) {
        // an empty name would name the extension's key itself
        if (subkey.empty())
            continue;
        if (!Delete_Key_Tree(hive, (key_path + L"\\" + subkey.c_str()).c_str()))
            removed = false;
    }
    return removed;
}

bool AExtensionExplorer::Still_A_Problem()
{
    AExtensionExplorer fresh(hive, key_path, name.c_str(), AString(), value_type, 0);
    if (fresh.Check())
        return false;
    std::vector<std::wstring> still;
    // Keeps only names found both times: with A and B found before and B and C there now, B alone
    // stays, and C is not deleted unseen.
    for (const std::wstring &subkey : subkey_names) {
        for (const std::wstring &now : fresh.subkey_names) {
            if (now == subkey) {
                still.push_back(subkey);
                break;
            }
        }
    }
    subkey_names = still;
    return !subkey_names.empty();
}
