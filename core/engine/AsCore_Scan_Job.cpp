// The scan job of AsCore: collection of every selected category, then verification of
// each collected record in batches of 20.

#include "AsCore.h"
#include "Scan_Category.h"

#include <cwchar>
#include <memory>
#include "AKey_Descr_CLSID_Ext.h"
#include "AKey_Descr_Extension.h"
#include "AKey_Invalid_Interface.h"
#include "ARegistry.h"
#include "Bug_Report.h"
#include "CategoryScanner.h"
#include "File_Test_Clock.h"
#include "Scan_Memo.h"
#include "IgnoreList.h"
#include "Product_Settings.h"

namespace {
// The members in Collection_Order share this signature so one loop can call them. Their bool
// result is not looked at: Scan_Job learns of a failed read by comparing the scanner's
// Failure_Count before and after.
typedef bool (CategoryScanner::*Scan_Procedure)(HKEY, const wchar_t *, AList<AKey_Descr *> &);

// A null path marks an unused slot. An empty path is a real key, the root itself, so code that
// walks these must test the pointer and not the length.
struct Category_Key {
    HKEY root;
    const wchar_t *path;
};

// The seventeen startup keys, read under HKEY_CURRENT_USER and then HKEY_LOCAL_MACHINE.
const wchar_t *const Startup_Keys[] = {
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Run-",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce-",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx-",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\RunServices",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce",
    L"Software\\Microsoft\\Shared Tools\\MSConfig\\Startupreg",
    L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run",
    L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run-",
    L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
    L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx",
    L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx-",
    L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunServices",
    L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce",
    L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Startupreg"};
// Taken from the array, so a key added above is read without a change here. Seventeen keys under
// two roots make 34 calls of Scan_Startup per scan.
const int Startup_Key_Count = sizeof(Startup_Keys) / sizeof(Startup_Keys[0]);

// Named once because two rows of Collection_Order read it, and Keep_Shared_Keys finds shared keys
// by comparing the text of their paths.
const wchar_t File_Exts_Key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";

// One row per category of the collection phase, in its order.
struct Collection_Row {
    // The category's bit in the scan mask, and its slot in collected and results.
    int index;
    // The progress value sent once the category has been collected, whatever it found.
    int step;
    // Called through the pointer for the plain categories; Collect_Category calls the methods of
    // the CLSID and startup rows by name.
    Scan_Procedure procedure;
    // Slots a row does not fill are zeroed by the initializer, so their path is null. The
    // uninstall row uses all five; a category with a sixth key needs a larger array.
    Category_Key keys[5];
};

// SCAN_INDEX_APP_EVENTS has no row: Scan_Job collects it in the middle of the verification. The
// startup row has no keys because its paths come from Startup_Keys.
const Collection_Row Collection_Order[] = {
    // the class keys, then the root entries
    {SCAN_INDEX_CLSID, 2, &CategoryScanner::Scan_CLSID, {{HKEY_CLASSES_ROOT, L"CLSID"}, {HKEY_CLASSES_ROOT, L""}}},
    {SCAN_INDEX_FONTS, 3, &CategoryScanner::Scan_Fonts,
     {{HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"}}},
    {SCAN_INDEX_APP_PATHS, 4, &CategoryScanner::Scan_App_Paths,
     {{HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths"}}},
    {SCAN_INDEX_HELP_FILES, 5, &CategoryScanner::Scan_Help,
     {{HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\Help"},
      {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\HTML Help"}}},
    {SCAN_INDEX_STARTUP, 6, &CategoryScanner::Scan_Startup, {}},
    {SCAN_INDEX_FILE_EXTS, 7, &CategoryScanner::Scan_File_Exts, {{HKEY_CURRENT_USER, File_Exts_Key}}},
    {SCAN_INDEX_SHARED_DLLS, 8, &CategoryScanner::Scan_Shared_Dlls,
     {{HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls"}}},
    {SCAN_INDEX_FILE_ASSOCIATIONS, 9, &CategoryScanner::Scan_File_Associations,
     {{HKEY_CLASSES_ROOT, L""}, {HKEY_CURRENT_USER, File_Exts_Key}}},
    {SCAN_INDEX_UNINSTALL, 10, &CategoryScanner::Scan_Uninstall,
     {{HKEY_LOCAL_MACHINE, L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
      {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
      {HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
      {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders"},
      {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARPCache"}}},
    // type libraries before interfaces: their steps arrive as 12, then 11
    {SCAN_INDEX_TYPELIBS, 12, &CategoryScanner::Scan_TypeLibs, {{HKEY_CLASSES_ROOT, L"TypeLib"}}},
    {SCAN_INDEX_INTERFACES, 11, &CategoryScanner::Scan_Interfaces, {{HKEY_CLASSES_ROOT, L"Interface"}}},
    {SCAN_INDEX_MRU_LISTS, 13, &CategoryScanner::Scan_MRU,
     {{HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU"}}},
    {SCAN_INDEX_IE_URL_HISTORY, 14, &CategoryScanner::Scan_IE_URLs,
     {{HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\TypedUrls"}}},
    {SCAN_INDEX_SERVICES, 15, &CategoryScanner::Scan_Services,
     {{HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services"}}},
    {SCAN_INDEX_START_MENU, 16, &CategoryScanner::Scan_Start_Menu,
     {{HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MenuOrder\\Start Menu\\Programs"},
      {HKEY_CURRENT_USER,
       L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MenuOrder\\Start Menu2\\Programs"}}}};

// The verification order; SCAN_CLSID comes last so the lists that refer to its results
// are checked while it is still empty.
const int Verification_Order[] = {
    SCAN_INDEX_START_MENU, SCAN_INDEX_FONTS,      SCAN_INDEX_APP_PATHS,     SCAN_INDEX_HELP_FILES,
    SCAN_INDEX_STARTUP,    SCAN_INDEX_SHARED_DLLS, SCAN_INDEX_FILE_ASSOCIATIONS, SCAN_INDEX_APP_EVENTS,
    SCAN_INDEX_FILE_EXTS,  SCAN_INDEX_UNINSTALL,   SCAN_INDEX_INTERFACES,     SCAN_INDEX_TYPELIBS,
    SCAN_INDEX_MRU_LISTS,  SCAN_INDEX_IE_URL_HISTORY, SCAN_INDEX_SERVICES,    SCAN_INDEX_CLSID};

// The state a category ends with when it found something.
int Found_State(int index)
{
    // An index without a table row ends as a warning, like a category that is not serious.
    const Scan_Category *row = Scan_Categories_Table::At(index);
    return row && row->serious ? ANIMATION_DONE_FOUND : ANIMATION_DONE_FOUND_WARNING;
}

// Bit number index stands for the category: index 3 is tested with 1 << 3 = 8. An index must stay
// below 32, the width of the mask.
bool Selected(unsigned mask, int index)
{
    return (mask & (1u << index)) != 0;
}

// Tells the scanner to keep the subkeys of every key that two selected categories read
// (the root of HKEY_CLASSES_ROOT, the user's FileExts key): each is then enumerated once.
void Keep_Shared_Keys(CategoryScanner &scanner, unsigned mask)
{
    // Each row's keys are compared with those of every other selected row. A shared key is met
    // from both sides, so Keep_Subkeys is called for it twice: with CLSID and file associations
    // selected, once for each of the two rows.
    for (const Collection_Row &row : Collection_Order) {
        if (!Selected(mask, row.index))
            continue;
        for (const Category_Key &key : row.keys) {
            // Unused slots have to be passed over here, since wcscmp cannot take a null path.
            if (!key.path)
                continue;
            for (const Collection_Row &other : Collection_Order) {
                if (&other == &row || !Selected(mask, other.index))
                    continue;
                for (const Category_Key &again : other.keys) {
                    // Root and path must both agree, and the path letter for letter: the same key
                    // written in another case would not be recognised as shared.
                    if (again.path && again.root == key.root && wcscmp(again.path, key.path) == 0)
                        scanner.Keep_Subkeys(key.root, key.path);
                }
            }
        }
    }
}

// Adds the time since it was made to a total when it goes.
class Phase_Timer {
public:
    // Keeps a reference to the total, which must outlive the timer. Because the time is added by
    // the destructor, a phase left by return or exception is counted too.
    explicit Phase_Timer(double &total) : total(total) { QueryPerformanceCounter(&start); }
    ~Phase_Timer()
    {
        LARGE_INTEGER now, frequency;
        QueryPerformanceCounter(&now);
        QueryPerformanceFrequency(&frequency);
        // Ticks divided by ticks per second give seconds: 5,000,000 ticks at 10,000,000 per second
        // add 0.5.
        total += static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    }
    // A copy would add the same stretch of time to the total a second time.
    Phase_Timer(const Phase_Timer &) = delete;
    Phase_Timer &operator=(const Phase_Timer &) = delete;

private:
    double &total;
    LARGE_INTEGER start;
};

// Hands the records a pointer to the CLSID result list, not a copy, so each sees what the list
// holds when its Check runs. Records of another type than Record are passed over.
template <typename Record> void Refer_To_Clsid_Results(AList<AKey_Descr *> &list, AList<AKey_Descr *> *clsid_results)
{
    for (int i = 0; i < list.count; ++i) {
        if (Record *record = dynamic_cast<Record *>(list.items[i]))
            record->clsid_list = clsid_results;
    }
}
}

// Reads one category's keys into its collected list. True means that the category has a row, not
// that its keys could be read; false is the answer for an index without one, such as the
// application events.
bool AsCore::Collect_Category(int index)
{
    for (const Collection_Row &row : Collection_Order) {
        if (row.index != index)
            continue;
        // The two keys need different methods and lists: the class keys go to collected, the root
        // entries to clsid_root_entries, which is verified in a pass of its own.
        if (index == SCAN_INDEX_CLSID) {
            scanner->Scan_CLSID(row.keys[0].root, row.keys[0].path, collected[index]);
            scanner->Scan_CLSID_Ext(row.keys[1].root, row.keys[1].path, clsid_root_entries);
        } else if (index == SCAN_INDEX_STARTUP) {
            for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
                for (int key = 0; key < Startup_Key_Count; ++key)
                    scanner->Scan_Startup(root, Startup_Keys[key], collected[index]);
            }
        } else {
            for (const Category_Key &key : row.keys) {
                if (key.path)
                    (scanner->*row.procedure)(key.root, key.path, collected[index]);
            }
        }
        return true;
    }
    return false;
}

// Runs the whole scan: reset, collection, verification, then the final count. It leaves early when
// run is cleared or a pass fails, and then neither progress 100 is sent nor the number of problems
// written.
void AsCore::Scan_Job()
{
    // what this scan learns of files and keys is kept for this scan alone
    Scan_Memo::Scope memo;
    progress_total = 0;
    last_percent = 0;
    Send(WM_ENGINE_PROGRESS, 0, 0);
    // The phase timers add to these totals, and the file test clock is read as a running sum after
    // each pass, so both must start from zero or the last scan's times would be counted again.
    scan_times = Scan_Times();
    File_Test_Clock::Reset();
    Clear_Results();
    for (int index = 0; index < SCAN_CATEGORY_COUNT; ++index) {
        Post(WM_ENGINE_CATEGORY_FOUND, index, 0);
        Post(WM_ENGINE_CATEGORY_COUNT, index, 0);
        Post(WM_ENGINE_ANIMATION_STATE, index, ANIMATION_RESET);
    }
    Post(WM_ENGINE_CLEAR_RESULTS, 0, 0);
    Send(WM_ENGINE_PROGRESS, 1, 0);
    if (!scanner)
        Set_Window(nullptr);

    // Read once, so that collection and verification work on the same selection throughout.
    const unsigned mask = scan_mask;
    {
        // Must come before the first category is read: the scanner has to know which subkeys to
        // keep when it enumerates them.
        Keep_Shared_Keys(*scanner, mask);
        // the kept subkeys go with the collection, however it ends
        struct Forget_Kept {
            CategoryScanner &scanner;
            ~Forget_Kept() { scanner.Forget_Kept_Subkeys(); }
        } forget{*scanner};
        for (const Collection_Row &row : Collection_Order) {
            if (!Selected(mask, row.index))
                continue;
            // The CLSID row comes first and is collected even if a stop was already asked for;
            // every later row looks at run before it starts.
            if (row.index != SCAN_INDEX_CLSID && !run)
                return;
            // The counter is not reset between categories, so only a change during this one tells
            // that this one failed.
            int failures = scanner->Failure_Count();
            {
                Phase_Timer timed(scan_times.collection);
                Collect_Category(row.index);
            }
            // a category that could not be read whole was reported; the others are still read
            if (scanner->Failure_Count() != failures)
                Set_Outcome(JOB_OUTCOME_WARNINGS, JOB_STEP_CATEGORY);
            Send(WM_ENGINE_PROGRESS, row.step, 0);
            // The page shows one number for CLSID, so its two lists are added together.
            int found = collected[row.index].count;
            if (row.index == SCAN_INDEX_CLSID)
                found += clsid_root_entries.count;
            Post(WM_ENGINE_CATEGORY_FOUND, row.index, found);
        }
    }
    if (!run)
        return;

    // The application events are not collected yet, so they are missing from this total; they get
    // their own share of the progress below.
    int total = clsid_root_entries.count;
    for (int index = 0; index < SCAN_CATEGORY_COUNT; ++index)
        total += collected[index].count;
    // The collection has already moved the bar, while progress_total still stands at 0.
    // Verification therefore sends nothing until its own sum reaches 16, and the bar does not jump
    // back.
    last_percent = 15;
    // The share of one record, with the + 1 keeping an empty scan from dividing by zero. For 189
    // records it is 0.95 / 190 = 0.005, half a percent each, which brings them to 94.5 percent
    // together.
    const float fraction = 0.95f / static_cast<float>(total + 1);

    for (int index : Verification_Order) {
        if (!Selected(mask, index))
            continue;
        bool completed = true;
        switch (index) {
        case SCAN_INDEX_FILE_ASSOCIATIONS:
            Refer_To_Clsid_Results<AKey_Descr_Extension>(collected[index], &results[SCAN_INDEX_CLSID]);
            completed = Verify_Category(index, fraction, collected[index], results[index], false);
            break;
        case SCAN_INDEX_INTERFACES:
            Refer_To_Clsid_Results<AKey_Invalid_Interface>(collected[index], &results[SCAN_INDEX_CLSID]);
            completed = Verify_Category(index, fraction, collected[index], results[index], false);
            break;
        // Collected only now, so the working state is posted here, ahead of the reading, and not
        // left to Verify_Category.
        case SCAN_INDEX_APP_EVENTS: {
            Post(WM_ENGINE_ANIMATION_STATE, index, ANIMATION_WORKING);
            int failures = scanner->Failure_Count();
            {
                Phase_Timer timed(scan_times.collection);
                scanner->Scan_App_Events(HKEY_CURRENT_USER, L"AppEvents", collected[index]);
            }
            if (scanner->Failure_Count() != failures)
                Set_Outcome(JOB_OUTCOME_WARNINGS, JOB_STEP_CATEGORY);
            // The working state posted above has to be ended before leaving, as Verify_Category
            // will not be reached.
            if (!run) {
                Post(WM_ENGINE_ANIMATION_STATE, index, ANIMATION_DONE_CLEAN);
                return;
            }
            int count = collected[index].count;
            // The events divide what the other records leave over. With 189 records at 0.005 that
            // is 1 - 0.945 = 0.055, so 11 events get 0.005 each and the sum comes to 100 percent.
            float share = count > 0 ? (1.0f - static_cast<float>(total) * fraction) / static_cast<float>(count) : 0.0f;
            completed = Verify_Category(index, share, collected[index], results[index], false);
            break;
        }
        // Two passes fill one result list. The root entries are given that list after the class
        // keys have been verified, so their checks see the invalid classes found; the second pass
        // then posts the final state.
        case SCAN_INDEX_CLSID:
            completed = Verify_Category(index, fraction, collected[index], results[index], false);
            if (completed) {
                Refer_To_Clsid_Results<AKey_Descr_CLSID_Ext>(clsid_root_entries, &results[SCAN_INDEX_CLSID]);
                completed = Verify_Category(index, fraction, clsid_root_entries, results[index], true);
            }
            break;
        default:
            completed = Verify_Category(index, fraction, collected[index], results[index], false);
            break;
        }
        if (!completed)
            return;
    }

    // Sent outright because the sum can end lower, for instance at 94.5 percent when no
    // application events were verified, and because of rounding.
    Send(WM_ENGINE_PROGRESS, 100, 0);
    Write_Problems_Found();
}

// Checks the collected records and adds a clone of each invalid one to result. Returns false when
// the scan was stopped or a check threw, which makes Scan_Job end. last_pass matters for CLSID
// alone: it holds back the found state until the second pass.
bool AsCore::Verify_Category(int index, float fraction, AList<AKey_Descr *> &collected_list,
                             AList<AKey_Descr *> &result, bool last_pass)
{
    Send(WM_ENGINE_ANIMATION_STATE, index, ANIMATION_WORKING);
    // Declared outside the try so that the handler can name the record whose check failed.
    AKey_Descr *last_taken = nullptr;
    bool stopped = false;
    try {
        // A pause is looked for between batches, so up to 20 more records may be checked after it
        // is asked for. 45 records run as 0-19, 20-39 and 40-44.
        for (int batch = 0; batch < collected_list.count && !stopped; batch += 20) {
            if (paused && pause_event) {
                // the page shows what was found before the pause
                Deliver_Found(true);
                // Waits without a time limit, and run is looked at only afterwards: stopping a
                // paused scan takes setting the event as well as clearing run.
                WaitForSingleObject(pause_event, INFINITE);
            }
            int end = batch + 20 < collected_list.count ? batch + 20 : collected_list.count;
            for (int position = batch; position < end; ++position) {
                if (!run) {
                    stopped = true;
                    break;
                }
                AKey_Descr *record = collected_list.At(position);
                last_taken = record;
                // A protected record is never checked or listed, but it still advances the
                // progress below, as it was counted in the total.
                if (!Is_Protected(*record)) {
                    if (position % 100 == 0)
                        Show_Current(record, position == 0);
                    bool valid;
                    {
                        // The inner block ends the timing right after the check, so the ignore
                        // list and the messages are not counted as check time.
                        Phase_Timer timed(scan_times.checks);
                        valid = record->Check();
                    }
                    if (!valid) {
                        // An ignored problem is reported by its type and stays out of result, so
                        // it does not add to the category's count.
                        if (ignore_list && ignore_list->Contains(record)) {
                            Send(WM_ENGINE_TYPE_IGNORED, static_cast<WPARAM>(record->Get_Descr_Type()), 1);
                        } else {
                            // The unique_ptr frees the clone if Append throws, and lets go of it
                            // only when it is passed on. Queue_Found gets the count after the
                            // append, so the first problem carries 1.
                            std::unique_ptr<AKey_Descr> clone(record->Clone());
                            if (clone) {
                                result.Append(clone.get());
                                Queue_Found(clone.release(), index, result.count);
                            }
                        }
                    }
                }
                Deliver_Found(false);
                progress_total += fraction * 100.0f;
                int percent = static_cast<int>(progress_total);
                // Sent only when the whole percent grows: at half a percent per record 16.0 is
                // sent, 16.5 is not, 17.0 is.
                if (percent > last_percent) {
                    last_percent = percent;
                    Send(WM_ENGINE_PROGRESS, static_cast<WPARAM>(percent), 0);
                }
            }
        }
    } catch (...) {
        // what the pass found before it failed is listed all the same
        Deliver_Found(true);
        Report_Pass_Failure(index, last_taken);
        return false;
    }

    // the file tests ran inside the checks
    scan_times.file_tests = File_Test_Clock::Seconds();
    // every problem of the pass reaches the page before its final count
    Deliver_Found(true);
    // A stopped pass comes through here too and reports what it found so far. In the second CLSID
    // pass the count covers both passes.
    Post(WM_ENGINE_CATEGORY_COUNT, index, result.count);
    if (last_taken)
        Post(WM_ENGINE_TYPE_COUNT, static_cast<WPARAM>(last_taken->Get_Descr_Type()), result.count);
    if (result.count == 0)
        Post(WM_ENGINE_ANIMATION_STATE, index, ANIMATION_DONE_CLEAN);
    else if (index != SCAN_INDEX_CLSID || last_pass)
        Post(WM_ENGINE_ANIMATION_STATE, index, Found_State(index));
    return !stopped;
}

// Marks the job as failed and shows a bug report naming the category and the last record taken;
// the user's answer may close the program.
void AsCore::Report_Pass_Failure(int index, AKey_Descr *last_taken)
{
    Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_EXCEPTION);
    wchar_t number[16];
    swprintf(number, 16, L"%d", index);
    AString text = AString(L"Look for invalid keys. Scan Group: ") + number;
    if (last_taken) {
        // The record has just failed, so reading it may throw again. The text is extended one
        // statement at a time, so whatever was added before that is still reported.
        try {
            swprintf(number, 16, L"%x", static_cast<unsigned>(AKey_Descr::Hive_To_Number(last_taken->hive)));
            text = text + L"; Current invalid key hive: " + number;
            text = text + L"; Current invalid key name: " + last_taken->name;
            text = text + L"; Current invalid key path: " + last_taken->key_path;
            text = text + L"; Current invalid key value: " + last_taken->value_data;
            swprintf(number, 16, L"%d", last_taken->value_type);
            text = text + L"; Current invalid key value type: " + number;
        } catch (...) {
        }
    }
    text = text + L"\r\n";
    if (Show_Bug_Report(language, text) == Bug_Report_Close_Program)
        Post(WM_EXTERNAL_EXIT, 0, 0);
}

// Reached only after a complete verification, so a stopped or failed scan leaves the stored number
// as it was.
void AsCore::Write_Problems_Found()
{
    DWORD problems = 0;
    for (int index = 0; index < SCAN_CATEGORY_COUNT; ++index) {
        // Typed addresses are listed but not counted as problems: 12 results, 3 of them from the
        // URL history, are stored as 9.
        if (index != SCAN_INDEX_IE_URL_HISTORY)
            problems += static_cast<DWORD>(results[index].count);
    }
    // into the existing key only
    Product_Settings::Write_Dword(Product_Settings::Problems_Found, problems, Product_Settings::Missing_Key::Leave);
}
