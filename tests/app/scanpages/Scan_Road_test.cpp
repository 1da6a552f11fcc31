// The registry road over the real engine and planted problems: a scan shown on the
// progress page with its counts and found rows, the repair of the ticked rows only after
// the automatic backup, the clean result, the results page's counts and the history file.
// And the jobs of other pages: they reset the page and their ends are never its own.

#include <gtest/gtest.h>
#include "Full_Volume.h"
#include <windows.h>
#include <memory>
#include <string>
#include "AException.h"
#include "ARegistry.h"
#include "AReport_History.h"
#include "Scan_Categories.h"
#include "AsCore.h"
#include "AsLanguage_Manager.h"
#include "Test_Language.h"
#include "CDialogScanInProcess.h"
#include "CDialogScanResults.h"
#include "CDialogScanStepSelectOptions.h"
#include "ControlHost.h"
#include "DialogViewScanDetails.h"
#include "IgnoreList.h"
#include "ModalWatch.h"
#include "Problem_List_Store.h"
#include "ProgramIdentity.h"
#include "Registry_Link.h"
#include "Page_Host.h"
#include "Planted_Registry.h"
#include "RegistryFixture.h"
#include "Scan_Report.h"
#include "TestPaths.h"
#include "WindowPicture.h"

namespace {
// The planted values are written here in the machine's part of the registry, so the process needs
// write access to it.
const std::wstring Help = L"SOFTWARE\\Microsoft\\Windows\\Help";
// The planted values point into this folder, which is expected not to exist; that makes each of
// them a problem for the scan.
const std::wstring Missing = L"C:\\hk_road_missing\\";
const wchar_t *const Planted_Names[] = {L"hkroadone.hlp", L"hkroadtwo.hlp", L"hkroadthree.hlp"};
// Its address serves as the owner of jobs that are not the scan pages' own. The value is never
// read.
const char Other_Page = 0;

// Joins the real engine, the progress page and a report as the main window would. The engine's
// messages arrive at the host's window, which records each one and hands it to Route; Route passes
// rows, progress and job ends to the page and the counts per type to the report. Nothing moves
// unless the queue is pumped, which Wait_For_Job_End does.
class Scan_Road : public testing::Test {
protected:
    void SetUp() override
    {
        data = TestPaths::Make_Scratch_Folder(L"hk_scan_road");
        engine.reset(new AsCore(&language));
        engine->Set_App_Data_Folder(data.c_str());
        engine->Set_Window(host.window);
        // The route is set before the page exists. Route uses the page without a null check, so no
        // job may start before the page is made below.
        host.route = [this](UINT message, WPARAM wparam, LPARAM lparam, LRESULT &result) {
            return Route(message, wparam, lparam, result);
        };
        page.reset(new CDialogScanInProcess(&language, engine.get()));
        ASSERT_TRUE(page->Create(115, &host.host));
        page->MoveWindow(0, 0, 710, 345);
        page->ShowWindow(SW_SHOW);
        // The ignore list may already hold entries. The tests compare with this count, and
        // TearDown removes only what lies beyond it.
        ignored_before = engine->Get_Ignore_List()->Count();
        for (const wchar_t *name : Planted_Names)
            ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, Help, name, Missing + name));
    }
    void TearDown() override
    {
        // the entries a test put on the ignore list
        IgnoreList *list = engine->Get_Ignore_List();
        // Takes entries off the end until the starting count is reached again. The last record is
        // fetched anew on each pass because every removal shortens the list.
        while (list->Count() > ignored_before) {
            AKey_Descr *last = list->Get_Records().items[list->Count() - 1];
            list->Remove(last);
        }
        // The page holds a pointer to the engine, so its window and object go first. The planted
        // values and the folder follow once no job can use them.
        page->DestroyWindow();
        page.reset();
        engine.reset();
        planted.Remove_All();
        TestPaths::Remove_Tree(data);
    }

    // the main window's routing, with every engine message shown to the page first
    bool Route(UINT message, WPARAM wparam, LPARAM lparam, LRESULT &result)
    {
        result = 0;
        // Asked before the message is handled: if the job belongs to another page, this page drops
        // its own rows first and does not show foreign results beside them.
        if (message >= WM_ENGINE_PROGRESS && message <= WM_ENGINE_ITEMS_FOUND)
            page->Check_Job_Owner();
        switch (message) {
        case WM_ENGINE_PROGRESS: page->Set_Progress(static_cast<int>(wparam)); return true;
        case WM_ENGINE_CATEGORY_COUNT: page->Set_Category_Step(static_cast<int>(wparam), static_cast<int>(lparam)); return true;
        case WM_ENGINE_ANIMATION_STATE: page->Set_Animation_State(static_cast<int>(wparam), static_cast<unsigned>(lparam)); return true;
        case WM_ENGINE_ITEM_FOUND: page->Add_Found_Item(reinterpret_cast<AKey_Descr *>(wparam)); return true;
        // This message is only a signal. The items are taken from the engine in one batch, and
        // each sets its category's count before its row is added.
        case WM_ENGINE_ITEMS_FOUND: {
            std::vector<AsCore::Found_Item> found;
            engine->Take_Found(found);
            for (const AsCore::Found_Item &item : found) {
                page->Set_Category_Step(item.index, item.count);
                page->Add_Found_Item(item.record);
            }
            return true;
        }
        case WM_ENGINE_CURRENT_ITEM: page->Add_Report_Item(reinterpret_cast<AKey_Descr *>(wparam)); return true;
        case WM_ENGINE_ITEM_REMOVED:
            page->Add_Repair_Item(reinterpret_cast<const AKey_Descr *>(wparam));
            // Counted after the page has taken the row out, so the list shows the rows going one
            // by one: with 3 found and 2 repaired it holds 2, then 1.
            rows_left.push_back(page->Details().Problem_Count(325));
            return true;
        case WM_ENGINE_JOB_DONE: page->On_Job_Done(static_cast<int>(wparam), lparam); return true;
        case WM_ENGINE_JOB_ABORTED: page->On_Job_Aborted(static_cast<int>(wparam), lparam); return true;
        // The counts per type go to the report and not to the page, as they are figures of the
        // results page.
        case WM_ENGINE_TYPE_COUNT: report.Set_Type_Count(static_cast<int>(wparam), static_cast<unsigned>(lparam)); return true;
        case WM_ENGINE_TYPE_REMOVED: report.Add_Type_Removed(static_cast<int>(wparam), static_cast<unsigned>(lparam)); return true;
        case WM_ENGINE_TYPE_IGNORED: report.Add_Type_Ignored(static_cast<int>(wparam), static_cast<unsigned>(lparam)); return true;
        case WM_ENGINE_CLEAR_RESULTS: report.Clear_Counts(); return true;
        // The message that the choice page posts after starting a scan. With wparam 0 the page
        // ends in the state SCAN_PAGE_CUSTOM_DONE.
        case 1525: page->Begin_Scan(wparam != 0); return true;
        case 1546:
            // The history goes into the test's scratch folder, so the user's own reports are
            // neither read nor changed.
            report.Save_History(static_cast<unsigned>(wparam), lparam != 0, engine->Get_Ignore_List(),
                                AReport_History::Folder_In(data + L"\\Quillmark\\Quillmark Hivekeeper"));
            return true;
        default: return false;
        }
    }
    // Does what the choice page does on its button: starts the scan under the shared owner, posts
    // 1525 and waits. An ASSERT that fails in here leaves only this helper, so the tests check the
    // page's state or rows afterwards.
    void Scan_Help_Files()
    {
        ASSERT_TRUE(engine->Start_Scan(SCAN_HELP_FILES, CDialogScanStepSelectOptions::Job_Owner()));
        host.host.PostMessage(1525, 0, 0);
        ASSERT_TRUE(host.Wait_For_Job_End(120000));
    }
    // the row item of a planted value, null when it is not listed
    CXTPReportRecordItem *Row_Of(const wchar_t *name)
    {
        CXTPReportRecord *category = page->Details().Category_Row(325);
        if (!category || !category->HasChildren())
            return nullptr;
        // The found rows are children of their category's row, and the first item of each carries
        // the pointer to its record.
        for (int i = 0; i < category->GetChilds()->GetCount(); ++i) {
            CXTPReportRecordItem *item = category->GetChilds()->GetAt(i)->GetItem(0);
            auto *record = reinterpret_cast<AKey_Descr *>(item->GetItemData());
            if (record && record->name == name)
                return item;
        }
        return nullptr;
    }
    // a click of the mouse on a control of the page, as the user makes it
    void Click(int id)
    {
        CWnd *control = page->GetDlgItem(id);
        ASSERT_NE(nullptr, control);
        // A hidden control would still handle messages sent to it, so without this check a click
        // no user could make would pass.
        ASSERT_TRUE(control->IsWindowVisible()) << id;
        control->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        control->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        TestMessages::Pump();
    }
    bool Received(UINT message, WPARAM wparam) const
    {
        // Searches everything received since the fixture was made, not just the messages of the
        // last action.
        for (const Page_Host::Posted &posted : host.received)
            if (posted.message == message && posted.wparam == wparam)
                return true;
        return false;
    }
    std::wstring Png(const wchar_t *name) const { return TestPaths::Executable_Folder() + L"\\" + name; }

    Test_Language language{AsLanguage_Manager::LANGUAGE_ENGLISH};
    RegistryFixture::Saved_Tree product{HKEY_CURRENT_USER, PRODUCT_KEY_PATH};
    std::wstring data;
    Page_Host host;
    // declared before the engine, which uses it until it is gone
    std::unique_ptr<AsCore> engine;
    // Declared after the engine and thus destroyed before it, even when SetUp fails halfway.
    std::unique_ptr<CDialogScanInProcess> page;
    Scan_Report report;
    Planted_Registry planted;
    int ignored_before = 0;
    // the rows of the help files' category after each removed record
    std::vector<int> rows_left;
};
}

