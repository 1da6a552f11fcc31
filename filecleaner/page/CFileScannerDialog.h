#pragma once
// The file cleaner page of the main window: the locations to scan, the mask and exclusion
// lists, the running scan, its results, the clean and its report, as seven views of one
// surface. The scan and the clean run on the file cleaner's jobs; the page shows them.

#include "AAnimated_Image.h"
#include "CBackGroundDraw.h"
#include "CDialog.h"
#include "CFileCleanJob.h"
#include "CFileReportData.h"
#include "CFileScanJob.h"
#include "CFileScanResults.h"
#include "CImageList.h"
#include "CLabel.h"
#include "CLabelEx.h"
#include "CListCtrlStyled.h"
#include "CPageFrame.h"
#include "CStoredList.h"
#include "CTabButtonEx.h"
#include "CTextProgressCtrl.h"
#include "CXTTipWindow.h"
#include "DriveInfo.h"
#include "File_Cleaner_Messages.h"
#include "IMultilanguage.h"
#include "PngButton.h"
#include "PngPictureControl.h"
#include "SmartBitmap.h"

#include <atomic>
#include <list>
#include <string>
#include <vector>

class AKey_Descr;
class AsCore;
class AsLanguage_Manager;

class CFileScannerDialog : public CDialog, public CBackGroundDraw, public IMultilanguage {
public:
    // the text that tells a list file could not be saved, "%s" its path
    static const int List_Not_Saved_Text = 1891;
    // the text that tells a list file could not be read and is left as it is, "%s" its path
    static const int List_Unavailable_Text = 1970;
    // said in place of the rows of a list whose file could not be read, "%s" its path
    static const int List_Not_Shown_Text = 2050;
    // the text that tells a list file was not the one the program saved and is not used, "%s"
    // where the file is kept
    static const int List_Unrecorded_Text = 2291;

    CFileScannerDialog(AsLanguage_Manager *language, AsCore *engine, CWnd *parent = nullptr);
    ~CFileScannerDialog() override;

    void DrawBackGround(Gdiplus::Graphics &graphics, unsigned width, unsigned height) override;
    void Set_Language(int language) override;

    // the views the tabs lead to; the first also discards the last scan
    void Show_Scan_Setup();
    void Clear_Found_Rows();
    void Show_Files_To_Find();
    void Show_Exclusions();

    // The main window's part: typed-address records of this page's registry scan, and the
    // end of that scan.
    void Add_Registry_Item(AKey_Descr *record);
    void On_Scan_Done();
    // The main window's part too: each record this page's registry clean removed, and the
    // clean's end (the engine's end message's lparam); the final view waits for it.
    void Registry_Item_Removed() { ++registry_removed; }
    void On_Registry_Clean_End(LPARAM end, bool aborted);
    // during a clean: what an exit chosen meanwhile waits for (empty: nothing)
    void Tell_Exit_After_Job(const std::wstring &text);
    // the registry rows of the last clean that it did not remove
    unsigned Registry_Not_Removed() const { return registry_kept; }
    bool Get_Registry_Item_Found() const { return registry_item_found; }
    void Set_Image_State(int image, int state);
    const CFileReportData &Get_Report() const { return report; }
    int Get_View() const { return view; }
    // the scan, or the listing of what it found
    bool Scan_Running() const { return scan_job.Running() || listing; }

    CFileScanJob &Scan_Job() { return scan_job; }
    CListCtrlStyled &Points_List() { return points; }
    CListCtrlStyled &Masks_List() { return masks; }
    CListCtrlStyled &Exclusions_List() { return exclusions; }
    CListCtrlStyled &Results_List() { return results; }
    // what the mask, exclusion and results lists hold, which their list-views show
    const CStoredList &Masks() const { return mask_rows; }
    const CStoredList &Exclusions() const { return exclusion_rows; }
    const CStoredList &Results() const { return result_rows; }
    AAnimated_Image &Image(int id);
    CXTTipWindow &Tip() { return tip; }
    int Get_Found_Count() const { return found_count; }

