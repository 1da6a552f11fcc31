#pragma once
// The settings page of the main window: how the program closes and minimises, autorun,
// the automatic update check, the language, the ignore list, and the scheduled scan. A
// hidden modeless child the main dialog creates and shows; three tabs choose its views.
// The schedule it edits is the engine's own; one worker applies it to the Task Scheduler.

#include <functional>
#include <memory>
#include <atomic>
#include <mutex>
#include <string>
#include "AsCore.h"
#include "AsLanguage_Manager.h"
#include "CBackGroundDraw.h"
#include "CDateTimeCtrl.h"
#include "CDialog.h"
#include "CImageList.h"
#include "CLabel.h"
#include "CLabelEx.h"
#include "Fitted_Face.h"
#include "CListCtrlStyled.h"
#include "CPageFrame.h"
#include "CTabButtonEx.h"
#include "CXTButton.h"
#include "CXTHyperLink.h"
#include "ComboBoxEx.h"
#include "IMultilanguage.h"
#include "Schedule_Apply_Worker.h"
#include "Settings_Views.h"
#include "SmartBitmap.h"

class CDialogSettings : public CDialog, public IMultilanguage, public CBackGroundDraw {
public:
    // engine may be null: the page then has no ignore list and no schedule
    CDialogSettings(AsLanguage_Manager *language, AsCore *engine, CWnd *parent = nullptr);
    ~CDialogSettings() override;

    bool Create(CWnd *parent);
    void Set_Language(int language) override;

    void Show_General();
    // the general view with its tab selected (the main dialog's Settings button)
    void Show_General_Tab();
    void Show_Ignore_List();
    void Fill_Ignore_List();

    // The schedule views. Show_Schedule is the monthly one.
    void Show_Schedule_Selector();
    // apply false: only shows (the "settings." links)
    void Show_Schedule(bool apply = true);
    void Show_Daily(bool apply = true);
    void Show_Weekly(bool apply = true);
    void Show_Schedule_Type(int type, bool apply = true);
    // The schedule tab, also what the "settings." links open: the view of the schedule's
    // own type, with nothing changed and nothing applied.
    void Show_Current_Schedule();

    int Get_View() const { return view; }
    CListCtrlStyled &Ignored_List() { return ignored_list; }
    // waits for the schedule's worker; false when it was still busy after timeout_ms
    bool Wait_Schedule_Applied(DWORD timeout_ms) { return worker.Wait_Idle(timeout_ms); }
    unsigned Schedule_Applies() const { return worker.Applies_Done(); }
    unsigned Schedule_Requests() const { return requests; }

    // the handlers, also driven by tests
    void On_Tab_General();
    void On_Tab_Ignored();
    void On_Tab_Schedule();
    void On_Close_Mode(UINT id);
    void On_Autorun();
    void On_Auto_Update();
    void On_Prompt_Update();
    void On_Autorun_Label();
    void On_Auto_Update_Label();
    void On_Language();
    void On_Remove();
    void On_Schedule_Type();
    void On_Start_Time(NMHDR *header, LRESULT *result);
    void On_Day_Of_Month(NMHDR *header, LRESULT *result);
    void On_Day_Box(UINT id);
    void On_Month_Box(UINT id);
    // toggles the mark of a row of the ignore list
    void Toggle_Row(int row);

    void DrawBackGround(Gdiplus::Graphics &graphics, unsigned width, unsigned height) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange *exchange) override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnDestroy() override;
    BOOL OnEraseBkgnd(CDC *dc) override;
    HBRUSH OnCtlColor(CDC *dc, CWnd *window, UINT controlType) override;
    void On_List_Click(NMHDR *header, LRESULT *result);
    // A message box owned by the page; tests answer it themselves.
    virtual int Show_Box(const std::wstring &text, UINT type);
    // tells the user when the registry refused a choice of the page
    void Tell_Unless_Stored(bool stored);

    DECLARE_MESSAGE_MAP()

private:
    void Place_Controls();
    // the close and minimise choices and the maker's text in a smaller face where a
    // translation would be cut
    void Fit_Choices();
    void Apply_Autorun();
    void Hide_Views();
    void Show_None_View(bool apply);
    void Load_Pickers();
    void Update_Schedule_Text();
    void Start_Apply_Thread();
    void Apply_Schedule_Worker();
    LRESULT On_Schedule_Not_Highest(WPARAM, LPARAM);
    void Show_Ids(const int *ids, size_t count, bool shown);
    void Show_Id(int id, bool shown);
    void Repaint_Page();
    void Select_Tab(CTabButtonEx &selected);
    void Write_Schedule(const std::function<void(CScheduledTask &)> &change);
    int Schedule_Type() const;
    unsigned Read_Boxes(const int *ids, int count) const;
    void Set_Boxes(const int *ids, int count, unsigned mask);
    std::wstring Text(int id) const;

    AsLanguage_Manager *language;
    AsCore *engine;
    CScheduledTask *task;
    int view = SETTINGS_VIEW_INITIAL;
    CTabButtonEx tab_general, tab_ignored, tab_schedule;
    CListCtrlStyled ignored_list;
    ComboBoxEx schedule_combo, language_combo;
    CDateTimeCtrl start_time, day_picker;
    CXTButton remove_button;
    CXTHyperLink web_link;
    CLabelEx ignored_caption, schedule_intro;
    Fitted_Face fitted_faces[5];
    CLabel general_heading, ignored_heading, schedule_heading, description;
    CPageFrame page_frame;
    SmartBitmap about;
    HBRUSH brushes[2] = {};
    CImageList marks;
    // held by each apply and by every change of the schedule on this thread
    std::mutex apply_lock;
    // the failure of the applies since the last whole save, once it was told
    std::atomic<int> told_outcome{CTaskSchedulerClient::SAVE_DONE};
    Schedule_Apply_Worker worker;
    unsigned requests = 0;
};
