/*
 * Builds, recognises and removes a large generated registry whose keys refer to one another. Names
 * are pure functions of a running number, so planting and removal arrive at the same paths without
 * keeping a list. Planting runs kind by kind, stops at the first failure and writes a marker
 * holding the key count only after the last kind. Recognition compares that marker with the count
 * computed from the constants, so the count formula, the planting functions and the removal loops
 * have to change together.
 */
#include "Bench_Machine_Registry.h"

#include <cstdio>
#include <cwchar>

namespace {
const wchar_t Marker_Key[] = L"Software\\hk_bench_machine";
const wchar_t Marker_Value[] = L"planted";
// This one ends in the middle of a key name, unlike the paths below that end in a backslash:
// number 7 gives the key hkmachine7.exe under App Paths.
const wchar_t App_Paths[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\hkmachine";
const wchar_t Uninstall[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const wchar_t File_Exts[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";
const wchar_t Installer_Cache[] = L"C:\\windows\\Installer\\";
const wchar_t Category[] = L"{62C8FE65-4EBB-45E7-B440-6E39B2CDBF29}";
// what existing classes, types and entries name: files every prefix has
const wchar_t *const Libraries[] = {L"C:\\windows\\system32\\ole32.dll", L"C:\\windows\\system32\\oleaut32.dll",
                                    L"C:\\windows\\system32\\shell32.dll", L"C:\\windows\\system32\\urlmon.dll"};
const wchar_t Program[] = L"C:\\windows\\system32\\notepad.exe";
const wchar_t Type_Library_File[] = L"C:\\windows\\system32\\stdole2.tlb";
// the keys below each product of a settings tree (Settings_Keys_Per_Product of them)
const wchar_t *const Settings_Keys[] = {L"Settings",         L"Settings\\Window", L"Settings\\Toolbars",
                                        L"Recent",           L"Recent\\Files",    L"Plugins",
                                        L"Plugins\\Import",  L"Plugins\\Export",  L"License"};
static_assert(sizeof(Settings_Keys) / sizeof(Settings_Keys[0]) == Bench_Machine_Registry::Settings_Keys_Per_Product,
              "one name a settings key");

// Owns one open key for the length of a scope, so the early returns in the planting functions leak
// no handle. Copying is deleted because two owners would close the same handle twice. Test the
// object before calling Set or get, since a failed creation leaves it null.
class Key {
public:
    Key(HKEY parent, const std::wstring &path)
    {
        // Opens the key if it exists and otherwise creates it with any missing parents. Planting
        // over the remains of a broken-off run therefore works, and one call can make several
        // keys, which Key_Count has to include.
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
        // The size is in bytes and includes the terminating null: "1.0" is stored as (3 + 1) * 2 =
        // 8 bytes. A null name sets the key's default value.
        return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                              static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    bool Set(const wchar_t *name, DWORD number)
    {
        return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&number), sizeof(number)) ==
               ERROR_SUCCESS;
    }

private:
    HKEY key = nullptr;
};

// a GUID of its own for every kind, numbered
std::wstring Guid(unsigned kind, int i)
{
    wchar_t name[64];
    swprintf(name, 64, L"{BE4D%04X-0000-4000-8000-%012X}", kind, i);
    return name;
}

std::wstring Class_Name(int i) { return Guid(0x0000, i); }
std::wstring Interface_Name(int i) { return Guid(0x1000, i); }
std::wstring Type_Library_Name(int i) { return Guid(0x2000, i); }
std::wstring Product_Code(int i) { return Guid(0x3000, i); }
std::wstring Class_Prog_Id(int i) { return L"hkmachine.class" + std::to_wstring(i); }
std::wstring App_Path(int i) { return App_Paths + std::to_wstring(i) + L".exe"; }
std::wstring Extension_Name(int i) { return L".hkmachine" + std::to_wstring(i); }
std::wstring Prog_Id(int i) { return L"hkmachine.file" + std::to_wstring(i); }
std::wstring Uninstall_Entry(int i) { return Uninstall + std::wstring(L"hk_bench_") + std::to_wstring(i); }
// The prefix has to end in a backslash, since the vendor name is joined straight to it. Wrapping
// the literal in a wstring is what makes + a concatenation, as two pointers cannot be added.
std::wstring Vendor(const wchar_t *under, int i) { return under + std::wstring(L"hk_bench_vendor") + std::to_wstring(i); }

// Links the class and its ProgID in both directions: the class entry names the ProgID, and the
// ProgID's own key names the class back through CLSID. Both sides derive from the same number, so
// they agree.
bool Plant_Class(HKEY classes, int i)
{
    Key entry(classes, Class_Name(i));
    if (!entry || !entry.Set(nullptr, L"Generated class " + std::to_wstring(i)))
        return false;
    Key server(entry.get(), L"InprocServer32");
    // The four libraries are dealt out in turn: class 5 gets Libraries[1], oleaut32.dll. The 4 has
    // to match the length of that array.
    if (!server || !server.Set(nullptr, Libraries[i % 4]) || !server.Set(L"ThreadingModel", L"Both"))
        return false;
    Key prog_id(entry.get(), L"ProgID");
    if (!prog_id || !prog_id.Set(nullptr, Class_Prog_Id(i)))
        return false;
    // One call makes two keys, Implemented Categories and the category below it. The category has
    // no value, its presence being the whole entry.
    Key category(entry.get(), std::wstring(L"Implemented Categories\\") + Category);
    if (!category)
        return false;
    Key named(HKEY_CLASSES_ROOT, Class_Prog_Id(i));
    if (!named || !named.Set(nullptr, L"Generated class " + std::to_wstring(i)))
        return false;
    Key back(named.get(), L"CLSID");
    return back && back.Set(nullptr, Class_Name(i));
}

// The remainders keep both references within what was planted. With 15,000 interfaces and 22,000
// classes, interface i names class i; with 3,000 libraries, interface 3001 names library 1, so
// five interfaces share a library.
bool Plant_Interface(HKEY interfaces, int i)
{
    Key entry(interfaces, Interface_Name(i));
    if (!entry || !entry.Set(nullptr, L"IGenerated" + std::to_wstring(i)))
        return false;
    Key stub(entry.get(), L"ProxyStubClsid32");
    if (!stub || !stub.Set(nullptr, Class_Name(i % Bench_Machine_Registry::Class_Count)))
        return false;
    Key library(entry.get(), L"TypeLib");
    // The version has to be the 1.0 that Plant_Type_Library uses as its key name, or the reference
    // would lead nowhere.
    return library && library.Set(nullptr, Type_Library_Name(i % Bench_Machine_Registry::Type_Library_Count)) &&
           library.Set(L"Version", L"1.0");
}

bool Plant_Type_Library(HKEY libraries, int i)
{
    Key version(libraries, Type_Library_Name(i) + L"\\1.0");
    if (!version || !version.Set(nullptr, L"Generated library " + std::to_wstring(i)))
        return false;
    // Makes the locale key 0 and win64 below it in one step.
    Key file(version.get(), L"0\\win64");
    Key flags(version.get(), L"FLAGS");
    Key help(version.get(), L"HELPDIR");
    return file && file.Set(nullptr, Type_Library_File) && flags && flags.Set(nullptr, L"0") && help &&
           help.Set(nullptr, L"C:\\windows\\system32");
}

bool Plant_Extension(int i)
{
    // Made before the empty case is decided, so an empty extension is a key without values or
    // subkeys and counts as one key instead of nine.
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
    Key icon(prog_id.get(), L"DefaultIcon");
    // Index 2 picks shell32.dll, so reordering Libraries changes the icon's file. The ",3" after
    // the path selects an icon within it.
    if (!icon || !icon.Set(nullptr, std::wstring(Libraries[2]) + L",3"))
        return false;
    // Creates shell, open and command together, three of the nine keys of a file type.
    Key command(prog_id.get(), L"shell\\open\\command");
    if (!command || !command.Set(nullptr, L"\"" + std::wstring(Program) + L"\" \"%1\""))
        return false;
    // what the user's shell remembers of the type
    const std::wstring user = File_Exts + Extension_Name(i);
    Key with_list(HKEY_CURRENT_USER, user + L"\\OpenWithList");
    Key with_ids(HKEY_CURRENT_USER, user + L"\\OpenWithProgids");
    // MRUList gives the order of the lettered entries, here just "a", which is notepad.exe. In
    // OpenWithProgids the ProgID is the value's name, and the value carries no data.
    return with_list && with_list.Set(L"a", L"notepad.exe") && with_list.Set(L"MRUList", L"a") && with_ids &&
           RegSetValueExW(with_ids.get(), Prog_Id(i).c_str(), 0, REG_NONE, nullptr, 0) == ERROR_SUCCESS;
}

bool Plant_Uninstall_Entry(int i)
{
    Key entry(HKEY_LOCAL_MACHINE, Uninstall_Entry(i));
    if (!entry || !entry.Set(L"DisplayName", L"Generated Program " + std::to_wstring(i)) ||
        !entry.Set(L"DisplayVersion", L"1.0." + std::to_wstring(i)) || !entry.Set(L"Publisher", L"Generated"))
        return false;
    // Even numbers become Windows Installer products and odd ones plain programs, 500 of each.
    // Remove repeats this test to find the folders made here.
    if (i % 2 == 0) {
        // a Windows Installer product: its code's folder in the Installer cache tells it is there
        const std::wstring code = Product_Code(i);
        CreateDirectoryW(Installer_Cache, nullptr);
        // A folder left by an earlier run is accepted, so that planting again does not stop here.
        if (!CreateDirectoryW((Installer_Cache + code).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
        return entry.Set(L"UninstallString", L"MsiExec.exe /X" + code) && entry.Set(L"WindowsInstaller", 1);
    }
    return entry.Set(L"UninstallString", L"\"" + std::wstring(Program) + L"\" /uninstall") &&
           entry.Set(L"DisplayIcon", Program);
}

// a vendor's tree: its products, each with its settings keys and a few values in each
bool Plant_Settings_Tree(HKEY root, const std::wstring &vendor)
{
    for (int product = 0; product < Bench_Machine_Registry::Products_Per_Vendor; ++product) {
        const std::wstring path = vendor + L"\\Product" + std::to_wstring(product);
        Key top(root, path);
        if (!top || !top.Set(L"Version", L"4.2." + std::to_wstring(product)))
            return false;
        // The list includes the parents Settings, Recent and Plugins as entries of their own, so
        // they carry values too and the nine names are exactly nine keys.
        for (const wchar_t *name : Settings_Keys) {
            Key settings(top.get(), name);
            if (!settings || !settings.Set(L"Text", L"Generated setting of " + path) ||
                !settings.Set(L"Count", static_cast<DWORD>(product)))
                return false;
        }
    }
    return true;
}

// the keys of one vendor's tree with the vendor key itself
int Settings_Tree_Keys()
{
    // With 10 products of 9 settings keys this is 1 + 10 * (1 + 9) = 101.
    return 1 + Bench_Machine_Registry::Products_Per_Vendor * (1 + Bench_Machine_Registry::Settings_Keys_Per_Product);
}

void Tell_Progress(const char *what, int done, int count)
{
    // Speaks at multiples of 5,000 and at the end: 22,000 classes give lines at 5,000, 10,000,
    // 15,000, 20,000 and 22,000.
    if (done % 5000 == 0 || done == count) {
        std::printf("  %s: %d of %d\n", what, done, count);
        std::fflush(stdout);
    }
}

// Numbers run from 0, and the first failure ends the loop, which in turn ends the && chain in
// Plant.
template <typename Plant_One> bool Plant_Each(const char *what, int count, Plant_One plant_one)
{
    for (int i = 0; i < count; ++i) {
        if (!plant_one(i))
            return false;
        Tell_Progress(what, i + 1, count);
    }
    return true;
}

// The second call takes the key itself where the first leaves it. Results are ignored, so a key
// that was never planted does not stop the removal.
void Delete_Tree(HKEY root, const std::wstring &path)
{
    RegDeleteTreeW(root, path.c_str());
    RegDeleteKeyW(root, path.c_str());
}
}

// The present constants give 319,880. Planted compares the marker with this sum, so changing a
// constant makes a registry planted earlier count as not planted.
int Bench_Machine_Registry::Key_Count()
{
    // a class: itself, InprocServer32, ProgID, Implemented Categories, its category, the
    // ProgID's key and its CLSID; an interface: itself, ProxyStubClsid32 and TypeLib; a type
    // library: itself, its version, locale, win64, FLAGS and HELPDIR; a file type: the
    // extension, the ProgID, DefaultIcon, shell, open, command and the user's three keys
    return 7 * Class_Count + 3 * Interface_Count + 6 * Type_Library_Count + Empty_Extension_Count +
           9 * (Extension_Count - Empty_Extension_Count) + Uninstall_Count +
           (2 * Machine_Vendor_Count + User_Vendor_Count) * Settings_Tree_Keys() + Missing_App_Path_Count;
}

int Bench_Machine_Registry::Problem_Count()
{
    return Missing_App_Path_Count + Empty_Extension_Count;
}

// A missing marker, one of another type and one with another count are all answered with false.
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
    // These three parents are opened once and shared by thousands of entries, whose paths then
    // start below them.
    Key classes(HKEY_CLASSES_ROOT, L"CLSID");
    Key interfaces(HKEY_CLASSES_ROOT, L"Interface");
    Key libraries(HKEY_CLASSES_ROOT, L"TypeLib");
    if (!classes || !interfaces || !libraries)
        return false;
    // The && chain fixes the order and skips the remaining kinds after a failure. Nothing is
    // undone here: the caller has to call Remove.
    const bool planted =
        Plant_Each("classes", Class_Count, [&](int i) { return Plant_Class(classes.get(), i); }) &&
        Plant_Each("interfaces", Interface_Count, [&](int i) { return Plant_Interface(interfaces.get(), i); }) &&
        Plant_Each("type libraries", Type_Library_Count,
                   [&](int i) { return Plant_Type_Library(libraries.get(), i); }) &&
        Plant_Each("file types", Extension_Count, Plant_Extension) &&
        Plant_Each("uninstall entries", Uninstall_Count, Plant_Uninstall_Entry) &&
        Plant_Each("machine settings", Machine_Vendor_Count,
                   [](int i) {
                       return Plant_Settings_Tree(HKEY_LOCAL_MACHINE, Vendor(L"SOFTWARE\\", i)) &&
                              Plant_Settings_Tree(HKEY_LOCAL_MACHINE, Vendor(L"SOFTWARE\\Wow6432Node\\", i));
                   }) &&
        Plant_Each("user settings", User_Vendor_Count,
                   [](int i) { return Plant_Settings_Tree(HKEY_CURRENT_USER, Vendor(L"Software\\", i)); }) &&
        Plant_Each("missing app paths", Missing_App_Path_Count, [](int i) {
            Key entry(HKEY_LOCAL_MACHINE, App_Path(i));
            return entry && entry.Set(nullptr, L"C:\\hk_bench_missing\\program" + std::to_wstring(i) + L".exe");
        });
    if (!planted)
        return false;
    // Must stay the last write, since its presence is what Planted takes as proof of a complete
    // run.
    Key marker(HKEY_CURRENT_USER, Marker_Key);
    return marker && marker.Set(Marker_Value, static_cast<DWORD>(Key_Count()));
}

// Rebuilds the names from the counts, so it has to run with the same constants that planted: with
// a lower count, the keys numbered above it would stay.
void Bench_Machine_Registry::Remove()
{
    // the marker first: a removal that breaks off leaves no registry that looks whole
    Delete_Tree(HKEY_CURRENT_USER, Marker_Key);
    HKEY classes = nullptr;
    // Holds CLSID open through the loop. If it cannot be opened, the classes are passed over and
    // the other kinds are still removed.
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"CLSID", 0, KEY_ALL_ACCESS, &classes) == ERROR_SUCCESS) {
        for (int i = 0; i < Class_Count; ++i)
            Delete_Tree(classes, Class_Name(i));
        RegCloseKey(classes);
    }
    for (int i = 0; i < Class_Count; ++i)
        Delete_Tree(HKEY_CLASSES_ROOT, Class_Prog_Id(i));
    for (int i = 0; i < Interface_Count; ++i)
        Delete_Tree(HKEY_CLASSES_ROOT, L"Interface\\" + Interface_Name(i));
    for (int i = 0; i < Type_Library_Count; ++i)
        Delete_Tree(HKEY_CLASSES_ROOT, L"TypeLib\\" + Type_Library_Name(i));
    for (int i = 0; i < Extension_Count; ++i) {
        Delete_Tree(HKEY_CLASSES_ROOT, Extension_Name(i));
        // For the empty extensions this ProgID and the user's entry below do not exist, and the
        // deletions simply find nothing.
        Delete_Tree(HKEY_CLASSES_ROOT, Prog_Id(i));
        Delete_Tree(HKEY_CURRENT_USER, File_Exts + Extension_Name(i));
    }
    for (int i = 0; i < Uninstall_Count; ++i) {
        Delete_Tree(HKEY_LOCAL_MACHINE, Uninstall_Entry(i));
        if (i % 2 == 0)
            RemoveDirectoryW((Installer_Cache + Product_Code(i)).c_str());
    }
    for (int i = 0; i < Machine_Vendor_Count; ++i) {
        Delete_Tree(HKEY_LOCAL_MACHINE, Vendor(L"SOFTWARE\\", i));
        Delete_Tree(HKEY_LOCAL_MACHINE, Vendor(L"SOFTWARE\\Wow6432Node\\", i));
    }
    for (int i = 0; i < User_Vendor_Count; ++i)
        Delete_Tree(HKEY_CURRENT_USER, Vendor(L"Software\\", i));
    // These keys were made without subkeys, so the plain deletion is enough.
    for (int i = 0; i < Missing_App_Path_Count; ++i)
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, App_Path(i).c_str());
}
