#include "CVELDRegistryCleanerDlg.h"

#include "CVELDRegistryCleanerDlg_Shared.h"

#include "AException.h"
#include "ARegistry.h"
#include "CClientDC.h"
#include "CMemDC.h"
#include "CMenu.h"
#include "Control_Place.h"
#include "CPaintDC.h"
#include "AsFonts_Manager.h"
#include "CDataExchange.h"
#include "CMessageBox.h"
#include "CWinApp.h"
#include "CProgramLog.h"
#include "CXTPSkinManager.h"
#include "Page_Routing.h"
#include "Product_Settings.h"
#include "ProgramIdentity.h"
#include "Running_Copy.h"
#include "StartupFunctions.h"
#include "Update_Check_Window.h"
#include "Web_Link.h"
#include "resource.h"

#include "User_Start.h"

#include <commctrl.h>
#include <memory>
#include <thread>

namespace {
const wchar_t *const Caption = L"Quillmark Hivekeeper 2013 x64";
const int Link_Not_Opened = 2020;
const int Window_Width = 800;
const int Window_Height = 600;
// the strip by which the window is dragged; the close and minimise buttons lie right of it
const int Drag_Strip_Right = 712;
const int Drag_Strip_Bottom = 30;

// the pages with a navigation tab: the first ones by page number
const int Tab_Count = 5;
const COLORREF Title_Colour = 0xDDDDDD;
// where every page sits in the client area
const RECT Page_Area = {45, 206, 45 + 710, 206 + 345};
// posted at the start: the scan page the first view does not show
const UINT WM_MAKE_SCAN_PAGES = WM_APP + 0x140;
// posted at the start: a restore the program was ended in is offered once the window shows
const UINT WM_OFFER_INTERRUPTED_RESTORE = WM_APP + 0x141;
// posted from the watch of an opened address: no browser could be started for it (lparam,
// a std::wstring the window frees)
const UINT WM_LINK_NOT_SHOWN = WM_APP + 0x150;
// how long a launcher that finds no browser may take to give up
const DWORD Browser_Start_Wait_Ms = 10000;
}

BEGIN_MESSAGE_MAP(CVELDRegistryCleanerDlg, CDialog)
    ON_MESSAGE(WM_QUERYDRAGICON, On_Query_Drag_Icon)
    ON_BN_CLICKED(IDC_MAIN_MENU, On_Menu_Button)
    ON_BN_CLICKED(IDC_MAIN_CLOSE, On_Close_Button)
    ON_BN_CLICKED(IDC_MAIN_MINIMIZE, On_Minimize_Button)
    ON_BN_CLICKED(IDC_MAIN_SETTINGS, On_Settings_Button)
    ON_BN_CLICKED(IDC_MAIN_UPDATE, On_Update_Button)
    ON_COMMAND(226, On_Help)
    ON_COMMAND(227, On_Support)
    ON_COMMAND(228, On_About)
    ON_COMMAND(3, On_Contact)
    ON_COMMAND(ID_TRAY_RESTORE, On_Tray_Restore)
    ON_COMMAND(ID_TRAY_SCAN, On_Tray_Scan)
    ON_COMMAND(ID_TRAY_SETTINGS, On_Tray_Settings)
    ON_COMMAND(ID_TRAY_EXIT, On_Tray_Exit)
    ON_MESSAGE(WM_EXTERNAL_EXIT, On_External_Exit)
    ON_MESSAGE(WM_ASK_EXIT_DURING_JOB, On_Ask_Exit_During_Job)
    ON_MESSAGE(WM_WATCH_JOB_END, On_Watch_Job_End)
    ON_MESSAGE(WM_GO_TO_PAGE, On_Go_To_Page)
    ON_MESSAGE(WM_OFFER_INTERRUPTED_RESTORE, On_Offer_Interrupted_Restore)
    ON_MESSAGE(WM_DISABLE_NAVIGATION, On_Disable_Navigation)
    ON_MESSAGE(WM_ENABLE_NAVIGATION, On_Enable_Navigation)
    ON_MESSAGE(WM_LANGUAGE_CHANGED, On_Language_Changed)
    ON_MESSAGE(WM_OPEN_LINK_AND_EXIT, On_Open_Link_And_Exit)
    ON_MESSAGE(WM_CLOSE_MODE_CHANGED, On_Close_Mode_Changed)
    ON_MESSAGE(WM_AUTO_UPDATE_CHANGED, On_Auto_Update_Changed)
    ON_MESSAGE(WM_TRAY_NOTIFY, On_Tray_Notify)
    ON_MESSAGE(WM_ENGINE_PROGRESS, On_Engine_Progress)
    ON_MESSAGE(WM_ENGINE_ANIMATION_STATE, On_Engine_Animation_State)
    ON_MESSAGE(WM_ENGINE_JOB_DONE, On_Job_Complete)
    ON_MESSAGE(WM_ENGINE_JOB_ABORTED, On_Job_Aborted)
    // the engine's messages that no page of this build receives are answered here, so
    // none reaches the system's dialog procedure (1026 would be DM_REPOSITION)
    ON_MESSAGE(WM_ENGINE_NOTIFY, On_Engine_Ignored)
    ON_MESSAGE(WM_ENGINE_ITEM_REMOVED, On_Engine_Item_Removed)
    ON_MESSAGE(WM_ENGINE_CATEGORY_COUNT, On_Engine_Category_Count)
    ON_MESSAGE(WM_ENGINE_ITEM_FOUND, On_Engine_Item_Found)
    ON_MESSAGE(WM_ENGINE_ITEMS_FOUND, On_Engine_Items_Found)
    ON_MESSAGE(WM_ENGINE_CURRENT_ITEM, On_Engine_Current_Item)
    ON_MESSAGE(WM_ENGINE_TYPE_COUNT, On_Engine_Type_Count)
    ON_MESSAGE(WM_ENGINE_TYPE_REMOVED, On_Engine_Type_Removed)
    ON_MESSAGE(WM_ENGINE_TYPE_IGNORED, On_Engine_Type_Ignored)
    ON_MESSAGE(WM_ENGINE_CLEAR_RESULTS, On_Engine_Clear_Results)
    ON_MESSAGE(WM_START_SCAN, On_Start_Scan)
    ON_MESSAGE(WM_SHOW_SCAN_OPTIONS, On_Show_Scan_Options)
    ON_MESSAGE(WM_SHOW_RESULTS, On_Show_Results)
    ON_MESSAGE(WM_SHOW_CANCEL_CLEAN, On_Show_Cancel_Clean)
    ON_MESSAGE(WM_RESET_SCAN_PAGE, On_Reset_Scan_Page)
    ON_MESSAGE(WM_TOGGLE_HISTORY, On_Toggle_History)
    ON_MESSAGE(WM_OPEN_HISTORY_ENTRY, On_Open_History_Entry)
    ON_MESSAGE(WM_SHOW_CURRENT_RESULTS, On_Show_Current_Results)
    ON_MESSAGE(WM_FILE_SCAN_REPORT, On_File_Scan_Report)
    ON_MESSAGE(WM_SAVE_HISTORY, On_Save_History)
    ON_MESSAGE(WM_HISTORY_NOT_SAVED, On_History_Not_Saved)
    ON_MESSAGE(WM_UNINSTALL_DONE, On_Uninstall_Done)
    ON_MESSAGE(WM_MAKE_SCAN_PAGES, On_Make_Scan_Pages)
    ON_MESSAGE(WM_LINK_NOT_SHOWN, On_Link_Not_Shown)
