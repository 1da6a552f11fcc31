// The category scanner's procedures over a scratch key of HKEY_CURRENT_USER.

#include <gtest/gtest.h>
#include <windows.h>
#include <atomic>
#include <string>
#include "AKey_Descr_Font.h"
#include "AKey_Descr_Startup.h"
#include "ARegistry.h"
#include "CantDeleteList.h"
#include "CategoryScanner.h"
#include "IgnoreList.h"
#include "Planted_Registry.h"
#include "RegistryFixture.h"

namespace {
// Parent of the keys that the tests scan. Setup clears it, so nothing that has to last may be kept
// below it.
const std::wstring Scratch = L"Software\\HkEngineScannerTest";
// Folder named in the planted commands and files. Nothing here creates it, so the values point at
// files that are not there.
const std::wstring Missing = L"C:\\hk_engine_missing\\";

// the font entry that a test puts in the ignore list
AKey_Descr_Font *Ignored_Font()
{
    // Same key, name and data as the "Ignored" value planted in the ignore-list test, so the
    // record stands for that value. The caller owns it.
    return new AKey_Descr_Font(HKEY_CURRENT_USER, AString((Scratch + L"\\Fonts").c_str()), L"Ignored",
                               AString((Missing + L"ignored.ttf").c_str()), REG_SZ, 0);
}

// Builds a scanner with its registry, ignore list and can't-delete list for each test. Scans
// append raw record pointers to target, which the fixture owns and frees; a test that empties the
// list midway has to delete the records itself before Clear.
class Scanner : public testing::Test {
protected:
    void SetUp() override
    {
        // what a run that ended early left behind is ours to clear: the test runs on a clean key
        RegDeleteTreeW(HKEY_CURRENT_USER, Scratch.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, Scratch.c_str());
        ASSERT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Scratch)) << "a stale scratch key stays";
        ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, Scratch));
        // the ignore list writes under the program's key: removed with it when we made it
        ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, PRODUCT_KEY_PATH));
        registry.reset(new ARegistry(nullptr));
        ignore_list.reset(new IgnoreList(registry.get()));
        cant_delete_list.reset(new CantDeleteList(registry.get()));
        // An entry left in the ignore list by an earlier run would make the scanner drop the font
        // for the wrong reason. The list must exist by now, since Forget_Ignored does nothing
        // without one.
        std::unique_ptr<AKey_Descr> stale(Ignored_Font());
        Forget_Ignored(stale.get());
        ASSERT_FALSE(ignore_list->Contains(stale.get())) << "a stale ignore-list entry stays";
        scanner.reset(new CategoryScanner(registry.get(), ignore_list.get(), cant_delete_list.get(), nullptr));
        // The scanner gets the address of the flag, so a test stops it by setting run to false
        // without another call.
        scanner->Set_Run_Flag(&run);
    }
    void TearDown() override
    {
        for (int i = 0; i < target.count; ++i)
            delete target.items[i];
        target.Clear();
        // Has to come before the ignore list is reset, because the entry is removed through that
        // list.
        if (ignored)
            Forget_Ignored(ignored.get());
        // Taken down in the reverse order of making: the scanner was given plain pointers to both
        // lists, and the lists one to the registry, which lives until the fixture itself is
        // destroyed.
        scanner.reset();
        cant_delete_list.reset();
        ignore_list.reset();
        planted.Remove_All();
    }
    void Forget_Ignored(AKey_Descr *record)
    {
        // every equal entry goes, whichever of them Remove finds first
        for (int i = 0; ignore_list && i < 16 && ignore_list->Contains(record); ++i)
            ignore_list->Remove(record);
    }
    // Compares names alone, not keys. Where the same name is planted under two keys, a test must
    // look at key_path to tell which one was collected.
    bool Has(const std::wstring &name) const
    {
        for (int i = 0; i < target.count; ++i) {
            if (target.items[i]->name == name.c_str())
                return true;
        }
        return false;
    }

    Planted_Registry planted;
    std::unique_ptr<ARegistry> registry;
    std::unique_ptr<IgnoreList> ignore_list;
    std::unique_ptr<CantDeleteList> cant_delete_list;
    std::unique_ptr<CategoryScanner> scanner;
    std::atomic<bool> run{true};
    // The 16 is no limit on the count: one of the tests collects 202 records here.
    AList<AKey_Descr *> target{16};
    // Held by the fixture so that teardown can take the entry out of the ignore list even when the
    // test stops at a failed assertion.
    std::unique_ptr<AKey_Descr> ignored;
};
}

