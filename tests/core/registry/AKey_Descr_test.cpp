/*
 * Tests the base registry record through its raw form, and the free functions that read and delete
 * registry data. The first group plants nothing: it checks paths, hive numbers, error codes and
 * the creation of records by type code. The RecordBase tests write below one scratch key of the
 * current user, which is deleted before and after each test, and compare what a call returns with
 * what the registry then holds. Can_Open also reports to the program log, which is read back.
 */
#include <gtest/gtest.h>
#include "AKey_Descr.h"
#include "AKey_Descr_Common.h"
#include "AException.h"
#include "CProgramLog.h"
#include "RegistryFixture.h"

#include <memory>
#include <string>

namespace {

const std::wstring Scratch = L"Software\\HivekeeperTest\\reg-record-base";

// Builds a raw record with an empty value, type 0 and list number 0, for tests that need just a
// hive and a path.
AKey_Descr_Common Record(HKEY hive, const wchar_t *path, const wchar_t *name = L"Y")
{
    return AKey_Descr_Common(hive, AString(path), name, AString(), 0, 0);
}

// Clearing the scratch key before a test as well as after it removes what an interrupted run left
// behind.
class RecordBase : public testing::Test {
protected:
    void SetUp() override { RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Scratch); }
    void TearDown() override
    {
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Scratch);
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\HivekeeperTest"); // only when empty
    }
    void Set_Text(const std::wstring &sub, const wchar_t *name, const std::wstring &text)
    {
        // The size counts bytes and includes the terminator: "x" is written as 4. A null name
        // stands for the default value.
        RegistryFixture::Set(HKEY_CURRENT_USER, sub, name ? name : L"", REG_SZ, text.c_str(),
                             static_cast<DWORD>((text.size() + 1) * 2));
    }
};

} // namespace

TEST(RecordBaseFields, FullPathByHive)
{
    // A handle that is not one of the five predefined keys adds no prefix. The last row has the
    // right low 32 bits, yet a 64-bit build sign-extends the predefined handles, so 0x80000002
    // differs from HKEY_LOCAL_MACHINE.
    struct {
        HKEY hive;
        const wchar_t *expected;
    } table[] = {
        {HKEY_CLASSES_ROOT, L"HKEY_CLASSES_ROOT\\SOFTWARE\\X"},
        {HKEY_CURRENT_USER, L"HKEY_CURRENT_USER\\SOFTWARE\\X"},
        {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE\\SOFTWARE\\X"},
        {HKEY_USERS, L"HKEY_USERS\\SOFTWARE\\X"},
        {HKEY_CURRENT_CONFIG, L"HKEY_CURRENT_CONFIG\\SOFTWARE\\X"},
        {reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234)), L"SOFTWARE\\X"},
        // a hive zero-extended from its 32-bit number is not the predefined key
        {reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)), L"SOFTWARE\\X"},
    };
    for (const auto &row : table)
        EXPECT_TRUE(Record(row.hive, L"SOFTWARE\\X").Get_Full_Path() == row.expected)
            << testing::PrintToString(std::wstring(row.expected));
}

TEST(RecordBaseFields, HiveNumbers)
{
    // The number is the low 32 bits of the handle. The way back has to restore the sign extension,
    // or the comparison below fails in a 64-bit build.
    EXPECT_EQ(AKey_Descr::Hive_To_Number(HKEY_LOCAL_MACHINE), 0x80000002u);
    EXPECT_EQ(AKey_Descr::Hive_To_Number(HKEY_CURRENT_CONFIG), 0x80000005u);
    for (HKEY hive : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG})
        EXPECT_EQ(AKey_Descr::Hive_From_Number(AKey_Descr::Hive_To_Number(hive)), hive);
}

TEST(RecordBaseFields, CommonRecordIsRawAndRefusesTheJobs)
{
    AKey_Descr_Common common(HKEY_CURRENT_USER, AString(L"k"), L"n", AString(L"v"), REG_SZ, 7);
    EXPECT_EQ(common.Get_Descr_Type(), 0);
    EXPECT_EQ(common.Get_Text_Id(), 0);
    EXPECT_EQ(common.list_number, 7);
    EXPECT_EQ(common.value_type, REG_SZ);
    EXPECT_TRUE(common.name == L"n");
    // Zero is none of the expected codes, so the reset before each call turns a call that does not
    // throw into a failure.
    int code = 0;
    try {
        common.Check();
    } catch (const AException &e) {
        code = e.code;
        EXPECT_EQ(e.text.length, 0);
    }
    EXPECT_EQ(code, 23);
    code = 0;
    try {
        // The delete matters if Clone does not throw: the copy then belongs to the caller.
        delete common.Clone();
    } catch (const AException &e) {
        code = e.code;
    }
    EXPECT_EQ(code, 24);
    code = 0;
    try {
        common.Fix();
    } catch (const AException &e) {
        code = e.code;
    }
    EXPECT_EQ(code, 25);
}

