// A whole scan over planted problems next to valid entries in the real places it reads.

#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "AKey_Descr_CLSID_Ext.h"
#include "AKey_Descr_Font.h"
#include "AKey_Descr_Startup.h"
#include "ARegistry.h"
#include "AsCore.h"
#include "Engine_Message_Log.h"
#include "Planted_Registry.h"

namespace {
// Values built on this prefix stand for lost files. The tests never create the folder, so it must
// not exist on the machine, or the planted problems would count as valid.
const std::wstring Missing = L"C:\\hk_engine_missing\\";
// The valid entries rest on this file being there. On a machine without it they would turn into
// problems and the zero counts expected of them would fail.
const std::wstring Present = L"C:\\windows\\notepad.exe";
const std::wstring Fonts = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const std::wstring App_Paths = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths";
const std::wstring Help = L"SOFTWARE\\Microsoft\\Windows\\Help";
const std::wstring Run_Key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring Run_Once = L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const std::wstring File_Exts = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";
const std::wstring Events = L"AppEvents\\Schemes\\Apps\\HkEngineTestApp";
const std::wstring Uninstall = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::wstring Mru = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU";
const std::wstring Urls = L"Software\\Microsoft\\Internet Explorer\\TypedUrls";
const std::wstring Services = L"SYSTEM\\CurrentControlSet\\Services";
const std::wstring Start_Menu = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MenuOrder\\Start Menu\\Programs";
// Registered by the first planting in Plant_Everything through an InprocServer32 key, then named
// by both the good program identifier and the good interface, so those two depend on that one key.
const std::wstring Good_Class = L"{E0E0E0E0-0000-4000-8000-000000000600}";
const std::wstring Cant_Delete_Entry = std::wstring(PRODUCT_KEY_PATH) + L"\\CantDelete\\424242";

// One planted entry: where a scan finds it, and in which category it must (or must not) be.
struct Entry {
    int category; // -1: must be reported nowhere
    HKEY hive;
    std::wstring key_path;
    // For a record about a registry value this is the value's name, as in the Fonts key; for a
    // record about a whole key it is the last part of key_path, as in "HkEngineTestBad.exe" under
    // App Paths.
    std::wstring name;
};

// Returns the full path of the running test program, since a null module means the process's own
// executable. That file certainly exists during the scan. If the call fails, the zeroed buffer
// gives an empty string.
std::wstring Own_Path()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// Each test gets its own planted registry, message log and engine. SetUp plants first, then
// creates the engine, connects it to the log's window and adds the ignored records. The test
// starts scans and waits for their end before reading results, and TearDown undoes it all.
// Planting also fills the two lists of expectations that Expect_Planted_Results later compares
// with the engine's results.
class Engine_Scan : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, PRODUCT_KEY_PATH));
        Plant_Everything();
        // A fatal assertion inside a helper leaves only that helper, so a failed planting has to
        // be noticed here. Returning now leaves engine null, which TearDown allows for.
        if (HasFatalFailure())
            return;
        engine = new AsCore(nullptr);
        engine->Set_Window(log.Window());
        // With this pointer set the log takes the finds out of the engine as their messages
        // arrive. FindsTheWindowNeverTookGoWithTheirScan clears it to play a window that doesn't.
        log.engine = engine;
        // what the user chose to ignore: one entry the verification pass sees, one the
        // collection drops
        ignored_reference.reset(new AKey_Descr_CLSID_Ext(HKEY_CLASSES_ROOT, AString(L"HkEngineTest.IgnoredProgId"),
                                                         L"HkEngineTest.IgnoredProgId",
                                                         AString(L"{E0E0E0E0-0000-4000-8000-00000000BAD2}"), REG_SZ,
                                                         0));
        // Hive, key path, name and data repeat those of the font planted in Plant_Everything. If
        // one side changes, the other must follow, or the font may be reported as an ordinary
        // problem.
        ignored_font.reset(new AKey_Descr_Font(HKEY_LOCAL_MACHINE, AString(Fonts.c_str()),
                                               L"HkEngineTest Ignored (TrueType)",
                                               AString((Missing + L"ignored.ttf").c_str()), REG_SZ, 0));
        // The engine gets plain pointers while the fixture keeps ownership. The records outlive
        // the engine, because TearDown deletes it before the fixture's members are destroyed.
        engine->Add_Ignored(ignored_reference.get());
        engine->Add_Ignored(ignored_font.get());
    }
    void TearDown() override
    {
        // The test framework calls TearDown even after a fatal failure in SetUp, so there may be
        // no engine to clean up.
        if (engine) {
            for (AKey_Descr *record : {ignored_reference.get(), ignored_font.get()}) {
                // Removal is repeated until the engine no longer calls the record ignored, so that
                // no ignore entry is left for later tests. The limit of 16 rounds ends the loop
                // even if the record never goes away, and a null record skips it.
                for (int i = 0; record && i < 16 && engine->Is_Ignored(record); ++i)
                    engine->Remove_Ignored(record);
            }
            // Cut the log loose before the engine is deleted, so a message handled during or after
            // the deletion can't lead it to a dead object.
            log.engine = nullptr;
            delete engine;
        }
        // Outside the engine check on purpose: a planting that failed halfway still leaves keys to
        // remove.
        planted.Remove_All();
    }

    // Only notes the expectation and writes nothing to the registry; the Plant calls beside it do
    // that. The entry must then turn up exactly once, in this category.
    void Problem(int category, HKEY hive, const std::wstring &key_path, const std::wstring &name)
    {
        problems.push_back({category, hive, key_path, name});
    }
    // Valid here means "must not be reported". That covers sound entries and also broken ones that
    // are ignored, protected or outside what the scan reads.
    void Valid(HKEY hive, const std::wstring &key_path, const std::wstring &name)
    {
        valid.push_back({-1, hive, key_path, name});
    }
    // A fatal assertion needs a function returning void and ends just this call. Plant_Everything
    // therefore carries on after a failure, and SetUp stops afterwards.
    void Plant(bool ok)
    {
        ASSERT_TRUE(ok);
    }

    // The category numbers are the indexes later given to Get_Results. Categories 6 and 11 have no
    // planted entries, so for them the tests check only the general agreement of lists, counts and
    // messages.
    void Plant_Everything()
    {
        HKEY cr = HKEY_CLASSES_ROOT, lm = HKEY_LOCAL_MACHINE, cu = HKEY_CURRENT_USER;
        // 0: program identifiers naming a class that is registered, or not
        Plant(planted.Text(cr, L"CLSID\\" + Good_Class + L"\\InprocServer32", nullptr, Present));
        Plant(planted.Text(cr, L"HkEngineTest.GoodProgId\\CLSID", nullptr, Good_Class));
        Plant(planted.Text(cr, L"HkEngineTest.BadProgId\\CLSID", nullptr, L"{E0E0E0E0-0000-4000-8000-00000000BAD1}"));
        // This class is not registered either, so the entry is as broken as BadProgId. Only the
        // ignored record made in SetUp keeps it out of the results.
        Plant(planted.Text(cr, L"HkEngineTest.IgnoredProgId\\CLSID", nullptr,
                           L"{E0E0E0E0-0000-4000-8000-00000000BAD2}"));
        Problem(0, cr, L"HkEngineTest.BadProgId", L"HkEngineTest.BadProgId");
        Valid(cr, L"HkEngineTest.GoodProgId", L"HkEngineTest.GoodProgId");
        Valid(cr, L"HkEngineTest.IgnoredProgId", L"HkEngineTest.IgnoredProgId");
        // 1: fonts
        Plant(planted.Text(lm, Fonts, L"HkEngineTest Bad (TrueType)", Missing + L"bad.ttf"));
        Plant(planted.Text(lm, Fonts, L"HkEngineTest Good (TrueType)", Present));
        Plant(planted.Text(lm, Fonts, L"HkEngineTest Ignored (TrueType)", Missing + L"ignored.ttf"));
        Problem(1, lm, Fonts, L"HkEngineTest Bad (TrueType)");
        Valid(lm, Fonts, L"HkEngineTest Good (TrueType)");
        Valid(lm, Fonts, L"HkEngineTest Ignored (TrueType)");
        // 2: application paths, one of them in the CantDelete list
        Plant(planted.Text(lm, App_Paths + L"\\HkEngineTestBad.exe", nullptr, Missing + L"bad.exe"));
        Plant(planted.Text(lm, App_Paths + L"\\HkEngineTestGood.exe", nullptr, Present));
        // The file is missing just as for HkEngineTestBad.exe, so its absence from the results
        // shows the CantDelete list at work.
        Plant(planted.Text(lm, App_Paths + L"\\HkEngineTestCantDelete.exe", nullptr, Missing + L"cant.exe"));
        Plant(planted.Dword(cu, Cant_Delete_Entry, L"Descr_Type", DESCR_TYPE_APP_PATH));
        // The hive is stored as a number: 0x80000002 is the predefined handle value of
        // HKEY_LOCAL_MACHINE, the hive the path above was planted in.
        Plant(planted.Dword(cu, Cant_Delete_Entry, L"Hive", 0x80000002));
        Plant(planted.Text(cu, Cant_Delete_Entry, L"Path", App_Paths + L"\\HkEngineTestCantDelete.exe"));
        Plant(planted.Text(cu, Cant_Delete_Entry, L"Name", L"HkEngineTestCantDelete.exe"));
        Plant(planted.Text(cu, Cant_Delete_Entry, L"Value", L""));
        Plant(planted.Dword(cu, Cant_Delete_Entry, L"Value_Type", 0));
        Problem(2, lm, App_Paths + L"\\HkEngineTestBad.exe", L"HkEngineTestBad.exe");
        Valid(lm, App_Paths + L"\\HkEngineTestGood.exe", L"HkEngineTestGood.exe");
        Valid(lm, App_Paths + L"\\HkEngineTestCantDelete.exe", L"HkEngineTestCantDelete.exe");
        // 3: help files
        Plant(planted.Text(lm, Help, L"hkenginetestbad.hlp", Missing + L"bad.hlp"));
        Plant(planted.Text(lm, Help, L"hkenginetestgood.hlp", Present));
        Problem(3, lm, Help, L"hkenginetestbad.hlp");
        Valid(lm, Help, L"hkenginetestgood.hlp");
        // 4: startup, with a duplicate name under the other hive and a protected key
        Plant(planted.Text(cu, Run_Key, L"HkEngineTestBad", Missing + L"bad.exe"));
        Plant(planted.Text(cu, Run_Key, L"HkEngineTestGood", Present));
        // Same value name as the current user's entry and also a missing file, yet it must not be
        // reported. Matches compares the hive, so the two can be told apart.
        Plant(planted.Text(lm, Run_Key, L"HkEngineTestBad", Missing + L"other.exe"));
        Plant(planted.Text(cu, Run_Once, L"HkEngineTestProtected", Missing + L"protected.exe"));
        Problem(4, cu, Run_Key, L"HkEngineTestBad");
        Valid(cu, Run_Key, L"HkEngineTestGood");
        Valid(lm, Run_Key, L"HkEngineTestBad");
        Valid(cu, Run_Once, L"HkEngineTestProtected");
        // 5: explorer's per-extension keys whose open-with lists are empty
        Plant(planted.Key(cu, File_Exts + L"\\.hkenginetestexp\\OpenWithList"));
        // A single value in the list is the whole difference from .hkenginetestexp, whose list key
        // exists but holds nothing.
        Plant(planted.Text(cu, File_Exts + L"\\.hkenginetestok\\OpenWithList", L"a", L"notepad.exe"));
        Problem(5, cu, File_Exts + L"\\.hkenginetestexp", L".hkenginetestexp");
        Valid(cu, File_Exts + L"\\.hkenginetestok", L".hkenginetestok");
        // 7: associations: an empty class key, and open-with lists of an unknown extension
        Plant(planted.Key(cr, L".hkenginetestempty"));
        Plant(planted.Text(cr, L".hkenginetestfine", nullptr, L"HkEngineTest.GoodProgId"));
        Plant(planted.Text(cu, File_Exts + L"\\.hkenginetestassoc\\OpenWithList", L"a", L"notepad.exe"));
        // This second list is what separates the extension from .hkenginetestok, which has the
        // same OpenWithList and counts as valid. The identifier it names is never planted.
        Plant(planted.Text(cu, File_Exts + L"\\.hkenginetestassoc\\OpenWithProgids", L"HkEngineTest.None", L""));
        Problem(7, cr, L".hkenginetestempty", L".hkenginetestempty");
        Problem(7, cu, File_Exts + L"\\.hkenginetestassoc", L".hkenginetestassoc");
        // its lists' names as the registry compares them: no exact name for Explorer's entry
        Plant(planted.Key(cu, File_Exts + L"\\.hkenginetestcase\\openwithlist"));
        Plant(planted.Key(cu, File_Exts + L"\\.hkenginetestcase\\OPENWITHPROGIDS"));
        // Registry key names ignore case, so both lists are found in spite of their spelling. The
        // extension belongs here and not in category 5, and the check across all categories would
        // catch it being reported in both.
        Problem(7, cu, File_Exts + L"\\.hkenginetestcase", L".hkenginetestcase");
        Valid(cr, L".hkenginetestfine", L".hkenginetestfine");
        // 8: event sounds, one in a subtree that is never looked at
        Plant(planted.Text(cu, Events + L"\\HkEngineTestBadEvent\\.Current", nullptr, Missing + L"bad.wav"));
        Plant(planted.Text(cu, Events + L"\\HkEngineTestGoodEvent\\.Current", nullptr, Present));
        // The sound file is missing, so this entry would be a problem anywhere else; the Printers
        // part of the path is what keeps it out.
        Plant(planted.Text(cu, Events + L"\\Printers\\HkEngineTestHidden\\.Current", nullptr, Missing + L"hid.wav"));
        Problem(8, cu, Events + L"\\HkEngineTestBadEvent\\.Current", L".Current");
        Valid(cu, Events + L"\\HkEngineTestGoodEvent\\.Current", L".Current");
        Valid(cu, Events + L"\\Printers\\HkEngineTestHidden\\.Current", L".Current");
        // 9: uninstall entries
        Plant(planted.Text(cu, Uninstall + L"\\HkEngineTestBad", L"UninstallString", Missing + L"uninst.exe"));
        Plant(planted.Text(cu, Uninstall + L"\\HkEngineTestGood", L"UninstallString", Present));
        Problem(9, cu, Uninstall + L"\\HkEngineTestBad", L"HkEngineTestBad");
        Valid(cu, Uninstall + L"\\HkEngineTestGood", L"HkEngineTestGood");
        // 10: interfaces whose proxy class is registered, or not
        const std::wstring bad_interface = L"Interface\\{E0E0E0E0-0000-4000-8000-0000000001F1}";
        const std::wstring good_interface = L"Interface\\{E0E0E0E0-0000-4000-8000-0000000001F2}";
        Plant(planted.Text(cr, bad_interface + L"\\ProxyStubClsid32", nullptr,
                           L"{E0E0E0E0-0000-4000-8000-00000000BAD3}"));
        Plant(planted.Text(cr, good_interface + L"\\ProxyStubClsid32", nullptr, Good_Class));
        Problem(10, cr, bad_interface, L"{E0E0E0E0-0000-4000-8000-0000000001F1}");
        Valid(cr, good_interface, L"{E0E0E0E0-0000-4000-8000-0000000001F2}");
        // 12: recent-file lists
        Plant(planted.Text(cu, Mru + L"\\hkenginetestbad", L"MRUList", L"ab"));
        // One lost file is enough. The list names a and b, a is gone and b exists, and the record
        // expected is the extension's key, not the single value.
        Plant(planted.Text(cu, Mru + L"\\hkenginetestbad", L"a", Missing + L"gone.txt"));
        Plant(planted.Text(cu, Mru + L"\\hkenginetestbad", L"b", Present));
        Plant(planted.Text(cu, Mru + L"\\hkenginetestgood", L"MRUList", L"a"));
        Plant(planted.Text(cu, Mru + L"\\hkenginetestgood", L"a", Present));
        Problem(12, cu, Mru + L"\\hkenginetestbad", L"hkenginetestbad");
        Valid(cu, Mru + L"\\hkenginetestgood", L"hkenginetestgood");
        // 13: typed addresses (always offered for removal, never counted)
        Plant(planted.Text(cu, Urls, L"HkEngineTestUrl", L"http://hk-engine-test.invalid/"));
        Problem(13, cu, Urls, L"HkEngineTestUrl");
        // 14: services; shared hosts and non-text paths are not collected, a protected one is skipped
        Plant(planted.Text(lm, Services + L"\\HkEngineTestBadSvc", L"ImagePath", Missing + L"svc.exe"));
        // The test program itself serves as the service's image, a path known to exist without
        // relying on an installed service.
        Plant(planted.Text(lm, Services + L"\\HkEngineTestGoodSvc", L"ImagePath", Own_Path()));
        Plant(planted.Text(lm, Services + L"\\HkEngineTestHostSvc", L"ImagePath", Missing + L"svchost.exe -k x"));
        Plant(planted.Dword(lm, Services + L"\\HkEngineTestDwordSvc", L"ImagePath", 5));
        Plant(planted.Text(lm, Services + L"\\QmSentinelSvc", L"ImagePath", Missing + L"sentinel.exe"));
        Problem(14, lm, Services + L"\\HkEngineTestBadSvc", L"HkEngineTestBadSvc");
        Valid(lm, Services + L"\\HkEngineTestGoodSvc", L"HkEngineTestGoodSvc");
        Valid(lm, Services + L"\\HkEngineTestHostSvc", L"HkEngineTestHostSvc");
        Valid(lm, Services + L"\\HkEngineTestDwordSvc", L"HkEngineTestDwordSvc");
        Valid(lm, Services + L"\\QmSentinelSvc", L"QmSentinelSvc");
        // 15: start menu order entries of folders that exist, or not
        Plant(planted.Key(cu, Start_Menu + L"\\HkEngineTestMissing"));
        // Relies on the StartUp folder that Windows keeps in the Start menu's Programs folder;
        // nothing is created on disk here.
        Plant(planted.Key(cu, Start_Menu + L"\\StartUp"));
        Problem(15, cu, Start_Menu + L"\\HkEngineTestMissing", L"HkEngineTestMissing");
        Valid(cu, Start_Menu + L"\\StartUp", L"StartUp");
    }

    // Hive, key path and name identify a record. Its data is not compared, so a record with a
    // wrong value would still match.
    static bool Matches(const AKey_Descr *record, const Entry &entry)
    {
        return record->hive == entry.hive && record->key_path == entry.key_path.c_str() &&
               record->name == entry.name.c_str();
    }
    // how often the entry is in the results of the category (-1: of any category)
    int Found(const Entry &entry, int category) const
    {
        int found = 0;
        for (int index = 0; index < SCAN_CATEGORY_COUNT; ++index) {
            // A category of -1 turns this filter off, so the lists of all categories are added up.
            if (category >= 0 && index != category)
                continue;
            const AList<AKey_Descr *> &results = engine->Get_Results(index);
            for (int i = 0; i < results.count; ++i)
                found += Matches(results.items[i], entry) ? 1 : 0;
        }
        return found;
    }
    void Expect_Planted_Results()
    {
        for (const Entry &entry : problems) {
            // Two checks are needed. A problem of category 7 that also showed up in category 5
            // would give 1 here but 2 in the check below. Copying wide characters into a narrow
            // string works for the message because the planted paths are plain ASCII.
            EXPECT_EQ(1, Found(entry, entry.category)) << entry.category << " " << std::string(entry.key_path.begin(), entry.key_path.end());
            EXPECT_EQ(1, Found(entry, -1)) << std::string(entry.key_path.begin(), entry.key_path.end());
        }
        for (const Entry &entry : valid)
            EXPECT_EQ(0, Found(entry, -1)) << std::string(entry.key_path.begin(), entry.key_path.end()) << " "
                                           << std::string(entry.name.begin(), entry.name.end());
    }
    // With counted_only set the typed addresses are left out, which gives the figure the engine
    // stores as ProblemsFound.
    int Result_Total(bool counted_only) const
    {
        int total = 0;
        for (int index = 0; index < SCAN_CATEGORY_COUNT; ++index) {
            if (!counted_only || index != SCAN_INDEX_IE_URL_HISTORY)
                total += engine->Get_Results(index).count;
        }
        return total;
    }
    // Looks in the list gathered before verification. Together with Found it tells an entry
    // dropped while collecting from one collected and then passed over.
    bool Collected(int index, const Entry &entry) const
    {
        const AList<AKey_Descr *> &list = engine->Get_Collected(index);
        for (int i = 0; i < list.count; ++i) {
            if (Matches(list.items[i], entry))
                return true;
        }
        return false;
    }

    Planted_Registry planted;
    Engine_Message_Log log;
    // Owned by the fixture: created in SetUp and deleted in TearDown. It stays null when SetUp
    // stops early.
    AsCore *engine = nullptr;
    std::unique_ptr<AKey_Descr> ignored_reference;
    std::unique_ptr<AKey_Descr> ignored_font;
    std::vector<Entry> problems;
    std::vector<Entry> valid;
};
}

