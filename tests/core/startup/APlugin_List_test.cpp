/*
 * Tests how APlugin_List lists, switches off and removes Internet Explorer add-ons, working on the
 * real registry and on files in a scratch folder. A Plugins test plants keys under random ids,
 * lists them with Get_Plugins, finds its record by name and target, removes it through a copy and
 * then looks at what is left. The machine may have add-ons of its own, so counts are compared with
 * one another and not with fixed numbers. Later tests plant a server that leaves a marker file
 * once loaded, which shows whether regsvr32 reached it. The PluginUnregister tests check the
 * command text alone.
 */
#include <gtest/gtest.h>
#include "APlugin_List.h"
#include "RegistryFixture.h"
#include "Registry_Link.h"
#include "Stand_In_Protected_Folder.h"
#include "TestPaths.h"

#include <objbase.h>
#include <sddl.h>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {
// A random id keeps the planted keys apart from real add-ons and from those of other cases. The
// text with its braces is 38 characters and a NUL, so 64 is ample.
std::wstring New_Id()
{
    GUID guid;
    CoCreateGuid(&guid);
    wchar_t text[64] = {};
    StringFromGUID2(guid, text, 64);
    return text;
}

// Creates the key with any missing parents, or opens it if it is there. A null name writes the
// key's default value. The ASSERT leaves this helper and not the calling test, which goes on with
// the failure recorded.
void Put_Text(HKEY root, const std::wstring &path, const wchar_t *name, const std::wstring &text)
{
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                             nullptr));
    // The size is in bytes and counts the NUL, as REG_SZ asks: "abc" is stored as (3 + 1) * 2 = 8
    // bytes.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

void Put_Dword(HKEY root, const std::wstring &path, const wchar_t *name, DWORD value)
{
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                             nullptr));
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof(value));
    RegCloseKey(key);
}

// A key without values of its own, for the cases where the mere presence of a key is the point. An
// existing key is opened and keeps its contents.
void Make_Key(HKEY root, const std::wstring &path)
{
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                             nullptr));
    RegCloseKey(key);
}

// what a page does: a copy of the record it shows, removed by what it names
bool Remove_At(APlugin_List &plugins, int index)
{
    // Kind -1 is a filler that Get_Plugin overwrites. If the index is out of range, && stops
    // before Remove_Plugin, so the filler is not passed on.
    APluginDescr copy(L"", L"", -1);
    return plugins.Get_Plugin(index, copy) && plugins.Remove_Plugin(copy);
}

// The tests use the first three below HKEY_CURRENT_USER and the last two below HKEY_LOCAL_MACHINE,
// so planting toolbar buttons and bars takes the right to write machine keys.
const std::wstring Stats = APlugin_List::STATS_KEY;
const std::wstring Settings = APlugin_List::SETTINGS_KEY;
const std::wstring Menu_Ext = APlugin_List::MENU_EXT_KEY;
const std::wstring Extensions = APlugin_List::EXTENSIONS_KEY;
const std::wstring Explorer_Bars = APlugin_List::EXPLORER_BARS_KEY;

// Every key planted here, removed again in reverse order.
class Plugins : public testing::Test {
protected:
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        folder = TestPaths::Make_Scratch_Folder(L"plugins");
    }
    // Google Test runs this even when an ASSERT ended the test early, so planted keys do not pile
    // up.
    void TearDown() override
    {
        // The result is ignored on purpose of the tests: a noted key may already be gone because
        // the code under test removed it. Reverse order takes keys planted later, possibly inside
        // earlier ones, first.
        for (auto key = planted.rbegin(); key != planted.rend(); ++key)
            RegDeleteTreeW(key->first, key->second.c_str());
        TestPaths::Remove_Tree(folder);
        CoUninitialize();
    }
    // Notes a path for TearDown and creates nothing. Call it before the key is made, and also for
    // keys that the code under test will make, such as the settings key written when an add-on is
    // switched off.
    void Plant(HKEY root, const std::wstring &path) { planted.emplace_back(root, path); }

    // a class with an optional name and in-process server
    void Plant_Class(const std::wstring &id, const wchar_t *name, const wchar_t *server)
    {
        // HKEY_CLASSES_ROOT is a merged view of the machine's and the user's classes; a new class
        // made through it lands in the machine's part.
        std::wstring clsid = L"CLSID\\" + id;
        Plant(HKEY_CLASSES_ROOT, clsid);
        Make_Key(HKEY_CLASSES_ROOT, clsid);
        if (name)
            Put_Text(HKEY_CLASSES_ROOT, clsid, nullptr, name);
        // The subkey is made even without a server, so that a null server tests a missing value
        // and not a missing key.
        Make_Key(HKEY_CLASSES_ROOT, clsid + L"\\InprocServer32");
        if (server)
            Put_Text(HKEY_CLASSES_ROOT, clsid + L"\\InprocServer32", nullptr, server);
    }
    void Plant_Settings(const std::wstring &id, DWORD flags)
    {
        Plant(HKEY_CURRENT_USER, Settings + L"\\" + id);
        Put_Dword(HKEY_CURRENT_USER, Settings + L"\\" + id, L"Flags", flags);
    }

    // Root and path of each key to delete. Just the topmost key is needed, since TearDown deletes
    // whole trees.
    std::vector<std::pair<HKEY, std::wstring>> planted;
    std::wstring folder;
};

// Gives the first record whose name and target both match, or -1. The target is compared too
// because a machine may hold another add-on of the same name. The index holds until the list is
// filled again.
int Find(AList<APluginDescr *> &list, const std::wstring &name, const std::wstring &target)
{
    for (int i = 0; i < list.count; ++i)
        if (list.items[i]->name == name.c_str() && list.items[i]->target == target.c_str())
            return i;
    return -1;
}

// One planted entry and what the list should say about it. The kinds are 0 for helpers, 1 for menu
// entries, 2 for toolbar buttons and 3 for bars. An empty key means that an unlisted entry is
// looked for by its name.
struct Listing_Case {
    const char *what;
    bool listed;
    int kind;
    std::wstring name, target, key;
};
}

