/*
 * Looks up a descriptive path for a type library and stores it in value_data, without passing
 * judgement on the library. Check goes down from the library key to its first version and that
 * version's first locale, using the two helpers, which return false when a key or text cannot be
 * read.
 */
#include "AKey_Invalid_Typelib.h"
#include "Registry_Key.h"
#include "Registry_Names.h"

namespace {
bool First_Subkey(HKEY hive, const AString &path, AString &name)
{
    Registry_Key key;
    if (RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
        return false;
    Registry_Names names(key.Get(), Registry_Names::Subkeys, false, 0, 1);
    const bool found = names.Next() && names.Name().size() < 128; // the name as a buffer of 128 holds it
    if (found)
        name = names.Name().c_str();
    return found;
}

bool Default_Text(HKEY hive, const AString &path, AString &text)
{
    Registry_Key key;
    if (RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
        return false;
    wchar_t buffer[261] = {};
    // 520 bytes are 260 characters, one less than the buffer holds; a longer text fails the query
    // and yields false.
    DWORD size = 520, type = REG_NONE;
    LONG result = RegQueryValueExW(key.Get(), nullptr, nullptr, &type, reinterpret_cast<BYTE *>(buffer), &size);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    // Terminates text that was stored without a zero: 40 bytes read put it at index 20.
    buffer[size / sizeof(wchar_t) < 260 ? size / sizeof(wchar_t) : 260] = 0;
    text = buffer;
    return true;
}
} // namespace

AKey_Invalid_Typelib::AKey_Invalid_Typelib(const AKey_Descr &enumerated)
    : AKey_Descr(DESCR_TYPE_INVALID_TYPELIB, DESCR_TEXT_INVALID_TYPELIB, enumerated)
{
}

AKey_Invalid_Typelib::AKey_Invalid_Typelib(HKEY hive, const AString &key_path, const wchar_t *name,
                                           const AString &value_data, int value_type, int list_number)
    : AKey_Descr(DESCR_TYPE_INVALID_TYPELIB, DESCR_TEXT_INVALID_TYPELIB, hive, key_path, name, value_data, value_type,
                 list_number)
{
}

bool AKey_Invalid_Typelib::Check()
{
    AString version;
    AString locale;
    AString text;
    if (First_Subkey(hive, key_path, version)) {
        AString version_path = key_path + L"\\" + version;
        // With version "1.0" and locale "0" this reads 1.0\0\win32. If the locale or its text is
        // missing, the version's HELPDIR is tried; if that fails too, value_data keeps what it
        // had.
        if (First_Subkey(hive, version_path, locale) &&
            Default_Text(hive, version_path + L"\\" + locale + L"\\win32", text)) {
            value_data = text;
        } else if (Default_Text(hive, version_path + L"\\HELPDIR", text)) {
            value_data = text;
        }
    }
    // Whether a library file is really gone cannot be told from here with certainty
    // (a library may live in another view or be loaded by path), so none is reported.
    return true;
}

AKey_Descr *AKey_Invalid_Typelib::Clone()
{
    return new AKey_Invalid_Typelib(static_cast<const AKey_Descr &>(*this));
}

bool AKey_Invalid_Typelib::Fix()
{
    // Nothing is to be removed, so doing nothing counts as success.
    return true;
}
