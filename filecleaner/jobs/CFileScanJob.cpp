/*
 * Carries one scan of the chosen locations from set-up to a single list of files. Start records
 * the choice and launches Scan_Thread, which turns the locations into manager tasks, lists the
 * cookies and starts the manager; the manager's states come back to On_Scanner_State, and once no
 * task is undone On_Scan_Done merges the files and reports. Stop and Registry_Part_Done wait until
 * setting_up is false, scan_finished lets one caller end a scan, and found_lock guards the two
 * result lists.
 */
#include "CFileScanJob.h"

#include "AsLanguage_Manager.h"
#include "CCleanerPaths.h"
#include "CProtectedFolders.h"
#include "CProgramLog.h"
#include "Text_Ids.h"

#include <windows.h>
#include <shlobj.h>
#include <cstring>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// A path as one file's name, whatever its letter case: compared ordinally, ignoring case.
std::wstring Path_Key(const std::wstring &path)
{
    // C:\Temp\a.txt and c:\TEMP\A.TXT both become C:\TEMP\A.TXT. The key serves for comparing
    // only; the row keeps the path as it was found.
    std::wstring key = path;
    if (!key.empty())
        CharUpperBuffW(&key[0], static_cast<DWORD>(key.size()));
    return key;
}

// One row per file: a file that two locations found (TEMP inside a scanned drive) is listed
// once, where it was first found, and counted under the place named for it rather than
// under the drives that hold everything.
std::vector<Found_File> One_Per_File(std::vector<Found_File> found)
{
    // Both maps lead to an index in kept, so a repeat can be traced to its row by path or by
    // identity.
    std::map<std::wstring, size_t> paths;
    std::map<std::pair<std::uint32_t, std::uint64_t>, size_t> identities;
    std::vector<Found_File> kept;
    kept.reserve(found.size());
    for (Found_File &file : found) {
        auto by_path = paths.find(Path_Key(file.path));
        // Catches one file reached under two different paths. A file without an identity is
        // matched by its path alone.
        auto by_identity = file.identified ? identities.find({file.identity.volume, file.identity.index})
                                           : identities.end();
        // A value equal to kept.size() means the file is new, and is also the index it is about to
        // get.
        const size_t seen = by_path != paths.end()           ? by_path->second
                            : by_identity != identities.end() ? by_identity->second
                                                              : kept.size();
        if (seen < kept.size()) {
            // A file found on the drive as row 0 and then in TEMP keeps row 0, which now counts
            // under LOCATION_TEMP; a later match from the cache changes nothing more.
            if (kept[seen].location == LOCATION_DRIVE)
                kept[seen].location = file.location;
            continue;
        }
        // Both keys are stored before the push_back, which moves the path out of file.
        paths.emplace(Path_Key(file.path), seen);
        if (file.identified)
            identities.emplace(std::make_pair(file.identity.volume, file.identity.index), seen);
        kept.push_back(std::move(file));
    }
    return kept;
}

void Log(const wchar_t *text)
{
    if (CProgramLog *log = GetProgramLog())
        log->WriteEntry(L"File Scanner", text);
}

std::wstring Widen(const char *text)
{
    std::wstring wide;
    // Going through unsigned char keeps a byte above 127 from being sign-extended: 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    for (const char *c = text; *c; ++c)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    return wide;
}

// The failures of the scan's set-up that reach the user, with their texts' ids.
const struct {
    // Compared in full with the exception's text. One that matches no entry is shown as it was
    // thrown, so a reworded throw needs its entry changed too.
    const char *what;
    int text;
} Failure_Texts[] = {
    {"Temporary path not found", 1856},
    {"_wdupenv_s fail", 1857},
    {"GetLongPathName fail use GetLastError", 1858},
    {"Paths empty", 1859},
    {"FileMask empty", 1860},
    {"FindFirstUrlCacheEntry fail use GetLastError()", 1861},
};

} // namespace

std::wstring CFileScanJob::Failure_Text(const AsLanguage_Manager *language, const std::exception &error)
{
    for (const auto &known : Failure_Texts)
        if (std::strcmp(error.what(), known.what) == 0)
            return AsLanguage_Manager::Text_Of(language, known.text);
    return Widen(error.what());
}

