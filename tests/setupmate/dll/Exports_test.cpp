/*
 * Calls the actions a setup DLL exports, by ordinal, and then reads back what they left in the
 * registry and on disk. The settings tests follow one route: SaveKeys copies values from the
 * product key to underscored names in the maker's key above it, LoadKeys brings them back, and
 * CleanKeys removes the copies. Further tests cover the removal of backups and data folders, the
 * storing of package properties, and registry links put where an action expects an ordinary key.
 * The tests share the current user's registry, so the fixture clears the maker's key before and
 * after each one. Some also work outside that key and have to tidy up there themselves.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <map>
#include <string>
#include <vector>

#include "InstallerRegistry.h"
#include "ProgramIdentity.h"
#include "Registry_Link.h"
#include "Registry_Without_Links.h"
#include "SetupmateDll.h"
#include "TestPackage.h"
#include "TestPaths.h"
#include "RegistryFixture.h"

using namespace SetupmateDll;

namespace {
const wchar_t *const Product = ProgramIdentity::Product_Key;
// The product key lies below this one. Some tests cut this prefix off Product by its length to
// work out where the product key appears behind a link, so the two texts have to stay in step.
const wchar_t *const Maker = L"Software\\Quillmark";

// Clearing at both ends matters: the first removal drops what an aborted run left, the second
// keeps this test's values from the next one. Several tests rely on the product key being absent
// at the start and expect ERROR_FILE_NOT_FOUND.
class SetupmateExports : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test calls into a module
        // that did not load.
        ASSERT_NE(Module(), nullptr) << "cannot load " << std::string(Path().begin(), Path().end());
        Remove_Maker_Key();
    }
    void TearDown() override { Remove_Maker_Key(); }
};

// The export directory as the file's headers hold it: ordinal to name.
std::map<unsigned, std::string> Export_Table(HMODULE module)
{
    std::map<unsigned, std::string> table;
    // A loaded module's handle is the address its image is mapped at, so the relative addresses in
    // the headers become pointers by adding them to it.
    const BYTE *base = reinterpret_cast<const BYTE *>(module);
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    // The 64-bit header layout is assumed. In a 32-bit image the data directory lies at another
    // offset and the lookup below would read the wrong fields.
    auto nt = reinterpret_cast<const IMAGE_NT_HEADERS64 *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    auto exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY *>(base + entry.VirtualAddress);
    auto names = reinterpret_cast<const DWORD *>(base + exports->AddressOfNames);
    auto ordinals = reinterpret_cast<const WORD *>(base + exports->AddressOfNameOrdinals);
    auto functions = reinterpret_cast<const DWORD *>(base + exports->AddressOfFunctions);
    // A zero address marks an ordinal in the range that is not in use. The others get an empty
    // name first, so an export without a name stays in the table and shows up in the comparison.
    for (DWORD i = 0; i < exports->NumberOfFunctions; ++i)
        if (functions[i] != 0)
            table[exports->Base + i] = "";
    // The name and ordinal arrays run in parallel, and an entry of the latter is an index into the
    // function array, not the ordinal itself. With a Base of 1, an index of 0 gives ordinal 1.
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        table[exports->Base + ordinals[i]] = reinterpret_cast<const char *>(base + names[i]);
    return table;
}
}

TEST_F(SetupmateExports, ExportsTheFifteenEntryPointsByOrdinalAndName)
{
    // Names are compared letter by letter, so spellings such as SetCounrtyIso2 belong to the
    // interface under test and must match the DLL's table exactly.
    std::map<unsigned, std::string> expected = {
        {1, "CLOSERC"},        {2, "CleanKeys"},        {3, "ETP"},       {4, "EndInstallation"},
        {5, "TVK"},            {6, "LoadKeys"},         {7, "RHWND"},     {8, "RIK"},
        {9, "RMREGKEY"},       {10, "RmTask"},          {11, "SaveKeys"}, {12, "SetCounrtyIso2"},
        {13, "SetDownloaderParams"}, {14, "StartInstallation"}, {15, "UninstallSatats"}};
    // Comparing whole maps also catches an additional export or a shifted ordinal, which looking
    // up the expected names alone would miss.
    EXPECT_EQ(Export_Table(Module()), expected);
    for (const auto &entry : expected)
        EXPECT_EQ(By_Ordinal(entry.first), reinterpret_cast<Export>(GetProcAddress(Module(), entry.second.c_str())))
            << entry.second;
}

TEST_F(SetupmateExports, TheEmptyEntryPointsAreOneFunctionThatChangesNothing)
{
    // Equal addresses show that one function serves all five ordinals. The maker's key was removed
    // in SetUp, so its absence afterwards shows that none of the calls created it.
    for (unsigned ordinal : {ETP, EndInstallation, TVK, RmTask, StartInstallation}) {
        EXPECT_EQ(By_Ordinal(ordinal), By_Ordinal(ETP));
        EXPECT_EQ(Call(ordinal), 0u);
    }
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Maker));
}

TEST_F(SetupmateExports, SaveLoadAndCleanCarryTheSettingsOverAReinstall)
{
    Write_Text(Product, L"JOIN_LINK", L"https://join.example/x");
    Write_Text(Product, L"SUPPORT_LINK", L"");
    Write_Dword(Product, L"Language", 3);
    Write_Dword(Product, L"update_auto_check", 0);
    Create_Key(Maker);
    EXPECT_EQ(Call(SaveKeys), 0u);

    std::wstring text;
    // 99 is none of the numbers expected below, so a value that was never filled in cannot pass
    // for a stored one.
    DWORD type = 0, size = 0, value = 99;
    ASSERT_TRUE(Read_Raw(Maker, L"JOIN_LINK_", text, type, size));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // The link has 22 characters; with its terminator that makes 23 characters of two bytes, 46
    // bytes in all.
    EXPECT_EQ(size, (22u + 1) * 2);
    EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Maker, L"SUPPORT_LINK_")) << "an empty text is not kept";
    ASSERT_TRUE(Read_Dword(Maker, L"Language_", value));
    EXPECT_EQ(value, 3u);
    ASSERT_TRUE(Read_Dword(Maker, L"update_auto_check_", value));
    EXPECT_EQ(value, 0u);

    // the uninstallation removes the product key; the new installation finds the copies
    RegDeleteTreeW(HKEY_CURRENT_USER, Product);
    RegDeleteKeyW(HKEY_CURRENT_USER, Product);
    EXPECT_EQ(Call(LoadKeys), 0u);
    ASSERT_TRUE(Read_Raw(Product, L"JOIN_LINK", text, type, size));
    // Read_Raw hands back the stored characters with the terminator included, which is why
    // expected texts carry an explicit L'\0'.
    EXPECT_EQ(text, std::wstring(L"https://join.example/x") + L'\0');
    // SaveKeys made no copy of the empty text, so LoadKeys has nothing to bring back and the value
    // stays absent instead of returning empty.
    EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Product, L"SUPPORT_LINK"));
    ASSERT_TRUE(Read_Dword(Product, L"Language", value));
    EXPECT_EQ(value, 3u);
    ASSERT_TRUE(Read_Dword(Product, L"update_auto_check", value));
    EXPECT_EQ(value, 0u);

    // CleanKeys reaches beyond the underscored copies: it also has to drop this RunOnce value and
    // the plain "Language" value in the maker's key.
    Write_Text(L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", L"Quillmark Hivekeeper Windows service", L"x");
    Write_Text(Maker, L"Language", L"left by an old version");
    EXPECT_EQ(Call(CleanKeys), 0u);
    for (const wchar_t *name : {L"JOIN_LINK_", L"Language_", L"update_auto_check_", L"Language"})
        EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Maker, name)) << name;
    EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                              L"Quillmark Hivekeeper Windows service"));
    // the product key itself is the program's
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Product, L"JOIN_LINK"));
}

TEST_F(SetupmateExports, LoadKeysLeavesValuesAloneWhoseCopyIsEmptyAndSaveKeysFailsWithoutTheProductKey)
{
    // An empty copy counts as no copy. Were it carried over, it would wipe the "kept" text in the
    // product key.
    Write_Text(Maker, L"JOIN_LINK_", L"");
    Write_Text(Product, L"JOIN_LINK", L"kept");
    EXPECT_EQ(Call(LoadKeys), 0u);
    std::wstring text;
    DWORD type = 0, size = 0;
    ASSERT_TRUE(Read_Raw(Product, L"JOIN_LINK", text, type, size));
    EXPECT_EQ(text, std::wstring(L"kept") + L'\0');

    Remove_Maker_Key();
    EXPECT_EQ(Call(SaveKeys), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(Call(LoadKeys), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
}

// Links of every length are carried whole, the terminator the value lacks included; one
// that cannot be carried is the export's failure, never a success without it.
TEST_F(SetupmateExports, LinksOfAnyLengthAreCarriedWholeOrTheFailureIsReported)
{
    Create_Key(Maker);
    // The lengths step across 5000 by one on either side and then go far past it, so a buffer of
    // fixed size or a count off by one would show as a cut text.
    for (size_t length : {size_t(1), size_t(4999), size_t(5000), size_t(5001), size_t(20000), size_t(300000)}) {
        SCOPED_TRACE(length);
        // no terminator of its own: the read must end the text itself
        std::wstring full(length, L'a');
        // The last character differs from the rest, so a copy that loses or repeats characters at
        // the end cannot look right. At length 1 the whole text is "z".
        full[length - 1] = L'z';
        // The binary type and a byte count of the characters alone keep a terminator out of the
        // value: 4999 characters are stored as 9998 bytes, and the copy must have 10000.
        RegSetKeyValueW(HKEY_CURRENT_USER, Product, L"SUPPORT_LINK", REG_BINARY, full.data(),
                        static_cast<DWORD>(full.size() * 2));
        Write_Text(Product, L"JOIN_LINK", full.c_str());
        // Without this, the copy from the previous length would still be there and a SaveKeys that
        // wrote nothing would be harder to tell apart.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, Maker, L"SUPPORT_LINK_");
        EXPECT_EQ(Call(SaveKeys), 0u);
        std::wstring text;
        DWORD type = 0, size = 0;
        ASSERT_TRUE(Read_Raw(Maker, L"SUPPORT_LINK_", text, type, size));
        EXPECT_EQ(text, full + L'\0');
        ASSERT_TRUE(Read_Raw(Maker, L"JOIN_LINK_", text, type, size));
        EXPECT_EQ(text, full + L'\0');
    }
    // past what any link can be: refused whole, and said so
    std::wstring huge(InstallerRegistry::Text_Limit_Bytes / 2 + 1, L'h');
    // Half the limit plus one character, at two bytes each, is just over the limit. With a limit
    // of 10 bytes, for example, it would be 6 characters or 12 bytes.
    RegSetKeyValueW(HKEY_CURRENT_USER, Product, L"SUPPORT_LINK", REG_BINARY, huge.data(),
                    static_cast<DWORD>(huge.size() * 2));
    // The copy of the 300000-character link is still in place; left there, it would make the check
    // for a missing copy fail.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, Maker, L"SUPPORT_LINK_");
    EXPECT_NE(Call(SaveKeys), 0u);
    EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Maker, L"SUPPORT_LINK_"));
    RegDeleteKeyValueW(HKEY_CURRENT_USER, Product, L"SUPPORT_LINK");

    // a link that has nowhere to go is the failure too
    Write_Text(Product, L"SUPPORT_LINK", L"https://support.example/");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, Product, L"update_auto_check");
    Remove_Maker_Key();
    EXPECT_EQ(Call(SaveKeys), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
    RegDeleteKeyValueW(HKEY_CURRENT_USER, Product, L"SUPPORT_LINK");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, Product, L"JOIN_LINK");
}

TEST_F(SetupmateExports, RhwndAndRikWorkOnTheProductKeyOnly)
{
    // Neither action may create the product key just to work on it, so a missing key is reported
    // and stays missing.
    EXPECT_EQ(Call(RHWND), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(Call(RIK), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Product));

    // The four values have different fates: RHWND deletes the first two, RIK sets "installed" to 0
    // but keeps it, and "Language" is touched by neither.
    Write_Dword(Product, L"hwnd", 0x1234);
    Write_Dword(Product, L"MainDlgMode", 2);
    Write_Dword(Product, L"installed", 1);
    Write_Dword(Product, L"Language", 4);
    EXPECT_EQ(Call(RHWND), 0u);
    EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Product, L"hwnd"));
    EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Product, L"MainDlgMode"));
    EXPECT_EQ(Call(RIK), 0u);
    DWORD value = 99;
    ASSERT_TRUE(Read_Dword(Product, L"installed", value));
    EXPECT_EQ(value, 0u);
    ASSERT_TRUE(Read_Dword(Product, L"Language", value));
    EXPECT_EQ(value, 4u);
}

TEST_F(SetupmateExports, RmregkeyRemovesTheBackupsTreeAndTheDataFolderButWhatCannotGo)
{
    std::wstring backups = std::wstring(Product) + L"\\Backups";
    // Two branches, one of them several levels deep, make the removal recurse: RegDeleteKeyW
    // refuses a key that still has subkeys.
    Write_Text((backups + L"\\2026-12-15\\hives\\deep").c_str(), L"file", L"x");
    Write_Text((backups + L"\\other").c_str(), L"file", L"y");
    Write_Dword(Product, L"Language", 1);

    wchar_t app_data[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, app_data)));
    std::wstring maker_folder = std::wstring(app_data) + L"\\Quillmark";
    std::wstring data = maker_folder + L"\\Quillmark Hivekeeper";
    // This is the application data folder of the account running the test, and an existing maker
    // folder there is deleted with its content. The CreateDirectoryW checks that follow need it
    // gone, as they fail on a folder that already exists.
    TestPaths::Remove_Tree(maker_folder);
    ASSERT_TRUE(CreateDirectoryW(maker_folder.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(data.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((data + L"\\Backups").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((data + L"\\Backups\\one").c_str(), nullptr));
    ASSERT_TRUE(TestPaths::Write_File(data + L"\\Backups\\one\\system.hiv", "hive"));
    ASSERT_TRUE(TestPaths::Write_File(data + L"\\ScanResults.xml", "<x/>"));
    ASSERT_TRUE(CreateDirectoryW((data + L"\\locked").c_str(), nullptr));
    ASSERT_TRUE(TestPaths::Write_File(data + L"\\locked\\readonly.txt", "stay"));
    // DeleteFileW refuses a read-only file, so this one stands for whatever cannot be removed. It
    // holds its folder, the data folder and the maker's folder in place.
    SetFileAttributesW((data + L"\\locked\\readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY);

    // The action removes what it can and still answers 0; a file left behind is not reported as a
    // failure.
    EXPECT_EQ(Call(RMREGKEY), 0u);
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, backups.c_str()));
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Product, L"Language"));
    EXPECT_EQ(GetFileAttributesW((data + L"\\Backups").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW((data + L"\\ScanResults.xml").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW((data + L"\\locked\\readonly.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW(maker_folder.c_str()), INVALID_FILE_ATTRIBUTES);

    // once the file can go, a second run removes the data folder and the empty maker folder
    SetFileAttributesW((data + L"\\locked\\readonly.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    // The Backups key went in the first run, so this also shows that a missing registry tree does
    // not stop the folders from being removed.
    EXPECT_EQ(Call(RMREGKEY), 0u);
    EXPECT_EQ(GetFileAttributesW(maker_folder.c_str()), INVALID_FILE_ATTRIBUTES);

    // the maker's folder stays when another product of the maker lives in it
    ASSERT_TRUE(CreateDirectoryW(maker_folder.c_str(), nullptr));
    // An empty folder is enough to keep the maker's folder, since what counts is that the folder
    // has an entry, not that the entry holds files.
    ASSERT_TRUE(CreateDirectoryW((maker_folder + L"\\Another Product").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(data.c_str(), nullptr));
    EXPECT_EQ(Call(RMREGKEY), 0u);
    EXPECT_EQ(GetFileAttributesW(data.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW((maker_folder + L"\\Another Product").c_str()), INVALID_FILE_ATTRIBUTES);
    TestPaths::Remove_Tree(maker_folder);
}

TEST_F(SetupmateExports, DeleteRegistryTreeRefusesAnEmptyPath)
{
    Write_Dword(Product, L"Language", 1);
    // An empty or null path would name the root itself, and deleting the tree there would take the
    // user's whole registry hive. Both are answered with ERROR_BADKEY before anything is removed.
    EXPECT_EQ(InstallerRegistry::DeleteRegistryTree(HKEY_CURRENT_USER, L""), ERROR_BADKEY);
    EXPECT_EQ(InstallerRegistry::DeleteRegistryTree(HKEY_CURRENT_USER, nullptr), ERROR_BADKEY);
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Product, L"Language"));
}

TEST_F(SetupmateExports, SetDownloaderParamsStoresTheInstallationsPropertiesThatAreSet)
{
    std::wstring folder = TestPaths::Make_Scratch_Folder(L"setupmate-package");
    // The package below has no WID property, so this value must survive the call: a property that
    // is not set leaves the stored value alone.
    Write_Text(Product, L"WID", L"earlier");
    {
        // The inner scope ends the package object before its folder is removed at the end of the
        // test.
        TestPackage package(folder, {{L"ProductCode", L"{6A3E5C7B-0C1D-4E2F-8A9B-1C2D3E4F5A6B}"},
                                     {L"JOIN_LINK", L"x"},
                                     {L"THANKYOU_LINK", L"https://thanks.example/\u00E9"},
                                     {L"COUNTRY_ISO2", L"DE"}});
        ASSERT_NE(package.Handle(), 0u);
        EXPECT_EQ(Call(SetDownloaderParams, package.Handle()), 0u);
    }
    // The raw texts show who wrote a value. Those stored by the action end in two terminators, so
    // "x" takes three characters, while "earlier", written by the test, has one. A name with
    // stored set to false must not exist at all.
    struct Case {
        const wchar_t *name;
        bool stored;
        std::wstring raw;
    } cases[] = {
        {L"JOIN_LINK", true, std::wstring(L"x") + L'\0' + L'\0'},
        {L"THANKYOU_LINK", true, std::wstring(L"https://thanks.example/\u00E9") + L'\0' + L'\0'},
        {L"COUNTRY_ISO2", true, std::wstring(L"DE") + L'\0' + L'\0'},
        {L"WID", true, std::wstring(L"earlier") + L'\0'},
        {L"UNINSTALL_LINK", false, L""},
        {L"SUPPORT_LINK", false, L""},
    };
    for (const Case &c : cases) {
        std::wstring raw;
        DWORD type = 0, size = 0;
        ASSERT_EQ(Read_Raw(Product, c.name, raw, type, size), c.stored) << c.name;
        if (c.stored) {
            EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
            EXPECT_EQ(raw, c.raw);
        }
    }
    TestPaths::Remove_Tree(folder);
}

// Links a user may plant in the Backups tree: one inside goes as itself, one in the tree's
// place stops the removal; what they point to stays either way.
TEST_F(SetupmateExports, RmregkeyNeverRemovesWhatARegistryLinkInTheBackupsTreePointsTo)
{
    const std::wstring backups = std::wstring(Product) + L"\\Backups";
    // This key lies outside the maker's key, so the fixture does not clear it and the test deletes
    // it at the end.
    const std::wstring victim = L"Software\\HkSetupmateLinkVictim";
    Write_Text((victim + L"\\Inner").c_str(), L"kept", L"v");
    for (bool link_is_the_tree : {false, true}) {
        // The second round puts a link at this very path, which must be free of an ordinary key by
        // then.
        RegDeleteTreeW(HKEY_CURRENT_USER, backups.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, backups.c_str());
        const std::wstring link = link_is_the_tree ? backups : backups + L"\\entry";
        if (!link_is_the_tree)
            Write_Text((backups + L"\\other").c_str(), L"file", L"y");
        ASSERT_TRUE(Registry_Link::Plant(link, victim));
        // If the link led nowhere, the victim would survive any removal and the checks below would
        // prove nothing.
        ASSERT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, (link + L"\\Inner").c_str(), L"kept")) << "the link leads nowhere";

        // Both sides are booleans: the removal must succeed with the link inside the tree and must
        // fail when the link stands in the tree's place.
        EXPECT_EQ(InstallerRegistry::DeleteRegistryTree(HKEY_CURRENT_USER, backups.c_str()) == ERROR_SUCCESS,
                  !link_is_the_tree);
        EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, (victim + L"\\Inner").c_str(), L"kept")) << link_is_the_tree;
        // The action answers 0 in both rounds. In the first the tree is already gone through the
        // direct call; in the second the refused link is still there and the refusal is not passed
        // on.
        EXPECT_EQ(Call(RMREGKEY), 0u);
        EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, (victim + L"\\Inner").c_str(), L"kept")) << link_is_the_tree;
        if (!link_is_the_tree)
            EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, backups.c_str()));
        Registry_Link::Remove(link);
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, victim.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, victim.c_str());
}

namespace {
// Kept outside the maker's key, so clearing that key cannot remove the values that the tests check
// for changes.
const std::wstring Link_Victim = L"Software\\HkSetupmateWriteVictim";

// The links of a test, removed as themselves whatever it did; then what they pointed to.
struct Planted_Links {
    std::vector<std::wstring> links;
    bool Plant(const std::wstring &link, const std::wstring &target)
    {
        // Noted before the attempt, so that a link whose planting fails halfway is still removed
        // by the destructor.
        links.push_back(link);
        return Registry_Link::Plant(link, target);
    }
    // Runs even when a failed ASSERT leaves the test early. The links go before their target, so
    // none is left pointing to a deleted key.
    ~Planted_Links()
    {
        for (const std::wstring &link : links)
            Registry_Link::Remove(link);
        RegDeleteTreeW(HKEY_CURRENT_USER, Link_Victim.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, Link_Victim.c_str());
    }
};
}

// The product key, or the maker's key on the way to it, a link into another key: the
// actions that change the product key change nothing there and answer the failure.
TEST_F(SetupmateExports, ALinkInTheProductKeysPlaceOrOnTheWayIsNeverChangedThrough)
{
    const std::wstring product = Product;
    // The link is where the test plants it; target_key is where the product key's values then
    // really lie. If Product were Maker plus "\X", a link at Maker would put them at Link_Victim
    // plus "\X", while a link at Product leads to Link_Victim itself.
    struct Case {
        std::wstring link;
        std::wstring target_key;
    } cases[] = {{product, Link_Victim}, {Maker, Link_Victim + product.substr(wcslen(Maker))}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.link.begin(), c.link.end()));
        Remove_Maker_Key();
        // Being local to the loop body, it removes the first round's link before the next round
        // clears the maker's key.
        Planted_Links planted;
        Write_Dword(c.target_key.c_str(), L"hwnd", 0x1234);
        Write_Dword(c.target_key.c_str(), L"MainDlgMode", 2);
        Write_Dword(c.target_key.c_str(), L"installed", 1);
        // A link at the product key needs its parent to exist, whereas a link at the maker's key
        // takes that key's own place, so the key must not be created then.
        if (c.link != Maker)
            Create_Key(Maker);
        // the copies LoadKeys brings back, in the maker's key as the link shows it
        const std::wstring maker_seen = c.link == Maker ? Link_Victim : std::wstring(Maker);
        ASSERT_TRUE(planted.Plant(c.link, Link_Victim));
        // Gives LoadKeys something to carry over. Without a copy, a missing JOIN_LINK in the
        // target would not show that the link was refused.
        Write_Text(maker_seen.c_str(), L"JOIN_LINK_", L"https://join.example/y");
        ASSERT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Product, L"hwnd")) << "the link does not lead";

        EXPECT_EQ(Call(RHWND), static_cast<UINT>(Registry_Without_Links::LINK_MET));
        EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, c.target_key.c_str(), L"hwnd")) << "deleted through the link";
        EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, c.target_key.c_str(), L"MainDlgMode")) << "deleted through the link";
        EXPECT_EQ(Call(RIK), static_cast<UINT>(Registry_Without_Links::LINK_MET));
        DWORD value = 99;
        // Read at the target's real path, not through the link. RIK resets this value to 0 when it
        // works on it, so the 1 shows it kept away.
        ASSERT_TRUE(Read_Dword(c.target_key.c_str(), L"installed", value));
        EXPECT_EQ(value, 1u) << "written through the link";
        EXPECT_EQ(Call(LoadKeys), static_cast<UINT>(Registry_Without_Links::LINK_MET));
        EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, c.target_key.c_str(), L"JOIN_LINK")) << "written through the link";
        EXPECT_FALSE(InstallerRegistry::WriteProductString(Product_Settings::Guid, L"{x}", 4));
        EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, c.target_key.c_str(), L"GUID")) << "written through the link";
    }
}

// The maker's key or the RunOnce key a link into another key: SaveKeys writes nothing there,
// CleanKeys deletes nothing from there, and a RunOnce key not taken is the failure.
TEST_F(SetupmateExports, ALinkInTheMakersOrTheRunOnceKeysPlaceIsNeverChangedThrough)
{
    const wchar_t *const run_once = L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
    const wchar_t *const service = L"Quillmark Hivekeeper Windows service";
    {
        Planted_Links planted;
        const std::wstring product_seen = Link_Victim + (std::wstring(Product).substr(wcslen(Maker)));
        // Lies where the product key is seen through the link, so SaveKeys has a link text to copy
        // and would leave JOIN_LINK_ in the victim if it followed the link.
        Write_Text(product_seen.c_str(), L"JOIN_LINK", L"https://join.example/z");
        Write_Text(Link_Victim.c_str(), L"Language_", L"kept");
        Write_Text(Link_Victim.c_str(), L"Language", L"kept");
        ASSERT_TRUE(planted.Plant(Maker, Link_Victim));
        Write_Text(run_once, service, L"x");
        EXPECT_EQ(Call(SaveKeys), static_cast<UINT>(Registry_Without_Links::LINK_MET));
        EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Link_Victim.c_str(), L"JOIN_LINK_")) << "written through the link";
        // Unlike SaveKeys, CleanKeys answers 0 when the maker's key is a link: it leaves the
        // values behind the link alone and still removes the RunOnce value.
        EXPECT_EQ(Call(CleanKeys), 0u);
        EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Link_Victim.c_str(), L"Language_")) << "deleted through the link";
        EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Link_Victim.c_str(), L"Language")) << "deleted through the link";
        EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, run_once, service));
    }
    {
        // Declared before the planted links and therefore destroyed after them, so the link at the
        // RunOnce path is gone by the time this object ends.
        Registry_Link::Key_Aside aside(run_once);
        Planted_Links planted;
        Write_Text(Link_Victim.c_str(), service, L"kept");
        ASSERT_TRUE(planted.Plant(run_once, Link_Victim));
        ASSERT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, run_once, service)) << "the link does not lead";
        // Shows that a refused RunOnce key does not end the work: CleanKeys reports the link, yet
        // this copy in the real maker's key must be gone.
        Write_Text(Maker, L"Language_", L"3");
        EXPECT_EQ(Call(CleanKeys), static_cast<UINT>(Registry_Without_Links::LINK_MET));
        EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Link_Victim.c_str(), service)) << "deleted through the link";
        EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Maker, L"Language_"));
    }
}
