/*
 * Gives the language manager's tests a fixture that works on the real product key, and two helpers
 * for comparing results. The fixture opens the key, saves the "Language" value and removes it; the
 * test then stores or reads values through the open handle, and the teardown puts the saved value
 * back.
 */
#pragma once
// What the language manager's tests share: the product key's "Language" kept as it was
// around each test, table lookups and the code of a raised AException.

#include <gtest/gtest.h>
#include <windows.h>
#include <functional>
#include <string>
#include "AException.h"
#include "ARegistry.h"
#include "AsLanguage_Manager.h"

namespace Language_Test {
constexpr wchar_t Language_Value[] = L"Language";

// Keeps the product key's "Language" as it was before the test and puts it back after.
class Stored_Language : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Opened for reading just to learn whether the key is there, because the teardown deletes
        // it again if the test had to make it.
        key_existed = RegOpenKeyExW(HKEY_CURRENT_USER, PRODUCT_KEY_PATH, 0, KEY_READ, &key) == ERROR_SUCCESS;
        if (!key_existed)
            ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, PRODUCT_KEY_PATH, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                      &key, nullptr),
                      ERROR_SUCCESS);
        else {
            // The reading handle is closed first, since the next open overwrites it with one that
            // may also write.
            RegCloseKey(key);
            ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, PRODUCT_KEY_PATH, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        }
        DWORD size = sizeof saved;
        had_value = RegQueryValueExW(key, Language_Value, nullptr, &saved_type, saved, &size) == ERROR_SUCCESS;
        saved_size = size;
        Remove();
    }

    void TearDown() override
    {
        // Whatever the test stored goes first, so a value that was missing before is missing again
        // afterwards.
        Remove();
        if (had_value)
            RegSetValueExW(key, Language_Value, 0, saved_type, saved, saved_size);
        RegCloseKey(key);
        if (!key_existed)
            RegDeleteKeyW(HKEY_CURRENT_USER, PRODUCT_KEY_PATH);
    }

    void Remove() { RegDeleteValueW(key, Language_Value); }
    void Store_Dword(DWORD value)
    {
        RegSetValueExW(key, Language_Value, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof value);
    }
    // Stores the closing null as well, so "3" takes four bytes, 33 00 00 00, and "33" takes six.
    void Store_Text(const wchar_t *text)
    {
        RegSetValueExW(key, Language_Value, 0, REG_SZ, reinterpret_cast<const BYTE *>(text),
                       static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
    }
    // false when the value is missing
    bool Stored(DWORD &type, DWORD &value)
    {
        value = 0;
        // Four bytes are offered, so a longer value makes the query fail and also gives false.
        DWORD size = sizeof value;
        return RegQueryValueExW(key, Language_Value, nullptr, &type, reinterpret_cast<BYTE *>(&value), &size) ==
               ERROR_SUCCESS;
    }

    HKEY key = nullptr;
    bool key_existed = false;
    bool had_value = false;
    BYTE saved[256] = {};
    DWORD saved_type = 0, saved_size = 0;
};

// Takes the first entry with the id and stops at the first null text; null means the id was not
// found.
inline const wchar_t *Table_Text(const ALang_Entry *table, int id)
{
    for (int i = 0; table[i].text; ++i)
        if (table[i].id == id)
            return table[i].text;
    return nullptr;
}

// Returns 0 if the call raised nothing, and then leaves text as it was. Exceptions of other types
// are passed on to the test.
inline int Exception_Code(const std::function<void()> &call, std::wstring *text = nullptr)
{
    try {
        call();
    } catch (const AException &e) {
        if (text)
            *text = e.text.c_str();
        return e.code;
    }
    return 0;
}
}
