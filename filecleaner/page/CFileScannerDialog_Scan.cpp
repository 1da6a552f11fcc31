// The file cleaner page's road from "Scan now!" to the report: the scanning view, the
// results, the clean over the ticked rows and the final view.

#include "CFileScannerDialog.h"

#include "AReport_History.h"
#include "AsCore.h"
#include "AsLanguage_Manager.h"
#include "CCleanerLists.h"
#include "CProgramLog.h"
#include "CStoredList.h"
#include "Error_Text.h"
#include "FileCleanerLocations.h"
#include "Job_End_Text.h"
#include "filecleaner_ids.h"
#include "Text_Ids.h"

#include <commctrl.h>
#include <algorithm>
#include <climits>
#include <set>

namespace {

const UINT_PTR Folder_Timer = 1;
const UINT Folder_Timer_Ms = 150;
// how many found files one share lists before the window answers again: a row costs
// about a millisecond under Wine
const std::size_t Rows_Per_Share = 25;
// the registry part of a scan could not start: the engine runs another job
const UINT WM_FILE_REGISTRY_REFUSED = WM_APP + 43;

// "Items not removed: %u"
const int Items_Kept = 1832;
// the registry part of the clean did not start
const int Clean_Not_Started = 1833;
// "The IE URL History entries were not removed. %s"
const int Registry_Part_Not_Cleaned = 1890;
// the scan's report could not be written to the history
const int History_Not_Saved = 1941;
// the files a clean left: the leftovers' heading, "Kept: %s" under each, the reasons of the
// remover's own checks and of a refusal without words, and "… and %s more"
const int Kept_Heading = 1853;
const int Kept_Line = 2330;
const int Kept_Replaced = 2331, Kept_Not_Plain_File = 2332, Kept_Held_Open = 2333;
const int Kept_Error_Code = 2334, Kept_No_Reason = 2335, Kept_More = 2336;
// a box of more lines would not fit the screen
const std::size_t Kept_Shown_At_Most = 15;
// the final view's title when all went, and when something stayed
const COLORREF Cleaned_Colour = 0x2F7C1A, Kept_Colour = 0x0058A8;

// a path as Windows writes it
std::wstring Shown_Path(std::wstring path)
{
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

} // namespace

CFileScanJob::Events CFileScannerDialog::Scan_Events()
{
    auto post = [this](UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
        if (HWND window = own_window.load())
            ::PostMessageW(window, message, wparam, lparam);
    };
    CFileScanJob::Events events;
    events.scan_started = [post] { post(WM_FILE_SCAN_STARTED); };
    events.scan_results = [post] { post(WM_FILE_SCAN_RESULTS); };
    events.scan_failed = [post] { post(WM_FILE_SCAN_FAILED); };
    events.image_state = [post](int image, int state) {
        post(WM_FILE_IMAGE_STATE, static_cast<WPARAM>(image), static_cast<LPARAM>(state));
    };
    events.start_registry_scan = [this, post] {
        if (!engine || !engine->Start_Scan(SCAN_IE_URL_HISTORY, this))
            post(WM_FILE_REGISTRY_REFUSED);
    };
    events.error = [this](const std::wstring &text) {
        // the page owns the box only on its own thread
        const bool own_thread = m_hWnd && ::GetWindowThreadProcessId(m_hWnd, nullptr) == ::GetCurrentThreadId();
        // "Error" above what went wrong: the box's title is the program's name
        Show_Message(std::wstring(AsLanguage_Manager::Text_Of(language, Text_Id::Error)) + L"\n" + text, MB_ICONWARNING,
                     own_thread);
    };
    events.scanning_view_shown = [this] { return view == VIEW_SCANNING; };
    return events;
}

CFileCleanJob::Events CFileScannerDialog::Clean_Events()
{
    CFileCleanJob::Events events;
    events.progress = [this](std::uint64_t number) {
        if (HWND window = own_window.load())
            ::PostMessageW(window, WM_FILE_CLEAN_PROGRESS, static_cast<WPARAM>(number), 0);
    };
    events.clean_done = [this] {
        if (HWND window = own_window.load())
            ::PostMessageW(window, WM_FILE_CLEAN_DONE, 0, 0);
    };
    return events;
}

void CFileScannerDialog::Set_Image_State(int image, int state)
{
    AAnimated_Image &shown = Image(image);
    if (shown.m_hWnd)
        shown.Set_State(state);
}

LRESULT CFileScannerDialog::On_Image_State(WPARAM image, LPARAM state)
{
    Set_Image_State(static_cast<int>(image), static_cast<int>(state));
    return 0;
}

void CFileScannerDialog::Enable_Scan_Controls(bool enable)
{
    for (CWnd *control : {static_cast<CWnd *>(&tab_drives), static_cast<CWnd *>(&tab_masks),
                          static_cast<CWnd *>(&tab_exclusions), static_cast<CWnd *>(&points)})
        if (control->m_hWnd)
            control->EnableWindow(enable);
    if (CWnd *scan_now = GetDlgItem(IDC_FC_SCAN_NOW))
        scan_now->EnableWindow(enable);
}

void CFileScannerDialog::Add_Ticked_Row(const std::wstring &location, const std::wstring &size, DWORD_PTR data)
{
    const int row = results.InsertItem(results.GetItemCount(), location.c_str());
    if (row < 0)
        return;
    results.SetItemText(row, 1, size.c_str());
    results.SetItemData(row, data);
    results.SetTicked(row, true);
    result_rows.Insert(static_cast<std::size_t>(row), {location, size});
    widest_size = std::max(widest_size, static_cast<int>(results.SendMessage(
                                            LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(size.c_str()))));
}

// The rows of a scan and what they were listed from, gone before a new scan or setup
void CFileScannerDialog::Clear_Found_Rows()
{
    found_files.clear();
    found_cookies.clear();
    results.DeleteAllItems();
    result_rows.Clear();
    results.m_selectedRows.clear();
    widest_size = 0;
}

void CFileScannerDialog::On_Scan_Now()
{
    if (Scan_Running() || clean_job.Running() || !language)
        return;
    registry_item_found = false;
    holds_records = false;
    registry_sent = registry_removed = registry_kept = 0;
    registry_pending = files_cleaned = false;
    Clear_Found_Rows();
    found.Clear();
    report.Clear();
    found_count = 0;

    unsigned chosen = 0;
    std::list<std::wstring> roots;
    for (int row = 0; row < points.GetItemCount(); ++row) {
        if (!points.IsTicked(row))
            continue;
        const unsigned location = static_cast<unsigned>(points.GetItemData(row));
        switch (location) {
        case LOCATION_DRIVE:
            roots.push_back(points.GetItemText(row, 0).GetString());
            chosen |= location;
            break;
        case LOCATION_COOKIES:
        case LOCATION_TEMP:
        case LOCATION_INTERNET_CACHE:
        case LOCATION_URL_HISTORY:
            chosen |= location;
            break;
        default:
            break;
        }
    }
    if (chosen == 0) {
        Show_Message(language->Get_String(Text_Id::No_Item_Selected), MB_OK);
        return;
    }
    // the drives are scanned only with the user's own exclusions and masks
    if ((chosen & LOCATION_DRIVE) && !Lists_Available())
        return;
    std::list<std::wstring> excluded, wanted;
    if (chosen & LOCATION_DRIVE) {
        for (const std::wstring &path : exclusion_rows.Column(0))
            excluded.push_back(path);
        for (const std::wstring &mask : mask_rows.Column(0))
            wanted.push_back(mask);
    }
    if (!scan_job.Start(chosen, roots, excluded, wanted))
        return;
    Post_Parent(PARENT_DISABLE_NAVIGATION, 0, 0);
    // a second "Scan now!" or a changed tick while the scan runs would race with it
    Enable_Scan_Controls(false);
    timer = SetTimer(Folder_Timer, Folder_Timer_Ms, nullptr);
}

void CFileScannerDialog::OnTimer(UINT_PTR id)
{
    if (id != Folder_Timer) {
        CDialog::OnTimer(id);
        return;
    }
    const std::wstring folder = scan_job.Current_Folder();
    if (folder != shown_folder) {
        shown_folder = folder;
        current_folder.SetText(folder.c_str());
    }
}

void CFileScannerDialog::On_Stop_Scan()
{
    // waits for the scan's short set-up, so no task starts behind the Stop
    scan_job.Stop();
    if (timer) {
        KillTimer(Folder_Timer);
        timer = 0;
    }
}

void CFileScannerDialog::On_Scan_Done()
{
    scan_job.Registry_Part_Done();
}

LRESULT CFileScannerDialog::WindowProc(UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_FILE_REGISTRY_REFUSED) {
        // the registry part never runs: it counts as done, so the scan can finish
        Set_Image_State(IDC_FC_IMAGE_URLS, 2);
        if (CProgramLog *log = GetProgramLog())
            log->WriteEntry(L"File Scanner", L"The registry part could not start: another job runs");
        On_Scan_Done();
        return 0;
    }
    const bool untold =
        !kept_lists.empty() || !unrecorded_lists.empty() || (!unavailable_lists.empty() && !unavailable_told);
    if (message == WM_SHOWWINDOW && wparam && untold)
        PostMessage(WM_FILE_LISTS_KEPT, 0, 0);
    if (message == WM_FILE_LISTS_KEPT) {
        Tell_Kept_Lists();
        return 0;
    }
    return CDialog::WindowProc(message, wparam, lparam);
}

