// File associations, Explorer's extension list, event sounds, MRU lists, typed
// addresses and Start menu order entries.

#include "Record_Fixture.h"

#include <shlobj.h>
#include <memory>
#include "AExtensionExplorer.h"
#include "AKey_Descr_Aplication_Events.h"
#include "AKey_Descr_Common.h"
#include "AKey_Descr_Extension.h"
#include "AKey_Ie_Url_History.h"
#include "AKey_Mru_List.h"
#include "AKey_Start_Menu.h"
#include "RegistryFixture.h"

namespace {
// This is the user's real Explorer list and not a place below the scratch key. Tests that plant
// here use a fresh extension for each case and rely on the fixture to remove exactly that key.
const wchar_t *const FILE_EXTS = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";
}

class Shell_Records_Test : public Record_Fixture {
protected:
    std::wstring Key(const wchar_t *leaf) const { return std::wstring(Scratch_Path()) + L"\\" + leaf; }
    // Skips the opening brace and takes the first eight hex digits, so "{1A2B3C4D-..." gives
    // ".hktest1A2B3C4D". A new name each call keeps the cases from meeting each other's keys or a
    // real association.
    static std::wstring New_Extension() { return L".hktest" + New_Guid().substr(1, 8); }
    // A record as a collector would hand it over, with hive, path and name but no value data.
    // Records built from it have to get everything else from the registry when they are checked.
    static AKey_Descr_Common Raw(HKEY hive, const std::wstring &path, const std::wstring &name)
    {
        return AKey_Descr_Common(hive, AString(path.c_str()), name.c_str(), AString(), 0, 0);
    }
};

TEST_F(Shell_Records_Test, ClassKeyIsAProblemOnlyWhenItHoldsNothing)
{
    // Each case puts at most one thing into the class key: a default value of either text type, a
    // subkey, or a named value. Any one of them is enough to make the key valid; only the bare key
    // is a problem.
    const struct {
        const wchar_t *content;
        bool valid;
    } cases[] = {{L"empty", false}, {L"expand", true}, {L"text", true}, {L"subkey", true}, {L"named", true}};
    for (const auto &c : cases) {
        std::wstring extension = New_Extension();
        Plant_Key(HKEY_CLASSES_ROOT, extension);
        std::wstring content = c.content;
        if (content == L"expand")
            Plant_Text(HKEY_CLASSES_ROOT, extension, nullptr, L"%SystemRoot%\\x", REG_EXPAND_SZ);
        else if (content == L"text")
            Plant_Text(HKEY_CLASSES_ROOT, extension, nullptr, L"hktestfile");
        else if (content == L"subkey")
            Plant_Key(HKEY_CLASSES_ROOT, extension + L"\\OpenWithProgids");
        else if (content == L"named")
            Plant_Text(HKEY_CLASSES_ROOT, extension, L"Content Type", L"text/plain");
        AKey_Descr_Common raw = Raw(HKEY_CLASSES_ROOT, extension, extension);
        ASSERT_TRUE(Not_Wildcard(raw));
        AKey_Descr_Extension record(raw);
        EXPECT_EQ(record.Check(), c.valid) << c.content;
        if (!c.valid) {
            // Fixing a clone instead of the checked record shows that the copy carries everything
            // the deletion needs.
            std::unique_ptr<AKey_Descr> copy(record.Clone());
            EXPECT_TRUE(copy->Fix());
            EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CLASSES_ROOT, extension));
        }
    }
    // Names starting with a star are turned away, alone or with text after it. HKEY_CLASSES_ROOT\*
    // holds the handlers for all files, so it must not be judged as if it were one extension.
    EXPECT_FALSE(Not_Wildcard(Raw(HKEY_CLASSES_ROOT, L"*", L"*")));
    EXPECT_FALSE(Not_Wildcard(Raw(HKEY_CLASSES_ROOT, L"*.hk", L"*.hk")));
}

