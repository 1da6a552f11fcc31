/*
 * Tests the ignore list and the can't-delete list, which keep records in memory and as numbered
 * subkeys of the product key. Each test starts with both keys deleted, adds or plants entries, and
 * then looks at the list object, at the raw registry values, or at a second list object that loads
 * the same key as a restart would. One test reads both lists from a second thread during
 * additions. The last three put registry links in place of an entry or of the whole list and check
 * that nothing behind the link is written or deleted.
 */
#include <gtest/gtest.h>
#include "ARegistry.h"
#include "CantDeleteList.h"
#include "IgnoreList.h"
#include "Registry_Link.h"
#include "RegistryFixture.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace {

const std::wstring Product = PRODUCT_KEY_PATH;
const std::wstring Ignored = Product + L"\\Ignored";
const std::wstring CantDelete = Product + L"\\CantDelete";

// A record whose Clone works whatever the factory builds; stands for any record class.
class Test_Record : public AKey_Descr {
public:
    Test_Record(int type, HKEY hive, const wchar_t *path, const wchar_t *name, const wchar_t *value,
                int value_type = REG_SZ)
        : AKey_Descr(type, 0, hive, AString(path), name, AString(value), value_type, 0)
    {
    }
    bool Check() override { return true; }
    // A full copy, including stored_value_name, so the entry a list keeps does not depend on the
    // life of the record passed in.
    AKey_Descr *Clone() override { return new Test_Record(*this); }
    bool Fix() override { return true; }
    // An empty name is reported as null, meaning that the record has none.
    const AString *Get_Stored_Value_Name() const override { return stored_value_name.length ? &stored_value_name : nullptr; }
    AString stored_value_name;
};

// Builds an entry by hand, so that tests can load numbers, types and gaps that Add would not
// produce. The hive is given as its plain 32-bit number, for example 0x80000001 for
// HKEY_CURRENT_USER. Without with_value_type the entry lacks one of its six values.
void Write_Entry(const std::wstring &list, const std::wstring &number, int type, DWORD hive, const wchar_t *path,
                 const wchar_t *name, const wchar_t *value, bool with_value_type = true)
{
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (list + L"\\" + number).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_TRUE(WriteDwordValue(key, L"Descr_Type", static_cast<DWORD>(type)));
    EXPECT_TRUE(WriteDwordValue(key, L"Hive", hive));
    EXPECT_TRUE(WriteTextValue(key, L"Path", AString(path)));
    EXPECT_TRUE(WriteTextValue(key, L"Name", AString(name)));
    EXPECT_TRUE(WriteTextValue(key, L"Value", AString(value)));
    if (with_value_type) {
        EXPECT_TRUE(WriteDwordValue(key, L"Value_Type", REG_SZ));
    }
    RegCloseKey(key);
}

// The product key's two lists belong to the program: save them, start from nothing, put
// them back afterwards.
class Lists : public testing::Test {
protected:
    void SetUp() override
    {
        // Both trees are saved before either is deleted; in the other order there would be nothing
        // left to put back.
        saved_ignored.reset(new RegistryFixture::Saved_Tree(HKEY_CURRENT_USER, Ignored));
        saved_cant_delete.reset(new RegistryFixture::Saved_Tree(HKEY_CURRENT_USER, CantDelete));
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Ignored);
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, CantDelete);
        registry.reset(new ARegistry(nullptr));
    }
    void TearDown() override
    {
        // the last one made puts its missing ancestors away
        saved_cant_delete.reset();
        saved_ignored.reset();
    }
    // The list key emptied, then a link at link (the list's key or an entry's place) to victim,
    // with target_key, where a write through it would land, made beforehand.
    static void Plant_Link(const std::wstring &link, const std::wstring &target_key, const std::wstring &victim)
    {
        // Deleting the tree also clears what the case before left, so the place for the link is
        // free.
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Ignored);
        // The link needs a parent key, but its own place must stay empty. For a link at Ignored\1
        // the list key is made; for a link at Ignored itself it is the product key. Making Ignored
        // in the second case would block the link.
        for (const std::wstring &made : {target_key, link == Ignored ? Product : Ignored}) {
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, made.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                      nullptr),
                      ERROR_SUCCESS);
            RegCloseKey(key);
        }
        ASSERT_TRUE(Registry_Link::Plant(link, victim));
    }
    std::unique_ptr<RegistryFixture::Saved_Tree> saved_ignored, saved_cant_delete;
    std::unique_ptr<ARegistry> registry;
};

} // namespace