LRESULT CFileScannerDialog::On_Scan_Failed(WPARAM, LPARAM)
{
    Post_Parent(PARENT_ENABLE_NAVIGATION, 0, 0);
    Enable_Scan_Controls(true);
    if (timer) {
        KillTimer(Folder_Timer);
        timer = 0;
    }
    for (int id : {IDC_FC_IMAGE_DRIVES, IDC_FC_IMAGE_TEMP, IDC_FC_IMAGE_INTERNET, IDC_FC_IMAGE_COOKIES,
                   IDC_FC_IMAGE_URLS})
        Set_Image_State(id, 2);
    progress.SendMessage(PBM_SETMARQUEE, 0, 1);
    progress.ModifyStyle(PBS_MARQUEE, 0);
    // back to the setup, from which a new "Scan now!" starts over
    if (view == VIEW_SCANNING) {
        view = VIEW_NONE;
        Show_Scan_Setup();
    }
    return 0;
}

LRESULT CFileScannerDialog::On_Scan_Started(WPARAM, LPARAM)
{
    // a late notice of a scan whose results are already shown, or being listed
    if (!scan_job.Running() && (view >= VIEW_RESULTS || listing))
        return 0;
    Redraw_Hold hold(*this);
    view = VIEW_SCANNING;
    Place_Locations(120, 118);
    if (language) {
        title.SetText(language->Get_String(Text_Id::Drive_Files_To_Clean));
        subtitle.SetText(language->Get_String(Text_Id::The_Quillmark_Hivekeeper_Scanning_Engine_51));
    }
    Show_Controls({1352, 1348, 1355, 421, 1353, 462, 464, 1356, 1360, 1363, 1358, 1379, 1380},
                  {352, 1354, 1361, 1386, 1387, 1388, 1389, 1761});
    progress.ModifyStyle(0, PBS_MARQUEE);
    progress.PostMessage(PBM_SETMARQUEE, 1, 1);
    Start_Images();
    return 0;
}

