#pragma once
// The application manager page of the main window: the installed programs with their
// uninstallers and, after an uninstall, the search and removal of what the program left
// behind; the Internet Explorer add-ons, ticked and removed; and the startup entries,
// switched off and on by a click. A hidden modeless child the main dialog creates and
// shows; its workers hand their results back by message.

#include <memory>
#include <string>
#include <vector>
#include "AsCore.h"
#include "AsLanguage_Manager.h"
#include "AStartup_List.h"
#include "AUninstall_List.h"
#include "CBackGroundDraw.h"
#include "CDialog.h"
#include "CImageList.h"
#include "CLabel.h"
#include "CLabelEx.h"
#include "CListCtrlStyled.h"
#include "CPageFrame.h"
#include "CTabButtonEx.h"
#include "CTextProgressCtrl.h"
#include "CXTButton.h"
#include "CXTListCtrl.h"
#include "CXTPReportControl.h"
#include "IMultilanguage.h"
#include "PngPictureControl.h"
#include "SmartBitmap.h"
#include "Leftovers_Worker.h"
#include "Plugin_Remover.h"
#include "Program_List_Reader.h"
#include "Restart_Request.h"
#include "SystemTweaks.h"
#include "Uninstall_Worker.h"

class CDialog_App_Manager : public CDialog, public IMultilanguage, public CBackGroundDraw {
public:
    enum View {
        VIEW_STARTUP = 0,
        VIEW_PROGRAMS = 1,
        VIEW_LEFTOVERS_PROMPT = 2,
        VIEW_LEFTOVERS_SEARCH = 3,
        VIEW_LEFTOVERS_FOUND = 4,
        VIEW_LEFTOVERS_REMOVAL = 5,
        VIEW_UNINSTALLED = 6,
        VIEW_PLUGINS = 7,
        VIEW_PLUGIN_REMOVAL = 8,
        VIEW_NOT_SHOWN = 10
    };

    // engine may be null: the add-on view then lists nothing
    CDialog_App_Manager(AsLanguage_Manager *language, AsCore *engine, CWnd *parent = nullptr);
    ~CDialog_App_Manager() override;

    // Creates the page hidden in parent.
    bool Create(CWnd *parent);
    void Set_Language(int language) override;

    // The programs view; force reads the list again even when the report holds rows.
    void Show_Loading(bool force);
    // The add-on view, read afresh from the engine.
    void Show_Plugins();
    // The startup view (no tab offers it): the Run values and Startup-folder shortcuts,
    // ticked while they start; a click on a row switches the entry off or on.
    void Show_Startup();
    // The engine's progress while the page is the current page.
    void Set_Progress(int percent);
    // WM_UNINSTALL_DONE: on success (result 0) the entry of a report row becomes the
    // uninstalled program and the leftovers prompt shows; a failure changes nothing.
    void On_Uninstall_Done(WPARAM entry, LPARAM result);
    void Show_Leftovers_Prompt();
    // The reader thread, waited for by the main dialog before it closes (null: none yet).
    HANDLE Get_Reader_Handle() const { return reader ? reader->Get_Handle() : nullptr; }

    int Get_View_Mode() const { return view_mode; }
    AUninstall_Entry *Get_Uninstalled() const { return uninstalled; }
    CXTPReportControl &Report() { return report; }
    CListCtrl &Leftovers_List() { return leftovers_list; }
    CListCtrlStyled &Plugin_List() { return plugin_list; }
    CTabButtonEx &Uninstall_Tab() { return tab_uninstall; }
    CTabButtonEx &Plugins_Tab() { return tab_plugins; }
    Leftovers_Worker *Get_Leftovers_Worker() { return leftovers.get(); }
    CTextProgressCtrl &Progress_Bar() { return progress; }

    // the command handlers, also driven by tests
    void On_Show_Updates();
    void On_Next();
    void On_Remove_Leftovers();
    void On_Cancel_Leftovers();
    void Remove_Ticked_Plugins();
    void On_Plugin_Cancel();
    // the tweak groups: apply or restore the ticked boxes' groups
    void On_Optimize();
    void On_Restore();
    // The tweaks view (no tab offers it): the boxes with "Optimize", and "Restore" while a
    // box carries the optimized mark.
    void Show_Tweaks();
    // tweaks: null means the undo file beside the program
    void Set_Tweaks(std::unique_ptr<SystemTweaks> tweaks) { this->tweaks = std::move(tweaks); }
    void Set_Restarter(Restart_Request::Restarter restarter) { this->restarter = restarter; }
    // toggles the tick of a row of the list (its box image with it); in the startup view
    // the entry of the row is switched off or on
    void Toggle_Plugin_Row(int row);
    // the tab images of a language: normal, pressed, hover, selected of each tab
    struct Tab_Images {
        UINT uninstall[4], plugins[4];
    };
    static Tab_Images Tab_Images_Of(int language);

