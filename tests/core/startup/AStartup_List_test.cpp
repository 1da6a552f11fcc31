// Switching a Run value off and on: the Run key and the description are taken as
// themselves, so a link planted in their place or on the way never leads the switch into
// another key.
#include <gtest/gtest.h>
#include "AKey_Descr_Startup.h"
#include "AStartup_List.h"
#include "Registry_Link.h"

#include <string>
#include "RegistryFixture.h"

namespace {
const std::wstring Scratch = L"Software\\HkStartupListTest";
const std::wstring Victim = Scratch + L"\\Victim";
const wchar_t *const Item = L"HkStartupListItem";
const std::wstring Description = std::wstring(AStartup_List::STARTUP_REG_KEY) + L"\\" + Item;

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
