// The record factory over every type code, the path text of a record, and the guards of
// the shared key deletion that every key-removing fix relies on.

#include "Record_Fixture.h"

#include <climits>
#include <memory>
#include <typeinfo>
#include "AExtensionExplorer.h"
#include "AKey_Descr_App_Path.h"
#include "AKey_Descr_Aplication_Events.h"
#include "AKey_Descr_CLSID.h"
#include "AKey_Descr_Common.h"
#include "AKey_Descr_Extension.h"
#include "AKey_Descr_File.h"
#include "AKey_Descr_Font.h"
#include "AKey_Descr_Help.h"
#include "AKey_Descr_Shared_DLL.h"
#include "AKey_Descr_Startup.h"
#include "AKey_Ie_Url_History.h"
#include "AKey_Invalid_Interface.h"
#include "AKey_Invalid_Typelib.h"
#include "AKey_Mru_List.h"
#include "AKey_Start_Menu.h"
#include "AKey_Uninstall_Entries.h"
#include "AKey_Win_Services.h"
#include "RegistryFixture.h"

namespace {
// One row of the expected table: the type code handed to Create, the dynamic class that has to
// come back and the text id it has to report. The type_info is held by reference, which is sound
// because such objects live until the program ends.
struct Factory_Case {
    int type;
    const std::type_info &class_type;
    int text_id;
};

// The codes run from 0 to 17 without a gap. Codes 5 and 7 both expect text id 327, so the id alone
// cannot tell the classes apart and the test compares typeid as well. A new type code needs a row
// here, and the first refused code in the next test, 18, has to move with it.
const Factory_Case FACTORY_CASES[] = {
    {0, typeid(AKey_Descr_Common), 0},         {1, typeid(AKey_Descr_CLSID), 319},
    {2, typeid(AKey_Descr_Font), 321},         {3, typeid(AKey_Descr_App_Path), 323},
    {4, typeid(AKey_Descr_Help), 325},         {5, typeid(AKey_Descr_Startup), 327},
    {6, typeid(AKey_Descr_Shared_DLL), 331},   {7, typeid(AKey_Descr_File), 327},
    {8, typeid(AKey_Descr_Extension), 333},    {9, typeid(AKey_Descr_Aplication_Events), 336},
    {10, typeid(AKey_Uninstall_Entries), 972}, {11, typeid(AKey_Invalid_Interface), 973},
    {12, typeid(AKey_Invalid_Typelib), 979},   {13, typeid(AKey_Mru_List), 975},
    {14, typeid(AKey_Ie_Url_History), 982},    {15, typeid(AKey_Win_Services), 977},
    {16, typeid(AKey_Start_Menu), 1130},       {17, typeid(AExtensionExplorer), 1762},
};
} // namespace

TEST(RecordFactory, BuildsTheClassOfEveryTypeCodeFromItsParts)
{
    for (const Factory_Case &expected : FACTORY_CASES) {
        std::unique_ptr<AKey_Descr> record(AKey_Descr::Create(expected.type, HKEY_CURRENT_USER, AString(L"Software\\X"),
                                                              L"Y", AString(L"Z"), REG_EXPAND_SZ, 7));
        // Has to be an ASSERT: the lines below dereference the record, so the test must stop at a
        // null.
        ASSERT_NE(record, nullptr) << expected.type;
        // Applied to a dereferenced base pointer with virtual functions, typeid gives the class of
        // the object itself, so this tells which constructor the factory chose.
        EXPECT_EQ(typeid(*record), expected.class_type) << expected.type;
        EXPECT_EQ(record->Get_Descr_Type(), expected.type);
        EXPECT_EQ(record->Get_Text_Id(), expected.text_id) << expected.type;
        EXPECT_EQ(record->hive, HKEY_CURRENT_USER);
        EXPECT_TRUE(record->key_path == L"Software\\X");
        EXPECT_TRUE(record->name == L"Y");
        // built from parts, so the shared DLL record keeps the value data it was given
        EXPECT_TRUE(record->value_data == L"Z") << expected.type;
        EXPECT_EQ(record->value_type, REG_EXPAND_SZ);
        EXPECT_EQ(record->list_number, 7);
    }
}

