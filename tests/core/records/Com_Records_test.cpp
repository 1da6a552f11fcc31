// Class, program identifier, interface and type library registrations, planted under
// HKEY_CLASSES_ROOT with fresh GUIDs.

#include "Record_Fixture.h"

#include <cwctype>
#include <memory>
#include "AKey_Descr_CLSID.h"
#include "AKey_Descr_CLSID_Ext.h"
#include "AKey_Descr_Common.h"
#include "AKey_Invalid_Interface.h"
#include "AKey_Invalid_Typelib.h"
#include "RegistryFixture.h"

// Base of the tests for COM records. Raw builds a bare descriptor from hive, path and name, with
// its text empty; Read_Clsid_Reference and Read_Inproc_Server put what they find into value_data,
// and a typed record is then constructed from it.
class Com_Records_Test : public Record_Fixture {
protected:
    AKey_Descr_Common Raw(HKEY hive, const std::wstring &path, const std::wstring &name)
    {
        return AKey_Descr_Common(hive, AString(path.c_str()), name.c_str(), AString(), 0, 0);
    }
};

TEST_F(Com_Records_Test, ProgramIdentifierIsAProblemOnlyWhenItsClassIsNowhere)
{
    std::wstring native_class = New_Guid();
    std::wstring wow_class = New_Guid();
    Plant_Key(HKEY_CLASSES_ROOT, L"CLSID\\" + native_class);
    Plant_Key(HKEY_CLASSES_ROOT, L"Wow6432Node\\CLSID\\" + wow_class);
    // A class found in either registry view keeps its program identifier valid; the third GUID is
    // fresh and planted nowhere.
    const struct {
        std::wstring clsid;
        bool valid;
    } cases[] = {{native_class, true}, {wow_class, true}, {New_Guid(), false}};
    for (const auto &c : cases) {
        std::wstring progid = L"HivekeeperTest.Prog" + New_Guid();
        Plant_Text(HKEY_CLASSES_ROOT, progid + L"\\CLSID", nullptr, c.clsid);
        // A second branch beside CLSID, so Fix has to remove a key with subkeys on more than one
        // level.
        Plant_Text(HKEY_CLASSES_ROOT, progid + L"\\shell\\open", nullptr, L"x");
        AKey_Descr_Common raw = Raw(HKEY_CLASSES_ROOT, progid, progid);
        // Has to come before the record is built, since it puts the class GUID that Check looks
        // for into raw.
        ASSERT_TRUE(Read_Clsid_Reference(raw));
        EXPECT_STREQ(raw.value_data.c_str(), c.clsid.c_str());
        AKey_Descr_CLSID_Ext record(raw);
        EXPECT_EQ(record.Check(), c.valid) << progid.c_str();
        if (!c.valid) {
            // Fix runs on the clone, so Clone has to carry over the hive and path that the
            // deletion needs.
            std::unique_ptr<AKey_Descr> copy(record.Clone());
            EXPECT_EQ(copy->Get_Descr_Type(), 1);
            EXPECT_TRUE(copy->Fix());
            EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CLASSES_ROOT, progid));
        }
    }
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CLASSES_ROOT, L"CLSID\\" + native_class));
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CLASSES_ROOT, L"Wow6432Node\\CLSID\\" + wow_class));
}

TEST_F(Com_Records_Test, ExtensionsAndTheClassAndAppIdKeysAreNeverCollected)
{
    for (const wchar_t *name : {L".hktest", L"CLSID", L"AppID"}) {
        AKey_Descr_Common raw = Raw(HKEY_CLASSES_ROOT, name, name);
        EXPECT_FALSE(Read_Clsid_Reference(raw)) << name;
    }
    // Here the key exists but has no CLSID subkey: without a reference there is nothing to check,
    // so the reader returns false.
    std::wstring progid = L"HivekeeperTest.NoClass" + New_Guid();
    Plant_Key(HKEY_CLASSES_ROOT, progid);
    AKey_Descr_Common raw = Raw(HKEY_CLASSES_ROOT, progid, progid);
    EXPECT_FALSE(Read_Clsid_Reference(raw));
}