void CFileScannerDialog::Add_Registry_Item(AKey_Descr *record)
{
    if (!record || !results.m_hWnd)
        return;
    registry_item_found = true;
    holds_records = true;
    Add_Ticked_Row(record->value_data.c_str(), L"-", reinterpret_cast<DWORD_PTR>(record));
}

LRESULT CFileScannerDialog::On_Scan_Results(WPARAM, LPARAM)
{
    if (listing)
        return 0;
    if (timer) {
        KillTimer(Folder_Timer);
        timer = 0;
    }
    found_files = scan_job.Found_Files();
    found_cookies = scan_job.Found_Cookies();
    progress.SendMessage(PBM_SETRANGE32, 0, static_cast<LPARAM>(found_files.size()));
    listing = true;
    rows_listed = 0;
    return On_Result_Rows();
}

LRESULT CFileScannerDialog::On_Result_Rows(WPARAM, LPARAM)
{
    if (!listing)
        return 0;
    // a share at a time, so that the window answers between them however many were found;
    // the scan's view and its disabled controls stand until the last
    if (scan_job.Scan_Points() & (LOCATION_DRIVE | LOCATION_TEMP | LOCATION_INTERNET_CACHE)) {
        if (rows_listed < found_files.size()) {
            const std::size_t end = std::min(found_files.size(), rows_listed + Rows_Per_Share);
            for (; rows_listed < end; ++rows_listed) {
                const Found_File &file = found_files[rows_listed];
                Add_Ticked_Row(file.path, found.Add_Found_File(file.path, file.location), 0);
            }
            // the view itself is a step of its own
            PostMessage(WM_FILE_RESULT_ROWS, 0, 0);
            return 0;
        }
    }
    listing = false;
    Show_Results();
    return 0;
}

