// The file cleaner page under Xvfb: its points, views, clicks, tips and language; the
// editing of its lists; a whole scan of planted junk and a cookie, the clean of the ticked
// rows and the report with its history file; the failures that must leave it usable; and
// a picture of each view.

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <wininet.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AReport_History.h"
#include "AsCore.h"
#include "AsLanguage_Manager.h"
#include "Test_Language.h"
#include "CCleanerLists.h"
#include "CFileScannerDialog.h"
#include "CLabel.h"
#include "ControlHost.h"
#include "CListDigests.h"
#include "CListFile.h"
#include "Error_Text.h"
#include "FileCleanerLocations.h"
#include "Full_Volume.h"
#include "IECacheEnumerator.h"
#include "Job_Folder.h"
#include "Stand_In_Protected_Folder.h"
#include "Page_Host.h"
#include "Recorded_Lists.h"
#include "TestPaths.h"
#include "filecleaner_ids.h"

namespace {

class Test_Page : public CFileScannerDialog {
public:
    using CFileScannerDialog::CFileScannerDialog;
    using CFileScannerDialog::PreTranslateMessage;

    struct Shown {
        std::wstring text;
    };
    std::vector<Shown> Messages()
    {
        std::lock_guard<std::mutex> guard(lock);
        return messages;
    }
    std::list<DriveInfo> drives_to_give;
    bool confirm = true;
    std::wstring extension, description, file, folder;

protected:
    int Show_Message(const std::wstring &text, UINT, bool) override
    {
        std::lock_guard<std::mutex> guard(lock);
        messages.push_back({text});
        return IDOK;
    }
    bool Confirm(const wchar_t *) override { return confirm; }
    bool Ask_Extension(std::wstring &typed, std::wstring &typed_description) override
    {
        typed = extension;
        typed_description = description;
        return !extension.empty();
    }
    std::wstring Choose_File() override { return file; }
    std::wstring Choose_Folder() override { return folder; }
    std::list<DriveInfo> Read_Drives() override { return drives_to_give; }

private:
    std::mutex lock;
    std::vector<Shown> messages;
};

// a picture of the window as it stands, without handling the messages that wait
bool Snapshot(HWND window, const std::wstring &path)
{
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return TestPictures::Save_Client(window, path);
}

std::wstring Slashed(std::wstring path)
{
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return path;
}

class File_Cleaner_Page : public testing::Test {
protected:
    void SetUp() override
    {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&controls);
        Forget_List_Files();
        scratch = TestPaths::Make_Scratch_Folder(L"hk_file_cleaner_page");
        engine.reset(new AsCore(&language));
        engine->Set_App_Data_Folder(scratch.c_str());
        engine->Set_Window(host.window);
        // one fixed "drive": a planted tree, so no scan ever reaches the prefix's own files;
        // in the user's AppData\Local\Temp, where its temporary folder may be scanned
        tree = std::make_unique<Job_Folder>(L"hk_file_cleaner_page_tree");
        root = tree->root;
        std::filesystem::create_directories(root / L"drive");
        DriveInfo drive;
        drive.Root = (root / L"drive").wstring() + L"\\";
        drive.DriveType = DRIVE_FIXED;
        drive.VolumeError = 0;
        DriveInfo network = drive;
        network.Root = L"Q:\\";
        network.DriveType = DRIVE_REMOTE;
        page = std::make_unique<Test_Page>(&language, engine.get(), nullptr);
        page->drives_to_give = {drive, network};
        ASSERT_TRUE(page->Create(IDD_FILE_CLEANER, &host.host));
        page->MoveWindow(0, 0, 710, 345);
        page->ShowWindow(SW_SHOW);
        TestMessages::Pump();
    }
    void TearDown() override
    {
        if (page && page->m_hWnd)
            page->DestroyWindow();
        page.reset();
        engine.reset();
        language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
        Forget_List_Files();
        tree.reset();
        TestPaths::Remove_Tree(scratch);
    }
    // the list files with the digests the page's saves recorded, and the copies kept aside
    static void Forget_List_Files()
    {
        for (int type : {CCleanerLists::LIST_FILE_MASKS, CCleanerLists::LIST_FILE_EXCLUSIONS,
                         CCleanerLists::LIST_FILE_RESULTS}) {
            const std::wstring file = CCleanerLists::Get_List_File_Path(type);
            DeleteFileW(file.c_str());
            DeleteFileW(CListFile::Unrecorded_Path(file).c_str());
            CListDigests::Forget(file);
        }
    }
    void Press(int id)
    {
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                          reinterpret_cast<LPARAM>(page->GetDlgItem(id)->m_hWnd));
        TestMessages::Pump();
    }
    void Click(CListCtrlStyled &list, int row, int x)
    {
        NMITEMACTIVATE click{};
        click.hdr.hwndFrom = list.m_hWnd;
        click.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(list.m_hWnd));
        click.hdr.code = NM_CLICK;
        click.iItem = row;
        click.ptAction = {x, 8};
        page->SendMessage(WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
    }
    static int Image_Of(CListCtrlStyled &list, int row)
    {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        list.CListCtrl::GetItem(&item);
        return item.iImage;
    }
    bool Visible(int id) { return page->GetDlgItem(id)->IsWindowVisible() != FALSE; }
    bool Wait(const std::function<bool()> &ready, DWORD bound_ms = 120000)
    {
        DWORD start = GetTickCount();
        while (!ready() && GetTickCount() - start < bound_ms) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            TestMessages::Pump();
        }
        TestMessages::Pump();
        return ready();
    }
    void Picture(const wchar_t *name)
    {
        page->Invalidate(TRUE);
        TestMessages::Pump();
        EXPECT_TRUE(Save_Png(page->m_hWnd, TestPaths::Executable_Folder() + L"\\" + name)) << name;
    }
    // a column as the list-view shows it, which must be what the page's rows hold
    static std::vector<std::wstring> Shown_Column(CListCtrlStyled &list, int column)
    {
        std::vector<std::wstring> texts;
        for (int row = 0; row < list.GetItemCount(); ++row)
            texts.push_back(list.GetItemText(row, column).GetString());
        return texts;
    }
    void Expect_Shown_As_Held(const char *when)
    {
        for (int column : {0, 1}) {
            EXPECT_EQ(Shown_Column(page->Masks_List(), column), page->Masks().Column(column)) << when;
            EXPECT_EQ(Shown_Column(page->Exclusions_List(), column), page->Exclusions().Column(column)) << when;
            EXPECT_EQ(Shown_Column(page->Results_List(), column), page->Results().Column(column)) << when;
        }
    }
    // a new page, as at a start, in the language given, with the one drive
    void Start_Page(int number, const DriveInfo &drive)
    {
        if (page && page->m_hWnd)
            page->DestroyWindow();
        page.reset();
        language.Set_Language(number);
        page = std::make_unique<Test_Page>(&language, engine.get(), nullptr);
        page->drives_to_give = {drive};
        ASSERT_TRUE(page->Create(IDD_FILE_CLEANER, &host.host));
    }
    // the same while another program holds the file open without sharing, let go right after
    void Start_Page_Holding(const std::wstring &file, int number, const DriveInfo &drive)
    {
        HANDLE other = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        Start_Page(number, drive);
        CloseHandle(other);
    }
    int Row_Of(CListCtrlStyled &list, const std::wstring &text)
    {
        for (int row = 0; row < list.GetItemCount(); ++row)
            if (std::wstring(list.GetItemText(row, 0).GetString()) == text)
                return row;
        return -1;
    }
    // the final view's face as the screen shows it: how many of its pixels are the done
    // face's green and how many a warning's amber
    std::pair<int, int> Cleaned_Face()
    {
        RECT place;
        ::GetWindowRect(::GetDlgItem(page->m_hWnd, IDC_FC_CLEAN_PICTURE), &place);
        ::MapWindowPoints(nullptr, page->m_hWnd, reinterpret_cast<POINT *>(&place), 2);
        ::RedrawWindow(page->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ControlHost::Picture picture(page->m_hWnd);
        int green = 0, amber = 0;
        for (int y = place.top; y < place.bottom; ++y)
            for (int x = place.left; x < place.right; ++x) {
                const COLORREF pixel = picture.At(x, y);
                const int r = GetRValue(pixel), g = GetGValue(pixel), b = GetBValue(pixel);
                green += g > 110 && r < 60 && b < 110;
                amber += r > 200 && g > 130 && g < 200 && b < 80;
            }
        return {green, amber};
    }
    std::size_t History_Files()
    {
        std::error_code error;
        std::size_t count = 0;
        for (const auto &entry : std::filesystem::directory_iterator(
                 AReport_History::Folder_In(engine->Get_Data_Folder().c_str()), error))
            count += entry.path().extension() == L".dhr";
        return count;
    }
    // a scan of the planted drive alone, without the temporary files and the Internet cache:
    // whether its results view came
    bool Scan_Planted_Drive()
    {
        page->Scan_Job().Set_Fixed_Tasks({}, {});
        Click(page->Points_List(), 0, 8); // no temporary files
        Click(page->Points_List(), 1, 8); // no Internet cache
        Press(IDC_FC_SCAN_NOW);
        return Wait([&] { return page->Get_View() == VIEW_RESULTS; });
    }
    std::wstring Plant(const std::wstring &relative, std::size_t bytes = 10)
    {
        return Job_Folder::Plant_In(root, relative, bytes);
    }
    // the main window's routing of the page's own registry jobs: the scan's records and end,
    // and the clean's removed records and end
    void Route_Registry_Part()
    {
        Test_Page *shown = page.get();
        AsCore *core = engine.get();
        host.route = [shown, core](UINT message, WPARAM wparam, LPARAM lparam, LRESULT &result) {
            result = 0;
            if (core->Get_Job_Owner() != shown)
                return false;
            if (message == WM_ENGINE_ITEMS_FOUND) {
                std::vector<AsCore::Found_Item> found;
                core->Take_Found(found);
                for (const AsCore::Found_Item &item : found) {
                    if (item.record->Get_Descr_Type() == 14)
                        shown->Add_Registry_Item(item.record);
                }
                return true;
            }
            if (message == WM_ENGINE_ITEM_REMOVED) {
                shown->Registry_Item_Removed();
                return true;
            }
            const bool aborted = message == WM_ENGINE_JOB_ABORTED;
            if ((message == WM_ENGINE_JOB_DONE || aborted) && wparam == ENGINE_OP_SCAN) {
                shown->Set_Image_State(IDC_FC_IMAGE_URLS, shown->Get_Registry_Item_Found() ? 4 : 2);
                shown->On_Scan_Done();
                return true;
            }
            if ((message == WM_ENGINE_JOB_DONE || aborted) && wparam == ENGINE_OP_CLEAN) {
                shown->On_Registry_Clean_End(lparam, aborted);
                return true;
            }
            return false;
        };
    }

    Test_Language language{AsLanguage_Manager::LANGUAGE_ENGLISH};
    Page_Host host;
    std::wstring scratch;
    std::unique_ptr<Job_Folder> tree;
    std::filesystem::path root;
    // the access lists as Windows keeps them, for the test of a refused folder alone
    Stand_In_Protected_Folder folders;
    std::unique_ptr<AsCore> engine;
    std::unique_ptr<Test_Page> page;
    // list files planted as the program's own saves
    Recorded_Lists recorded;
};

} // namespace