TEST_F(Scan_Road, AScanShowsItsCountsAndRowsAndTheRepairTakesTheTickedRowsOnly)
{
    EXPECT_TRUE(Save_Png(page->m_hWnd, Png(L"scan_progress_idle.png")));
    Scan_Help_Files();
    ASSERT_EQ(SCAN_PAGE_CUSTOM_DONE, page->Get_State());
    for (const wchar_t *name : Planted_Names)
        ASSERT_NE(nullptr, Row_Of(name)) << name;
    // The machine may have missing help files of its own, so the number found is at least 3. The
    // later checks compare with this figure and not with 3.
    const int found = page->Get_Count(SCAN_INDEX_HELP_FILES);
    EXPECT_GE(found, 3);
    // Only one category was scanned, so its count, its rows in the details and the page's total
    // must be the same number.
    EXPECT_EQ(found, page->Details().Problem_Count(325));
    EXPECT_EQ(found, page->Get_Total());
    // A found help file is a minor problem, so this one category fills one place in the amber bar.
    EXPECT_EQ(Scan_Categories::STATUS_MINOR, page->Get_Status(SCAN_INDEX_HELP_FILES));
    EXPECT_EQ(1, page->Amber_Bar());
    // The heading is string 134, the number and string 135 with blanks between. The summary text
    // below joins label and number with the mark #Y# instead.
    EXPECT_EQ(std::wstring(language.Get_String(134)) + L" " + std::to_wstring(found) + L" " + language.Get_String(135),
              page->Get_Heading());
    EXPECT_NE(std::wstring::npos, page->Summary_Text().find(std::wstring(language.Get_String(582)) + L"#Y#" + std::to_wstring(found)));
    // The engine reports help files as type 4, and Slot_Of turns that type into the index of the
    // report's arrays.
    EXPECT_EQ(static_cast<unsigned>(found), report.counts.found[AScan_Counts::Slot_Of(4)]);
    EXPECT_TRUE(Save_Png(page->m_hWnd, Png(L"scan_progress_found.png")));
    {
        // the heading is drawn in orange over the picture, right-aligned in its place
        ControlHost::Picture picture(page->m_hWnd);
        int orange = 0;
        for (int y = 220; y < 240; ++y)
            for (int x = 280; x < 480; ++x) {
                // Orange here means much red, a limited green and little blue. The searched area
                // holds 200 by 20 pixels, so more than 30 hits need real lettering yet allow for
                // soft edges.
                COLORREF pixel = picture.At(x, y);
                orange += GetRValue(pixel) > 200 && GetGValue(pixel) < 170 && GetBValue(pixel) < 120 ? 1 : 0;
            }
        EXPECT_GT(orange, 30);
    }
    EXPECT_TRUE(host.Count(1275) >= 1 && host.Count(1276) >= 1);

    // every other row of the category is left alone as well: only two planted rows go
    page->Details().ShowWindow(SW_SHOW);
    // The details work as a modal window: showing them disables the main window, hiding them
    // enables it again.
    EXPECT_FALSE(host.host.IsWindowEnabled());
    EXPECT_TRUE(Save_Png(page->Details().m_hWnd, Png(L"scan_details.png")));
    CXTPReportRecord *category = page->Details().Category_Row(325);
    for (int i = 0; i < category->GetChilds()->GetCount(); ++i) {
        CXTPReportRecordItem *item = category->GetChilds()->GetAt(i)->GetItem(0);
        auto *record = reinterpret_cast<AKey_Descr *>(item->GetItemData());
        if (record->name != Planted_Names[0] && record->name != Planted_Names[1]) {
            // The box is cleared first because Toggle_Ignore acts on the state it finds: a cleared
            // box puts the record on the ignore list, a ticked one takes it off.
            item->SetChecked(false);
            page->Details().Toggle_Ignore(item);
        }
    }
    page->Details().ShowWindow(SW_HIDE);
    EXPECT_TRUE(host.host.IsWindowEnabled());

    page->SendMessage(WM_COMMAND, MAKEWPARAM(363, BN_CLICKED), reinterpret_cast<LPARAM>(page->GetDlgItem(363)->m_hWnd));
    // The state changes while the click is handled. No message has been pumped since, so a repair
    // that ended at once could not have been shown yet.
    EXPECT_EQ(SCAN_PAGE_REPAIRING, page->Get_State());
    ASSERT_TRUE(host.Wait_For_Job_End(120000));
    TestMessages::Pump();
    // The third planted value still exists, but its box was cleared, so the page counts the result
    // as clean.
    EXPECT_EQ(SCAN_PAGE_CLEAN, page->Get_State());
    // each repaired row went as its record went, the unticked ones stayed until the end
    EXPECT_EQ((std::vector<int>{found - 1, found - 2}), rows_left);
    // Two ticked rows, two repaired: the rows left alone do not count.
    EXPECT_EQ(2, page->Repaired_Count());
    EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_LOCAL_MACHINE, Help, Planted_Names[0]));
    EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_LOCAL_MACHINE, Help, Planted_Names[1]));
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_LOCAL_MACHINE, Help, Planted_Names[2]));
    EXPECT_EQ(0, page->Details().Problem_Count(325)); // the rows went with the records
    EXPECT_TRUE(Save_Png(page->m_hWnd, Png(L"scan_progress_clean.png")));
    // the clean result's link and button
    Click(1648);
    // The link sends 1274 with 5; the button below sends both 1274 and 1540 with 4. They are
    // looked up by message and wparam together.
    EXPECT_TRUE(Received(1274, 5));
    Click(1026);
    EXPECT_TRUE(Received(1274, 4));
    EXPECT_TRUE(Received(1540, 4));

    // the automatic backup holds the repaired values
    std::wstring backup;
    WIN32_FIND_DATAW entry;
    // Each backup has a folder of its own under Backups, holding Automatic.reg. The search also
    // returns the entries "." and "..", which the test on the first character skips.
    HANDLE search = FindFirstFileW((data + L"\\Quillmark\\Quillmark Hivekeeper\\Backups\\*").c_str(), &entry);
    ASSERT_NE(INVALID_HANDLE_VALUE, search);
    do {
        if (entry.cFileName[0] != L'.')
            backup = data + L"\\Quillmark\\Quillmark Hivekeeper\\Backups\\" + entry.cFileName + L"\\Automatic.reg";
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    std::string bytes = TestPaths::Read_File(backup);
    // The file is read as UTF-16, so the number of characters is half the number of bytes.
    std::wstring text(reinterpret_cast<const wchar_t *>(bytes.data()), bytes.size() / 2);
    EXPECT_NE(std::wstring::npos, text.find(Planted_Names[0]));
    EXPECT_NE(std::wstring::npos, text.find(Planted_Names[1]));

    // the results page's counts and the history written after the repair
    EXPECT_EQ(1u, host.Count(1546));
    // Found and removed are counted apart: the slot keeps the full number found, while only the 2
    // repaired records count as removed.
    EXPECT_EQ(2u, report.counts.removed[AScan_Counts::Slot_Of(4)]);
    std::wstring history = AReport_History::Folder_In(data + L"\\Quillmark\\Quillmark Hivekeeper");
    std::vector<History_Item> listed = AReport_History::List(history);
    ASSERT_EQ(1u, listed.size());
    AScan_Counts stored;
    // Reads the file back from the disk, so the checks below cover what was written and not the
    // report still in memory.
    ASSERT_TRUE(AReport_History::Load_Registry_Report(AReport_History::Path_Of(history, listed[0]), stored));
    EXPECT_EQ(static_cast<unsigned>(found), stored.found[AScan_Counts::Slot_Of(4)]);
    EXPECT_EQ(2u, stored.removed[AScan_Counts::Slot_Of(4)]);
    DWORD last_scan = 0, size = sizeof last_scan;
    // If the value cannot be read, last_scan stays 0, which never equals the number found, as that
    // is at least 3.
    RegGetValueW(HKEY_CURRENT_USER, PRODUCT_KEY_PATH, L"LastScan", RRF_RT_REG_DWORD, nullptr, &last_scan, &size);
    EXPECT_EQ(static_cast<DWORD>(found), last_scan);
}

// A machine without the heading's face still shows the total, during the scan and after it
// on the results, in each language.
TEST_F(Scan_Road, TheTotalIsDrawnWhenItsFaceIsMissing)
{
    page->Set_Heading_Face(L"Hk Face Nobody Has");
    // Paints the page anew and counts the orange pixels in the same place and by the same rule as
    // the test above.
    auto orange_in_heading = [&] {
        page->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        TestMessages::Pump();
        ControlHost::Picture picture(page->m_hWnd, true);
        int orange = 0;
        for (int y = 220; y < 240; ++y)
            for (int x = 280; x < 480; ++x) {
                COLORREF pixel = picture.At(x, y);
                orange += GetRValue(pixel) > 200 && GetGValue(pixel) < 170 && GetBValue(pixel) < 120 ? 1 : 0;
            }
        return orange;
    };
    Scan_Help_Files();
    ASSERT_EQ(SCAN_PAGE_CUSTOM_DONE, page->Get_State());
    // Steps through the language numbers from English to Italian and relies on their being
    // consecutive.
    for (int number = AsLanguage_Manager::LANGUAGE_ENGLISH; number <= AsLanguage_Manager::LANGUAGE_ITALIAN; ++number) {
        language.Set_Language(number);
        // With an empty heading the count of orange pixels would fail for a reason other than the
        // font, so this is ruled out first.
        ASSERT_FALSE(page->Get_Heading().empty());
        EXPECT_GT(orange_in_heading(), 30) << "\"Total problems\" is not drawn in language " << number;
        EXPECT_TRUE(Save_Png(page->m_hWnd, Png((L"scan_total_without_face_" + std::to_wstring(number) + L".png").c_str())));
    }
    language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
}

