#pragma once
// The program's main window: a borderless 800 x 600 pop-up with the navigation tabs, the
// page area, the tray icon and the close paths. It is the window bound to the engine and
// hands each engine message to the page of the job that runs. A tab whose page is not
// part of this build stays disabled.

#include "AsCore.h"
#include "AsLanguage_Manager.h"
#include "CBitmap.h"
#include "CDialogBackUpRestore.h"
#include "CDialog.h"
#include "CDialog_App_Manager.h"
#include "CDialogHistory.h"
#include "CDialogScanInProcess.h"
#include "CDialogScanResults.h"
#include "CDialogScanStepSelectOptions.h"
#include "CLabel.h"
#include "CFileScannerDialog.h"
#include "CDialogSettings.h"
#include "CXTTrayIcon.h"
#include "IMultilanguage.h"
#include "Main_Dialog_Messages.h"
#include "PngButton.h"
#include "SmartBitmap.h"
#include "CTabButton.h"

#include <atomic>
#include <memory>
#include <thread>

class CVELDRegistryCleanerDlg : public CDialog, public IMultilanguage {
public:
    CVELDRegistryCleanerDlg(AsLanguage_Manager *language, AsCore *engine, CWnd *parent = nullptr);
    ~CVELDRegistryCleanerDlg() override;

    // before the modal run: "-scan" (false) or "-scanwait" (true)
    void Set_Scheduled_Start(bool hidden);
    void Set_Language(int language) override;

    void Go_To_Page(int page);
    // every page made now, as a visit of each would make it
    void Make_Every_Page();
    // both scan pages made now: the one the first view does not show is made later (see
    // Create_First_Pages), or at once by whatever needs it first
    void Make_Scan_Pages();
    void Show_Scan_Page();
    void Show_Report_Page();
    void Show_Settings_Page();

    int Get_Mode() const { return mode; }
    bool Is_Close_To_Tray() const { return close_to_tray; }
    bool Is_Minimize_To_Tray() const { return minimize_to_tray; }
    bool Is_Hidden_Start() const { return hidden_start; }
    CXTTrayIcon *Get_Tray_Icon() const { return tray_icon.get(); }
    int Get_Tray_Language() const { return tray_language; }
    // the tray menu resource of a language number
    static UINT Tray_Menu_Of(int language);
    // the main window's class, registered once as a dialog class, and its tabs' class
    static void Register_Window_Class();
    // the navigation tab of a page number (WM_GO_TO_PAGE's), or null
    CTabButton *Tab_Of_Page(int page);
    // the tab images (normal, pressed, hover, selected) of a language and page; null for a
    // language whose images are not built in
    static const UINT *Tab_Images_Of(int language, int page);

