#pragma once
// What one read of an extension's key under the user's FileExts key found: each subkey
// with whether it opened with full access and how many subkeys and values it holds. The
// extension's file association record and its Explorer record judge the same key: when a
// scan checks both, the first check reads the key and the second judges that read, so
// the key is read once a scan.

#include <windows.h>
#include <string>
#include <vector>

class Extension_Key_Read {
public:
    struct Subkey {
        std::wstring name;
        bool opened = false;  // with full access
        bool queried = false; // its numbers below were read
        DWORD subkeys = 0;
        DWORD values = 0;
    };

    // Reads the subkeys of the key, which is open with full access; a name that cannot be
    // read is skipped, and the list ends at the first other failure.
    void Read(HKEY key);

    // the record that checks first reads; the other judges what it read
    bool done = false;
    // every subkey the key reported was listed
    bool whole = false;
    std::vector<Subkey> subkeys;

    // the subkey of that name as the registry compares names (case does not count)
    const Subkey *Find(const wchar_t *name) const;
};