TEST_F(Lists, FirstAddWritesEntryOneWithItsValues)
{
    IgnoreList list(registry.get());
    // A list key that does not exist counts as an empty list.
    EXPECT_EQ(list.Count(), 0);
    Test_Record record(5, HKEY_LOCAL_MACHINE, L"Software\\X", L"Updater", L"C:\\gone.exe");
    list.Add(&record);
    // Add writes the number it gave out back into the caller's record, not just into its own copy.
    EXPECT_EQ(record.list_number, 1);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_NE(list.Get_Records().items[0], &record); // a clone
    EXPECT_EQ(list.Get_Records().items[0]->list_number, 1);

    auto snapshot = RegistryFixture::Take(HKEY_CURRENT_USER, Ignored);
    ASSERT_TRUE(snapshot.keys.count(L"1"));
    const auto &values = snapshot.keys.at(L"1");
    // Descr_Type, Hive, Path, Name, Value and Value_Type.
    EXPECT_EQ(values.size(), 6u); // no Value_Name in the ignore list
    EXPECT_EQ(values.at(L"Descr_Type").type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(values.at(L"Descr_Type").data, std::vector<BYTE>({5, 0, 0, 0}));
    // HKEY_LOCAL_MACHINE is 0x80000002, stored as a DWORD with the low byte first.
    EXPECT_EQ(values.at(L"Hive").data, std::vector<BYTE>({2, 0, 0, 0x80}));
    EXPECT_EQ(values.at(L"Path").type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(values.at(L"Path").data.size(), 20u); // 10 characters, no NUL
    // Two bytes for each character and no closing null: "Updater" has 7 characters and takes 14,
    // and "C:\gone.exe" has 11 and takes 22.
    EXPECT_EQ(values.at(L"Name").data.size(), 14u);
    EXPECT_EQ(values.at(L"Value").data.size(), 22u);
    EXPECT_EQ(values.at(L"Value_Type").data, std::vector<BYTE>({1, 0, 0, 0}));
}

TEST_F(Lists, NumberingAfterLoadedEntries)
{
    Write_Entry(Ignored, L"1", 5, 0x80000001, L"p1", L"n", L"v");
    Write_Entry(Ignored, L"2", 5, 0x80000001, L"p2", L"n", L"v");
    Write_Entry(Ignored, L"5", 5, 0x80000001, L"p5", L"n", L"v");
    // A key name that is not a number is still loaded as an entry and gets list number 0.
    Write_Entry(Ignored, L"abc", 5, 0x80000001, L"pabc", L"n", L"v");
    IgnoreList list(registry.get());
    ASSERT_EQ(list.Count(), 4);
    // Starts at -1, so that an entry that was not found cannot be mistaken for one with number 0.
    int abc_number = -1;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Get_Records().items[i]->key_path == L"pabc")
            abc_number = list.Get_Records().items[i]->list_number;
    EXPECT_EQ(abc_number, 0);
    Test_Record record(5, HKEY_CURRENT_USER, L"p6", L"n", L"v");
    list.Add(&record);
    // The new number follows the highest one in use, 5, and not the count. With four entries
    // loaded, count plus one would be 5 and the new record would overwrite an entry that exists.
    EXPECT_EQ(record.list_number, 6);
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Ignored + L"\\6"));
}

TEST_F(Lists, IncompleteAndUnknownEntriesAreNotLoaded)
{
    Write_Entry(Ignored, L"1", 5, 0x80000001, L"complete", L"n", L"v");
    // Everything but Value_Type is there; one missing value is enough to leave the entry out.
    Write_Entry(Ignored, L"2", 5, 0x80000001, L"no value type", L"n", L"v", false);
    // Complete entries, but 18 and -1 are type codes the list does not accept.
    Write_Entry(Ignored, L"3", 18, 0x80000001, L"unknown type", L"n", L"v");
    Write_Entry(Ignored, L"4", -1, 0x80000001, L"negative type", L"n", L"v");
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (Ignored + L"\\7").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key); // empty entry
    IgnoreList list(registry.get());
    // Five keys stand in the registry and one of them is loaded, so a bad entry neither stops the
    // loading nor takes a place in the list.
    ASSERT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.Get_Records().items[0]->key_path == L"complete");
    EXPECT_EQ(list.Get_Records().items[0]->list_number, 1);
}

