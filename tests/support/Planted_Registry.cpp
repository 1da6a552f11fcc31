/*
 * Writes keys and values into the registry and remembers what it made, so that Remove_All can take
 * it away again. Key records the topmost key it had to create, and Set records a value only when
 * its key lies outside the recorded ones, since deleting a recorded key takes what is below it
 * too. Set calls Key first, so the path is there before the value is written.
 */
#include "Planted_Registry.h"
#include "RegistryFixture.h"

bool Planted_Registry::Inside_Planted_Key(HKEY root, const std::wstring &path) const
{
    for (const Planted_Key &key : keys) {
        // The added backslash keeps siblings out: with Software\A recorded, Software\A\B is inside
        // but Software\AB is not.
        if (key.root == root && (path == key.path || path.compare(0, key.path.size() + 1, key.path + L"\\") == 0))
            return true;
    }
    return false;
}

bool Planted_Registry::Key(HKEY root, const std::wstring &path)
{
    if (RegistryFixture::Key_Exists(root, path))
        return true;
    // the topmost missing part of the path is what we create, so that is what goes
    size_t position = 0;
    // For A\B\C with only A present, prefix A exists and A\B does not, so A\B is recorded and its
    // removal takes C along.
    std::wstring first_missing = path;
    while (position != std::wstring::npos) {
        position = path.find(L'\\', position + 1);
        std::wstring prefix = path.substr(0, position);
        if (!RegistryFixture::Key_Exists(root, prefix)) {
            first_missing = prefix;
            break;
        }
    }
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    if (!Inside_Planted_Key(root, first_missing))
        keys.push_back({root, first_missing});
    return true;
}

bool Planted_Registry::Set(HKEY root, const std::wstring &path, const wchar_t *name, DWORD type, const void *data,
                           DWORD size)
{
    if (!Key(root, path))
        return false;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return false;
    LONG result = RegSetValueExW(key, name, 0, type, static_cast<const BYTE *>(data), size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return false;
    if (!Inside_Planted_Key(root, path))
        values.push_back({root, path, name ? name : L"", name == nullptr});
    return true;
}

bool Planted_Registry::Text(HKEY root, const std::wstring &path, const wchar_t *name, const std::wstring &text,
                            DWORD type)
{
    // The size is in bytes and counts the closing NUL: "ab" is stored as 6.
    return Set(root, path, name, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

bool Planted_Registry::Dword(HKEY root, const std::wstring &path, const wchar_t *name, DWORD value)
{
    return Set(root, path, name, REG_DWORD, &value, sizeof(value));
}

void Planted_Registry::Remove_All()
{
    // A value set twice is listed twice; the second delete finds nothing and its result is
    // ignored.
    for (auto value = values.rbegin(); value != values.rend(); ++value) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(value->root, value->path.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueW(key, value->unnamed ? nullptr : value->name.c_str());
            RegCloseKey(key);
        }
    }
    values.clear();
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        RegDeleteTreeW(key->root, key->path.c_str());
        RegDeleteKeyW(key->root, key->path.c_str());
    }
    keys.clear();
}