TEST_F(Scan_Road, ACleanOfAnotherPageNeverMarksThePageRepairedNorWritesHistory)
{
    Scan_Help_Files();
    ASSERT_EQ(SCAN_PAGE_CUSTOM_DONE, page->Get_State());
    // There must be rows for the other page's job to clear, or the check for none below would show
    // nothing.
    ASSERT_GE(page->Details().Problem_Count(325), 3);
    // the file cleaner's repair of its own rows (none here)
    ASSERT_TRUE(engine->Start_Clean(new AList<AKey_Descr *>(4), &Other_Page));
    ASSERT_TRUE(host.Wait_For_Job_End(120000));
    TestMessages::Pump();
    // Idle and not clean: the job's end belongs to another owner, so the page only loses its rows.
    EXPECT_EQ(SCAN_PAGE_IDLE, page->Get_State());
    EXPECT_EQ(0, page->Details().Problem_Count(325));
    // Message 1546 asks for the history to be saved. It must not come, and the folder is checked
    // as well.
    EXPECT_EQ(0u, host.Count(1546));
    EXPECT_TRUE(AReport_History::List(AReport_History::Folder_In(data + L"\\Quillmark\\Quillmark Hivekeeper")).empty());
    for (const wchar_t *name : Planted_Names)
        EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_LOCAL_MACHINE, Help, name));
    // Fix now has nothing to repair
    page->On_Fix();
    EXPECT_EQ(SCAN_PAGE_IDLE, page->Get_State());
    // A job number of 0 means that the engine is idle, so the Fix without rows started nothing.
    EXPECT_EQ(0, engine->job.load());
}

TEST_F(Scan_Road, AScanOfAnotherPageDropsThePagesRowsBeforeItsRecordsGo)
{
    Scan_Help_Files();
    ASSERT_GE(page->Details().Problem_Count(325), 3);
    size_t found_before = host.Count(WM_ENGINE_ITEMS_FOUND);
    // the file cleaner's scan of typed addresses
    bool reset_before_clear = false;
    auto routed = host.route;
    host.route = [&](UINT message, WPARAM wparam, LPARAM lparam, LRESULT &result) {
        // The former route runs first, so the page has already reacted to the message when its
        // rows are counted.
        bool handled = routed(message, wparam, lparam, result);
        // A progress of 0 marks the start of a job, the moment at which the rows must already be
        // gone, since they hold pointers to the engine's records.
        if (message == WM_ENGINE_PROGRESS && wparam == 0)
            reset_before_clear = page->Details().Problem_Count(325) == 0;
        return handled;
    };
    ASSERT_TRUE(engine->Start_Scan(SCAN_IE_URL_HISTORY, &Other_Page));
    ASSERT_TRUE(host.Wait_For_Job_End(120000));
    TestMessages::Pump();
    EXPECT_TRUE(reset_before_clear); // the sent first progress comes before the engine frees its records
    EXPECT_EQ(SCAN_PAGE_IDLE, page->Get_State());
    // The count of the earlier scan goes too, not just its rows.
    EXPECT_EQ(0, page->Get_Count(SCAN_INDEX_HELP_FILES));
    EXPECT_GE(host.Count(WM_ENGINE_ITEMS_FOUND), found_before);
    EXPECT_EQ(0u, host.Count(1546));
}

TEST_F(Scan_Road, AStoppedScanShowsThatItStopped)
{
    // a whole scan, held before its next batch of records
    ASSERT_TRUE(engine->Start_Scan(SCAN_QUICK_MASK, CDialogScanStepSelectOptions::Job_Owner()));
    // Holding the engine keeps the job from ending, so the page can be examined as it looks during
    // a scan.
    engine->Pause(true);
    page->Begin_Scan(false);
    EXPECT_TRUE(Save_Png(page->m_hWnd, Png(L"scan_progress_running.png")));
    // the pie is given its grey segment and stays hidden
    EXPECT_EQ(1u, page->Pie().Segments().size());
    EXPECT_FALSE(page->Pie().IsWindowVisible());
    EXPECT_TRUE(page->Summary().IsWindowVisible());
    // The engine is stopped while still paused, and the job must reach its end all the same.
    engine->Stop();
    ASSERT_TRUE(host.Wait_For_Job_End(120000));
    TestMessages::Pump();
    EXPECT_EQ(SCAN_PAGE_ENDED, page->Get_State());
    EXPECT_EQ(std::wstring(L"The scan was stopped."), page->Get_Outcome_Text());
    // The link 1539 back to the choice shows after a stopped scan as well.
    EXPECT_TRUE(page->GetDlgItem(1539)->IsWindowVisible());
    EXPECT_GE(host.Count(1276), 1u);
    EXPECT_TRUE(Save_Png(page->m_hWnd, Png(L"scan_progress_stopped.png")));
}

// The controls of a job's end come after the page's first paint; a job that ends before it
// (here before the page ever ran its messages) shows them all the same, in the language chosen
// meanwhile, in the dialog's font and at the language's places.
TEST_F(Scan_Road, AJobEndingBeforeThePageWasDrawnShowsItsEndWhole)
{
    // Asks the system directly, since the point is whether the window exists at all and not what
    // the page's own wrapper returns.
    ASSERT_EQ(nullptr, ::GetDlgItem(page->m_hWnd, 1539)) << "the page made its end's controls before its paint";
    const int french = AsLanguage_Manager::LANGUAGE_FRENCH;
    language.Set_Language(french);
    ASSERT_TRUE(engine->Start_Scan(SCAN_QUICK_MASK, CDialogScanStepSelectOptions::Job_Owner()));
    engine->Pause(true);
    page->Begin_Scan(false);
    // Called directly instead of through the queue: pumping messages would also let the page
    // paint, which is what must not have happened yet.
    page->On_Job_Aborted(ENGINE_OP_SCAN, Job_End_Param(JOB_OUTCOME_STOPPED, JOB_STEP_NONE));
    auto text_of = [](HWND control) {
        wchar_t text[256] = {};
        ::GetWindowTextW(control, text, 256);
        return std::wstring(text);
    };
    // Gives a control's place in its parent's client coordinates. MapWindowPoints takes the
    // rectangle as two points, hence the 2.
    auto place_of = [](HWND control) {
        RECT place = {};
        ::GetWindowRect(control, &place);
        ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT *>(&place), 2);
        return place;
    };
    // Both controls must now exist, made by the job's end itself: 1700 is the note that tells the
    // outcome, 1539 the link below it.
    HWND note = ::GetDlgItem(page->m_hWnd, 1700), again = ::GetDlgItem(page->m_hWnd, 1539);
    ASSERT_TRUE(note && again);
    EXPECT_TRUE(::IsWindowVisible(note) && ::IsWindowVisible(again));
    EXPECT_EQ(std::wstring(language.Get_String(1825, french)), text_of(note));
    EXPECT_EQ(std::wstring(language.Get_String(1539, french)), text_of(again));
    // The place is written as left, top, left + width, top + height, so the French link covers 565
    // to 715 across and 313 to 341 down.
    const RECT french_place = {565, 313, 565 + 150, 313 + 28};
    const RECT again_place = place_of(again);
    EXPECT_TRUE(::EqualRect(&french_place, &again_place));
    // Asks the control for its font and reads that font's description. A control without a font
    // leaves the structure empty, and the checks on it fail.
    auto face_of = [](HWND control) {
        LOGFONTW face = {};
        ::GetObjectW(reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)), sizeof face, &face);
        return face;
    };
    // the note is a plain text in the page's own face; the link draws underlined
    EXPECT_EQ(std::wstring(L"Tahoma"), face_of(note).lfFaceName);
    EXPECT_TRUE(face_of(again).lfUnderline);
    // The real job is still held by the pause, although the page was told that it ended. It is
    // stopped here so that the engine is idle for the second page.
    engine->Stop();
    ASSERT_TRUE(host.Wait_For_Job_End(120000));

    // a page that is drawn makes them then, with no job asking
    CDialogScanInProcess drawn(&language, engine.get());
    ASSERT_TRUE(drawn.Create(115, &host.host));
    drawn.ShowWindow(SW_SHOW);
    // Pumps in steps of at most 50 ms until the control appears or ten seconds have passed. The
    // page makes its later controls while handling its own messages, so the test cannot simply
    // look once.
    for (DWORD start = GetTickCount(); !::GetDlgItem(drawn.m_hWnd, 1539) && GetTickCount() - start < 10000;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        TestMessages::Pump();
    }
    HWND later = ::GetDlgItem(drawn.m_hWnd, 1539);
    ASSERT_NE(nullptr, later);
    // Made but hidden: no job has ended on this page, so there is nothing to tell yet.
    EXPECT_FALSE(::IsWindowVisible(later));
    EXPECT_EQ(std::wstring(language.Get_String(1539, french)), text_of(later));
    const RECT later_place = place_of(later);
    EXPECT_TRUE(::EqualRect(&french_place, &later_place));
    // The page is a local object, so its window is destroyed before the object goes out of scope.
    drawn.DestroyWindow();
    language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
}