TEST(RecordFactory, AnswersNullForCodesOutsideTheTable)
{
    // 18 and -1 lie directly beside the valid range at either end. The two extremes catch a range
    // test that looks at one end only or wraps in arithmetic.
    for (int type : {18, 19, -1, 100, INT_MAX, INT_MIN})
        EXPECT_EQ(AKey_Descr::Create(type, HKEY_CURRENT_USER, AString(L"A"), L"B", AString(L"C"), 1, 0), nullptr)
            << type;
}

TEST(RecordFactory, AStoredEventRecordReadsTheValueItWasStoredWith)
{
    // For code 9 the value data doubles as the name of the value to read: "Sound" comes back as
    // the stored value name, not the key name "X".
    std::unique_ptr<AKey_Descr> record(
        AKey_Descr::Create(9, HKEY_CURRENT_USER, AString(L"AppEvents\\X"), L"X", AString(L"Sound"), REG_SZ, 3));
    ASSERT_NE(record->Get_Stored_Value_Name(), nullptr);
    EXPECT_TRUE(*record->Get_Stored_Value_Name() == L"Sound");
    std::unique_ptr<AKey_Descr> other(
        AKey_Descr::Create(5, HKEY_CURRENT_USER, AString(L"A"), L"B", AString(L"C"), 1, 0));
    // Other record types answer with a null pointer, as code 5 does here, so a caller has to test
    // the pointer before reading through it.
    EXPECT_EQ(other->Get_Stored_Value_Name(), nullptr);
}

TEST(RecordFullPath, PrefixesEveryHiveAndNothingElse)
{
    // Five hives get a prefix; for the other handles the bare path comes back. In a 64-bit build
    // HKEY_LOCAL_MACHINE is sign-extended to 0xFFFFFFFF80000002, so the plain 0x80000002 in the
    // last row is a different handle. In a 32-bit build the two would be equal and that row would
    // not hold.
    const struct {
        HKEY hive;
        const wchar_t *path;
    } cases[] = {
        {HKEY_CLASSES_ROOT, L"HKEY_CLASSES_ROOT\\SOFTWARE\\X"},
        {HKEY_CURRENT_USER, L"HKEY_CURRENT_USER\\SOFTWARE\\X"},
        {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE\\SOFTWARE\\X"},
        {HKEY_USERS, L"HKEY_USERS\\SOFTWARE\\X"},
        {HKEY_CURRENT_CONFIG, L"HKEY_CURRENT_CONFIG\\SOFTWARE\\X"},
        {HKEY_PERFORMANCE_DATA, L"SOFTWARE\\X"},
        {nullptr, L"SOFTWARE\\X"},
        // a hive number read back without its sign is no known hive
        {reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)), L"SOFTWARE\\X"},
    };
    for (const auto &c : cases) {
        AKey_Descr_Help record(c.hive, AString(L"SOFTWARE\\X"), L"Y", AString(), REG_SZ, 0);
        EXPECT_STREQ(record.Get_Full_Path().c_str(), c.path);
    }
}

// An empty subclass gives these tests a suite name of their own, since gtest wants one fixture
// class for each suite.
class Key_Tree_Guard_Test : public Record_Fixture {};

TEST_F(Key_Tree_Guard_Test, RefusesAnEmptyPath)
{
    // Keep gets a child so that a deletion which takes the opened key itself as its target would
    // show up as a lost subkey.
    std::wstring path = std::wstring(Scratch_Path()) + L"\\Keep\\Child";
    Plant_Key(HKEY_CURRENT_USER, path);
    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (std::wstring(Scratch_Path()) + L"\\Keep").c_str(), 0, KEY_ALL_ACCESS,
                            &opened),
              ERROR_SUCCESS);
    // To the registry functions an empty or null subkey means the opened key itself, so an
    // unguarded tree deletion would empty whatever the handle stands for.
    EXPECT_FALSE(Delete_Key_Tree(opened, L""));
    EXPECT_FALSE(Delete_Key_Tree(opened, nullptr));
    RegCloseKey(opened);
    EXPECT_FALSE(Delete_Key_Tree(HKEY_CURRENT_USER, L""));
    // The path does exist below HKEY_CURRENT_USER, so the last check also shows that a null hive
    // is not quietly replaced by that one.
    EXPECT_FALSE(Delete_Key_Tree(nullptr, path.c_str()));
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, path));
}