TEST_F(Plugins, EachSourceListsWhatItShouldAndLeavesOutTheRest)
{
    std::vector<Listing_Case> cases;

    // settings_flags below 0 plants no settings key at all, which differs from 0: that writes
    // Flags 0, a setting that leaves the add-on on. with_class false leaves an id in the
    // statistics that no class answers to.
    auto stats_entry = [&](const char *what, const wchar_t *name, const wchar_t *server, bool with_class,
                           int settings_flags, bool listed) {
        std::wstring id = New_Id();
        Plant(HKEY_CURRENT_USER, Stats + L"\\" + id);
        Make_Key(HKEY_CURRENT_USER, Stats + L"\\" + id);
        if (with_class)
            Plant_Class(id, name, server);
        if (settings_flags >= 0)
            Plant_Settings(id, static_cast<DWORD>(settings_flags));
        std::wstring dll = server ? server : L"";
        // A class without a name is expected as "<Unknown>", and the record's key is the class key
        // with its CLSID prefix, unlike the bare id of toolbar buttons and bars.
        cases.push_back({what, listed, 0, name ? name : L"<Unknown>", dll, L"CLSID\\" + id});
    };
    stats_entry("named class with a server", L"HK Helper", L"C:\\addons\\helper.dll", true, -1, true);
    stats_entry("class without a name", nullptr, L"C:\\addons\\noname.dll", true, -1, true);
    stats_entry("class without a server value", L"HK No Server", nullptr, true, -1, false);
    stats_entry("no class at all", L"HK No Class", L"C:\\addons\\noclass.dll", false, -1, false);
    stats_entry("switched on in the settings (Flags 0)", L"HK Flags Zero", L"C:\\addons\\zero.dll", true, 0, true);
    {
        // switched off under a subkey in other letter case
        std::wstring id = New_Id();
        Plant(HKEY_CURRENT_USER, Stats + L"\\" + id);
        Make_Key(HKEY_CURRENT_USER, Stats + L"\\" + id);
        Plant_Class(id, L"HK Switched Off", L"C:\\addons\\off.dll");
        // Registry key names ignore letter case, so a settings key spelled {ab...} must switch off
        // a helper listed as {AB...}. A comparison of the texts with case would miss it.
        std::wstring lower = id;
        for (wchar_t &c : lower)
            c = static_cast<wchar_t>(towlower(c));
        Plant_Settings(lower, 1);
        cases.push_back({"switched off, id in other case", false, 0, L"HK Switched Off", L"C:\\addons\\off.dll",
                         L"CLSID\\" + id});
    }

    // The key's own name is the entry's name here, so there is no id: the settings key is named
    // after the entry too, and the expected key text is empty.
    auto menu_entry = [&](const char *what, const std::wstring &name, const wchar_t *command, bool off,
                          bool listed) {
        Plant(HKEY_CURRENT_USER, Menu_Ext + L"\\" + name);
        Make_Key(HKEY_CURRENT_USER, Menu_Ext + L"\\" + name);
        if (command)
            Put_Text(HKEY_CURRENT_USER, Menu_Ext + L"\\" + name, nullptr, command);
        if (off)
            Plant_Settings(name, 1);
        cases.push_back({what, listed, 1, name, command ? command : L"", L""});
    };
    menu_entry("menu entry with a command", L"HK Menu " + New_Id(), L"res://C:\\addons\\menu.dll/201", false, true);
    menu_entry("menu entry without a command", L"HK Menu " + New_Id(), nullptr, false, false);
    menu_entry("menu entry switched off", L"HK Menu " + New_Id(), L"res://C:\\addons\\off.dll/1", true, false);

    // The name shown is MenuText, or ButtonText if MenuText is missing or empty. An entry needs
    // such a text and an Exec value to be listed. shown is the expected name, and is not used to
    // find an entry that should be left out.
    auto toolbar_entry = [&](const char *what, const wchar_t *menu_text, const wchar_t *button_text,
                             const wchar_t *exec, bool off, bool listed, const wchar_t *shown) {
        std::wstring id = New_Id();
        std::wstring path = Extensions + L"\\" + id;
        Plant(HKEY_LOCAL_MACHINE, path);
        Make_Key(HKEY_LOCAL_MACHINE, path);
        if (menu_text)
            Put_Text(HKEY_LOCAL_MACHINE, path, L"MenuText", menu_text);
        if (button_text)
            Put_Text(HKEY_LOCAL_MACHINE, path, L"ButtonText", button_text);
        if (exec)
            Put_Text(HKEY_LOCAL_MACHINE, path, L"Exec", exec);
        if (off)
            Plant_Settings(id, 1);
        cases.push_back({what, listed, 2, shown ? shown : L"", exec ? exec : L"", id});
    };
    toolbar_entry("menu text and exec", L"HK Menu Text", L"HK Button", L"C:\\tools\\one.exe", false, true,
                  L"HK Menu Text");
    toolbar_entry("empty menu text, button text", L"", L"HK Button Only", L"C:\\tools\\two.exe", false, true,
                  L"HK Button Only");
    toolbar_entry("missing menu text, button text", nullptr, L"HK Button Missing", L"C:\\tools\\three.exe", false,
                  true, L"HK Button Missing");
    toolbar_entry("neither text", nullptr, nullptr, L"C:\\tools\\four.exe", false, false, L"");
    toolbar_entry("no exec", L"HK No Exec", nullptr, nullptr, false, false, L"HK No Exec");
    toolbar_entry("switched off", L"HK Toolbar Off", nullptr, L"C:\\tools\\five.exe", true, false, L"HK Toolbar Off");

    // A bar keeps nothing but its id under the bars key; name and server come from its class. So
    // each bar is planted together with a class.
    auto bar_entry = [&](const char *what, const wchar_t *name, const wchar_t *server, bool listed) {
        std::wstring id = New_Id();
        Plant(HKEY_LOCAL_MACHINE, Explorer_Bars + L"\\" + id);
        Make_Key(HKEY_LOCAL_MACHINE, Explorer_Bars + L"\\" + id);
        Plant_Class(id, name, server);
        cases.push_back({what, listed, 3, name ? name : L"<Unknown>", server ? server : L"", id});
    };
    bar_entry("bar with a named class", L"HK Bar", L"C:\\addons\\bar.dll", true);
    bar_entry("bar whose class has no name", nullptr, L"C:\\addons\\bar2.dll", true);
    bar_entry("bar whose class has no server", L"HK Bar No Server", nullptr, false);

    APlugin_List plugins;
    // Filled after all cases are planted, so one listing serves them all and the order between
    // kinds can be checked as well.
    AList<APluginDescr *> &list = plugins.Get_Plugins();
    int last_index = -1, last_kind = -1;
    for (const Listing_Case &c : cases) {
        SCOPED_TRACE(c.what);
        int index = Find(list, c.name, c.target);
        if (!c.listed) {
            // an unlisted entry must not appear under any name
            bool seen = false;
            // Looks by key where there is one, because an entry wrongly listed could bear another
            // name, such as "<Unknown>" for one without texts. Find would miss it, as it asks for
            // the expected name. A menu entry has just its name to go by.
            for (int i = 0; i < list.count; ++i)
                if (list.items[i]->kind == c.kind && (c.key.empty() ? list.items[i]->name == c.name.c_str()
                                                                    : list.items[i]->key == c.key.c_str()))
                    seen = true;
            EXPECT_FALSE(seen);
            continue;
        }
        // Fatal, since the next line would read items[-1].
        ASSERT_GE(index, 0);
        const APluginDescr &found = *list.items[index];
        EXPECT_EQ(c.kind, found.kind);
        EXPECT_STREQ(c.name.c_str(), found.Get_Name().c_str());
        EXPECT_STREQ(c.target.c_str(), found.Get_Type().c_str());
        EXPECT_STREQ(c.key.c_str(), found.Get_Key().c_str());
        // the sources follow one another in kind order
        if (c.kind != last_kind) {
            // At the first listed case of a kind, its record must come after that of the case
            // before it. Inside a kind no order is asked for. last_index starts at -1, so index 0
            // is allowed for the first case.
            EXPECT_GT(index, last_index);
            last_kind = c.kind;
        }
        last_index = index;
    }
}