TEST_F(Lists, ContainsComparisonTable)
{
    IgnoreList list(registry.get());
    Test_Record stored(5, HKEY_CURRENT_USER, L"Software\\Run", L"Updater", L"C:\\gone.exe", REG_SZ);
    list.Add(&stored);
    // Hive, path, name and value data decide, and text is compared with its letter case. The type
    // code and the value type do not count, so the same registry value found by another check is
    // still ignored.
    struct {
        Test_Record record;
        bool contained;
        const char *why;
    } table[] = {
        {Test_Record(5, HKEY_CURRENT_USER, L"Software\\Run", L"Updater", L"C:\\gone.exe"), true, "same"},
        {Test_Record(2, HKEY_CURRENT_USER, L"Software\\Run", L"Updater", L"C:\\gone.exe"), true, "other type code"},
        {Test_Record(5, HKEY_CURRENT_USER, L"Software\\Run", L"Updater", L"C:\\gone.exe", REG_EXPAND_SZ), true,
         "other value type"},
        {Test_Record(5, HKEY_CURRENT_USER, L"software\\run", L"Updater", L"C:\\gone.exe"), false, "letter case of the path"},
        {Test_Record(5, HKEY_LOCAL_MACHINE, L"Software\\Run", L"Updater", L"C:\\gone.exe"), false, "other hive"},
        {Test_Record(5, HKEY_CURRENT_USER, L"Software\\Run", L"updater", L"C:\\gone.exe"), false, "letter case of the name"},
        {Test_Record(5, HKEY_CURRENT_USER, L"Software\\Run", L"Updater", L"C:\\other.exe"), false, "other value data"},
    };
    for (auto &row : table)
        EXPECT_EQ(list.Contains(&row.record), row.contained) << row.why;
    EXPECT_FALSE(list.Contains(nullptr));
}

// A stored entry loaded after a restart still matches a freshly built record of the same
// entry: the hive comes back as the predefined key, not a zero-extended number.
TEST_F(Lists, ReloadedEntryMatchesAFreshRecord)
{
    {
        IgnoreList list(registry.get());
        // One entry for each predefined hive, numbered 1 to 5 in this order, so that the loading
        // is tried on each of them.
        for (HKEY hive : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG}) {
            Test_Record record(3, hive, L"Software\\App Paths\\x.exe", L"x.exe", L"C:\\x.exe");
            list.Add(&record);
        }
    }
    IgnoreList reloaded(registry.get());
    ASSERT_EQ(reloaded.Count(), 5);
    for (HKEY hive : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG}) {
        Test_Record fresh(3, hive, L"Software\\App Paths\\x.exe", L"x.exe", L"C:\\x.exe");
        // On 64-bit Windows the predefined keys are sign-extended: HKEY_LOCAL_MACHINE is
        // 0xFFFFFFFF80000002, while the stored DWORD is 0x80000002. Widened with zeros, it would
        // not equal the fresh record's hive and Contains would fail.
        EXPECT_TRUE(reloaded.Contains(&fresh)) << AKey_Descr::Hive_Name(hive);
    }
    // The third one added, so HKEY_LOCAL_MACHINE with list number 3.
    const AKey_Descr *loaded = reloaded.Get_Records().items[2];
    EXPECT_EQ(loaded->hive, HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(loaded->Get_Full_Path() == L"HKEY_LOCAL_MACHINE\\Software\\App Paths\\x.exe");
    EXPECT_EQ(loaded->Descr_Type, 3);
    EXPECT_EQ(loaded->value_type, REG_SZ);
    EXPECT_EQ(loaded->list_number, 3);
}