TEST_F(Shell_Records_Test, FileExtsEntryIsJudgedByItsListsAndTheClassKey)
{
    enum Class_Key { NO_CLASS, CLASS, DENIED_CLASS };
    // The rows give the rule. An entry can be a problem only if both subkeys exist. Then two empty
    // lists are enough, even with a class key present, while an entry with one filled list is a
    // problem only if the class key is missing too. With one subkey absent the entry is valid
    // whatever the other holds.
    const struct {
        bool list, progids; // the subkey exists
        bool list_value, progid_value;
        Class_Key class_key;
        bool valid;
    } cases[] = {
        {true, true, false, false, CLASS, false},
        {true, true, true, false, NO_CLASS, false},
        {true, true, false, true, NO_CLASS, false},
        {true, true, true, true, CLASS, true},
        {true, false, true, false, NO_CLASS, true},
        {false, true, false, false, NO_CLASS, true},
        // a class key we may not read is no missing class key
        {true, true, true, false, DENIED_CLASS, true},
    };
    for (const auto &c : cases) {
        std::wstring extension = New_Extension();
        std::wstring path = std::wstring(FILE_EXTS) + L"\\" + extension;
        Plant_Key(HKEY_CURRENT_USER, path);
        if (c.list)
            Plant_Key(HKEY_CURRENT_USER, path + L"\\OpenWithList");
        if (c.progids)
            Plant_Key(HKEY_CURRENT_USER, path + L"\\OpenWithProgids");
        if (c.list_value)
            Plant_Text(HKEY_CURRENT_USER, path + L"\\OpenWithList", L"a", L"notepad.exe");
        // The ProgID is the name of the value and its text is empty, so the list counts as filled
        // by having a value at all, not by that value's data.
        if (c.progid_value)
            Plant_Text(HKEY_CURRENT_USER, path + L"\\OpenWithProgids", L"hktestfile", L"", REG_NONE);
        // Covers the denied case too, because the key has to exist before its access can be taken
        // away.
        if (c.class_key != NO_CLASS)
            Plant_Text(HKEY_CLASSES_ROOT, extension, nullptr, L"hktestfile");
        if (c.class_key == DENIED_CLASS)
            Protect_Key(HKEY_CLASSES_ROOT, extension, L"D:(D;;KA;;;WD)");
        AKey_Descr_Extension record(Raw(HKEY_CURRENT_USER, path, extension));
        EXPECT_EQ(record.Check(), c.valid) << extension.c_str();
        if (!c.valid) {
            EXPECT_TRUE(record.Fix());
            EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, path));
        }
        // Also holds for the valid rows: checking alone must not remove or change the entry.
        EXPECT_EQ(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, path), c.valid);
    }
}

TEST_F(Shell_Records_Test, ExplorerEntryWithOnlyEmptySubkeysLosesThemAndKeepsItsKey)
{
    std::wstring extension = New_Extension();
    std::wstring path = std::wstring(FILE_EXTS) + L"\\" + extension;
    Plant_Key(HKEY_CURRENT_USER, path + L"\\OpenWithList");
    Plant_Key(HKEY_CURRENT_USER, path + L"\\UserChoice");
    // A value on the entry key itself does not save its empty subkeys, and it must still be there
    // after the fix, which removes the listed subkeys and not the key.
    Plant_Text(HKEY_CURRENT_USER, path, L"Keep", L"x");
    AExtensionExplorer record(Raw(HKEY_CURRENT_USER, path, extension));
    EXPECT_FALSE(record.Check());
    // Has to be an ASSERT, as the next lines index both names.
    ASSERT_EQ(record.subkey_names.size(), 2u);
    // The value data holds the same names in the same order as the list, parted by a line break
    // with none at the end. The expected text is built from the list because the test accepts the
    // two names in either order.
    std::wstring listed = record.subkey_names[0] + L"\r\n" + record.subkey_names[1];
    EXPECT_STREQ(record.value_data.c_str(), listed.c_str());
    EXPECT_TRUE((record.subkey_names[0] == L"OpenWithList" && record.subkey_names[1] == L"UserChoice") ||
                (record.subkey_names[1] == L"OpenWithList" && record.subkey_names[0] == L"UserChoice"));
    std::unique_ptr<AExtensionExplorer> copy(static_cast<AExtensionExplorer *>(record.Clone()));
    // Fix works from this list, so a clone that lost it would have nothing to delete.
    EXPECT_EQ(copy->subkey_names, record.subkey_names);
    EXPECT_TRUE(copy->Fix());
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, path + L"\\OpenWithList"));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, path + L"\\UserChoice"));
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, path, L"Keep"));
}