TEST_F(Plugins, RefillingFreesTheOldRecordsAndStartsAfresh)
{
    std::wstring name = L"HK Menu " + New_Id();
    Plant(HKEY_CURRENT_USER, Menu_Ext + L"\\" + name);
    Put_Text(HKEY_CURRENT_USER, Menu_Ext + L"\\" + name, nullptr, L"res://x.dll/1");
    APlugin_List plugins;
    // Counts whatever the machine has plus the one planted entry. Appending instead of starting
    // afresh would give twice this number on the second call.
    int first = plugins.Get_Plugins().count;
    EXPECT_EQ(first, plugins.Get_Plugins().count);
    EXPECT_EQ(first, plugins.Get_Count());
    RegDeleteTreeW(HKEY_CURRENT_USER, (Menu_Ext + L"\\" + name).c_str());
    // One key fewer gives one record fewer, which shows that the list is read from the registry
    // again and not kept from the first call.
    EXPECT_EQ(first - 1, plugins.Get_Plugins().count);
}

TEST_F(Plugins, RemovingKeyedKindsDeletesTheirKeyOnly)
{
    std::wstring menu = L"HK Menu " + New_Id();
    Plant(HKEY_CURRENT_USER, Menu_Ext + L"\\" + menu);
    Put_Text(HKEY_CURRENT_USER, Menu_Ext + L"\\" + menu, nullptr, L"res://x.dll/1");
    // A subkey, so that removal has to take the whole tree: RegDeleteKeyW refuses a key that still
    // has subkeys.
    Make_Key(HKEY_CURRENT_USER, Menu_Ext + L"\\" + menu + L"\\Deeper");

    std::wstring toolbar = New_Id();
    Plant(HKEY_LOCAL_MACHINE, Extensions + L"\\" + toolbar);
    Put_Text(HKEY_LOCAL_MACHINE, Extensions + L"\\" + toolbar, L"MenuText", L"HK Toolbar Remove");
    Put_Text(HKEY_LOCAL_MACHINE, Extensions + L"\\" + toolbar, L"Exec", L"C:\\tools\\remove.exe");

    std::wstring bar = New_Id();
    Plant(HKEY_LOCAL_MACHINE, Explorer_Bars + L"\\" + bar);
    Make_Key(HKEY_LOCAL_MACHINE, Explorer_Bars + L"\\" + bar);
    Plant_Class(bar, L"HK Bar Remove", L"C:\\addons\\barremove.dll");

    APlugin_List plugins;
    AList<APluginDescr *> &list = plugins.Get_Plugins();
    int count = list.count;
    // All indexes are found before the first removal. They stay right through the loop because
    // Remove_Plugin leaves the list's records in place until the next Get_Plugins.
    struct {
        int index;
        HKEY root;
        std::wstring key;
    } removals[] = {
        {Find(list, menu, L"res://x.dll/1"), HKEY_CURRENT_USER, Menu_Ext + L"\\" + menu},
        {Find(list, L"HK Toolbar Remove", L"C:\\tools\\remove.exe"), HKEY_LOCAL_MACHINE, Extensions + L"\\" + toolbar},
        {Find(list, L"HK Bar Remove", L"C:\\addons\\barremove.dll"), HKEY_LOCAL_MACHINE, Explorer_Bars + L"\\" + bar},
    };
    for (auto &removal : removals) {
        SCOPED_TRACE(testing::Message() << "index " << removal.index);
        ASSERT_GE(removal.index, 0);
        // Without this check a wrong path in the table would make the later "key is gone" pass for
        // nothing.
        ASSERT_TRUE(RegistryFixture::Key_Exists(removal.root, removal.key));
        EXPECT_TRUE(Remove_At(plugins, removal.index));
        EXPECT_FALSE(RegistryFixture::Key_Exists(removal.root, removal.key));
    }
    // the list keeps its records, and the bar's class is not the bar's to delete
    EXPECT_EQ(count, plugins.Get_Count());
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CLASSES_ROOT, L"CLSID\\" + bar));
    // The parents are shared with other add-ons, so a removal that climbed one key too high would
    // show here.
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Menu_Ext));
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, Extensions));
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, Explorer_Bars));
}

TEST_F(Plugins, RemovingAHelperSwitchesItOffUnregistersItAndDeletesItsKeys)
{
    // not a real server: regsvr32 fails to load it and ends
    std::wstring dll = folder + L"\\hk fixture helper.dll";
    // The file has to exist and the target has a space in it, so the quoting of the path is
    // exercised on the way to regsvr32.
    ASSERT_TRUE(TestPaths::Write_File(dll, "not a library"));
    std::wstring id = New_Id();
    Plant(HKEY_CURRENT_USER, Stats + L"\\" + id);
    // The id's key has a subkey, which has to go with it.
    Make_Key(HKEY_CURRENT_USER, Stats + L"\\" + id + L"\\iexplore");
    Plant_Class(id, L"HK Removable Helper", dll.c_str());
    // The settings key does not exist yet; removal creates it, and it is noted here so that
    // TearDown clears it away.
    Plant(HKEY_CURRENT_USER, Settings + L"\\" + id);

    APlugin_List plugins;
    int index = Find(plugins.Get_Plugins(), L"HK Removable Helper", dll);
    ASSERT_GE(index, 0);
    EXPECT_TRUE(Remove_At(plugins, index));

    HKEY key;
    // The key must be there after the removal: it is what keeps the add-on off should it be
    // registered again.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, (Settings + L"\\" + id).c_str(), 0, KEY_READ, &key));
    DWORD flags = 0, size = sizeof(flags), type = 0;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, L"Flags", nullptr, &type, reinterpret_cast<BYTE *>(&flags), &size));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
    EXPECT_EQ(1u, flags);
    wchar_t version[8] = {};
    // RegQueryValueExW takes the buffer's size in and gives the data's size back, so size has to
    // be set anew: 16 bytes go in, 4 come out.
    size = sizeof(version);
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, L"Version", nullptr, &type, reinterpret_cast<BYTE *>(version), &size));
    RegCloseKey(key);
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    EXPECT_EQ(4u, size); // "*" and its NUL
    EXPECT_STREQ(L"*", version);

    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CLASSES_ROOT, L"CLSID\\" + id));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Stats + L"\\" + id));
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Stats));
    // The DLL itself stays on disk with the same contents; removal is about registry keys.
    EXPECT_TRUE(TestPaths::Read_File(dll) == "not a library");
    EXPECT_TRUE(APlugin_List::Is_Addon_Disabled(id.c_str()));
}