TEST_F(Key_Tree_Guard_Test, StoredRecordsNamingAHiveOrAnUnknownHiveRemoveNothing)
{
    std::wstring path = std::wstring(Scratch_Path()) + L"\\Keep";
    Plant_Key(HKEY_CURRENT_USER, path + L"\\InprocServer32");
    // HKEY_CURRENT_USER read back without its sign: Wine still opens keys through it
    HKEY unsigned_hive = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u));
    // Two rows pair a real path with a handle that is no known hive, and two pair a real hive with
    // a path that names only its root. A lone backslash has to count as empty.
    const struct {
        HKEY hive;
        std::wstring path;
    } places[] = {{unsigned_hive, path}, {nullptr, path}, {HKEY_CURRENT_USER, L""}, {HKEY_CURRENT_USER, L"\\"}};
    // Fix runs without a Check before it, as for a record that was stored earlier and read back,
    // so the guard cannot lean on anything Check would have found out.
    for (int type : {1, 8, 16}) {
        for (const auto &place : places) {
            std::unique_ptr<AKey_Descr> stored(
                AKey_Descr::Create(type, place.hive, AString(place.path.c_str()), L"Keep", AString(), 0, 1));
            EXPECT_FALSE(stored->Fix()) << type << " " << place.path.c_str();
            EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, path + L"\\InprocServer32")) << type;
        }
    }
    std::unique_ptr<AKey_Descr> explorer(
        AKey_Descr::Create(17, unsigned_hive, AString(path.c_str()), L"Keep", AString(), 0, 1));
    // This record deletes the subkeys it has listed, and Check is what normally fills the list.
    // Without a name put in by hand Fix would have nothing to attempt and the refusal would prove
    // nothing.
    static_cast<AExtensionExplorer *>(explorer.get())->subkey_names.push_back(L"InprocServer32");
    EXPECT_FALSE(explorer->Fix());
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, path + L"\\InprocServer32"));
}

TEST_F(Key_Tree_Guard_Test, RemovesANestedTreeAndCountsAMissingKeyAsGone)
{
    std::wstring path = std::wstring(Scratch_Path()) + L"\\Tree";
    Plant_Text(HKEY_CURRENT_USER, path + L"\\A\\B\\C", L"v", L"x");
    Plant_Key(HKEY_CURRENT_USER, path + L"\\D");
    Plant_Key(HKEY_CURRENT_USER, std::wstring(Scratch_Path()) + L"\\Sibling");
    EXPECT_TRUE(Delete_Key_Tree(HKEY_CURRENT_USER, path.c_str()));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, path));
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, std::wstring(Scratch_Path()) + L"\\Sibling"));
    // The same call again, now on a missing key, still answers true: what counts is that the key
    // is gone, so a repeated fix is no failure.
    EXPECT_TRUE(Delete_Key_Tree(HKEY_CURRENT_USER, path.c_str()));
}

class Unopenable_Key_Test : public Record_Fixture {};

TEST_F(Unopenable_Key_Test, ARecordWhoseKeyDoesNotOpenIsValid)
{
    std::wstring missing = std::wstring(Scratch_Path()) + L"\\Missing";
    std::wstring denied = std::wstring(Scratch_Path()) + L"\\Denied";
    // The content would be a problem if it could be read: x names a missing file and the MRU order
    // lists x. A valid verdict on this key therefore comes from the failed open and not from
    // harmless data.
    Plant_Text(HKEY_CURRENT_USER, denied, L"x", L"C:\\hk_missing\\x.exe");
    Plant_Text(HKEY_CURRENT_USER, denied, L"MRUList", L"x");
    Protect_Key(HKEY_CURRENT_USER, denied, L"D:(D;;KA;;;WD)");
    for (const std::wstring &path : {missing, denied}) {
        // Codes 1 to 17 less the two skipped ones leave 15 record types, each tried on a key that
        // is not there and on one that refuses access.
        for (int type = 1; type < 18; ++type) {
            // a shortcut is judged by its file, a typed address is always reported
            if (type == 7 || type == 14)
                continue;
            std::unique_ptr<AKey_Descr> record(AKey_Descr::Create(type, HKEY_CURRENT_USER, AString(path.c_str()), L"x",
                                                                  AString(L"C:\\hk_missing\\x.exe"), REG_SZ, 0));
            EXPECT_TRUE(record->Check()) << type << " " << path.c_str();
        }
    }
}