void CFileScannerDialog::Show_Results()
{
    Redraw_Hold hold(*this);
    Post_Parent(PARENT_ENABLE_NAVIGATION, 0, 0);
    Enable_Scan_Controls(true);
    const unsigned chosen = scan_job.Scan_Points();
    if (chosen & LOCATION_COOKIES)
        for (const IECache &entry : found_cookies)
            Add_Ticked_Row(CFileScanResults::Get_Cookie_Text(entry.SourceUrlName), L"", 0);
    view = VIEW_RESULTS;
    if (language) {
        title.SetText(language->Get_String(Text_Id::Results));
        subtitle.SetText(L"");
    }
    Stop_Images();
    found_count = results.GetItemCount();
    progress.SendMessage(PBM_SETMARQUEE, 0, 1);
    progress.ModifyStyle(PBS_MARQUEE, 0);
    if (found_count == 0) {
        On_Clean_Done();
        return;
    }
    Post_Parent(PARENT_SAVE_HISTORY, 1, 1);
    if (language) {
        CString count;
        count.Format(language->Get_String(Text_Id::Total_Unnecessary_Items_Found), found_count);
        found_label.SetText(count.GetString());
    }
    Save_List(CCleanerLists::LIST_FILE_RESULTS);
    Fit_Result_Columns();
    Show_Controls({1352, 1348, 1354, 1355, 421, 1353, 462, 464, 1356, 352, 1360, 1361, 1363, 1386, 1387, 1388, 1389,
                   1391, 1761, 1379, 1380},
                  {1358, 1360, 1390, 1393, 1411, 1535, 1536});
    Fill_Report();
    Post_Parent(PARENT_FILE_SCAN_REPORT, 1, 0);
    Invalidate(TRUE);
}

void CFileScannerDialog::Tell_Exit_After_Job(const std::wstring &text)
{
    if (!m_hWnd || view != VIEW_CLEANING)
        return;
    // the line of the scan's folder, which the clean leaves free
    current_folder.SetText(text.c_str());
    current_folder.ShowWindow(text.empty() ? SW_HIDE : SW_SHOW);
}

void CFileScannerDialog::On_Clean()
{
    if (clean_job.Running() || Scan_Running())
        return;
    view = VIEW_CLEANING;
    auto *records = new AList<AKey_Descr *>(4096);
    Show_Controls({1352, 1348, 1354, 1355, 421, 1353, 462, 464, 1356, 352, 1360, 1390, 1391, 1393, 1411, 1535, 1536},
                  {1358, 1361, 1363});
    // the tabs would discard the scan under the removers
    for (CTabButtonEx *tab : {&tab_drives, &tab_masks, &tab_exclusions})
        tab->EnableWindow(false);
    Invalidate(TRUE);

    // what goes is what the rows show ticked: a found file without a row stays
    std::set<std::wstring> ticked, unticked;
    registry_sent = registry_removed = registry_kept = 0;
    registry_pending = files_cleaned = false;
    for (int row = 0; row < results.GetItemCount(); ++row) {
        const DWORD_PTR data = results.GetItemData(row);
        if (!results.IsTicked(row))
            unticked.insert(results.GetItemText(row, 0).GetString());
        else if (data)
            records->Append(reinterpret_cast<AKey_Descr *>(data));
        else
            ticked.insert(results.GetItemText(row, 0).GetString());
    }
    const unsigned record_count = static_cast<unsigned>(records->count);
    if (records->count == 0) {
        // an empty clean would still free every page's records and write a registry history
        delete records;
    } else if (!holds_records || !engine || engine->Get_Job_Owner() != this ||
               !engine->Start_Clean(records, this)) {
        // the records are the engine's: only the list goes
        delete records;
        registry_kept = record_count;
        if (CProgramLog *log = GetProgramLog())
            log->WriteEntry(L"Remove Registry", L"The registry clean could not start");
        Show_Message(AsLanguage_Manager::Text_Of(language, Clean_Not_Started), MB_ICONWARNING);
    } else {
        // the engine frees them at the end of its clean, which the final view waits for
        holds_records = false;
        registry_sent = record_count;
        registry_pending = true;
    }

    std::list<FileSystem::Scanned_File> files;
    for (const Found_File &file : found_files)
        files.push_back({file.path, file.identified, file.identity});
    CFileCleanJob::Keep_Ticked(ticked, unticked, files, found_cookies);
    // the clean's report counts what was chosen, as the cookies left in their list
    std::set<std::wstring> chosen;
    for (const FileSystem::Scanned_File &file : files)
        chosen.insert(file.path);
    found.Keep_Chosen(chosen);
    if (clean_job.Start(files, found_cookies) == 0)
        On_Clean_Done();
}

