#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <map>
#include <vector>
#include "SystemTweaks.h"
#include "TestPaths.h"
#include "Restart_Request.h"
#include "Registry_Link.h"
#include "Tweak_Table.h"
#include "RegistryFixture.h"
#include <memory>

namespace {
struct Value {
    bool exists = false;
    DWORD type = 0;
    std::vector<BYTE> data;
    bool operator==(const Value &other) const
    {
        return exists == other.exists && (!exists || (type == other.type && data == other.data));
    }
};

Value Read(int row)
{
    Value value;
    HKEY key;
    if (RegOpenKeyExW(TWEAK_TABLE[row].root, TWEAK_TABLE[row].key_path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return value;
    DWORD size = 0;
    if (RegQueryValueExW(key, TWEAK_TABLE[row].value_name, nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS) {
        value.data.resize(size);
        value.exists = RegQueryValueExW(key, TWEAK_TABLE[row].value_name, nullptr, &value.type, value.data.data(),
                                        &size) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return value;
}

void Write(int row, const Value &value)
{
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(TWEAK_TABLE[row].root, TWEAK_TABLE[row].key_path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    if (value.exists)
        RegSetValueExW(key, TWEAK_TABLE[row].value_name, 0, value.type, value.data.data(),
                       static_cast<DWORD>(value.data.size()));
    else
        RegDeleteValueW(key, TWEAK_TABLE[row].value_name);
    RegCloseKey(key);
}

Value Text(const std::wstring &text)
{
    Value value{true, REG_SZ, {}};
    const BYTE *bytes = reinterpret_cast<const BYTE *>(text.c_str());
    value.data.assign(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
    return value;
}

Value Number(DWORD number)
{
    Value value{true, REG_DWORD, {}};
    const BYTE *bytes = reinterpret_cast<const BYTE *>(&number);
    value.data.assign(bytes, bytes + sizeof(number));
    return value;
}

Value Absent()
{
    return Value{};
}

// The fifteen values as the sandbox had them, and the keys it lacked, put back afterwards.
class Tweaks_Test : public testing::Test {
protected:
    void SetUp() override
    {
        for (int row = 0; row < TWEAK_ROW_COUNT; ++row) {
            HKEY key;
            bool existed = RegOpenKeyExW(TWEAK_TABLE[row].root, TWEAK_TABLE[row].key_path, 0, KEY_READ, &key) ==
                           ERROR_SUCCESS;
            if (existed)
                RegCloseKey(key);
            else
                created.push_back(row);
            saved.push_back(Read(row));
        }
        folder = TestPaths::Make_Scratch_Folder(L"tweaks");
        file = folder + L"\\optimize.bin";
        // a known state: some values present, some not
        start = {Number(1), Absent(), Text(L"1"), Text(L"1"), Text(L"20000"), Absent(), Text(L"400"),
                 Number(0), Number(1), Absent(), Number(0), Absent(), Text(L"20000"), Number(3), Text(L"N")};
        for (int row = 0; row < TWEAK_ROW_COUNT; ++row)
            Write(row, start[row]);
    }
    void TearDown() override
    {
        for (int row = 0; row < TWEAK_ROW_COUNT; ++row)
            Write(row, saved[row]);
        for (auto row = created.rbegin(); row != created.rend(); ++row)
            RegDeleteKeyW(TWEAK_TABLE[*row].root, TWEAK_TABLE[*row].key_path);
        TestPaths::Remove_Tree(folder);
    }
    std::vector<Value> Now()
    {
        std::vector<Value> values;
        for (int row = 0; row < TWEAK_ROW_COUNT; ++row)
            values.push_back(Read(row));
        return values;
    }
    static unsigned long long Eight_Gigabytes() { return 8ull << 30; }

    std::vector<Value> saved;
    std::vector<int> created;
    std::vector<Value> start;
    std::wstring folder;
    std::wstring file;
};
}

TEST(Tweak_Figures, MemoryThresholdsAndClamp)
{
    EXPECT_EQ(SystemTweaks::Paging_Executive(256ull << 20), 0u);
    EXPECT_EQ(SystemTweaks::Paging_Executive(257ull << 20), 1u);
    EXPECT_EQ(SystemTweaks::Page_Lock_Limit(8ull << 30), 0x80000000u);
    EXPECT_EQ(SystemTweaks::Page_Lock_Limit(16ull << 30), 0xFFFFFFFFu);
    EXPECT_EQ(SystemTweaks::Page_Lock_Limit(25274494976ull), 0xFFFFFFFFu);
    EXPECT_EQ(SystemTweaks::Page_Lock_Limit(1ull << 30), 0x10000000u);
}

TEST_F(Tweaks_Test, TheUndoFileHoldsAllFifteenInReverse)
{
    SystemTweaks tweaks(file, &Eight_Gigabytes);
    ASSERT_TRUE(tweaks.ApplySystemTweaks(TWEAK_PROGRAM_STARTUP));
    std::string bytes = TestPaths::Read_File(file);
    ASSERT_EQ(bytes.size(), 19924u);
    uint32_t set = 0;
    std::memcpy(&set, bytes.data() + 19920, 4);
    EXPECT_EQ(set, 4u);
    for (int i = 0; i < TWEAK_ROW_COUNT; ++i) {
        OpimizeHKeyRecord record;
        std::memcpy(&record, bytes.data() + i * 1328, 1328);
        const Tweak_Row &row = TWEAK_TABLE[TWEAK_ROW_COUNT - 1 - i];
        SCOPED_TRACE(row.value_name);
        EXPECT_STREQ(record.value_name, row.value_name);
        EXPECT_STREQ(record.key_path, row.key_path);
        EXPECT_EQ(record.group, static_cast<uint32_t>(row.group));
        EXPECT_EQ(record.root, row.root == HKEY_LOCAL_MACHINE ? 0xFFFFFFFF80000002ull : 0xFFFFFFFF80000001ull);
    }
    OpimizeHKeyRecord menu;
    std::memcpy(&menu, bytes.data() + (TWEAK_ROW_COUNT - 1 - 6) * 1328, 1328);
    EXPECT_EQ(menu.existed, 1);
    EXPECT_EQ(menu.type, static_cast<uint32_t>(REG_SZ));
    EXPECT_STREQ(reinterpret_cast<const wchar_t *>(menu.data), L"400");
    OpimizeHKeyRecord hung;
    std::memcpy(&hung, bytes.data() + (TWEAK_ROW_COUNT - 1 - 5) * 1328, 1328);
    EXPECT_EQ(hung.existed, 0);
    // only the one group changed
    std::vector<Value> now = Now();
    EXPECT_EQ(now[6], Text(L"100"));
    for (int row = 0; row < TWEAK_ROW_COUNT; ++row)
        if (row != 6)
            EXPECT_EQ(now[row], start[row]) << row;
}

// Applied, applied again, restored: the values are exactly those before the first apply.
TEST_F(Tweaks_Test, RestoreBringsBackTheValuesBeforeTheFirstApply)
{
    SystemTweaks tweaks(file, &Eight_Gigabytes);
    ASSERT_TRUE(tweaks.ApplySystemTweaks(TWEAK_ALL));
    std::vector<Value> applied = Now();
    EXPECT_EQ(applied[0], Number(0));
    EXPECT_EQ(applied[4], Text(L"5000"));
    EXPECT_EQ(applied[5], Text(L"2500"));
    EXPECT_EQ(applied[7], Number(1));
    EXPECT_EQ(applied[11], Number(0x80000000u));
    EXPECT_EQ(applied[14], Text(L"Y"));
    ASSERT_TRUE(tweaks.ApplySystemTweaks(TWEAK_GENERAL | TWEAK_DISK));
    EXPECT_EQ(Now(), applied);

    // one group back: the others stay optimized, and the file says so
    ASSERT_TRUE(tweaks.RestoreSystemTweaks(TWEAK_GENERAL, 0));
    std::vector<Value> partly = Now();
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(partly[row], start[row]) << row;
    for (int row = 4; row < TWEAK_ROW_COUNT; ++row)
        EXPECT_EQ(partly[row], applied[row]) << row;
    std::string bytes = TestPaths::Read_File(file);
    uint32_t set = 0;
    std::memcpy(&set, bytes.data() + 19920, 4);
    EXPECT_EQ(set, static_cast<uint32_t>(TWEAK_ALL & ~TWEAK_GENERAL));

    ASSERT_TRUE(tweaks.RestoreSystemTweaks(TWEAK_ALL, 0));
    EXPECT_EQ(Now(), start);
    std::memcpy(&set, TestPaths::Read_File(file).data() + 19920, 4);
    EXPECT_EQ(set, 0u);
}

TEST_F(Tweaks_Test, NothingChangesWithoutAnUndoFile)
{
    SystemTweaks tweaks(folder + L"\\missing\\optimize.bin", &Eight_Gigabytes);
    EXPECT_FALSE(tweaks.ApplySystemTweaks(TWEAK_ALL));
    EXPECT_EQ(Now(), start);
    // no file: nothing to restore from, which is no restore
    EXPECT_FALSE(tweaks.RestoreSystemTweaks(TWEAK_ALL, 0));
    EXPECT_EQ(Now(), start);
}

// An undo file cut short (a write ended by a kill or a full volume), or gone, is no record
// to restore from: the undo fails, changes nothing and leaves the file as it was. A later
// apply writes a new file whole or leaves the old one.
TEST_F(Tweaks_Test, ACutOrMissingUndoFileIsNoRestore)
{
    SystemTweaks tweaks(file, &Eight_Gigabytes);
    ASSERT_TRUE(tweaks.ApplySystemTweaks(TWEAK_GENERAL));
    const std::vector<Value> applied = Now();
    const std::string whole = TestPaths::Read_File(file);
    ASSERT_EQ(whole.size(), 19924u);
    for (size_t cut : {size_t(3984), size_t(4096), size_t(19920), size_t(19923), size_t(19925)}) {
        SCOPED_TRACE(cut);
        std::string bytes = whole;
        bytes.resize(cut, '\0');
        ASSERT_TRUE(TestPaths::Write_File(file, bytes));
        EXPECT_FALSE(tweaks.RestoreSystemTweaks(TWEAK_GENERAL, 0));
        EXPECT_EQ(Now(), applied);
        EXPECT_EQ(TestPaths::Read_File(file), bytes);
    }
    ASSERT_TRUE(DeleteFileW(file.c_str()));
    EXPECT_FALSE(tweaks.RestoreSystemTweaks(TWEAK_GENERAL, 0));
    EXPECT_EQ(Now(), applied);
    // the file is written as a new one put in the old one's place: nothing of it is left over
    ASSERT_TRUE(TestPaths::Write_File(file, whole));
    ASSERT_TRUE(tweaks.ApplySystemTweaks(TWEAK_DISK));
    EXPECT_EQ(TestPaths::Read_File(file).size(), 19924u);
    EXPECT_FALSE(TestPaths::Exists(file + L".new"));
    ASSERT_TRUE(tweaks.RestoreSystemTweaks(TWEAK_ALL, 0));
    EXPECT_EQ(Now(), start);
}

// A value the record cannot hold is left alone by both directions, never deleted.
TEST_F(Tweaks_Test, AValueTooLongOrOfAnotherTypeIsKept)
{
    Value long_text = Text(std::wstring(40, L'7'));
    Write(6, long_text);
    Value text_number = Text(L"1");
    Write(0, text_number);
    SystemTweaks tweaks(file, &Eight_Gigabytes);
    ASSERT_TRUE(tweaks.ApplySystemTweaks(TWEAK_ALL));
    EXPECT_EQ(Read(6), long_text);
    EXPECT_EQ(Read(0), text_number);
    EXPECT_EQ(Read(1), Number(0));
    ASSERT_TRUE(tweaks.RestoreSystemTweaks(TWEAK_ALL, 0));
    EXPECT_EQ(Read(6), long_text);
    EXPECT_EQ(Read(0), text_number);
    EXPECT_EQ(Read(1), Absent());
}

// Only records of table rows are written back, with the table's types.
TEST_F(Tweaks_Test, RestoreTrustsOnlyTableRows)
{
    SystemTweaks tweaks(file, &Eight_Gigabytes);
    ASSERT_TRUE(tweaks.ApplySystemTweaks(TWEAK_ALL));
    std::string bytes = TestPaths::Read_File(file);
    // record 0 (row 15) now names a value elsewhere; record 8 (row 7) claims another type
    OpimizeHKeyRecord foreign;
    std::memcpy(&foreign, bytes.data(), 1328);
    wcscpy(foreign.key_path, L"Software\\HkTweakTarget");
    foreign.root = 0xFFFFFFFF80000001ull;
    std::memcpy(&bytes[0], &foreign, 1328);
    OpimizeHKeyRecord retyped;
    std::memcpy(&retyped, bytes.data() + 8 * 1328, 1328);
    ASSERT_STREQ(retyped.value_name, L"MenuShowDelay");
    retyped.type = REG_BINARY;
    std::memcpy(&bytes[8 * 1328], &retyped, 1328);
    ASSERT_TRUE(TestPaths::Write_File(file, bytes));
    HKEY target;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\HkTweakTarget", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &target, nullptr),
              ERROR_SUCCESS);
    ASSERT_TRUE(tweaks.RestoreSystemTweaks(TWEAK_ALL, 0));
    DWORD type = 0;
    EXPECT_NE(RegQueryValueExW(target, L"Enable", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    RegCloseKey(target);
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\HkTweakTarget");
    EXPECT_EQ(Read(6), Text(L"100")); // not written back with a foreign type
    EXPECT_EQ(Read(14), Text(L"Y")); // its record was the foreign one
    for (int row = 0; row < 14; ++row)
        if (row != 6)
            EXPECT_EQ(Read(row), start[row]) << row;
    // the group set goes after the last record
    std::string after = TestPaths::Read_File(file);
    ASSERT_EQ(after.size(), 19924u);
    uint32_t set = 1;
    std::memcpy(&set, after.data() + 19920, 4);
    EXPECT_EQ(set, 0u);
}

// The restart is a plain reboot, never forced; the real call is never made here.
TEST(Restart_Request, AsksForAPlainReboot)
{
    UINT flags = 0xFFFF;
    DWORD reason = 0;
    auto recorded = [&](UINT given_flags, DWORD given_reason) {
        flags = given_flags;
        reason = given_reason;
        return true;
    };
    ASSERT_EQ(Restart_Request::Restart_Computer(recorded), Restart_Request::RESTART_STARTED);
    EXPECT_EQ(flags, static_cast<UINT>(EWX_REBOOT));
    EXPECT_EQ(flags & EWX_FORCE, 0u);
    EXPECT_NE(reason & SHTDN_REASON_FLAG_PLANNED, 0u);
    EXPECT_EQ(Restart_Request::Restart_Computer([](UINT, DWORD) { return false; }), Restart_Request::RESTART_FAILED);
}

// The table's keys taken below a test key of each root, where links may be planted: a link in
// a key's place or on the way leads nowhere, neither for the record, the change nor the restore.
namespace {
const std::wstring Below = L"Software\\HivekeeperTest\\Tweaks";
const std::wstring Victim = L"Software\\HivekeeperTest\\TweaksVictim";

void Set(HKEY root, const std::wstring &path, const wchar_t *name, const Value &value)
{
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (value.exists)
        RegSetValueExW(key, name, 0, value.type, value.data.data(), static_cast<DWORD>(value.data.size()));
    else
        RegDeleteValueW(key, name);
    RegCloseKey(key);
}

Value Get(HKEY root, const std::wstring &path, const wchar_t *name)
{
    Value value;
    HKEY key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return value;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS) {
        value.data.resize(size);
        value.exists =
            RegQueryValueExW(key, name, nullptr, &value.type, value.data.data(), &size) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return value;
}

// The link made in a key that is there.
bool Plant(HKEY root, const std::wstring &link, const std::wstring &target)
{
    HKEY parent;
    if (RegCreateKeyExW(root, link.substr(0, link.rfind(L'\\')).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &parent, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(parent);
    return root == HKEY_CURRENT_USER ? Registry_Link::Plant(link, target)
                                     : Registry_Link::Plant_In_Machine(link, target);
}

// Every link below a key, removed as itself, then the key.
void Remove_Below(HKEY root, const std::wstring &path)
{
    HKEY key;
    if (RegOpenKeyExW(root, path.c_str(), REG_OPTION_OPEN_LINK, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    DWORD type = 0;
    bool link = RegQueryValueExW(key, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
                type == REG_LINK;
    std::vector<std::wstring> names;
    wchar_t name[256];
    for (DWORD i = 0; !link; ++i) {
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.push_back(name);
    }
    RegCloseKey(key);
    if (link) {
        Registry_Link::Remove(path, root);
        return;
    }
    for (const std::wstring &child : names)
        Remove_Below(root, path + L"\\" + child);
    RegDeleteKeyW(root, path.c_str());
}

class Linked_Tweaks : public testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override
    {
        Clean();
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
            RegDeleteKeyW(root, L"Software\\HivekeeperTest");
        TestPaths::Remove_Tree(folder);
    }
    void Clean()
    {
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            Remove_Below(root, Below);
            Remove_Below(root, Victim);
        }
        DeleteFileW(file.c_str());
    }
    std::wstring folder = TestPaths::Make_Scratch_Folder(L"linked-tweaks");
    std::wstring file = folder + L"\\optimize.bin";
};

struct Link_Case {
    int group;
    int recorded_row; // a value there before the change
    int absent_row;   // a value not there, deleted again by the restore
    const wchar_t *link; // below the test key: the key itself, or one on the way
    const wchar_t *rest; // from the link to the key
};
const Link_Case Link_Cases[] = {
    {TWEAK_PROGRAM_CLOSING, 4, 5, L"Control Panel\\Desktop", L""},
    {TWEAK_PROGRAM_CLOSING, 4, 5, L"Control Panel", L"\\Desktop"},
    {TWEAK_KERNEL | TWEAK_SWAP_FILE, 8, 7,
     L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management", L""},
    {TWEAK_KERNEL | TWEAK_SWAP_FILE, 8, 7, L"SYSTEM", L"\\CurrentControlSet\\Control\\Session Manager\\Memory Management"},
};

std::string Narrow(const std::wstring &text)
{
    return std::string(text.begin(), text.end());
}
}

// A link planted before the change: nothing is recorded of what it points to, nothing written
// there, and a restore leaves it too.
TEST_F(Linked_Tweaks, ALinkBeforeTheChangeLeavesItsTargetAlone)
{
    for (const Link_Case &c : Link_Cases) {
        const Tweak_Row &recorded = TWEAK_TABLE[c.recorded_row];
        const Tweak_Row &absent = TWEAK_TABLE[c.absent_row];
        SCOPED_TRACE(Narrow(c.link));
        Clean();
        const std::wstring target = Victim + c.rest;
        Value before = recorded.type == REG_SZ ? Text(L"7") : Number(7);
        Value other = absent.type == REG_SZ ? Text(L"8") : Number(8);
        Set(recorded.root, target, recorded.value_name, before);
        Set(absent.root, target, absent.value_name, other);
        ASSERT_TRUE(Plant(recorded.root, Below + L"\\" + c.link, Victim));
        const std::wstring place = Below + L"\\" + recorded.key_path;
        ASSERT_EQ(Get(recorded.root, place, recorded.value_name), before) << "the link does not lead";

        SystemTweaks tweaks(file, [] { return 8ull << 30; }, Below);
        ASSERT_TRUE(tweaks.ApplySystemTweaks(c.group));
        EXPECT_EQ(Get(recorded.root, target, recorded.value_name), before) << "written through the link";
        EXPECT_EQ(Get(absent.root, target, absent.value_name), other) << "written through the link";
        std::string bytes = TestPaths::Read_File(file);
        ASSERT_EQ(bytes.size(), 19924u);
        OpimizeHKeyRecord record;
        std::memcpy(&record, bytes.data() + (TWEAK_ROW_COUNT - 1 - c.recorded_row) * 1328, 1328);
        EXPECT_EQ(record.existed, OpimizeHKeyDescriptor::NOT_RECORDABLE) << "recorded through the link";

        ASSERT_TRUE(tweaks.RestoreSystemTweaks(c.group, 0));
        EXPECT_EQ(Get(recorded.root, target, recorded.value_name), before);
        EXPECT_EQ(Get(absent.root, target, absent.value_name), other);
    }
}

// A key recorded and changed as itself, then replaced by a link: neither the change again nor
// the restore write or delete through it, and the restore of the value says it failed.
TEST_F(Linked_Tweaks, ALinkAfterTheChangeLeavesItsTargetAlone)
{
    for (const Link_Case &c : Link_Cases) {
        const Tweak_Row &recorded = TWEAK_TABLE[c.recorded_row];
        const Tweak_Row &absent = TWEAK_TABLE[c.absent_row];
        SCOPED_TRACE(Narrow(c.link));
        Clean();
        const std::wstring place = Below + L"\\" + recorded.key_path;
        Value start = recorded.type == REG_SZ ? Text(L"1") : Number(1);
        Set(recorded.root, place, recorded.value_name, start);
        Set(absent.root, place, absent.value_name, Absent());
        SystemTweaks tweaks(file, [] { return 8ull << 30; }, Below);
        ASSERT_TRUE(tweaks.ApplySystemTweaks(c.group));
        ASSERT_FALSE(Get(absent.root, place, absent.value_name) == Absent()) << "the change did not happen";

        const std::wstring target = Victim + c.rest;
        Value before = recorded.type == REG_SZ ? Text(L"7") : Number(7);
        Value other = absent.type == REG_SZ ? Text(L"8") : Number(8);
        Set(recorded.root, target, recorded.value_name, before);
        Set(absent.root, target, absent.value_name, other);
        Remove_Below(recorded.root, Below + L"\\" + c.link);
        ASSERT_TRUE(Plant(recorded.root, Below + L"\\" + c.link, Victim));
        ASSERT_EQ(Get(recorded.root, place, recorded.value_name), before) << "the link does not lead";

        // the group is still optimized: its first record is kept, and written again
        ASSERT_TRUE(tweaks.ApplySystemTweaks(c.group));
        EXPECT_EQ(Get(recorded.root, target, recorded.value_name), before) << "written through the link";
        EXPECT_EQ(Get(absent.root, target, absent.value_name), other) << "written through the link";

        std::string bytes = TestPaths::Read_File(file);
        ASSERT_EQ(bytes.size(), 19924u);
        OpimizeHKeyDescriptor kept;
        std::memcpy(&kept.record, bytes.data() + (TWEAK_ROW_COUNT - 1 - c.recorded_row) * 1328, 1328);
        ASSERT_EQ(kept.record.existed, OpimizeHKeyDescriptor::RECORDED);
        EXPECT_FALSE(kept.Restore(recorded.type, Below));
        std::memcpy(&kept.record, bytes.data() + (TWEAK_ROW_COUNT - 1 - c.absent_row) * 1328, 1328);
        ASSERT_EQ(kept.record.existed, OpimizeHKeyDescriptor::ABSENT);
        EXPECT_FALSE(kept.Restore(absent.type, Below));

        ASSERT_TRUE(tweaks.RestoreSystemTweaks(c.group, 0));
        EXPECT_EQ(Get(recorded.root, target, recorded.value_name), before) << "restored through the link";
        EXPECT_EQ(Get(absent.root, target, absent.value_name), other) << "deleted through the link";
    }
}

// A key below the test key whose access list denies setting values, as Windows keeps one for a
// key of the system's: the registry itself refuses the write. The list it had is put back.
namespace {
class Refused_Tweaks : public Linked_Tweaks {
protected:
    void TearDown() override
    {
        unwritable.reset();
        Linked_Tweaks::TearDown();
    }
    bool Deny_Set_Value()
    {
        unwritable = std::make_unique<RegistryFixture::Unwritable_Key>(HKEY_CURRENT_USER, metrics);
        return unwritable->Denied();
    }
    uint32_t Recorded_Set()
    {
        const std::string bytes = TestPaths::Read_File(file);
        uint32_t set = 0xFFFFFFFF;
        if (bytes.size() == 19924u)
            std::memcpy(&set, bytes.data() + 19920, 4);
        return set;
    }
    const std::wstring metrics = Below + L"\\Control Panel\\Desktop\\WindowMetrics";
    const std::wstring desktop = Below + L"\\Control Panel\\Desktop";
    std::unique_ptr<RegistryFixture::Unwritable_Key> unwritable;
};
}

// A write the registry refuses leaves its group optimized: not told as restored, and kept
// in the record as set, so the values from before the first change stay there for the next
// undo. The other group comes back and leaves the record.
TEST_F(Refused_Tweaks, AGroupWithARefusedWriteStaysSet)
{
    const Tweak_Row &animate = TWEAK_TABLE[3];   // general
    const Tweak_Row &kill_wait = TWEAK_TABLE[4]; // program closing
    Set(animate.root, metrics, animate.value_name, Text(L"1"));
    Set(kill_wait.root, desktop, kill_wait.value_name, Text(L"20000"));
    SystemTweaks tweaks(file, [] { return 8ull << 30; }, Below);
    ASSERT_TRUE(tweaks.ApplySystemTweaks(TWEAK_GENERAL | TWEAK_PROGRAM_CLOSING));
    ASSERT_EQ(Get(animate.root, metrics, animate.value_name), Text(L"0"));
    ASSERT_EQ(Get(kill_wait.root, desktop, kill_wait.value_name), Text(L"5000"));

    ASSERT_TRUE(Deny_Set_Value());
    HKEY probe = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, metrics.c_str(), 0, KEY_SET_VALUE, &probe), ERROR_ACCESS_DENIED)
        << "the access list is not enforced";
    int not_restored = -1;
    ASSERT_TRUE(tweaks.RestoreSystemTweaks(TWEAK_GENERAL | TWEAK_PROGRAM_CLOSING, 0, &not_restored));
    EXPECT_EQ(not_restored, TWEAK_GENERAL);
    EXPECT_EQ(Get(animate.root, metrics, animate.value_name), Text(L"0"));
    EXPECT_EQ(Get(kill_wait.root, desktop, kill_wait.value_name), Text(L"20000"));
    EXPECT_EQ(Recorded_Set(), static_cast<uint32_t>(TWEAK_GENERAL));

    // still optimized: an apply keeps the first record, and the undo once allowed brings it back
    ASSERT_TRUE(tweaks.ApplySystemTweaks(TWEAK_GENERAL));
    unwritable->Give_Back();
    ASSERT_TRUE(tweaks.RestoreSystemTweaks(TWEAK_GENERAL, 0, &not_restored));
    EXPECT_EQ(not_restored, 0);
    EXPECT_EQ(Get(animate.root, metrics, animate.value_name), Text(L"1"));
    EXPECT_EQ(Recorded_Set(), 0u);
}

// A write the registry refuses while the tweaks are applied leaves that value as it was and
// names its group; a key that is not there (the machine's keys here) is passed over, no
// refusal. What did change is undone.
TEST_F(Refused_Tweaks, AGroupWithARefusedChangeIsNamed)
{
    const Tweak_Row &animate = TWEAK_TABLE[3];   // general
    const Tweak_Row &kill_wait = TWEAK_TABLE[4]; // program closing
    Set(animate.root, metrics, animate.value_name, Text(L"1"));
    Set(kill_wait.root, desktop, kill_wait.value_name, Text(L"20000"));
    ASSERT_TRUE(Deny_Set_Value());
    SystemTweaks tweaks(file, [] { return 8ull << 30; }, Below);
    int not_applied = -1;
    ASSERT_TRUE(tweaks.ApplySystemTweaks(TWEAK_GENERAL | TWEAK_PROGRAM_CLOSING, &not_applied));
    EXPECT_EQ(not_applied, TWEAK_GENERAL);
    EXPECT_EQ(Get(animate.root, metrics, animate.value_name), Text(L"1"));
    EXPECT_EQ(Get(kill_wait.root, desktop, kill_wait.value_name), Text(L"5000"));

    unwritable->Give_Back();
    int not_restored = -1;
    ASSERT_TRUE(tweaks.RestoreSystemTweaks(TWEAK_GENERAL | TWEAK_PROGRAM_CLOSING, 0, &not_restored));
    EXPECT_EQ(not_restored, 0);
    EXPECT_EQ(Get(animate.root, metrics, animate.value_name), Text(L"1"));
    EXPECT_EQ(Get(kill_wait.root, desktop, kill_wait.value_name), Text(L"20000"));
    EXPECT_EQ(Recorded_Set(), 0u);
}