TEST_F(Lists, RemoveDeletesTheEntryItRemoves)
{
    IgnoreList list(registry.get());
    Test_Record a(5, HKEY_CURRENT_USER, L"Software\\A", L"a", L"1");
    Test_Record b(5, HKEY_CURRENT_USER, L"Software\\B", L"b", L"2");
    Test_Record c(5, HKEY_CURRENT_USER, L"Software\\C", L"c", L"3");
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    // a found record equal to entry 2 whose list number says something else
    Test_Record found(5, HKEY_CURRENT_USER, L"Software\\B", L"b", L"2");
    // Points at the entry for C, while the contents equal B. Remove has to go by the contents;
    // going by the number would delete key 3 and leave B ignored.
    found.list_number = 3;
    list.Remove(&found);
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Ignored + L"\\2"));
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Ignored + L"\\3"));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_FALSE(list.Contains(&b));
    // the list's own entry, as the settings page passes it
    AKey_Descr *own = list.Get_Records().items[0];
    list.Remove(own);
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Ignored + L"\\1"));
    EXPECT_EQ(list.Count(), 1);
    // nothing equal: nothing removed
    Test_Record other(5, HKEY_CURRENT_USER, L"Software\\Other", L"c", L"3");
    // Number 3 exists, but its contents are those of C. A matching number alone must not remove
    // anything.
    other.list_number = 3;
    list.Remove(&other);
    list.Remove(nullptr);
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Ignored + L"\\3"));
    EXPECT_EQ(list.Count(), 1);

    // Loads from the registry again, which shows that the keys and the list in memory still agree
    // after the removals.
    IgnoreList reloaded(registry.get());
    EXPECT_EQ(reloaded.Count(), 1);
    EXPECT_TRUE(reloaded.Contains(&c));
    EXPECT_FALSE(reloaded.Contains(&a));
    EXPECT_FALSE(reloaded.Contains(&b));
}

