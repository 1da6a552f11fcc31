/*
 * Takes the scan and clean jobs through the course a user would: choose locations, scan, tick
 * rows, clean, and fill the report. CFileScanJob works in the background and tells its progress
 * through callbacks, which Page counts so that the test thread can wait for them. Found files and
 * cookies then go through CFileScanResults and Keep_Ticked into a CFileCleanJob. Most tests put
 * planted folders in place of the real temporary and cache folders through Set_Fixed_Tasks, which
 * has to come before Start. Others check which folders the scan refuses and in which language a
 * failure is told.
 */
#include "CFileCleanJob.h"
#include "CFileScanJob.h"
#include "AsLanguage_Manager.h"
#include "Test_Language.h"
#include "Job_Folder.h"
#include "Platform_Host.h"

#include <gtest/gtest.h>
#include <cstring>
#include <cwctype>
#include <set>
#include <wininet.h>
#include <shlobj.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace {

// What a job told the page, and a way to wait for it.
struct Page {
    std::mutex lock;
    std::condition_variable changed;
    // How often each callback came. The counts keep growing over several scans with the same page,
    // so a second scan is awaited with "> 1".
    int started = 0, results = 0, failed = 0, cleaned = 0, progress = 0;
    std::vector<std::wstring> errors;
    // The last state told for each image; earlier ones are overwritten.
    std::map<int, int> images;

    // The condition is evaluated with the lock held, so it may read the fields directly but must
    // not lock again. The answer is false if it still does not hold after 60 seconds.
    template <typename Ready>
    bool Wait(Ready ready)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(60), ready);
    }
    void Count(int &what)
    {
        {
            // The lock is given back before the notify, so that a woken waiter does not run
            // straight into it.
            std::lock_guard<std::mutex> guard(lock);
            ++what;
        }
        changed.notify_all();
    }
    CFileScanJob::Events Scan_Events()
    {
        CFileScanJob::Events events;
        events.scan_started = [this] { Count(started); };
        events.scan_results = [this] { Count(results); };
        events.scan_failed = [this] { Count(failed); };
        // Image states and errors are stored without a notify. A test therefore waits for a
        // counted callback and reads them afterwards.
        events.image_state = [this](int image, int state) {
            std::lock_guard<std::mutex> guard(lock);
            images[image] = state;
        };
        events.error = [this](const std::wstring &text) {
            std::lock_guard<std::mutex> guard(lock);
            errors.push_back(text);
        };
        // The job asks this one for an answer: the scanning view counts as shown once scan_started
        // has come.
        events.scanning_view_shown = [this] {
            std::lock_guard<std::mutex> guard(lock);
            return started > 0;
        };
        return events;
    }
    CFileCleanJob::Events Clean_Events()
    {
        CFileCleanJob::Events events;
        // Counts the calls and ignores the amount they carry.
        events.progress = [this](std::uint64_t) { Count(progress); };
        events.clean_done = [this] { Count(cleaned); };
        return events;
    }
};

// the engines' path form
std::wstring Slashed(std::wstring path)
{
    // The jobs report paths with forward slashes while the planted ones have backslashes, so
    // expected paths are converted before a comparison.
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return path;
}

// the folder of the running test program, as the system gives it
std::wstring Scan_Program_Folder()
{
    wchar_t module[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring path = module;
    // Cut before the last backslash, so the result has no trailing one.
    return path.substr(0, path.find_last_of(L'\\'));
}

// Gives back the path if it was found and an empty string if not. The location is written only on
// a hit, so callers set it to 0 beforehand.
std::wstring Location_Of(const std::vector<Found_File> &found, const std::wstring &path, unsigned *location)
{
    for (const Found_File &file : found)
        if (file.path == path) {
            *location = file.location;
            return file.path;
        }
    return L"";
}

} // namespace

