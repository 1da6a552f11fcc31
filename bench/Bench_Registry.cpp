/*
 * Plants two kinds of numbered keys, classes naming a missing server and file extensions with an
 * empty OpenWithList, and removes them by rebuilding the same names. Planting goes through the
 * classes from number 0 and then the extensions, which is why the presence of class 0 serves as
 * the sign of an earlier run. A failed planting started through Plant_And_Tell is cleaned up
 * before it returns.
 */
#include "Bench_Registry.h"

#include <cstdio>
#include <cwchar>

const wchar_t Bench_Registry::File_Exts[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";

namespace {
// Creates missing parents along the way, so a call from Plant makes two keys. Empty text leaves
// the default value unset, which differs from setting it to an empty string.
bool Create_With_Default(HKEY root, const std::wstring &path, const std::wstring &text)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    if (!text.empty())
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return true;
}
}

std::wstring Bench_Registry::Class_Name(int i)
{
    wchar_t name[64];
    // The number is hexadecimal, padded to twelve digits: 26 ends in 00000000001A. The BE4C prefix
    // keeps these apart from the machine registry's BE4D names.
    swprintf(name, 64, L"{BE4C0000-0000-4000-8000-%012X}", i);
    return name;
}

std::wstring Bench_Registry::Extension_Name(int i)
{
    return L".hkbench" + std::to_wstring(i);
}

bool Bench_Registry::Planted()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, (L"CLSID\\" + Class_Name(0)).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

void Bench_Registry::Remove()
{
    for (int i = 0; i < Class_Count; ++i) {
        std::wstring path = L"CLSID\\" + Class_Name(i);
        // Subkeys go first, because RegDeleteKeyW refuses a key that still has any.
        RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str());
        RegDeleteKeyW(HKEY_CLASSES_ROOT, path.c_str());
    }
    for (int i = 0; i < Extension_Count; ++i) {
        std::wstring path = std::wstring(File_Exts) + L"\\" + Extension_Name(i);
        RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
    }
}

bool Bench_Registry::Plant()
{
    for (int i = 0; i < Class_Count; ++i) {
        // Naming the subkey creates the class key with it, hence the factor 2 in Key_Count. Class
        // 7 points to server7.dll in the missing folder.
        std::wstring path = L"CLSID\\" + Class_Name(i) + L"\\InprocServer32";
        if (!Create_With_Default(HKEY_CLASSES_ROOT, path, L"C:\\hk_bench_missing\\server" + std::to_wstring(i) + L".dll"))
            return false;
    }
    for (int i = 0; i < Extension_Count; ++i) {
        std::wstring path = std::wstring(File_Exts) + L"\\" + Extension_Name(i) + L"\\OpenWithList";
        if (!Create_With_Default(HKEY_CURRENT_USER, path, L""))
            return false;
    }
    return true;
}

bool Bench_Registry::Plant_And_Tell()
{
    std::printf("planting %d keys...\n", Key_Count());
    // Flushed so that the message shows before the long planting, even when the output is
    // redirected.
    std::fflush(stdout);
    if (Plant())
        return true;
    std::printf("could not plant the fixture\n");
    Remove();
    return false;
}
