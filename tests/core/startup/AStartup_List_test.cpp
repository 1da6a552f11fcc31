// Switching a Run value off and on: the Run key and the description are taken as
// themselves, so a link planted in their place or on the way never leads the switch into
// another key.
#include <gtest/gtest.h>
#include "AKey_Descr_Startup.h"
#include "AStartup_List.h"
#include "Registry_Link.h"

#include <string>
#include "RegistryFixture.h"
#include "Counted_Registry.h"

namespace {
const std::wstring Scratch = L"Software\\HkStartupListTest";
const std::wstring Victim = Scratch + L"\\Victim";
const wchar_t *const Item = L"HkStartupListItem";
const std::wstring Description = std::wstring(AStartup_List::STARTUP_REG_KEY) + L"\\" + Item;
// a Run value or description the registry holds by its count: by its text it is the real one
const wchar_t *const Real_Name = L"HkStartupFoo";
const std::wstring Cut_Name(L"HkStartupFoo\0x", 14);

void Set_Text(HKEY root, const std::wstring &path, const wchar_t *name, const std::wstring &text)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

AKey_Descr_Startup Run_Value(const std::wstring &run_key)
{
    return AKey_Descr_Startup(HKEY_CURRENT_USER, AString(run_key.c_str()), Item, AString(L"C:\\hk\\victim.exe"),
                              REG_SZ, 0);
}

class StartupList : public testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    void Clean()
    {
        for (const wchar_t *link : {L"\\Run", L"\\Way"})
            Registry_Link::Remove(Scratch + link);
        Registry_Link::Remove(Description, HKEY_LOCAL_MACHINE);
        RegDeleteTreeW(HKEY_CURRENT_USER, Scratch.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, Scratch.c_str());
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, Description.c_str());
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, Description.c_str());
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HkStartupListVictim");
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HkStartupListVictim");
        Counted_Registry::Delete_Value(HKEY_CURRENT_USER, AStartup_List::RUN_KEY, Cut_Name);
        RegDeleteKeyValueW(HKEY_CURRENT_USER, AStartup_List::RUN_KEY, Real_Name);
        Counted_Registry::Delete_Key(HKEY_LOCAL_MACHINE, AStartup_List::STARTUP_REG_KEY, Cut_Name);
        const std::wstring real_description = std::wstring(AStartup_List::STARTUP_REG_KEY) + L"\\" + Real_Name;
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, real_description.c_str());
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, real_description.c_str());
    }
};
}

TEST_F(StartupList, APlainRunValueGoesOffWithItsDescriptionAndComesBack)
{
    Set_Text(HKEY_CURRENT_USER, Scratch + L"\\Plain", Item, L"C:\\hk\\victim.exe");
    ASSERT_TRUE(AStartup_List::Set_Run_Item(Run_Value(Scratch + L"\\Plain"), false));
    EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Scratch + L"\\Plain", Item));
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_LOCAL_MACHINE, Description, L"command"));
    ASSERT_TRUE(AStartup_List::Set_Run_Item(Run_Value(Scratch + L"\\Plain"), true));
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Scratch + L"\\Plain", Item));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, Description));
}

// A link where the Run key stands, or on the way to it: the value it points to stays, nothing
// is written there, and no description of a value still on is left behind.
TEST_F(StartupList, ALinkInTheRunKeysPlaceOrOnTheWayLeavesItsTargetAlone)
{
    struct Case {
        const wchar_t *link;
        const wchar_t *run_key;
        std::wstring target_key;
    } cases[] = {
        {L"\\Run", L"\\Run", Victim},
        {L"\\Way", L"\\Way\\Run", Victim + L"\\Run"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "link " << std::string(c.link, c.link + wcslen(c.link)));
        Clean();
        Set_Text(HKEY_CURRENT_USER, c.target_key, Item, L"C:\\hk\\victim.exe");
        ASSERT_TRUE(Registry_Link::Plant(Scratch + c.link, Victim));
        ASSERT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Scratch + c.run_key, Item)) << "the link does not lead";

        EXPECT_FALSE(AStartup_List::Set_Run_Item(Run_Value(Scratch + c.run_key), false));
        EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, c.target_key, Item)) << "the target's value went";
        EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, Description)) << "a description of a value still on";

        const wchar_t *restored = L"HkStartupListRestored";
        AKey_Descr_Startup back(HKEY_CURRENT_USER, AString((Scratch + c.run_key).c_str()), restored,
                                AString(L"C:\\hk\\other.exe"), REG_SZ, 0);
        EXPECT_FALSE(AStartup_List::Set_Run_Item(back, true));
        EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, c.target_key, restored)) << "written through the link";
    }
}

// A description that is a link goes as itself when the value is back on; what it points to stays.
TEST_F(StartupList, ADescriptionThatIsALinkGoesAsItself)
{
    Set_Text(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HkStartupListVictim\\Child", L"kept", L"1");
    Set_Text(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HkStartupListVictim", L"kept", L"1");
    ASSERT_TRUE(Registry_Link::Plant_In_Machine(Description, L"SOFTWARE\\HkStartupListVictim"));
    ASSERT_TRUE(AStartup_List::Set_Run_Item(Run_Value(Scratch + L"\\Plain"), true));
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Scratch + L"\\Plain", Item));
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HkStartupListVictim\\Child", L"kept"));
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HkStartupListVictim", L"kept"));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, Description, REG_OPTION_OPEN_LINK)) << "the link stayed";
}

// A Run value, or the description of one switched off, named "HkStartupFoo<NUL>x" beside a
// real HkStartupFoo: by its text it is HkStartupFoo, so the list shows no entry of it, which
// would switch off or remove the real one; the real one is listed once and stays.
TEST_F(StartupList, ANameHoldingANulIsNeverListed)
{
    const std::wstring real = Real_Name, cut = Cut_Name, run_key = AStartup_List::RUN_KEY;
    const struct Case {
        const char *name;
        bool on; // a Run value, or a description
    } cases[] = {{"a Run value", true}, {"a switched-off description", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Clean();
        if (c.on) {
            Set_Text(HKEY_CURRENT_USER, run_key, real.c_str(), L"C:\\hk\\real.exe");
            ASSERT_TRUE(Counted_Registry::Set_Text(HKEY_CURRENT_USER, run_key, cut, L"C:\\hk\\cut.exe"));
        } else {
            const std::wstring description = std::wstring(AStartup_List::STARTUP_REG_KEY) + L"\\" + real;
            Set_Text(HKEY_LOCAL_MACHINE, description, L"hkey", L"HKCU");
            Set_Text(HKEY_LOCAL_MACHINE, description, L"key", run_key);
            Set_Text(HKEY_LOCAL_MACHINE, description, L"item", real);
            Set_Text(HKEY_LOCAL_MACHINE, description, L"command", L"C:\\hk\\real.exe");
            HKEY made = Counted_Registry::Make_Key(HKEY_LOCAL_MACHINE, AStartup_List::STARTUP_REG_KEY, cut);
            ASSERT_NE(made, nullptr);
            RegCloseKey(made);
        }
        AStartup_List list;
        int listed = 0;
        for (const AStartup_List::Entry &entry : list.Read()) {
            if (!(entry.record->name == real.c_str()))
                continue;
            ++listed;
            EXPECT_EQ(entry.on, c.on);
            EXPECT_TRUE(entry.record->value_data == L"C:\\hk\\real.exe");
        }
        EXPECT_EQ(listed, 1);
        if (c.on) {
            EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, run_key, real.c_str()));
        }
    }
}