TEST(CFileScanJob, ScansThePlantedJunkAndCleansOnlyTheTickedRows)
{
    Job_Folder folder(L"hk_scan_job_test");
    const std::wstring drive_log = folder.Plant(L"drive\\a.log", 300);
    const std::wstring drive_tmp = folder.Plant(L"drive\\sub\\d.tmp", 1500);
    const std::wstring excluded = folder.Plant(L"drive\\keep\\b.log");
    // Inside the scanned drive but of an extension that neither mask takes.
    const std::wstring other = folder.Plant(L"drive\\c.txt");
    // An extension outside the drive masks: the temporary folder is listed whatever masks the user
    // chose.
    const std::wstring temp_any = folder.Plant(L"temp\\x.anything", 20);
    const std::wstring temp_unticked = folder.Plant(L"temp\\y.dat");
    const std::wstring cached = folder.Plant(L"inet\\z.htm", 2000);
    // A cache file without an extension is expected neither in the list nor among the removed
    // files.
    const std::wstring cached_bare = folder.Plant(L"inet\\noext");
    // The expiry date makes this a persistent cookie. Without one WinINet keeps it for the session
    // only and it does not reach the cache that is searched.
    ASSERT_TRUE(InternetSetCookieW(L"http://jobs.example.test/p/", nullptr,
                                   L"k=v; expires=Sat, 01-Jan-2050 00:00:00 GMT"));

    Page page;
    CFileScanJob job(page.Scan_Events());
    // The first list stands for the temporary folders, the second for the Internet cache.
    job.Set_Fixed_Tasks({folder.Path(L"temp")}, {folder.Path(L"inet")});
    ASSERT_TRUE(job.Start(LOCATION_DRIVE | LOCATION_TEMP | LOCATION_INTERNET_CACHE | LOCATION_COOKIES,
                          {folder.Path(L"drive")}, {folder.Path(L"drive\\keep")}, {L"*.log", L"*.tmp"}));
    // a second start while it runs is refused
    EXPECT_FALSE(job.Start(LOCATION_TEMP, {}, {}, {L"*"}));
    ASSERT_TRUE(page.Wait([&] { return page.results > 0; }));
    // By the time the results are told the job no longer counts as running, so a new Start is
    // possible from then on.
    EXPECT_FALSE(job.Running());
    EXPECT_GE(page.started, 1);
    EXPECT_TRUE(page.errors.empty());

    const std::vector<Found_File> found = job.Found_Files();
    struct Expected {
        std::wstring path;
        unsigned location;
    } expected[] = {
        {drive_log, LOCATION_DRIVE},      {drive_tmp, LOCATION_DRIVE},       {temp_any, LOCATION_TEMP},
        {temp_unticked, LOCATION_TEMP},   {cached, LOCATION_INTERNET_CACHE},
    };
    // Five of the eight planted files: b.log is excluded, c.txt fits no mask and noext has no
    // extension.
    EXPECT_EQ(found.size(), std::size(expected));
    for (const Expected &e : expected) {
        unsigned location = 0;
        EXPECT_EQ(Location_Of(found, Slashed(e.path), &location), Slashed(e.path));
        EXPECT_EQ(location, e.location);
    }
    std::list<IECache> cookies = job.Found_Cookies();
    // The user's other cookies may be listed too, so ours is looked up by its text.
    auto cookie = std::find_if(cookies.begin(), cookies.end(), [](const IECache &entry) {
        return CFileScanResults::Get_Cookie_Text(entry.SourceUrlName) == L"jobs.example.test/p";
    });
    // An ASSERT, because the iterator is dereferenced next.
    ASSERT_NE(cookie, cookies.end());
    // only our own cookie is cleaned
    cookies = {*cookie};

    CFileScanResults results;
    std::list<std::wstring> files;
    // File paths and cookie texts share one set of ticks.
    std::set<std::wstring> ticked = {L"jobs.example.test/p"};
    for (const Found_File &file : found) {
        results.Add_Found_File(file.path, file.location);
        files.push_back(file.path);
        if (file.path != Slashed(temp_unticked))
            ticked.insert(file.path);
    }
    // Takes the unticked row out of the lists by reference: of the five files four remain, and
    // y.dat must survive the clean.
    CFileCleanJob::Keep_Ticked(ticked, {Slashed(temp_unticked)}, files, cookies);
    // held open without sharing: it stays and counts as not removed
    HANDLE held = CreateFileW(drive_tmp.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Without a valid handle nothing would block the removal, and the check that d.tmp stays would
    // fail for the wrong reason.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    CFileCleanJob clean(results, page.Clean_Events());
    EXPECT_EQ(clean.Start(files, cookies), 2);
    ASSERT_TRUE(page.Wait([&] { return page.cleaned > 0; }));
    CloseHandle(held);
    // both removers are done before the one report, and there is only one
    Sleep(300);
    EXPECT_EQ(page.cleaned, 1);
    // never handled: later progress is dropped
    EXPECT_EQ(page.progress, 1);

    EXPECT_FALSE(TestPaths::Exists(drive_log));
    EXPECT_FALSE(TestPaths::Exists(temp_any));
    EXPECT_FALSE(TestPaths::Exists(cached));
    // Still there because of the open handle, although it was ticked.
    EXPECT_TRUE(TestPaths::Exists(drive_tmp));
    EXPECT_TRUE(TestPaths::Exists(temp_unticked));
    EXPECT_TRUE(TestPaths::Exists(excluded));
    EXPECT_TRUE(TestPaths::Exists(other));
    EXPECT_TRUE(TestPaths::Exists(cached_bare));

    CFileReportData report;
    results.Fill_Report(job.Scan_Points(), cookies.size(), report);
    EXPECT_EQ(report.c0, 2u);
    // 300 for a.log and 1500 for d.tmp. The second was not removed, yet its size is in the sum.
    EXPECT_EQ(report.c1, 1800u);
    EXPECT_EQ(report.c2, 1u);
    EXPECT_EQ(report.c3, 1u);
    EXPECT_EQ(report.c6, 2u);
    // 20 for x.anything and 10 for y.dat, which was planted without a size. The unticked file is
    // counted as well, so this sum follows what was found and not what was cleaned.
    EXPECT_EQ(report.c7, 30u);
    EXPECT_EQ(report.c8, 0u);
    EXPECT_EQ(report.c9, 1u);
    EXPECT_EQ(report.c10, 2000u);

    // report record saved once per clean, as a history file of its own
    std::filesystem::path history = folder.root / L"History";
    report.Save_In(history.wstring());
    // Each comparison that holds adds 1, so other files in the folder would not disturb the count.
    std::size_t files_saved = 0;
    for (const auto &entry : std::filesystem::directory_iterator(history))
        files_saved += entry.path().extension() == L".dhr";
    EXPECT_EQ(files_saved, 1u);
}

TEST(CFileScanJob, CookiesAloneFinishOnTheScanThreadWithoutAScanningView)
{
    Page page;
    CFileScanJob job(page.Scan_Events());
    job.Set_Fixed_Tasks({}, {});
    // No location chosen is refused at once, without a callback being awaited.
    EXPECT_FALSE(job.Start(0, {}, {}, {}));
    ASSERT_TRUE(job.Start(LOCATION_COOKIES, {}, {}, {}));
    ASSERT_TRUE(page.Wait([&] { return page.results > 0; }));
    // scan_started never came, so a page would go straight to the results.
    EXPECT_EQ(page.started, 0);
    EXPECT_EQ(page.images[1385], 1);
    EXPECT_TRUE(job.Found_Files().empty());
}

TEST(CFileScanJob, AFailedSetUpLeavesTheJobReadyForTheNextScan)
{
    Page page;
    CFileScanJob job(page.Scan_Events());
    // no temporary folder was found: "Paths empty"
    job.Set_Fixed_Tasks({}, {});
    // Start still answers true: the empty list is noticed during the set-up, and the failure comes
    // later through scan_failed and error.
    ASSERT_TRUE(job.Start(LOCATION_TEMP, {}, {}, {}));
    ASSERT_TRUE(page.Wait([&] { return page.failed > 0; }));
    EXPECT_EQ(page.results, 0);
    // An ASSERT, since the first entry is read next.
    ASSERT_EQ(page.errors.size(), 1u);
    EXPECT_EQ(page.errors[0], L"Paths empty");
    EXPECT_FALSE(job.Running());

    Job_Folder folder(L"hk_scan_retry_test");
    folder.Plant(L"t\\a.tmp");
    job.Set_Fixed_Tasks({folder.Path(L"t")}, {});
    ASSERT_TRUE(job.Start(LOCATION_TEMP, {}, {}, {}));
    // The failed scan added nothing to the results count, so "> 0" can only be met by this second
    // scan.
    ASSERT_TRUE(page.Wait([&] { return page.results > 0; }));
    EXPECT_EQ(job.Found_Files().size(), 1u);
}

TEST(CFileScanJob, AStopRightAfterTheStartEndsTheScanOnceAndLeavesNothingRunning)
{
    Job_Folder folder(L"hk_scan_stop_test");
    // 200 files spread over 20 folders: i % 20 picks the folder, so each gets ten, and i itself
    // keeps the names apart.
    for (int i = 0; i < 200; ++i)
        folder.Plant(L"s\\d" + std::to_wstring(i % 20) + L"\\f" + std::to_wstring(i) + L".tmp");
    for (int round = 0; round < 5; ++round) {
        Page page;
        CFileScanJob job(page.Scan_Events());
        // Both locations point at the same folder, which gives the job two tasks to give up.
        job.Set_Fixed_Tasks({folder.Path(L"s")}, {folder.Path(L"s")});
        ASSERT_TRUE(job.Start(LOCATION_TEMP | LOCATION_INTERNET_CACHE, {}, {}, {}));
        job.Stop();
        // A stopped scan ends with scan_results and not with scan_failed.
        ASSERT_TRUE(page.Wait([&] { return page.results > 0; })) << round;
        // Time for a wrongly repeated report to come in before the count is checked.
        Sleep(50);
        EXPECT_EQ(page.results, 1) << round;
        EXPECT_FALSE(job.Running());
        // a stop after the finish changes nothing
        job.Stop();
        EXPECT_EQ(page.results, 1);
        // and the next scan starts
        ASSERT_TRUE(job.Start(LOCATION_TEMP, {}, {}, {}));
        // The stopped scan already counted 1, so the second report is the one to wait for.
        ASSERT_TRUE(page.Wait([&] { return page.results > 1; }));
        // All 200 files, so neither the earlier stop nor its partial results carry over into the
        // new scan.
        EXPECT_EQ(job.Found_Files().size(), 200u);
    }
}

TEST(CFileScanJob, TemporaryFoldersComeFromTempAndTmpOnce)
{
    wchar_t saved_temp[MAX_PATH + 1] = {}, saved_tmp[MAX_PATH + 1] = {};
    // The environment belongs to the whole process, so the values are kept here and put back at
    // the end for the tests that follow.
    GetEnvironmentVariableW(L"TEMP", saved_temp, MAX_PATH);
    GetEnvironmentVariableW(L"TMP", saved_tmp, MAX_PATH);
    Job_Folder folder(L"hk_temp_vars_test");
    folder.Plant(L"one\\x");
    folder.Plant(L"two\\x");
    const std::wstring one = folder.Path(L"one"), two = folder.Path(L"two");

    SetEnvironmentVariableW(L"TEMP", one.c_str());
    SetEnvironmentVariableW(L"TMP", one.c_str());
    // Both variables name the same folder and it is listed once; scanned twice it would cost time
    // for nothing.
    EXPECT_EQ(CFileScanJob::Get_Temp_Folders(), (std::list<std::wstring>{one}));
    SetEnvironmentVariableW(L"TMP", two.c_str());
    // TEMP comes before TMP.
    EXPECT_EQ(CFileScanJob::Get_Temp_Folders(), (std::list<std::wstring>{one, two}));
    // A null value removes the variable instead of making it empty.
    SetEnvironmentVariableW(L"TEMP", nullptr);
    EXPECT_EQ(CFileScanJob::Get_Temp_Folders(), (std::list<std::wstring>{two}));
    SetEnvironmentVariableW(L"TMP", nullptr);
    EXPECT_THROW(CFileScanJob::Get_Temp_Folders(), std::runtime_error);

    Page page;
    CFileScanJob job(page.Scan_Events());
    // The exception seen above does not get out of here: it becomes an error callback, and the
    // list of temporary folders stays empty.
    job.Init_Fixed_Tasks();
    EXPECT_EQ(page.errors, (std::vector<std::wstring>{L"Temporary path not found"}));
    EXPECT_TRUE(job.Temp_Paths().empty());

    // Reached even after a failed check, because EXPECT, unlike ASSERT, does not leave the
    // function.
    SetEnvironmentVariableW(L"TEMP", saved_temp);
    SetEnvironmentVariableW(L"TMP", saved_tmp);
}

// The user's own TEMP, as the system sets it (under Wine the profile's Temp folder), is
// scanned and its ticked files cleaned, with nothing stood in for the temporary places.
TEST(CFileScanJob, TheTempTheSystemSetsIsScannedAndCleaned)
{
    wchar_t temp[MAX_PATH + 1] = {};
    ASSERT_NE(GetTempPathW(MAX_PATH + 1, temp), 0u);
    const std::filesystem::path folder = std::filesystem::path(temp) / L"hk_own_temp_test";
    std::error_code error;
    // Clears what an interrupted earlier run may have left. With the error_code form a folder that
    // does not exist is no failure.
    std::filesystem::remove_all(folder, error);
    const std::wstring junk = Job_Folder::Plant_In(folder, L"left\\over.tmp", 40);

    Page page;
    CFileScanJob job(page.Scan_Events());
    job.Init_Fixed_Tasks();
    ASSERT_TRUE(job.Start(LOCATION_TEMP, {}, {}, {}));
    // Waits for either outcome, so a failed set-up shows up at once and not after the full 60
    // seconds.
    ASSERT_TRUE(page.Wait([&] { return page.results > 0 || page.failed > 0; }));
    EXPECT_TRUE(page.errors.empty()) << (page.errors.empty() ? "" : std::string(page.errors[0].begin(), page.errors[0].end()));
    const std::vector<Found_File> found = job.Found_Files();
    unsigned location = 0;
    // The real TEMP can hold other files, so the planted one is looked for and the number of rows
    // is left alone.
    ASSERT_EQ(Location_Of(found, Slashed(junk), &location), Slashed(junk));
    EXPECT_EQ(location, static_cast<unsigned>(LOCATION_TEMP));

    CFileScanResults results;
    // Only the planted file is handed on, so nothing else in the user's TEMP is removed by the
    // clean.
    results.Add_Found_File(Slashed(junk), LOCATION_TEMP);
    CFileCleanJob clean(results, page.Clean_Events());
    EXPECT_GE(clean.Start({Slashed(junk)}, {}), 1);
    ASSERT_TRUE(page.Wait([&] { return page.cleaned > 0; }));
    EXPECT_FALSE(TestPaths::Exists(junk));
    std::filesystem::remove_all(folder, error);
}

// A failure of the scan's set-up that the user is told of is told in the user's language;
// in English it is the failure's own text, and one of no known text stays as it is.
TEST(CFileScanJob, SetUpFailuresAreToldInTheUsersLanguage)
{
    // Pairs the text of an exception with the number of its translation. The French is spelled out
    // here, so a wrong table entry is caught and not merely compared with itself.
    struct Case {
        const char *what;
        int text;
        const wchar_t *french;
    } cases[] = {
        {"Temporary path not found", 1856, L"Dossier temporaire introuvable"},
        {"_wdupenv_s fail", 1857, L"\u00C9chec de _wdupenv_s"},
        {"GetLongPathName fail use GetLastError", 1858, L"\u00C9chec de GetLongPathName (voir GetLastError)"},
        {"Paths empty", 1859, L"Aucun chemin indiqu\u00E9"},
        {"FileMask empty", 1860, L"Aucun masque de fichier indiqu\u00E9"},
        {"FindFirstUrlCacheEntry fail use GetLastError()", 1861,
         L"\u00C9chec de FindFirstUrlCacheEntry (voir GetLastError())"},
    };
    Test_Language french(AsLanguage_Manager::LANGUAGE_FRENCH);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::runtime_error error(c.what);
        // Widened one character at a time, which is enough as the texts are plain ASCII.
        const std::wstring english(c.what, c.what + strlen(c.what));
        // Without a language the exception's own text is used.
        EXPECT_EQ(CFileScanJob::Failure_Text(nullptr, error), english);
        EXPECT_EQ(CFileScanJob::Failure_Text(&french, error), c.french);
        for (int number : {AsLanguage_Manager::LANGUAGE_ENGLISH, AsLanguage_Manager::LANGUAGE_GERMAN,
                           AsLanguage_Manager::LANGUAGE_ITALIAN}) {
            // For the other languages the table is the measure: the text has to be the entry with
            // the number given in the case.
            Test_Language language(number);
            EXPECT_EQ(CFileScanJob::Failure_Text(&language, error), language.Get_String(c.text)) << number;
        }
    }
    // An unknown text passes through unchanged, and its %s is neither filled nor dropped.
    EXPECT_EQ(CFileScanJob::Failure_Text(&french, std::runtime_error("other %s")), L"other %s");

    // as the scan meets them
    wchar_t saved_temp[MAX_PATH + 1] = {}, saved_tmp[MAX_PATH + 1] = {};
    GetEnvironmentVariableW(L"TEMP", saved_temp, MAX_PATH);
    GetEnvironmentVariableW(L"TMP", saved_tmp, MAX_PATH);
    for (int number : {AsLanguage_Manager::LANGUAGE_FRENCH, AsLanguage_Manager::LANGUAGE_GERMAN,
                       AsLanguage_Manager::LANGUAGE_ITALIAN, AsLanguage_Manager::LANGUAGE_ENGLISH}) {
        SCOPED_TRACE(number);
        Test_Language language(number);
        Page page;
        CFileScanJob job(page.Scan_Events());
        job.Set_Language(&language);
        // The variables are missing only while Init_Fixed_Tasks reads them. They are put back
        // before the ASSERTs, which could leave the function early.
        SetEnvironmentVariableW(L"TEMP", nullptr);
        SetEnvironmentVariableW(L"TMP", nullptr);
        job.Init_Fixed_Tasks();
        SetEnvironmentVariableW(L"TEMP", saved_temp);
        SetEnvironmentVariableW(L"TMP", saved_tmp);
        ASSERT_TRUE(job.Start(LOCATION_TEMP, {}, {}, {}));
        ASSERT_TRUE(page.Wait([&] { return page.failed > 0; }));
        // Two messages in this order: 1856 from Init_Fixed_Tasks, which found no folder, then 1859
        // from the scan, which was left without a path.
        EXPECT_EQ(page.errors, (std::vector<std::wstring>{language.Get_String(1856), language.Get_String(1859)}));
    }
}