// A helper whose server lies in the Windows folder is switched off, but its class and its id key
// stay. Remove_Plugin answers false because the add-on was not removed, even though the switch was
// written.
TEST_F(Plugins, AHelperInTheWindowsFolderIsOnlySwitchedOff)
{
    wchar_t windows[MAX_PATH] = {};
    GetSystemWindowsDirectoryW(windows, MAX_PATH);
    std::wstring id = New_Id();
    // The file is not created, as the path alone decides here. The id in its name keeps it from
    // matching a real system file.
    std::wstring dll = std::wstring(windows) + L"\\system32\\hk-fixture-" + id + L".dll";
    Plant(HKEY_CURRENT_USER, Stats + L"\\" + id);
    Make_Key(HKEY_CURRENT_USER, Stats + L"\\" + id);
    Plant_Class(id, L"HK System Helper", dll.c_str());
    Plant(HKEY_CURRENT_USER, Settings + L"\\" + id);

    APlugin_List plugins;
    int index = Find(plugins.Get_Plugins(), L"HK System Helper", dll);
    ASSERT_GE(index, 0);
    EXPECT_FALSE(Remove_At(plugins, index));
    EXPECT_TRUE(APlugin_List::Is_Addon_Disabled(id.c_str()));
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CLASSES_ROOT, L"CLSID\\" + id));
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Stats + L"\\" + id));
    // The keys are still there, but a fresh listing leaves the helper out because its Flags value
    // is now 1.
    EXPECT_EQ(-1, Find(plugins.Get_Plugins(), L"HK System Helper", dll));
}

TEST_F(Plugins, ARecordOfNoKnownKindRemovesNothing)
{
    APlugin_List plugins;
    int count = plugins.Get_Plugins().count;
    // A kind that matches no source must end in false without touching a key.
    EXPECT_FALSE(plugins.Remove_Plugin(APluginDescr(L"x", L"y", -1)));
    // With nothing after "CLSID\\" the key text names the parent of all classes; deleting by it
    // would take every class on the machine, so an empty id has to be refused.
    EXPECT_FALSE(plugins.Remove_Plugin(APluginDescr(L"x", L"y", AString(L"CLSID\\"), APluginDescr::KIND_BROWSER_HELPER)));
    EXPECT_EQ(count, plugins.Get_Plugins().count);
    APluginDescr copy(L"", L"", -1);
    // count is one past the last valid index, so this is the nearest index that must fail.
    EXPECT_FALSE(plugins.Get_Plugin(count, copy));
}

TEST_F(Plugins, SwitchingOffWritesTheSettingsAndNeedsAClassKey)
{
    std::wstring id = New_Id();
    // Noted for TearDown, as Set_Addon_Disabled creates the key.
    Plant(HKEY_CURRENT_USER, Settings + L"\\" + id);
    // No settings key at all means the add-on is on.
    EXPECT_FALSE(APlugin_List::Is_Addon_Disabled(id.c_str()));
    EXPECT_TRUE(APlugin_List::Set_Addon_Disabled((L"CLSID\\" + id).c_str()));
    EXPECT_TRUE(APlugin_List::Is_Addon_Disabled(id.c_str()));
    // Set by hand to show that the value is read each time and that the presence of the key alone
    // does not switch an add-on off.
    Put_Dword(HKEY_CURRENT_USER, Settings + L"\\" + id, L"Flags", 0);
    EXPECT_FALSE(APlugin_List::Is_Addon_Disabled(id.c_str()));
    // a key text without an id would name the settings key itself
    EXPECT_FALSE(APlugin_List::Set_Addon_Disabled(L"CLSID\\"));
    EXPECT_FALSE(APlugin_List::Is_Addon_Disabled(L""));
}

// The add-on's settings key, or the settings key on the way to it, a link into another key:
// the switch writes nothing there and says it failed.
TEST_F(Plugins, SwitchingOffNeverWritesThroughALinkInItsKeysPlaceOrOnTheWay)
{
    const std::wstring id = New_Id();
    const std::wstring victim = L"Software\\HkAddonSettingsVictim";
    // link is the key replaced by a link, target_key the place where a write to the add-on's
    // settings would then land. With the link at the add-on's own key that is the victim itself;
    // with the link at the settings key, Settings\id leads to victim\id.
    struct Case {
        std::wstring link;
        std::wstring target_key;
    } cases[] = {{Settings + L"\\" + id, victim}, {Settings, victim + L"\\" + id}};
    Plant(HKEY_CURRENT_USER, Settings + L"\\HkAside");
    // Creating this subkey also creates the settings key where it is missing, so there is
    // something at that place before the first round.
    Make_Key(HKEY_CURRENT_USER, Settings + L"\\HkAside");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.link.begin(), c.link.end()));
        // Declared before the link is planted and in scope to the end of the round, so it goes
        // after Registry_Link::Remove has taken the link away.
        Registry_Link::Key_Aside aside(c.link);
        Make_Key(HKEY_CURRENT_USER, c.target_key);
        ASSERT_TRUE(Registry_Link::Plant(c.link, victim));
        HKEY key = nullptr;
        // Proves that the link is followed by a plain open. If it led nowhere, the checks below
        // would pass without testing anything.
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, (Settings + L"\\" + id).c_str(), 0, KEY_READ, &key))
            << "the link does not lead";
        RegCloseKey(key);

        EXPECT_FALSE(APlugin_List::Set_Addon_Disabled((L"CLSID\\" + id).c_str()));
        // Asks for any type, so Flags written through the link in whatever form would be found.
        // Success here means failure of the test.
        EXPECT_NE(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, c.target_key.c_str(), L"Flags", RRF_RT_ANY, nullptr,
                                              nullptr, nullptr))
            << "written through the link";
        // The link goes first, and the victim after it, so that no link is left pointing at a
        // deleted key.
        Registry_Link::Remove(c.link);
        RegDeleteTreeW(HKEY_CURRENT_USER, victim.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, victim.c_str());
    }
}

// "Flags" switches an add-on off only as the 4-byte DWORD 1; four bytes of another type, or a
// DWORD of another size, count as no setting.
TEST_F(Plugins, FlagsOfTheWrongTypeOrSizeAreNoSetting)
{
    // Read as little-endian, the first 2, 4 or 8 bytes all make the number 1. The rows therefore
    // differ in type and size alone, and a reader that ignored either would report the add-on as
    // off.
    const BYTE one[] = {1, 0, 0, 0, 0, 0, 0, 0};
    const struct {
        DWORD type;
        DWORD size;
        bool disabled;
    } rows[] = {
        {REG_DWORD, 4, true}, {REG_SZ, 4, false},    {REG_BINARY, 4, false}, {REG_EXPAND_SZ, 4, false},
        {REG_DWORD, 2, false}, {REG_DWORD, 8, false}, {REG_QWORD, 8, false},  {REG_NONE, 4, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "type " << row.type << ", " << row.size << " bytes");
        std::wstring id = New_Id();
        Plant(HKEY_CURRENT_USER, Settings + L"\\" + id);
        Make_Key(HKEY_CURRENT_USER, Settings + L"\\" + id);
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, (Settings + L"\\" + id).c_str(), 0, KEY_SET_VALUE,
                                               &key));
        // The registry stores the type and size as given, without checking that they fit, which is
        // how a REG_DWORD of 2 or 8 bytes can come about.
        RegSetValueExW(key, L"Flags", 0, row.type, one, row.size);
        RegCloseKey(key);
        EXPECT_EQ(row.disabled, APlugin_List::Is_Addon_Disabled(id.c_str()));
    }
}

