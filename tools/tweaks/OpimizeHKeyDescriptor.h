#pragma once
// One registry value as it was before the tweaks changed it: the 1328-byte record of the
// undo file "optimize.bin".

#include <windows.h>
#include <cstddef>
#include <cstdint>
#include <string>

struct OpimizeHKeyRecord {
    uint8_t existed; // see OpimizeHKeyDescriptor
    uint8_t unused_1[7];
    uint64_t root; // the predefined key's handle value, sign-extended
    wchar_t key_path[500];
    wchar_t value_name[100];
    uint8_t data[50];
    uint8_t unused_2[50];
    uint32_t type;
    uint32_t group;
    uint32_t unused_3;
};
static_assert(sizeof(wchar_t) == 2, "the file holds UTF-16 texts");
static_assert(offsetof(OpimizeHKeyRecord, root) == 8, "file layout");
static_assert(offsetof(OpimizeHKeyRecord, key_path) == 16, "file layout");
static_assert(offsetof(OpimizeHKeyRecord, value_name) == 1016, "file layout");
static_assert(offsetof(OpimizeHKeyRecord, data) == 1216, "file layout");
static_assert(offsetof(OpimizeHKeyRecord, type) == 1316, "file layout");
static_assert(offsetof(OpimizeHKeyRecord, group) == 1320, "file layout");
static_assert(sizeof(OpimizeHKeyRecord) == 1328, "file layout");

class OpimizeHKeyDescriptor {
public:
    // existed: the value was absent (restore deletes it), recorded, or present in a form
    // the record cannot hold (too long, another type, unreadable): then it is neither
    // changed by the tweaks nor touched by a restore.
    enum Existed : uint8_t { ABSENT = 0, RECORDED = 1, NOT_RECORDABLE = 2 };

    // Records the value now; expected_type is the type the tweak table writes. below: a key
    // under each root that stands in for the root itself (empty: the root). A value behind a
    // registry link, in the key's place or on the way, is not recordable.
    OpimizeHKeyDescriptor(HKEY root, const wchar_t *key_path, const wchar_t *value_name, int group,
                          DWORD expected_type, const std::wstring &below = std::wstring());
    // An all-zero record for reading.
    OpimizeHKeyDescriptor();

    // Writes the recorded value back with the given type (the table's); true on success, and
    // for a value that was absent when it is absent now. A link in the key's place or on the
    // way is never written through: false.
    bool Restore(DWORD type, const std::wstring &below = std::wstring()) const;

    // Where a key of the table is opened: below\key_path, or key_path when below is empty.
    static std::wstring Place(const std::wstring &below, const wchar_t *key_path);

    OpimizeHKeyRecord record;
};