END_MESSAGE_MAP()

void CVELDRegistryCleanerDlg::Register_Window_Class()
{
    static bool registered = [] {
        WNDCLASSEXW window_class = {};
        window_class.cbSize = sizeof(window_class);
        window_class.style = CS_DBLCLKS;
        window_class.lpfnWndProc = ::DefDlgProcW;
        window_class.cbWndExtra = DLGWINDOWEXTRA;
        window_class.hInstance = AfxGetInstanceHandle();
        window_class.hIcon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
        window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        window_class.lpszClassName = ProgramIdentity::Main_Window_Class;
        bool main_window = ::RegisterClassExW(&window_class) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
        // the tabs paint and click by themselves: a class that does nothing of its own
        WNDCLASSEXW tab_class = {};
        tab_class.cbSize = sizeof(tab_class);
        tab_class.lpfnWndProc = ::DefWindowProcW;
        tab_class.hInstance = AfxGetInstanceHandle();
        tab_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        tab_class.lpszClassName = L"" MAIN_TAB_CLASS;
        bool tab = ::RegisterClassExW(&tab_class) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
        return main_window && tab;
    }();
    (void)registered;
}

const CVELDRegistryCleanerDlg::Page_Row *CVELDRegistryCleanerDlg::Row_Of(int page)
{
    static const Page_Row rows[] = {
        {ID_PAGE_SCAN, -1, MODE_SCAN, L"Scan", false, &CVELDRegistryCleanerDlg::Show_Scan_Page, IDC_TAB_SCAN, 25, 766,
         {{121, 122, 120, 134}, {771, 772, 770, 783}, {897, 898, 896, 899}, {1046, 1047, 1045, 1048}}},
        {ID_PAGE_BACKUP_RESTORE, LATER_BACKUP, MODE_BACKUP_RESTORE, L"BackUp Restore", false,
         &CVELDRegistryCleanerDlg::Show_Backup_Page, IDC_TAB_BACKUP, 475, 348,
         {{127, 128, 126, 136}, {777, 778, 776, 785}, {889, 890, 888, 891}, {1038, 1039, 1037, 1040}}},
        {ID_PAGE_APP_MANAGER, LATER_APP_MANAGER, MODE_APP_MANAGER, L"App Mamager", true,
         &CVELDRegistryCleanerDlg::Show_App_Manager_Page, IDC_TAB_APP_MANAGER, 325, 312,
         {{124, 125, 123, 135}, {774, 775, 773, 784}, {885, 886, 884, 887}, {1034, 1035, 1033, 1036}}},
        {ID_PAGE_FILE_SCANNER, LATER_FILE_CLEANER, MODE_FILE_SCANNER, L"File Scanner", false,
         &CVELDRegistryCleanerDlg::Show_File_Cleaner_Page, IDC_TAB_FILE_CLEANER, 175, 315,
         {{132, 133, 130, 131}, {781, 782, 779, 780}, {902, 903, 900, 901}, {1051, 1052, 1049, 1050}}},
        {ID_PAGE_REPORT, LATER_RESULTS, MODE_REPORT, L"Report", false, &CVELDRegistryCleanerDlg::Show_Report_Page,
         IDC_TAB_REPORT, 625, 316,
         {{118, 119, 117, 137}, {768, 769, 767, 786}, {893, 894, 892, 895}, {1042, 1043, 1041, 1044}}},
        // the settings page has a button of its own, not a tab
        {ID_PAGE_SETTINGS, LATER_SETTINGS, MODE_SETTINGS, L"Settings", false,
         &CVELDRegistryCleanerDlg::Show_Settings_From_Link, 0, 0, 0, {}},
    };
    for (const Page_Row &row : rows)
        if (row.page == page)
            return &row;
    return nullptr;
}