TEST_F(Shell_Records_Test, ExplorerEntryWithContentOrWithoutAnOpenWithListIsValid)
{
    // Neither entry has an OpenWithList. The first also has content; the second holds only an
    // empty subkey and is valid just because OpenWithList is absent.
    const struct {
        const wchar_t *subkey;
        bool with_value;
    } cases[] = {{L"OpenWithProgids", true}, {L"UserChoice", false}};
    for (const auto &c : cases) {
        std::wstring extension = New_Extension();
        std::wstring path = std::wstring(FILE_EXTS) + L"\\" + extension;
        Plant_Key(HKEY_CURRENT_USER, path + L"\\" + c.subkey);
        if (c.with_value)
            Plant_Text(HKEY_CURRENT_USER, path + L"\\" + c.subkey, L"hkfile", L"");
        AExtensionExplorer record(Raw(HKEY_CURRENT_USER, path, extension));
        EXPECT_TRUE(record.Check()) << c.subkey;
        // A valid entry must not be left with subkey names in its value data.
        EXPECT_EQ(record.value_data.length, 0);
    }
}

TEST_F(Shell_Records_Test, ExtensionEntriesWhoseKeyWentAfterTheCollectionAreValid)
{
    // collected as empty problems, then gone before their check
    std::wstring extension = New_Extension();
    std::wstring file_exts = std::wstring(FILE_EXTS) + L"\\" + extension;
    Plant_Key(HKEY_CURRENT_USER, file_exts + L"\\OpenWithList");
    Plant_Key(HKEY_CURRENT_USER, file_exts + L"\\OpenWithProgids");
    std::wstring class_key = New_Extension();
    Plant_Key(HKEY_CLASSES_ROOT, class_key);
    // All three records are built while their keys still exist and are checked for real only after
    // the deletion.
    AExtensionExplorer explorer(Raw(HKEY_CURRENT_USER, file_exts, extension));
    AKey_Descr_Extension association(Raw(HKEY_CURRENT_USER, file_exts, extension));
    AKey_Descr_Extension class_entry(Raw(HKEY_CLASSES_ROOT, class_key, class_key));
    // while the keys are there, each is a problem
    EXPECT_FALSE(AExtensionExplorer(explorer).Check());
    // These checks run on temporary copies. Run on the originals, they would leave their findings
    // there, and the later checks would no longer start from a freshly collected record.
    EXPECT_FALSE(AKey_Descr_Extension(association).Check());
    EXPECT_FALSE(AKey_Descr_Extension(class_entry).Check());
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteTreeW(HKEY_CURRENT_USER, file_exts.c_str()));
    ASSERT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, file_exts));
    // A plain key deletion is enough here since the class key has no subkeys; the Explorer entry
    // above has two and needs the tree deletion.
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyW(HKEY_CLASSES_ROOT, class_key.c_str()));
    EXPECT_TRUE(explorer.Check());
    // With no names listed, a Fix that ran anyway would have no subkey to remove.
    EXPECT_TRUE(explorer.subkey_names.empty());
    EXPECT_TRUE(association.Check());
    EXPECT_TRUE(class_entry.Check());
}

