// The settings' writes into the current user's hive: the product key and RunOnce are taken
// as themselves, so a link planted in their place or on the way never leads the elevated
// program's write, or its delete, into another key.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "ProgramIdentity.h"
#include "Registry_Link.h"
#include "Settings_Store.h"
#include "RegistryFixture.h"

namespace {
// Every link planted below leads here or to a key on the way here, so a value that appears,
// changes or vanishes under this key came through a link.
const std::wstring Victim = L"Software\\HivekeeperTest\\SettingsVictim";

void Forget_Victim()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, Victim.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, Victim.c_str());
    // RegDeleteKeyW refuses a key that still has subkeys, so the shared parent goes only when
    // nothing else is left below it.
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\HivekeeperTest");
}
}

TEST(Settings_Store, AnOptionIsNeverWrittenThroughALinkInTheProductKeysPlaceOrOnTheWay)
{
    const std::wstring product = ProgramIdentity::Product_Key;
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, product.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, &key, nullptr));
    RegCloseKey(key);
    // Shows that the write works with no link in place, so the refusal in the loop can be put down
    // to the link.
    ASSERT_TRUE(Settings_Store::Write_Option(Product_Settings::Update_Prompt_User, 1))
        << "the plain key takes the option";
    EXPECT_EQ(1u, Settings_Store::Read_Option(Product_Settings::Update_Prompt_User));
    RegDeleteKeyValueW(HKEY_CURRENT_USER, product.c_str(), L"update_promt_user");
    for (const Registry_Link::Link_Case &c : Registry_Link::Key_And_Parent(product, Victim)) {
        SCOPED_TRACE(std::string(c.link.begin(), c.link.end()));
        // The real key has to leave first, as a link cannot be made under a name that is still
        // taken.
        Registry_Link::Key_Aside aside(c.link);
        ASSERT_TRUE(aside.Moved());
        // A marker set in the target and then found by the product key's path proves the link
        // resolves. Without it, a dead link would pass the checks below too.
        ASSERT_TRUE(Registry_Link::Plant_Dword(c.target_key, L"kept", 1));
        ASSERT_TRUE(Registry_Link::Plant(c.link, Victim));
        ASSERT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, product, L"kept")) << "the link does not lead";

        EXPECT_FALSE(Settings_Store::Write_Option(Product_Settings::Update_Prompt_User, 1));
        EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, c.target_key, L"update_promt_user")) << "written through the link";
        // The link goes while aside is still in scope, so the name is free again before its
        // destructor runs.
        Registry_Link::Remove(c.link);
        Forget_Victim();
    }
}

// Autorun on writes the entry, off deletes it: neither reaches a key a link in RunOnce's place
// leads to.
TEST(Settings_Store, TheAutorunEntryIsNeitherWrittenNorDeletedThroughALinkInRunOncesPlace)
{
    const std::wstring run_once = Settings_Store::Run_Once_Key();
    const wchar_t *entry = Settings_Store::Autorun_Value();
    for (DWORD autorun : {1u, 0u}) {
        SCOPED_TRACE(autorun ? "autorun on" : "autorun off");
        // Apply_Autorun is given only a path, so the choice must be stored beforehand. If
        // Write_Option fails, the value is planted directly.
        ASSERT_TRUE(Settings_Store::Write_Option(Product_Settings::Autorun, autorun) ||
                    Registry_Link::Plant_Dword(ProgramIdentity::Product_Key, L"autorun", autorun));
        Registry_Link::Key_Aside aside(run_once);
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, Victim.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &key, nullptr));
        const wchar_t kept[] = L"\"C:\\kept.exe\"";
        // The size is in bytes and includes the terminator: 13 characters and the null make 28.
        RegSetValueExW(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE *>(kept), sizeof(kept));
        RegCloseKey(key);
        ASSERT_TRUE(Registry_Link::Plant(run_once, Victim));
        ASSERT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, run_once, entry)) << "the link does not lead";

        EXPECT_FALSE(Settings_Store::Apply_Autorun(L"C:\\Program Files\\Hivekeeper.exe"));
        wchar_t data[64] = {};
        DWORD size = sizeof(data);
        // Read by the victim's own path, not through the link: a deleted entry fails here, an
        // overwritten one at the comparison below.
        ASSERT_EQ(ERROR_SUCCESS,
                  RegGetValueW(HKEY_CURRENT_USER, Victim.c_str(), entry, RRF_RT_REG_SZ, nullptr, data, &size))
            << "deleted through the link";
        EXPECT_STREQ(kept, data) << "written through the link";
        Registry_Link::Remove(run_once);
        Forget_Victim();
    }
    RegDeleteKeyValueW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, L"autorun");
}
