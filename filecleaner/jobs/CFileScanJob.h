#pragma once
// One scan of the file cleaner: the ticked disk locations become scanner-manager tasks, the
// cookies are listed, and at the finish the found files are gathered with the location of
// the task that found each. It reports through the page's callbacks and touches no window.

#include "FileCleanerLocations.h"
#include "IECache.h"
#include "IECacheEnumerator.h"
#include "Protected_Tree.h"
#include "ScannerManager.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class AsLanguage_Manager;

struct Found_File {
    std::wstring path;
    unsigned location;
    // what the file was on its volume when it was found, so that only it is removed
    bool identified = false;
    FileSystem::FileIdentity identity;
};

class CFileScanJob {
public:
    struct Events {
        std::function<void()> scan_started;   // the scanning view should show
        std::function<void()> scan_results;   // the found files are gathered
        std::function<void()> scan_failed;    // the scan did not go on; the page is usable again
        std::function<void(int image, int state)> image_state;
        std::function<void()> start_registry_scan;
        std::function<void(const std::wstring &text)> error;
        std::function<bool()> scanning_view_shown;
    };

    explicit CFileScanJob(Events events);
    // The language of the texts for the error callback (none: English); the log's are English.
    void Set_Language(const AsLanguage_Manager *given) { language = given; }
    // The text for the user of a failure of the scan's set-up: a known one's in the language
    // given (none: English), any other's as it stands.
    static std::wstring Failure_Text(const AsLanguage_Manager *language, const std::exception &error);
    // Why the folder is not scanned, as a text of the language given (none: English).
    static std::wstring Refusal_Text(const AsLanguage_Manager *language, const std::wstring &folder,
                                     const Protected_Tree::Folder_Refusal &refusal);
    // Stops a scan that still runs and waits for its threads.
    ~CFileScanJob();
    CFileScanJob(const CFileScanJob &) = delete;
    CFileScanJob &operator=(const CFileScanJob &) = delete;

    // The temporary folders and the Internet cache; a folder that cannot be found is
    // reported through the error callback and leaves its task without it.
    void Init_Fixed_Tasks();
    void Set_Fixed_Tasks(std::list<std::wstring> temp_paths, std::list<std::wstring> internet_paths);
    const std::list<std::wstring> &Temp_Paths() const { return temp_paths; }
    const std::list<std::wstring> &Internet_Paths() const { return internet_paths; }

    // Starts a scan of the locations; exclusions and masks go to the one drive task. False
    // when nothing is chosen or a scan still runs.
    bool Start(unsigned points, const std::list<std::wstring> &drive_roots, const std::list<std::wstring> &exclusions,
               const std::list<std::wstring> &masks);
    // Waits for the scan's set-up, then ends it with what was found so far.
    void Stop();
    // The registry part of the scan has ended.
    void Registry_Part_Done();

    bool Running() const { return running; }
    unsigned Scan_Points() const { return scan_points; }
    std::wstring Current_Folder() const { return manager.GetCurrentFolder(); }
    // Valid after the results were reported, until the next Start.
    std::vector<Found_File> Found_Files() const;
    std::list<IECache> Found_Cookies() const;

    // TEMP, then TMP when it names another folder; std::runtime_error "Temporary path not
    // found" when neither is set.
    static std::list<std::wstring> Get_Temp_Folders();
    // "" for a variable that is not set
    static std::wstring Get_Environment_Variable(const wchar_t *name);

private:
    void Scan_Thread();
    // the folders that cover no protected folder; each one left out is logged and told
    std::list<std::wstring> Without_Protected(const std::list<std::wstring> &folders);
    // the exclusions and the protected folders, with the recycle bins of these drive roots
    static std::list<std::wstring> With_Protected(const std::list<std::wstring> &exclusions,
                                                  const std::list<std::wstring> &roots);
    void On_Scanner_State(FileSystem::Scanner::State::Enumeration state);
    void On_Scan_Done();
    void Image(unsigned location, int state);

    Events events;
    const AsLanguage_Manager *language = nullptr;
    std::list<std::wstring> temp_paths, internet_paths;
    std::list<std::wstring> drive_paths, drive_exclusions, drive_masks;
    std::vector<unsigned> task_locations;
    std::atomic<unsigned> scan_points{0};
    std::atomic<bool> running{false};
    std::atomic<bool> scan_finished{false};
    mutable std::mutex found_lock;
    std::vector<Found_File> found_files;
    std::list<IECache> found_cookies;
    // false from Start until the scan thread has added and started its tasks
    std::mutex setup_lock;
    std::condition_variable setup_changed;
    bool setting_up = false;
    std::thread thread;
    IECacheEnumerator enumerator;
    // last: its destruction waits for a controller that may still be in this job's slot
    FileSystem::ScannerManager manager;
};
