#pragma once
// Where a key that HKEY_CLASSES_ROOT shows really lies. The view lays the user's own classes
// (HKCU\Software\Classes) over the machine's (HKLM\SOFTWARE\Classes), and a key written through
// it goes to the machine's whenever the user's copy is missing: what the elevated program
// saves, deletes and puts back of a class goes by the copy itself, never through the view.

#include <windows.h>
#include <string>
#include <vector>

class Classes_Root {
public:
    // One copy of a key of the view: the hive and the full path below it.
    struct Copy {
        HKEY hive;
        std::wstring path;
    };
    // "Software\Classes\<path>" below HKCU, "SOFTWARE\Classes\<path>" below HKLM.
    static Copy User(const std::wstring &path);
    static Copy Machine(const std::wstring &path);
    // The copy the view reads and deletes: the user's when it is there, else the machine's.
    static Copy Holder(const std::wstring &path);
    // Every copy there is of the key, the user's first; none when the view holds no such key.
    static std::vector<Copy> Copies(const std::wstring &path);
    static bool Exists(const Copy &copy);
};