// Unregister_Command turns a server text from the registry into a regsvr32 command, or refuses it.
// The folders are passed in, so the expected texts do not depend on the machine, and nothing is
// run.
TEST(PluginUnregister, RunsTheSystemFoldersRegsvr32OnQuotedLocalPathsOutsideWindowsOnly)
{
    const std::wstring windows = L"C:\\windows", system = L"C:\\windows\\system32";
    // Quotes and outer spaces are taken off and the path is put in quotes again. Dots are resolved
    // before the Windows folder is compared: C:\addons\..\other\x.dll becomes C:\other\x.dll and
    // passes, while C:\addons\..\windows\x.dll becomes C:\windows\x.dll and is refused. Network,
    // device and relative paths, a stray quote and an unset variable are refused as well.
    struct {
        const wchar_t *target;
        const wchar_t *parameters; // null: refused
    } cases[] = {
        {L"C:\\addons\\x.dll", L"/u /s \"C:\\addons\\x.dll\""},
        {L"\"C:\\addons\\with space.dll\"", L"/u /s \"C:\\addons\\with space.dll\""},
        {L"  C:\\addons\\x.dll ", L"/u /s \"C:\\addons\\x.dll\""},
        {L"C:\\addons\\..\\other\\x.dll", L"/u /s \"C:\\other\\x.dll\""},
        {L"\\\\server\\share\\x.dll", nullptr},
        {L"\\\\localhost\\C$\\windows\\system32\\x.dll", nullptr},
        {L"C:\\windows\\system32\\shdocvw.dll", nullptr},
        {L"c:\\WINDOWS\\System32\\ieframe.dll", nullptr},
        {L"%SystemRoot%\\system32\\x.dll", nullptr},
        {L"C:\\addons\\..\\windows\\x.dll", nullptr},
        {L"\\\\?\\C:\\windows\\x.dll", nullptr},
        {L"shdocvw.dll", nullptr},
        {L"addons\\x.dll", nullptr},
        {L"\\addons\\x.dll", nullptr},
        {L"C:\\a\\x.dll\" & calc.exe & \"", nullptr},
        {L"%HK_NOT_SET_ANYWHERE%\\x.dll", nullptr},
        {L"", nullptr},
        {L"   ", nullptr},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "target [" << std::string(c.target, c.target + wcslen(c.target)) << "]");
        // The filler shows whether both outputs were really written on success. For a refused
        // target the outputs are not checked.
        std::wstring program = L"untouched", parameters = L"untouched";
        bool runs = APlugin_List::Unregister_Command(c.target, windows, system, program, parameters);
        EXPECT_EQ(c.parameters != nullptr, runs);
        if (c.parameters) {
            EXPECT_EQ(L"C:\\windows\\system32\\regsvr32.exe", program);
            EXPECT_EQ(std::wstring(c.parameters), parameters);
        }
    }
}

// A 32-bit program sees %ProgramFiles% as the x86 folder, so a server registered in the 32-bit
// view must be expanded that way, even though this process would expand it to the native folder.
TEST(PluginUnregister, AServerOfThe32BitViewIsLookedForWhereA32BitProgramFindsIt)
{
    const std::wstring windows = L"C:\\windows", system = L"C:\\windows\\system32";
    auto expanded = [](const wchar_t *text) {
        wchar_t buffer[MAX_PATH];
        ExpandEnvironmentStringsW(text, buffer, MAX_PATH);
        return std::wstring(buffer);
    };
    const std::wstring x86 = expanded(L"%ProgramFiles(x86)%"), common_x86 = expanded(L"%CommonProgramFiles(x86)%");
    const std::wstring native = expanded(L"%ProgramFiles%");
    // If both names led to one folder, the rows with and without view_32_bit would expect the same
    // text and prove nothing.
    ASSERT_NE(x86, native);
    // The same target, %ProgramFiles%\Hk Co\x.dll, stands here with both values of view_32_bit and
    // must give two different files. The lower-case row is there because variable names ignore
    // letter case, and %ProgramFiles(x86)% already names the right folder and must not be changed
    // twice.
    struct {
        const wchar_t *target;
        bool view_32_bit;
        std::wstring file;
    } cases[] = {
        {L"%ProgramFiles%\\Hk Co\\x.dll", true, x86 + L"\\Hk Co\\x.dll"},
        {L"\"%programfiles%\\Hk Co\\x.dll\"", true, x86 + L"\\Hk Co\\x.dll"},
        {L"%CommonProgramFiles%\\Hk\\x.dll", true, common_x86 + L"\\Hk\\x.dll"},
        {L"%ProgramFiles(x86)%\\Hk Co\\x.dll", true, x86 + L"\\Hk Co\\x.dll"},
        {L"%ProgramFiles%\\Hk Co\\x.dll", false, native + L"\\Hk Co\\x.dll"},
        // a written-out path means the same to every program
        {L"C:\\addons\\x.dll", true, L"C:\\addons\\x.dll"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "target [" << std::string(c.target, c.target + wcslen(c.target)) << "]");
        std::wstring program, parameters;
        ASSERT_TRUE(APlugin_List::Unregister_Command(c.target, windows, system, program, parameters, c.view_32_bit));
        EXPECT_EQ(L"/u /s \"" + c.file + L"\"", parameters);
    }
}

// Remove_Plugin goes by what the record names and not by its place in the list. This matters
// because Get_Plugins on another thread rebuilds the list while removals run, and an index could
// then mean a different add-on.
TEST_F(Plugins, RemovalByTheRecordHitsOnlyThatAddOnWhileAnotherThreadRefills)
{
    std::vector<std::wstring> names;
    for (int i = 0; i < 8; ++i) {
        names.push_back(L"HK Menu " + New_Id());
        Plant(HKEY_CURRENT_USER, Menu_Ext + L"\\" + names.back());
        Put_Text(HKEY_CURRENT_USER, Menu_Ext + L"\\" + names.back(), nullptr, L"res://x.dll/1");
    }
    std::wstring kept = L"HK Kept " + New_Id();
    Plant(HKEY_CURRENT_USER, Menu_Ext + L"\\" + kept);
    Put_Text(HKEY_CURRENT_USER, Menu_Ext + L"\\" + kept, nullptr, L"res://x.dll/2");
    APlugin_List plugins;
    plugins.Get_Plugins();
    // Copies and not pointers: each refill frees the records that the list held before.
    std::vector<APluginDescr> chosen;
    for (int i = 0; i < plugins.Get_Count(); ++i) {
        APluginDescr copy(L"", L"", -1);
        if (plugins.Get_Plugin(i, copy) && copy.kind == APluginDescr::KIND_MENU_EXTENSION
            && wcsncmp(copy.name.c_str(), L"HK Menu ", 8) == 0)
            chosen.push_back(copy);
    }
    // Exactly the eight planted entries must be chosen. A leftover with the same "HK Menu "
    // beginning would make the count differ and stop the test before it removes anything.
    ASSERT_EQ(names.size(), chosen.size());
    std::thread remover([&] {
        for (const APluginDescr &plugin : chosen)
            EXPECT_TRUE(plugins.Remove_Plugin(plugin));
    });
    // Ten refills while the other thread removes eight add-ons, so that the two overlap. The list
    // they return is not read here, as its length depends on timing.
    for (int round = 0; round < 10; ++round)
        plugins.Get_Plugins();
    // Joined before the keys are checked, since until then removals may still be under way; a
    // std::thread destroyed unjoined would also end the program.
    remover.join();
    for (const std::wstring &name : names)
        EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Menu_Ext + L"\\" + name));
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Menu_Ext + L"\\" + kept));
}