// Name and command are each enough to make a repeat. In RunOnce, "Second" has the command of the
// first record and "First" has its name, so only "Third" is added and the count is 1 + 1 = 2.
TEST_F(Scanner, StartupDropsRepeatedNamesAndCommandsAcrossKeys)
{
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Scratch + L"\\Run", L"First", Missing + L"a.exe"));
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Scratch + L"\\RunOnce", L"Second", Missing + L"a.exe"));
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Scratch + L"\\RunOnce", L"First", Missing + L"b.exe"));
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Scratch + L"\\RunOnce", L"Third", Missing + L"c.exe"));
    EXPECT_TRUE(scanner->Scan_Startup(HKEY_CURRENT_USER, (Scratch + L"\\Run").c_str(), target));
    EXPECT_TRUE(scanner->Scan_Startup(HKEY_CURRENT_USER, (Scratch + L"\\RunOnce").c_str(), target));
    ASSERT_EQ(2, target.count);
    // Has cannot tell the two values named "First" apart; the key path shows that the one from the
    // key scanned earlier stayed.
    EXPECT_EQ(AString((Scratch + L"\\Run").c_str()), target.items[0]->key_path);
    EXPECT_TRUE(Has(L"First"));
    EXPECT_TRUE(Has(L"Third"));
}

TEST_F(Scanner, StartupRepeatsAreExactMatchesOfNameOrCommand)
{
    // letter case counts, as in the registry's own data
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Scratch + L"\\Run", L"Tool", Missing + L"tool.exe"));
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Scratch + L"\\RunOnce", L"tool", Missing + L"TOOL.exe"));
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Scratch + L"\\RunOnce", L"Other", Missing + L"tool.exe"));
    // many values, every third repeating the command of the one before
    for (int i = 0; i < 300; ++i) {
        // Values 2, 5, 8 and so on take the command of the one before: Entry2 gets many1.exe, as
        // Entry1 has. That makes 100 repeats among the 300 values.
        int command = i % 3 == 2 ? i - 1 : i;
        std::wstring name = L"Entry" + std::to_wstring(i);
        ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Scratch + L"\\Many", name.c_str(),
                                 Missing + L"many" + std::to_wstring(command) + L".exe"));
    }
    EXPECT_TRUE(scanner->Scan_Startup(HKEY_CURRENT_USER, (Scratch + L"\\Run").c_str(), target));
    EXPECT_TRUE(scanner->Scan_Startup(HKEY_CURRENT_USER, (Scratch + L"\\RunOnce").c_str(), target));
    EXPECT_TRUE(Has(L"Tool"));
    EXPECT_TRUE(Has(L"tool"));
    // Its name is new, but its command equals that of "Tool" to the letter, while "tool" differs
    // from "Tool" in the case of both name and command.
    EXPECT_FALSE(Has(L"Other"));
    EXPECT_EQ(2, target.count);
    EXPECT_TRUE(scanner->Scan_Startup(HKEY_CURRENT_USER, (Scratch + L"\\Many").c_str(), target));
    // The 2 records from before plus 300 - 100 from this key, which also shows repeats being
    // dropped within a single key.
    EXPECT_EQ(2 + 200, target.count);
    EXPECT_FALSE(Has(L"Entry2"));
    EXPECT_TRUE(Has(L"Entry3"));
}