TEST_F(Com_Records_Test, ProgramIdentifierThatCannotBeOpenedIsValid)
{
    // The GUID is fresh, so its class is nowhere; Check still returns true because the
    // identifier's own key cannot be opened, and that is no proof of a broken reference.
    AKey_Descr_CLSID_Ext record(HKEY_CLASSES_ROOT, AString(L"HivekeeperTest.Missing"), L"HivekeeperTest.Missing",
                                AString(New_Guid().c_str()), 0, 0);
    EXPECT_TRUE(record.Check());
}

TEST_F(Com_Records_Test, InprocServerIsReadWithoutQuotesAndALoneQuoteStopsNothing)
{
    // Quotes around the path are dropped. A lone quote is the edge case: its first and last
    // character are the same one, so cutting off both must end in an empty text and not in an
    // exception.
    const struct {
        const wchar_t *stored;
        const wchar_t *read;
    } cases[] = {
        {L"\"C:\\Program Files\\x.dll\"", L"C:\\Program Files\\x.dll"},
        {L"C:\\x.dll", L"C:\\x.dll"},
        {L"\"", L""},
    };
    for (const auto &c : cases) {
        std::wstring path = L"CLSID\\" + New_Guid();
        Plant_Text(HKEY_CLASSES_ROOT, path + L"\\InprocServer32", nullptr, c.stored);
        AKey_Descr_Common raw = Raw(HKEY_CLASSES_ROOT, path, path.substr(6));
        EXPECT_NO_THROW(EXPECT_TRUE(Read_Inproc_Server(raw)));
        EXPECT_STREQ(raw.value_data.c_str(), c.read);
        AKey_Descr_CLSID record(raw);
        EXPECT_TRUE(record.Check());
    }
    std::wstring bare = L"CLSID\\" + New_Guid();
    Plant_Key(HKEY_CLASSES_ROOT, bare);
    AKey_Descr_Common raw = Raw(HKEY_CLASSES_ROOT, bare, bare.substr(6));
    // Unlike Read_Clsid_Reference, this reader returns true when its subkey is absent and leaves
    // value_data empty.
    EXPECT_TRUE(Read_Inproc_Server(raw));
    EXPECT_EQ(raw.value_data.length, 0);
}

TEST_F(Com_Records_Test, StoredClassRecordRemovesOnlyItsInprocServer)
{
    std::wstring path = L"CLSID\\" + New_Guid();
    Plant_Text(HKEY_CLASSES_ROOT, path + L"\\InprocServer32", nullptr, L"C:\\hk_missing\\x.dll");
    // RegDeleteKey refuses a key that has subkeys, so this nested key makes Fix delete
    // InprocServer32 as a whole tree.
    Plant_Text(HKEY_CLASSES_ROOT, path + L"\\InprocServer32\\Nested", nullptr, L"y");
    Plant_Key(HKEY_CLASSES_ROOT, path + L"\\ProgID");
    // Type 1 makes an AKey_Descr_CLSID. Fix runs on it with no Check before, so the hive and path
    // given here are enough for the deletion.
    std::unique_ptr<AKey_Descr> record(
        AKey_Descr::Create(1, HKEY_CLASSES_ROOT, AString(path.c_str()), path.c_str() + 6, AString(), 0, 4));
    ASSERT_TRUE(dynamic_cast<AKey_Descr_CLSID *>(record.get()));
    EXPECT_TRUE(record->Fix());
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CLASSES_ROOT, path + L"\\InprocServer32"));
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CLASSES_ROOT, path + L"\\ProgID"));
}

namespace {
// TARGET_DENIED: the key the reference names is there in the 64-bit view but may not be read
// NOT_TEXT: a DWORD 0 where the reference stands; BINARY: a missing target's id as bytes
enum Reference { NONE, EMPTY, PRESENT, PRESENT_32, MISSING, DENIED, TARGET_DENIED, NOT_TEXT, BINARY };
}