// The refusal and its reason reach the user in the user's language.
TEST(CFileScanJob, ARefusedFolderIsToldInTheUsersLanguage)
{
    Job_Folder folder(L"hk_scan_refusal_language_test");
    folder.Plant(L"temp\\own.tmp");
    wchar_t windows[MAX_PATH + 1] = {};
    ASSERT_NE(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    // The first three characters of the Windows folder are the drive root, as in C:\Windows giving
    // C:\.
    const std::wstring root(windows, 3);
    Test_Language language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    // The language is switched after construction, so the messages must follow the setting and not
    // the language the object began with.
    language.Set_Language(AsLanguage_Manager::LANGUAGE_FRENCH);
    Page page;
    CFileScanJob job(page.Scan_Events());
    job.Set_Language(&language);
    // The drive root is to be refused. The planted folder beside it gives the scan something to
    // do, so it ends with results.
    job.Set_Fixed_Tasks({root, folder.Path(L"temp")}, {});
    ASSERT_TRUE(job.Start(LOCATION_TEMP, {}, {}, {}));
    ASSERT_TRUE(page.Wait([&] { return page.results > 0; }));
    // Read while French is set; afterwards the language goes back to English.
    const std::wstring frame = language.Get_String(1834);
    language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    // "Le dossier « C:\ » n’est pas analysé : ", then the reason
    const size_t second = frame.find(L"%s", frame.find(L"%s") + 2);
    // The frame up to its second %s with the folder filled in, which is the part of the message
    // that does not depend on the reason.
    const std::wstring head = AsLanguage_Manager::Filled(frame.substr(0, second), {root});
    std::wstring told;
    for (const std::wstring &error : page.errors)
        if (error.find(head) == 0)
            told = error;
    ASSERT_FALSE(told.empty()) << "no French refusal of " << std::string(root.begin(), root.end());
    bool french_reason = false;
    // Which of the five reasons applies is left open, so any one of them will do.
    for (int reason = 1835; reason <= 1839; ++reason) {
        // The language is passed explicitly, because English is the current one by now. A reason
        // is compared up to its own %s, since what follows is filled in; without a %s, npos makes
        // substr take the whole text.
        const std::wstring text = language.Get_String(reason, AsLanguage_Manager::LANGUAGE_FRENCH);
        french_reason = french_reason || told.find(text.substr(0, text.find(L"%s")), head.size()) != std::wstring::npos;
    }
    EXPECT_TRUE(french_reason) << std::string(told.begin(), told.end());
    // Catches a message in which the English wording was left in.
    EXPECT_EQ(told.find(L"is not scanned"), std::wstring::npos);
}

TEST(CFileScanJob, ATempOrCacheFolderThatCoversAProtectedFolderIsRefusedAndTheRestScanned)
{
    Job_Folder folder(L"hk_scan_protected_test");
    const std::wstring own = folder.Plant(L"temp\\own.tmp");
    wchar_t windows[MAX_PATH + 1] = {};
    ASSERT_NE(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    wchar_t profile[MAX_PATH + 1] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, profile)));
    const std::wstring windows_folder = windows;
    wchar_t program_files[MAX_PATH + 1] = {}, short_program_files[MAX_PATH + 1] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, program_files, CSIDL_PROGRAM_FILES, FALSE));
    // The short name spells the same folder differently, so a comparison of plain text would let
    // it through.
    ASSERT_NE(GetShortPathNameW(program_files, short_program_files, MAX_PATH), 0u);
    struct Case {
        std::wstring temp, internet;
    } cases[] = {
        {std::wstring(windows, 3), profile},       // the drive root; the profile
        {windows_folder + L".", windows_folder},   // Windows by a trailing dot, and as it is
        {std::wstring(profile) + L"\\..", short_program_files}, // the profiles root; a short name
    };
    for (const Case &c : cases) {
        Page page;
        CFileScanJob job(page.Scan_Events());
        // The refused folder stands before the good one, so a refusal must not end the list.
        job.Set_Fixed_Tasks({c.temp, folder.Path(L"temp")}, {c.internet});
        ASSERT_TRUE(job.Start(LOCATION_TEMP | LOCATION_INTERNET_CACHE, {}, {}, {}));
        ASSERT_TRUE(page.Wait([&] { return page.results > 0; })) << c.temp;
        // each refused folder told, the good one scanned, nothing of the others listed
        ASSERT_EQ(page.errors.size(), 2u) << c.temp;
        // The message names the folder as it was given, with its trailing dot or "..", and not in
        // a resolved form.
        EXPECT_NE(page.errors[0].find(c.temp), std::wstring::npos) << page.errors[0];
        EXPECT_NE(page.errors[1].find(c.internet), std::wstring::npos) << page.errors[1];
        std::vector<Found_File> found = job.Found_Files();
        ASSERT_EQ(found.size(), 1u) << c.temp;
        EXPECT_EQ(found[0].path, Slashed(own));
        EXPECT_EQ(found[0].location, static_cast<unsigned>(LOCATION_TEMP));
        // The cache's image ends in state 2 although its one folder was refused, so the page is
        // not left with that location pending.
        EXPECT_EQ(page.images[Location_Image(LOCATION_INTERNET_CACHE)], 2);
    }
}