TEST_F(File_Cleaner_Page, ThePointsAreTheFixedLocationsAndTheUsableFixedDrives)
{
    CListCtrlStyled &points = page->Points_List();
    ASSERT_EQ(points.GetItemCount(), 5) << "the remote drive is no point";
    const struct {
        const wchar_t *name;
        bool ticked;
        unsigned location;
    } rows[] = {{L"Temp", true, LOCATION_TEMP},
                {L"Internet Temp", true, LOCATION_INTERNET_CACHE},
                {L"Cookies", false, LOCATION_COOKIES},
                {L"IE URL History", false, LOCATION_URL_HISTORY},
                {nullptr, true, LOCATION_DRIVE}};
    for (int row = 0; row < 5; ++row) {
        if (rows[row].name)
            EXPECT_EQ(std::wstring(points.GetItemText(row, 0).GetString()), rows[row].name);
        EXPECT_EQ(points.GetCheck(row), rows[row].ticked) << row;
        EXPECT_EQ(Image_Of(points, row), rows[row].ticked ? 0 : 1) << row;
        EXPECT_EQ(points.GetItemData(row), rows[row].location) << row;
    }
    EXPECT_EQ(std::wstring(points.GetItemText(4, 0).GetString()), (root / L"drive").wstring() + L"\\");
    EXPECT_EQ(std::wstring(points.GetItemText(4, 1).GetString()), L"Hard Drives");
    Picture(L"file_cleaner_1_setup.png");
}

TEST_F(File_Cleaner_Page, ClicksToggleOnlyNearTheBoxAndNeverBelowTheLastRow)
{
    CListCtrlStyled &points = page->Points_List();
    Click(points, 2, 40);
    EXPECT_FALSE(points.GetCheck(2)) << "a click on the text";
    Click(points, 2, 8);
    EXPECT_TRUE(points.GetCheck(2));
    EXPECT_EQ(Image_Of(points, 2), 0);
    Click(points, -1, 8);
    for (int row = 0; row < points.GetItemCount(); ++row)
        EXPECT_EQ(points.GetCheck(row), row != 3) << row;
    // a language change sets the start ticks again and keeps the results' second caption
    language.Set_Language(AsLanguage_Manager::LANGUAGE_FRENCH);
    language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    EXPECT_FALSE(points.GetCheck(2));
    LVCOLUMNW column{};
    wchar_t caption[64] = {};
    column.mask = LVCF_TEXT;
    column.pszText = caption;
    column.cchTextMax = 64;
    page->Results_List().GetColumn(1, &column);
    EXPECT_EQ(std::wstring(caption), language.Get_String(72));
}

// The masks' Add button, whose id has another text, is named in the user's language.
TEST_F(File_Cleaner_Page, TheAddButtonFollowsTheLanguage)
{
    struct Case {
        int language;
        const wchar_t *text;
    } cases[] = {
        {AsLanguage_Manager::LANGUAGE_FRENCH, L"Ajouter"},
        {AsLanguage_Manager::LANGUAGE_GERMAN, L"Hinzuf\u00FCgen"},
        {AsLanguage_Manager::LANGUAGE_ITALIAN, L"Aggiungi"},
        {AsLanguage_Manager::LANGUAGE_ENGLISH, L"Add"},
    };
    for (const Case &c : cases) {
        language.Set_Language(c.language);
        EXPECT_EQ(std::wstring(page->GetDlgItemText(IDC_FC_ADD_MASK).GetString()), c.text) << c.language;
        // and it fits the button in the button's font
        HWND button = ::GetDlgItem(page->m_hWnd, IDC_FC_ADD_MASK);
        RECT client = {}, needed = {};
        ::GetClientRect(button, &client);
        HDC dc = ::GetDC(button);
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(button, WM_GETFONT, 0, 0)));
        ::DrawTextW(dc, c.text, -1, &needed, DT_SINGLELINE | DT_CALCRECT);
        ::SelectObject(dc, old);
        ::ReleaseDC(button, dc);
        EXPECT_LT(needed.right, client.right - 8) << c.language;
    }
}

TEST_F(File_Cleaner_Page, EachViewShowsItsControlsAndTheTipsFollowTheButtons)
{
    struct View {
        int tab;
        std::vector<int> shown, hidden;
        const wchar_t *picture;
    } views[] = {
        {IDC_FC_TAB_MASKS, {1352, 1356, 1379}, {1348, 1353, 421, 462, 464, 1355, 1380}, L"file_cleaner_2_masks.png"},
        {IDC_FC_TAB_EXCLUSIONS, {1353, 462, 464, 1356, 1380}, {1348, 1352, 421, 1355, 1379}, L"file_cleaner_3_exclusions.png"},
        {IDC_FC_TAB_DRIVES, {1348, 421}, {1352, 1353, 1355, 1356, 462, 464}, nullptr},
    };
    for (const View &view : views) {
        Press(view.tab);
        for (int id : view.shown)
            EXPECT_TRUE(Visible(id)) << view.tab << " " << id;
        for (int id : view.hidden)
            EXPECT_FALSE(Visible(id)) << view.tab << " " << id;
        if (view.picture)
            Picture(view.picture);
        if (view.tab != IDC_FC_TAB_EXCLUSIONS)
            continue;
        struct Tip {
            int button;
            std::wstring text;
        } tips[] = {{462, language.Get_String(75)}, {464, language.Get_String(76)}, {1356, L""}};
        for (const Tip &tip : tips) {
            MSG move{};
            move.hwnd = page->GetDlgItem(tip.button)->m_hWnd;
            move.message = WM_MOUSEMOVE;
            move.lParam = MAKELPARAM(5, 5);
            page->PreTranslateMessage(&move);
            EXPECT_EQ(std::wstring(page->Tip().GetText().GetString()), tip.text) << tip.button;
        }
    }
}