CFileScanJob::CFileScanJob(Events events_) : events(std::move(events_))
{
    manager.ConnectStateChanged([this](FileSystem::Scanner::State::Enumeration state) { On_Scanner_State(state); });
    manager.SetThreadCount(2);
}

CFileScanJob::~CFileScanJob()
{
    // Joined before the Stop, as the thread may still be adding tasks and starting the manager; a
    // Stop made earlier would miss them.
    if (thread.joinable())
        thread.join();
    manager.Stop();
}

std::wstring CFileScanJob::Get_Environment_Variable(const wchar_t *name)
{
    DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
    if (needed == 0)
        return std::wstring();
    // The first call counts the terminator, the second does not: for C:\Temp needed is 8, the
    // buffer holds 9 and length is 7. A length as large as the buffer means the value grew between
    // the calls.
    std::vector<wchar_t> value(needed + 1, 0);
    DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (length == 0 || length >= value.size())
        throw std::runtime_error("_wdupenv_s fail");
    return std::wstring(value.data(), length);
}

std::list<std::wstring> CFileScanJob::Get_Temp_Folders()
{
    std::wstring temp = Get_Environment_Variable(L"TEMP");
    if (!temp.empty())
        temp = CCleanerPaths::Get_Long_Path(temp);
    std::wstring tmp = Get_Environment_Variable(L"TMP");
    if (!tmp.empty())
        tmp = CCleanerPaths::Get_Long_Path(tmp);
    // One of the two variables is enough; only when both are missing does the set-up fail.
    if (temp.empty() && tmp.empty())
        throw std::runtime_error("Temporary path not found");
    std::list<std::wstring> folders;
    if (!temp.empty())
        folders.push_back(temp);
    // TEMP and TMP often name the same folder, which is then listed once. The comparison is exact,
    // hence the long form for both beforehand.
    if (!tmp.empty() && tmp != temp)
        folders.push_back(tmp);
    return folders;
}

void CFileScanJob::Init_Fixed_Tasks()
{
    temp_paths.clear();
    internet_paths.clear();
    try {
        // On failure temp_paths stays empty, and a later scan of that location ends with "Paths
        // empty" from AddTask.
        temp_paths = Get_Temp_Folders();
    } catch (const std::exception &error) {
        if (events.error)
            events.error(Failure_Text(language, error));
    }
    // a fresh profile may have no cache folder yet: the page must open all the same
    try {
        internet_paths.push_back(
            CCleanerPaths::Get_Long_Path(CCleanerPaths::Get_Special_Folder(CSIDL_INTERNET_CACHE)));
    } catch (const std::exception &) {
        Log(L"Internet cache folder not found");
    }
}

void CFileScanJob::Set_Fixed_Tasks(std::list<std::wstring> temp, std::list<std::wstring> internet)
{
    temp_paths = std::move(temp);
    internet_paths = std::move(internet);
}

bool CFileScanJob::Start(unsigned points, const std::list<std::wstring> &drive_roots,
                         const std::list<std::wstring> &exclusions, const std::list<std::wstring> &masks)
{
    if (points == 0 || running)
        return false;
    Log(L"Start Scan");
    // The previous scan is over but its thread object may still be joinable, and assigning to a
    // joinable std::thread ends the program.
    if (thread.joinable())
        thread.join();
    scan_points = points;
    scan_finished = false;
    {
        std::lock_guard<std::mutex> guard(found_lock);
        found_files.clear();
        found_cookies.clear();
    }
    manager.ClearTasks();
    // once, however many drives are ticked
    drive_paths = drive_roots;
    drive_exclusions = exclusions;
    drive_masks = masks;
    task_locations.clear();
    // This order becomes the order of the tasks, so a chosen drive scan runs first.
    for (unsigned location : {LOCATION_DRIVE, LOCATION_TEMP, LOCATION_INTERNET_CACHE}) {
        Image(location, 2);
        if (points & location)
            task_locations.push_back(location);
    }
    Image(LOCATION_COOKIES, (points & LOCATION_COOKIES) ? 1 : 2);
    Image(LOCATION_URL_HISTORY, (points & LOCATION_URL_HISTORY) ? 1 : 2);
    {
        // Set before the thread exists: a Stop right after Start would otherwise find an empty
        // task list, which counts as all done, and end the scan before it began.
        std::lock_guard<std::mutex> guard(setup_lock);
        setting_up = true;
    }
    // Also before the thread, which sets it back to false when the set-up fails; set afterwards,
    // it could overwrite that.
    running = true;
    thread = std::thread([this] { Scan_Thread(); });
    return true;
}

