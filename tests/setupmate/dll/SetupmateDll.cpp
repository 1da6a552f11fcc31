/*
 * Loads the DLL under test from the folder of the test program, calls its exports by ordinal, and
 * reads and writes the registry values under HKEY_CURRENT_USER that the tests work with. Calls go
 * from Call through By_Ordinal to Module, which loads the DLL on first use.
 */
#include "SetupmateDll.h"

#include <vector>
#include "TestPaths.h"
#include "RegistryFixture.h"

namespace SetupmateDll {

std::wstring Path()
{
    return TestPaths::Executable_Folder() + L"\\" + SETUPMATE_DLL;
}

HMODULE Module()
{
    // Loaded once and never freed, so all calls share one instance of the DLL; a failed load is
    // remembered too and not tried again.
    static HMODULE module = LoadLibraryW(Path().c_str());
    return module;
}

Export By_Ordinal(unsigned ordinal)
{
    if (!Module())
        return nullptr;
    return reinterpret_cast<Export>(GetProcAddress(Module(), MAKEINTRESOURCEA(static_cast<WORD>(ordinal))));
}

UINT Call(unsigned ordinal, MSIHANDLE installation)
{
    Export function = By_Ordinal(ordinal);
    // Without the export the result is 0xDEAD, so a test that expects 0 fails instead of crashing.
    return function ? function(installation) : 0xDEADu;
}

void Remove_Maker_Key()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Quillmark");
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Quillmark");
}

bool Read_Raw(const wchar_t *subkey, const wchar_t *name, std::wstring &text, DWORD &type, DWORD &size)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    size = 0;
    LSTATUS result = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    // The two spare bytes keep the buffer non-empty for a value of size 0. The text below takes
    // only the stored bytes, terminator included: 6 bytes give 3 characters.
    std::vector<BYTE> bytes(size + 2, 0);
    if (result == ERROR_SUCCESS)
        result = RegQueryValueExW(key, name, nullptr, &type, bytes.data(), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return false;
    text.assign(reinterpret_cast<const wchar_t *>(bytes.data()), size / sizeof(wchar_t));
    return true;
}

bool Read_Dword(const wchar_t *subkey, const wchar_t *name, DWORD &value)
{
    DWORD size = sizeof(value), type = 0;
    return RegGetValueW(HKEY_CURRENT_USER, subkey, name, RRF_RT_REG_DWORD, &type, &value, &size) == ERROR_SUCCESS;
}

void Write_Text(const wchar_t *subkey, const wchar_t *name, const std::wstring &text)
{
    // The size counts the terminator: "US" is stored as (2 + 1) * 2 = 6 bytes.
    RegSetKeyValueW(HKEY_CURRENT_USER, subkey, name, REG_SZ, text.c_str(),
                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void Write_Dword(const wchar_t *subkey, const wchar_t *name, DWORD value)
{
    RegSetKeyValueW(HKEY_CURRENT_USER, subkey, name, REG_DWORD, &value, sizeof(value));
}

void Create_Key(const wchar_t *subkey)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, subkey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) == ERROR_SUCCESS)
        RegCloseKey(key);
}

}