TEST_F(Lists, CantDeleteMatchesHiveAndKeyPath)
{
    CantDeleteList list(registry.get());
    Test_Record failed(15, HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\x", L"x", L"C:\\x.sys");
    list.AddToCantDeleteList(&failed);
    EXPECT_EQ(failed.list_number, 1);
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, CantDelete + L"\\1"));
    // Type, name and value differ from the stored record. It matches all the same, because this
    // list compares the hive and the key path alone, unlike the ignore list.
    Test_Record same_key(2, HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\x", L"other", L"");
    Test_Record other_hive(15, HKEY_CURRENT_USER, L"SYSTEM\\CurrentControlSet\\Services\\x", L"x", L"C:\\x.sys");
    Test_Record other_case(15, HKEY_LOCAL_MACHINE, L"system\\CurrentControlSet\\Services\\x", L"x", L"C:\\x.sys");
    Test_Record other_key(15, HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\y", L"x", L"C:\\x.sys");
    EXPECT_TRUE(list.IsInCantDeleteList(&failed));
    EXPECT_TRUE(list.IsInCantDeleteList(&same_key));
    EXPECT_FALSE(list.IsInCantDeleteList(&other_hive));
    EXPECT_FALSE(list.IsInCantDeleteList(&other_case));
    EXPECT_FALSE(list.IsInCantDeleteList(&other_key));
    EXPECT_FALSE(list.IsInCantDeleteList(nullptr));
    Test_Record second(5, HKEY_CURRENT_USER, L"Software\\Run", L"a", L"b");
    list.AddToCantDeleteList(&second);
    EXPECT_EQ(second.list_number, 2);

    // The same rule has to hold for entries that were loaded and not added, so the hive must
    // survive the way through the registry here too.
    CantDeleteList reloaded(registry.get());
    ASSERT_EQ(reloaded.Count(), 2);
    EXPECT_TRUE(reloaded.IsInCantDeleteList(&same_key));
    EXPECT_FALSE(reloaded.IsInCantDeleteList(&other_hive));
}

TEST_F(Lists, CantDeleteEventEntryKeepsItsValueName)
{
    CantDeleteList list(registry.get());
    Test_Record event(9, HKEY_CURRENT_USER, L"AppEvents\\Schemes\\Apps\\.Default\\Beep\\.Current", L".Current",
                      L"C:\\gone.wav");
    event.stored_value_name = AString(L"");
    // Copied from event and then given a name; event itself is not added to either list.
    Test_Record with_name = event;
    with_name.stored_value_name = AString(L"Sound Name");
    list.AddToCantDeleteList(&with_name);
    auto snapshot = RegistryFixture::Take(HKEY_CURRENT_USER, CantDelete);
    ASSERT_TRUE(snapshot.keys.at(L"1").count(L"Value_Name"));
    // "Sound Name" has 10 characters, so 20 bytes without a closing null.
    EXPECT_EQ(snapshot.keys.at(L"1").at(L"Value_Name").data.size(), 20u);
    // the ignore list never writes it
    IgnoreList ignored(registry.get());
    ignored.Add(&with_name);
    EXPECT_FALSE(RegistryFixture::Take(HKEY_CURRENT_USER, Ignored).keys.at(L"1").count(L"Value_Name"));

    CantDeleteList reloaded(registry.get());
    ASSERT_EQ(reloaded.Count(), 1);
    // After loading, value_data holds the stored Value_Name instead of the file path the record
    // was added with. The ignore list has no such value, so its entry comes back with
    // "C:\gone.wav".
    EXPECT_TRUE(reloaded.Get_Records().items[0]->value_data == L"Sound Name");
    IgnoreList reloaded_ignored(registry.get());
    ASSERT_EQ(reloaded_ignored.Count(), 1);
    EXPECT_TRUE(reloaded_ignored.Get_Records().items[0]->value_data == L"C:\\gone.wav");
}

// The scanner reads both lists on the worker while the interface thread adds to them.
TEST_F(Lists, ReadersOnAnotherThreadWhileEntriesAreAdded)
{
    IgnoreList ignored(registry.get());
    CantDeleteList cant_delete(registry.get());
    std::atomic<bool> done(false);
    std::atomic<int> lookups(0);
    // The reader counts what went wrong, and the main thread checks the count after the join, so
    // no expectation is evaluated on the second thread.
    std::atomic<int> wrong(0);
    std::thread reader([&] {
        // the first entry, once seen, stays; an entry never added is never seen
        Test_Record first(5, HKEY_CURRENT_USER, L"Software\\T\\0", L"n", L"v");
        Test_Record absent(5, HKEY_CURRENT_USER, L"Software\\T\\absent", L"n", L"v");
        // An entry may be missing until its first sighting, as the reader can be ahead of the
        // first Add. Once it has been seen, a lookup that misses it is an error. Each list has its
        // own flag, because the record enters them one after the other.
        bool seen_ignored = false, seen_cant_delete = false;
        while (!done) {
            bool ignored_now = ignored.Contains(&first);
            bool cant_delete_now = cant_delete.IsInCantDeleteList(&first);
            // The absent record catches the opposite mistake, a lookup that matches an entry which
            // is not there.
            if ((seen_ignored && !ignored_now) || (seen_cant_delete && !cant_delete_now) ||
                ignored.Contains(&absent) || cant_delete.IsInCantDeleteList(&absent))
                ++wrong;
            seen_ignored = seen_ignored || ignored_now;
            seen_cant_delete = seen_cant_delete || cant_delete_now;
            ++lookups;
        }
    });
    // Many additions, so that lookups are likely to fall into the middle of one. The record ends
    // with each round; the lists keep their clones.
    for (int i = 0; i < 200; ++i) {
        std::wstring path = L"Software\\T\\" + std::to_wstring(i);
        Test_Record record(5, HKEY_CURRENT_USER, path.c_str(), L"n", L"v");
        ignored.Add(&record);
        cant_delete.AddToCantDeleteList(&record);
    }
    // The reader looks at this flag between rounds. It has to be set before the join, or the join
    // would wait forever.
    done = true;
    reader.join();
    // Without at least one lookup, a count of 0 errors would say nothing.
    EXPECT_GT(lookups.load(), 0);
    EXPECT_EQ(0, wrong.load());
    EXPECT_EQ(ignored.Count(), 200);
    EXPECT_EQ(cant_delete.Count(), 200);
    Test_Record probe(5, HKEY_CURRENT_USER, L"Software\\T\\199", L"n", L"v");
    EXPECT_TRUE(ignored.Contains(&probe));
    EXPECT_TRUE(cant_delete.IsInCantDeleteList(&probe));
}

// An entry a user replaced by a registry link: taking it off the list removes the link key,
// never the key it points to.
TEST_F(Lists, RemovingAnEntryThatIsALinkKeepsWhatItPointsTo)
{
    const std::wstring victim = L"Software\\HkIgnoreLinkVictim";
    // A complete entry, so that the list accepts it when it is read through the link.
    Write_Entry(victim, L"Entry", 5, 0x80000001, L"pv", L"n", L"v");
    HKEY list_key = nullptr;
    // The list key was deleted by the setup, and the link needs it as its parent.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Ignored.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &list_key,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(list_key);
    ASSERT_TRUE(Registry_Link::Plant(Ignored + L"\\3", victim + L"\\Entry"));
    {
        IgnoreList list(registry.get());
        // A count of 1 proves that the entry behind the link was loaded; otherwise the removal
        // below would have nothing to act on.
        ASSERT_EQ(list.Count(), 1);
        list.Remove(list.Get_Records().items[0]);
        EXPECT_EQ(list.Count(), 0);
    }
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, victim + L"\\Entry"));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Ignored + L"\\3"));
    // Clears the link away should the list have left it, before the victim's tree is deleted.
    Registry_Link::Remove(Ignored + L"\\3");
    RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, victim);
}