void CFileScannerDialog::On_Stop_Clean()
{
    clean_job.Stop();
}

LRESULT CFileScannerDialog::On_Clean_Progress(WPARAM number, LPARAM)
{
    progress.SendMessage(PBM_SETPOS, number);
    clean_job.Progress_Handled();
    return 0;
}

void CFileScannerDialog::Fill_Report()
{
    found.Fill_Report(scan_job.Scan_Points(), found_cookies.size(), report);
}

std::uint64_t CFileScannerDialog::Kept_Count() const
{
    return static_cast<std::uint64_t>(report.c2) + report.c5 + report.c8 + report.c11 + registry_kept;
}

std::wstring CFileScannerDialog::Kept_Reason_Text(const AsLanguage_Manager *language,
                                                  const CFileScanResults::Kept_Reason &reason)
{
    using Reason = CFileScanResults::Kept_Reason;
    switch (reason.kind) {
    case Reason::Replaced:
        return AsLanguage_Manager::Text_Of(language, Kept_Replaced);
    case Reason::Not_Plain_File:
        return AsLanguage_Manager::Text_Of(language, Kept_Not_Plain_File);
    case Reason::Held_Open:
        return AsLanguage_Manager::Text_Of(language, Kept_Held_Open);
    case Reason::Refused_By_System:
        break;
    }
    if (reason.error == 0)
        return AsLanguage_Manager::Text_Of(language, Kept_No_Reason);
    const std::wstring words = Error_Text::Of(reason.error);
    return !words.empty() ? words
                          : AsLanguage_Manager::Filled(AsLanguage_Manager::Text_Of(language, Kept_Error_Code),
                                                       {std::to_wstring(reason.error)});
}

std::wstring CFileScannerDialog::Kept_Files_Text(
    const AsLanguage_Manager *language, const std::vector<std::pair<std::wstring, CFileScanResults::Kept_Reason>> &kept)
{
    std::wstring text = std::wstring(AsLanguage_Manager::Text_Of(language, Kept_Heading)) + L"\r\n";
    for (std::size_t i = 0; i < kept.size() && i < Kept_Shown_At_Most; ++i)
        text += Shown_Path(kept[i].first) + L"\r\n" +
                AsLanguage_Manager::Filled(AsLanguage_Manager::Text_Of(language, Kept_Line),
                                           {Kept_Reason_Text(language, kept[i].second)}) +
                L"\r\n";
    if (kept.size() > Kept_Shown_At_Most)
        text += AsLanguage_Manager::Filled(AsLanguage_Manager::Text_Of(language, Kept_More),
                                           {std::to_wstring(kept.size() - Kept_Shown_At_Most)});
    return text;
}

void CFileScannerDialog::Tell_Kept_Files()
{
    const auto kept = found.Kept_Files();
    if (kept.empty())
        return;
    if (CProgramLog *log = GetProgramLog())
        for (const auto &file : kept)
            log->WriteEntry(L"Remove File", (L"Not removed: " + Shown_Path(file.first) + L": " +
                                             Kept_Reason_Text(nullptr, file.second))
                                                .c_str());
    Show_Message(Kept_Files_Text(language, kept), MB_ICONWARNING);
}

