/*
 * Reads and writes the product's settings in the registry, each described by the row that Of
 * returns: its value name, rule, limit and default. Functions given an HKEY work on a key the
 * caller has opened; the other reads and writes open the user's or the machine's key for one call.
 * A DWORD setting of the wrong type or size reads as missing. When nothing usable is read, Dword,
 * Text and Machine_Text fall back on the row's default.
 */
#include "Product_Settings.h"

#include <vector>
#include "Registry_Without_Links.h"

namespace Product_Settings {
namespace {
LONG Open_Product_Key(HKEY root, REGSAM access, Missing_Key missing, Registry_Key &key)
{
    key.Reset();
    return missing == Missing_Key::Make ? Registry_Without_Links::Create(root, Key, access, key)
                                        : Registry_Without_Links::Open(root, Key, access, key);
}

// As the system reads a REG_SZ into a bounded buffer: a longer text, or one of another type,
// does not read.
bool Read_Bounded_Text(HKEY key, const Value &value, std::wstring &text)
{
    // The limit counts characters with the terminator, which RegGetValueW makes sure of within the
    // given size: with a limit of 260 the call gets 520 bytes, and a text of 259 characters is the
    // longest that reads.
    std::vector<wchar_t> buffer(static_cast<size_t>(value.limit) + 1, L'\0');
    DWORD size = value.limit * static_cast<DWORD>(sizeof(wchar_t));
    if (::RegGetValueW(key, nullptr, value.name, RRF_RT_REG_SZ, nullptr, buffer.data(), &size) != ERROR_SUCCESS)
        return false;
    text = buffer.data();
    return true;
}

// A REG_SZ of one digit, with or without its terminator: the digit's character code.
bool Read_Digit(HKEY key, const wchar_t *name, DWORD &value)
{
    wchar_t text[3] = {};
    DWORD type = REG_NONE, size = sizeof(text);
    if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(text), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    // "1" is stored in 2 bytes, or 4 with its terminator, and sets value to 49, not 1. "12" with
    // its terminator takes 6 bytes: it fits the buffer but fails this test.
    const bool one_digit = (size == sizeof(wchar_t) || (size == 2 * sizeof(wchar_t) && text[1] == L'\0')) &&
                           text[0] >= L'0' && text[0] <= L'9';
    if (one_digit)
        value = static_cast<DWORD>(text[0]);
    return one_digit;
}
}

// The type is not asked for, so any value is read as if it were text, up to its first zero. text
// is left alone unless the read succeeds.
LONG Read_Any_Text(HKEY key, const wchar_t *name, DWORD limit_bytes, std::wstring &text)
{
    // ask for the size, then read; a value that grows in between is asked for again
    DWORD size = 0;
    LONG result = ::RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size);
    for (int attempt = 0; result == ERROR_SUCCESS || result == ERROR_MORE_DATA; ++attempt) {
        if (attempt >= 4 || size > limit_bytes)
            return ERROR_MORE_DATA;
        // room for a terminator the value may lack
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
        // Only size bytes are offered though the buffer is larger, so the zeros behind them stay.
        // A value of 5 bytes gets 4 characters of room: it fills two and half of the third, and
        // the fourth ends the text.
        DWORD got = size;
        result = ::RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE *>(buffer.data()), &got);
        if (result == ERROR_SUCCESS) {
            text = buffer.data();
            return ERROR_SUCCESS;
        }
        size = got;
    }
    return result;
}

bool Read_Dword_Value(HKEY key, const wchar_t *name, DWORD &value, Found *found)
{
    DWORD type = REG_NONE, read = 0, size = sizeof(read);
    LONG result = ::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(&read), &size);
    // ERROR_MORE_DATA means the value is there but longer than four bytes, such as a QWORD; it
    // goes on to be reported in found. A value that is missing leaves found as it was.
    if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA)
        return false;
    // a text "1", a one-byte binary or a QWORD is not the setting: it counts as missing
    if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(read)) {
        if (found)
            *found = Found{true, type, size};
        return false;
    }
    value = read;
    return true;
}

std::wstring Subkey_Path(const wchar_t *subkey)
{
    return std::wstring(Key) + L"\\" + subkey;
}

LONG Open(REGSAM access, Missing_Key missing, Registry_Key &key)
{
    return Open_Product_Key(HKEY_CURRENT_USER, access, missing, key);
}

LONG Open_Machine(REGSAM access, Missing_Key missing, Registry_Key &key)
{
    // The 64-bit view is asked for so that a 32-bit process isn't redirected to a registry key of
    // its own.
    return Open_Product_Key(HKEY_LOCAL_MACHINE, access | KEY_WOW64_64KEY, missing, key);
}

LONG Write_Machine_Binary(const wchar_t *subkey, const std::wstring &name, const void *bytes, DWORD size)
{
    Registry_Key key;
    LONG result = Registry_Without_Links::Create(HKEY_LOCAL_MACHINE, Subkey_Path(subkey),
                                                 KEY_SET_VALUE | KEY_QUERY_VALUE | KEY_WOW64_64KEY, key);
    if (result == ERROR_SUCCESS)
        result = ::RegSetValueExW(key.Get(), name.c_str(), 0, REG_BINARY, static_cast<const BYTE *>(bytes), size);
    // The flush makes success mean that the value has been written to disk. RegFlushKey is why the
    // key is opened with KEY_QUERY_VALUE too.
    return result == ERROR_SUCCESS ? ::RegFlushKey(key.Get()) : result;
}

