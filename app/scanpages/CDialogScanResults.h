#pragma once
// The "Report" page: the registry report (found, cleaned and ignored problems per
// category), the file cleaner's drives report, and the history of stored reports, which
// it writes after a registry repair and opens again.

#include <memory>
#include <string>
#include <vector>
#include "AReport_History.h"
#include "CBackGroundDraw.h"
#include "CDialog.h"
#include "CFileReportData.h"
#include "CLabel.h"
#include "CListCtrlStyled.h"
#include "CPageFrame.h"
#include "IMultilanguage.h"
#include "CTabButtonEx.h"
#include "Scan_Report.h"
#include "SmartBitmap.h"

class AHistory_Counts;
class AsCore;
class AsLanguage_Manager;

class CDialogScanResults : public CDialog, public IMultilanguage, public CBackGroundDraw {
public:
    // the text that stands for the date of a history report that is damaged
    static const int History_Damaged_Text = 1975;
    CDialogScanResults(AsLanguage_Manager *language, AsCore *engine, CWnd *parent = nullptr);
    ~CDialogScanResults() override;

    void Set_Language(int language) override;

    // The engine's per-type messages. The registry counts are those of the scan pages'
    // jobs: a job another page owns (the file cleaner's) changes only the typed addresses'
    // slot, which its drives report shows.
    void Set_Type_Count(int descr_type, unsigned count);
    void Add_Type_Removed(int descr_type, unsigned count);
    void Add_Type_Ignored(int descr_type, unsigned count);
    void Clear_Counts();
    void Open_History_Entry(AHistory_Counts *record);
    // false when the scan's history file could not be written
    bool Save_History(unsigned count, bool no_file);
    // Save_History but the file: the counts it is to hold are Report().counts then
    bool Count_History(unsigned count);

    // the three views: 1 registry report, 2 report history, 3 drives report
    void Show_Current();
    void Show_History();
    void Show_File_Report();
    void Fill_History_List();
    // a row of the history list: its stored report in its view; nothing for no row
    void Open_History_File(int index);
    void Recount_Ignored();
    void Show_Counts();
    // a stored registry report's counts in the cells; the page's own counts stay
    bool LoadRegHistory(const std::wstring &path);

    int Get_View() const { return view; }
    CFileReportData &File_Report() { return file_report; }
    // the file cleaner's typed addresses that its last clean left: the report's "not removed"
    void Set_Url_Not_Removed(unsigned count);
    Scan_Report &Report() { return report; }
    CListCtrlStyled &History_List() { return list; }
    // 0 "Current", 1 "History", 2 "Current for Files"
    CTabButtonEx &Tab(int index) { return tabs[index]; }
    // lights the tab of the view shown and puts out its two mates
    void Select_Tab(int index);
    // the History folder of the engine's data folder
    std::wstring History_Folder() const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnShowWindow(BOOL show, UINT status) override;
    BOOL OnEraseBkgnd(CDC *dc) override;
    void DrawBackGround(Gdiplus::Graphics &graphics, unsigned width, unsigned height) override;
    HBRUSH OnCtlColor(CDC *dc, CWnd *window, UINT controlType) override;
    void DoDataExchange(CDataExchange *exchange) override;
    void On_Current() { Show_Current(); }
    void On_History() { Show_History(); }
    void On_Files() { Show_File_Report(); }
    void On_List_Double_Click(NMHDR *header, LRESULT *result);
    DECLARE_MESSAGE_MAP()

private:
    void Show_Cells(const AScan_Counts &counts);
    // the cells of a report that could not be read whole show no figure
    void Blank_Cells(const std::vector<int> &cells);
    void Set_Number(int id, unsigned value);
    void Show_View(int new_view);
    // a job another page owns: the registry counts are not its to change
    bool Is_Other_Pages_Job() const;
    void Style_Labels();

    AsLanguage_Manager *language;
    AsCore *engine;
    Scan_Report report;
    CFileReportData file_report;
    CListCtrlStyled list;
    // the report files the history rows were drawn from (a row's item data: its place here)
    std::vector<History_Item> history_items;
    CTabButtonEx tabs[3];
    // the report's own frame; the other views show the tool pages' frame
    SmartBitmap frame;
    CPageFrame page_frame;
    int view = 0;
    std::wstring report_date;
    // every text of the template, bound by control id
    std::vector<std::unique_ptr<CLabel>> labels;
};