void CVELDRegistryCleanerDlg::Note_Shown(int page)
{
    const Page_Row *row = Row_Of(page);
    if (!row)
        return;
    mode = row->mode;
    if (row->log_text_first)
        Log(row->log_text, L"Go to state");
    else
        Log(L"Go to state", row->log_text);
}

const UINT *CVELDRegistryCleanerDlg::Tab_Images_Of(int language_number, int page)
{
    const Page_Row *row = Row_Of(page);
    if (!row || !row->tab)
        return nullptr;
    // 0 stands for the default language, English
    switch (language_number) {
    case 0:
    case 1:
        return row->faces[0];
    case 2:
    case 3:
    case 4:
        return row->faces[language_number - 1];
    default:
        return nullptr;
    }
}

CTabButton *CVELDRegistryCleanerDlg::Tab_Of_Page(int page)
{
    return page >= 0 && page < Tab_Count ? &tabs[page] : nullptr;
}

void CVELDRegistryCleanerDlg::DoDataExchange(CDataExchange *exchange)
{
    CDialog::DoDataExchange(exchange);
    for (int page = 0; page < Tab_Count; ++page)
        DDX_Control(exchange, Row_Of(page)->tab, tabs[page]);
    DDX_Control(exchange, IDC_MAIN_MENU, menu_button);
    DDX_Control(exchange, IDC_MAIN_UPDATE, update_button);
    DDX_Control(exchange, IDC_MAIN_SETTINGS, settings_button);
    DDX_Control(exchange, IDC_MAIN_CLOSE, close_button);
    DDX_Control(exchange, IDC_MAIN_MINIMIZE, minimize_button);
    DDX_Control(exchange, IDC_MAIN_TITLE, title_label);
}

CVELDRegistryCleanerDlg::CVELDRegistryCleanerDlg(AsLanguage_Manager *language, AsCore *engine, CWnd *parent)
    : CDialog(IDD_MAIN_DIALOG, parent), engine(engine), scan_options(language, engine),
      scan_progress(language, engine), results(language, engine), history(nullptr),
      file_cleaner(language, engine), app_manager(language, engine, this),
      backup_page(language, engine), language(language),
      mode(MODE_STARTING), tooltip(nullptr),
      tray_language(-1), close_to_tray(false), minimize_to_tray(false), icon(nullptr), tray_kept(true),
      dragging(false), drag_anchor{0, 0}, hidden_start(false), ending(false)
{
    // every dialog and message box after this one wears the program's skin; the main window
    // draws itself
    CXTPSkinManager *skin = XTPSkinManager();
    skin->SetApplyOptions(skin->GetApplyOptions() | xtpSkinApplyFrame);
    skin->Exclude(this);
    if (!skin->LoadSkin(L"Styles\\Vista.cjstyles"))
        GetProgramLog()->WriteEntry(L"Skin", skin->GetLoadError().c_str());
    Register_Window_Class();
    icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
    if (language)
        language->Add_Listener(this);
}

CVELDRegistryCleanerDlg::~CVELDRegistryCleanerDlg()
{
    if (history_writer.joinable())
        history_writer.join();
    if (language)
        language->Remove_Listener(this);
    if (tooltip)
        ::DestroyWindow(tooltip);
    // the icon is known by its window, so it goes while the window exists; the pages'
    // windows go before the shared fonts they were given
    Remove_Tray_Icon();
    if (m_hWnd)
        DestroyWindow();
    AsFonts_Manager::Release_Instance();
}

void CVELDRegistryCleanerDlg::Set_Scheduled_Start(bool hidden)
{
    mode = MODE_SCHEDULED_SCAN;
    hidden_start = hidden;
}

UINT CVELDRegistryCleanerDlg::Tray_Menu_Of(int language_number)
{
    switch (language_number) {
    case 2:
        return IDR_TRAY_MENU_FRENCH;
    case 3:
        return IDR_TRAY_MENU_GERMAN;
    case 4:
        return IDR_TRAY_MENU_ITALIAN;
    default:
        return IDR_TRAY_MENU_ENGLISH;
    }
}