TEST_F(Engine_Scan, FullScanReportsEachPlantedProblemOnceAndNoValidEntry)
{
    // The mask has its sixteen low bits set, asking for categories 0 to 15 at once.
    engine->Start_Scan(0xFFFF);
    // Results and messages are read only after the end has been seen, since the lists may still be
    // growing until then.
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, 1));
    Expect_Planted_Results();

    // every found record reached the window once, in the order of its category's results
    // and with the count it made, and the ignored one only as ignored
    ASSERT_EQ(static_cast<size_t>(Result_Total(false)), log.found.size());
    // Finds seen so far in each category, which is also the position of the next one expected in
    // that category's results. Finds of different categories may therefore be mixed in the log.
    int taken[SCAN_CATEGORY_COUNT] = {};
    for (const Engine_Found &found : log.found) {
        const int index = found.item.index;
        // Fatal, because the index is used as an array subscript right after.
        ASSERT_TRUE(index >= 0 && index < SCAN_CATEGORY_COUNT);
        ASSERT_LT(taken[index], engine->Get_Results(index).count);
        EXPECT_EQ(engine->Get_Results(index).items[taken[index]], found.item.record) << index;
        // The count starts at one: a category's first find sits at position 0 and must carry 1.
        // The increment also moves on to the next position.
        EXPECT_EQ(++taken[index], found.item.count) << index;
    }
    EXPECT_EQ(1u, log.Count(WM_ENGINE_TYPE_IGNORED, DESCR_TYPE_CLSID));
    for (const Engine_Message &entry : log.Of(WM_ENGINE_TYPE_IGNORED))
        EXPECT_TRUE(entry.sent);
    // the collection already dropped the ignored font, the CantDelete entry and the shared host
    EXPECT_FALSE(Collected(1, {1, HKEY_LOCAL_MACHINE, Fonts, L"HkEngineTest Ignored (TrueType)"}));
    // Shows that the font list was filled, so the ignored font's absence means it was dropped and
    // not that nothing was collected.
    EXPECT_TRUE(Collected(1, {1, HKEY_LOCAL_MACHINE, Fonts, L"HkEngineTest Good (TrueType)"}));
    EXPECT_FALSE(Collected(2, {2, HKEY_LOCAL_MACHINE, App_Paths + L"\\HkEngineTestCantDelete.exe",
                               L"HkEngineTestCantDelete.exe"}));
    EXPECT_FALSE(Collected(14, {14, HKEY_LOCAL_MACHINE, Services + L"\\HkEngineTestHostSvc", L"HkEngineTestHostSvc"}));
    // a protected key is collected, then passed over
    EXPECT_TRUE(Collected(4, {4, HKEY_CURRENT_USER, Run_Once, L"HkEngineTestProtected"}));

    DWORD problems_found = 0;
    DWORD size = sizeof(problems_found);
    ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, PRODUCT_KEY_PATH, L"ProblemsFound", RRF_RT_REG_DWORD,
                                          nullptr, &problems_found, &size));
    EXPECT_EQ(static_cast<DWORD>(Result_Total(true)), problems_found);
    // Makes the comparison above meaningful: with at least one typed address found, counting them
    // too would give a larger number.
    EXPECT_GE(engine->Get_Results(SCAN_INDEX_IE_URL_HISTORY).count, 1);

    // the final counts and states agree with the lists
    for (int index = 0; index < SCAN_CATEGORY_COUNT; ++index) {
        // Later messages overwrite earlier ones, leaving the last posted count. Counts sent
        // directly are skipped.
        const Engine_Message *last_count = nullptr;
        for (const Engine_Message &entry : log.messages) {
            if (entry.message == WM_ENGINE_CATEGORY_COUNT && entry.wparam == static_cast<WPARAM>(index) && !entry.sent)
                last_count = &entry;
        }
        ASSERT_TRUE(last_count);
        EXPECT_EQ(engine->Get_Results(index).count, last_count->lparam) << index;
    }

    // progress: the collection's step numbers, type libraries (12) before interfaces (11);
    // then whole percents above 15 up to the application events' share, which ends at 100
    std::vector<WPARAM> progress;
    for (const Engine_Message &entry : log.Of(WM_ENGINE_PROGRESS)) {
        EXPECT_TRUE(entry.sent);
        progress.push_back(entry.wparam);
    }
    const std::vector<WPARAM> steps = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 11, 13, 14, 15, 16};
    // There are 17 steps, so at least 19 values are required: the steps, one percentage and the
    // closing 100. The look at the last value but one further down depends on this.
    ASSERT_GT(progress.size(), steps.size() + 1);
    EXPECT_EQ(steps, std::vector<WPARAM>(progress.begin(), progress.begin() + steps.size()));
    EXPECT_EQ(100u, progress.back());
    for (size_t i = steps.size(); i + 1 < progress.size(); ++i) {
        EXPECT_GT(progress[i], 15u) << i;
        // The first percentage is not compared with the value before it, which is step number 16
        // and not a percentage. A first percentage of 16 is allowed, though it doesn't rise above
        // that step.
        if (i > steps.size())
            EXPECT_GT(progress[i], progress[i - 1]) << i;
    }
    ASSERT_GE(engine->Get_Collected(SCAN_INDEX_APP_EVENTS).count, 1);
    // The final 100 is left out of the rising check above, because the last percentage may already
    // be 100.
    EXPECT_GE(progress[progress.size() - 2], 99u);

    // a second scan starts from nothing
    const size_t first_found = log.found.size();
    log.Clear();
    engine->Start_Scan(0xFFFF);
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, 1));
    EXPECT_EQ(1u, log.Of(WM_ENGINE_CLEAR_RESULTS).size());
    Expect_Planted_Results();
    EXPECT_EQ(first_found, log.found.size());
}

