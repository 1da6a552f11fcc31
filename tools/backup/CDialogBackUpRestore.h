#pragma once
// The backup and restore page of the main window: whole-hive backups into dated folders,
// the list of backups the engine knows, restoring one, cancelling a running job, and the
// System Restore view with the computer's restore points. The engine does the backup and
// restore work on its job thread; the page only starts, follows and cancels its own jobs
// (the engine's job owner is the page).

#include <windows.h>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <boost/signals2/connection.hpp>
#include "AAnimated_Image.h"
#include "ABackup_Descr.h"
#include "ADate_Time.h"
#include "AString.h"
#include "Backup_Page_Rules.h"
#include "CBackGroundDraw.h"
#include "CDialog.h"
#include "CLabel.h"
#include "CLabelEx.h"
#include "CListCtrlStyled.h"
#include "CPageFrame.h"
#include "CTabButtonEx.h"
#include "CTextProgressCtrl.h"
#include "CWaitDialog.h"
#include "CXTTipWindow.h"
#include "IMultilanguage.h"
#include "PngButton.h"
#include "PngPictureControl.h"
#include "Restorable_Backup.h"
#include "SmartBitmap.h"
#include "SystemRestore.h"

class AsCore;
class AsLanguage_Manager;

class CDialogBackUpRestore : public CDialog, public IMultilanguage, public CBackGroundDraw {
public:
    enum View {
        VIEW_BACKUP = 0,
        VIEW_BACKUP_RUNNING = 1,
        VIEW_RESTORE_LIST = 2,
        VIEW_RESTORE_HIVES = 3,
        VIEW_RESTORE_RUNNING = 4,
        VIEW_RESULT = 5,
        VIEW_RESTORE_POINTS = 6
    };

    CDialogBackUpRestore(AsLanguage_Manager *language, AsCore *engine, CWnd *parent = nullptr);
    ~CDialogBackUpRestore() override;

    // Before Create: the System Restore wrapper to use (the WMI one when none is given).
    void Set_System_Restore(std::unique_ptr<Common::Win::SystemRestore> wrapper);

    // ---- the main dialog's calls; the engine's messages count only for the page's own jobs
    void Show_Backup_View();
    void Set_Progress(int percent);
    // AException 31 for an engine state above 5
    void Set_Animation_State(int hive_bit, int engine_state);
    // WM_ENGINE_JOB_DONE of job 3 (backup true) or 4; outcome is the message's lparam
    void Show_Job_Result(bool backup, LPARAM outcome = 0);
    // WM_ENGINE_JOB_ABORTED: a stopped or failed job leaves its running view with a message
    void On_Job_Aborted(int job, LPARAM outcome);
    void Set_Language(int language) override;
    bool Is_Own_Job() const;

    // ---- the page's steps, also driven by tests
    void Fill_Backup_List();
    void Prepare_Backup_Folder();
    // the path label: the backup's folder once Start named it, the folder it goes into before
    void Show_Path();
    void On_Browse();
    void On_Backup_Tab();
    void On_Restore_Tab();
    void On_Start();
    void On_Cancel();
    void Start_Backup();
    void Show_Restore_View();
    void Choose_Restore_Hives();
    void Start_Restore(bool automatic);
    // Each time the page shows: a restore the program was ended in is told, and run again
    // with the same hives when the user agrees; its record goes only when the user says no
    // (or its backup is gone). False when there was none.
    bool Offer_Interrupted_Restore();
    // the System Restore view
    void On_Restore_Point_Tab();
    void On_Create_Restore_Point();
    void On_Restore_From_Point();
    void On_Restore_Finished();
    void Show_Create_Point_Tip(CPoint point, CWnd *target);

    int Get_View() const { return view; }
    const AString &Get_Path() const { return path; }
    const AString &Get_Name() const { return name; }
    CListCtrlStyled &Backup_List() { return backup_list; }
    CListCtrlStyled &Point_List() { return point_list; }
    CWaitDialog &Wait_Box() { return wait_box; }
    CXTTipWindow &Tip() { return tip; }
    AAnimated_Image &Hive_Image(int index) { return hive_images[index]; }
    // the backup of a row of the backups list; null for another row
    const ABackup_Descr *Backup_Of_Row(int row) const;
    // what the result label says
    std::wstring Get_Result_Text() const;
    // While a backup or restore runs: says (the main window's words) that the program
    // closes once it has ended (an empty text takes it back); the job's result takes the
    // line at its end.
    void Tell_Exit_After_Job(const std::wstring &text);
    // the cancel worker of the last "Cancel" has ended and its end has been handled
    bool Is_Cancel_Done() const { return !cancelling; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange *exchange) override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnDestroy() override;
    BOOL PreTranslateMessage(MSG *message) override;
    BOOL OnEraseBkgnd(CDC *dc) override;
    HBRUSH OnCtlColor(CDC *dc, CWnd *window, UINT controlType) override;
    void OnShowWindow(BOOL show, UINT status) override;
    void DrawBackGround(Gdiplus::Graphics &graphics, unsigned width, unsigned height) override;