std::wstring CFileScanJob::Refusal_Text(const AsLanguage_Manager *language, const std::wstring &folder,
                                       const Protected_Tree::Folder_Refusal &refusal)
{
    // the reasons' texts follow each other in the tables, from "it can't be opened" on
    const int reason = 1835 + (refusal.reason - Protected_Tree::Folder_Refusal::NOT_OPENED);
    // The inner text names what caused the refusal and is then filled into the outer one, behind
    // the folder. The first reason, NOT_OPENED, takes text 1835 and the next one 1836.
    return AsLanguage_Manager::Filled(
        AsLanguage_Manager::Text_Of(language, Text_Id::The_Folder_Is_Not_Scanned),
        {folder, AsLanguage_Manager::Filled(AsLanguage_Manager::Text_Of(language, reason), {refusal.named})});
}

std::list<std::wstring> CFileScanJob::Without_Protected(const std::list<std::wstring> &folders)
{
    std::list<std::wstring> allowed;
    for (const std::wstring &folder : folders) {
        const Protected_Tree::Folder_Refusal refusal = CProtectedFolders::Temporary_Folder_Refusal(folder);
        if (refusal.reason == Protected_Tree::Folder_Refusal::NONE) {
            allowed.push_back(folder);
            continue;
        }
        Log(Refusal_Text(nullptr, folder, refusal).c_str());
        if (events.error)
            events.error(Refusal_Text(language, folder, refusal));
    }
    return allowed;
}

std::list<std::wstring> CFileScanJob::With_Protected(const std::list<std::wstring> &exclusions,
                                                     const std::list<std::wstring> &roots)
{
    // The protected folders are added to the given exclusions and replace none of them.
    std::list<std::wstring> all = exclusions;
    for (const std::wstring &folder : CProtectedFolders::Exclusions(roots))
        all.push_back(folder);
    return all;
}

void CFileScanJob::Scan_Thread()
{
    bool failed = false;
    bool finish_now = false;
    try {
        // a temporary or cache folder outside the places meant for such files, or one that
        // holds a protected folder, is left out, and
        // the others' tasks go on; a location all of whose folders were left out has none
        std::vector<unsigned> locations;
        for (unsigned location : task_locations) {
            if (location == LOCATION_DRIVE) {
                manager.AddTask(drive_paths, With_Protected(drive_exclusions, drive_paths), drive_masks);
            } else {
                const std::list<std::wstring> &given = location == LOCATION_TEMP ? temp_paths : internet_paths;
                const std::list<std::wstring> allowed = Without_Protected(given);
                // Only a location that had folders and lost them all is skipped. One that had none
                // from the start goes on to AddTask, whose "Paths empty" makes the whole scan fail
                // with a message.
                if (!given.empty() && allowed.empty()) {
                    Image(location, 2);
                    continue;
                }
                std::list<std::wstring> roots;
                for (const std::wstring &folder : allowed)
                    roots.push_back(CProtectedFolders::Volume_Root(folder));
                manager.AddTask(allowed, With_Protected({}, roots),
                                {location == LOCATION_TEMP ? L"*" : L"*.*"});
            }
            locations.push_back(location);
        }
        // Brings the list back in step with the task ids. With drive, TEMP and cache chosen and
        // TEMP left out, cache has id 1 and must stand at index 1. This has to precede
        // manager.Start, as the Working state already looks locations up here.
        task_locations = locations;
        if (scan_points & LOCATION_URL_HISTORY) {
            if (events.start_registry_scan)
                events.start_registry_scan();
            if (events.scan_started)
                events.scan_started();
        }
        if (scan_points & LOCATION_COOKIES) {
            enumerator.EnumerateUrlCache();
            // Locked only after the enumeration, so readers of the results are not held up while
            // it runs.
            std::lock_guard<std::mutex> guard(found_lock);
            found_cookies = enumerator.GetEntries();
        }
        // Without a task manager.Start would throw, so the scan is ended by hand below, unless the
        // history part is running: then Registry_Part_Done ends it.
        if (task_locations.empty())
            finish_now = (scan_points & LOCATION_URL_HISTORY) == 0;
        else
            manager.Start();
    } catch (const std::exception &error) {
        failed = true;
        if (events.error)
            events.error(Failure_Text(language, error));
    }
    {
        // Reached after a caught failure too; otherwise Stop and Registry_Part_Done would go on
        // waiting.
        std::lock_guard<std::mutex> guard(setup_lock);
        setting_up = false;
    }
    setup_changed.notify_all();
    if (failed) {
        // Marks the tasks added before the failure as done, so none of them is left waiting.
        manager.Stop();
        running = false;
        if (events.scan_failed)
            events.scan_failed();
    } else if (finish_now) {
        // Takes the same way as a real Done: with no tasks AllTasksDone is true, so On_Scan_Done
        // follows.
        On_Scanner_State(FileSystem::Scanner::State::Done);
    }
}

