#pragma once
// Every program registered under the Windows "Uninstall" keys of HKEY_LOCAL_MACHINE (both
// registry views) and HKEY_CURRENT_USER, as one list sorted by display name.

#include <windows.h>
#include <string>
#include <vector>
#include "AUninstall_Entry.h"

class AUninstall_List {
public:
    AUninstall_List();
    ~AUninstall_List();
    AUninstall_List(const AUninstall_List &) = delete;
    AUninstall_List &operator=(const AUninstall_List &) = delete;

    // Clears the list and reads it again: HKLM 32-bit view, HKCU (one registry view holds
    // it), HKLM 64-bit view, then sorts by name.
    void Refresh();
    // Frees every entry; one whose uninstaller still runs lives on until it has ended.
    void Clear();
    void Sort_By_Name();

    const std::vector<AUninstall_Entry *> &Get_Entries() const { return entries; }

    // The duplicate test of the readers: true when name repeats the product code of the
    // last accepted key (the first 38 characters of both, compared whole).
    bool Is_Duplicate(const std::wstring &name);
    void Add(AUninstall_Entry *entry) { entries.push_back(entry); }

    // The Uninstall key the readers open below each root.
    static const wchar_t *const UNINSTALL_KEY;

private:
    std::vector<AUninstall_Entry *> entries;
    std::vector<AUninstall_Entry *> retired; // entries whose uninstaller was still running
    std::wstring last_accepted;
};

void ReadUninstallListHklm(AUninstall_List &list, bool view_64);
void ReadUninstallListHkcu(AUninstall_List &list, bool view_64);

// A value of an open key as text, whatever its type: the data up to its first NUL, bounded
// by the byte count the registry returned; a missing value gives an empty text.
std::wstring Read_Uninstall_Text(HKEY key, const wchar_t *name);