    // A message box owned by the page (caption: the product's name); tests answer it.
    virtual int Show_Box(const std::wstring &text, UINT type);
    // The program's yes-or-no box; true for Yes. Tests answer it.
    virtual bool Ask_Question(const std::wstring &text);
    // The folder box; false when no folder was chosen. Tests choose for it.
    virtual bool Choose_Folder(std::wstring &folder);
    // The backup's date and name become the moment it starts; a browsed folder named for an
    // earlier moment gives way to one named for this one. Tests may keep the earlier moment.
    virtual void Date_Backup_Now();
    // The free bytes of the volume of path and the registry's bytes in use.
    virtual void Read_Disk_Figures(const std::wstring &path, Backup_Page_Rules::Figure &free_bytes,
                                   Backup_Page_Rules::Figure &registry_bytes);

    void On_Hive_Box() {}
    LRESULT On_Cancel_Done(WPARAM cancelled_view, LPARAM);
    LRESULT On_Offer_Restore(WPARAM, LPARAM);
    void On_List_Notify(NMHDR *, LRESULT *result) { *result = 0; }
    LRESULT On_List_Click(WPARAM, LPARAM) { return 0; }

    DECLARE_MESSAGE_MAP()

private:
    void Place_Controls();
    void Show(std::initializer_list<int> ids, bool show);
    void Enable(std::initializer_list<int> ids, bool enable);
    void Show_Hive_Boxes(bool show, bool enable);
    void Show_Hive_Images(bool show);
    // the result line's place: one line beside the picture, or a refusal's lines
    void Place_Result(bool success);
    void Move_Hives(int image_x, int name_x, int first_y, int last_y);
    int Checked_Mask() const;
    void Show_Result(const std::wstring &text, bool success);
    // the words of the page's job's end (the lparam of its end message), filled from what
    // the engine knows of the job
    std::wstring End_Text(int job, LPARAM end, bool aborted) const;
    // a line for each reason the last backup could not export hives, naming them
    std::wstring Hive_Failure_Lines() const;
    void Start_Restore_Of(int hive_mask, bool automatic);
    // After a Cancel stopped the page's restore: how far it came, and the offer to run it again.
    void Tell_Stopped_Restore();
    void Set_Start_Text(int text_id);
    void Post_Main(UINT message);
    const wchar_t *Text(int id) const;
    void Set_Columns(bool renamed);
    void Fit_Backup_Columns();
    void Add_Point_Row(int row, const Common::Win::RestorePointRecord &point, bool created_form);
    // the view's explanation, or in its place that no restore point is listed
    void Show_Points_Note(bool none);
    void Cancel_Worker(int cancelled_view);
    void Join_Cancel_Worker();
    void Hide_Wait_Box();
    void On_Create_Failed(HRESULT code, const std::wstring &text);
    void On_Restore_Failed(HRESULT code, const std::wstring &text);

    CTextProgressCtrl progress;
    CLabelEx path_caption;
    CTabButtonEx tab_backup, tab_restore, tab_points;
    CListCtrlStyled backup_list;
    AAnimated_Image hive_images[Backup_Page_Rules::Hive_Count];
    AsLanguage_Manager *language;
    AsCore *engine;
    AString path;
    AString name;
    ADate_Time date;
    // the kit's buttons: the program's push-button face, stretched to each button, with a
    // white caption in the button font
    class Page_Button : public PngButton {
    public:
        // the faces of SetImages, kept for drawing at the button's size
        bool Set_Faces(UINT normal, UINT hover, UINT pressed);
        void DrawImage(CDC *dc, CRect rect, UINT state) override;

    private:
        SmartBitmap normal_face, hover_face, pressed_face;
    };
    Page_Button browse_button, cancel_button, start_button;
    Page_Button create_point_button, restore_point_button;
    CLabelEx explanation, result_label, path_label;
    CPageFrame page_frame;
    CLabel title_backup, title_restore, title_points, text_choose, text_hives, text_restoring, text_points;
    std::unique_ptr<Common::Win::SystemRestore> system_restore;
    CWaitDialog wait_box;
    PngPictureControl result_picture;
    CXTTipWindow tip;
    CListCtrlStyled point_list;
    int view = VIEW_BACKUP;
    HBRUSH null_brush = nullptr;

    // the backups the list shows, row by row (item data: the index here)
    std::vector<std::unique_ptr<ABackup_Descr>> backups;
    // the backup chosen in restore step 1, and the same as the restore takes it, read then
    // and handed to the engine's questions and to the restore itself
    std::unique_ptr<ABackup_Descr> chosen;
    Restorable_Backup restorable;
    // how the page's last job ended, as its end message told (job 0: not ended yet)
    int ended_job = 0;
    // the question of an interrupted restore is up
    bool offering = false;
    // the user chose, after a Cancel, to have the restore offered at the next start
    bool offer_declined = false;
    // the running or last restore: its hives, and each hive's last engine state
    int restore_mask = 0;
    bool restore_automatic = false;
    int hive_states[Backup_Page_Rules::Hive_Count] = {};
    int ended_outcome = 0;
    std::thread cancel_thread;
    std::atomic<bool> cancelling{false};
    // set when the page goes: the worker stops waiting for the engine
    std::atomic<bool> closing{false};
    std::wstring create_failure;
    bool create_failed = false;
    // the last listing of the restore points gave none a restore can start from
    bool no_points_listed = false;
    bool columns_renamed = false;
    bool com_initialized = false;
    std::vector<boost::signals2::scoped_connection> connections;
};