TEST_F(File_Cleaner_Page, TheSetupShownFromOutsideSelectsItsTabAndTheMaskColumnsFillTheList)
{
    auto tab = [&](int id) { return dynamic_cast<CTabButtonEx *>(page->GetDlgItem(id)); };
    ASSERT_NE(nullptr, tab(IDC_FC_TAB_DRIVES));
    EXPECT_EQ(CTabButtonEx::SELECTED, tab(IDC_FC_TAB_DRIVES)->Get_State());
    CListCtrlStyled &masks = page->Masks_List();
    auto fits = [&](const char *when) {
        CRect client;
        masks.GetClientRect(&client);
        EXPECT_FALSE(masks.GetStyle() & WS_HSCROLL) << when;
        EXPECT_EQ(client.Width(), masks.GetColumnWidth(0) + masks.GetColumnWidth(1)) << when;
    };
    const struct {
        int id;
        int view;
    } tabs[] = {{IDC_FC_TAB_MASKS, 2}, {IDC_FC_TAB_EXCLUSIONS, 3}};
    for (const auto &one : tabs) {
        // pressed as the mouse presses it, then the main window shows the page again
        HWND pressed = tab(one.id)->m_hWnd;
        ::SendMessageW(pressed, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        ::SendMessageW(pressed, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        TestMessages::Pump();
        ASSERT_EQ(one.view, page->Get_View());
        EXPECT_EQ(CTabButtonEx::SELECTED, tab(one.id)->Get_State());
        if (one.id == IDC_FC_TAB_MASKS) {
            fits("at the start");
            // enough rows for a vertical scroll bar, which narrows the list's client area
            for (int i = 0; i < 12; ++i) {
                page->extension = L"*.x" + std::to_wstring(i);
                page->description = L"Mine";
                Press(IDC_FC_ADD_MASK);
            }
            EXPECT_TRUE(masks.GetStyle() & WS_VSCROLL);
            fits("with a vertical scroll bar");
            Picture(L"file_cleaner_2_masks_fitted.png");
            for (int row = 0; row < masks.GetItemCount(); ++row)
                masks.SetItemState(row, row < 12 ? LVIS_SELECTED : 0, LVIS_SELECTED);
            Press(IDC_FC_REMOVE);
            fits("after a removal");
        }
        page->Show_Scan_Setup();
        EXPECT_EQ(1, page->Get_View());
        EXPECT_EQ(CTabButtonEx::SELECTED, tab(IDC_FC_TAB_DRIVES)->Get_State()) << one.id;
        EXPECT_EQ(CTabButtonEx::NORMAL, tab(IDC_FC_TAB_MASKS)->Get_State()) << one.id;
        EXPECT_EQ(CTabButtonEx::NORMAL, tab(IDC_FC_TAB_EXCLUSIONS)->Get_State()) << one.id;
    }
    Picture(L"file_cleaner_1_setup_again.png");
}

TEST_F(File_Cleaner_Page, TheListsAreEditedByTheirRulesAndSaved)
{
    CListCtrlStyled &masks = page->Masks_List();
    ASSERT_EQ(masks.GetItemCount(), 13);
    Press(IDC_FC_TAB_MASKS);
    const std::wstring mask_file = CCleanerLists::Get_List_File_Path(CCleanerLists::LIST_FILE_MASKS);
    page->extension = L"*.t";
    Press(IDC_FC_ADD_MASK);
    EXPECT_EQ(masks.GetItemCount(), 13) << "the beginning of *.tmp";
    EXPECT_FALSE(TestPaths::Exists(mask_file));
    page->extension = L"*.TMPX";
    page->description = L"Mine";
    Press(IDC_FC_ADD_MASK);
    ASSERT_EQ(masks.GetItemCount(), 14);
    EXPECT_EQ(std::wstring(masks.GetItemText(0, 0).GetString()), L"*.TMPX");
    EXPECT_TRUE(TestPaths::Exists(mask_file));

    Press(IDC_FC_REMOVE);
    ASSERT_EQ(page->Messages().size(), 1u);
    EXPECT_EQ(page->Messages()[0].text, language.Get_String(10));
    for (int row = 0; row < masks.GetItemCount(); ++row)
        masks.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    Press(IDC_FC_REMOVE);
    EXPECT_EQ(masks.GetItemCount(), 1);
    ASSERT_EQ(page->Messages().size(), 2u);
    EXPECT_EQ(page->Messages()[1].text, language.Get_String(55));
    Press(IDC_FC_DEFAULT_MASKS);
    EXPECT_EQ(masks.GetItemCount(), 13);

    CListCtrlStyled &exclusions = page->Exclusions_List();
    Press(IDC_FC_TAB_EXCLUSIONS);
    const int rows = exclusions.GetItemCount();
    std::wstring windows = exclusions.GetItemText(0, 0).GetString();
    std::wstring upper = windows;
    CharUpperBuffW(&upper[0], static_cast<DWORD>(upper.size()));
    page->file = upper;
    Press(IDC_FC_ADD_FILE);
    EXPECT_EQ(exclusions.GetItemCount(), rows) << "the same path in other letters";
    page->file = Plant(L"keep.txt");
    Press(IDC_FC_ADD_FILE);
    ASSERT_EQ(exclusions.GetItemCount(), rows + 1);
    EXPECT_EQ(std::wstring(exclusions.GetItemText(rows, 1).GetString()), L"File");
    page->folder = (root / L"folder").wstring();
    Press(IDC_FC_ADD_FOLDER);
    ASSERT_EQ(exclusions.GetItemCount(), rows + 2);
    EXPECT_EQ(std::wstring(exclusions.GetItemText(rows + 1, 1).GetString()), L"Folder");

    exclusions.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    Press(IDC_FC_REMOVE);
    EXPECT_EQ(exclusions.GetItemCount(), rows + 2) << "the Windows folder stays";
    EXPECT_EQ(page->Messages().back().text, language.Get_String(56));
    exclusions.SetItemState(0, 0, LVIS_SELECTED);
    exclusions.SetItemState(rows + 1, LVIS_SELECTED, LVIS_SELECTED);
    Press(IDC_FC_REMOVE);
    EXPECT_EQ(exclusions.GetItemCount(), rows + 1);
    EXPECT_EQ(Row_Of(exclusions, page->folder), -1);
    Expect_Shown_As_Held("after the edits");

    // kept in their files: a new page shows them
    page->DestroyWindow();
    page = std::make_unique<Test_Page>(&language, engine.get(), nullptr);
    ASSERT_TRUE(page->Create(IDD_FILE_CLEANER, &host.host));
    EXPECT_EQ(page->Exclusions_List().GetItemCount(), rows + 1);
    EXPECT_NE(Row_Of(page->Exclusions_List(), (root / L"keep.txt").wstring()), -1);
    EXPECT_EQ(page->Masks_List().GetItemCount(), 13);
    Expect_Shown_As_Held("from the files");
}

TEST_F(File_Cleaner_Page, AMaskThatMatchesNearlyEveryFileIsRefusedWithAMessage)
{
    CListCtrlStyled &masks = page->Masks_List();
    Press(IDC_FC_TAB_MASKS);
    const std::size_t shown = page->Messages().size();
    const wchar_t *broad[] = {L"*", L"*.*", L"?*", L"*.?", L"?"};
    for (const wchar_t *mask : broad) {
        page->extension = mask;
        Press(IDC_FC_ADD_MASK);
        EXPECT_EQ(masks.GetItemCount(), 13) << mask;
    }
    const std::vector<Test_Page::Shown> messages = page->Messages();
    ASSERT_EQ(messages.size(), shown + std::size(broad));
    for (std::size_t i = 0; i < std::size(broad); ++i)
        EXPECT_NE(messages[shown + i].text.find(L"would match nearly every file"), std::wstring::npos) << broad[i];
    // in the user's language
    language.Set_Language(AsLanguage_Manager::LANGUAGE_FRENCH);
    page->extension = L"*.*";
    Press(IDC_FC_ADD_MASK);
    const std::wstring french = AsLanguage_Manager::Filled(language.Get_String(1831), {L"*.*"});
    language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    ASSERT_EQ(page->Messages().size(), shown + std::size(broad) + 1);
    EXPECT_EQ(french, page->Messages().back().text);
    EXPECT_EQ(page->Messages().back().text.find(L"would match"), std::wstring::npos) << "English";
    page->extension = L"?.x";
    Press(IDC_FC_ADD_MASK);
    EXPECT_EQ(masks.GetItemCount(), 14);
}

TEST_F(File_Cleaner_Page, AWholeScanListsTheJunkAndTheCleanRemovesOnlyTheTickedRows)
{
    const std::wstring drive_log = Plant(L"drive\\a.log", 300);
    const std::wstring drive_tmp = Plant(L"drive\\sub\\d.tmp", 1500);
    const std::wstring excluded = Plant(L"drive\\keep\\b.log");
    const std::wstring other = Plant(L"drive\\c.txt");
    const std::wstring temp_any = Plant(L"temp\\x.anything", 20);
    const std::wstring temp_unticked = Plant(L"temp\\y.dat");
    ASSERT_TRUE(InternetSetCookieW(L"http://page.example.test/fc/", nullptr,
                                   L"k=v; expires=Sat, 01-Jan-2050 00:00:00 GMT"));
    page->Scan_Job().Set_Fixed_Tasks({(root / L"temp").wstring()}, {});
    page->folder = (root / L"drive\\keep").wstring();
    Press(IDC_FC_TAB_EXCLUSIONS);
    Press(IDC_FC_ADD_FOLDER);
    Press(IDC_FC_TAB_DRIVES);
    CListCtrlStyled &points = page->Points_List();
    Click(points, 1, 8); // no Internet cache
    Click(points, 2, 8); // the cookies
    const std::size_t histories = History_Files();

    // looked at before the page reads the scan's end from its queue
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FC_SCAN_NOW, BN_CLICKED),
                      reinterpret_cast<LPARAM>(page->GetDlgItem(IDC_FC_SCAN_NOW)->m_hWnd));
    EXPECT_FALSE(page->GetDlgItem(IDC_FC_SCAN_NOW)->IsWindowEnabled()) << "while the scan runs";
    EXPECT_FALSE(points.IsWindowEnabled());
    ASSERT_TRUE(Wait([&] { return page->Get_View() == VIEW_RESULTS; }));
    EXPECT_TRUE(page->GetDlgItem(IDC_FC_SCAN_NOW)->IsWindowEnabled());
    EXPECT_TRUE(page->Messages().empty());
    Picture(L"file_cleaner_5_results.png");

    CListCtrlStyled &results = page->Results_List();
    const struct {
        std::wstring path, size;
    } files[] = {{drive_log, L"300 b"}, {drive_tmp, L"1 KB"}, {temp_any, L"20 b"}, {temp_unticked, L"10 b"}};
    for (const auto &file : files) {
        const int row = Row_Of(results, Slashed(file.path));
        ASSERT_GE(row, 0) << Slashed(file.path);
        EXPECT_EQ(std::wstring(results.GetItemText(row, 1).GetString()), file.size);
        EXPECT_TRUE(results.GetCheck(row));
    }
    EXPECT_EQ(Row_Of(results, Slashed(excluded)), -1);
    EXPECT_EQ(Row_Of(results, Slashed(other)), -1);
    const int cookie = Row_Of(results, L"page.example.test/fc");
    ASSERT_GE(cookie, 0);
    EXPECT_EQ(page->Get_Found_Count(), results.GetItemCount());
    EXPECT_EQ(host.Count(1546), 1u);
    EXPECT_TRUE(TestPaths::Exists(CCleanerLists::Get_List_File_Path(CCleanerLists::LIST_FILE_RESULTS)));
    Expect_Shown_As_Held("with the results");
    // the results' file holds the rows as the list shows them
    std::list<std::wstring> stored_paths, stored_sizes;
    ASSERT_EQ(CListFile::Load(CCleanerLists::Get_List_File_Path(CCleanerLists::LIST_FILE_RESULTS), stored_paths,
                              stored_sizes),
              CListFile::Loaded::Whole);
    EXPECT_EQ(std::vector<std::wstring>(stored_paths.begin(), stored_paths.end()), Shown_Column(results, 0));
    EXPECT_EQ(std::vector<std::wstring>(stored_sizes.begin(), stored_sizes.end()), Shown_Column(results, 1));

    // only our own cookie and not the unticked file
    Click(results, Row_Of(results, Slashed(temp_unticked)), 8);
    for (int row = 0; row < results.GetItemCount(); ++row)
        if (row != cookie && std::wstring(results.GetItemText(row, 1).GetString()).empty())
            Click(results, row, 8);
    HANDLE held = CreateFileW(drive_tmp.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // the cleaning view stands until the page reads the removers' end from its queue
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FC_CLEAN, BN_CLICKED),
                      reinterpret_cast<LPARAM>(page->GetDlgItem(IDC_FC_CLEAN)->m_hWnd));
    EXPECT_EQ(page->Get_View(), VIEW_CLEANING);
    EXPECT_TRUE(Visible(IDC_FC_STOP_CLEAN));
    EXPECT_TRUE(Snapshot(page->m_hWnd, TestPaths::Executable_Folder() + L"\\file_cleaner_6_cleaning.png"));
    // an exit chosen meanwhile is told on the line the scan's folder took, and taken back
    page->Tell_Exit_After_Job(L"closes once the clean has ended");
    EXPECT_TRUE(Visible(IDC_FC_CURRENT_FOLDER));
    EXPECT_EQ(L"closes once the clean has ended", std::wstring(page->GetDlgItemText(IDC_FC_CURRENT_FOLDER).GetString()));
    page->Tell_Exit_After_Job(L"");
    EXPECT_FALSE(Visible(IDC_FC_CURRENT_FOLDER));
    const bool cleaned = Wait([&] { return page->Get_View() == VIEW_CLEANED; });
    CloseHandle(held);
    ASSERT_TRUE(cleaned);
    // a late second end would show a second final view and write a second report
    Wait([] { return false; }, 500);
    Picture(L"file_cleaner_7_cleaned.png");

    EXPECT_FALSE(TestPaths::Exists(drive_log));
    EXPECT_FALSE(TestPaths::Exists(temp_any));
    EXPECT_TRUE(TestPaths::Exists(drive_tmp));
    EXPECT_TRUE(TestPaths::Exists(temp_unticked));
    EXPECT_TRUE(TestPaths::Exists(excluded));
    EXPECT_TRUE(TestPaths::Exists(other));
    IECacheEnumerator cache;
    cache.EnumerateUrlCache();
    for (const IECache &entry : cache.GetEntries())
        EXPECT_NE(CFileScanResults::Get_Cookie_Text(entry.SourceUrlName), L"page.example.test/fc");

    const CFileReportData &report = page->Get_Report();
    EXPECT_EQ(report.c0, 2u);
    EXPECT_EQ(report.c1, 1800u);
    EXPECT_EQ(report.c2, 1u);
    EXPECT_EQ(report.c3, 1u);
    EXPECT_EQ(report.c4, 0u);
    // the file left unticked is not in the clean's report: neither found nor not removed
    EXPECT_EQ(report.c6, 1u);
    EXPECT_EQ(report.c7, 20u);
    EXPECT_EQ(report.c8, 0u);
    EXPECT_EQ(report.c9 + report.c10 + report.c11, 0u) << "the cache was not scanned";
    ASSERT_EQ(History_Files(), histories + 1);
    for (const auto &entry : std::filesystem::directory_iterator(
             AReport_History::Folder_In(engine->Get_Data_Folder().c_str()))) {
        CFileReportData stored;
        stored.Load(entry.path().wstring());
        EXPECT_EQ(stored.c0, report.c0);
        EXPECT_EQ(stored.c1, report.c1);
        EXPECT_EQ(stored.c2, report.c2);
        EXPECT_EQ(stored.c6, report.c6);
        EXPECT_EQ(stored.c7, report.c7);
    }
    // the results and the final view each hand the report over; no registry clean ran
    EXPECT_EQ(host.Count(1544), 2u);
    EXPECT_EQ(host.Count(1275), 1u);
    EXPECT_EQ(host.Count(1276), 1u);
    EXPECT_EQ(engine->Get_Job_Owner(), nullptr);

    Press(IDC_FC_TAB_DRIVES);
    EXPECT_EQ(results.GetItemCount(), 0) << "the last scan is discarded";
}

