#pragma once
// The page of a running registry scan, its result and the repair of the chosen problems:
// progress, the item being checked, counts and states per category, the summary, the
// details view with every found problem, Fix, and the clean result.
//
// Only the jobs of the scan pages concern it: a job started by another page resets it to
// its start state (its records are about to go), and that job's end is never its own.

#include <memory>
#include <string>
#include <vector>
#include "AAnimated_Image.h"
#include "CBackGroundDraw.h"
#include "CButton.h"
#include "CDialog.h"
#include "CLabel.h"
#include "CLabelEx.h"
#include "CPieChartWnd.h"
#include "CTextProgressCtrl.h"
#include "CXTButton.h"
#include "DialogViewScanDetails.h"
#include "IMultilanguage.h"
#include "PngButton.h"
#include "ScanPointsReport.h"
#include "SmartBitmap.h"
#include "VerticalProgress.h"

class AKey_Descr;
struct Control_Place;
struct Scan_Page_Control;
class AsCore;
class AsLanguage_Manager;

enum Scan_Page_State {
    SCAN_PAGE_IDLE = 0,
    SCAN_PAGE_QUICK_SCAN = 1,
    SCAN_PAGE_QUICK_DONE = 2,
    SCAN_PAGE_CUSTOM_SCAN = 3,
    SCAN_PAGE_CUSTOM_DONE = 4,
    SCAN_PAGE_REPAIRING = 5,
    SCAN_PAGE_CLEAN = 7,
    // a job of the page that was stopped or failed: its outcome shows until a new scan
    SCAN_PAGE_ENDED = 8
};

class CDialogScanInProcess : public CDialog, public IMultilanguage, public CBackGroundDraw {
public:
    CDialogScanInProcess(AsLanguage_Manager *language, AsCore *engine, CWnd *parent = nullptr);
    ~CDialogScanInProcess() override;

    void Set_Language(int language) override;

    // the main window's calls (see the routing in the header's comment)
    void Begin_Scan(bool quick);
    // Every engine message passes here first: a job of another owner resets the page
    // before the engine frees the records the page holds.
    void Check_Job_Owner();
    LRESULT Set_Progress(int percent);
    LRESULT Add_Report_Item(AKey_Descr *record);
    LRESULT Set_Category_Step(int index, int count);
    LRESULT Set_Animation_State(int index, unsigned engine_state);
    LRESULT Add_Found_Item(AKey_Descr *record);
    // WM_ENGINE_ITEM_REMOVED of the page's own repair: the repaired row leaves the
    // details view (the record is only compared, never used)
    LRESULT Add_Repair_Item(const AKey_Descr *record);
    // WM_ENGINE_JOB_DONE and WM_ENGINE_JOB_ABORTED: the page's own jobs only
    void On_Job_Done(int job, LPARAM outcome);
    void On_Job_Aborted(int job, LPARAM outcome);
    void Show_Last_Scan();
    // during the page's repair: what an exit chosen meanwhile waits for (empty: nothing)
    void Tell_Exit_After_Job(const std::wstring &text);

    void On_Fix();
    void On_Pause();
    void On_Scan_Again();
    void On_View_Details();
    void On_Settings_Link();
    void On_Show_Report();