std::wstring CFileScannerDialog::Cleaned_Title(int language_number) const
{
    const std::uint64_t kept = Kept_Count();
    if (view != VIEW_CLEANED || kept == 0)
        return !language ? std::wstring()
               : language_number < 0 ? language->Get_String(Text_Id::Your_Pc_Is_Now_Clean)
                                     : language->Get_String(Text_Id::Your_Pc_Is_Now_Clean, language_number);
    if (!language)
        return std::wstring();
    CString text;
    text.Format(language_number < 0 ? language->Get_String(Items_Kept) : language->Get_String(Items_Kept, language_number),
                static_cast<unsigned>(std::min<std::uint64_t>(kept, UINT_MAX)));
    return text.GetString();
}

std::wstring CFileScannerDialog::History_Folder() const
{
    return engine ? AReport_History::Folder_In(engine->Get_Data_Folder().c_str()) : AReport_History::Default_Folder();
}

LRESULT CFileScannerDialog::On_Clean_Done(WPARAM, LPARAM)
{
    files_cleaned = true;
    if (!registry_pending)
        Show_Cleaned();
    return 0;
}

void CFileScannerDialog::On_Registry_Clean_End(LPARAM end, bool aborted)
{
    if (!registry_pending)
        return;
    registry_pending = false;
    // a record found to be no longer a problem was left as it is, rightly
    const unsigned fine = engine ? static_cast<unsigned>(std::max(0, engine->Get_Kept_Count())) : 0;
    const unsigned accounted = registry_removed + fine;
    registry_kept = aborted ? registry_sent : (registry_sent > accounted ? registry_sent - accounted : 0);
    if (CProgramLog *log = GetProgramLog())
        log->WriteEntry(L"Remove Registry", aborted ? L"The registry clean ended without its work"
                                                    : L"The registry clean is done");
    const std::wstring backups = engine ? engine->Get_Backups_Folder().c_str() : L"";
    if (aborted)
        Show_Message(AsLanguage_Manager::Filled(AsLanguage_Manager::Text_Of(language, Registry_Part_Not_Cleaned),
                                                {Job_End_Text::Of_Repair(language, end, backups)}),
                     MB_ICONWARNING);
    if (files_cleaned)
        Show_Cleaned();
}

void CFileScannerDialog::Show_Cleaned()
{
    view = VIEW_CLEANED;
    Fill_Report();
    Place_Locations(70, 68);
    Show_Controls({1352, 1348, 1355, 421, 1353, 462, 464, 1356, 352, 1358, 1361, 1363, 1360, 1367, 1390, 1393, 1354,
                   1379, 1380},
                  {1391, 1386, 1387, 1388, 1389, 1397, 1399, 1401, 1649, 1761});
    // what stayed is told by a warning's face, not the done one
    const bool all_went = Kept_Count() == 0;
    clean_picture.LoadImage(all_went ? IDB_FC_DONE_PICTURE : IDB_FC_KEPT_PICTURE);
    clean_picture.Invalidate();
    cleaned_title.SetTextColor(all_went ? Cleaned_Colour : Kept_Colour);
    if (language) {
        cleaned_title.SetText(Cleaned_Title().c_str());
        SetDlgItemText(IDC_FC_SHOW_REPORT, language->Get_String(Text_Id::Show_Report));
    }
    Place_Settings_Link();
    Start_Images();
    for (AAnimated_Image &image : images)
        if (image.m_hWnd)
            image.Set_State(2);
    const unsigned chosen = scan_job.Scan_Points();
    for (unsigned location : {LOCATION_DRIVE, LOCATION_COOKIES, LOCATION_TEMP, LOCATION_INTERNET_CACHE,
                              LOCATION_URL_HISTORY})
        if (chosen & location)
            Set_Image_State(Location_Image(location), 3);
    const bool saved = report.Save_In(History_Folder());
    Post_Parent(PARENT_FILE_SCAN_REPORT, 1, 0);
    for (CTabButtonEx *tab : {&tab_drives, &tab_masks, &tab_exclusions})
        tab->EnableWindow(true);
    Invalidate(TRUE);
    if (!saved)
        Show_Message(AsLanguage_Manager::Text_Of(language, History_Not_Saved), MB_ICONWARNING);
    Tell_Kept_Files();
}