TEST_F(File_Cleaner_Page, TheCleanRemovesOnlyTheRowsDrawnTickedAndSaysWhatStayed)
{
    const std::wstring again = Plant(L"drive\\again.log"), shown = Plant(L"drive\\shown.log"),
                       undrawn = Plant(L"drive\\undrawn.log"), rowless = Plant(L"drive\\rowless.log"),
                       held_file = Plant(L"drive\\held.log");
    ASSERT_TRUE(Scan_Planted_Drive());
    CListCtrlStyled &results = page->Results_List();
    ASSERT_EQ(results.GetItemCount(), 5);

    // unticked by a click, then ticked again with every other row by Ctrl+A
    Click(results, Row_Of(results, Slashed(again)), 8);
    EXPECT_EQ(Image_Of(results, Row_Of(results, Slashed(again))), 1);
    MSG tick_all = {results.m_hWnd, WM_CHAR, 1, 0, 0, {}};
    results.PreTranslateMessage(&tick_all);
    for (int row = 0; row < results.GetItemCount(); ++row)
        EXPECT_EQ(Image_Of(results, row), 0) << row;
    // a row checked but drawn unticked, and a found file whose row is missing
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = Row_Of(results, Slashed(undrawn));
    item.iImage = 1;
    results.CListCtrl::SetItem(&item);
    ASSERT_TRUE(results.GetCheck(item.iItem));
    results.DeleteItem(Row_Of(results, Slashed(rowless)));

    HANDLE held = CreateFileW(held_file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Press(IDC_FC_CLEAN);
    const bool cleaned = Wait([&] { return page->Get_View() == VIEW_CLEANED; });
    CloseHandle(held);
    ASSERT_TRUE(cleaned);

    EXPECT_FALSE(TestPaths::Exists(again));
    EXPECT_FALSE(TestPaths::Exists(shown));
    EXPECT_TRUE(TestPaths::Exists(undrawn));
    EXPECT_TRUE(TestPaths::Exists(rowless));
    EXPECT_TRUE(TestPaths::Exists(held_file));
    EXPECT_EQ(page->Get_Report().c2, 1u);
    const std::wstring stayed = L"Items not removed: 1";
    EXPECT_EQ(std::wstring(page->GetDlgItemText(IDC_FC_CLEANED_TITLE).GetString()), stayed);
    // a warning's face, and the held file named with why it stayed, in the system's words
    const std::pair<int, int> face = Cleaned_Face();
    EXPECT_GT(face.second, 100) << "no warning's face";
    EXPECT_EQ(face.first, 0) << "the done face";
    Picture(L"file_cleaner_7_cleaned_kept.png");
    const std::wstring reason = Error_Text::Of(ERROR_SHARING_VIOLATION);
    ASSERT_FALSE(reason.empty());
    const std::vector<Test_Page::Shown> told = page->Messages();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].text, std::wstring(language.Get_String(1853)) + L"\r\n" + held_file + L"\r\n" + L"Kept: " +
                                reason + L"\r\n");
    // a language change keeps saying so, in the language, within the title's place
    CLabel *title = dynamic_cast<CLabel *>(CWnd::FromHandlePermanent(page->GetDlgItem(IDC_FC_CLEANED_TITLE)->m_hWnd));
    ASSERT_NE(nullptr, title);
    for (int number : {AsLanguage_Manager::LANGUAGE_FRENCH, AsLanguage_Manager::LANGUAGE_GERMAN,
                       AsLanguage_Manager::LANGUAGE_ITALIAN, AsLanguage_Manager::LANGUAGE_ENGLISH}) {
        language.Set_Language(number);
        const std::wstring shown = page->GetDlgItemText(IDC_FC_CLEANED_TITLE).GetString();
        CString expected;
        expected.Format(language.Get_String(1832, number), 1u);
        EXPECT_EQ(std::wstring(expected.GetString()), shown) << number;
        if (number != AsLanguage_Manager::LANGUAGE_ENGLISH)
            EXPECT_NE(stayed, shown) << number << ": not translated";
        RECT place;
        title->GetClientRect(&place);
        RECT needed = {0, 0, place.right, 0};
        CFont font;
        font.CreateFontIndirect(&title->Get_Log_Font());
        HDC dc = ::GetDC(title->m_hWnd);
        HGDIOBJ old = ::SelectObject(dc, font.m_hObject);
        const UINT format = CLabel::Text_Format(static_cast<DWORD>(::GetWindowLongPtrW(title->m_hWnd, GWL_STYLE)),
                                                shown.c_str());
        ::DrawTextW(dc, shown.c_str(), -1, &needed, format | DT_CALCRECT);
        ::SelectObject(dc, old);
        ::ReleaseDC(title->m_hWnd, dc);
        EXPECT_LE(needed.right, place.right) << number;
        EXPECT_LE(needed.bottom, place.bottom) << number;
    }
    EXPECT_EQ(std::wstring(page->GetDlgItemText(IDC_FC_CLEANED_TITLE).GetString()), stayed);
}

// A view's heading is on the screen as soon as the view shows: nobody asks the page to
// paint again after a tab or a scan's end changed it.
TEST_F(File_Cleaner_Page, EachViewsHeadingIsOnTheScreenWhenTheViewFirstShows)
{
    Plant(L"drive\\found.log");
    page->Scan_Job().Set_Fixed_Tasks({}, {});
    auto heading_ink = [&] {
        RECT place;
        ::GetWindowRect(::GetDlgItem(page->m_hWnd, IDC_FC_TITLE), &place);
        ::MapWindowPoints(nullptr, page->m_hWnd, reinterpret_cast<POINT *>(&place), 2);
        ControlHost::Picture picture(page->m_hWnd);
        int ink = 0;
        for (int y = place.top; y < place.bottom; ++y)
            for (int x = place.left; x < place.right; ++x) {
                const COLORREF pixel = picture.At(x, y);
                ink += std::max({GetRValue(pixel), GetGValue(pixel), GetBValue(pixel)}) < 128;
            }
        return ink;
    };
    struct Step {
        const char *view;
        std::function<void()> go;
        int heading;
    };
    const Step steps[] = {
        {"files to find", [&] { Press(IDC_FC_TAB_MASKS); }, 47},
        {"exclusions", [&] { Press(IDC_FC_TAB_EXCLUSIONS); }, 48},
        {"scan setup", [&] { Press(IDC_FC_TAB_DRIVES); }, 19},
        {"results",
         [&] {
             Click(page->Points_List(), 0, 8); // no temporary files
             Click(page->Points_List(), 1, 8); // no Internet cache
             Press(IDC_FC_SCAN_NOW);
             ASSERT_TRUE(Wait([&] { return page->Get_View() == VIEW_RESULTS; }));
         },
         21},
    };
    for (const Step &step : steps) {
        step.go();
        TestMessages::Pump();
        EXPECT_EQ(std::wstring(page->GetDlgItemText(IDC_FC_TITLE).GetString()), language.Get_String(step.heading))
            << step.view;
        EXPECT_GT(heading_ink(), 20) << step.view << ": the heading is not on the screen";
    }
}

// Every caption of the results' header fits its column and the columns fit beside the
// vertical scroll bar, with no horizontal one; the list shows as many rows as its place holds.
TEST_F(File_Cleaner_Page, TheResultsColumnsFitBesideTheScrollBarInEveryLanguage)
{
    for (int i = 0; i < 30; ++i)
        Plant(L"drive\\a folder with a long name\\and another long one below it\\found_" + std::to_wstring(i) + L".log",
              static_cast<std::size_t>(i) * 4000);
    ASSERT_TRUE(Scan_Planted_Drive());
    CListCtrlStyled &results = page->Results_List();
    ASSERT_EQ(results.GetItemCount(), 30);
    Picture(L"file_cleaner_5_results_many.png");
    for (int number : {AsLanguage_Manager::LANGUAGE_FRENCH, AsLanguage_Manager::LANGUAGE_GERMAN,
                       AsLanguage_Manager::LANGUAGE_ITALIAN, AsLanguage_Manager::LANGUAGE_ENGLISH}) {
        language.Set_Language(number);
        TestMessages::Pump();
        const LONG_PTR style = ::GetWindowLongPtrW(results.m_hWnd, GWL_STYLE);
        EXPECT_TRUE(style & WS_VSCROLL) << number << ": thirty rows need the vertical scroll bar";
        EXPECT_FALSE(style & WS_HSCROLL) << number << ": the columns are wider than the list";
        RECT client;
        results.GetClientRect(&client);
        CHeaderCtrl *header = results.GetHeaderCtrl();
        ASSERT_NE(header, nullptr);
        for (int column = 0; column < header->GetItemCount(); ++column) {
            wchar_t caption[128] = {};
            LVCOLUMNW item{};
            item.mask = LVCF_TEXT;
            item.pszText = caption;
            item.cchTextMax = 128;
            results.GetColumn(column, &item);
            RECT place;
            header->GetItemRect(column, &place);
            EXPECT_LE(place.right, client.right) << number << ": column " << column << " runs under the scroll bar";
            EXPECT_LE(CSkinHeaderCtrl::Title_Width(caption), place.right - place.left)
                << number << ": \"" << std::string(caption, caption + wcslen(caption)) << "\" is cut";
        }
        EXPECT_GE(results.SendMessage(LVM_GETCOUNTPERPAGE), 8) << number;
    }
}

TEST_F(File_Cleaner_Page, AScanThatCannotGoOnLeavesThePageUsable)
{
    page->Scan_Job().Set_Fixed_Tasks({}, {});
    CListCtrlStyled &points = page->Points_List();
    Click(points, 1, 8);
    Click(points, 4, 8);
    Press(IDC_FC_SCAN_NOW);
    ASSERT_TRUE(Wait([&] { return !page->Scan_Running() && host.Count(1276) == 1; }));
    ASSERT_EQ(page->Messages().size(), 1u);
    // "Error" above what went wrong, in the box's text: its title is the program's name
    EXPECT_EQ(page->Messages()[0].text, std::wstring(language.Get_String(1840)) + L"\n" + language.Get_String(1859));
    EXPECT_EQ(page->Messages()[0].text, L"Error\nPaths empty");
    for (int id : {IDC_FC_SCAN_NOW, IDC_FC_TAB_DRIVES, IDC_FC_TAB_MASKS, IDC_FC_POINTS})
        EXPECT_TRUE(page->GetDlgItem(id)->IsWindowEnabled()) << id;
    EXPECT_EQ(page->Get_View(), VIEW_SCAN_SETUP);

    // nothing ticked: told, and nothing starts
    for (int row = 0; row < points.GetItemCount(); ++row)
        if (points.GetCheck(row))
            Click(points, row, 8);
    Press(IDC_FC_SCAN_NOW);
    EXPECT_EQ(page->Messages().back().text, language.Get_String(10));
    EXPECT_FALSE(page->Scan_Running());
    EXPECT_EQ(host.Count(1275), 1u);
}

