#pragma once
// The "DETAILED RESULTS" window of a registry scan: a tree with one row per category and
// the found problems under it, each with a box whose clearing puts the problem on the
// ignore list; a double click opens the registry editor at the problem's key. A pop-up
// owned by the main window, which it disables while it is shown.

#include <map>
#include <string>
#include <vector>
#include "CDialog.h"
#include "CLabel.h"
#include "CXTPReportControl.h"
#include "CXTPReportRecordItemText.h"
#include "IMultilanguage.h"
#include "PngButton.h"
#include "SmartBitmap.h"

class AKey_Descr;
class AsCore;
class AsLanguage_Manager;

class DialogViewScanDetails : public CDialog, public IMultilanguage {
public:
    // the text that tells the ignore list could not store a change
    static const int Ignore_Not_Stored_Text = 1971;

    DialogViewScanDetails(AsLanguage_Manager *language, AsCore *engine, CWnd *parent = nullptr);
    ~DialogViewScanDetails() override;

    // empties the report (every problem row goes) and makes the thirteen category rows
    void Fill_Categories();
    void Set_Language(int language) override;
    // every problem's box from the ignore list, when the view is shown (the settings page
    // may have taken entries off the list): cleared when the problem is ignored
    void Sync_Checks();
    // a problem row under its category; false when the record's category has no row
    bool Add_Found_Item(AKey_Descr *record);
    // the records of the ticked problem rows, category by category in row order
    std::vector<AKey_Descr *> Checked_Records() const;
    // the row of a repaired record leaves the report; the record is only compared (the
    // repair may have freed it already). False when no row holds it.
    bool Remove_Found_Item(const AKey_Descr *record);
    int Problem_Count(int category_text_id) const;
    // the box of a problem row has changed: ignore or unignore its record, only when the box
    // and the ignore list disagree; a change the list could not store puts the box back and
    // is told
    void Toggle_Ignore(CXTPReportRecordItem *item);
    // false when the registry editor did not start or its tree did not show in time
    bool Open_In_Regedit(AKey_Descr *record);

    CXTPReportControl &Report() { return report; }
    PngButton &Close_Button() { return close_button; }
    CXTPReportRecord *Category_Row(int text_id) const;

    // the registry editor's start (true when it started) and its wait, replaceable by tests
    bool (*start_editor)(const std::wstring &program) = nullptr;
    DWORD tree_wait_ms = 5000;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange *exchange) override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnOK() override {}
    // the close button and Escape hide it; the owner comes back with the hide
    void OnCancel() override;
    BOOL OnEraseBkgnd(CDC *dc) override;
    // captionless: the window is dragged by any point of it
    LRESULT OnNcHitTest(CPoint point) override;
    void On_Close() { OnCancel(); }
    void OnTimer(UINT_PTR id) override;
    void On_Report_Checked(NMHDR *header, LRESULT *result);
    void On_Report_Double_Click(NMHDR *header, LRESULT *result);
    DECLARE_MESSAGE_MAP()

private:
    void Update_Counter(int text_id, bool serious);
    // the rows of a shown view follow the records a moment later, in one rebuild
    void Populate_Soon();

    AsLanguage_Manager *language;
    AsCore *engine;
    CXTPReportControl report;
    PngButton close_button;
    SmartBitmap background;
    CLabel heading;
    CLabel caption;
    HICON icon = nullptr;
    std::map<int, CXTPReportRecord *> category_rows;
    std::map<int, CXTPReportRecordItemText *> counters;
    bool initialised = false;
    bool populate_pending = false;
};