bool CVELDRegistryCleanerDlg::Has_Page(int page) const
{
    // the other pages join this build in later steps; until then their tabs stay off
    switch (page) {
    case ID_PAGE_SCAN:
        return scan_options.m_hWnd && scan_progress.m_hWnd;
    case ID_PAGE_REPORT:
        return results.m_hWnd != nullptr;
    case ID_PAGE_FILE_SCANNER:
        return file_cleaner.m_hWnd != nullptr;
    case ID_PAGE_SETTINGS:
        return settings && settings->m_hWnd != nullptr;
    case ID_PAGE_APP_MANAGER:
        return app_manager.m_hWnd != nullptr;
    case ID_PAGE_BACKUP_RESTORE:
        return backup_page.m_hWnd != nullptr;
    default:
        return false;
    }
}

bool CVELDRegistryCleanerDlg::Create_Scan_Page(CDialog &page)
{
    if (page.m_hWnd)
        return true;
    if (!page.Create(&page == &scan_options ? IDD_SCAN_OPTIONS : IDD_SCAN_PROGRESS, this))
        return false;
    page.SetWindowPos(nullptr, Page_Area.left, Page_Area.top, Page_Area.right - Page_Area.left,
                      Page_Area.bottom - Page_Area.top, SWP_NOZORDER | SWP_NOACTIVATE);
    page.ShowWindow(SW_HIDE);
    // the page of every scan: its picture is ready before it first paints
    if (&page == &scan_progress)
        scan_progress.PrepareBackGround(scan_progress.m_hWnd);
    return true;
}

void CVELDRegistryCleanerDlg::Create_First_Pages()
{
    // A scheduled start shows its scan at once: the scan choice waits until it is asked
    // for, so that nothing stops the window from answering while the scan runs.
    if (mode == MODE_SCHEDULED_SCAN) {
        Create_Scan_Page(scan_progress);
        return;
    }
    // Any other start shows the scan choice; the scan page follows as soon as the window
    // shows, by a posted message, which comes before any input: no click and no job
    // finds it missing.
    Create_Scan_Page(scan_options);
    PostMessage(WM_MAKE_SCAN_PAGES);
}

void CVELDRegistryCleanerDlg::Make_Scan_Pages()
{
    if (!m_hWnd || scan_pages_tried)
        return;
    scan_pages_tried = true;
    Create_Scan_Page(scan_options);
    Create_Scan_Page(scan_progress);
    // a page that could not be made turns its tab off
    Enable_Navigation(navigation_on);
}

LRESULT CVELDRegistryCleanerDlg::On_Make_Scan_Pages(WPARAM, LPARAM)
{
    Make_Scan_Pages();
    return 0;
}

LRESULT CVELDRegistryCleanerDlg::On_Offer_Interrupted_Restore(WPARAM, LPARAM)
{
    // a window started hidden asks once it shows
    if (!IsWindowVisible()) {
        restore_offer_waits = true;
        return 0;
    }
    restore_offer_waits = false;
    AString entry;
    int mask = 0;
    if (mode == MODE_SCHEDULED_SCAN || !engine || !engine->Read_Interrupted_Restore(entry, mask))
        return 0;
    // the page asks each time it shows, until the user has answered
    Make_Page(LATER_BACKUP);
    if (!Has_Page(ID_PAGE_BACKUP_RESTORE) || !navigation_on)
        return 0;
    Deselect_Tabs();
    if (tabs[ID_PAGE_BACKUP_RESTORE].m_hWnd)
        tabs[ID_PAGE_BACKUP_RESTORE].Select();
    Show_Backup_Page();
    return 0;
}

void CVELDRegistryCleanerDlg::OnShowWindow(BOOL show, UINT status)
{
    CDialog::OnShowWindow(show, status);
    if (show && restore_offer_waits)
        PostMessage(WM_OFFER_INTERRUPTED_RESTORE);
}

void CVELDRegistryCleanerDlg::Make_Page(Later_Page which)
{
    if (!m_hWnd || which < 0 || which >= LATER_COUNT || later_tried[which])
        return;
    later_tried[which] = true;
    auto place = [](CWnd &page) {
        page.SetWindowPos(nullptr, Page_Area.left, Page_Area.top, Page_Area.right - Page_Area.left,
                          Page_Area.bottom - Page_Area.top, SWP_NOZORDER | SWP_NOACTIVATE);
        page.ShowWindow(SW_HIDE);
    };
    switch (which) {
    case LATER_RESULTS:
        if (results.Create(IDD_SCAN_RESULTS, this))
            place(results);
        break;
    case LATER_FILE_CLEANER:
        if (file_cleaner.Create(IDD_FILE_CLEANER, this))
            place(file_cleaner);
        break;
    case LATER_BACKUP:
        if (backup_page.Create(IDD_BACKUP_RESTORE, this))
            place(backup_page);
        break;
    case LATER_HISTORY:
        if (history.Create(IDD_HISTORY_PANE, this))
            history.ShowWindow(SW_HIDE);
        break;
    case LATER_SETTINGS:
        Create_Settings_Page();
        break;
    case LATER_APP_MANAGER:
        if (app_manager.Create(this))
            place(app_manager);
        break;
    default:
        break;
    }
    // a page that could not be made turns its tab off
    Enable_Navigation(navigation_on);
}

void CVELDRegistryCleanerDlg::Make_Every_Page()
{
    Make_Scan_Pages();
    for (int which = 0; which < LATER_COUNT; ++which)
        Make_Page(static_cast<Later_Page>(which));
}