TEST_F(File_Cleaner_Page, AStopRightAfterTheStartEndsTheScanOnce)
{
    for (int i = 0; i < 200; ++i)
        Plant(L"temp\\many\\" + std::to_wstring(i) + L".tmp");
    page->Scan_Job().Set_Fixed_Tasks({(root / L"temp").wstring()}, {});
    Click(page->Points_List(), 1, 8);
    Click(page->Points_List(), 4, 8);
    Press(IDC_FC_SCAN_NOW);
    Press(IDC_FC_STOP_SCAN);
    ASSERT_TRUE(Wait([&] { return page->Get_View() >= VIEW_RESULTS; }));
    EXPECT_FALSE(page->Scan_Running());
    Wait([] { return false; }, 300);
    EXPECT_EQ(host.Count(1276), 1u) << "the results come once";
    // and the next scan starts as usual
    Press(IDC_FC_TAB_DRIVES);
    Press(IDC_FC_SCAN_NOW);
    ASSERT_TRUE(Wait([&] { return page->Get_View() == VIEW_RESULTS; }));
    EXPECT_EQ(page->Get_Found_Count(), 200);
}

TEST_F(File_Cleaner_Page, RegistryRowsOfAnotherJobAreNeverHandedToTheEngine)
{
    // the scanning view, as a picture
    page->SendMessage(WM_FILE_SCAN_STARTED, 0, 0);
    EXPECT_EQ(page->Get_View(), VIEW_SCANNING);
    EXPECT_TRUE(Visible(IDC_FC_STOP_SCAN));
    Picture(L"file_cleaner_4_scanning.png");
    Press(IDC_FC_TAB_DRIVES);

    std::unique_ptr<AKey_Descr> record(
        AKey_Descr::Create(14, HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\TypedURLs", L"url1",
                           L"http://typed.example.test/", REG_SZ, 0));
    ASSERT_TRUE(record);
    page->Add_Registry_Item(record.get());
    EXPECT_TRUE(page->Get_Registry_Item_Found());
    page->SendMessage(WM_FILE_SCAN_RESULTS, 0, 0);
    ASSERT_EQ(page->Get_View(), VIEW_RESULTS);
    EXPECT_EQ(page->Get_Found_Count(), 1);
    EXPECT_EQ(std::wstring(page->Results_List().GetItemText(0, 1).GetString()), L"-");
    const std::size_t histories = History_Files();
    Press(IDC_FC_CLEAN);
    // the engine's last job was not this page's: the record may be gone, so it is not cleaned
    EXPECT_EQ(engine->job.load(), 0);
    ASSERT_FALSE(page->Messages().empty());
    EXPECT_NE(page->Messages().back().text.find(L"not cleaned"), std::wstring::npos);
    EXPECT_EQ(page->Get_View(), VIEW_CLEANED) << "the files' part is done at once";
    EXPECT_EQ(History_Files(), histories + 1);
}

TEST_F(File_Cleaner_Page, AScanThatFindsNothingGoesToTheFinalViewAtOnce)
{
    const std::size_t histories = History_Files();
    page->SendMessage(WM_FILE_SCAN_RESULTS, 0, 0);
    EXPECT_EQ(page->Get_View(), VIEW_CLEANED);
    const std::pair<int, int> face = Cleaned_Face();
    EXPECT_GT(face.first, 100) << "no done face";
    EXPECT_EQ(face.second, 0) << "a warning's face";
    EXPECT_EQ(host.Count(1546), 0u);
    EXPECT_FALSE(TestPaths::Exists(CCleanerLists::Get_List_File_Path(CCleanerLists::LIST_FILE_RESULTS)));
    EXPECT_EQ(History_Files(), histories + 1);
    Press(IDC_FC_SHOW_REPORT);
    EXPECT_EQ(host.Count(1544), 2u);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FC_SETTINGS_LINK, STN_CLICKED), 0);
    ASSERT_EQ(host.Count(1274), 1u);
    EXPECT_EQ(host.received.back().wparam, 5u);
}

// The final view's report that cannot be written to the history is told, not dropped.
TEST_F(File_Cleaner_Page, AReportThatCannotBeWrittenToTheHistoryIsTold)
{
    const std::size_t histories = History_Files();
    const size_t shown = page->Messages().size();
    {
        Full_Volume volume(0);
        page->SendMessage(WM_FILE_SCAN_RESULTS, 0, 0);
    }
    EXPECT_EQ(page->Get_View(), VIEW_CLEANED);
    EXPECT_EQ(History_Files(), histories);
    const std::vector<Test_Page::Shown> messages = page->Messages();
    ASSERT_EQ(messages.size(), shown + 1);
    EXPECT_EQ(messages.back().text, std::wstring(language.Get_String(1941)));
}

TEST_F(File_Cleaner_Page, TypedAddressesAreScannedAndCleanedByTheEngineAsThePagesOwnJob)
{
    const wchar_t typed_key[] = L"Software\\Microsoft\\Internet Explorer\\TypedUrls";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, typed_key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring address = L"http://typed.example.test/";
    RegSetValueExW(key, L"url9", 0, REG_SZ, reinterpret_cast<const BYTE *>(address.c_str()),
                   static_cast<DWORD>((address.size() + 1) * sizeof(wchar_t)));
    Route_Registry_Part();
    CListCtrlStyled &points = page->Points_List();
    for (int row : {0, 1, 3, 4})
        Click(points, row, 8);
    Press(IDC_FC_SCAN_NOW);
    EXPECT_EQ(engine->Get_Job_Owner(), page.get());
    ASSERT_TRUE(Wait([&] { return page->Get_View() == VIEW_RESULTS; }));
    ASSERT_TRUE(host.Wait_For_Job_End(60000));
    CListCtrlStyled &results = page->Results_List();
    const int row = Row_Of(results, address);
    ASSERT_GE(row, 0);
    EXPECT_EQ(std::wstring(results.GetItemText(row, 1).GetString()), L"-");
    EXPECT_TRUE(page->Get_Registry_Item_Found());
    EXPECT_EQ(page->Image(IDC_FC_IMAGE_URLS).Get_Current_State_Id(), 4);

    // every other typed address stays
    for (int other = 0; other < results.GetItemCount(); ++other)
        if (other != row)
            Click(results, other, 8);
    Press(IDC_FC_CLEAN);
    ASSERT_TRUE(Wait([&] { return page->Get_View() == VIEW_CLEANED; }));
    EXPECT_EQ(engine->Get_Job_Owner(), page.get());
    EXPECT_TRUE(page->Messages().empty());
    EXPECT_EQ(page->Registry_Not_Removed(), 0u);
    EXPECT_NE(RegQueryValueExW(key, L"url9", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    RegDeleteValueW(key, L"url9");
    RegCloseKey(key);
}

TEST_F(File_Cleaner_Page, AMissingInternetCacheFolderNeverStopsThePageFromOpening)
{
    const wchar_t folders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, folders, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key), ERROR_SUCCESS);
    wchar_t old_value[MAX_PATH * 2] = {};
    DWORD size = sizeof(old_value);
    DWORD type = 0;
    const bool had = RegQueryValueExW(key, L"Cache", nullptr, &type, reinterpret_cast<BYTE *>(old_value), &size) ==
                     ERROR_SUCCESS;
    const std::wstring missing = scratch + L"\\no cache here";
    RegSetValueExW(key, L"Cache", 0, REG_SZ, reinterpret_cast<const BYTE *>(missing.c_str()),
                   static_cast<DWORD>((missing.size() + 1) * sizeof(wchar_t)));
    Test_Page opened(&language, engine.get(), nullptr);
    const bool created = opened.Create(IDD_FILE_CLEANER, &host.host);
    const bool no_cache = opened.Scan_Job().Internet_Paths().empty();
    if (had)
        RegSetValueExW(key, L"Cache", 0, type, reinterpret_cast<const BYTE *>(old_value), size);
    else
        RegDeleteValueW(key, L"Cache");
    RegCloseKey(key);
    ASSERT_TRUE(created);
    EXPECT_TRUE(no_cache);
    EXPECT_EQ(opened.Get_View(), VIEW_SCAN_SETUP);
    EXPECT_TRUE(opened.Messages().empty()) << "the cache is only logged";
    opened.DestroyWindow();
}

TEST_F(File_Cleaner_Page, ARegistryPartTheBusyEngineRefusesCountsAsDone)
{
    static const char other_page = 0;
    // another page's scan, paused before its first batch so that it still runs
    engine->Pause(true);
    ASSERT_TRUE(engine->Start_Scan(SCAN_FONTS, &other_page));
    CListCtrlStyled &points = page->Points_List();
    for (int row : {0, 1, 3, 4})
        Click(points, row, 8);
    Press(IDC_FC_SCAN_NOW);
    const bool finished = Wait([&] { return page->Get_View() == VIEW_CLEANED; }, 60000);
    engine->Stop();
    engine->Pause(false);
    host.Wait_For_Job_End(60000);
    ASSERT_TRUE(finished) << "nothing was found, so the final view follows the scan";
    EXPECT_FALSE(page->Scan_Running());
    EXPECT_EQ(engine->Get_Job_Owner(), &other_page);
    EXPECT_TRUE(page->GetDlgItem(IDC_FC_SCAN_NOW)->IsWindowEnabled());
}

// A damaged list file is kept beside before the page saves over it, and the page tells where
// once, in the page's language, when it shows.
TEST_F(File_Cleaner_Page, ADamagedListFileIsKeptAsideAndTheUserIsToldOnce)
{
    const std::wstring exclusion_file = CCleanerLists::Get_List_File_Path(CCleanerLists::LIST_FILE_EXCLUSIONS);
    const std::wstring kept = CListFile::Kept_Path(exclusion_file);
    DriveInfo drive = page->drives_to_give.front();
    page->DestroyWindow();
    page.reset();
    DeleteFileW(kept.c_str());
    const std::string damaged =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n<!DOCTYPE boost_serialization>\r\n"
        "<boost_serialization signature=\"serialization::archive\" version=\"18\">\r\n"
        "<col0 class_id=\"0\" tracking_level=\"0\" version=\"0\">\r\n\t<count>2147483648</count>\r\n"
        "\t<item_version>0</item_version>\r\n\t<item>D:\\Mine</item>\r\n\t<item>D:\\Also mine</item>\r\n";
    // the program's own file, as its digest says, damaged
    ASSERT_TRUE(TestPaths::Write_File(exclusion_file, damaged));
    ASSERT_TRUE(recorded.Record(exclusion_file));
    language.Set_Language(AsLanguage_Manager::LANGUAGE_GERMAN);

    page = std::make_unique<Test_Page>(&language, engine.get(), nullptr);
    page->drives_to_give = {drive};
    ASSERT_TRUE(page->Create(IDD_FILE_CLEANER, &host.host));
    EXPECT_EQ(Shown_Column(page->Exclusions_List(), 0), (std::vector<std::wstring>{L"D:\\Mine", L"D:\\Also mine"}));
    Expect_Shown_As_Held("from a damaged file");
    EXPECT_EQ(damaged, TestPaths::Read_File(kept));
    TestMessages::Pump();
    EXPECT_TRUE(page->Messages().empty()) << "told before the page shows";
    page->ShowWindow(SW_SHOW);
    TestMessages::Pump();
    std::vector<Test_Page::Shown> messages = page->Messages();
    ASSERT_EQ(messages.size(), 1u);
    std::wstring expected = language.Get_String(229);
    expected.replace(expected.find(L"%s"), 2, kept);
    EXPECT_EQ(messages[0].text, expected);
    EXPECT_NE(messages[0].text.find(L"Liste"), std::wstring::npos);
    page->ShowWindow(SW_HIDE);
    page->ShowWindow(SW_SHOW);
    TestMessages::Pump();
    EXPECT_EQ(page->Messages().size(), 1u);

    // the exit saves the rows shown; the damaged file stays whole beside
    page->DestroyWindow();
    page.reset();
    std::list<std::wstring> column0, column1;
    EXPECT_EQ(CListFile::Loaded::Whole, CListFile::Load(exclusion_file, column0, column1));
    EXPECT_EQ(column0, (std::list<std::wstring>{L"D:\\Mine", L"D:\\Also mine"}));
    EXPECT_EQ(damaged, TestPaths::Read_File(kept));
    DeleteFileW(kept.c_str());
}