TEST(RecordBaseFields, CreateRefusesUnknownCodes)
{
    // Type codes 18 and -1 yield a null pointer rather than an exception, while 0 yields the raw
    // record, whose list number is the last argument.
    EXPECT_EQ(AKey_Descr::Create(18, HKEY_CURRENT_USER, AString(L"k"), L"n", AString(L"v"), 1, 0), nullptr);
    EXPECT_EQ(AKey_Descr::Create(-1, HKEY_CURRENT_USER, AString(L"k"), L"n", AString(L"v"), 1, 0), nullptr);
    std::unique_ptr<AKey_Descr> raw(AKey_Descr::Create(0, HKEY_CURRENT_USER, AString(L"k"), L"n", AString(L"v"), 1, 3));
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->Get_Descr_Type(), 0);
    EXPECT_EQ(raw->list_number, 3);
}

TEST_F(RecordBase, CanOpenLogsTheKeyItCannotOpen)
{
    Set_Text(Scratch, L"v", L"x");
    EXPECT_TRUE(Record(HKEY_CURRENT_USER, Scratch.c_str()).Can_Open());
    EXPECT_FALSE(Record(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HivekeeperTest-missing\\x").Can_Open());
    AString log = GetProgramLog()->ReadAll();
    EXPECT_NE(std::wstring(log.c_str()).find(L"Can't access key"), std::wstring::npos);
    // The log gives the hive by its 32-bit number, not by its name as Get_Full_Path does.
    EXPECT_NE(std::wstring(log.c_str()).find(L"0x80000002\\SOFTWARE\\HivekeeperTest-missing\\x"), std::wstring::npos);
}

TEST_F(RecordBase, QueryValueText)
{
    Set_Text(Scratch, L"v", L"C:\\x.exe");
    Set_Text(Scratch, nullptr, L"dflt");
    std::wstring bare = L"abc";
    // Six bytes are the three characters alone, so the reader has to end the text itself.
    RegistryFixture::Set(HKEY_CURRENT_USER, Scratch, L"bare", REG_SZ, bare.c_str(), 6);
    // Stored as the bytes 41 00 00 00, which read as wide characters are "A" and a terminator.
    DWORD number = 0x41;
    RegistryFixture::Set(HKEY_CURRENT_USER, Scratch, L"dw", REG_DWORD, &number, 4);
    AString text;
    DWORD type = 0;
    EXPECT_TRUE(Query_Value_Text(HKEY_CURRENT_USER, AString(Scratch.c_str()), L"v", text, type));
    EXPECT_TRUE(text == L"C:\\x.exe");
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_TRUE(Query_Value_Text(HKEY_CURRENT_USER, AString(Scratch.c_str()), nullptr, text, type));
    EXPECT_TRUE(text == L"dflt");
    EXPECT_TRUE(Query_Value_Text(HKEY_CURRENT_USER, AString(Scratch.c_str()), L"bare", text, type));
    EXPECT_TRUE(text == L"abc");
    // whatever the type: the characters up to the first NUL
    EXPECT_TRUE(Query_Value_Text(HKEY_CURRENT_USER, AString(Scratch.c_str()), L"dw", text, type));
    EXPECT_TRUE(text == L"A");
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_FALSE(Query_Value_Text(HKEY_CURRENT_USER, AString(Scratch.c_str()), L"missing", text, type));
    EXPECT_FALSE(Query_Value_Text(HKEY_CURRENT_USER, AString((Scratch + L"\\nope").c_str()), L"v", text, type));
    // a text that fills the 16,384 bytes exactly, without a terminator
    std::wstring full(8192, L'f');
    RegistryFixture::Set(HKEY_CURRENT_USER, Scratch, L"full", REG_SZ, full.c_str(), 16384);
    EXPECT_TRUE(Query_Value_Text(HKEY_CURRENT_USER, AString(Scratch.c_str()), L"full", text, type));
    EXPECT_EQ(text.length, 8192);
    // one value above 16,384 bytes makes every value of the key fail
    std::vector<BYTE> big(16385, 1);
    RegistryFixture::Set(HKEY_CURRENT_USER, Scratch, L"big", REG_BINARY, big.data(), 16385);
    // "v" was read without trouble above, and its own data has not changed since; its new
    // neighbour alone makes the difference.
    EXPECT_FALSE(Query_Value_Text(HKEY_CURRENT_USER, AString(Scratch.c_str()), L"v", text, type));
}

TEST_F(RecordBase, DeleteKeyTree)
{
    // A key that is not there counts as deleted. The tree planted next has branches of different
    // depth, and "keep" beside it has to survive.
    EXPECT_TRUE(Delete_Key_Tree(HKEY_CURRENT_USER, (Scratch + L"\\missing").c_str()));
    for (const wchar_t *sub : {L"\\a\\b\\c", L"\\a\\d", L"\\e"})
        Set_Text(Scratch + L"\\tree" + sub, L"v", L"x");
    Set_Text(Scratch + L"\\keep", L"v", L"x");
    EXPECT_TRUE(Delete_Key_Tree(HKEY_CURRENT_USER, (Scratch + L"\\tree").c_str()));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Scratch + L"\\tree"));
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Scratch + L"\\keep"));
    // whatever could name a whole hive, or is no predefined hive, is refused: nothing deleted
    HKEY parent;
    // Through this handle the path "keep" reaches a real key, so the refusal below is about the
    // handle and not about a missing key.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, Scratch.c_str(), 0, KEY_ALL_ACCESS, &parent), ERROR_SUCCESS);
    const HKEY zero_extended = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u));
    const std::wstring keep = Scratch + L"\\keep";
    struct Case { HKEY hive; const wchar_t *path; } refused[] = {
        {parent, L"keep"}, {zero_extended, keep.c_str()}, {nullptr, keep.c_str()},
        {HKEY_CURRENT_USER, L""}, {HKEY_CURRENT_USER, nullptr}, {HKEY_CURRENT_USER, L"\\\\"},
    };
    for (const Case &c : refused)
        EXPECT_FALSE(Delete_Key_Tree(c.hive, c.path)) << (c.path ? c.path : L"(null)");
    RegCloseKey(parent);
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, keep));
}