bool CVELDRegistryCleanerDlg::Can_Open(int page) const
{
    if (Has_Page(page))
        return true;
    const Page_Row *row = Row_Of(page);
    if (!row)
        return false;
    return row->made < 0 ? !scan_pages_tried : !later_tried[row->made];
}

void CVELDRegistryCleanerDlg::Show_Only(CWnd *page)
{
    CWnd *pages[] = {&scan_options, &scan_progress, &results,
                     &file_cleaner, &backup_page};
    if (page && page->m_hWnd)
        page->ShowWindow(SW_SHOW);
    for (CWnd *other : pages)
        if (other != page && other->m_hWnd)
            other->ShowWindow(SW_HIDE);
    Hide_Settings_Unless(page);
    if (page != &app_manager && app_manager.m_hWnd)
        app_manager.ShowWindow(SW_HIDE);
}

void CVELDRegistryCleanerDlg::Hide_History()
{
    if (history.m_hWnd)
        history.ShowWindow(SW_HIDE);
}

void CVELDRegistryCleanerDlg::Read_Flags()
{
    // read without making the key; a text "1" or a one-byte binary is no setting
    Registry_Key product;
    if (Product_Settings::Open(KEY_QUERY_VALUE, Product_Settings::Missing_Key::Leave, product) != ERROR_SUCCESS)
        return;
    DWORD value = 0;
    if (Read_Setting(product.Get(), Product_Settings::Tray, value))
        tray_kept = value != 0;
    if (Read_Setting(product.Get(), Product_Settings::Close_Mode, value))
        close_to_tray = value != 0;
    if (Read_Setting(product.Get(), Product_Settings::Minimize_Mode, value))
        minimize_to_tray = value != 0;
}

void CVELDRegistryCleanerDlg::Write_Window_Handle()
{
    Product_Settings::Write_Dword(Product_Settings::Hwnd, Running_Copy::Handle_To_Dword(m_hWnd),
                                  Product_Settings::Missing_Key::Make);
}

void CVELDRegistryCleanerDlg::Write_Live_State()
{
    // a restore of the product key puts back the handle and the language of the moment of
    // its backup: another start and Setupmate would look for a window that is gone, and the
    // next start would speak the language of then
    if (!m_hWnd)
        return;
    Write_Window_Handle();
    if (language)
        Product_Settings::Write_Dword(Product_Settings::Language, static_cast<DWORD>(language->Get_Current_Language()),
                                      Product_Settings::Missing_Key::Make);
}

BOOL CVELDRegistryCleanerDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    Read_Flags();
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    for (int page = 0; page < Tab_Count; ++page) {
        if (!tabs[page].m_hWnd)
            continue;
        tabs[page].SetWindowPos(nullptr, Row_Of(page)->tab_x, 130, 150, 60, SWP_NOZORDER | SWP_NOACTIVATE);
        tabs[page].Invalidate(TRUE);
    }
    Set_Language(language ? language->Get_Current_Language() : 1);
    Create_First_Pages();
    // before the window is first shown and before the engine is bound to it; an accepted
    // download ends the start here
    if (ReadUpdateAutoCheck()) {
        Check_For_Update(true);
        if (ending)
            return TRUE;
    }
    if (engine)
        engine->Set_Window(m_hWnd);
    Set_Title(Caption);
    for (CWnd *control : {static_cast<CWnd *>(&menu_button), static_cast<CWnd *>(&update_button),
                          static_cast<CWnd *>(&settings_button), static_cast<CWnd *>(&close_button),
                          static_cast<CWnd *>(&minimize_button), static_cast<CWnd *>(&title_label)})
        if (control->m_hWnd)
            control->Invalidate(TRUE);
    for (CTabButton &tab : tabs)
        tab.SetGroup(&tabs[0], &tabs[1], &tabs[2], &tabs[3], &tabs[4]);
    Style_Buttons();
    Place_Buttons();

    SetWindowPos(nullptr, 0, 0, Window_Width, Window_Height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    HRGN region = ::CreateRoundRectRgn(0, 0, Window_Width + 1, Window_Height, 5, 5);
    if (region && !SetWindowRgn(region, true))
        ::DeleteObject(region);
    background.LoadFromResource(IDB_MAIN_BACKGROUND, L"PNG", AfxGetResourceHandle());
    Prepare_Background();

    Enable_Navigation(true);

    if (mode != MODE_SCHEDULED_SCAN)
        Show_Scan_Page();
    // a restore the program was ended in left the registry half restored
    if (mode != MODE_SCHEDULED_SCAN)
        PostMessage(WM_OFFER_INTERRUPTED_RESTORE);

    if (mode == MODE_SCHEDULED_SCAN) {
        DWORD previous = 0;
        Registry_Key product;
        if (Product_Settings::Open(KEY_QUERY_VALUE, Product_Settings::Missing_Key::Leave, product) == ERROR_SUCCESS)
            Read_Setting(product.Get(), Product_Settings::Hwnd, previous);
        product.Close();
        Product_Settings::Write_Dword(Product_Settings::Silent, previous, Product_Settings::Missing_Key::Make);
        // the start-up has closed a running copy already; one that still runs is asked
        // once more, with a time-out
        if (HWND running = Running_Copy::Find())
            Running_Copy::Close(running);
        Show_Scan_Page();
        scan_progress.Begin_Scan(false);
        Show_Only(&scan_progress);
        if (engine)
            engine->Start_Scan(SCAN_QUICK_MASK, CDialogScanStepSelectOptions::Job_Owner());
    } else {
        Language_Step(language ? language->Get_Current_Language() : 1);
    }
    Write_Window_Handle();
    Place_Buttons();
    Log(L"Initialization", L"Init main window");
    if (HMENU system_menu = ::GetSystemMenu(m_hWnd, FALSE)) {
        ::DeleteMenu(system_menu, 0, MF_BYPOSITION);
        ::DeleteMenu(system_menu, 0, MF_BYPOSITION);
    }
    return TRUE;
}