    void DrawBackGround(Gdiplus::Graphics &graphics, unsigned width, unsigned height) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange *exchange) override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnDestroy() override;
    BOOL OnEraseBkgnd(CDC *dc) override;
    HBRUSH OnCtlColor(CDC *dc, CWnd *window, UINT controlType) override;
    // A message box owned by the page, titled with the program's name: all the user needs to
    // read is in text. Tests answer it themselves.
    virtual int Show_Box(const std::wstring &text, UINT type);

    void On_Tab_Uninstall() { Show_Loading(true); }
    void On_Tab_Plugins() { Show_Plugins(); }
    void On_Plugin_Uninstall();
    void On_List_Click(NMHDR *header, LRESULT *result);
    LRESULT On_Programs_Read(WPARAM, LPARAM rows);
    LRESULT On_Leftovers_Progress(WPARAM percent, LPARAM);
    LRESULT On_Leftovers_Found(WPARAM, LPARAM);
    LRESULT On_Leftovers_Removed(WPARAM, LPARAM);
    LRESULT On_List_Refresh(WPARAM, LPARAM);
    LRESULT On_List_Loaded(WPARAM, LPARAM);
    // WM_APP_UNINSTALL_CHOSEN: the uninstaller of the entry starts, when a row still shows it
    LRESULT On_Uninstall_Chosen(WPARAM, LPARAM entry);
    LRESULT On_Plugin_Progress(WPARAM percent, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    // shows exactly the controls of ids; the tabs are always shown
    void Show_Only(std::initializer_list<int> ids);
    void Place_Controls();
    void Fit_Link_Column(const std::wstring &link);
    void Place_Done_Title();
    void Fill_Report(const Program_Rows &rows);
    void Show_Uninstalled();
    void Set_Progress_Bar(int percent);
    std::wstring Text(int id) const;
    void Repaint();
    void Set_Tweak_Boxes_Shown(bool shown);
    // whether the tweak group carries the optimized mark
    bool Is_Marked(int group) const;
    // each tweak box's caption, with the mark where its group has it
    void Draw_Tweak_Captions();
    // the progress of an optimizing or a restore, with the tweaks made on first use
    void Show_Tweak_Progress();
    // a warning naming the boxes of groups in the text of text_id (none: nothing shown)
    void Tell_Groups(int groups, int text_id);
    void Style_Controls();
    void Load_Tab_Images(int language);
    void Select_Tab(CTabButtonEx &selected, CTabButtonEx &other);
    void Set_Row_Tick(int row, bool ticked);
    void Switch_Startup_Entry(int row, bool on);

    AsLanguage_Manager *language;
    AsCore *engine;
    CListCtrlStyled plugin_list;
    CTextProgressCtrl progress;
    CXTPReportControl report;
    CTabButtonEx tab_uninstall;
    CTabButtonEx tab_plugins;
    CXTButton optimize_button;
    CXTButton restore_button;
    CImageList row_images;
    CLabelEx startup_caption;
    // "Warning!", the note, the result title and the result text
    CLabel leftovers_labels[4];
    CXTListCtrl leftovers_list;
    CPageFrame page_frame;
    // "Show updates", the loading text, the to-remove text, the two titles and texts
    CLabel labels[7];
    PngPictureControl pictures[2];
    AStartup_List startup;
    std::unique_ptr<AUninstall_List> programs;
    std::unique_ptr<Program_List_Reader> reader;
    std::unique_ptr<Leftovers_Worker> leftovers;
    std::unique_ptr<Uninstall_Worker> uninstaller;
    std::unique_ptr<Plugin_Remover<AsCore>> plugin_remover;
    std::vector<int> ticked_rows;
    // the records the add-on rows were drawn from (a row's item data: its place here)
    std::vector<APluginDescr> shown_plugins;
    AUninstall_Entry *uninstalled = nullptr;
    int view_mode = VIEW_NOT_SHOWN;
    std::unique_ptr<SystemTweaks> tweaks;
    // the tweak groups optimized and not restored since, which "Restore" can undo
    int optimized_groups = 0;
    Restart_Request::Restarter restarter;
    bool reading = false; // a reader runs whose rows have not arrived
    bool rows_in_old_language = false; // the language changed since the report was filled
};
