#pragma once
// An entry of the installed-programs lists (category 9): a product key under an
// Uninstall key, a cached entry under App Management\ARPCache, or a key under
// Installer\Folders. A problem when the program it describes can no longer be
// uninstalled.

#include "AKey_Descr.h"
#include "AKey_Descr_App_Path.h"

class AKey_Uninstall_Entries : public AKey_Descr {
public:
    // copies the bad values when the enumerated record is itself an uninstall entry
    explicit AKey_Uninstall_Entries(const AKey_Descr &enumerated);
    AKey_Uninstall_Entries(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data,
                           int value_type, int list_number);

    bool Check() override;
    AKey_Descr *Clone() override;
    bool Fix() override;
    bool Still_A_Problem() override;
    // Whether a Windows Installer command ("msiexec ... /x {code}" or "/package {code}")
    // still has its product; is_msi says whether the command was one. True for any other
    // command.
    virtual bool Check_Msi_Command(AString command, bool &is_msi);

    // Fills the bad values: the string values of the key that name no existing file.
    void Collect_Bad_Values();
    // Whether the key path lies below App Management\ARPCache (ignoring case).
    bool Is_Cached_Entry() const;

    AValue_Map bad_values;

private:
    bool Check_Cached_Entry();
};

// Collection: reads the entry's "UninstallString" into the raw record's value data (a
// cached entry reads nothing; a key of Installer\Folders takes its name). Always true.
bool Read_Uninstall_Command(AKey_Descr &raw);