// A later control that cannot be made leaves none of them made, and the next try makes them all.
TEST_F(Scan_Road, ALaterControlThatCannotBeMadeLeavesNoneHalfMade)
{
    // The real page with one control that can be made to fail. Creation goes through the virtual
    // Create_Control, so the override can refuse a single id and pass the others on.
    struct Failing_Page : CDialogScanInProcess {
        using CDialogScanInProcess::CDialogScanInProcess;
        int failing_id = 0;
        // Runs the page's timer step directly, so the test neither waits for a paint nor for the
        // timer.
        void Make_Later() { OnTimer(1); }
        HWND Create_Control(const wchar_t *kind, DWORD style, const Control_Place &place, int id) override
        {
            return id == failing_id ? nullptr : CDialogScanInProcess::Create_Control(kind, style, place, id);
        }
    } failing(&language, engine.get());
    ASSERT_TRUE(failing.Create(115, &host.host));
    // The ids of all controls the step makes. The refused one, 1700, is last here, and each of the
    // others is checked to be absent after the failure.
    const int later_ids[] = {363, 522, 525, 1534, 528, 532, 751, 534, 536, 1026, 1539, 1606, 1648, 1700};
    failing.failing_id = 1700;
    // The failure is reported as an exception, and by the time it arrives the controls already
    // made must have been taken down again.
    EXPECT_THROW(failing.Make_Later(), AException);
    for (int id : later_ids)
        EXPECT_EQ(nullptr, ::GetDlgItem(failing.m_hWnd, id)) << id;
    failing.failing_id = 0;
    // The same page object is used again: the failed try must not have left it believing that its
    // controls are there.
    failing.Make_Later();
    for (int id : later_ids)
        EXPECT_NE(nullptr, ::GetDlgItem(failing.m_hWnd, id)) << id;
    wchar_t again[256] = {};
    ::GetDlgItemTextW(failing.m_hWnd, 1539, again, 256);
    // The controls of the second try also carry their texts, so the whole step ran and not the
    // creation alone.
    EXPECT_EQ(std::wstring(language.Get_String(1539)), again);
    failing.DestroyWindow();
}

// How a scan or repair ended is told in the user's language, and fits its place.
TEST_F(Scan_Road, TheEndOfAScanOrRepairIsToldInTheUsersLanguage)
{
    // A real scan is started and stopped first, which brings the page to an ended job with its
    // later controls made. The cases below then only change what that end tells.
    ASSERT_TRUE(engine->Start_Scan(SCAN_QUICK_MASK, CDialogScanStepSelectOptions::Job_Owner()));
    engine->Pause(true);
    page->Begin_Scan(false);
    engine->Stop();
    ASSERT_TRUE(host.Wait_For_Job_End(120000));
    TestMessages::Pump();
    // One way a job can end and what the page must say: job, outcome and step go in, text is the
    // string's number and english its wording. The wording is compared in English and must differ
    // in the other languages.
    struct Case {
        int job;
        int outcome;
        int step;
        int text;
        const wchar_t *english;
        // a second text after the first: what the user can do
        int advice;
        // a repair that changed nothing keeps the scan's summary
        bool summary_kept;
    } cases[] = {
        {ENGINE_OP_SCAN, JOB_OUTCOME_STOPPED, JOB_STEP_NONE, 1825, L"The scan was stopped.", 0, false},
        {ENGINE_OP_SCAN, JOB_OUTCOME_FAILED, JOB_STEP_EXCEPTION, 1826, L"The scan failed.", 0, false},
        // free space is advised only where the drive ran out of room
        {ENGINE_OP_CLEAN, JOB_OUTCOME_FAILED, JOB_STEP_BACKUP_NO_ROOM, 1827,
         L"The automatic backup could not be written, so nothing was repaired. Make sure the drive of your user "
         L"profile has free space, then scan and repair again.",
         1883, true},
        {ENGINE_OP_CLEAN, JOB_OUTCOME_FAILED, JOB_STEP_AUTOMATIC_BACKUP, 1827,
         L"The automatic backup could not be written, so nothing was repaired.", 0, true},
        // the refused folder named
        {ENGINE_OP_CLEAN, JOB_OUTCOME_FAILED, JOB_STEP_FOLDER_REFUSED, 2021,
         L"The automatic backup cannot be made in the Backups folder %s: it is a link or a file, or others could "
         L"change it. So nothing was repaired. Rename or delete it, then scan and repair again.",
         0, true},
        {ENGINE_OP_CLEAN, JOB_OUTCOME_STOPPED, JOB_STEP_NONE, 1828, L"The repair was stopped.", 0, false},
        {ENGINE_OP_CLEAN, JOB_OUTCOME_FAILED, JOB_STEP_EXCEPTION, 1829, L"The repair failed.", 0, false},
    };
    CWnd *note = page->GetDlgItem(1700);
    ASSERT_NE(nullptr, note);
    // English comes last, so the language is back at the fixture's own when the test ends.
    for (int number : {AsLanguage_Manager::LANGUAGE_FRENCH, AsLanguage_Manager::LANGUAGE_GERMAN,
                       AsLanguage_Manager::LANGUAGE_ITALIAN, AsLanguage_Manager::LANGUAGE_ENGLISH}) {
        language.Set_Language(number);
        TestMessages::Pump();
        for (const Case &c : cases) {
            SCOPED_TRACE(c.text);
            // The outcome is handed to the page without any job running, so even a full drive or a
            // refused folder can be tested.
            page->On_Job_Aborted(c.job, Job_End_Param(c.outcome, c.step));
            const std::wstring shown = page->Get_Outcome_Text();
            const std::wstring backups = engine->Get_Backups_Folder().c_str();
            // Puts the Backups folder in the place of %s. A text without %s is compared as it
            // stands.
            std::wstring expected = AsLanguage_Manager::Filled(language.Get_String(c.text, number), {backups});
            // The advice follows after one blank: string 1827, a blank and string 1883 give the
            // long English sentence of the backup that had no room.
            if (c.advice)
                expected += std::wstring(L" ") + language.Get_String(c.advice, number);
            EXPECT_EQ(expected, shown) << number;
            // The summary and control 1614 stay when the backup failed, because the found problems
            // are all still there. In the other cases they give way.
            EXPECT_EQ(c.summary_kept, page->Summary().IsWindowVisible() != FALSE) << number;
            EXPECT_EQ(c.summary_kept, page->GetDlgItem(1614)->IsWindowVisible() != FALSE) << number;
            if (number == AsLanguage_Manager::LANGUAGE_ENGLISH)
                EXPECT_EQ(AsLanguage_Manager::Filled(c.english, {backups}), shown);
            else
                EXPECT_NE(std::wstring(c.english), shown) << number << ": not translated";
            // wrapped in the note's width, within its height
            RECT place;
            note->GetClientRect(&place);
            // The width is fixed and the height starts at 0. DT_CALCRECT grows the height with
            // each wrapped line and widens the rectangle only for a word that does not fit, so
            // both checks below are needed.
            RECT needed = {0, 0, place.right, 0};
            HDC dc = ::GetDC(note->m_hWnd);
            // Measured in the note's own font; a fresh device context would use the system's
            // default font. The old font is put back before the context is released.
            HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(note->SendMessage(WM_GETFONT, 0, 0)));
            ::DrawTextW(dc, shown.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK);
            ::SelectObject(dc, old);
            ::ReleaseDC(note->m_hWnd, dc);
            EXPECT_LE(needed.right, place.right) << number;
            EXPECT_LE(needed.bottom, place.bottom) << number;
        }
    }
}

TEST_F(Scan_Road, RepeatedClicksOnARowNeverWriteTheIgnoreListTwice)
{
    Scan_Help_Files();
    CXTPReportRecordItem *item = Row_Of(Planted_Names[0]);
    ASSERT_NE(nullptr, item);
    auto *record = reinterpret_cast<AKey_Descr *>(item->GetItemData());
    item->SetChecked(false);
    page->Details().Toggle_Ignore(item);
    page->Details().Toggle_Ignore(item); // a click on the text: the box stays cleared
    // One entry more and not two: the second call finds the record already on the list.
    EXPECT_EQ(ignored_before + 1, engine->Get_Ignore_List()->Count());
    EXPECT_TRUE(engine->Is_Ignored(record));
    CXTPReportRecordItem *other = Row_Of(Planted_Names[1]);
    page->Details().Toggle_Ignore(other); // ticked and not ignored: nothing to remove
    EXPECT_EQ(ignored_before + 1, engine->Get_Ignore_List()->Count());
    // Ticking the box again and calling once removes the entry, even though it was offered to the
    // list twice.
    item->SetChecked(true);
    page->Details().Toggle_Ignore(item);
    EXPECT_EQ(ignored_before, engine->Get_Ignore_List()->Count());
    EXPECT_FALSE(engine->Is_Ignored(record));
}