// The list's key, or the entry's own place, a link into another key: the entry is not written
// there and its save says it failed.
TEST_F(Lists, AnEntryIsNeverWrittenThroughALinkInItsPlaceOrOnTheWay)
{
    const std::wstring victim = L"Software\\HkIgnoreWriteVictim";
    struct Case {
        std::wstring link;
        // In the first case the entry's own place leads to the victim, so its values would land in
        // the victim itself. In the second the whole list key leads there, and they would land in
        // its subkey 1.
        std::wstring target_key;
    } cases[] = {{Ignored + L"\\1", victim}, {Ignored, victim + L"\\1"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.link.begin(), c.link.end()));
        // A failed assertion in the helper leaves the helper alone. The wrapper makes it end the
        // test too, which would otherwise go on without a link.
        ASSERT_NO_FATAL_FAILURE(Plant_Link(c.link, c.target_key, victim));
        // In both cases the path Ignored\1 has to open through the link, or the test would prove
        // nothing.
        ASSERT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Ignored + L"\\1")) << "the link does not lead";

        IgnoreList list(registry.get());
        Test_Record record(5, HKEY_LOCAL_MACHINE, L"Software\\X", L"Updater", L"C:\\gone.exe");
        // Save is called directly here, without Add to give out a number, so the 1 is set by hand
        // to aim at the place the link affects.
        record.list_number = 1;
        EXPECT_FALSE(list.Save(&record));
        DWORD type = 0;
        // Asks for the type alone, without a buffer. Any success would mean that Descr_Type exists
        // behind the link and that the entry was written there.
        EXPECT_NE(RegGetValueW(HKEY_CURRENT_USER, c.target_key.c_str(), L"Descr_Type", RRF_RT_ANY, &type, nullptr,
                               nullptr),
                  ERROR_SUCCESS)
            << "written through the link";
        Registry_Link::Remove(c.link);
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, victim);
    }
}

// An entry the registry refuses (here a link in the list key's place or in the entry's) is
// not kept in memory only, to be gone at the next start unsaid: Add says it failed, the list
// does not hold it, and nothing of it is left half written.
TEST_F(Lists, AnEntryTheRegistryRefusesIsNeitherKeptNorLeftHalfWritten)
{
    const std::wstring victim = L"Software\\HkIgnoreRefusedVictim";
    struct Case {
        std::wstring link;
        std::wstring target_key;
    } cases[] = {{Ignored + L"\\1", victim}, {Ignored, victim + L"\\1"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.link.begin(), c.link.end()));
        ASSERT_NO_FATAL_FAILURE(Plant_Link(c.link, c.target_key, victim));
        {
            IgnoreList list(registry.get());
            // The count is taken after loading, so the comparison below covers just what Add did,
            // whatever was read through the link.
            const int before = list.Count();
            Test_Record record(5, HKEY_LOCAL_MACHINE, L"Software\\X", L"Updater", L"C:\\gone.exe");
            EXPECT_FALSE(list.Add(&record));
            EXPECT_EQ(list.Count(), before);
            // If the record had stayed in memory, it would be ignored until the program ends and
            // then show up again after the next start.
            EXPECT_FALSE(list.Contains(&record));
        }
        DWORD type = 0;
        EXPECT_NE(RegGetValueW(HKEY_CURRENT_USER, c.target_key.c_str(), L"Descr_Type", RRF_RT_ANY, &type, nullptr,
                               nullptr),
                  ERROR_SUCCESS)
            << "written through the link";
        // The link is taken away first, so the list read below is the one in the registry itself
        // and not the victim's keys.
        Registry_Link::Remove(c.link);
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, victim);
        // and what the next start reads holds no trace of it
        IgnoreList next(registry.get());
        // In the first case the list key is still there but has no entry; in the second the list
        // key itself was the link and is gone. Both have to load as an empty list.
        EXPECT_EQ(next.Count(), 0);
    }
}