// the repeats are looked for in what the list holds when the next key is read
TEST_F(Scanner, StartupRepeatsFollowTheListAsItIsAtEachKey)
{
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Scratch + L"\\Run", L"First", Missing + L"a.exe"));
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Scratch + L"\\RunOnce", L"First", Missing + L"b.exe"));
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Scratch + L"\\RunOnce", L"Added", Missing + L"c.exe"));
    EXPECT_TRUE(scanner->Scan_Startup(HKEY_CURRENT_USER, (Scratch + L"\\Run").c_str(), target));
    ASSERT_EQ(1, target.count);
    // emptied, then one record put in by another hand
    for (int i = 0; i < target.count; ++i)
        delete target.items[i];
    target.Clear();
    // Neither its key nor its command matches the value "Added" in RunOnce, so only the name can
    // cause that value to be dropped.
    target.Append(new AKey_Descr_Startup(HKEY_CURRENT_USER, AString(L"elsewhere"), L"Added",
                                         AString((Missing + L"d.exe").c_str()), REG_SZ, 0));
    EXPECT_TRUE(scanner->Scan_Startup(HKEY_CURRENT_USER, (Scratch + L"\\RunOnce").c_str(), target));
    ASSERT_EQ(2, target.count) << "the name of the removed record counts no more; the added one does";
    EXPECT_EQ(AString((Scratch + L"\\RunOnce").c_str()), target.items[1]->key_path);
    EXPECT_TRUE(target.items[1]->name == L"First");
    // and a scan of both keys again from an empty list finds both as the first time
    for (int i = 0; i < target.count; ++i)
        delete target.items[i];
    target.Clear();
    EXPECT_TRUE(scanner->Scan_Startup(HKEY_CURRENT_USER, (Scratch + L"\\Run").c_str(), target));
    EXPECT_TRUE(scanner->Scan_Startup(HKEY_CURRENT_USER, (Scratch + L"\\RunOnce").c_str(), target));
    // "First" comes from Run, its namesake in RunOnce is dropped, and "Added" gets in now that the
    // record put in by hand is gone.
    EXPECT_EQ(2, target.count);
    EXPECT_TRUE(Has(L"Added"));
}

// a record that another hand changed where it lies counts as it is now
TEST_F(Scanner, StartupRepeatsFollowARecordChangedInPlace)
{
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Scratch + L"\\Run", L"First", Missing + L"a.exe"));
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Scratch + L"\\RunOnce", L"First", Missing + L"b.exe"));
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Scratch + L"\\RunOnce", L"Added", Missing + L"c.exe"));
    EXPECT_TRUE(scanner->Scan_Startup(HKEY_CURRENT_USER, (Scratch + L"\\Run").c_str(), target));
    ASSERT_EQ(1, target.count);
    // Both fields change, so neither the name "First" nor the command a.exe is in the list any
    // more. RunOnce then yields "First", and its "Added" is dropped for the new name.
    target.items[0]->name = L"Added";
    target.items[0]->value_data = AString((Missing + L"d.exe").c_str());
    EXPECT_TRUE(scanner->Scan_Startup(HKEY_CURRENT_USER, (Scratch + L"\\RunOnce").c_str(), target));
    ASSERT_EQ(2, target.count);
    EXPECT_TRUE(target.items[1]->name == L"First") << "the old name counts no more; the new one does";
}

TEST_F(Scanner, StartupReadsItsKeyToTheEndAfterAStopOthersDoNot)
{
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Scratch + L"\\Run", L"One", Missing + L"1.exe"));
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Scratch + L"\\Run", L"Two", Missing + L"2.exe"));
    // Set before the scan starts, so the startup scan is shown to collect both values with the
    // stop already in force.
    run = false;
    EXPECT_TRUE(scanner->Scan_Startup(HKEY_CURRENT_USER, (Scratch + L"\\Run").c_str(), target));
    EXPECT_EQ(2, target.count);
    // The same key with the same two values adds nothing for the font scan under a stop, and yet
    // the call answers true: being stopped is not reported as a failure.
    EXPECT_TRUE(scanner->Scan_Fonts(HKEY_CURRENT_USER, (Scratch + L"\\Run").c_str(), target));
    EXPECT_EQ(2, target.count);
}