    // The files a clean left, each with why on the line after it, below the heading the
    // leftovers' refusal has (in the language given; none: English); the first few only,
    // then how many more the program log names.
    static std::wstring Kept_Files_Text(const AsLanguage_Manager *language,
                                        const std::vector<std::pair<std::wstring, CFileScanResults::Kept_Reason>> &kept);
    static std::wstring Kept_Reason_Text(const AsLanguage_Manager *language, const CFileScanResults::Kept_Reason &reason);

    // the points list's rows and where the page's files lie
    enum { FIXED_POINTS = 4 };
    static std::wstring Get_List_File_Path(int type);
    // the open-file dialog's filter: every file, named in the language (none: English)
    static std::wstring File_Filter(const AsLanguage_Manager *language);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void DoDataExchange(CDataExchange *exchange) override;
    BOOL PreTranslateMessage(MSG *message) override;
    BOOL OnEraseBkgnd(CDC *dc) override;
    HBRUSH OnCtlColor(CDC *dc, CWnd *window, UINT controlType) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

    // What the page asks of the user and of the system; tests answer in their place.
    virtual int Show_Message(const std::wstring &text, UINT flags, bool owned = true);
    virtual bool Confirm(const wchar_t *text);
    virtual bool Ask_Extension(std::wstring &extension, std::wstring &description);
    virtual std::wstring Choose_File();
    virtual std::wstring Choose_Folder();
    virtual std::list<DriveInfo> Read_Drives();