// An ignore the registry refuses (a link in the entry's place) is told at once, and the row
// keeps its tick: it is not shown as ignored when the next start would report it again.
TEST_F(Scan_Road, AnIgnoreTheRegistryRefusesIsToldAndTheRowStaysTicked)
{
    Scan_Help_Files();
    CXTPReportRecordItem *item = Row_Of(Planted_Names[0]);
    ASSERT_NE(nullptr, item);
    auto *record = reinterpret_cast<AKey_Descr *>(item->GetItemData());
    IgnoreList *list = engine->Get_Ignore_List();
    const std::wstring ignored = std::wstring(ProgramIdentity::Product_Key) + L"\\Ignored";
    // The number the store will use for its next entry, so the planted link lies exactly where the
    // new entry would be written.
    const std::wstring place = ignored + L"\\" + std::to_wstring(Problem_List_Store::Next_Number(list->Get_Records()));
    const std::wstring victim = L"Software\\HkScanRoadIgnoreVictim";
    HKEY key = nullptr;
    // Both keys must exist before the link is planted: the first is its parent, the second the
    // target it points at.
    for (const std::wstring &made : {ignored, victim}) {
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, made.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                                 &key, nullptr));
        RegCloseKey(key);
    }
    ASSERT_TRUE(Registry_Link::Plant(place, victim));

    item->SetChecked(false);
    ModalWatch told;
    // The refusal is told in a modal window, which holds up the call that opened it, so the call
    // runs under a watch that notes whether the window came.
    told.Run([&] { page->Details().Toggle_Ignore(item); });
    EXPECT_TRUE(told.seen) << "the refused ignore was not told";
    // Box, record and list must agree after the refusal: ticked, not ignored, and no entry more
    // than before.
    EXPECT_TRUE(item->IsChecked());
    EXPECT_FALSE(engine->Is_Ignored(record));
    EXPECT_EQ(ignored_before, list->Count());
    // The link goes before the key it points at.
    Registry_Link::Remove(place);
    RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, victim);
}

// What the engine tells of each category during the page's own scan shows on the page: its
// count in the summary section of its kind (1 the system's, 2 the programs', 3 the user's
// traces), its state as its picture and in the three bars.
TEST_F(Scan_Road, EachCategoryShowsInItsSectionAndItsStateInItsPictureAndTheBars)
{
    Scan_Help_Files();
    ASSERT_EQ(CDialogScanStepSelectOptions::Job_Owner(), engine->Get_Job_Owner());
    // The summary section of each category by its index: 5 to 9 belong to section 1, 0 to 4 with
    // 10 and 11 to section 2, and 12 to 15 to section 3.
    const int sections[16] = {2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 2, 2, 3, 3, 3, 3};
    ScanPointsReport &summary = page->Summary();
    // Each round gives one category the count 5 and the other fifteen 0, which also wipes out the
    // round before. For index 5 the sections must then show 5, 0, 0.
    for (int index = 0; index < 16; ++index) {
        for (int other = 0; other < 16; ++other)
            host.host.SendMessage(WM_ENGINE_CATEGORY_COUNT, other, other == index ? 5 : 0);
        // the panel is drawn again as a language change draws it
        page->Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
        const int shown[3] = {summary.m_header1.GetCount(), summary.m_header2.GetCount(),
                              summary.m_header3.GetCount()};
        for (int section = 1; section <= 3; ++section)
            EXPECT_EQ(section == sections[index] ? 5 : 0, shown[section - 1]) << index << " in " << section;
    }
    using namespace Scan_Categories;
    // Every state the engine may send, with the status and bars it must give. The plain numbers 4
    // and 5 are accepted too: 4 counts as waiting, 5 as serious.
    const struct {
        unsigned state;
        int status;
        int red, green, amber; // the bars with this category alone in the state
    } states[] = {
        {ANIMATION_RESET, STATUS_WAITING, 0, 0, 0},        {ANIMATION_WORKING, STATUS_WORKING, 0, 0, 0},
        {ANIMATION_DONE_CLEAN, STATUS_CLEAN, 0, 1, 0},     {ANIMATION_DONE_FOUND, STATUS_SERIOUS, 1, 0, 0},
        {4, STATUS_WAITING, 0, 0, 0},                      {5, STATUS_SERIOUS, 1, 0, 0},
        {ANIMATION_DONE_FOUND_WARNING, STATUS_MINOR, 0, 0, 1},
    };
    // All categories are reset first, so whatever the bars show comes from category 3 alone.
    for (int other = 0; other < 16; ++other)
        host.host.SendMessage(WM_ENGINE_ANIMATION_STATE, other, ANIMATION_RESET);
    for (const auto &test : states) {
        // Each state replaces the one before without a reset between them, so a bar filled by the
        // last state must also fall back to 0.
        host.host.SendMessage(WM_ENGINE_ANIMATION_STATE, 3, test.state);
        EXPECT_EQ(test.status, page->Get_Status(3)) << test.state;
        EXPECT_EQ(test.red, page->Red_Bar()) << test.state;
        EXPECT_EQ(test.green, page->Green_Bar()) << test.state;
        EXPECT_EQ(test.amber, page->Amber_Bar()) << test.state;
    }
}

TEST_F(Scan_Road, AnUnknownEngineStateRaisesAndEnterNeverHidesThePage)
{
    // A state outside the known ones must raise an exception and not be shown as some other state.
    EXPECT_THROW(page->Set_Animation_State(0, 7), AException);
    EXPECT_THROW(page->Set_Animation_State(0, static_cast<unsigned>(-1)), AException);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(page->IsWindowVisible());
}

namespace {
int editor_starts = 0;
// the system's own editor, by the full path of the system's Windows folder
void Expect_System_Editor(const std::wstring &program)
{
    // This call gives the shared Windows folder, while GetWindowsDirectoryW may give a private one
    // per user on a terminal server.
    wchar_t windows[MAX_PATH + 1] = {};
    UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH + 1);
    ASSERT_GT(length, 0u);
    std::wstring expected(windows, length);
    // The system returns the folder without a closing backslash unless it is the root of a drive,
    // so one is added only when it is missing.
    if (expected.back() != L'\\')
        expected += L"\\";
    expected += L"regedit.exe";
    // Compared without regard to case, as Windows does with file names; the -1 lengths mean
    // strings ending in a null.
    EXPECT_EQ(CSTR_EQUAL, CompareStringOrdinal(program.c_str(), -1, expected.c_str(), -1, TRUE)) << program;
}
// Claims that the editor was started, so the caller goes on to wait for its window.
bool Started(const std::wstring &program)
{
    ++editor_starts;
    Expect_System_Editor(program);
    return true;
}
// Claims that the start failed, so the caller must give up without waiting.
bool Not_Started(const std::wstring &program)
{
    ++editor_starts;
    Expect_System_Editor(program);
    return false;
}
}

TEST_F(Scan_Road, TheRegistryEditorIsTheSystemsOwnByFullPathAndItsWaitEnds)
{
    Scan_Help_Files();
    CXTPReportRecordItem *item = Row_Of(Planted_Names[0]);
    ASSERT_NE(nullptr, item);
    auto *record = reinterpret_cast<AKey_Descr *>(item->GetItemData());
    DialogViewScanDetails &details = page->Details();
    // Shortens the wait for the editor's window to 300 ms, so the second call below ends quickly.
    details.tree_wait_ms = 300;
    details.start_editor = Not_Started;
    editor_starts = 0;
    EXPECT_FALSE(details.Open_In_Regedit(record));
    details.start_editor = Started;
    DWORD start = GetTickCount();
    // no editor window ever shows here: the wait gives up after its bound
    EXPECT_FALSE(details.Open_In_Regedit(record));
    // The bound lies far above the 300 ms, so a slow machine passes but an endless wait does not.
    // The unsigned difference also holds when the tick count wraps.
    EXPECT_LT(GetTickCount() - start, 5000u);
    EXPECT_EQ(2, editor_starts);
    EXPECT_FALSE(details.Open_In_Regedit(nullptr));
}

TEST_F(Scan_Road, CountersFollowTheLanguage)
{
    Scan_Help_Files();
    const int found = page->Details().Problem_Count(325);
    CXTPReportRecord *row = page->Details().Category_Row(325);
    auto *counter = static_cast<CXTPReportRecordItemText *>(row->GetItem(2));
    language.Set_Language(AsLanguage_Manager::LANGUAGE_FRENCH);
    // The counter is the number, a blank and a word: string 23 for several problems, string 22 for
    // none. With 3 found it is "3 " and the French string 23.
    EXPECT_EQ(std::to_wstring(found) + L" " + language.Get_String(23, 2), counter->GetValue().GetString());
    // Category 321 was not part of the scan, so its counter shows how the text for 0 follows the
    // language.
    auto *empty = static_cast<CXTPReportRecordItemText *>(page->Details().Category_Row(321)->GetItem(2));
    EXPECT_EQ(std::wstring(L"0 ") + language.Get_String(22, 2), empty->GetValue().GetString());
    EXPECT_EQ(std::wstring(language.Get_String(325, 2)),
              static_cast<CXTPReportRecordItemText *>(row->GetItem(0))->GetValue().GetString());
    language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
}