bool Read_Machine_Binary(const wchar_t *subkey, const std::wstring &name, void *bytes, DWORD size)
{
    Registry_Key key;
    if (Registry_Without_Links::Open(HKEY_LOCAL_MACHINE, Subkey_Path(subkey), KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                                     key) != ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE, read = size;
    // Only a binary value of exactly size bytes counts. A shorter one is copied before it is
    // turned down, so bytes may be used only after true.
    return ::RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, static_cast<BYTE *>(bytes), &read) ==
               ERROR_SUCCESS &&
           type == REG_BINARY && read == size;
}

void Delete_Machine_Value(const wchar_t *subkey, const std::wstring &name)
{
    Registry_Key key;
    if (Registry_Without_Links::Open(HKEY_LOCAL_MACHINE, Subkey_Path(subkey), KEY_SET_VALUE | KEY_WOW64_64KEY, key) ==
        ERROR_SUCCESS)
        ::RegDeleteValueW(key.Get(), name.c_str());
}

bool Read_Dword(HKEY key, Setting setting, DWORD &value, Found *found)
{
    if (!Is_Dword(setting))
        return false;
    // A local Found is needed because the digit rule asks for the type even when the caller passes
    // no found.
    Found seen;
    if (Read_Dword_Value(key, Of(setting).name, value, &seen))
        return true;
    if (Of(setting).rule == Rule::Dword_Or_Digit && seen.present && seen.type == REG_SZ &&
        Read_Digit(key, Of(setting).name, value))
        return true;
    if (found)
        *found = seen;
    return false;
}

bool Read_Text(HKEY key, Setting setting, std::wstring &text)
{
    const Value &row = Of(setting);
    if (row.rule == Rule::Text)
        return Read_Bounded_Text(key, row, text);
    // Here the limit counts bytes, while under Rule::Text it counts characters: 100 allows 50
    // characters here, terminator included if stored, but 100 there.
    if (row.rule == Rule::Any_Text)
        return Read_Any_Text(key, row.name, row.limit, text) == ERROR_SUCCESS;
    return false;
}

LONG Read_As_Stored(HKEY key, Setting setting, std::wstring &text)
{
    return Read_Any_Text(key, Of(setting).name, Carry_Limit_Bytes, text);
}

LONG Write_Dword(HKEY key, Setting setting, DWORD value)
{
    if (!Is_Dword(setting))
        return ERROR_INVALID_PARAMETER;
    return ::RegSetValueExW(key, Of(setting).name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value),
                            sizeof(value));
}

LONG Write_Text(HKEY key, Setting setting, const wchar_t *text, size_t characters)
{
    const Rule rule = Of(setting).rule;
    if (rule != Rule::Text && rule != Rule::Any_Text)
        return ERROR_INVALID_PARAMETER;
    // The registry adds a terminator to string data whose count leaves out a zero that follows
    // it in memory: a character other than zero behind the data keeps the count as given.
    std::vector<wchar_t> data(text, text + characters);
    data.push_back(L'#');
    return ::RegSetValueExW(key, Of(setting).name, 0, REG_SZ, reinterpret_cast<const BYTE *>(data.data()),
                            static_cast<DWORD>(characters * sizeof(wchar_t)));
}

LONG Delete_Value(HKEY key, Setting setting)
{
    return ::RegDeleteValueW(key, Of(setting).name);
}

bool Read_Dword(Setting setting, DWORD &value, Found *found)
{
    Registry_Key key;
    return Open(KEY_QUERY_VALUE, Missing_Key::Leave, key) == ERROR_SUCCESS &&
           Read_Dword(key.Get(), setting, value, found);
}

DWORD Dword(Setting setting)
{
    // Read_Dword writes value only when it succeeds, so the default survives a failure and the
    // result needs no test.
    DWORD value = Of(setting).dword_default;
    Read_Dword(setting, value);
    return value;
}

std::wstring Text(Setting setting)
{
    const wchar_t *fallback = Of(setting).text_default ? Of(setting).text_default : L"";
    std::wstring text;
    Registry_Key key;
    if (Open(KEY_QUERY_VALUE, Missing_Key::Leave, key) != ERROR_SUCCESS || !Read_Text(key.Get(), setting, text))
        return fallback;
    // A stored empty text counts as not set and gives the default.
    return text.empty() ? fallback : text;
}

LONG Write_Dword(Setting setting, DWORD value, Missing_Key missing)
{
    Registry_Key key;
    LONG result = Open(KEY_SET_VALUE, missing, key);
    return result != ERROR_SUCCESS ? result : Write_Dword(key.Get(), setting, value);
}

LONG Write_Text(Setting setting, const std::wstring &text, Missing_Key missing)
{
    Registry_Key key;
    LONG result = Open(KEY_SET_VALUE, missing, key);
    // The count takes in the terminator: "ab" is written as 3 characters, 6 bytes.
    return result != ERROR_SUCCESS ? result : Write_Text(key.Get(), setting, text.c_str(), text.size() + 1);
}

LONG Delete_Value(Setting setting)
{
    Registry_Key key;
    LONG result = Open(KEY_SET_VALUE | KEY_QUERY_VALUE, Missing_Key::Leave, key);
    return result != ERROR_SUCCESS ? result : Delete_Value(key.Get(), setting);
}

std::wstring Machine_Text(Machine_Setting setting)
{
    const Value &row = Of(setting);
    std::wstring text;
    Registry_Key key;
    // A machine row needs a text default: it is returned as it stands, without the null test that
    // Text makes.
    if (Open_Machine(KEY_QUERY_VALUE, Missing_Key::Leave, key) != ERROR_SUCCESS ||
        !Read_Bounded_Text(key.Get(), row, text) || text.empty())
        return row.text_default;
    return text;
}
}