TEST_F(RecordBase, ValueDeletions)
{
    AString path(Scratch.c_str());
    Set_Text(Scratch, L"a", L"1");
    Set_Text(Scratch, L"b", L"2");
    Set_Text(Scratch, nullptr, L"dflt");
    // lenient: deleted, already gone, key gone
    EXPECT_TRUE(Delete_Registry_Value(HKEY_CURRENT_USER, path, L"a"));
    AString text;
    DWORD type;
    EXPECT_FALSE(Query_Value_Text(HKEY_CURRENT_USER, path, L"a", text, type));
    EXPECT_TRUE(Delete_Registry_Value(HKEY_CURRENT_USER, path, L"a"));
    EXPECT_TRUE(Delete_Registry_Value(HKEY_CURRENT_USER, path, nullptr));
    EXPECT_FALSE(Query_Value_Text(HKEY_CURRENT_USER, path, nullptr, text, type));
    EXPECT_TRUE(Delete_Registry_Value(HKEY_CURRENT_USER, AString((Scratch + L"\\gone").c_str()), L"a"));
    // strict: true after a real deletion, false when the value or the key was not there
    EXPECT_TRUE(Delete_Registry_Value_Strict(HKEY_CURRENT_USER, path, L"b"));
    EXPECT_FALSE(Query_Value_Text(HKEY_CURRENT_USER, path, L"b", text, type));
    EXPECT_FALSE(Delete_Registry_Value_Strict(HKEY_CURRENT_USER, path, L"b"));
    EXPECT_FALSE(Delete_Registry_Value_Strict(HKEY_CURRENT_USER, AString((Scratch + L"\\gone").c_str()), L"b"));
    // the member forms work on the record's own hive and key path
    Set_Text(Scratch, L"c", L"3");
    AKey_Descr_Common record(HKEY_CURRENT_USER, path, L"c", AString(), REG_SZ, 0);
    // The strict call really deletes "c"; the lenient one then meets a value already gone and
    // still answers true.
    EXPECT_TRUE(record.Delete_Value_Strict(L"c"));
    EXPECT_TRUE(record.Delete_Value_Lenient(L"c"));
}