void CVELDRegistryCleanerDlg::Style_Buttons()
{
    struct Face {
        PngButton *button;
        UINT normal, hover, pressed;
        bool transparent;
        int layout;
    };
    const Face faces[] = {{&close_button, 529, 527, 531, false, 0},    {&minimize_button, 535, 533, 537, false, 0},
                          {&menu_button, 540, 538, 542, true, 1},      {&update_button, 589, 587, 585, true, 1},
                          {&settings_button, 663, 660, 657, true, 1}};
    for (const Face &face : faces) {
        if (!face.button->m_hWnd)
            continue;
        face.button->SetImages(face.normal, face.hover, face.pressed);
        face.button->SetTransparent(face.transparent ? 1 : 0);
        // 1: the caption under the picture
        face.button->m_layoutMode = face.layout;
        face.button->Invalidate(TRUE);
    }
    if (title_label.m_hWnd) {
        title_label.SetFontName(AsFonts_Manager::Get_Instance()->Get_Face_Name().c_str());
        title_label.SetTextColor(Title_Colour);
        title_label.SetTransparent(true);
    }
}

void CVELDRegistryCleanerDlg::Place_Buttons()
{
    // the other buttons and the title, in client pixels
    const Control_Place places[] = {{IDC_MAIN_CLOSE, 747, 1, 44, 18},    {IDC_MAIN_MINIMIZE, 720, 1, 27, 18},
                            {IDC_MAIN_MENU, 673, 45, 48, 49},    {IDC_MAIN_UPDATE, 618, 45, 56, 49},
                            {IDC_MAIN_SETTINGS, 718, 45, 62, 49}, {IDC_MAIN_TITLE, 30, 8, 450, 16}};
    Move_Controls(m_hWnd, places, true);
}

void CVELDRegistryCleanerDlg::Set_Tab_Images(int language_number)
{
    for (int page = 0; page < Tab_Count; ++page) {
        const UINT *images = Tab_Images_Of(language_number, page);
        // a language without pictures of its own keeps the ones shown
        if (!images || !tabs[page].m_hWnd)
            continue;
        tabs[page].SetImages(Row_Of(page)->tab_image, CSize(150, 60), images[0], images[1], images[2], images[3]);
    }
}

void CVELDRegistryCleanerDlg::Deselect_Tabs()
{
    for (CTabButton &tab : tabs)
        if (tab.m_hWnd)
            tab.Deselect();
}

void CVELDRegistryCleanerDlg::Set_Title(const wchar_t *title)
{
    if (title_label.m_hWnd && title_label.GetWindowText() != title)
        title_label.SetText(title);
    if (GetWindowText() != title)
        SetWindowText(title);
}

void CVELDRegistryCleanerDlg::Make_Tooltip()
{
    if (tooltip)
        ::DestroyWindow(tooltip);
    tooltip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, m_hWnd, nullptr,
                                AfxGetInstanceHandle(), nullptr);
    if (!tooltip)
        return;
    const int tools[][2] = {{IDC_MAIN_UPDATE, 225}, {IDC_MAIN_MENU, 226}};
    for (const auto &tool : tools) {
        HWND control = ::GetDlgItem(m_hWnd, tool[0]);
        if (!control)
            continue;
        TOOLINFOW info = {};
        info.cbSize = sizeof(info);
        info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        info.hwnd = m_hWnd;
        info.uId = reinterpret_cast<UINT_PTR>(control);
        info.lpszText = const_cast<wchar_t *>(language ? language->Get_String(tool[1]) : L"");
        ::SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    }
    ::SendMessageW(tooltip, TTM_ACTIVATE, TRUE, 0);
}

void CVELDRegistryCleanerDlg::Set_Language(int language_number)
{
    if (!m_hWnd)
        return;
    if (language_number >= 0)
        Set_Tab_Images(language_number);
    Make_Tooltip();
    if (language) {
        const struct {
            PngButton *button;
            int text;
        } captions[] = {{&menu_button, 226}, {&update_button, 225}, {&settings_button, 103}};
        for (const auto &caption : captions)
            if (caption.button->m_hWnd)
                caption.button->SetText(language->Get_String(caption.text));
    }
    Set_Title(Caption);
}

void CVELDRegistryCleanerDlg::Enable_Navigation(bool enable)
{
    navigation_on = enable;
    for (int page = 0; page < Tab_Count; ++page)
        if (tabs[page].m_hWnd)
            tabs[page].EnableWindow(enable && Can_Open(page));
    if (CWnd *settings = GetDlgItem(IDC_MAIN_SETTINGS))
        settings->EnableWindow(enable && Can_Open(ID_PAGE_SETTINGS));
}