class Interface_Test : public Com_Records_Test {
protected:
    // Plants Interface\{new} with the three references as asked.
    std::wstring Plant_Interface(Reference typelib, Reference stub, Reference stub32)
    {
        std::wstring path = L"Interface\\" + New_Guid();
        Plant_Key(HKEY_CLASSES_ROOT, path);
        Plant_Reference(path + L"\\TypeLib", L"TypeLib\\", typelib);
        Plant_Reference(path + L"\\ProxyStubClsid", L"CLSID\\", stub);
        Plant_Reference(path + L"\\ProxyStubClsid32", L"CLSID\\", stub32);
        return path;
    }

    // Each kind leaves a different state under subkey. Kinds that break share the last line, which
    // writes the target GUID as text; kinds that return have already written what they need, or
    // nothing. It has to stay void, since ASSERT_EQ leaves the function by a plain return.
    void Plant_Reference(const std::wstring &subkey, const wchar_t *target_root, Reference kind)
    {
        std::wstring target = New_Guid();
        switch (kind) {
        case NONE:
            return;
        case EMPTY:
            Plant_Text(HKEY_CLASSES_ROOT, subkey, nullptr, L"");
            return;
        case PRESENT:
            Plant_Key(HKEY_CLASSES_ROOT, target_root + target);
            break;
        // The target exists in the 32-bit branch only, so a lookup in the plain path alone would
        // call it missing.
        case PRESENT_32:
            Plant_Key(HKEY_CLASSES_ROOT, std::wstring(L"Wow6432Node\\") + target_root + target);
            break;
        case MISSING:
            break;
        case TARGET_DENIED:
            Plant_Key(HKEY_CLASSES_ROOT, target_root + target);
            Protect_Key(HKEY_CLASSES_ROOT, target_root + target, L"D:(D;;KA;;;WD)");
            break;
        case DENIED:
            // Written before access is denied, as it could not be afterwards. The target is not
            // planted, so if the text could be read it would count as missing.
            Plant_Text(HKEY_CLASSES_ROOT, subkey, nullptr, target);
            Protect_Key(HKEY_CLASSES_ROOT, subkey, L"D:(D;;KA;;;WD)");
            return;
        case NOT_TEXT: {
            const DWORD zero = 0;
            Plant_Key(HKEY_CLASSES_ROOT, subkey);
            ASSERT_EQ(ERROR_SUCCESS,
                      RegSetKeyValueW(HKEY_CLASSES_ROOT, subkey.c_str(), nullptr, REG_DWORD, &zero, sizeof(zero)));
            return;
        }
        case BINARY:
            Plant_Key(HKEY_CLASSES_ROOT, subkey);
            // nullptr names the default value, where the text references stand too. The bytes are
            // the GUID with its terminating null, so only the value's type sets this apart from
            // MISSING.
            ASSERT_EQ(ERROR_SUCCESS,
                      RegSetKeyValueW(HKEY_CLASSES_ROOT, subkey.c_str(), nullptr, REG_BINARY, target.c_str(),
                                      static_cast<DWORD>((target.size() + 1) * sizeof(wchar_t))));
            return;
        }
        Plant_Text(HKEY_CLASSES_ROOT, subkey, nullptr, target);
    }
};