TEST_F(Scan_Road, TheResultsPageShowsItsCountsWritesItsHistoryAndOpensItAgain)
{
    CDialogScanResults results(&language, engine.get());
    ASSERT_TRUE(results.Create(116, &host.host));
    // The progress page makes room, since both pages are children of the same host and would cover
    // each other.
    page->ShowWindow(SW_HIDE);
    results.MoveWindow(0, 0, 710, 345);
    results.ShowWindow(SW_SHOW);
    EXPECT_EQ(1, results.Get_View());
    for (int tab = 0; tab < 3; ++tab)
        EXPECT_TRUE(results.Tab(tab).Images_Loaded()) << tab;
    // Types 1, 12 and 11 add up to 2 + 1 + 4 = 7 in control 560. Type 4 gives 3 found in 584 and 2
    // removed in 586, and the total in 623 is 7 + 3 = 10.
    results.Set_Type_Count(1, 2);
    results.Set_Type_Count(12, 1);
    results.Set_Type_Count(11, 4);
    results.Set_Type_Count(4, 3);
    results.Add_Type_Removed(4, 2);
    EXPECT_EQ(std::wstring(L"7"), results.GetDlgItemText(560).GetString());
    EXPECT_EQ(std::wstring(L"3"), results.GetDlgItemText(584).GetString());
    EXPECT_EQ(std::wstring(L"2"), results.GetDlgItemText(586).GetString());
    EXPECT_EQ(std::wstring(L"10"), results.GetDlgItemText(623).GetString());
    EXPECT_TRUE(Save_Png(results.m_hWnd, Png(L"results_registry.png")));

    {
        // a full drive: nothing is listed, and the page's caller is told
        Full_Volume volume(0);
        EXPECT_FALSE(results.Save_History(0, false));
    }
    EXPECT_TRUE(results.Save_History(0, false));
    // Emptied on purpose: when 7 and 10 appear again further down, they can only have come from
    // the saved file.
    results.Clear_Counts();
    results.Show_Counts();
    EXPECT_EQ(std::wstring(L"0"), results.GetDlgItemText(623).GetString());
    results.Show_History();
    EXPECT_EQ(2, results.Get_View());
    // Exactly one report is listed, so the save refused on the full drive left no entry behind.
    ASSERT_EQ(1, results.History_List().GetItemCount());
    EXPECT_EQ(std::wstring(language.Get_String(32)), results.History_List().GetItemText(0, 2).GetString());
    // the styled list like every other: its header is the skinned 20-pixel strip
    HWND header = reinterpret_cast<HWND>(results.History_List().SendMessage(LVM_GETHEADER, 0, 0));
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(header, results.History_List().m_header.m_hWnd);
    RECT strip = {};
    ::GetWindowRect(header, &strip);
    EXPECT_EQ(20, strip.bottom - strip.top);
    EXPECT_TRUE(Save_Png(results.m_hWnd, Png(L"results_history.png")));
    // a second click on the tab keeps the list as it is
    results.History_List().DeleteAllItems();
    results.Show_History();
    // The rows were deleted by hand and did not come back, so choosing the view already shown does
    // not read the folder again.
    EXPECT_EQ(0, results.History_List().GetItemCount());
    // Leaving the history and coming back is what lists the files anew.
    results.Show_Current();
    results.Show_History();
    ASSERT_EQ(1, results.History_List().GetItemCount());
    // The index -1 stands for no row, and the history view must stay.
    results.Open_History_File(-1);
    EXPECT_EQ(2, results.Get_View());
    // Sets the tabs as a click on the history tab leaves them, because opening a report must move
    // the selection back to the first tab.
    results.Tab(1).Select();
    results.Tab(0).Deselect();
    results.Open_History_File(0);
    EXPECT_EQ(1, results.Get_View());
    EXPECT_EQ(CTabButtonEx::SELECTED, results.Tab(0).Get_State());
    EXPECT_EQ(CTabButtonEx::NORMAL, results.Tab(1).Get_State());
    EXPECT_EQ(std::wstring(L"7"), results.GetDlgItemText(560).GetString());
    EXPECT_EQ(std::wstring(L"10"), results.GetDlgItemText(623).GetString());

    // the same report cut on the disk is shown as damaged, with no figure
    {
        WIN32_FIND_DATAW found;
        const std::wstring folder = AReport_History::Folder_In(engine->Get_Data_Folder().c_str());
        // One report was saved, so the first match is the one to cut. The search handle is closed
        // at once; the name stays in the structure.
        HANDLE search = FindFirstFileW((folder + L"\\*.rhr").c_str(), &found);
        ASSERT_NE(INVALID_HANDLE_VALUE, search);
        FindClose(search);
        const std::wstring file = folder + L"\\" + found.cFileName;
        std::string bytes = TestPaths::Read_File(file);
        ASSERT_GT(bytes.size(), 40u);
        // Half of the file is kept, so the beginning still looks like a report and the damage
        // shows only further in.
        bytes.resize(bytes.size() / 2);
        ASSERT_TRUE(TestPaths::Write_File(file, bytes));
    }
    results.Show_History();
    results.Open_History_File(0);
    EXPECT_EQ(1, results.Get_View());
    EXPECT_EQ(std::wstring(language.Get_String(CDialogScanResults::History_Damaged_Text)),
              results.GetDlgItemText(753).GetString());
    // A damaged report shows dashes and neither zeros nor the figures of the report opened before,
    // which would look like a real result.
    EXPECT_EQ(std::wstring(L"-"), results.GetDlgItemText(560).GetString());
    EXPECT_EQ(std::wstring(L"-"), results.GetDlgItemText(623).GetString());

    results.File_Report().c0 = 12;
    results.File_Report().c1 = 4096;
    results.Show_File_Report();
    EXPECT_EQ(3, results.Get_View());
    EXPECT_EQ(std::wstring(L"12"), results.GetDlgItemText(664).GetString());
    // The 4096 set above appears as 4, that is 4096 / 1024.
    EXPECT_EQ(std::wstring(L"4"), results.GetDlgItemText(667).GetString());
    EXPECT_EQ(std::wstring(L"-"), results.GetDlgItemText(676).GetString());
    EXPECT_TRUE(Save_Png(results.m_hWnd, Png(L"results_drives.png")));
    // Escape must not hide this page either.
    results.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(results.IsWindowVisible());
    results.DestroyWindow();
}

// The typed-URLs row's header has a text of its own, in the user's language.
TEST_F(Scan_Road, TheResultsPagesTypedUrlsHeaderFollowsTheLanguage)
{
    CDialogScanResults results(&language, engine.get());
    ASSERT_TRUE(results.Create(116, &host.host));
    EXPECT_EQ(std::wstring(L"Ie url History"), results.GetDlgItemText(1009).GetString());
    struct Case {
        int language;
        const wchar_t *header;
    } cases[] = {
        {AsLanguage_Manager::LANGUAGE_FRENCH, L"Historique des URL d\u2019IE"},
        {AsLanguage_Manager::LANGUAGE_GERMAN, L"IE-URL-Verlauf"},
        {AsLanguage_Manager::LANGUAGE_ITALIAN, L"Cronologia URL di IE"},
        {AsLanguage_Manager::LANGUAGE_ENGLISH, L"Ie url History"},
    };
    // The last case returns to English, which checks the way back and leaves the language as the
    // fixture set it.
    for (const Case &c : cases) {
        language.Set_Language(c.language);
        EXPECT_EQ(std::wstring(c.header), results.GetDlgItemText(1009).GetString()) << c.language;
    }
    results.DestroyWindow();
}

TEST_F(Scan_Road, AJobOfAnotherPageLeavesTheResultsPagesRegistryCounts)
{
    CDialogScanResults results(&language, engine.get());
    ASSERT_TRUE(results.Create(116, &host.host));
    auto routed = host.route;
    // Hands each count to the results page before the fixture's own routing sees the message, so
    // both get the same figures.
    host.route = [&](UINT message, WPARAM wparam, LPARAM lparam, LRESULT &result) {
        switch (message) {
        case WM_ENGINE_TYPE_COUNT: results.Set_Type_Count(static_cast<int>(wparam), static_cast<unsigned>(lparam)); break;
        case WM_ENGINE_TYPE_REMOVED: results.Add_Type_Removed(static_cast<int>(wparam), static_cast<unsigned>(lparam)); break;
        case WM_ENGINE_TYPE_IGNORED: results.Add_Type_Ignored(static_cast<int>(wparam), static_cast<unsigned>(lparam)); break;
        case WM_ENGINE_CLEAR_RESULTS: results.Clear_Counts(); break;
        default: break;
        }
        return routed(message, wparam, lparam, result);
    };
    Scan_Help_Files();
    const unsigned found = results.Report().counts.found[AScan_Counts::Slot_Of(4)];
    ASSERT_GE(found, 3u);
    // the file cleaner's scan of typed addresses, then its repair of one planted value
    ASSERT_TRUE(engine->Start_Scan(SCAN_IE_URL_HISTORY, &Other_Page));
    ASSERT_TRUE(host.Wait_For_Job_End(120000));
    // The other page's scan sent its own counts and its request to clear, and the help files'
    // figure must have survived both.
    EXPECT_EQ(found, results.Report().counts.found[AScan_Counts::Slot_Of(4)]);
    EXPECT_EQ(std::to_wstring(found), results.GetDlgItemText(584).GetString());
    // A value no scan here produces: it shows whether the next scan of another page writes this
    // slot, which must then read 0.
    results.Report().counts.found[AScan_Counts::URL_SLOT] = 9;
    // one problem fewer: a count the other scan set would show it
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, Help.c_str(), Planted_Names[2]));
    ASSERT_TRUE(engine->Start_Scan(SCAN_HELP_FILES, &Other_Page));
    ASSERT_TRUE(host.Wait_For_Job_End(120000));
    EXPECT_EQ(found, results.Report().counts.found[AScan_Counts::Slot_Of(4)]) << "its own counts were not its to set";
    EXPECT_EQ(0u, results.Report().counts.found[AScan_Counts::URL_SLOT]) << "the drives report's slot follows every scan";
    EXPECT_EQ(0u, results.Report().counts.removed[AScan_Counts::Slot_Of(4)]);
    // the scan pages' own next scan clears and sets them again
    Scan_Help_Files();
    // One less than before, because the third planted value was deleted above. The page's own scan
    // may change the figure that the other page's scan had to leave.
    EXPECT_EQ(found - 1, results.Report().counts.found[AScan_Counts::Slot_Of(4)]);
    EXPECT_TRUE(Save_Png(results.m_hWnd, Png(L"results_after_other_jobs.png")));
    // The lambda refers to the local results page and to routed, so it must be replaced before
    // they go out of scope; the fixture still uses the route afterwards.
    host.route = routed;
    results.DestroyWindow();
}