TEST_F(Plugins, AddOnsOfThe32BitViewAreListedAndRemovedThere)
{
    // 32-bit Internet Explorer's helper and toolbar button live under Wow6432Node
    std::wstring dll = folder + L"\\hk helper32.dll";
    ASSERT_TRUE(TestPaths::Write_File(dll, "not a library"));
    std::wstring id = New_Id();
    Plant(HKEY_CURRENT_USER, Stats + L"\\" + id);
    Make_Key(HKEY_CURRENT_USER, Stats + L"\\" + id);
    // The class is planted in the 32-bit view alone, so the helper can be listed only if the
    // search goes on there after the native view has nothing for the id.
    std::wstring class_key = L"Wow6432Node\\CLSID\\" + id;
    Plant(HKEY_CLASSES_ROOT, class_key);
    Put_Text(HKEY_CLASSES_ROOT, class_key, nullptr, L"HK Helper 32");
    Put_Text(HKEY_CLASSES_ROOT, class_key + L"\\InprocServer32", nullptr, dll.c_str());
    Plant(HKEY_CURRENT_USER, Settings + L"\\" + id);
    std::wstring button = New_Id();
    std::wstring extensions32 = L"SOFTWARE\\Wow6432Node\\Microsoft\\Internet Explorer\\Extensions\\" + button;
    Plant(HKEY_LOCAL_MACHINE, extensions32);
    Put_Text(HKEY_LOCAL_MACHINE, extensions32, L"ButtonText", L"HK Button 32");
    Put_Text(HKEY_LOCAL_MACHINE, extensions32, L"Exec", L"C:\\tools\\button32.exe");

    APlugin_List plugins;
    AList<APluginDescr *> &list = plugins.Get_Plugins();
    int helper = Find(list, L"HK Helper 32", dll), toolbar = Find(list, L"HK Button 32", L"C:\\tools\\button32.exe");
    ASSERT_GE(helper, 0);
    ASSERT_GE(toolbar, 0);
    // Copies carry the view along with the key, so Remove_Plugin knows which of the two registry
    // views to delete from. They also stay valid whichever of the two is removed first.
    APluginDescr helper_copy(L"", L"", -1), toolbar_copy(L"", L"", -1);
    ASSERT_TRUE(plugins.Get_Plugin(helper, helper_copy));
    ASSERT_TRUE(plugins.Get_Plugin(toolbar, toolbar_copy));
    EXPECT_TRUE(helper_copy.Is_32_Bit_View());
    EXPECT_TRUE(toolbar_copy.Is_32_Bit_View());

    EXPECT_TRUE(plugins.Remove_Plugin(toolbar_copy));
    // Looked up by the full Wow6432Node path. A removal that went to the native view would leave
    // this key standing.
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, extensions32));
    EXPECT_TRUE(plugins.Remove_Plugin(helper_copy));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CLASSES_ROOT, class_key));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Stats + L"\\" + id));
}

namespace {
// A copy of the marker server in the test's folder: "<copy>.loaded" appears once anything
// loads it.
std::wstring Marker_Server(const std::wstring &folder, const wchar_t *name)
{
    std::wstring copy = folder + L"\\" + name;
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. An existing copy
    // is overwritten.
    EXPECT_TRUE(CopyFileW((TestPaths::Executable_Folder() + L"\\load_marker_server.dll").c_str(), copy.c_str(),
                          FALSE));
    return copy;
}

// The marker stays once it has appeared, so each case needs a server name of its own; the tests
// put the id in the name or use a new folder.
bool Was_Loaded(const std::wstring &server)
{
    return GetFileAttributesW((server + L".loaded").c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The owner and access list of the SDDL text given to a key of the machine's
bool Set_Key_Security(const std::wstring &path, const std::wstring &sddl)
{
    HKEY key = nullptr;
    // Asks for the 64-bit view whatever the bitness of the test, and for the rights to change the
    // access list and the owner, which an ordinary user lacks on machine keys.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, WRITE_DAC | WRITE_OWNER | KEY_WOW64_64KEY, &key) !=
        ERROR_SUCCESS)
        return false;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // Stays an error if the SDDL text cannot be converted, so a typing mistake in a case gives
    // false and not a key with its old access list.
    LONG result = ERROR_INVALID_PARAMETER;
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
        result = RegSetKeySecurity(key, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, descriptor);
        LocalFree(descriptor);
    }
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

// The same path text twice: the first is used below HKEY_CURRENT_USER, the second below
// HKEY_LOCAL_MACHINE.
const std::wstring User_Classes = L"Software\\Classes\\CLSID\\";
const std::wstring Machine_Classes = L"Software\\Classes\\CLSID\\";
}

// A class registered by the user wins over the machine's in HKEY_CLASSES_ROOT, and its server is
// the user's own choice of file. Such a helper loses its keys without regsvr32 loading anything;
// just a machine class is unregistered by its server.
TEST_F(Plugins, AHelperRegisteredForTheUserIsRemovedWithoutLoadingItsServer)
{
    // where it sits in the list, who registered its class, and what removing it must load
    struct Case {
        const char *what;
        bool machine, user;
        bool user_server_loaded, machine_server_loaded;
        bool machine_class_left;
    } cases[] = {
        {"machine class: unregistered by its server", true, false, false, true, false},
        {"user class: its keys only", false, true, false, false, false},
        {"user class over a machine one: the user's keys only", true, true, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring id = New_Id();
        // Both files are made in each case, whether registered or not, so that the absence of a
        // marker means "not loaded" and not "no such file".
        std::wstring user_server = Marker_Server(folder, (L"user " + id + L".dll").c_str());
        std::wstring machine_server = Marker_Server(folder, (L"machine " + id + L".dll").c_str());
        Plant(HKEY_CURRENT_USER, Stats + L"\\" + id);
        Make_Key(HKEY_CURRENT_USER, Stats + L"\\" + id);
        Plant(HKEY_CURRENT_USER, Settings + L"\\" + id);
        if (c.machine) {
            Plant(HKEY_LOCAL_MACHINE, Machine_Classes + id);
            Put_Text(HKEY_LOCAL_MACHINE, Machine_Classes + id, nullptr, L"HK Machine Helper");
            Put_Text(HKEY_LOCAL_MACHINE, Machine_Classes + id + L"\\InprocServer32", nullptr, machine_server);
        }
        if (c.user) {
            Plant(HKEY_CURRENT_USER, User_Classes + id);
            Put_Text(HKEY_CURRENT_USER, User_Classes + id, nullptr, L"HK User Helper");
            Put_Text(HKEY_CURRENT_USER, User_Classes + id + L"\\InprocServer32", nullptr, user_server);
        }

        APlugin_List plugins;
        // The listed target tells which class the list read: with both present it must be the
        // user's.
        const std::wstring listed = c.user ? user_server : machine_server;
        int index = Find(plugins.Get_Plugins(), c.user ? L"HK User Helper" : L"HK Machine Helper", listed);
        ASSERT_GE(index, 0);
        EXPECT_TRUE(Remove_At(plugins, index));
        EXPECT_EQ(c.user_server_loaded, Was_Loaded(user_server));
        EXPECT_EQ(c.machine_server_loaded, Was_Loaded(machine_server));
        EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, User_Classes + id));
        EXPECT_EQ(c.machine_class_left, RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, Machine_Classes + id));
        EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Stats + L"\\" + id));
        EXPECT_TRUE(APlugin_List::Is_Addon_Disabled(id.c_str()));
    }
}

