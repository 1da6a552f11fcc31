#pragma once
// The names below an open key, its subkeys' or its values', taken one by one by their count.
// Every call that takes a name reads it only up to its first NUL, so a name whose text ends
// before its count reaches another key or value by its text (an empty one, the key itself):
// such a name is skipped, counted and told, never handed on.

#include <windows.h>
#include <string>
#include <vector>

class Registry_Names {
public:
    enum Kind { Subkeys, Values };

    // key is open with KEY_QUERY_VALUE, and KEY_ENUMERATE_SUB_KEYS for subkeys: the count is
    // asked first and bounds the listing, since some keys' enumeration never answers "no more
    // items". with_data: a value's type and data come in the same call. From index first up to
    // end (a range of the values, for one of several readers).
    Registry_Names(HKEY key, Kind kind, bool with_data = false, DWORD first = 0, DWORD end = MAXDWORD);

    // The next whole name; false at the end, or when the name at Index() could not be read
    // (Error()), and Next() again goes on after it. A key that could not tell its count
    // answers false, with that error, at every call.
    bool Next();
    // The next whole name, passing over those that could not be read; false at the end, or
    // when the key could not tell its count (Error() says so then).
    bool Next_Readable();
    // Every whole name left, in order; stops at the first that could not be read (Error()).
    std::vector<std::wstring> All();

    const std::wstring &Name() const { return name; }
    DWORD Index() const { return at; }
    // a value's, as the enumeration gave it
    DWORD Type() const { return type; }
    const BYTE *Data() const { return data.data(); }
    DWORD Size() const { return size; }

    // ERROR_SUCCESS, or the system's answer for the name at Index(), or for the count
    LONG Error() const { return error; }
    // how many names were skipped as cut by a NUL so far
    size_t Cut() const { return cut; }

    // Where each skipped name is told, the key's own registry name with it (the program log);
    // none told while nobody is.
    using Teller = void (*)(const std::wstring &text);
    static void Tell_To(Teller teller);

private:
    HKEY key;
    Kind kind;
    bool with_data;
    DWORD next, end;
    DWORD at = 0;
    std::vector<wchar_t> buffer;
    std::vector<BYTE> data;
    std::wstring name;
    DWORD type = 0, size = 0;
    LONG error = ERROR_SUCCESS;
    bool counted = false;
    size_t cut = 0;
};
