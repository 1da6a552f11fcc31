// Repairs of records whose keys lie beside, below or behind a registry link: what the link
// points to always survives.

#include <gtest/gtest.h>
#include <windows.h>
#include <functional>
#include <memory>
#include <string>
#include "AKey_Descr_App_Path.h"
#include "AKey_Descr_Font.h"
#include "AKey_Mru_List.h"
#include "AKey_Start_Menu.h"
#include "Record_Fixture.h"
#include "Registry_Link.h"
#include "RegistryFixture.h"

namespace {
// Each case plants a registry link to a victim key, runs Fix on a record whose path meets that
// link, and checks that the victim's value and subkey are still there. The cases differ in where
// the link lies and which record type is repaired. Only a link inside the tree being deleted lets
// the repair succeed; when the link is the key itself or lies on the way to it, Fix has to refuse.
const std::wstring Scratch = L"Software\\HivekeeperTest\\Records";
const std::wstring Victim = Scratch + L"\\Victim";

// The record is given as a function, so it is built only after the keys and the link are planted;
// the test owns what it returns. An empty gone means that no key is expected to vanish.
struct Link_Case {
    const char *what;
    // where the link is planted, below the scratch key; it points to the victim
    std::wstring link;
    // the record repaired
    std::function<AKey_Descr *()> record;
    // The result expected from Fix; false means that the repair is refused.
    bool fixed;
    // the record's key is gone afterwards
    std::wstring gone;
};

class Link_Repairs : public Record_Fixture, public testing::WithParamInterface<Link_Case> {
protected:
    // The link is removed as a link before the base class clears up, so that clearing does not
    // meet it.
    void TearDown() override
    {
        Registry_Link::Remove(Scratch + L"\\" + GetParam().link);
        Record_Fixture::TearDown();
    }
};

// The caller owns the record. The argument is the key's path below the scratch key; the name is
// the same in each case.
AKey_Descr *Menu(const std::wstring &below)
{
    return new AKey_Start_Menu(HKEY_CURRENT_USER, AString((Scratch + L"\\" + below).c_str()), L"HkLinkApp", AString(),
                               0, 0);
}
}

TEST_P(Link_Repairs, WhatALinkPointsToSurvivesTheRepair)
{
    const Link_Case &link_case = GetParam();
    // The name v serves three cases: as the font value, as the bad value of an application path
    // and as the letter of a list.
    Plant_Text(HKEY_CURRENT_USER, Victim, L"v", L"C:\\hk_link_missing\\v.ttf");
    // A deletion that followed the link would take this subkey along. In the case of Via\Sub it is
    // the very key that the record names.
    Plant_Text(HKEY_CURRENT_USER, Victim + L"\\Sub", L"w", L"kept");
    // Planted before the link, because two of the cases put their link below Menu.
    Plant_Key(HKEY_CURRENT_USER, Scratch + L"\\Menu\\HkLinkApp");
    ASSERT_TRUE(Registry_Link::Plant(Scratch + L"\\" + link_case.link, Victim));
    // If the link did not lead to the victim, its survival would prove nothing.
    ASSERT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Scratch + L"\\" + link_case.link, L"v")) << "the link leads nowhere";

    std::unique_ptr<AKey_Descr> record(link_case.record());
    // Fix runs without a Check before it, so a case whose record needs findings has to fill them
    // in itself.
    EXPECT_EQ(link_case.fixed, record->Fix()) << link_case.what;
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Victim, L"v")) << link_case.what;
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Victim + L"\\Sub", L"w")) << link_case.what;
    if (!link_case.gone.empty())
        EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Scratch + L"\\" + link_case.gone)) << link_case.what;
}

INSTANTIATE_TEST_SUITE_P(
    Places, Link_Repairs,
    testing::Values(
        // a key tree with a link inside: the link goes as itself, with the tree
        Link_Case{"a link below the key", L"Menu\\HkLinkApp\\Inner", [] { return Menu(L"Menu\\HkLinkApp"); }, true,
                  L"Menu\\HkLinkApp"},
        Link_Case{"a link on the way to the key", L"Via", [] { return Menu(L"Via\\Sub"); }, false, L""},
        Link_Case{"the key itself a link", L"Menu\\Linked", [] { return Menu(L"Menu\\Linked"); }, false, L""},
        Link_Case{"a value behind a link",
                  L"Via",
                  [] {
                      // Via is the link, so the value v that this record names really lies in the
                      // victim.
                      return new AKey_Descr_Font(HKEY_CURRENT_USER, AString((Scratch + L"\\Via").c_str()), L"v",
                                                 AString(L"C:\\hk_link_missing\\v.ttf"), REG_SZ, 0);
                  },
                  false, L""},
        Link_Case{"the bad values of a key that is a link",
                  L"Linked",
                  [] {
                      auto *path = new AKey_Descr_App_Path(HKEY_CURRENT_USER, AString((Scratch + L"\\Linked").c_str()),
                                                           L"Linked", AString(), 0, 0);
                      // Entered by hand in place of a Check; without it Fix would have no value to
                      // remove and the link would not be put to the test.
                      path->bad_values[L"v"] = L"C:\\hk_link_missing\\v.ttf";
                      return path;
                  },
                  false, L""},
        Link_Case{"the letters of a list behind a link",
                  L"Via",
                  [] {
                      auto *list = new AKey_Mru_List(HKEY_CURRENT_USER, AString((Scratch + L"\\Via").c_str()), L"Via",
                                                     AString(L"v"), REG_SZ, 0);
                      // The bad letter is the name of the victim's value, so a repair that went
                      // through the link would delete it.
                      list->bad_letters = AString(L"v");
                      return list;
                  },
                  false, L""}));