LRESULT CVELDRegistryCleanerDlg::On_Disable_Navigation(WPARAM, LPARAM)
{
    Enable_Navigation(false);
    return 0;
}

LRESULT CVELDRegistryCleanerDlg::On_Enable_Navigation(WPARAM, LPARAM)
{
    Enable_Navigation(true);
    return 0;
}

void CVELDRegistryCleanerDlg::Show_Scan_Page()
{
    int state = scan_progress.Get_State();
    if (state == SCAN_PAGE_QUICK_DONE || state == SCAN_PAGE_CUSTOM_DONE) {
        // a result waiting to be repaired stays in view
        Show_Only(&scan_progress);
    } else {
        Hide_History();
        scan_progress.Set_Total(0);
        if (scan_progress.m_hWnd)
            scan_progress.Show_Last_Scan();
        Show_Only(&scan_options);
        if (tabs[ID_PAGE_SCAN].m_hWnd)
            tabs[ID_PAGE_SCAN].Select();
    }
    Note_Shown(ID_PAGE_SCAN);
}

void CVELDRegistryCleanerDlg::Show_Report_Page()
{
    Make_Page(LATER_RESULTS);
    if (!Has_Page(ID_PAGE_REPORT))
        return;
    results.Show_Current();
    results.Select_Tab(0);
    Show_Only(&results);
    Deselect_Tabs();
    if (tabs[ID_PAGE_REPORT].m_hWnd)
        tabs[ID_PAGE_REPORT].Select();
    Note_Shown(ID_PAGE_REPORT);
}

void CVELDRegistryCleanerDlg::Show_Settings_Page()
{
    Make_Page(LATER_SETTINGS);
    if (!Has_Page(ID_PAGE_SETTINGS))
        return;
    Hide_History();
    settings->Fill_Ignore_List();
    Show_Only(settings.get());
    Note_Shown(ID_PAGE_SETTINGS);
}

void CVELDRegistryCleanerDlg::Go_To_Page(int page)
{
    const Page_Row *row = Row_Of(page);
    if (!row)
        return;
    if (row->made < 0)
        Make_Scan_Pages();
    else
        Make_Page(static_cast<Later_Page>(row->made));
    if (Has_Page(page))
        (this->*row->show)();
}

// ---- painting and dragging ----

LRESULT CVELDRegistryCleanerDlg::On_Query_Drag_Icon(WPARAM, LPARAM)
{
    return reinterpret_cast<LRESULT>(icon);
}

void CVELDRegistryCleanerDlg::OnPaint()
{
    if (IsIconic()) {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        int cx = ::GetSystemMetrics(SM_CXICON);
        int cy = ::GetSystemMetrics(SM_CYICON);
        ::DrawIcon(dc.m_hDC, (client.Width() - cx + 1) / 2, (client.Height() - cy + 1) / 2, icon);
        return;
    }
    Default();
}

void CVELDRegistryCleanerDlg::Prepare_Background()
{
    // the window answers nothing while it erases, and the first erase comes as it shows:
    // the picture is decoded and drawn here once, and every erase only copies pixels
    background_screen.DeleteObject();
    CRect client;
    GetClientRect(&client);
    // a picture that covers the window becomes the bitmap itself, over a new device's
    // background colour (white): a fraction of drawing it through GDI+ into another bitmap
    if (background.GetWidth() >= client.Width() && background.GetHeight() >= client.Height()) {
        if (HBITMAP made = background.GetHBitmap(0xFFFFFFFF)) {
            background_screen.Attach(made);
            return;
        }
    }
    CClientDC window_dc(this);
    CDC memory;
    if (!memory.CreateCompatibleDC(&window_dc) ||
        !background_screen.CreateCompatibleBitmap(&window_dc, client.Width(), client.Height()))
        return;
    CBitmap *replaced = memory.SelectObject(&background_screen);
    // what an erase through a memory context shows: the device's background colour under the picture
    memory.FillSolidRect(&client, window_dc.GetBkColor());
    background.Draw(0, 0, &memory);
    memory.SelectObject(replaced);
}

BOOL CVELDRegistryCleanerDlg::OnEraseBkgnd(CDC *dc)
{
    if (!background_screen.m_hObject) {
        CMemDC memory(dc);
        background.Draw(0, 0, &memory);
        return TRUE;
    }
    CRect area;
    dc->GetClipBox(&area);
    CDC memory;
    if (memory.CreateCompatibleDC(dc)) {
        CBitmap *replaced = memory.SelectObject(&background_screen);
        dc->BitBlt(area.left, area.top, area.Width(), area.Height(), &memory, area.left, area.top, SRCCOPY);
        memory.SelectObject(replaced);
    }
    return TRUE;
}

bool CVELDRegistryCleanerDlg::Is_Own_Message(const MSG *message) const
{
    // owned pop-ups (the message box, the bug report of the worker) are not ours to steer
    return message->hwnd == m_hWnd || ::IsChild(m_hWnd, message->hwnd);
}

