#include "Bench_Machine_Registry.h"

#include <cstdio>
#include <cwchar>

namespace {
const wchar_t Marker_Key[] = L"Software\\hk_bench_machine";
const wchar_t Marker_Value[] = L"planted";

class Key {
public:
    Key(HKEY parent, const std::wstring &path)
    {
        if (RegCreateKeyExW(parent, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            key = nullptr;
    }
    ~Key()
    {
        if (key)
            RegCloseKey(key);
    }
    Key(const Key &) = delete;
    Key &operator=(const Key &) = delete;
    explicit operator bool() const { return key != nullptr; }
    HKEY get() const { return key; }
    bool Set(const wchar_t *name, const std::wstring &text)
    {
        return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                              static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }

private:
    HKEY key = nullptr;
};

const wchar_t App_Paths[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\hkmachine";

std::wstring App_Path(int i)
{
    return App_Paths + std::to_wstring(i) + L".exe";
}

std::wstring Extension_Name(int i)
{
    return L".hkmachine" + std::to_wstring(i);
}

std::wstring Prog_Id(int i)
{
    return L"hkmachine.file" + std::to_wstring(i);
}

bool Plant_Class(HKEY classes, const std::wstring &name, int i)
{
    Key entry(classes, name);
    if (!entry || !entry.Set(nullptr, L"Generated class " + std::to_wstring(i)))
        return false;
    Key server(entry.get(), L"InprocServer32");
    if (!server || !server.Set(nullptr, L"C:\\windows\\system32\\ole32.dll") || !server.Set(L"ThreadingModel", L"Both"))
        return false;
    Key prog_id(entry.get(), L"ProgID");
    if (!prog_id || !prog_id.Set(nullptr, L"hkmachine.class" + std::to_wstring(i)))
        return false;
    Key category(entry.get(), L"Implemented Categories\\{62C8FE65-4EBB-45E7-B440-6E39B2CDBF29}");
    return static_cast<bool>(category);
}

bool Plant_Extension(int i)
{
    Key extension(HKEY_CLASSES_ROOT, Extension_Name(i));
    if (!extension)
        return false;
    // the first ones stay empty: a problem each
    if (i < Bench_Machine_Registry::Empty_Extension_Count)
        return true;
    if (!extension.Set(nullptr, Prog_Id(i)) || !extension.Set(L"Content Type", L"application/x-hkmachine"))
        return false;
    Key prog_id(HKEY_CLASSES_ROOT, Prog_Id(i));
    if (!prog_id || !prog_id.Set(nullptr, L"Generated file type " + std::to_wstring(i)))
        return false;
    Key command(prog_id.get(), L"shell\\open\\command");
    return command && command.Set(nullptr, L"\"C:\\windows\\notepad.exe\" \"%1\"");
}

void Tell_Progress(const char *what, int done, int count)
{
    if (done % 5000 == 0 || done == count) {
        std::printf("  %s: %d of %d\n", what, done, count);
        std::fflush(stdout);
    }
}
}

std::wstring Bench_Machine_Registry::Class_Name(int i)
{
    wchar_t name[64];
    swprintf(name, 64, L"{BE4D0000-0000-4000-8000-%012X}", i);
    return name;
}

int Bench_Machine_Registry::Key_Count()
{
    // a class: itself, InprocServer32, ProgID, Implemented Categories and its category;
    // an extension with a type: itself, the ProgID, shell, open and command
    return 5 * Class_Count + Empty_Extension_Count + 5 * (Extension_Count - Empty_Extension_Count) +
           Missing_App_Path_Count;
}

int Bench_Machine_Registry::Problem_Count()
{
    return Missing_App_Path_Count + Empty_Extension_Count;
}

bool Bench_Machine_Registry::Planted()
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    return RegGetValueW(HKEY_CURRENT_USER, Marker_Key, Marker_Value, RRF_RT_REG_DWORD, nullptr, &value, &size) ==
               ERROR_SUCCESS &&
           value == static_cast<DWORD>(Key_Count());
}

bool Bench_Machine_Registry::Plant()
{
    std::printf("planting %d keys (%d problems among them); this takes minutes once, the keys are kept\n",
                Key_Count(), Problem_Count());
    std::fflush(stdout);
    Key classes(HKEY_CLASSES_ROOT, L"CLSID");
    if (!classes)
        return false;
    for (int i = 0; i < Class_Count; ++i) {
        if (!Plant_Class(classes.get(), Class_Name(i), i))
            return false;
        Tell_Progress("classes", i + 1, Class_Count);
    }
    for (int i = 0; i < Extension_Count; ++i) {
        if (!Plant_Extension(i))
            return false;
        Tell_Progress("file types", i + 1, Extension_Count);
    }
    for (int i = 0; i < Missing_App_Path_Count; ++i) {
        Key entry(HKEY_LOCAL_MACHINE, App_Path(i));
        if (!entry || !entry.Set(nullptr, L"C:\\hk_bench_missing\\program" + std::to_wstring(i) + L".exe"))
            return false;
    }
    Key marker(HKEY_CURRENT_USER, Marker_Key);
    const DWORD count = static_cast<DWORD>(Key_Count());
    return marker && RegSetValueExW(marker.get(), Marker_Value, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&count),
                                    sizeof(count)) == ERROR_SUCCESS;
}

void Bench_Machine_Registry::Remove()
{
    // the marker first: a removal that breaks off leaves no registry that looks whole
    RegDeleteTreeW(HKEY_CURRENT_USER, Marker_Key);
    RegDeleteKeyW(HKEY_CURRENT_USER, Marker_Key);
    HKEY classes = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"CLSID", 0, KEY_ALL_ACCESS, &classes) == ERROR_SUCCESS) {
        for (int i = 0; i < Class_Count; ++i)
            RegDeleteTreeW(classes, Class_Name(i).c_str()), RegDeleteKeyW(classes, Class_Name(i).c_str());
        RegCloseKey(classes);
    }
    for (int i = 0; i < Missing_App_Path_Count; ++i)
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, App_Path(i).c_str());
    for (int i = 0; i < Extension_Count; ++i) {
        for (const std::wstring &name : {Extension_Name(i), Prog_Id(i)}) {
            RegDeleteTreeW(HKEY_CLASSES_ROOT, name.c_str());
            RegDeleteKeyW(HKEY_CLASSES_ROOT, name.c_str());
        }
    }
}