void CFileScanJob::On_Scanner_State(FileSystem::Scanner::State::Enumeration state)
{
    switch (state) {
    case FileSystem::Scanner::State::Stopped:
        Log(L"Scan Stoped");
        break;
    case FileSystem::Scanner::State::Working: {
        Log(L"Scan Works");
        if (events.scan_started && !(events.scanning_view_shown && events.scanning_view_shown()))
            events.scan_started();
        if (scan_points & LOCATION_COOKIES)
            Image(LOCATION_COOKIES, 2);
        // CurrentTaskId throws when no task is current any more; the images then simply stay as
        // they are.
        try {
            std::size_t task = manager.CurrentTaskId();
            if (task < task_locations.size())
                Image(task_locations[task], 1);
        } catch (const std::logic_error &) {
        }
        break;
    }
    case FileSystem::Scanner::State::Done:
        Log(L"Scan Done");
        // With two tasks the first Done arrives when the second is already current and undone, so
        // only the second Done ends the scan.
        if (manager.AllTasksDone())
            On_Scan_Done();
        break;
    default:
        break;
    }
}

void CFileScanJob::On_Scan_Done()
{
    // The manager's Done, Stop and Registry_Part_Done can all get here for one scan. The exchange
    // returns false to the first alone, and Start opens it again.
    if (scan_finished.exchange(true))
        return;
    Log(L"Scan Really Done");
    std::vector<Found_File> found;
    for (const std::shared_ptr<FileSystem::ScannerManagerTask> &task : manager.GetTasks()) {
        // The task's id selects its location; an id beyond the list counts as a drive.
        unsigned location = task->GetId() < task_locations.size() ? task_locations[task->GetId()] : LOCATION_DRIVE;
        for (const FileSystem::Scanned_File &file : task->GetScannedResults())
            found.push_back({file.path, location, file.identified, file.identity});
    }
    {
        std::lock_guard<std::mutex> guard(found_lock);
        found_files = One_Per_File(std::move(found));
    }
    // Cleared after found_files is filled and before the event, so a handler that reads
    // Found_Files gets this scan's rows.
    running = false;
    if (events.scan_results)
        events.scan_results();
}

void CFileScanJob::Stop()
{
    {
        std::unique_lock<std::mutex> guard(setup_lock);
        setup_changed.wait(guard, [this] { return !setting_up; });
    }
    if (!running)
        return;
    // Happens when only the history part is still going: no task is left to bring a Done, so the
    // scan is ended here.
    if (manager.AllTasksDone()) {
        Log(L"Stop Scan/Already Done");
        On_Scan_Done();
        return;
    }
    // Here running stays true: the Done that follows the stop ends the scan through
    // On_Scanner_State.
    manager.Stop();
    Log(L"Stop Scan");
}

void CFileScanJob::Registry_Part_Done()
{
    {
        std::unique_lock<std::mutex> guard(setup_lock);
        setup_changed.wait(guard, [this] { return !setting_up; });
    }
    // While a task is undone nothing happens here, and the manager's last Done ends the scan
    // instead.
    if (running && manager.AllTasksDone())
        On_Scan_Done();
}

std::vector<Found_File> CFileScanJob::Found_Files() const
{
    std::lock_guard<std::mutex> guard(found_lock);
    return found_files;
}

std::list<IECache> CFileScanJob::Found_Cookies() const
{
    std::lock_guard<std::mutex> guard(found_lock);
    return found_cookies;
}

void CFileScanJob::Image(unsigned location, int state)
{
    if (events.image_state)
        events.image_state(Location_Image(location), state);
}