TEST_F(Interface_Test, ChecksTheTypeLibraryAndBothProxyStubs)
{
    // Each invalid row expects one flag, so a mix-up between the three references shows. An empty
    // reference counts as missing just like one whose target is gone, while an absent subkey is no
    // fault.
    const struct {
        Reference typelib, stub, stub32;
        bool valid, typelib_missing, stub_missing, stub32_missing;
    } cases[] = {
        {NONE, NONE, NONE, true, false, false, false},
        {PRESENT, PRESENT, PRESENT, true, false, false, false},
        {PRESENT_32, PRESENT_32, PRESENT_32, true, false, false, false},
        {EMPTY, NONE, PRESENT, false, true, false, false},
        {MISSING, NONE, NONE, false, true, false, false},
        {NONE, MISSING, NONE, false, false, true, false},
        {NONE, NONE, MISSING, false, false, false, true},
        {NONE, EMPTY, NONE, false, false, true, false},
        {DENIED, DENIED, DENIED, true, false, false, false},
        // a key that may not be read proves nothing, and the other view has none
        {TARGET_DENIED, TARGET_DENIED, TARGET_DENIED, true, false, false, false},
        // a value that is no text is no reference: as if there were none
        {NOT_TEXT, NOT_TEXT, NOT_TEXT, true, false, false, false},
        {BINARY, BINARY, BINARY, true, false, false, false},
    };
    for (const auto &c : cases) {
        std::wstring path = Plant_Interface(c.typelib, c.stub, c.stub32);
        AKey_Invalid_Interface record(Raw(HKEY_CLASSES_ROOT, path, path.substr(10)));
        EXPECT_EQ(record.Check(), c.valid) << path.c_str();
        EXPECT_EQ(record.typelib_missing, c.typelib_missing) << path.c_str();
        EXPECT_EQ(record.proxy_stub_missing, c.stub_missing) << path.c_str();
        EXPECT_EQ(record.proxy_stub32_missing, c.stub32_missing) << path.c_str();
        // The clone takes over the three findings, which its Fix goes by, but has no clsid_list.
        std::unique_ptr<AKey_Invalid_Interface> copy(static_cast<AKey_Invalid_Interface *>(record.Clone()));
        EXPECT_EQ(copy->typelib_missing, c.typelib_missing);
        EXPECT_EQ(copy->proxy_stub_missing, c.stub_missing);
        EXPECT_EQ(copy->proxy_stub32_missing, c.stub32_missing);
        EXPECT_EQ(copy->clsid_list, nullptr);
    }
}

TEST_F(Interface_Test, FixRemovesOnlyTheMissingReferences)
{
    std::wstring path = Plant_Interface(EMPTY, PRESENT, MISSING);
    AKey_Invalid_Interface record(Raw(HKEY_CLASSES_ROOT, path, path.substr(10)));
    // Check sets the flags Fix goes by: EMPTY and MISSING raise the first and third, PRESENT
    // leaves the second down.
    ASSERT_FALSE(record.Check());
    std::unique_ptr<AKey_Descr> copy(record.Clone());
    EXPECT_TRUE(copy->Fix());
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CLASSES_ROOT, path + L"\\TypeLib"));
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CLASSES_ROOT, path + L"\\ProxyStubClsid"));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CLASSES_ROOT, path + L"\\ProxyStubClsid32"));
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CLASSES_ROOT, path));
}

TEST_F(Interface_Test, FixFailsWhenAnEarlierDeletionFailsAndALaterOneSucceeds)
{
    std::wstring path = Plant_Interface(MISSING, MISSING, NONE);
    // the type library reference may not be deleted
    Protect_Key(HKEY_CLASSES_ROOT, path + L"\\TypeLib", L"D:(D;;SD;;;WD)(A;;KA;;;WD)");
    AKey_Invalid_Interface record(Raw(HKEY_CLASSES_ROOT, path, path.substr(10)));
    // Set by hand in place of a Check: these two flags tell Fix what to delete.
    record.typelib_missing = true;
    record.proxy_stub_missing = true;
    // The failed TypeLib deletion must not stop the one after it, and that later success must not
    // hide the earlier failure in the result.
    EXPECT_FALSE(record.Fix());
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CLASSES_ROOT, path + L"\\TypeLib"));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CLASSES_ROOT, path + L"\\ProxyStubClsid"));
}