TEST_F(Engine_Scan, FindsTheWindowNeverTookGoWithTheirScan)
{
    // a window that leaves the finds of a scan where they are
    log.engine = nullptr;
    engine->Start_Scan(SCAN_FONTS);
    ASSERT_TRUE(log.Wait_For_End());
    // The planted bad font guarantees a find. Without one, no untaken find would remain and the
    // rest of the test would prove nothing.
    ASSERT_GE(engine->Get_Results(SCAN_INDEX_FONTS).count, 1);
    ASSERT_GE(log.Of(WM_ENGINE_ITEMS_FOUND).size(), 1u);
    // the next scan hands out its own finds only, and tells the window of them
    log.Clear();
    log.engine = engine;
    engine->Start_Scan(SCAN_FONTS);
    ASSERT_TRUE(log.Wait_For_End());
    const AList<AKey_Descr *> &results = engine->Get_Results(SCAN_INDEX_FONTS);
    // Untaken finds of the first scan would make the log longer than the results: with 3 fonts
    // found in each scan, 6 against 3.
    ASSERT_EQ(static_cast<size_t>(results.count), log.found.size());
    for (int i = 0; i < results.count; ++i)
        EXPECT_EQ(results.items[i], log.found[i].item.record);
}

TEST_F(Engine_Scan, FontsOnlyScanFollowsTheMessageTable)
{
    engine->Start_Scan(SCAN_FONTS);
    ASSERT_TRUE(log.Wait_For_End());
    int collected = engine->Get_Collected(SCAN_INDEX_FONTS).count;
    int found = engine->Get_Results(SCAN_INDEX_FONTS).count;
    ASSERT_GE(found, 1);

    // Sent messages reach a window ahead of posted ones still waiting in its queue, so the log's
    // overall order says little. Each kind is checked in its own order.
    std::vector<Engine_Message> sent;
    std::vector<Engine_Message> posted;
    for (const Engine_Message &entry : log.messages)
        (entry.sent ? sent : posted).push_back(entry);

    // sent: progress 0, 1, 3, the pass's opening state, its records, whole percents above 15, 100
    std::vector<WPARAM> progress;
    for (const Engine_Message &entry : sent) {
        if (entry.message == WM_ENGINE_PROGRESS)
            progress.push_back(entry.wparam);
    }
    ASSERT_GE(progress.size(), 4u);
    EXPECT_EQ(0u, progress[0]);
    EXPECT_EQ(1u, progress[1]);
    EXPECT_EQ(3u, progress[2]);
    EXPECT_EQ(100u, progress.back());
    for (size_t i = 3; i + 1 < progress.size(); ++i) {
        EXPECT_GT(progress[i], 15u);
        // The floor is the previous value or 15, whichever is higher. After step 3 a value of 16
        // passes; after 20 another 20 fails.
        EXPECT_GT(progress[i], progress[i - 1] > 15 ? progress[i - 1] : 15u);
        EXPECT_LT(progress[i], 100u);
    }
    int openings = 0;
    for (const Engine_Message &entry : sent) {
        if (entry.message == WM_ENGINE_ANIMATION_STATE) {
            EXPECT_EQ(1u, entry.wparam);
            EXPECT_EQ(1, entry.lparam);
            ++openings;
        }
        // the count of each find comes with the find
        EXPECT_NE(static_cast<UINT>(WM_ENGINE_CATEGORY_COUNT), entry.message);
    }
    EXPECT_EQ(1, openings);

    // posted: the sixteen resets, the clearing, the collection count, the finds' messages,
    // the end of the pass and the end of the job
    size_t found_messages = log.Of(WM_ENGINE_ITEMS_FOUND).size();
    ASSERT_GE(found_messages, 1u);
    // Sixteen categories with three resets each make 48. With a single finds message the total is
    // 48 + 1 + 1 + 1 + 3 + 1 = 55. The exact size also keeps the indexing below within bounds.
    ASSERT_EQ(16u * 3 + 1 + 1 + found_messages + 3 + 1, posted.size());
    // Skips the 48 resets. From here on the position moves forward in the last check of each
    // message, so the checks before it still look at the same one.
    size_t at = 48;
    EXPECT_EQ(static_cast<UINT>(WM_ENGINE_CLEAR_RESULTS), posted[at++].message);
    EXPECT_EQ(static_cast<UINT>(WM_ENGINE_CATEGORY_FOUND), posted[at].message);
    EXPECT_EQ(1u, posted[at].wparam);
    EXPECT_EQ(collected, posted[at++].lparam);
    for (size_t i = 0; i < found_messages; ++i)
        EXPECT_EQ(static_cast<UINT>(WM_ENGINE_ITEMS_FOUND), posted[at++].message);
    // every find, in order, with the count it made
    ASSERT_EQ(static_cast<size_t>(found), log.found.size());
    // The number of finds is checked apart from the number of messages, as the two need not be
    // equal.
    for (int i = 0; i < found; ++i) {
        EXPECT_EQ(engine->Get_Results(1).items[i], log.found[i].item.record);
        EXPECT_EQ(1, log.found[i].item.index);
        EXPECT_EQ(i + 1, log.found[i].item.count);
    }
    EXPECT_EQ(static_cast<UINT>(WM_ENGINE_CATEGORY_COUNT), posted[at].message);
    EXPECT_EQ(found, posted[at++].lparam);
    EXPECT_EQ(static_cast<UINT>(WM_ENGINE_TYPE_COUNT), posted[at].message);
    EXPECT_EQ(static_cast<WPARAM>(DESCR_TYPE_FONT), posted[at].wparam);
    EXPECT_EQ(found, posted[at++].lparam);
    EXPECT_EQ(static_cast<UINT>(WM_ENGINE_ANIMATION_STATE), posted[at].message);
    // This state is expected because at least one font was found, as asserted at the start.
    EXPECT_EQ(ANIMATION_DONE_FOUND_WARNING, posted[at++].lparam);
    EXPECT_EQ(static_cast<UINT>(WM_ENGINE_JOB_DONE), posted[at].message);
    EXPECT_EQ(1u, posted[at].wparam);
}