TEST_F(Scanner, IgnoredEntriesAreDroppedButIgnoredClassesAreKept)
{
    const std::wstring fonts = Scratch + L"\\Fonts";
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, fonts, L"Kept", Missing + L"kept.ttf"));
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, fonts, L"Ignored", Missing + L"ignored.ttf"));
    // A value without data is left out too, though it is not in the ignore list.
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, fonts, L"Empty", L""));
    // Stored in the fixture before Add, so teardown knows of the entry from the moment it may
    // exist.
    ignored.reset(Ignored_Font());
    ignore_list->Add(ignored.get());
    EXPECT_TRUE(scanner->Scan_Fonts(HKEY_CURRENT_USER, fonts.c_str(), target));
    EXPECT_TRUE(Has(L"Kept"));
    EXPECT_FALSE(Has(L"Ignored"));
    EXPECT_FALSE(Has(L"Empty"));
}

TEST_F(Scanner, ClassKeysNamedClsidAndWildcardAssociationsAreNotCollected)
{
    ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, Scratch + L"\\Classes\\CLSID"));
    ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, Scratch + L"\\Classes\\{E0E0E0E0-0000-4000-8000-000000000777}"));
    ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, Scratch + L"\\Classes\\*"));
    ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, Scratch + L"\\Classes\\.hkscan"));
    EXPECT_TRUE(scanner->Scan_CLSID(HKEY_CURRENT_USER, (Scratch + L"\\Classes").c_str(), target));
    EXPECT_FALSE(Has(L"CLSID"));
    EXPECT_TRUE(Has(L"{E0E0E0E0-0000-4000-8000-000000000777}"));
    for (int i = 0; i < target.count; ++i)
        delete target.items[i];
    // Both scans append to the same list, so it is emptied to let the checks below judge the
    // association scan alone.
    target.Clear();
    EXPECT_TRUE(scanner->Scan_File_Associations(HKEY_CURRENT_USER, (Scratch + L"\\Classes").c_str(), target));
    EXPECT_FALSE(Has(L"*"));
    EXPECT_TRUE(Has(L".hkscan"));
}

TEST_F(Scanner, AKeptKeyIsEnumeratedOnceAndEachReaderBuildsFromTheEntriesAsRead)
{
    const std::wstring classes = Scratch + L"\\Classes";
    const std::wstring server = L"{E0E0E0E0-0000-4000-8000-000000000778}";
    // The null name plants the key's default value, which is where the scan below finds the class
    // id.
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, classes + L"\\Hk.Program\\CLSID", nullptr, server));
    ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, classes + L"\\.hkkept"));
    scanner->Keep_Subkeys(HKEY_CURRENT_USER, classes.c_str());
    AList<AKey_Descr *> root_entries(16);
    EXPECT_TRUE(scanner->Scan_CLSID_Ext(HKEY_CURRENT_USER, classes.c_str(), root_entries));
    // Only Hk.Program has a CLSID subkey; .hkkept has none and is filtered out here, but the
    // association scan takes both from the same kept enumeration.
    ASSERT_EQ(1, root_entries.count);
    EXPECT_EQ(AString(server.c_str()), root_entries.items[0]->value_data);
    delete root_entries.items[0];
    root_entries.Clear();

    // a key planted now is not seen: the second reader takes the kept enumeration
    ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, classes + L"\\.hklater"));
    EXPECT_TRUE(scanner->Scan_File_Associations(HKEY_CURRENT_USER, classes.c_str(), target));
    // Hk.Program and .hkkept. A fresh read would have found .hklater as a third.
    ASSERT_EQ(2, target.count);
    EXPECT_FALSE(Has(L".hklater"));
    for (int i = 0; i < target.count; ++i) {
        // the first reader's filter read the class id into its own copy only
        EXPECT_EQ(AString(), target.items[i]->value_data) << target.items[i]->name.c_str();
    }

    // once forgotten, the key is read afresh
    scanner->Forget_Kept_Subkeys();
    for (int i = 0; i < target.count; ++i)
        delete target.items[i];
    target.Clear();
    EXPECT_TRUE(scanner->Scan_File_Associations(HKEY_CURRENT_USER, classes.c_str(), target));
    EXPECT_TRUE(Has(L".hklater"));
}