    AsCore *engine;
    // the pages, created as hidden children at the page rectangle
    CDialogScanStepSelectOptions scan_options;
    CDialogScanInProcess scan_progress;
    CDialogScanResults results;
    CDialogHistory history;
    // the file cleaner page
    CFileScannerDialog file_cleaner;
    // >>> settings page
    std::unique_ptr<CDialogSettings> settings;
    // <<< settings page
    // the application manager page (page 2, job mode 2)
    CDialog_App_Manager app_manager;
    // the backup and restore page (page 1, job mode 1)
    CDialogBackUpRestore backup_page;

protected:
    void DoDataExchange(CDataExchange *exchange) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    BOOL PreTranslateMessage(MSG *message) override;
    void OnSysCommand(UINT id, LPARAM lParam) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC *dc) override;
    void OnClose() override;
    BOOL OnQueryEndSession() override;
    void OnEndSession(BOOL ending) override;
    void OnWindowPosChanging(WINDOWPOS *position) override;

    // The exit question (Exit_Question's text); IDYES ends the program, once the running
    // restore, backup or repair has ended. standard_box: WM_CLOSE's system box instead of
    // the program's own. Tests answer it themselves.
    virtual int Ask_Exit(bool standard_box);
    // The last step of every ending path.
    virtual void End_Main_Dialog();
    // The update check: automatic at start, or manual from the update button. An accepted
    // download ends the main dialog. Tests stand in for the service and its dialogs.
    virtual void Check_For_Update(bool automatic);
    // The update button: the prompt (unless automatic checks are allowed), then the check.
    virtual void Run_Update_Button();
    // A message the user reads in the program's box; tests read it themselves.
    virtual void Tell(const std::wstring &text);
    // An accepted download: the program ends so that the new version can be installed.
    void End_For_Update();

    LRESULT On_External_Exit(WPARAM, LPARAM);
    LRESULT On_Ask_Exit_During_Job(WPARAM, LPARAM);
    LRESULT On_Watch_Job_End(WPARAM, LPARAM);
    LRESULT On_Go_To_Page(WPARAM page, LPARAM);
    // shows the backup page, which offers the restore the program was ended in
    LRESULT On_Offer_Interrupted_Restore(WPARAM, LPARAM);
    void OnShowWindow(BOOL show, UINT status) override;
    LRESULT On_Disable_Navigation(WPARAM, LPARAM);
    LRESULT On_Enable_Navigation(WPARAM, LPARAM);
    LRESULT On_Language_Changed(WPARAM language, LPARAM);
    LRESULT On_Open_Link_And_Exit(WPARAM, LPARAM);
    LRESULT On_Link_Not_Shown(WPARAM, LPARAM address);
    LRESULT On_Close_Mode_Changed(WPARAM which, LPARAM flag);
    LRESULT On_Tray_Notify(WPARAM, LPARAM mouse);
    LRESULT On_Query_Drag_Icon(WPARAM, LPARAM);
    LRESULT On_Engine_Progress(WPARAM, LPARAM);
    LRESULT On_Engine_Animation_State(WPARAM, LPARAM);
    LRESULT On_Job_Complete(WPARAM job, LPARAM);
    LRESULT On_Job_Aborted(WPARAM job, LPARAM);
    LRESULT On_Engine_Ignored(WPARAM, LPARAM);
    // a record the scan progress page's own repair removed
    LRESULT On_Engine_Item_Removed(WPARAM record, LPARAM);
    LRESULT On_Engine_Category_Count(WPARAM index, LPARAM count);
    LRESULT On_Engine_Item_Found(WPARAM record, LPARAM);
    LRESULT On_Engine_Items_Found(WPARAM, LPARAM);
    LRESULT On_Engine_Current_Item(WPARAM record, LPARAM);
    LRESULT On_Engine_Type_Count(WPARAM type, LPARAM count);
    LRESULT On_Engine_Type_Removed(WPARAM type, LPARAM count);
    LRESULT On_Engine_Type_Ignored(WPARAM type, LPARAM count);
    LRESULT On_Engine_Clear_Results(WPARAM, LPARAM);
    LRESULT On_Start_Scan(WPARAM quick, LPARAM);
    LRESULT On_Show_Scan_Options(WPARAM, LPARAM);
    LRESULT On_Show_Results(WPARAM, LPARAM);
    LRESULT On_Show_Cancel_Clean(WPARAM, LPARAM);
    LRESULT On_Reset_Scan_Page(WPARAM, LPARAM);
    LRESULT On_Toggle_History(WPARAM how, LPARAM);
    LRESULT On_Open_History_Entry(WPARAM record, LPARAM);
    LRESULT On_Show_Current_Results(WPARAM, LPARAM);
    LRESULT On_Save_History(WPARAM count, LPARAM no_file);
    LRESULT On_History_Not_Saved(WPARAM, LPARAM);
    // waits for the history file's writer, then tells a file it could not write
    void End_History_Writer();
    LRESULT On_Auto_Update_Changed(WPARAM flag, LPARAM);
    // the file cleaner page's part: its page, its own registry scan and its report
    void Show_File_Cleaner_Page();
    void Route_File_Cleaner_Item(AKey_Descr *record);
    void Route_File_Cleaner_Job_End(int job, LPARAM outcome, bool aborted);
    LRESULT On_File_Scan_Report(WPARAM copy_only, LPARAM);
    // the application manager page's side of the main window
    LRESULT On_Uninstall_Done(WPARAM entry, LPARAM result);
    void Show_App_Manager_Page();
    // the close paths let a running program-list reader end first, 10 s at most
    void Wait_For_App_Manager_Reader();

    void On_Close_Button();
    void On_Minimize_Button();
    void On_Settings_Button();
    void On_Update_Button() { Run_Update_Button(); }
    void On_Menu_Button();
    void On_Help();
    void On_Support();
    // opens a page of the menu of links, or tells the user it could not and which it was
    void Open_Link(const std::wstring &address);
    void On_About();
    void On_Contact();
    void On_Tray_Restore();
    void On_Tray_Scan();
    void On_Tray_Settings();
    void On_Tray_Exit();

    DECLARE_MESSAGE_MAP()

public:
    // The running job that stopping would leave half done (a restore, a backup or a
    // repair), else 0.
    int Unfinished_Job() const;
    // What the exit question asks now: what stopping the unfinished job leaves, or the
    // plain question.
    std::wstring Exit_Question() const;
    // An exit was chosen and waits for the unfinished job's end.
    bool Is_Exit_Waiting() const { return exit_after_job; }
    // The end of the session is held back while a restore runs (the reason Windows shows).
    bool Is_Session_Held() const { return session_held; }

