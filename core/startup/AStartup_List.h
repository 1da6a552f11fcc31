#pragma once
// The startup entries of the application manager's startup view: the values of the
// user's and the machine's Run keys and the shortcuts of both Startup folders, each
// with whether it starts; and a Run value switched off and on the way the system
// configuration tool does it (kept under MSConfig's "startupreg" key while off).

#include <memory>
#include <string>
#include <vector>
#include "AKey_Descr.h"

class AStartup_List {
public:
    struct Entry {
        std::unique_ptr<AKey_Descr> record; // AKey_Descr_Startup, or AKey_Descr_File (type 7)
        bool on;
    };

    // Reads every entry afresh: those that start first, then those switched off. The
    // records stay valid until the next Read.
    const std::vector<Entry> &Read();
    const std::vector<Entry> &Get_Entries() const { return entries; }

    // A Run value (hive, key path, value name, command): off moves it under
    // "startupreg\<value name>", on writes it back into its key. True when the move was
    // made; on a failure the value stays where it was.
    static bool Set_Run_Item(const AKey_Descr &record, bool on);

    static const wchar_t *const STARTUP_REG_KEY;
    static const wchar_t *const RUN_KEY;

private:
    void Read_Run_Values(HKEY root);
    void Read_Switched_Off_Values();
    void Read_Shortcuts(bool all_users);
    void Read_Switched_Off_Shortcuts();

    std::vector<Entry> entries;
};