    int Get_State() const { return state; }
    int Get_Total() const { return total; }
    void Set_Total(int value) { total = value; }
    int Get_Count(int index) const { return index >= 0 && index < 16 ? counts[index] : 0; }
    // the state of the category's status image
    int Get_Status(int index);
    // the three bars: categories with serious problems, clean ones, minor problems
    int Red_Bar() const { return bars[0]; }
    int Green_Bar() const { return bars[1]; }
    int Amber_Bar() const { return bars[2]; }
    int Repaired_Count() const { return repaired; }
    ScanPointsReport &Summary() { return summary; }
    CPieChartWnd &Pie() { return pie; }
    const std::wstring &Get_Heading() const { return heading; }
    // the face the total is drawn in (a face the machine lacks falls back to another)
    void Set_Heading_Face(const std::wstring &face);
    const std::wstring &Get_Outcome_Text() const { return outcome_text; }
    int Kept_Count() const { return kept; }
    int Warning_Step() const { return warning_step; }
    std::wstring Summary_Text() const;
    // the found records' view, its window made at its first use
    DialogViewScanDetails &Details()
    {
        Make_Details();
        return details;
    }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    BOOL OnEraseBkgnd(CDC *dc) override;
    void OnTimer(UINT_PTR id) override;
    void DrawBackGround(Gdiplus::Graphics &graphics, unsigned width, unsigned height) override;
    HBRUSH OnCtlColor(CDC *dc, CWnd *window, UINT controlType) override;
    // makes one of the controls that come after the first paint; null when it could not be
    virtual HWND Create_Control(const wchar_t *kind, DWORD style, const Control_Place &place, int id);
    DECLARE_MESSAGE_MAP()

private:
    // a pop-up the user may never open: made when first asked for, not with the page
    bool Make_Details();
    // the controls no job shows before its end, made after the page's first paint or when
    // first needed; throws when one could not be made, and then leaves none made
    bool Make_Later_Controls();
    // The page's control of the id, a later one made first (with its group); null while the
    // page has no window. Every use of a control that may come later goes through here.
    CWnd *Control(int id);
    // the texts of the controls that show the language's, and what follows from them; later_only:
    // only those of the controls made later
    void Set_Control_Texts(int number, bool later_only);
    static void Style_Scanning_Text(CLabelEx &label);
    static void Style_Link(CLabelEx &link);
    static void Style_Grey_Button(CXTButton &button);
    void Show(std::initializer_list<int> ids, bool show);
    void Hide_Controls();
    // where the page's table places the control; null for one it does not place
    static const Control_Place *Place_Of_Control(int id);
    // every control the page shows and hides, how it is made and styled (defined with the
    // page's layout: its make-ups reach the members)
    static const std::vector<Scan_Page_Control> &Page_Controls();
    void Show_Scan_Results();
    // the clean result's note of the records the repair kept, when there were any
    void Show_Kept_Note();
    void On_Scan_Complete();
    // keep_summary: the scan's summary panel, bars and heading stay, as after a repair that changed nothing
    void Show_Ended(const std::wstring &text, bool keep_summary = false);
    void Reset_To_Start();
    void Refresh_Summary();
    void Update_Status_Bars();
    void Post_Parent(UINT message, WPARAM wparam, LPARAM lparam);
    bool Is_Own_Job() const;
    const wchar_t *Text(int id) const;

    AsLanguage_Manager *language;
    AsCore *engine;
    DialogViewScanDetails details;
    CTextProgressCtrl progress;
    CLabel current_item;
    CLabel quick_title, title;
    CLabel results_note;
    CLabelEx scanning_text, repair_prompt, repair_prompt_2, repair_prompt_3, plus_hint;
    CLabelEx cleaning_text, cleaning_custom_text, clean_message, advice;
    CLabelEx view_details, scan_again, settings_link;
    PngButton fix;
    CXTButton pause, show_report;
    // the categories' status images: their states are the categories' results
    AAnimated_Image images[16];
    VerticalProgress red_bar, green_bar, amber_bar;
    ScanPointsReport summary;
    CPieChartWnd pie;
    SmartBitmap left_edge, tile, right_edge, red_cross, check_mark;
    // made once at initialisation: the first font a process asks GDI+ for takes long, and
    // the heading is drawn at every erase
    std::wstring heading_face = L"Tahoma";
    std::unique_ptr<Gdiplus::Font> heading_font;
    int state = SCAN_PAGE_IDLE;
    int total = 0;
    int counts[16] = {};
    int bars[3] = {};
    int repaired = 0;
    // records the last repair left as they were: no longer a problem when their turn came
    int kept = 0;
    // the step of the last repair's warnings (AsCore_Job_Step), 0 when it had none
    int warning_step = 0;
    bool paused = false;
    bool holds_records = false;
    bool later_made = false;
    DWORD last_refresh = 0;
    std::wstring heading;
    std::wstring outcome_text;
    bool summary_kept = false;
    // The erase as last drawn (background, frame, heading and the state's picture) and
    // what it shows: the page is erased whenever a control over it changes, and a copy of
    // this costs a fraction of drawing it again with GDI+.
    HBITMAP erase_picture = nullptr;
    std::wstring erase_key;
    void Draw_Erase(HDC dc);
    void Make_Heading_Font();
};