private:
    // the close paths after the question (or none)
    void Close_With_Question(bool standard_box);
    // the end after a question answered Yes: at once, or once the unfinished job has ended
    void Exit_When_Done();
    // the page of the awaited job says that the program closes once it has ended
    void Tell_Exit_After_Job();
    // the awaited job's page shows text in its running view; an empty text takes it back
    void Tell_Job_Page(const std::wstring &text);
    // the awaited job's result when it left part undone, with where the log is
    void Tell_Awaited_Job_Result();
    // WM_EXTERNAL_EXIT's answer: whether the window ends, and if not, why it stays
    unsigned External_Exit_Answer_Now() const;
    // this copy's window handle and language, written again over what a restore wrote
    void Write_Live_State();
    // polls for the unfinished job's end, for a waiting exit or a held session
    void Watch_Job_End();
    // a box, dialog or menu still open when the window ends from elsewhere (the exit
    // question among them) ends as its Cancel would, and so does every one opened until
    // the window is gone: the program must not wait for the user then
    void End_Modal_Loops();
    void Hide_To_Tray();
    // stops the engine and waits for its worker, letting its sent messages through
    bool Stop_Engine();
    // Posts a frame repaint and builds the tray icon when the language changed or none
    // exists; the icon is kept hidden once the window came back from the tray with "Tray" 0.
    void Language_Step(int language);
    void Remove_Tray_Icon();
    void Hide_Tray_If_Not_Kept();
    void Set_Title(const wchar_t *title);
    void Make_Tooltip();
    void Enable_Navigation(bool enable);
    // a tab whose page is not in this build never comes on
    bool Has_Page(int page) const;
    // The page of the first view (the scan choice, or the scan progress for a scheduled
    // start) is made before the window shows; the scan progress of any other start just
    // after it shows; each of the others, the scan choice of a scheduled start too, when
    // it is first asked for, so that the window is on screen at once and never stops
    // answering to make a page nobody opened. A tab is on while its page exists or is
    // still to be made.
    enum Later_Page { LATER_RESULTS, LATER_FILE_CLEANER, LATER_BACKUP, LATER_HISTORY, LATER_SETTINGS,
                      LATER_APP_MANAGER, LATER_COUNT };
    // What each page of the window is, one row a page by its number (WM_GO_TO_PAGE's).
    struct Page_Row {
        int page;
        int made;                // the Later_Page that makes it; -1 for the scan pages
        int mode;                // the mode its showing sets
        const wchar_t *log_text; // its line in the program log
        bool log_text_first;     // the line names the page before "Go to state"
        void (CVELDRegistryCleanerDlg::*show)();
        int tab;                 // its navigation tab; 0 for a page without one
        int tab_x;               // the tab's left edge
        int tab_image;           // the id the tab maps to the page it asks for
        UINT faces[4][4];        // normal, pressed, hover, selected, by language (English,
                                 // French, German, Italian)
    };
    static const Page_Row *Row_Of(int page);
    // the mode and the log line of the page shown
    void Note_Shown(int page);
    void Create_First_Pages();
    bool Create_Scan_Page(CDialog &page);
    LRESULT On_Make_Scan_Pages(WPARAM, LPARAM);
    void Make_Page(Later_Page which);
    bool Can_Open(int page) const;
    // the backup and restore page: shown with its backup view; the ends of its own jobs
    void Show_Backup_Page();
    void Backup_Job_Done(WPARAM job, LPARAM outcome);
    void Backup_Job_Aborted(WPARAM job, LPARAM outcome);
    // shows the one page and hides every other (the history pane stays as it is)
    void Show_Only(CWnd *page);
    void Hide_History();
    void Read_Flags();
    void Write_Window_Handle();
    bool Is_Own_Message(const MSG *message) const;
    // the window's own controls: tab images by language, button faces, the title's look
    void Set_Tab_Images(int language);
    void Style_Buttons();
    void Prepare_Background();
    void Place_Buttons();
    void Deselect_Tabs();
    // >>> settings page
    void Create_Settings_Page();
    void Hide_Settings_Unless(CWnd *page);
    // the Settings button, the tray's settings and the about command: the general view
    void Open_Settings_General();
    // WM_GO_TO_PAGE 5, the "settings." links: the view of the current schedule
    void Show_Settings_From_Link();
    // <<< settings page

    AsLanguage_Manager *language;
    int mode;
    HWND tooltip;
    std::unique_ptr<CXTTrayIcon> tray_icon;
    int tray_language;
    bool close_to_tray;
    bool minimize_to_tray;
    SmartBitmap background;
    // the background as the erase paints it, composed before the window first shows
    CBitmap background_screen;
    HICON icon;
    bool tray_kept;
    // "Tray" is 0 and the window came back from the tray: its icon stays hidden
    bool tray_hidden_on_return = false;
    bool dragging;
    POINT drag_anchor;
    bool hidden_start;
    bool ending;
    // the exit question is open
    bool asking = false;
    // Yes was answered during an unfinished job: the window ends once it has ended
    bool exit_after_job = false;
    // the job that exit waits for
    int awaited_job = 0;
    // an exit request from outside posted the question, which is not open yet
    bool exit_question_posted = false;
    // the end of the session was refused while a job runs; its reason is up
    bool session_held = false;
    // a scan's history file is flushed to the disk, which a busy disk may take seconds for:
    // written on a thread of its own, which sets history_failed when it could not
    std::thread history_writer;
    std::atomic<bool> history_failed{false};
    // the later pages tried already, and whether navigation is on (a page made later
    // gets its tab in that state)
    bool later_tried[LATER_COUNT] = {};
    bool scan_pages_tried = false;
    bool navigation_on = true;
    // the offer of an interrupted restore waits for the window to show
    bool restore_offer_waits = false;

    // the window's own controls
    PngButton menu_button;
    PngButton update_button;
    PngButton settings_button;
    // the five navigation tabs, by page number
    CTabButton tabs[5];
    PngButton close_button;
    PngButton minimize_button;
    CLabel title_label;
};