// Both record types read the same Explorer entry and may share one read of it. Each case is judged
// three times, without sharing and with either record going first, and the verdicts and the listed
// names must be the same each time.
TEST_F(Shell_Records_Test, FileExtsRecordsSharingOneReadJudgeAsEachAlone)
{
    enum Order { ALONE, ASSOCIATION_FIRST, EXPLORER_FIRST };
    // The two records follow different rules, and the first four rows show all four pairs of
    // verdicts. The Explorer record needs an OpenWithList and nothing but empty subkeys. A subkey
    // that cannot be opened does not count as empty: a denied UserChoice clears the Explorer
    // record, yet the association, judged by the other two subkeys, stays a problem.
    const struct {
        const wchar_t *subkeys[3];
        const wchar_t *with_value; // the subkey given a value
        const wchar_t *denied;     // the subkey we may not open
        bool class_key;
        bool association_valid, explorer_valid;
        const wchar_t *explorer_listed;
    } cases[] = {
        {{L"OpenWithList", L"OpenWithProgids"}, nullptr, nullptr, true, false, false,
         L"OpenWithList\r\nOpenWithProgids"},
        {{L"OpenWithList", L"OpenWithProgids"}, L"OpenWithList", nullptr, false, false, true, L""},
        {{L"OpenWithList", L"OpenWithProgids"}, L"OpenWithProgids", nullptr, true, true, true, L""},
        {{L"OpenWithList", L"UserChoice"}, nullptr, nullptr, false, true, false, L"OpenWithList\r\nUserChoice"},
        // the registry opens a name whatever its case; Explorer's test wants the exact names
        {{L"openwithlist", L"OPENWITHPROGIDS"}, nullptr, nullptr, false, false, true, L""},
        {{L"OpenWithList", L"OpenWithProgids", L"UserChoice"}, nullptr, L"UserChoice", false, false, true, L""},
        {{L"OpenWithList", L"OpenWithProgids"}, nullptr, L"OpenWithList", false, true, true, L""},
    };
    for (const auto &c : cases) {
        std::wstring extension = New_Extension();
        std::wstring path = std::wstring(FILE_EXTS) + L"\\" + extension;
        Plant_Key(HKEY_CURRENT_USER, path);
        for (const wchar_t *subkey : c.subkeys) {
            // Rows with two subkeys leave the third pointer null.
            if (subkey)
                Plant_Key(HKEY_CURRENT_USER, path + L"\\" + subkey);
        }
        if (c.with_value)
            Plant_Text(HKEY_CURRENT_USER, path + L"\\" + c.with_value, L"a", L"notepad.exe");
        if (c.denied)
            Protect_Key(HKEY_CURRENT_USER, path + L"\\" + c.denied, L"D:(D;;KA;;;WD)");
        if (c.class_key)
            Plant_Text(HKEY_CLASSES_ROOT, extension, nullptr, L"hktestfile");
        // Nothing is fixed inside this loop, so the keys planted once for the case serve all three
        // orders.
        for (Order order : {ALONE, ASSOCIATION_FIRST, EXPLORER_FIRST}) {
            AKey_Descr_Extension association(Raw(HKEY_CURRENT_USER, path, extension));
            AExtensionExplorer explorer(Raw(HKEY_CURRENT_USER, path, extension));
            if (order != ALONE) {
                // Each round makes a new shared object held by both records, so nothing read in
                // one order can carry over into the next.
                association.shared_read = std::make_shared<Extension_Key_Read>();
                explorer.shared_read = association.shared_read;
            }
            bool association_valid, explorer_valid;
            if (order == EXPLORER_FIRST) {
                explorer_valid = explorer.Check();
                association_valid = association.Check();
            } else {
                association_valid = association.Check();
                explorer_valid = explorer.Check();
            }
            EXPECT_EQ(association_valid, c.association_valid) << c.subkeys[0] << " order " << order;
            EXPECT_EQ(explorer_valid, c.explorer_valid) << c.subkeys[0] << " order " << order;
            EXPECT_STREQ(explorer.value_data.c_str(), c.explorer_listed) << c.subkeys[0] << " order " << order;
        }
    }
}

TEST_F(Shell_Records_Test, EventSoundIsTheDefaultValueNamingAFile)
{
    std::wstring path = Key(L"AppEvents\\Schemes\\Apps\\HkTest\\Event\\.Current");
    Plant_Text(HKEY_CURRENT_USER, path, nullptr, L"C:\\hk_missing\\sound.wav");
    Plant_Text(HKEY_CURRENT_USER, path, L"Other", L"C:\\hk_missing\\other.wav", REG_EXPAND_SZ);
    Plant_Dword(HKEY_CURRENT_USER, path, L"Number", 1);
    AKey_Descr_Aplication_Events key(Raw(HKEY_CURRENT_USER, path, L".Current"));
    AList<AKey_Descr_Aplication_Events *> values;
    ASSERT_TRUE(key.List_Values(values));
    // Three values were planted but two are listed: the number is left out, while plain and
    // expandable text both count.
    ASSERT_EQ(values.count, 2);
    int sounds = 0;
    for (int i = 0; i < values.count; ++i) {
        // The list hands out raw pointers. Taking ownership at once means that the skip below
        // frees the record too.
        std::unique_ptr<AKey_Descr_Aplication_Events> value(values.items[i]);
        // The name is that of the key and not of the value; the value's own name is kept in
        // value_name_to_read.
        EXPECT_STREQ(value->name.c_str(), L".Current");
        EXPECT_EQ(value->list_number, 0);
        if (!Is_Sound_Entry(*value))
            continue;
        ++sounds;
        // An empty name stands for the key's default value. That is what makes this entry the
        // sound, since Other names a .wav file as well and is refused.
        EXPECT_EQ(value->value_name_to_read.length, 0);
        EXPECT_STREQ(value->value_data.c_str(), L"C:\\hk_missing\\sound.wav");
        EXPECT_FALSE(value->Check());
        // The copy needs the value name as well as the data, because Fix must delete this one
        // value and leave its neighbours.
        std::unique_ptr<AKey_Descr_Aplication_Events> copy(static_cast<AKey_Descr_Aplication_Events *>(value->Clone()));
        EXPECT_EQ(copy->value_name_to_read.length, 0);
        EXPECT_STREQ(copy->value_data.c_str(), L"C:\\hk_missing\\sound.wav");
        // Deleting inside the loop is harmless to the walk, as the values were all listed before
        // it began.
        EXPECT_TRUE(copy->Fix());
    }
    EXPECT_EQ(sounds, 1);
    // The empty name asks for the default value, which must be gone while the other text value
    // stays.
    EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, path, L""));
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, path, L"Other"));

    AKey_Descr_Aplication_Events missing(HKEY_CURRENT_USER, AString(Key(L"NoSuchKey").c_str()), L"x", AString(), REG_SZ,
                                         0);
    AList<AKey_Descr_Aplication_Events *> none;
    // A key that is not there is reported as a failure, which a caller can tell from a key without
    // text values.
    EXPECT_FALSE(missing.List_Values(none));
}