TEST_F(Scan_Road, TheLinksOfTheFoundProblemsOpenTheDetailsAndGoBackToTheChoice)
{
    Scan_Help_Files();
    ASSERT_EQ(SCAN_PAGE_CUSTOM_DONE, page->Get_State());
    Click(1613);
    DialogViewScanDetails &details = page->Details();
    EXPECT_TRUE(details.IsWindowVisible());
    EXPECT_FALSE(host.host.IsWindowEnabled());
    // its own look: the background's size, the report's font, the close button's pictures
    RECT place = {};
    ::GetWindowRect(details.m_hWnd, &place);
    EXPECT_EQ(748, place.right - place.left);
    EXPECT_EQ(490, place.bottom - place.top);
    LOGFONTW face = {};
    ASSERT_NE(nullptr, details.Report().GetPaintManager()->GetTextFont()->m_hObject);
    details.Report().GetPaintManager()->GetTextFont()->GetLogFont(&face);
    EXPECT_EQ(std::wstring(L"Tahoma"), face.lfFaceName);
    // A positive height in a font's description is the height of the cell, not that of the letters
    // alone.
    EXPECT_EQ(14, face.lfHeight);
    EXPECT_EQ(FW_BOLD, face.lfWeight);
    EXPECT_EQ(PngButton::Face::Normal, details.Close_Button().Current_Face());
    details.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    TestMessages::Pump();
    {
        ControlHost::Picture picture(details.m_hWnd);
        const RECT icon = {15, 8, 31, 24}, band = {250, 15, 690, 16}, caption = {38, 9, 238, 24};
        // One pixel of the band gives its colour, and the checks below compare with it. Of the
        // icon's 256 pixels more than 40 must differ from it, so the icon was really drawn.
        const COLORREF band_colour = picture.At(300, 15);
        EXPECT_GT(16 * 16 - picture.Count(icon, band_colour), 40) << "the program's icon on the band";
        // The strip is 440 pixels wide and one high, so every pixel of it must have the same
        // colour.
        EXPECT_EQ(440, picture.Count(band, band_colour)) << "the band is the picture's";
        EXPECT_GT(picture.Count(caption, RGB(0xC8, 0xC8, 0xC8)), 20) << "the caption in its light grey";
        EXPECT_TRUE(picture.Save(L"scan_details_view.png"));
    }
    // a captionless window that is dragged by any point of it
    POINT inside = {400, 60};
    ::ClientToScreen(details.m_hWnd, &inside);
    // WM_NCHITTEST carries screen coordinates, hence the conversion above. The answer HTCAPTION
    // lets the system drag the window as if by its title bar.
    EXPECT_EQ(HTCAPTION, details.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)));
    // its close button hides it and gives the main window back
    HWND close = ::GetDlgItem(details.m_hWnd, 1653);
    ASSERT_NE(nullptr, close);
    ::SendMessageW(close, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::SendMessageW(close, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    TestMessages::Pump();
    EXPECT_FALSE(details.IsWindowVisible());
    // The main window must be enabled again by the close button too, or the user could not go on.
    EXPECT_TRUE(host.host.IsWindowEnabled());
    // The link back resets the page to idle and sends 1274 with 0.
    Click(1539);
    EXPECT_EQ(SCAN_PAGE_IDLE, page->Get_State());
    EXPECT_TRUE(Received(1274, 0));
}

namespace {
// What the user does to the boxes of two found rows, A and B, before Fix.
enum class Tick_Gesture { Click_Box, Press_Release_Outside, Press_Release_On_Other_Box, Space, Space_Twice };
// One gesture and the boxes it must leave behind. The test then repairs and compares the registry
// with the boxes as they are.
struct Tick_Case {
    const char *what;
    Tick_Gesture gesture;
    // the boxes as they must then be drawn
    bool a_ticked;
    bool b_ticked;
};

// Adds real mouse and key input at pixel positions to the scan tests, so the report's own handling
// of presses, releases and focus takes part, which calling Toggle_Ignore directly would leave out.
class Scan_Ticks : public Scan_Road, public testing::WithParamInterface<Tick_Case> {
protected:
    // a point of the row's box (in_box) or of its text, in the report's client area
    POINT Point_Of(CXTPReportRecordItem *item, bool in_box)
    {
        CXTPReportControl &report = page->Details().Report();
        CRect client;
        report.GetClientRect(&client);
        // Tries each line from the top at x = 40 until the control reports the wanted item. The
        // point returned lies 3 pixels below the first hit, inside the row, at x = 2 * 16 + 8 = 40
        // for the box or 200 for the text.
        for (int y = 0; y < client.bottom; ++y) {
            CXTPReportRow *row = nullptr;
            CXTPReportColumn *column = nullptr;
            CXTPReportRecordItem *hit = nullptr;
            if (report.HitTest(CPoint(40, y), &row, &column, &hit) && hit == item)
                // a found row is one level down the tree: its box follows two indents
                return POINT{in_box ? 2 * 16 + 8 : 200, y + 3};
        }
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded and
        // a dummy point is returned.
        ADD_FAILURE() << "the row is not shown";
        return POINT{0, 0};
    }
    void Mouse(UINT message, POINT point)
    {
        // The button counts as held only while it goes down; a release reports it as already up.
        page->Details().Report().SendMessage(message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                                             MAKELPARAM(point.x, point.y));
    }
    void Key(UINT key)
    {
        page->Details().Report().SendMessage(WM_KEYDOWN, key, 1);
        // For a released key Windows sets the two top bits of lparam, 30 for "was down" and 31 for
        // "is going up"; the 1 is the repeat count.
        page->Details().Report().SendMessage(WM_KEYUP, key, 1u | 0xC0000000u);
    }
};
}

TEST_P(Scan_Ticks, FixRepairsExactlyTheRowsWhoseBoxesAreDrawnTicked)
{
    const Tick_Case &tick = GetParam();
    Scan_Help_Files();
    ASSERT_EQ(SCAN_PAGE_CUSTOM_DONE, page->Get_State());
    DialogViewScanDetails &details = page->Details();
    details.ShowWindow(SW_SHOW);
    TestMessages::Pump();
    // the sandbox's own rows of the category are left alone, as a user may leave them
    CXTPReportRecord *category = details.Category_Row(325);
    for (int i = 0; i < category->GetChilds()->GetCount(); ++i) {
        CXTPReportRecordItem *item = category->GetChilds()->GetAt(i)->GetItem(0);
        auto *record = reinterpret_cast<AKey_Descr *>(item->GetItemData());
        if (record->name != Planted_Names[0] && record->name != Planted_Names[1]) {
            item->SetChecked(false);
            details.Toggle_Ignore(item);
        }
    }
    // Builds the report's rows again after the changes, before any of them is looked up by its
    // position.
    details.Report().Populate();
    TestMessages::Pump();
    CXTPReportRecordItem *a = Row_Of(Planted_Names[0]);
    CXTPReportRecordItem *b = Row_Of(Planted_Names[1]);
    ASSERT_TRUE(a && b);
    auto *record_a = reinterpret_cast<AKey_Descr *>(a->GetItemData());
    auto *record_b = reinterpret_cast<AKey_Descr *>(b->GetItemData());

    switch (tick.gesture) {
    case Tick_Gesture::Click_Box:
        Mouse(WM_LBUTTONDOWN, Point_Of(a, true));
        Mouse(WM_LBUTTONUP, Point_Of(a, true));
        break;
    case Tick_Gesture::Press_Release_Outside:
        Mouse(WM_LBUTTONDOWN, Point_Of(a, true));
        // A point left of and above the report, where a release must cancel the press: the box
        // stays as it was.
        Mouse(WM_LBUTTONUP, POINT{-20, -20});
        break;
    case Tick_Gesture::Press_Release_On_Other_Box:
        Mouse(WM_LBUTTONDOWN, Point_Of(a, true));
        // Pressed on one box and released on another, the gesture belongs to neither, so both must
        // stay ticked.
        Mouse(WM_LBUTTONUP, Point_Of(b, true));
        break;
    case Tick_Gesture::Space:
    case Tick_Gesture::Space_Twice:
        // a click on the row's text only gives it the focus
        Mouse(WM_LBUTTONDOWN, Point_Of(a, false));
        Mouse(WM_LBUTTONUP, Point_Of(a, false));
        // The click on the text must not change the box, or the Space that follows would be judged
        // from the wrong starting state.
        ASSERT_TRUE(a->IsChecked());
        Key(VK_SPACE);
        if (tick.gesture == Tick_Gesture::Space_Twice)
            Key(VK_SPACE);
        break;
    }
    TestMessages::Pump();
    EXPECT_EQ(tick.a_ticked, a->IsChecked()) << tick.what;
    EXPECT_EQ(tick.b_ticked, b->IsChecked()) << tick.what;
    // the ignore list follows the boxes
    EXPECT_EQ(!a->IsChecked(), engine->Is_Ignored(record_a)) << tick.what;
    // Ignored and unticked must go together for both rows, including the one the gesture did not
    // aim at.
    EXPECT_EQ(!b->IsChecked(), engine->Is_Ignored(record_b)) << tick.what;
    // Noted before the repair, because the rows go with their records and the two items must not
    // be read afterwards.
    const bool a_drawn = a->IsChecked(), b_drawn = b->IsChecked();
    details.ShowWindow(SW_HIDE);

    page->SendMessage(WM_COMMAND, MAKEWPARAM(363, BN_CLICKED), reinterpret_cast<LPARAM>(page->GetDlgItem(363)->m_hWnd));
    // B stays ticked in every case, so there is always at least one row to repair.
    ASSERT_EQ(SCAN_PAGE_REPAIRING, page->Get_State());
    ASSERT_TRUE(host.Wait_For_Job_End(120000));
    TestMessages::Pump();
    // A value must be gone exactly when its box was ticked; the third planted value, left alone
    // above, must remain in each case.
    EXPECT_EQ(!a_drawn, RegistryFixture::Value_Exists(HKEY_LOCAL_MACHINE, Help, Planted_Names[0])) << tick.what;
    EXPECT_EQ(!b_drawn, RegistryFixture::Value_Exists(HKEY_LOCAL_MACHINE, Help, Planted_Names[1])) << tick.what;
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_LOCAL_MACHINE, Help, Planted_Names[2]));
}