BOOL CVELDRegistryCleanerDlg::PreTranslateMessage(MSG *message)
{
    if (!Is_Own_Message(message))
        return FALSE;
    if (tooltip)
        ::SendMessageW(tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(message));
    if (message->message == WM_KEYDOWN)
        return TRUE;
    if (message->message == WM_SYSKEYDOWN && message->wParam != VK_F4)
        return TRUE;
    POINT cursor;
    ::GetCursorPos(&cursor);
    switch (message->message) {
    case WM_LBUTTONDOWN:
        drag_anchor = cursor;
        ScreenToClient(&drag_anchor);
        if (drag_anchor.y <= Drag_Strip_Bottom && drag_anchor.x <= Drag_Strip_Right) {
            dragging = true;
            ::SetCapture(m_hWnd);
        }
        break;
    case WM_MOUSEMOVE:
        if (dragging)
            SetWindowPos(nullptr, cursor.x - drag_anchor.x, cursor.y - drag_anchor.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    case WM_LBUTTONUP:
        if (drag_anchor.y <= Drag_Strip_Bottom && drag_anchor.x <= Drag_Strip_Right) {
            ::ReleaseCapture();
            dragging = false;
        }
        break;
    default:
        break;
    }
    return CDialog::PreTranslateMessage(message);
}

// ---- the update check ----

void CVELDRegistryCleanerDlg::End_For_Update()
{
    Log(L"Exit", L"Update download");
    End_Main_Dialog();
    ending = true;
}

void CVELDRegistryCleanerDlg::Check_For_Update(bool automatic)
{
    // a running repair or backup is stopped at its next check and waited for, never killed
    Update_Check_Window check(language, [this] { return Stop_Engine(); }, [this] { End_For_Update(); });
    check.Run(automatic);
}

void CVELDRegistryCleanerDlg::Run_Update_Button()
{
    if (ending)
        return;
    Update_Check_Window check(language, [this] { return Stop_Engine(); }, [this] { End_For_Update(); });
    check.Run_From_Button();
}

LRESULT CVELDRegistryCleanerDlg::On_Auto_Update_Changed(WPARAM flag, LPARAM)
{
    // the settings page's box follows the flag
    if (settings && settings->m_hWnd)
        ::CheckDlgButton(settings->m_hWnd, IDC_SET_AUTO_UPDATE, flag ? BST_CHECKED : BST_UNCHECKED);
    return 0;
}

void CVELDRegistryCleanerDlg::On_Settings_Button()
{
    Deselect_Tabs();
    Open_Settings_General();
}

// ---- the menu of links ----

void CVELDRegistryCleanerDlg::On_Menu_Button()
{
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    const UINT items[] = {226, 227, 228, 3};
    for (UINT item : items)
        menu.AppendMenu(MF_STRING, item, language ? language->Get_String(static_cast<int>(item)) : L"");
    RECT button = {};
    if (CWnd *control = GetDlgItem(IDC_MAIN_MENU))
        control->GetWindowRect(&button);
    ::TrackPopupMenu(menu.m_hMenu, TPM_VERPOSANIMATION | TPM_LEFTALIGN | TPM_TOPALIGN, button.left, button.top + 45, 0,
                     m_hWnd, nullptr);
}

void CVELDRegistryCleanerDlg::On_Help()
{
    Open_Link(Web_Link::Help_Page);
}

void CVELDRegistryCleanerDlg::On_Contact()
{
    Open_Link(Web_Link::Contact_Page);
}

void CVELDRegistryCleanerDlg::On_Support()
{
    std::wstring code = language ? language->Get_Language_Code() : L"en";
    Open_Link(Web_Link::Support_Address(Product_Settings::Text(Product_Settings::Support_Link), code));
}

void CVELDRegistryCleanerDlg::Open_Link(const std::wstring &address)
{
    // the shell shows nothing when it cannot: the user gets the address to open himself
    auto programs = std::make_shared<User_Start::Address_Programs>();
    if (!Web_Link::Open(address, *programs)) {
        Tell(AsLanguage_Manager::Filled(AsLanguage_Manager::Text_Of(language, Link_Not_Opened), {address}));
        return;
    }
    // nor does the launcher that finds no browser to start: its end is followed apart, and
    // the window goes on meanwhile
    const HWND window = m_hWnd;
    std::thread([programs, window, address] {
        if (!User_Start::No_Browser_Started(*programs, Browser_Start_Wait_Ms))
            return;
        auto *told = new std::wstring(address);
        if (!::PostMessageW(window, WM_LINK_NOT_SHOWN, 0, reinterpret_cast<LPARAM>(told)))
            delete told;
    }).detach();
}

LRESULT CVELDRegistryCleanerDlg::On_Link_Not_Shown(WPARAM, LPARAM address)
{
    std::unique_ptr<std::wstring> told(reinterpret_cast<std::wstring *>(address));
    if (told)
        Tell(AsLanguage_Manager::Filled(AsLanguage_Manager::Text_Of(language, Link_Not_Opened), {*told}));
    return 0;
}

void CVELDRegistryCleanerDlg::Tell(const std::wstring &text)
{
    CMessageBox::Show(m_hWnd, language, text.c_str(), MB_OK | MB_ICONWARNING);
}

void CVELDRegistryCleanerDlg::On_About()
{
    if (engine && engine->job != 0)
        return;
    Deselect_Tabs();
    Open_Settings_General();
}