// The record shows one server and the registry names another by the time of removal. Loading
// either would be something the user did not agree to, so removal must stop before its first step:
// false, no marker, keys kept, and not even switched off.
TEST_F(Plugins, AHelperWhoseMachineServerChangedSinceTheListingIsLeftAlone)
{
    std::wstring id = New_Id();
    std::wstring listed = Marker_Server(folder, L"listed.dll");
    std::wstring other = Marker_Server(folder, L"other.dll");
    Plant(HKEY_CURRENT_USER, Stats + L"\\" + id);
    Make_Key(HKEY_CURRENT_USER, Stats + L"\\" + id);
    Plant(HKEY_CURRENT_USER, Settings + L"\\" + id);
    Plant(HKEY_LOCAL_MACHINE, Machine_Classes + id);
    Put_Text(HKEY_LOCAL_MACHINE, Machine_Classes + id, nullptr, L"HK Changed Helper");
    Put_Text(HKEY_LOCAL_MACHINE, Machine_Classes + id + L"\\InprocServer32", nullptr, listed);

    APlugin_List plugins;
    int index = Find(plugins.Get_Plugins(), L"HK Changed Helper", listed);
    ASSERT_GE(index, 0);
    // Changed between listing and removal; the record inside plugins still holds the old path.
    Put_Text(HKEY_LOCAL_MACHINE, Machine_Classes + id + L"\\InprocServer32", nullptr, other);
    EXPECT_FALSE(Remove_At(plugins, index));
    EXPECT_FALSE(Was_Loaded(listed));
    EXPECT_FALSE(Was_Loaded(other));
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, Machine_Classes + id));
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Stats + L"\\" + id));
    EXPECT_FALSE(APlugin_List::Is_Addon_Disabled(id.c_str()));
}

// Wine keeps no access lists: the stand-in gives the server, its folder and the folders above
// it the descriptors Windows would show. regsvr32 runs with administrator rights and loads
// the server and what lies beside it, so only a server that the administrators alone can
// change is loaded; any other loses its keys and stays where it is.
TEST_F(Plugins, AMachineHelperWhoseServerUsersCanChangeLosesItsKeysUnloaded)
{
    // SDDL: the owner is the administrators group (BA), with full access for the system (SY) and
    // that group, and a lesser mask for users (BU).
    const std::wstring admin = L"O:BAD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)";
    // a drive's root: users may add folders of their own, nothing more
    const std::wstring root_like = L"O:SYD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x4;;;AU)(A;OICIIO;GA;;;CO)(A;;0x1200a9;;;BU)";
    // file is the access list of the server, folder that of the folder it lies in, above that of
    // the folders higher up. Each refused row spoils one of the three and keeps the others as in
    // the first row, so it shows which check stopped the load.
    struct Case {
        const char *what;
        std::wstring file, folder, above;
        bool loaded;
    } cases[] = {
        {"written by administrators alone", admin, admin, root_like, true},
        {"users may write the file", L"O:BAD:(A;;FA;;;BA)(A;;0x12019f;;;BU)", admin, root_like, false},
        {"the file is a user's own", L"O:S-1-5-21-1-2-3-1001D:(A;;FA;;;BA)", admin, root_like, false},
        {"users may add a file beside it", admin, L"O:BAD:(A;;FA;;;BA)(A;;0x2;;;BU)", root_like, false},
        {"a folder above lets users remove what it holds", admin, admin, L"O:BAD:(A;;FA;;;BA)(A;;0x40;;;BU)", false},
        {"a folder above without an access list", admin, admin, L"O:BA", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each round, so descriptors set for one server do not carry over to the
        // next.
        Stand_In_Protected_Folder lists;
        std::wstring id = New_Id();
        std::wstring server = Marker_Server(folder, (L"machine " + id + L".dll").c_str());
        lists.Set_Path_Descriptors(server, c.file, c.folder, c.above, root_like);
        Plant(HKEY_CURRENT_USER, Stats + L"\\" + id);
        Make_Key(HKEY_CURRENT_USER, Stats + L"\\" + id);
        Plant(HKEY_CURRENT_USER, Settings + L"\\" + id);
        Plant(HKEY_LOCAL_MACHINE, Machine_Classes + id);
        Put_Text(HKEY_LOCAL_MACHINE, Machine_Classes + id, nullptr, L"HK Machine Helper");
        Put_Text(HKEY_LOCAL_MACHINE, Machine_Classes + id + L"\\InprocServer32", nullptr, server);

        APlugin_List plugins;
        int index = Find(plugins.Get_Plugins(), L"HK Machine Helper", server);
        ASSERT_GE(index, 0);
        // Set after the listing and cleared right after the removal. lists is a local, so the
        // pointer must not stay behind when the round ends; the result is saved first, as an
        // ASSERT in between would leave the test with the pointer still set.
        APlugin_List::Set_Access_Lists(&lists);
        const bool removed = Remove_At(plugins, index);
        APlugin_List::Set_Access_Lists(nullptr);
        // Removal counts as done even when the server was not loaded: losing the keys is enough.
        EXPECT_TRUE(removed);
        EXPECT_EQ(c.loaded, Was_Loaded(server));
        // The file stays in both outcomes, also when its server was loaded to unregister it.
        EXPECT_TRUE(GetFileAttributesW(server.c_str()) != INVALID_FILE_ATTRIBUTES);
        EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, Machine_Classes + id));
        EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Stats + L"\\" + id));
        EXPECT_TRUE(APlugin_List::Is_Addon_Disabled(id.c_str()));
    }
}