TEST_F(Shell_Records_Test, OnlyDefaultsThatLookLikeFilesAreCollected)
{
    const std::wstring notepad = Windows_Folder() + L"\\notepad.exe";
    // The valid column counts only where collected is true; for Beep and the empty text it is not
    // looked at.
    const struct {
        std::wstring sound;
        bool collected;
        bool valid;
    } cases[] = {{L"Beep", false, false}, {L"", false, false}, {notepad, true, true}};
    for (const auto &c : cases) {
        // The same key serves all rows, and each planting overwrites the default value of the row
        // before.
        std::wstring path = Key(L"AppEvents\\Sounds");
        Plant_Text(HKEY_CURRENT_USER, path, nullptr, c.sound);
        // Built without value data, so the sound has to be read from the key before it can be
        // judged to look like a file.
        AKey_Descr_Aplication_Events record(HKEY_CURRENT_USER, AString(path.c_str()), L"Sounds", AString(), REG_SZ, 0);
        EXPECT_EQ(Is_Sound_Entry(record), c.collected) << c.sound.c_str();
        if (c.collected) {
            EXPECT_EQ(record.Check(), c.valid) << c.sound.c_str();
        }
    }
}

TEST_F(Shell_Records_Test, MruListLosesExactlyTheEntriesNamingMissingFiles)
{
    std::wstring path = Key(L"OpenSaveMRU\\txt");
    // The order names c, b, a and d. Here a is an existing file, c an existing folder, b a missing
    // file, and d has no value at all. Only b is reported, so a folder counts as found and a
    // letter without a value is no problem.
    Plant_Text(HKEY_CURRENT_USER, path, L"MRUList", L"cbad");
    Plant_Text(HKEY_CURRENT_USER, path, L"a", Windows_Folder() + L"\\notepad.exe");
    Plant_Text(HKEY_CURRENT_USER, path, L"b", L"C:\\hk_missing\\b.txt");
    Plant_Text(HKEY_CURRENT_USER, path, L"c", Windows_Folder());
    AKey_Descr_Common raw = Raw(HKEY_CURRENT_USER, path, L"txt");
    // Fills the record's value data from MRUList. This comes before the list record is built from
    // it, so that record starts out with the order "cbad".
    ASSERT_TRUE(Read_Mru_Order(raw));
    EXPECT_STREQ(raw.value_data.c_str(), L"cbad");
    AKey_Mru_List record(raw);
    EXPECT_FALSE(record.Check());
    EXPECT_STREQ(record.bad_letters.c_str(), L"b");
    std::unique_ptr<AKey_Mru_List> copy(static_cast<AKey_Mru_List *>(record.Clone()));
    EXPECT_STREQ(copy->bad_letters.c_str(), L"b");
    EXPECT_TRUE(copy->Fix());
    EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, path, L"b"));
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, path, L"a"));
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, path, L"c"));
    // Fix deletes the value b but leaves the order text alone, so afterwards b is a letter without
    // a value, just as d was from the start.
    EXPECT_EQ(Read_Text(HKEY_CURRENT_USER, path, L"MRUList"), L"cbad");

    // The parent key exists only because its subkey txt was planted. It has no MRUList of its own,
    // so there is no order to read.
    AKey_Descr_Common no_order = Raw(HKEY_CURRENT_USER, Key(L"OpenSaveMRU"), L"OpenSaveMRU");
    EXPECT_FALSE(Read_Mru_Order(no_order));
}