    // the message map's handlers
    void On_Tab_Drives() { Show_Scan_Setup(); }
    void On_Tab_Masks() { Show_Files_To_Find(); }
    void On_Tab_Exclusions() { Show_Exclusions(); }
    void Add_Mask();
    void Remove_Items();
    void Add_File();
    void Add_Folder();
    void On_Default_Masks();
    void On_Default_Exclusions();
    void On_Points_Click(NMHDR *header, LRESULT *result);
    void On_Results_Click(NMHDR *header, LRESULT *result);
    void On_Points_Double_Click(NMHDR *header, LRESULT *result);
    void On_Scan_Now();
    void On_Stop_Scan();
    void On_Clean();
    void On_Stop_Clean();
    void On_Show_Report();
    void On_Settings_Link();
    LRESULT On_Scan_Results(WPARAM, LPARAM);
    LRESULT On_Result_Rows(WPARAM = 0, LPARAM = 0);
    LRESULT On_Clean_Done(WPARAM = 0, LPARAM = 0);
    LRESULT On_Clean_Progress(WPARAM number, LPARAM);
    LRESULT On_Scan_Started(WPARAM, LPARAM);
    LRESULT On_Image_State(WPARAM image, LPARAM state);
    LRESULT On_Scan_Failed(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void Init_Lists();
    void Fill_Points();
    void Layout_Controls();
    // the one tab of the three that shows as chosen
    void Select_Tab(CTabButtonEx &chosen);
    // the mask list's two columns fill its width, with no horizontal scroll bar
    void Fit_Mask_Columns();
    // the results' size column as wide as its caption or widest size, the location the rest
    // beside the vertical scroll bar
    void Fit_Result_Columns();
    // the results view, once every found file is a row
    void Show_Results();
    void Show_Tip(HWND window, CPoint point);
    void Fill_Report();
    // the final view, once the files and the registry part are both done
    void Show_Cleaned();
    // "Your PC is now clean!", or how many found items stayed when some did
    std::wstring Cleaned_Title(int language_number = -1) const;
    // the found items the last clean left: files, cookies and registry rows
    std::uint64_t Kept_Count() const;
    // the files the last clean left, logged with their reasons and told in a box
    void Tell_Kept_Files();
    void Set_Default_List(int type);
    void Retext_Lists();
    void Set_Headers(int language);
    void Set_Column(CListCtrlStyled &list, int column, const wchar_t *text, int width);
    // While a view changes on a page in view, each control hidden or moved would have the
    // page's background painted behind it at once, one after another: held, the page is
    // painted once, whole, when the outermost hold ends.
    class Redraw_Hold {
    public:
        explicit Redraw_Hold(CFileScannerDialog &page);
        ~Redraw_Hold();
        Redraw_Hold(const Redraw_Hold &) = delete;
        Redraw_Hold &operator=(const Redraw_Hold &) = delete;

    private:
        CFileScannerDialog &page;
        bool held;
    };
    void Show_Controls(const std::vector<int> &hide, const std::vector<int> &show);
    void Show_Only_Controls(const std::vector<int> &show);
    void Start_Images();
    void Stop_Images();
    void Enable_Scan_Controls(bool enable);
    void Place_Locations(int image_top, int label_top);
    // the settings link right after the last word of the sentence before it, as drawn
    void Place_Settings_Link();
    // a found item as a ticked row of the results, its value the record of a registry row
    void Add_Ticked_Row(const std::wstring &location, const std::wstring &size, DWORD_PTR data);
    // the list-view shows the rows as they are; an edit goes into the rows and onto the view
    static void Show_Rows(CListCtrlStyled &list, const CStoredList &rows);
    static void Insert_Row(CListCtrlStyled &list, CStoredList &rows, std::size_t at, const CStoredList::Row &row);
    static void Delete_Row(CListCtrlStyled &list, CStoredList &rows, int row);
    static void Toggle_Row(CListCtrlStyled &list, int row);
    // the page's list files (CCleanerLists' types), saved where they belong; a list that was
    // not saved is logged, its file stays as it was, and the user is told when tell is true
    void Save_List(int type, bool tell = true);
    // once: where the damaged list files of this start were kept, and which could not be read
    void Tell_Kept_Lists();
    // a list file's warning naming its path; with no language loaded, the path alone
    std::wstring Path_Text(int text_id, const std::wstring &path) const;
    // whether the list of the type (masks or exclusions) could not be read at the start: it
    // is then neither shown nor changed
    bool List_Unavailable(int type) const;
    // the view's list, or in its place what keeps it from being shown, its buttons with it
    void Show_List_Or_Note(int type);
    // false, and the user told, when a list the drives' scan needs could not be read
    bool Lists_Available();
    std::wstring History_Folder() const;
    void Post_Parent(UINT message, WPARAM wparam, LPARAM lparam);
    CFileScanJob::Events Scan_Events();
    CFileCleanJob::Events Clean_Events();

    AsLanguage_Manager *language;
    AsCore *engine;

    CTabButtonEx tab_drives, tab_masks, tab_exclusions;
    CListCtrlStyled points, masks, exclusions, results;
    CStoredList mask_rows, exclusion_rows, result_rows;
    CLabel current_folder, title, subtitle;
    CLabel location_labels[5];
    CLabel found_label, results_text, results_left, results_right, cleaned_title, cleaned_text;
    CLabelEx settings_link;
    AAnimated_Image images[5];
    PngPictureControl clean_picture, results_picture;
    CTextProgressCtrl progress;
    PngButton clean_button;
    CPageFrame page_frame;
    CImageList ticks;
    CXTTipWindow tip;
    HWND tip_button = nullptr;

    std::list<DriveInfo> drives;
    std::vector<std::wstring> kept_lists;
    // list files of this start that the program did not save, where each is kept: to be told
    std::vector<std::wstring> unrecorded_lists;
    // list files of this start that could not be read: never saved over, no drive scanned
    std::vector<std::wstring> unavailable_lists;
    std::wstring mask_file, exclusion_file;
    bool unavailable_told = false;
    // lists whose rows their file does not hold yet: saved at the close, the others never
    CStoredList::Unsaved unsaved;
    std::atomic<int> view{VIEW_NONE};
    bool registry_item_found = false;
    // the registry records of the results list are this page's scan's until the engine
    // runs a job of someone else
    bool holds_records = false;
    int found_count = 0;
    // the found files are being listed, a share at a time: the next one's index, and the
    // widest size text of the rows so far
    bool listing = false;
    int redraw_holds = 0;
    std::size_t rows_listed = 0;
    int widest_size = 0;
    // the clean's registry part: rows handed to the engine, removed, left; its end awaited
    unsigned registry_sent = 0, registry_removed = 0, registry_kept = 0;
    bool registry_pending = false, files_cleaned = false;
    std::wstring shown_folder;
    UINT_PTR timer = 0;
    // the page's window for the engines' threads; null once it is being destroyed
    std::atomic<HWND> own_window{nullptr};
    CFileReportData report;
    std::vector<Found_File> found_files;
    std::list<IECache> found_cookies;
    CFileScanResults found;
    CFileCleanJob clean_job;
    CFileScanJob scan_job;
};