// An exclusion list held open by another program while the page starts (and let go right
// after) still holds the user's folders: the page shows no stand-in rows, tells the user in
// their language once it shows, refuses a scan of the drives with the same words, and its
// close leaves the file byte for byte as it was.
TEST_F(File_Cleaner_Page, AListFileHeldOpenAtTheStartIsToldAndNeitherScannedWithoutNorSavedOver)
{
    const std::wstring exclusion_file = CCleanerLists::Get_List_File_Path(CCleanerLists::LIST_FILE_EXCLUSIONS);
    DriveInfo drive = page->drives_to_give.front();
    page->DestroyWindow();
    page.reset();
    ASSERT_TRUE(recorded.Save(exclusion_file, {L"D:\\One", L"D:\\Two", L"D:\\Three", L"D:\\Four", L"D:\\Five"},
                              {L"Folder", L"Folder", L"Folder", L"Folder", L"Folder"}));
    const std::string before = TestPaths::Read_File(exclusion_file);
    Start_Page_Holding(exclusion_file, AsLanguage_Manager::LANGUAGE_GERMAN, drive);
    EXPECT_TRUE(Shown_Column(page->Exclusions_List(), 0).empty()) << "rows stand in for the user's";
    Expect_Shown_As_Held("from a held file");
    TestMessages::Pump();
    EXPECT_TRUE(page->Messages().empty()) << "told before the page shows";
    page->MoveWindow(0, 0, 710, 345);
    page->ShowWindow(SW_SHOW);
    TestMessages::Pump();
    std::wstring expected = language.Get_String(CFileScannerDialog::List_Unavailable_Text);
    expected.replace(expected.find(L"%s"), 2, exclusion_file);
    std::vector<Test_Page::Shown> messages = page->Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, expected);
    EXPECT_NE(messages[0].text.find(L"Laufwerke"), std::wstring::npos);
    page->ShowWindow(SW_HIDE);
    page->ShowWindow(SW_SHOW);
    TestMessages::Pump();
    EXPECT_EQ(page->Messages().size(), 1u) << "told more than once";

    // no drive is scanned without the user's exclusions
    page->Scan_Job().Set_Fixed_Tasks({}, {});
    Click(page->Points_List(), 0, 8);
    Click(page->Points_List(), 1, 8);
    Press(IDC_FC_SCAN_NOW);
    TestMessages::Pump();
    EXPECT_FALSE(page->Scan_Job().Running());
    EXPECT_NE(page->Get_View(), VIEW_RESULTS);
    messages = page->Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].text, expected);

    // the close saves nothing over it
    page->DestroyWindow();
    page.reset();
    EXPECT_EQ(TestPaths::Read_File(exclusion_file), before);
    EXPECT_FALSE(TestPaths::Exists(exclusion_file + L".new"));
}

// The open-file dialog's file type names every file in the user's language.
TEST(File_Cleaner_File_Filter, TheFileTypeFollowsTheLanguage)
{
    struct Case {
        int language;
        const wchar_t *filter;
    } cases[] = {
        {AsLanguage_Manager::LANGUAGE_ENGLISH, L"All Files (*.*)|*.*||"},
        {AsLanguage_Manager::LANGUAGE_FRENCH, L"Tous les fichiers (*.*)|*.*||"},
        {AsLanguage_Manager::LANGUAGE_GERMAN, L"Alle Dateien (*.*)|*.*||"},
        {AsLanguage_Manager::LANGUAGE_ITALIAN, L"Tutti i file (*.*)|*.*||"},
    };
    for (const Case &c : cases) {
        Test_Language language(c.language);
        EXPECT_EQ(CFileScannerDialog::File_Filter(&language), c.filter) << c.language;
    }
    EXPECT_EQ(CFileScannerDialog::File_Filter(nullptr), L"All Files (*.*)|*.*||");
}

// A list that cannot be saved (a full volume) is told in the page's language with its file,
// which keeps the list as it was; a page closing is told nothing.
TEST_F(File_Cleaner_Page, AListThatCannotBeSavedIsToldAndItsFileStaysAsItWas)
{
    CListCtrlStyled &masks = page->Masks_List();
    Press(IDC_FC_TAB_MASKS);
    const std::wstring mask_file = CCleanerLists::Get_List_File_Path(CCleanerLists::LIST_FILE_MASKS);
    page->extension = L"*.first";
    page->description = L"First";
    Press(IDC_FC_ADD_MASK);
    ASSERT_TRUE(TestPaths::Exists(mask_file));
    const std::string before = TestPaths::Read_File(mask_file);
    const size_t shown = page->Messages().size();
    language.Set_Language(AsLanguage_Manager::LANGUAGE_FRENCH);
    {
        Full_Volume volume(0);
        page->extension = L"*.second";
        page->description = L"Second";
        Press(IDC_FC_ADD_MASK);
        EXPECT_EQ(std::wstring(masks.GetItemText(0, 0).GetString()), L"*.second") << "the page keeps the row";
        const std::vector<Test_Page::Shown> messages = page->Messages();
        ASSERT_EQ(messages.size(), shown + 1);
        std::wstring expected = language.Get_String(CFileScannerDialog::List_Not_Saved_Text);
        expected.replace(expected.find(L"%s"), 2, mask_file);
        EXPECT_EQ(messages.back().text, expected);
        EXPECT_NE(messages.back().text.find(L"liste"), std::wstring::npos);
        page->DestroyWindow();
        EXPECT_EQ(page->Messages().size(), shown + 1) << "told while the page closes";
    }
    EXPECT_EQ(before, TestPaths::Read_File(mask_file));
    EXPECT_FALSE(TestPaths::Exists(mask_file + L".new"));
    page.reset();
}