TEST_F(Shell_Records_Test, MruFixOfAKeyThatHasGoneSucceeds)
{
    // what had to go is gone already
    AKey_Mru_List record(HKEY_CURRENT_USER, AString(Key(L"OpenSaveMRU\\gone").c_str()), L"gone", AString(L"a"), REG_SZ,
                         0);
    // Set by hand because no Check runs here. With no bad letters Fix would have nothing to
    // remove, and its success would say nothing about the missing key.
    record.bad_letters = L"a";
    EXPECT_TRUE(record.Fix());
}

TEST_F(Shell_Records_Test, EveryTypedAddressIsReportedAndItsRemovalIsReported)
{
    std::wstring path = Key(L"TypedURLs");
    Plant_Text(HKEY_CURRENT_USER, path, L"url1", L"http://example.invalid/");
    Plant_Text(HKEY_CURRENT_USER, path, L"url2", L"http://example.invalid/2");
    AKey_Ie_Url_History record(HKEY_CURRENT_USER, AString(path.c_str()), L"url1", AString(L"http://example.invalid/"),
                               REG_SZ, 0);
    EXPECT_FALSE(record.Check());
    std::unique_ptr<AKey_Descr> copy(record.Clone());
    // Removes one value by its name and not the key, which is why url2 must still be there
    // afterwards.
    EXPECT_TRUE(copy->Fix());
    EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, path, L"url1"));
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, path, L"url2"));
    // A second fix finds no value to delete and says so. This differs from the MRU fix above,
    // which counts a missing key as success.
    EXPECT_FALSE(copy->Fix());
    // a new address typed later is found again
    Plant_Text(HKEY_CURRENT_USER, path, L"url1", L"http://example.invalid/3");
    // The record that was checked at the start is asked again and then fixed, so neither its
    // earlier verdict nor the clone's fix may have changed it.
    EXPECT_FALSE(record.Check());
    EXPECT_TRUE(record.Fix());
}

TEST_F(Shell_Records_Test, StartMenuOrderIsValidWhileItsFolderExistsForTheUserOrForAll)
{
    wchar_t user[MAX_PATH] = {};
    wchar_t common[MAX_PATH] = {};
    // The last argument has the folder created if it is missing, so that the test folders can be
    // planted below it.
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, user, CSIDL_PROGRAMS, TRUE));
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, common, CSIDL_COMMON_PROGRAMS, TRUE));
    // The new GUID keeps the names free, which Plant_Folder insists on, and keeps real Start menu
    // folders out of the test.
    std::wstring user_only = L"HkTest User " + New_Guid();
    std::wstring common_only = L"HkTest Common " + New_Guid();
    Plant_Folder(std::wstring(user) + L"\\" + user_only);
    Plant_Folder(std::wstring(common) + L"\\" + common_only);
    const struct {
        std::wstring folder;
        bool valid;
    } cases[] = {{user_only, true}, {common_only, true}, {L"HkTest Gone " + New_Guid(), false}};
    for (const auto &c : cases) {
        // The part after Programs names the folder looked for below the user's and the common
        // Programs folder. The third row's folder was planted in neither, so only that entry is a
        // problem.
        std::wstring path = Key(L"MenuOrder\\Start Menu2\\Programs\\") + c.folder;
        // The Order value is the same in each case, so the verdict has to come from the folder and
        // not from the stored order.
        Plant_Text(HKEY_CURRENT_USER, path, L"Order", L"", REG_BINARY);
        AKey_Start_Menu record(Raw(HKEY_CURRENT_USER, path, c.folder));
        EXPECT_EQ(record.Check(), c.valid) << c.folder.c_str();
        if (!c.valid) {
            std::unique_ptr<AKey_Descr> copy(record.Clone());
            EXPECT_TRUE(copy->Fix());
            EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, path));
        }
    }
}