TEST_F(Interface_Test, TheFourKnownInterfacesAreValidWhateverTheyHold)
{
    // planted below a scratch key used as the hive, so no real interface is touched
    HKEY scratch = nullptr;
    // This handle takes the place of HKEY_CLASSES_ROOT in the records, while planting goes through
    // HKEY_CURRENT_USER with the full path; both reach the same keys.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, Scratch_Path(), 0, KEY_ALL_ACCESS, &scratch), ERROR_SUCCESS);
    for (const wchar_t *guid : {L"{2A9FC36D-364D-4234-8C61-89B815492E9C}", L"{6EE4DCBB-CE99-4994-A12A-242CEBDD691C}",
                                L"{8C822816-06E7-4b2d-967B-7611B2AC9CC7}", L"{A698C8BC-E677-4030-8676-18FF0095C239}"}) {
        std::wstring path = std::wstring(L"Interface\\") + guid;
        // An empty TypeLib reference makes an ordinary interface invalid, so true can come only
        // from the exemption.
        Plant_Text(HKEY_CURRENT_USER, std::wstring(Scratch_Path()) + L"\\" + path + L"\\TypeLib", nullptr, L"");
        AKey_Invalid_Interface record(Raw(scratch, path, guid));
        EXPECT_TRUE(record.Check()) << guid;
        // the same case in another letter case is an ordinary interface
        std::wstring lower = path;
        for (wchar_t &c : lower)
            c = static_cast<wchar_t>(towlower(c));
        Plant_Text(HKEY_CURRENT_USER, std::wstring(Scratch_Path()) + L"\\" + lower + L"\\TypeLib", nullptr, L"");
        // Registry paths ignore letter case, so this opens the same key as before. The name passed
        // is unchanged and only the path is lowered, so the exemption goes by an exact comparison
        // of the path's text.
        AKey_Invalid_Interface other(Raw(scratch, lower, guid));
        EXPECT_FALSE(other.Check()) << guid;
    }
    RegCloseKey(scratch);
}

TEST_F(Com_Records_Test, TypeLibraryShowsItsFileAndIsNeverReported)
{
    std::wstring with_file = L"TypeLib\\" + New_Guid();
    // Both places are filled here, and the file under win32 wins over HELPDIR.
    Plant_Text(HKEY_CLASSES_ROOT, with_file + L"\\1.0\\0\\win32", nullptr, L"C:\\hk_missing\\lib.tlb");
    Plant_Text(HKEY_CLASSES_ROOT, with_file + L"\\1.0\\HELPDIR", nullptr, L"C:\\hk_missing");
    std::wstring help_only = L"TypeLib\\" + New_Guid();
    Plant_Text(HKEY_CLASSES_ROOT, help_only + L"\\2.0\\HELPDIR", nullptr, L"C:\\hk_missing\\help");
    // bytes where the file's name stands are no name: the help folder shows instead
    std::wstring binary_file = L"TypeLib\\" + New_Guid();
    const wchar_t bytes[] = L"C:\\hk_missing\\bytes.tlb";
    Plant_Key(HKEY_CLASSES_ROOT, binary_file + L"\\3.0\\0\\win32");
    // sizeof(bytes) includes the terminating null; stored as REG_SZ this would be a proper file
    // name, so the type alone rules it out.
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CLASSES_ROOT, (binary_file + L"\\3.0\\0\\win32").c_str(), nullptr,
                                             REG_BINARY, bytes, sizeof(bytes)));
    Plant_Text(HKEY_CLASSES_ROOT, binary_file + L"\\3.0\\HELPDIR", nullptr, L"C:\\hk_missing\\text");
    const struct {
        std::wstring path;
        const wchar_t *shown;
    } cases[] = {{with_file, L"C:\\hk_missing\\lib.tlb"},
                 {help_only, L"C:\\hk_missing\\help"},
                 {binary_file, L"C:\\hk_missing\\text"}};
    for (const auto &c : cases) {
        // No reader is called first: the record finds the text to show by itself. substr(8) cuts
        // off the "TypeLib" prefix and its backslash.
        AKey_Invalid_Typelib record(Raw(HKEY_CLASSES_ROOT, c.path, c.path.substr(8)));
        EXPECT_TRUE(record.Check());
        EXPECT_STREQ(record.value_data.c_str(), c.shown);
        // Fix reports success yet deletes nothing, as the key is still there afterwards.
        EXPECT_TRUE(record.Fix());
        EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CLASSES_ROOT, c.path));
    }
}