// A registry part whose automatic backup is refused removes nothing: the final view waits
// for its end, says why, and counts its rows as not removed.
TEST_F(File_Cleaner_Page, ARefusedRegistryCleanIsToldAndItsRowsCountAsNotRemoved)
{
    const wchar_t typed_key[] = L"Software\\Microsoft\\Internet Explorer\\TypedUrls";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, typed_key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring address = L"http://refused.example.test/";
    RegSetValueExW(key, L"url8", 0, REG_SZ, reinterpret_cast<const BYTE *>(address.c_str()),
                   static_cast<DWORD>((address.size() + 1) * sizeof(wchar_t)));
    Route_Registry_Part();
    // the Backups folder reads back as one users may write, as Windows would keep it
    engine->Set_Protected_Folder(&folders);
    folders.made_as = L"O:BUD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;BU)";
    CListCtrlStyled &points = page->Points_List();
    for (int row : {0, 1, 3, 4})
        Click(points, row, 8);
    Press(IDC_FC_SCAN_NOW);
    ASSERT_TRUE(Wait([&] { return page->Get_View() == VIEW_RESULTS; }));
    ASSERT_TRUE(host.Wait_For_Job_End(60000));
    CListCtrlStyled &results = page->Results_List();
    const int row = Row_Of(results, address);
    ASSERT_GE(row, 0);
    for (int other = 0; other < results.GetItemCount(); ++other)
        if (other != row)
            Click(results, other, 8);
    Press(IDC_FC_CLEAN);
    ASSERT_TRUE(Wait([&] { return page->Get_View() == VIEW_CLEANED; }));
    Picture(L"file_cleaner_8_registry_refused.png");

    EXPECT_EQ(RegQueryValueExW(key, L"url8", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS) << "it stays";
    const std::vector<Test_Page::Shown> shown = page->Messages();
    ASSERT_EQ(shown.size(), 1u);
    // the refused folder named, with what helps
    const std::wstring refused =
        AsLanguage_Manager::Filled(language.Get_String(2021), {engine->Get_Backups_Folder().c_str()});
    EXPECT_EQ(shown[0].text, AsLanguage_Manager::Filled(language.Get_String(1890), {refused}));
    EXPECT_EQ(page->Registry_Not_Removed(), 1u);
    CString title;
    title.Format(language.Get_String(1832), 1u);
    EXPECT_EQ(std::wstring(page->GetDlgItemText(IDC_FC_CLEANED_TITLE).GetString()), std::wstring(title.GetString()));
    RegDeleteValueW(key, L"url8");
    RegCloseKey(key);
}

namespace {
const int Languages[] = {AsLanguage_Manager::LANGUAGE_FRENCH, AsLanguage_Manager::LANGUAGE_GERMAN,
                         AsLanguage_Manager::LANGUAGE_ITALIAN, AsLanguage_Manager::LANGUAGE_ENGLISH};
}

// The default masks' descriptions and the exclusions' "File" and "Folder" are the program's
// texts: the page as made on first use shows them in the language in use at every start,
// saves none of them as the user's at its close, and after the user's own edits in one
// language shows them in the next; what the user wrote stays as written.
TEST_F(File_Cleaner_Page, TheListsDefaultTextsFollowTheLanguageAndTheUsersOwnStayAsWritten)
{
    const std::wstring mask_file = CCleanerLists::Get_List_File_Path(CCleanerLists::LIST_FILE_MASKS);
    const std::wstring exclusion_file = CCleanerLists::Get_List_File_Path(CCleanerLists::LIST_FILE_EXCLUSIONS);
    const DriveInfo drive = page->drives_to_give.front();
    auto reopen = [&](int number) {
        Start_Page(number, drive);
        page->MoveWindow(0, 0, 710, 345);
        page->ShowWindow(SW_SHOW);
        TestMessages::Pump();
    };
    const std::wstring folder = (root / L"mine").wstring();
    for (int number : Languages) {
        SCOPED_TRACE(number);
        reopen(number);
        ASSERT_EQ(page->Masks_List().GetItemCount(), 13);
        for (int row = 0; row < 13; ++row)
            EXPECT_EQ(std::wstring(page->Masks_List().GetItemText(row, 1).GetString()),
                      language.Get_String(77 + row, number))
                << row;
        Expect_Shown_As_Held("first use");
    }
    page->DestroyWindow();
    EXPECT_FALSE(TestPaths::Exists(mask_file)) << "the defaults were saved as the user's masks";
    EXPECT_FALSE(TestPaths::Exists(exclusion_file)) << "the defaults were saved as the user's exclusions";

    // the user's own edits in French: saved with the program's texts of that moment
    reopen(AsLanguage_Manager::LANGUAGE_FRENCH);
    Press(IDC_FC_TAB_MASKS);
    page->extension = L"*.mine";
    page->description = L"Mes fichiers \u00E0 moi";
    Press(IDC_FC_ADD_MASK);
    page->extension = L"*.logx";
    page->description = L"";
    Press(IDC_FC_ADD_MASK);
    Press(IDC_FC_TAB_EXCLUSIONS);
    page->folder = folder;
    Press(IDC_FC_ADD_FOLDER);
    page->file = Plant(L"keep.txt");
    Press(IDC_FC_ADD_FILE);
    ASSERT_TRUE(TestPaths::Exists(mask_file));
    ASSERT_TRUE(TestPaths::Exists(exclusion_file));
    for (int number : Languages) {
        SCOPED_TRACE(number);
        reopen(number);
        CListCtrlStyled &masks = page->Masks_List();
        ASSERT_EQ(masks.GetItemCount(), 15);
        EXPECT_EQ(std::wstring(masks.GetItemText(Row_Of(masks, L"*.mine"), 1).GetString()), L"Mes fichiers \u00E0 moi");
        EXPECT_EQ(std::wstring(masks.GetItemText(Row_Of(masks, L"*.logx"), 1).GetString()), L"")
            << "a user's mask took a description it was never given";
        for (int row = 0; row < 13; ++row)
            EXPECT_EQ(std::wstring(masks.GetItemText(Row_Of(masks, CCleanerLists::Default_Masks(language)[row].first), 1)
                                       .GetString()),
                      language.Get_String(77 + row, number))
                << row;
        CListCtrlStyled &exclusions = page->Exclusions_List();
        const int folder_row = Row_Of(exclusions, folder), file_row = Row_Of(exclusions, (root / L"keep.txt").wstring());
        ASSERT_GE(folder_row, 0);
        ASSERT_GE(file_row, 0);
        EXPECT_EQ(std::wstring(exclusions.GetItemText(folder_row, 1).GetString()), language.Get_String(58, number));
        EXPECT_EQ(std::wstring(exclusions.GetItemText(file_row, 1).GetString()), language.Get_String(57, number));
        Expect_Shown_As_Held("after the user's edits");
        if (number == AsLanguage_Manager::LANGUAGE_GERMAN) {
            Press(IDC_FC_TAB_MASKS);
            Picture(L"file_cleaner_2_masks_german.png");
        }
        // a change of language while the page is there does the same
        const int other = number == AsLanguage_Manager::LANGUAGE_ENGLISH ? AsLanguage_Manager::LANGUAGE_ITALIAN
                                                                         : AsLanguage_Manager::LANGUAGE_ENGLISH;
        language.Set_Language(other);
        EXPECT_EQ(std::wstring(masks.GetItemText(Row_Of(masks, L"*.log"), 1).GetString()), language.Get_String(77, other));
        EXPECT_EQ(std::wstring(masks.GetItemText(Row_Of(masks, L"*.mine"), 1).GetString()), L"Mes fichiers \u00E0 moi");
        language.Set_Language(number);
    }
}

// The list files of an earlier version hold the descriptions of the language they were saved
// in, defaults and the user's alike. A default is told only by its being the program's own
// text for its mask in one of the languages: it shows in the language in use; anything else
// (the user's words, another mask's description, no description) stays as it was; and a
// start that changes nothing leaves the files byte for byte.
TEST_F(File_Cleaner_Page, ListsSavedInAnotherLanguageShowTheirDefaultTextsInTheLanguageInUse)
{
    const std::wstring mask_file = CCleanerLists::Get_List_File_Path(CCleanerLists::LIST_FILE_MASKS);
    const std::wstring exclusion_file = CCleanerLists::Get_List_File_Path(CCleanerLists::LIST_FILE_EXCLUSIONS);
    const DriveInfo drive = page->drives_to_give.front();
    page->DestroyWindow();
    page.reset();
    const int english = AsLanguage_Manager::LANGUAGE_ENGLISH, french = AsLanguage_Manager::LANGUAGE_FRENCH;
    ASSERT_TRUE(recorded.Save(mask_file, {L"*.log", L"*.tmp", L"*.old", L"*.chk", L"*.---", L"*.mine"},
                              {language.Get_String(77, english), language.Get_String(79, french), L"My old ones",
                               language.Get_String(83, french), language.Get_String(88, french), L"Mine"}));
    ASSERT_TRUE(recorded.Save(exclusion_file, {L"D:\\Kept", L"D:\\Kept\\a.txt", L"D:\\Typed"},
                              {language.Get_String(58, english), language.Get_String(57, french), L"Folder!"}));
    const std::string masks_before = TestPaths::Read_File(mask_file);
    const std::string exclusions_before = TestPaths::Read_File(exclusion_file);
    for (int number : Languages) {
        SCOPED_TRACE(number);
        Start_Page(number, drive);
        EXPECT_EQ(Shown_Column(page->Masks_List(), 1),
                  (std::vector<std::wstring>{language.Get_String(77, number), language.Get_String(79, number),
                                             L"My old ones", language.Get_String(83, french),
                                             language.Get_String(88, number), L"Mine"}));
        EXPECT_EQ(Shown_Column(page->Exclusions_List(), 1),
                  (std::vector<std::wstring>{language.Get_String(58, number), language.Get_String(57, number),
                                             L"Folder!"}));
        Expect_Shown_As_Held("from files saved in other languages");
        page->DestroyWindow();
        page.reset();
        EXPECT_EQ(TestPaths::Read_File(mask_file), masks_before);
        EXPECT_EQ(TestPaths::Read_File(exclusion_file), exclusions_before);
    }
}

// A list file that cannot be read at the start (held open by another program) keeps the
// user's rows: its view says so in place of the rows, in the language in use, its editing
// buttons are off, and none of its commands, "Default" included, changes what the page holds
// or the file. The other list stays as usual.
TEST_F(File_Cleaner_Page, AListThatCouldNotBeReadIsSaidInPlaceOfItsRowsAndCannotBeChanged)
{
    const DriveInfo drive = page->drives_to_give.front();
    page->DestroyWindow();
    page.reset();
    const struct Case {
        int type, tab, list, other_tab;
        std::vector<int> buttons;
        const wchar_t *picture;
    } cases[] = {
        {CCleanerLists::LIST_FILE_EXCLUSIONS, IDC_FC_TAB_EXCLUSIONS, IDC_FC_EXCLUSIONS, IDC_FC_TAB_MASKS,
         {IDC_FC_ADD_FILE, IDC_FC_ADD_FOLDER, IDC_FC_REMOVE, IDC_FC_DEFAULT_EXCLUSIONS},
         L"file_cleaner_3_exclusions_unreadable.png"},
        {CCleanerLists::LIST_FILE_MASKS, IDC_FC_TAB_MASKS, IDC_FC_MASKS, IDC_FC_TAB_EXCLUSIONS,
         {IDC_FC_ADD_MASK, IDC_FC_REMOVE, IDC_FC_DEFAULT_MASKS}, L"file_cleaner_2_masks_unreadable.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // each case a path of its own: a file once held is held for the rest of the run
        Forget_List_Files();
        const std::wstring file = CCleanerLists::Get_List_File_Path(c.type);
        ASSERT_TRUE(recorded.Save(file, {L"D:\\Mine", L"*.mine"}, {L"Folder", L"Mine"}));
        const std::string before = TestPaths::Read_File(file);
        Start_Page_Holding(file, AsLanguage_Manager::LANGUAGE_GERMAN, drive);
        page->MoveWindow(0, 0, 710, 345);
        page->ShowWindow(SW_SHOW);
        TestMessages::Pump();
        const std::size_t told = page->Messages().size();

        Press(c.tab);
        EXPECT_FALSE(Visible(c.list)) << "an empty list stands in for the user's rows";
        ASSERT_TRUE(Visible(IDC_FC_LIST_UNAVAILABLE));
        const std::wstring note = AsLanguage_Manager::Filled(
            language.Get_String(CFileScannerDialog::List_Not_Shown_Text), {file});
        EXPECT_EQ(std::wstring(page->GetDlgItemText(IDC_FC_LIST_UNAVAILABLE).GetString()), note);
        EXPECT_NE(note.find(L"Datei"), std::wstring::npos);
        for (int id : c.buttons)
            EXPECT_FALSE(page->GetDlgItem(id)->IsWindowEnabled()) << id;
        Picture(c.picture);
        // whatever reaches the page: no row comes, nothing is asked, nothing is saved
        page->extension = L"*.new";
        page->file = Plant(L"new.txt");
        page->folder = (root / L"new").wstring();
        for (int id : c.buttons)
            Press(id);
        CListCtrlStyled &list = c.type == CCleanerLists::LIST_FILE_MASKS ? page->Masks_List() : page->Exclusions_List();
        const CStoredList &rows = c.type == CCleanerLists::LIST_FILE_MASKS ? page->Masks() : page->Exclusions();
        EXPECT_EQ(list.GetItemCount(), 0);
        EXPECT_EQ(rows.Size(), 0u);
        EXPECT_EQ(page->Messages().size(), told);
        EXPECT_FALSE(Visible(c.list));
        // in the next language, the same
        language.Set_Language(AsLanguage_Manager::LANGUAGE_ITALIAN);
        EXPECT_EQ(std::wstring(page->GetDlgItemText(IDC_FC_LIST_UNAVAILABLE).GetString()),
                  AsLanguage_Manager::Filled(language.Get_String(CFileScannerDialog::List_Not_Shown_Text), {file}));
        // the other list is shown and edited as usual, its buttons on
        Press(c.other_tab);
        EXPECT_FALSE(Visible(IDC_FC_LIST_UNAVAILABLE));
        EXPECT_TRUE(Visible(c.type == CCleanerLists::LIST_FILE_MASKS ? IDC_FC_EXCLUSIONS : IDC_FC_MASKS));
        EXPECT_TRUE(page->GetDlgItem(IDC_FC_REMOVE)->IsWindowEnabled());
        EXPECT_TRUE(page->GetDlgItem(c.type == CCleanerLists::LIST_FILE_MASKS ? IDC_FC_DEFAULT_EXCLUSIONS
                                                                            : IDC_FC_DEFAULT_MASKS)
                        ->IsWindowEnabled());
        Press(c.tab);
        EXPECT_TRUE(Visible(IDC_FC_LIST_UNAVAILABLE));
        page->DestroyWindow();
        page.reset();
        EXPECT_EQ(TestPaths::Read_File(file), before);
        language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    }
}

// Masks that another program of the user wrote into the list's file ("*e" and "*.dll": every
// program and library the elevated drive scan would meet) are not what the scan goes by: the
// page says the list is not the program's, shows the default masks and scans by them, once
// told. The program's own edit of the list is saved with its digest and is the list that the
// next start shows and scans by, without a word.
TEST_F(File_Cleaner_Page, MasksAnotherProgramWroteAreNotScannedByAndThePageSaysSo)
{
    const std::wstring mask_file = CCleanerLists::Get_List_File_Path(CCleanerLists::LIST_FILE_MASKS);
    const std::wstring kept = CListFile::Unrecorded_Path(mask_file);
    const DriveInfo drive = page->drives_to_give.front();
    page->DestroyWindow();
    page.reset();
    const std::wstring program = Plant(L"drive\\x.exe"), library = Plant(L"drive\\y.dll");
    const std::wstring junk = Plant(L"drive\\a.log"), own = Plant(L"drive\\z.mine");
    // as any program of the user may write it: the list's own format, no digest recorded
    ASSERT_TRUE(CListFile::Save(mask_file, {L"*e", L"*.dll"}, {L"", L""}));
    const std::string written = TestPaths::Read_File(mask_file);
    auto start = [&] {
        Start_Page(AsLanguage_Manager::LANGUAGE_ENGLISH, drive);
        page->MoveWindow(0, 0, 710, 345);
        page->ShowWindow(SW_SHOW);
        TestMessages::Pump();
    };
    start();
    // what the page says does not hold up what it scans by
    const std::vector<Test_Page::Shown> messages = page->Messages();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.empty() ? L"" : messages[0].text,
              AsLanguage_Manager::Filled(language.Get_String(CFileScannerDialog::List_Unrecorded_Text), {kept}));
    EXPECT_EQ(TestPaths::Read_File(kept), written) << "the file is kept as it was";
    EXPECT_EQ(page->Masks().Rows(), CCleanerLists::Default_Masks(language));
    Expect_Shown_As_Held("the defaults in place of another program's masks");
    ASSERT_TRUE(Scan_Planted_Drive());
    EXPECT_EQ(Row_Of(page->Results_List(), Slashed(program)), -1);
    EXPECT_EQ(Row_Of(page->Results_List(), Slashed(library)), -1);
    EXPECT_GE(Row_Of(page->Results_List(), Slashed(junk)), 0) << "scanned by the default masks";
    EXPECT_EQ(page->Messages().size(), 1u) << "told more than once";

    // the program's own edit of the list
    Press(IDC_FC_TAB_MASKS);
    page->extension = L"*.mine";
    page->description = L"Mine";
    Press(IDC_FC_ADD_MASK);
    ASSERT_EQ(page->Masks().Size(), 14u);
    page->DestroyWindow();
    page.reset();
    start();
    EXPECT_TRUE(page->Messages().empty());
    ASSERT_EQ(page->Masks().Size(), 14u);
    EXPECT_EQ(page->Masks().At(0).first, L"*.mine");
    ASSERT_TRUE(Scan_Planted_Drive());
    EXPECT_GE(Row_Of(page->Results_List(), Slashed(own)), 0);
    EXPECT_GE(Row_Of(page->Results_List(), Slashed(junk)), 0);
    EXPECT_EQ(Row_Of(page->Results_List(), Slashed(program)), -1);
    EXPECT_EQ(Row_Of(page->Results_List(), Slashed(library)), -1);
}

// An exclusion that another program took out of the list's file comes back: the file is not
// the program's, so the default exclusions stand in (the drive's "RECYCLER" among them) and
// the page says so in the user's language. The close saves them with their digest, so the
// next start says nothing more; the program's own edit is used from then on.
TEST_F(File_Cleaner_Page, AnExclusionAnotherProgramTookOutComesBack)
{
    const std::wstring exclusion_file = CCleanerLists::Get_List_File_Path(CCleanerLists::LIST_FILE_EXCLUSIONS);
    const std::wstring kept = CListFile::Unrecorded_Path(exclusion_file);
    const DriveInfo drive = page->drives_to_give.front();
    page->DestroyWindow();
    page.reset();
    const std::wstring recycled = Plant(L"drive\\RECYCLER\\r.log"), kept_out = Plant(L"drive\\keep\\b.log");
    const std::wstring junk = Plant(L"drive\\a.log");
    // the program's own list, then the same file without the drive's RECYCLER, by another program
    const std::vector<CCleanerLists::Row> defaults = CCleanerLists::Default_Exclusions({drive});
    std::list<std::wstring> column0, column1, taken0, taken1;
    for (const CCleanerLists::Row &row : defaults) {
        column0.push_back(row.first);
        column1.push_back(row.second);
        if (row.first == drive.Root + L"RECYCLER")
            continue;
        taken0.push_back(row.first);
        taken1.push_back(row.second);
    }
    ASSERT_EQ(taken0.size() + 1, column0.size());
    ASSERT_TRUE(recorded.Save(exclusion_file, column0, column1));
    ASSERT_TRUE(CListFile::Save(exclusion_file, taken0, taken1));
    auto start = [&](int number) {
        Start_Page(number, drive);
        page->MoveWindow(0, 0, 710, 345);
        page->ShowWindow(SW_SHOW);
        TestMessages::Pump();
    };
    start(AsLanguage_Manager::LANGUAGE_GERMAN);
    const std::vector<Test_Page::Shown> messages = page->Messages();
    EXPECT_EQ(messages.size(), 1u);
    const std::wstring told = messages.empty() ? L"" : messages[0].text;
    EXPECT_EQ(told, AsLanguage_Manager::Filled(language.Get_String(CFileScannerDialog::List_Unrecorded_Text), {kept}));
    EXPECT_NE(told.find(L"Liste"), std::wstring::npos);
    EXPECT_EQ(page->Exclusions().Rows(), defaults);
    ASSERT_TRUE(Scan_Planted_Drive());
    EXPECT_EQ(Row_Of(page->Results_List(), Slashed(recycled)), -1) << "the exclusion taken out";
    EXPECT_GE(Row_Of(page->Results_List(), Slashed(junk)), 0);
    page->DestroyWindow();
    page.reset();

    // the close saved the defaults as the program's: nothing more to tell
    start(AsLanguage_Manager::LANGUAGE_ENGLISH);
    EXPECT_TRUE(page->Messages().empty());
    EXPECT_EQ(page->Exclusions().Rows(), defaults);
    // the program's own edit
    page->folder = (root / L"drive\\keep").wstring();
    Press(IDC_FC_TAB_EXCLUSIONS);
    Press(IDC_FC_ADD_FOLDER);
    Press(IDC_FC_TAB_DRIVES);
    page->DestroyWindow();
    page.reset();
    start(AsLanguage_Manager::LANGUAGE_ENGLISH);
    EXPECT_TRUE(page->Messages().empty());
    ASSERT_EQ(page->Exclusions().Size(), defaults.size() + 1);
    EXPECT_EQ(page->Exclusions().Rows().back().first, (root / L"drive\\keep").wstring());
    ASSERT_TRUE(Scan_Planted_Drive());
    EXPECT_EQ(Row_Of(page->Results_List(), Slashed(kept_out)), -1);
    EXPECT_EQ(Row_Of(page->Results_List(), Slashed(recycled)), -1);
    EXPECT_GE(Row_Of(page->Results_List(), Slashed(junk)), 0);
}

// The temporary folder the system sets (TEMP; under Wine the profile's Temp, not its
// AppData\Local\Temp), as the page itself finds it: a file lying in it directly is listed,
// as one in a folder below it is.
TEST_F(File_Cleaner_Page, AFileRightInTheTemporaryFolderIsListedAsOneBelowIt)
{
    wchar_t temp[MAX_PATH + 1] = {};
    ASSERT_NE(GetTempPathW(MAX_PATH + 1, temp), 0u);
    const std::filesystem::path folder(temp);
    const std::wstring direct = Job_Folder::Plant_In(folder, L"hk_fc_direct.dat", 30),
                       below = Job_Folder::Plant_In(folder, L"hk_fc_below\\below.dat", 30);
    CListCtrlStyled &points = page->Points_List();
    Click(points, 1, 8); // no Internet cache
    Click(points, 4, 8); // no drive
    Press(IDC_FC_SCAN_NOW);
    const bool listed = Wait([&] { return page->Get_View() == VIEW_RESULTS || page->Get_View() == VIEW_CLEANED; });
    std::vector<std::wstring> rows = Shown_Column(page->Results_List(), 0);
    std::error_code error;
    std::filesystem::remove(direct, error);
    std::filesystem::remove_all(folder / L"hk_fc_below", error);
    ASSERT_TRUE(listed);
    EXPECT_TRUE(page->Messages().empty());
    for (const std::wstring &file : {below, direct}) {
        bool found = false;
        for (const std::wstring &row : rows)
            found = found || _wcsicmp(row.c_str(), Slashed(file).c_str()) == 0;
        EXPECT_TRUE(found) << std::string(file.begin(), file.end()) << " among " << rows.size() << " rows";
    }
}

// A scan's found files are listed a share at a time, the window answering between shares:
// until the last share the scan's view stands with its controls disabled, and neither the
// main window showing the page again nor a second Scan Now discards the rows listed so far.
TEST_F(File_Cleaner_Page, TheFoundFilesAreListedAShareAtATimeAndNothingDiscardsThemMidway)
{
    const int planted = 60;
    for (int i = 0; i < planted; ++i)
        Plant(L"drive\\shares\\found_" + std::to_wstring(i) + L".log");
    page->Scan_Job().Set_Fixed_Tasks({}, {});
    Click(page->Points_List(), 0, 8); // no temporary files
    Click(page->Points_List(), 1, 8); // no Internet cache
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FC_SCAN_NOW, BN_CLICKED),
                      reinterpret_cast<LPARAM>(page->GetDlgItem(IDC_FC_SCAN_NOW)->m_hWnd));
    // the page's messages one at a time, up to the scan's end and no further
    bool ended = false;
    const DWORD start = GetTickCount();
    while (!ended && GetTickCount() - start < 120000) {
        MSG message;
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            Sleep(10);
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
        ended = message.hwnd == page->m_hWnd && message.message == WM_FILE_SCAN_RESULTS;
    }
    ASSERT_TRUE(ended);
    CListCtrlStyled &results = page->Results_List();
    const int first_share = results.GetItemCount();
    EXPECT_GT(first_share, 0);
    EXPECT_LT(first_share, planted) << "every row in one go";
    EXPECT_EQ(page->Get_View(), VIEW_SCANNING);
    EXPECT_TRUE(page->Scan_Running());
    for (int id : {IDC_FC_SCAN_NOW, IDC_FC_TAB_DRIVES, IDC_FC_TAB_MASKS, IDC_FC_POINTS})
        EXPECT_FALSE(page->GetDlgItem(id)->IsWindowEnabled()) << id;
    page->Show_Scan_Setup();
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FC_SCAN_NOW, BN_CLICKED),
                      reinterpret_cast<LPARAM>(page->GetDlgItem(IDC_FC_SCAN_NOW)->m_hWnd));
    EXPECT_EQ(results.GetItemCount(), first_share) << "the rows listed so far were discarded";

    ASSERT_TRUE(Wait([&] { return page->Get_View() == VIEW_RESULTS; }));
    EXPECT_EQ(results.GetItemCount(), planted);
    EXPECT_EQ(page->Get_Found_Count(), planted);
    EXPECT_FALSE(page->Scan_Running());
    for (int id : {IDC_FC_SCAN_NOW, IDC_FC_TAB_DRIVES, IDC_FC_POINTS})
        EXPECT_TRUE(page->GetDlgItem(id)->IsWindowEnabled()) << id;
    Expect_Shown_As_Held("listed in shares");
}