// The key naming a machine helper's server is what regsvr32 is told to load with
// administrator rights: Wine keeps a key's access list as Windows does, so the keys get
// Windows' layout, or one that lets users set the server's value or put another key in the
// class's place. Only where the administrators alone write every key on the way is the server
// loaded (the stand-in shows it written by them); otherwise the helper loses its keys unloaded.
TEST_F(Plugins, AMachineHelperWhoseNamingKeyUsersMayWriteLosesItsKeysUnloaded)
{
    const std::wstring admin = L"O:BAD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)";
    // P keeps entries of the parent key from being inherited, so the list is just what stands
    // here. CI passes an entry on to subkeys; KA is full key access and KR read access.
    const std::wstring windows_layout = L"D:P(A;CI;KA;;;SY)(A;CI;KA;;;BA)(A;CI;KR;;;BU)";
    struct Case {
        const char *what;
        std::wstring class_dacl, server_key_dacl;
        bool loaded;
    } cases[] = {
        {"Windows' own access lists", windows_layout, windows_layout, true},
        {"users may set the server's value", windows_layout, windows_layout + L"(A;;0x2;;;BU)", false},
        {"users may add a key in the class", windows_layout + L"(A;;0x4;;;BU)", windows_layout, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Stand_In_Protected_Folder lists;
        const std::wstring id = New_Id();
        const std::wstring server = Marker_Server(folder, (L"keyed " + id + L".dll").c_str());
        // The file and all folders are shown as written by administrators, so that the key's
        // access list is all that differs between the rows.
        lists.Set_Path_Descriptors(server, admin, admin, admin, admin);
        Plant(HKEY_CURRENT_USER, Stats + L"\\" + id);
        Make_Key(HKEY_CURRENT_USER, Stats + L"\\" + id);
        Plant(HKEY_CURRENT_USER, Settings + L"\\" + id);
        Plant(HKEY_LOCAL_MACHINE, Machine_Classes + id);
        Put_Text(HKEY_LOCAL_MACHINE, Machine_Classes + id, nullptr, L"HK Keyed Helper");
        Put_Text(HKEY_LOCAL_MACHINE, Machine_Classes + id + L"\\InprocServer32", nullptr, server);
        // Each key gets its own list, because RegSetKeySecurity changes the one key and does not
        // pass entries on to existing subkeys. The owner is set as well, since an owner may always
        // rewrite the access list.
        ASSERT_TRUE(Set_Key_Security(Machine_Classes + id + L"\\InprocServer32", L"O:BA" + c.server_key_dacl));
        ASSERT_TRUE(Set_Key_Security(Machine_Classes + id, L"O:BA" + c.class_dacl));

        APlugin_List plugins;
        const int index = Find(plugins.Get_Plugins(), L"HK Keyed Helper", server);
        ASSERT_GE(index, 0);
        APlugin_List::Set_Access_Lists(&lists);
        const bool removed = Remove_At(plugins, index);
        APlugin_List::Set_Access_Lists(nullptr);
        EXPECT_TRUE(removed);
        // The class key is gone in all three rows, so the marker is the one sign that tells an
        // unregistered server from one that was merely cut off.
        EXPECT_EQ(c.loaded, Was_Loaded(server));
        EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, Machine_Classes + id));
        EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Stats + L"\\" + id));
        EXPECT_TRUE(APlugin_List::Is_Addon_Disabled(id.c_str()));
    }
}

// regsvr32 runs elevated and searches its current folder and every PATH folder for a library
// the server lacks, and the server may unpack into TEMP: it gets the system folder, the
// machine's PATH and a TEMP only administrators write, whatever this process has. (Wine keeps
// no access lists: the stand-in shows the server as Windows would, written by administrators.)
TEST_F(Plugins, RegsvrGetsTheSystemFolderTheMachinesPathAndAPrivateTemp)
{
    const std::wstring admin = L"O:BAD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)";
    Stand_In_Protected_Folder lists;
    const std::wstring id = New_Id();
    const std::wstring server = Marker_Server(folder, (L"places " + id + L".dll").c_str());
    lists.Set_Path_Descriptors(server, admin, admin, admin, admin);
    Plant(HKEY_CURRENT_USER, Stats + L"\\" + id);
    Make_Key(HKEY_CURRENT_USER, Stats + L"\\" + id);
    Plant(HKEY_CURRENT_USER, Settings + L"\\" + id);
    Plant(HKEY_LOCAL_MACHINE, Machine_Classes + id);
    Put_Text(HKEY_LOCAL_MACHINE, Machine_Classes + id, nullptr, L"HK Places Helper");
    Put_Text(HKEY_LOCAL_MACHINE, Machine_Classes + id + L"\\InprocServer32", nullptr, server);

    APlugin_List plugins;
    const int index = Find(plugins.Get_Plugins(), L"HK Places Helper", server);
    ASSERT_GE(index, 0);
    // 32768 characters cover the longest value an environment variable can have. That is 64 KB,
    // which static keeps off the stack.
    static wchar_t path[32768];
    wchar_t previous[MAX_PATH] = {}, system[MAX_PATH] = {}, windows[MAX_PATH] = {};
    GetEnvironmentVariableW(L"PATH", path, 32768);
    GetCurrentDirectoryW(MAX_PATH, previous);
    GetSystemDirectoryW(system, MAX_PATH);
    GetSystemWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring user_folder = folder + L"\\user-path";
    ASSERT_TRUE(CreateDirectoryW(user_folder.c_str(), nullptr));
    // This process now has a user's folder both in its PATH and as its current folder. A child
    // started without further care would inherit the two, and the marker would show them.
    SetEnvironmentVariableW(L"PATH", (std::wstring(path) + L";" + user_folder).c_str());
    SetCurrentDirectoryW(user_folder.c_str());
    APlugin_List::Set_Access_Lists(&lists);
    const bool removed = Remove_At(plugins, index);
    APlugin_List::Set_Access_Lists(nullptr);
    // Put back before the first check, so that a failed ASSERT cannot leave later tests with this
    // PATH. The current folder must also be left because Windows does not delete a folder that a
    // process stands in.
    SetCurrentDirectoryW(previous);
    SetEnvironmentVariableW(L"PATH", path);
    EXPECT_TRUE(removed);
    ASSERT_TRUE(Was_Loaded(server));
    // The marker server writes down the places it was started with, as wide characters; the bytes
    // are halved to get their number.
    const std::string bytes = TestPaths::Read_File(server + L".loaded");
    const std::wstring places(reinterpret_cast<const wchar_t *>(bytes.data()), bytes.size() / sizeof(wchar_t));
    // The line break is part of the search, so that a folder below the system folder would not
    // pass for it.
    EXPECT_NE(std::wstring::npos, places.find(L"CWD=" + std::wstring(system) + L"\n"))
        << std::string(places.begin(), places.end());
    // Searched for in the whole text, so the user's folder may turn up neither as the current
    // folder nor in PATH nor in TEMP.
    EXPECT_EQ(std::wstring::npos, places.find(L"user-path")) << std::string(places.begin(), places.end());
    // Just the beginning of the folder's name is compared, so what follows HKUP is left open.
    EXPECT_NE(std::wstring::npos, places.find(L"TEMP=" + std::wstring(windows) + L"\\Temp\\HKUP"))
        << std::string(places.begin(), places.end());
}