TEST(CFileScanJob, ATempFolderIsScannedOnlyInAPlaceMeantForTemporaryFiles)
{
    Job_Folder folder(L"hk_scan_temp_places_test");
    wchar_t windows[MAX_PATH + 1] = {};
    ASSERT_NE(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    // Gives an empty string if the system does not know the folder, since the buffer starts out
    // zeroed.
    auto shell = [](int csidl) {
        wchar_t path[MAX_PATH + 1] = {};
        SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
        return std::wstring(path);
    };
    // a program's folder a standard user might name as TEMP, and the places meant for it
    struct Case {
        std::wstring temp;
        bool scanned;
    } cases[] = {
        {shell(CSIDL_PROGRAM_FILES) + L"\\HkVendorTemp", false},
        {shell(CSIDL_COMMON_APPDATA) + L"\\HkVendorTemp", false},
        {shell(CSIDL_PERSONAL) + L"\\HkVendorTemp", false},
        {std::wstring(windows) + L"\\HkVendorTemp", false},
        {std::wstring(windows) + L"\\System32\\HkVendorTemp", false},
        {shell(CSIDL_LOCAL_APPDATA) + L"\\HkVendorTemp", false},
        {std::wstring(windows, 3) + L"HkVendorTemp", false},
        {std::wstring(windows) + L"\\Temp\\HkVendorTemp", true},
        {folder.Path(L"deeper\\HkVendorTemp"), true},
        // where Wine sets TEMP; never a place on Windows
        {Job_Folder::Profile() + L"\\Temp\\HkVendorTemp", Platform_Host::Is_Wine()},
    };
    for (const Case &c : cases) {
        // Planting creates the folder as well, so a refusal cannot be put down to a folder that is
        // missing.
        const std::wstring planted = Job_Folder::Plant_In(c.temp, L"program.dll");
        Page page;
        CFileScanJob job(page.Scan_Events());
        job.Set_Fixed_Tasks({c.temp}, {});
        ASSERT_TRUE(job.Start(LOCATION_TEMP, {}, {}, {}));
        // The refused folder is the only one here, so the scan may end either way and both ends
        // are accepted.
        ASSERT_TRUE(page.Wait([&] { return page.results > 0 || page.failed > 0; })) << c.temp;
        std::vector<Found_File> found = job.Found_Files();
        if (c.scanned) {
            EXPECT_TRUE(page.errors.empty()) << c.temp;
            ASSERT_EQ(found.size(), 1u) << c.temp;
            EXPECT_EQ(found[0].path, Slashed(planted));
        } else {
            // refused, logged and told: nothing of it is listed
            ASSERT_EQ(page.errors.size(), 1u) << c.temp;
            EXPECT_NE(page.errors[0].find(c.temp), std::wstring::npos) << page.errors[0];
            EXPECT_TRUE(found.empty()) << c.temp;
        }
        std::error_code error;
        // Each path ends in a folder of the test's own, so this removes no more than was planted
        // and leaves the system folder above it.
        std::filesystem::remove_all(c.temp, error);
    }
}

TEST(CFileScanJob, TheProtectedFoldersStayExcludedWhateverTheExclusionListHolds)
{
    // the program's folder below a scanned "drive", and a recycle bin at its root
    const std::wstring program = Scan_Program_Folder();
    // The parent of the program's folder. Scanned as a drive, it covers the program's folder
    // without naming it.
    const std::wstring above = program.substr(0, program.find_last_of(L'\\'));
    // The unusual extension is also the only mask below, so other files in these real folders do
    // not get into the result.
    const std::wstring mine = Job_Folder::Plant_In(program, L"hk-protected-probe.hkp");
    const std::wstring beside = Job_Folder::Plant_In(above, L"hk-protected-probe.hkp");
    Job_Folder folder(L"hk_scan_bins_test");
    const std::wstring binned = folder.Plant(L"drive\\$Recycle.Bin\\S-1-5\\gone.hkp");
    const std::wstring loose = folder.Plant(L"drive\\loose.hkp");

    Page page;
    CFileScanJob job(page.Scan_Events());
    job.Set_Fixed_Tasks({}, {});
    // The exclusion list is empty, so what is left out below is left out by the job itself. The
    // paths end in a backslash, as a drive root does.
    ASSERT_TRUE(job.Start(LOCATION_DRIVE, {above + L"\\", folder.Path(L"drive") + L"\\"}, {}, {L"*.hkp"}));
    ASSERT_TRUE(page.Wait([&] { return page.results > 0; }));
    std::set<std::wstring> found;
    for (const Found_File &file : job.Found_Files())
        found.insert(file.path);
    // The two probes lie outside the Job_Folder, so they are deleted by hand, and before the
    // checks.
    DeleteFileW(mine.c_str());
    DeleteFileW(beside.c_str());
    // The two missing ones are the probe in the program's folder and the file in the recycle bin.
    EXPECT_EQ(found, (std::set<std::wstring>{Slashed(beside), Slashed(loose)}));
    // A protected folder below a scanned drive is passed over silently, while one named as a
    // temporary folder is refused with an error.
    EXPECT_TRUE(page.errors.empty());
}

// A file that two locations find (TEMP inside a scanned drive, named in another letter
// case) is one row, counted once, under the place named for it and not under the drives.
TEST(CFileScanJob, AFileFoundByTwoLocationsIsListedAndCountedOnce)
{
    Job_Folder folder(L"hk_scan_job_twice");
    const std::wstring inside = folder.Plant(L"drive\\Temp\\sub\\twice.log", 100);
    const std::wstring only_temp = folder.Plant(L"drive\\Temp\\once.dat", 50);
    const std::wstring only_drive = folder.Plant(L"drive\\alone.log", 30);
    std::wstring temp = folder.Path(L"drive\\Temp");
    // The same folder in capitals, so the two finds of twice.log differ as text and match only if
    // case is ignored.
    std::transform(temp.begin(), temp.end(), temp.begin(), towupper);

    Page page;
    CFileScanJob job(page.Scan_Events());
    job.Set_Fixed_Tasks({temp}, {});
    // The mask *.log applies to the drive. So twice.log is found by both locations, once.dat by
    // the temporary one alone and alone.log by the drive alone.
    ASSERT_TRUE(job.Start(LOCATION_DRIVE | LOCATION_TEMP, {folder.Path(L"drive")}, {}, {L"*.log"}));
    ASSERT_TRUE(page.Wait([&] { return page.results > 0; }));
    const std::vector<Found_File> found = job.Found_Files();
    EXPECT_EQ(found.size(), 3u);
    std::map<std::wstring, unsigned> rows;
    for (const Found_File &file : found) {
        // In lower case, because the reported spelling depends on which of the two locations the
        // row came from.
        std::wstring key = file.path;
        std::transform(key.begin(), key.end(), key.begin(), towlower);
        // emplace answers false in second when the key is already there, which means a second row
        // for the same file.
        EXPECT_TRUE(rows.emplace(key, file.location).second) << "listed twice: " << testing::PrintToString(file.path);
    }
    auto location = [&](const std::wstring &path) {
        std::wstring key = Slashed(path);
        std::transform(key.begin(), key.end(), key.begin(), towlower);
        auto row = rows.find(key);
        // 0 stands for "no row" and so equals none of the expected locations.
        return row == rows.end() ? 0u : row->second;
    };
    // Found by both, and the temporary folder wins over the drive.
    EXPECT_EQ(location(inside), static_cast<unsigned>(LOCATION_TEMP));
    EXPECT_EQ(location(only_drive), static_cast<unsigned>(LOCATION_DRIVE));
    EXPECT_EQ(location(only_temp), static_cast<unsigned>(LOCATION_TEMP));

    CFileScanResults results;
    for (const Found_File &file : found)
        results.Add_Found_File(file.path, file.location);
    CFileReportData report;
    results.Fill_Report(job.Scan_Points(), 0, report);
    EXPECT_EQ(report.c0 + report.c6, 3u);
    // 100 + 50 + 30; if twice.log were counted for both locations the sum would be 280.
    EXPECT_EQ(report.c1 + report.c7, 180u);
    // the report's drives hold only the file no named place found
    EXPECT_EQ(report.c0, 1u);
    EXPECT_EQ(report.c1, 30u);
    EXPECT_EQ(report.c6, 2u);
    // 100 for twice.log and 50 for once.dat.
    EXPECT_EQ(report.c7, 150u);
}