// Only the full click and the single Space clear A's box. A press released elsewhere and a double
// Space must end where they began.
INSTANTIATE_TEST_SUITE_P(
    Gestures, Scan_Ticks,
    testing::Values(Tick_Case{"a click on the box", Tick_Gesture::Click_Box, false, true},
                    Tick_Case{"a press released outside the report", Tick_Gesture::Press_Release_Outside, true, true},
                    Tick_Case{"a press released on another row's box", Tick_Gesture::Press_Release_On_Other_Box, true,
                              true},
                    Tick_Case{"Space on the focused row", Tick_Gesture::Space, false, true},
                    Tick_Case{"Space twice on the focused row", Tick_Gesture::Space_Twice, true, true}));

TEST_F(Scan_Road, FixNeverTicksABoxAgainFromTheIgnoreList)
{
    Scan_Help_Files();
    CXTPReportRecord *category = page->Details().Category_Row(325);
    for (int i = 0; i < category->GetChilds()->GetCount(); ++i) {
        CXTPReportRecordItem *item = category->GetChilds()->GetAt(i)->GetItem(0);
        auto *record = reinterpret_cast<AKey_Descr *>(item->GetItemData());
        // Only the second planted value stays ticked, so the first one's box is clear when its
        // entry is taken off the list below.
        if (record->name != Planted_Names[1]) {
            item->SetChecked(false);
            page->Details().Toggle_Ignore(item);
        }
    }
    // the entry taken off the list elsewhere (the settings page) while the box shows unticked
    CXTPReportRecordItem *a = Row_Of(Planted_Names[0]);
    auto *record_a = reinterpret_cast<AKey_Descr *>(a->GetItemData());
    engine->Remove_Ignored(record_a);
    // Taking the entry off the list does not touch the box, so list and box now disagree about
    // this row.
    ASSERT_FALSE(a->IsChecked());
    page->SendMessage(WM_COMMAND, MAKEWPARAM(363, BN_CLICKED), reinterpret_cast<LPARAM>(page->GetDlgItem(363)->m_hWnd));
    ASSERT_TRUE(host.Wait_For_Job_End(120000));
    TestMessages::Pump();
    // The first value survives although it is no longer ignored: the repair follows the box as
    // shown, not the list.
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_LOCAL_MACHINE, Help, Planted_Names[0]));
    EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_LOCAL_MACHINE, Help, Planted_Names[1]));
}

TEST_F(Scan_Road, TheCleanResultTellsHowManyRowsWereNoLongerAProblem)
{
    Scan_Help_Files();
    CXTPReportRecord *category = page->Details().Category_Row(325);
    for (int i = 0; i < category->GetChilds()->GetCount(); ++i) {
        CXTPReportRecordItem *item = category->GetChilds()->GetAt(i)->GetItem(0);
        auto *record = reinterpret_cast<AKey_Descr *>(item->GetItemData());
        // Two planted rows stay ticked; the first will turn out to be no problem any more, the
        // second will be repaired.
        if (record->name != Planted_Names[0] && record->name != Planted_Names[1]) {
            item->SetChecked(false);
            page->Details().Toggle_Ignore(item);
        }
    }
    // the help file comes back before the repair
    const std::wstring back = data + L"\\back.hlp";
    ASSERT_TRUE(TestPaths::Write_File(back, "help"));
    // The first value now names a file that exists. The size is in bytes and includes the closing
    // null: 10 characters would be 22 bytes.
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_LOCAL_MACHINE, Help.c_str(), Planted_Names[0], REG_SZ, back.c_str(),
                                             static_cast<DWORD>((back.size() + 1) * sizeof(wchar_t))));
    // ... and so does the one the scan saw, for the other row
    page->SendMessage(WM_COMMAND, MAKEWPARAM(363, BN_CLICKED), reinterpret_cast<LPARAM>(page->GetDlgItem(363)->m_hWnd));
    ASSERT_TRUE(host.Wait_For_Job_End(120000));
    TestMessages::Pump();
    // The kept row does not spoil the result, so the page still ends as clean.
    EXPECT_EQ(SCAN_PAGE_CLEAN, page->Get_State());
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_LOCAL_MACHINE, Help, Planted_Names[0]));
    EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_LOCAL_MACHINE, Help, Planted_Names[1]));
    // One ticked row was checked again at the repair, found in order and left in the registry.
    EXPECT_EQ(1, page->Kept_Count());
    CWnd *note = page->GetDlgItem(1700);
    ASSERT_NE(nullptr, note);
    EXPECT_TRUE(note->IsWindowVisible());
    wchar_t text[256] = {};
    ::GetWindowTextW(note->m_hWnd, text, 256);
    // The number follows the string directly, so any blank before it must be part of the string
    // itself.
    EXPECT_EQ(std::wstring(language.Get_String(1763)) + L"1", text);
    // it fits its place in every language
    for (int number : {1, 2, 3, 4}) {
        language.Set_Language(number);
        TestMessages::Pump();
        ::GetWindowTextW(note->m_hWnd, text, 256);
        EXPECT_EQ(std::wstring(language.Get_String(1763, number)) + L"1", text) << number;
        RECT place;
        note->GetClientRect(&place);
        HDC dc = ::GetDC(note->m_hWnd);
        // The note's own font is selected for the measuring, and the old one is put back before
        // the context is released.
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(note->SendMessage(WM_GETFONT, 0, 0)));
        SIZE size{};
        ::GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &size);
        ::SelectObject(dc, old);
        ::ReleaseDC(note->m_hWnd, dc);
        // Unlike the wrapped outcome texts, this note is measured as a single line, so its full
        // width must fit.
        EXPECT_LE(size.cx, place.right) << number;
        EXPECT_LE(size.cy, place.bottom) << number;
        // the settings link goes on with the advice's last line: the nearest ink left of it is
        // the sentence's last word, a blank away, whatever the language's length
        CRect link_place, advice_place;
        // Both places are needed in the page's own coordinates, because the picture taken below is
        // read in them.
        page->GetDlgItem(1648)->GetWindowRect(&link_place);
        page->GetDlgItem(536)->GetWindowRect(&advice_place);
        page->ScreenToClient(&link_place);
        page->ScreenToClient(&advice_place);
        // The language has just changed, so the page is painted again before its picture is read.
        page->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        WindowPicture picture(page->m_hWnd, true);
        int ink = -1;
        // Goes left from the link column by column and stops at the first one with a dark pixel,
        // which is the right edge of the sentence's last word. If the advice's left edge is
        // reached first, ink stays -1.
        for (int x = link_place.left - 1; x >= advice_place.left && ink < 0; --x)
            for (int y = link_place.top; y < link_place.bottom && ink < 0; ++y) {
                const COLORREF pixel = picture.At(x, y);
                if (pixel != CLR_INVALID && GetRValue(pixel) < 0x90 && GetGValue(pixel) < 0x90 &&
                    GetBValue(pixel) < 0x90)
                    ink = x;
            }
        ASSERT_GE(ink, 0) << number << ": no sentence beside the link";
        // one blank apart, as a user reads the sentence on (with the last letter's lighter edge)
        HDC advice_dc = ::GetDC(page->GetDlgItem(536)->m_hWnd);
        HGDIOBJ advice_old = ::SelectObject(
            advice_dc, reinterpret_cast<HGDIOBJ>(page->GetDlgItem(536)->SendMessage(WM_GETFONT, 0, 0)));
        // The width of one blank in the advice's own font, since the link continues that text.
        SIZE blank{};
        ::GetTextExtentPoint32W(advice_dc, L" ", 1, &blank);
        ::SelectObject(advice_dc, advice_old);
        ::ReleaseDC(page->GetDlgItem(536)->m_hWnd, advice_dc);
        // With the link at 300 and a blank of 3 pixels, the last ink must be at 295 or further
        // right. The 2 extra pixels allow for an edge too light to count as ink.
        EXPECT_LE(link_place.left - ink, blank.cx + 2) << number << ": a gap before the link";
        EXPECT_TRUE(Save_Png(page->m_hWnd, Png((L"scan_clean_link_" + std::to_wstring(number) + L".png").c_str())));
    }
    // Language 1 is set again so that the last picture is taken with the texts the test began
    // with.
    language.Set_Language(1);
    TestMessages::Pump();
    EXPECT_TRUE(Save_Png(page->m_hWnd, Png(L"scan_progress_clean_kept.png")));
}