TEST_F(Scanner, ServicesNeedATextImagePathOutsideSharedHosts)
{
    const std::wstring services = Scratch + L"\\Services";
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, services + L"\\Own", L"ImagePath", Missing + L"own.exe"));
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, services + L"\\Hosted", L"ImagePath", Missing + L"svchost.exe -k x"));
    ASSERT_TRUE(planted.Dword(HKEY_CURRENT_USER, services + L"\\Number", L"ImagePath", 5));
    ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, services + L"\\None"));
    EXPECT_TRUE(scanner->Scan_Services(HKEY_CURRENT_USER, services.c_str(), target));
    // "Hosted" runs in svchost.exe, "Number" holds a DWORD instead of text and "None" has no
    // ImagePath, which leaves "Own".
    ASSERT_EQ(1, target.count);
    EXPECT_TRUE(Has(L"Own"));
}

TEST_F(Scanner, EventSoundsSkipExcludedSubtreesByExactName)
{
    const std::wstring events = Scratch + L"\\Events";
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, events + L"\\Printers\\Deep\\.Current", nullptr, Missing + L"a.wav"));
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, events + L"\\Other\\printers\\.Current", nullptr, Missing + L"b.wav"));
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, events + L"\\Other\\Named\\.Current", L"NotDefault", Missing + L"c.wav"));
    EXPECT_TRUE(scanner->Scan_App_Events(HKEY_CURRENT_USER, events.c_str(), target));
    // "Printers" hides everything below it, while "printers" in lower case is an ordinary key.
    // "Named" is left out because its .Current has a named value but no default one.
    ASSERT_EQ(1, target.count);
    EXPECT_EQ(AString((events + L"\\Other\\printers\\.Current").c_str()), target.items[0]->key_path);
}

TEST_F(Scanner, EventSoundsAreReadOnlyToABoundedDepth)
{
    // a tree deeper than any scheme (a registry link can make one endless)
    const std::wstring events = Scratch + L"\\DeepEvents";
    std::wstring at_limit = events, too_deep = events;
    // Taken from the scanner's own constant, so the test follows a change of the limit. With a
    // limit of N, the sound that must be found lies under N nested keys and the other under N + 2;
    // N + 1 is not tested.
    for (int level = 0; level < CategoryScanner::App_Events_Depth; ++level)
        at_limit += L"\\k";
    for (int level = 0; level < CategoryScanner::App_Events_Depth + 2; ++level)
        too_deep += L"\\d";
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, at_limit + L"\\.Current", nullptr, Missing + L"a.wav"));
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, too_deep + L"\\.Current", nullptr, Missing + L"b.wav"));
    EXPECT_TRUE(scanner->Scan_App_Events(HKEY_CURRENT_USER, events.c_str(), target));
    ASSERT_EQ(1, target.count);
    EXPECT_EQ(AString((at_limit + L"\\.Current").c_str()), target.items[0]->key_path);
}

TEST_F(Scanner, AStopEndsTheEnumerationWithWhatWasCollected)
{
    ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, Scratch + L"\\Classes\\{E0E0E0E0-0000-4000-8000-000000000001}"));
    ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, Scratch + L"\\Classes\\{E0E0E0E0-0000-4000-8000-000000000002}"));
    // The stop is there before the first key is read, so neither class is collected, unlike in a
    // startup scan, and the call still answers true.
    run = false;
    EXPECT_TRUE(scanner->Scan_CLSID(HKEY_CURRENT_USER, (Scratch + L"\\Classes").c_str(), target));
    EXPECT_EQ(0, target.count);
}
