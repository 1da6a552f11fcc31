// The backup and restore page itself: its controls, their places, styles and texts in each
// language, the helpers every view shows and hides with, and its boxes; each view, the
// backups list, a job's end, Cancel and the painting live in files of their own.

#include "CDialogBackUpRestore.h"

#include <windowsx.h>
#include <stdexcept>
#include "AsCore.h"
#include "AsFonts_Manager.h"
#include "AsLanguage_Manager.h"
#include "CMessageBox.h"
#include "Control_Place.h"
#include "CWinApp.h"
#include "ControlMessages.h"
#include "Product_Settings.h"
#include "backup_ids.h"
#include "controls_ids.h"
#include "CDialogBackUpRestore_Shared.h"
#include "Text_Ids.h"

namespace {
const wchar_t *const Product_Name = L"Quillmark Hivekeeper";
// posted when the page shows: a restore the program was ended in is offered
const UINT Offer_Restore = WM_APP + 0x106;

const int Text_Ids[] = {391, 392, 393, 394, 337, 380, 422, 342, 350, 486,
                        883, 1336, 1337, 1343, 1400, 1395, 1396, 1398, 1340, 1341};
// One opaque colour per hive image, by hive index, each lighter than the one before. OnInitDialog
// indexes it up to Hive_Count - 1, so another hive needs another entry.
const Gdiplus::ARGB Hive_Backgrounds[] = {0xFFF0EFEF, 0xFFF2F1F1, 0xFFF4F3F3, 0xFFF7F6F6, 0xFFFDFCFC};

// Image ids of one tab face, handed to SetImages in this member order. In each row of the table
// below pressed and selected are the same image, so a tab keeps its face when a press turns into a
// selection.
struct Tab_Images {
    UINT normal, pressed, hover, selected;
};
// per language (1 English ... 4 Italian): the faces of the Backup, Restore and Restore Point tabs
const Tab_Images Tab_Faces[4][3] = {
    {{595, 597, 593, 597}, {601, 591, 599, 591}, {618, 620, 616, 620}},
    {{1441, 1442, 1440, 1442}, {1444, 1439, 1443, 1439}, {1446, 1447, 1445, 1447}},
    {{1580, 1581, 1579, 1581}, {1583, 1578, 1582, 1578}, {1585, 1586, 1584, 1586}},
    {{1482, 1483, 1484, 1483}, {1485, 1486, 1487, 1486}, {1488, 1489, 1490, 1489}},
};
}

// The five hive boxes share one handler, and so do the three notifications of the backup list. A
// box added for another hive needs its own line here besides its entry in the hive table.
BEGIN_MESSAGE_MAP(CDialogBackUpRestore, CDialog)
ON_BN_CLICKED(IDC_BR_BROWSE, On_Browse)
ON_BN_CLICKED(IDC_BR_TAB_BACKUP, On_Backup_Tab)
ON_BN_CLICKED(IDC_BR_TAB_RESTORE, On_Restore_Tab)
ON_BN_CLICKED(IDC_BR_START, On_Start)
ON_BN_CLICKED(IDC_BR_CANCEL, On_Cancel)
ON_BN_CLICKED(IDC_BR_TAB_POINTS, On_Restore_Point_Tab)
ON_BN_CLICKED(IDC_BR_CREATE_POINT, On_Create_Restore_Point)
ON_BN_CLICKED(IDC_BR_RESTORE_POINT, On_Restore_From_Point)
ON_BN_CLICKED(IDC_BR_HIVE_BOX_CLASSES_ROOT, On_Hive_Box)
ON_BN_CLICKED(IDC_BR_HIVE_BOX_CURRENT_USER, On_Hive_Box)
ON_BN_CLICKED(IDC_BR_HIVE_BOX_LOCAL_MACHINE, On_Hive_Box)
ON_BN_CLICKED(IDC_BR_HIVE_BOX_USERS, On_Hive_Box)
ON_BN_CLICKED(IDC_BR_HIVE_BOX_CURRENT_CONFIG, On_Hive_Box)
ON_NOTIFY(LVN_KEYDOWN, IDC_BR_BACKUP_LIST, On_List_Notify)
ON_NOTIFY(NM_CLICK, IDC_BR_BACKUP_LIST, On_List_Notify)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_BR_BACKUP_LIST, On_List_Notify)
ON_MESSAGE(WM_LIST_CLICK, On_List_Click)
ON_MESSAGE(Cancel_Done, On_Cancel_Done)
ON_MESSAGE(Offer_Restore, On_Offer_Restore)
END_MESSAGE_MAP()

CDialogBackUpRestore::CDialogBackUpRestore(AsLanguage_Manager *language, AsCore *engine, CWnd *parent)
    : CDialog(IDD_BACKUP_RESTORE, parent), language(language), engine(engine), date(ADate_Time::Now())
{
    // The manager holds a pointer to this page from here on, so the destructor has to take it
    // back.
    if (language)
        language->Add_Listener(this);
}

// Repeats the closing flag and the join of OnDestroy, because a page whose window was never
// created gets no OnDestroy. The teardown after that runs from the users of an object to the
// object itself.
CDialogBackUpRestore::~CDialogBackUpRestore()
{
    closing = true;
    Join_Cancel_Worker();
    if (language)
        language->Remove_Listener(this);
    // The slots capture this page, so they are disconnected before the members they reach go away
    // and before the wrapper that raises the signals is released.
    connections.clear();
    if (wait_box.m_hWnd)
        wait_box.DestroyWindow();
    if (tip.m_hWnd)
        tip.DestroyWindow();
    // The wrapper is released while COM is still initialised on this thread; CoUninitialize has to
    // come after it, and only if this page's own initialisation succeeded.
    system_restore.reset();
    if (com_initialized)
        CoUninitialize();
}

// Takes effect only when called before OnInitDialog, which creates a wrapper of its own if none is
// set and connects the page's handlers to the one it finds. A wrapper set later would have no
// handlers connected.
void CDialogBackUpRestore::Set_System_Restore(std::unique_ptr<Common::Win::SystemRestore> wrapper)
{
    system_restore = std::move(wrapper);
}

// Without a language manager the answer is an empty literal rather than null, so window calls can
// take it as it is.
const wchar_t *CDialogBackUpRestore::Text(int id) const
{
    return language ? language->Get_String(id) : L"";
}

// The owner is compared by address, so a job started by another owner of the same engine does not
// count as this page's. Without an engine the answer is false.
bool CDialogBackUpRestore::Is_Own_Job() const
{
    return engine && engine->Get_Job_Owner() == this;
}

// Binds only the two lists. The other control members are attached by SubclassDlgItem in
// OnInitDialog, which uses the lists right after the base class has done its part.
void CDialogBackUpRestore::DoDataExchange(CDataExchange *exchange)
{
    DDX_Control(exchange, IDC_BR_BACKUP_LIST, backup_list);
    DDX_Control(exchange, IDC_BR_POINT_LIST, point_list);
}

// Builds the page in an order the steps depend on: COM before the restore wrapper, attaching the
// controls before styling them, language texts before the columns, and the first tab selected only
// when everything is placed.
BOOL CDialogBackUpRestore::OnInitDialog()
{
    CDialog::OnInitDialog();
    AsFonts_Manager *fonts = AsFonts_Manager::Get_Instance();
    // S_FALSE, meaning COM was already initialised on this thread, counts as success and must be
    // balanced as well. A failure such as RPC_E_CHANGED_MODE must not be, hence the remembered
    // flag.
    com_initialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    if (!system_restore)
        system_restore = std::make_unique<Common::Win::SystemRestore>();
    system_restore->Connect();
    // The connections are kept in a member so that the destructor can drop them explicitly before
    // the wrapper goes.
    connections.emplace_back(system_restore->RestoreFinished.connect([this] { On_Restore_Finished(); }));
    connections.emplace_back(system_restore->RestoreFailed.connect(
        [this](HRESULT code, const std::wstring &text) { On_Restore_Failed(code, text); }));
    connections.emplace_back(system_restore->CreateFailed.connect(
        [this](HRESULT code, const std::wstring &text) { On_Create_Failed(code, text); }));

    struct Label_Of {
        CLabel *label;
        int id;
    };
    const Label_Of labels[] = {{&title_backup, IDC_BR_TITLE_BACKUP}, {&title_restore, IDC_BR_TITLE_RESTORE},
                               {&title_points, IDC_BR_TITLE_POINTS}, {&text_choose, IDC_BR_TEXT_CHOOSE},
                               {&text_hives, IDC_BR_TEXT_HIVES},     {&text_restoring, IDC_BR_TEXT_RESTORING},
                               {&text_points, IDC_BR_TEXT_POINTS}};
    for (const Label_Of &label : labels) {
        label.label->SubclassDlgItem(label.id, this);
        label.label->SetTransparent(true);
    }
    for (CLabel *text : {&text_choose, &text_hives, &text_restoring, &text_points}) {
        text->SetFontName(fonts->Text_Style.face.c_str());
        text->SetFontSize(fonts->Text_Style.size);
        text->SetTextColor(fonts->Text_Style.colour);
    }
    tab_backup.SubclassDlgItem(IDC_BR_TAB_BACKUP, this);
    tab_restore.SubclassDlgItem(IDC_BR_TAB_RESTORE, this);
    tab_points.SubclassDlgItem(IDC_BR_TAB_POINTS, this);
    progress.SubclassDlgItem(IDC_BR_PROGRESS, this);
    path_caption.SubclassDlgItem(IDC_BR_PATH_CAPTION, this);
    explanation.SubclassDlgItem(IDC_BR_EXPLANATION, this);
    result_label.SubclassDlgItem(IDC_BR_RESULT, this);
    path_label.SubclassDlgItem(IDC_BR_PATH, this);
    result_picture.SubclassDlgItem(IDC_BR_RESULT_PICTURE, this);
    struct Button_Of {
        Page_Button *button;
        int id;
    };
    // The table serves twice: here to attach the buttons, and further down to give them their
    // faces and font. A button added to it gets both.
    const Button_Of buttons[] = {{&browse_button, IDC_BR_BROWSE},
                                 {&cancel_button, IDC_BR_CANCEL},
                                 {&start_button, IDC_BR_START},
                                 {&create_point_button, IDC_BR_CREATE_POINT},
                                 {&restore_point_button, IDC_BR_RESTORE_POINT}};
    for (const Button_Of &button : buttons)
        button.button->SubclassDlgItem(button.id, this);

    // Called while the backup list has no columns yet, so Set_Language skips its renaming branch;
    // the InsertColumn calls below supply the first headings.
    Set_Language(language ? language->Get_Current_Language() : 1);

    tab_backup.SetGroup(&tab_backup, &tab_restore, &tab_points);
    tab_restore.SetGroup(&tab_backup, &tab_restore, &tab_points);
    tab_points.SetGroup(&tab_backup, &tab_restore, &tab_points);
    HMODULE module = AfxGetResourceHandle();
    page_frame.Load(module);
    result_picture.LoadImage(IDB_DOWNLOAD_PICTURE);

    // Every hive starts out chosen, so on an untouched page Checked_Mask returns the bits of all
    // five. The loop relies on the box ids being consecutive in the order of the hive table.
    for (int i = 0; i < Backup_Page_Rules::Hive_Count; ++i)
        CheckDlgButton(IDC_BR_HIVE_BOX_FIRST + i, BST_CHECKED);
    Show_Hive_Images(false);
    Show({IDC_BR_PROGRESS, IDC_BR_CANCEL, IDC_BR_BACKUP_LIST}, false);

    explanation.ClearLinkCursor();
    explanation.DisableHoverNotify();
    explanation.SetFontName(fonts->Face_Name.c_str());
    explanation.SetFontSize(fonts->Option_Style.size);
    explanation.SetTextColor(fonts->Text_Style.colour);

    // These widths last until Set_Columns runs on a language change, which for instance takes
    // column 0 from 150 to 160.
    backup_list.InsertColumn(0, Text(Text_Id::Mode), LVCFMT_LEFT, 150);
    backup_list.InsertColumn(1, Text(Text_Id::Date), LVCFMT_LEFT, 115);
    backup_list.InsertColumn(2, Text(Text_Id::Time), LVCFMT_LEFT, 115);
    backup_list.InsertColumn(3, Text(Text_Id::Type), LVCFMT_LEFT, 115);
    point_list.InsertColumn(0, Text(Text_Id::Restore_Point), LVCFMT_LEFT, 340);
    point_list.InsertColumn(1, Text(Text_Id::Date_Time), LVCFMT_LEFT, 150);
    for (CListCtrlStyled *list : {&backup_list, &point_list})
        list->SetExtendedStyle(LVS_EX_FLATSB | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);

    // The first image is set up in full and then serves as the model for the others, so its states
    // must be added before the loop that calls Copy_States. The working state spans 0 to 7, while
    // idle, done and failed each use a single position: 8, 9 and 10.
    AAnimated_Image &model = hive_images[0];
    model.SubclassDlgItem(Hive_Image_Ids[0], this);
    model.Set_Owner(this, Hive_Image_Ids[0]);
    model.Load_Image(IDB_SPINNER_STRIP, 12);
    model.Add_State(Backup_Page_Rules::HIVE_IMAGE_WORKING, 0, 7, 80);
    model.Add_State(Backup_Page_Rules::HIVE_IMAGE_IDLE, 8, 8, 100);
    model.Add_State(Backup_Page_Rules::HIVE_IMAGE_DONE, 9, 9, 100);
    model.Add_State(Backup_Page_Rules::HIVE_IMAGE_FAILED, 10, 10, 100);
    model.Set_State(Backup_Page_Rules::HIVE_IMAGE_IDLE);
    model.Set_Background(Hive_Backgrounds[0]);
    for (int i = 1; i < Backup_Page_Rules::Hive_Count; ++i) {
        hive_images[i].SubclassDlgItem(Hive_Image_Ids[i], this);
        hive_images[i].Copy_States(Hive_Image_Ids[i], model);
        hive_images[i].Set_Background(Hive_Backgrounds[i]);
    }

    // A stock object belongs to the system, so this brush needs no DeleteObject.
    null_brush = static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));

    for (const Button_Of &button : buttons) {
        button.button->Set_Faces(IDB_BUTTON_NORMAL, IDB_BUTTON_HOVER, IDB_BUTTON_PRESSED);
        button.button->SetFontHeight(14);
        button.button->SetFontBold();
        button.button->SetTextColor(fonts->Button_Text_Color);
    }

    result_label.SetFontName(fonts->Face_Name.c_str());
    result_label.SetFontSize(fonts->Highlight_Style.size);
    result_label.SetBold(fonts->Highlight_Style.bold);
    result_label.ClearLinkCursor();
    result_label.DisableHoverNotify();
    result_label.SetTextColor(Success_Colour);
    for (CLabelEx *label : {&path_caption, &path_label}) {
        label->SetFontName(fonts->Text_Style.face.c_str());
        label->SetFontSize(fonts->Text_Style.size);
        label->SetBold(fonts->Text_Style.bold);
        label->SetTextColor(fonts->Text_Style.colour);
        label->ClearLinkCursor();
        label->DisableHoverNotify();
    }
    for (CLabel *title : {&title_backup, &title_restore, &title_points}) {
        title->SetFontName(fonts->Face_Name.c_str());
        title->SetFontSize(fonts->Title_Style.size);
        title->SetTextColor(fonts->Title_Style.colour);
        title->SetFontBold(true);
    }

    if (!tip.Create(this))
        return FALSE;
    Place_Controls();
    tab_backup.Select();
    return TRUE;
}

void CDialogBackUpRestore::Place_Controls()
{
    Move_Controls(m_hWnd, Places, false);
}

void CDialogBackUpRestore::OnDestroy()
{
    // the engine may be sending to this thread: the worker must not wait for it now
    closing = true;
    // The destructor joins again, so Join_Cancel_Worker must bear being called a second time.
    Join_Cancel_Worker();
    // The animations are stopped while their windows still exist, before the base class handles
    // the destruction.
    for (AAnimated_Image &image : hive_images)
        image.Stop();
    CDialog::OnDestroy();
}

// Gives both lists their headings in the current language and sets fixed widths. The flag changes
// only the first heading of the point list: text 170 when renamed, 38 otherwise.
void CDialogBackUpRestore::Set_Columns(bool renamed)
{
    struct Column {
        CListCtrlStyled *list;
        int index, text, width;
    };
    const Column columns[] = {{&backup_list, 0, 155, 160}, {&backup_list, 1, 156, 129}, {&backup_list, 2, 157, 129},
                              {&backup_list, 3, 158, 125}, {&point_list, 0, renamed ? 170 : 38, 340},
                              {&point_list, 1, 35, 150}};
    for (const Column &column : columns) {
        LVCOLUMNW item{};
        // Only text and width are marked valid, so the alignment given at insertion stays. The
        // message merely reads the text, which is why the const_cast does no harm.
        item.mask = LVCF_TEXT | LVCF_WIDTH;
        item.pszText = const_cast<wchar_t *>(Text(column.text));
        item.cx = column.width;
        column.list->SendMessage(LVM_SETCOLUMNW, static_cast<WPARAM>(column.index), reinterpret_cast<LPARAM>(&item));
    }
}

// Puts the page into another language without leaving the current view. Set_Texts comes first
// because it overwrites control texts; the steps after it restore what depends on the view, the
// listed points and the path. Without a manager or a window nothing happens.
void CDialogBackUpRestore::Set_Language(int number)
{
    if (!language || !m_hWnd)
        return;
    language->Set_Texts(this, number, static_cast<int>(sizeof Text_Ids / sizeof Text_Ids[0]), Text_Ids, true);
    // The range guards the row index into Tab_Faces: language 4 reads row 3, while a number
    // outside 1 to 4 leaves the tab faces as they were.
    if (number >= 1 && number <= 4) {
        CTabButtonEx *tabs[] = {&tab_backup, &tab_restore, &tab_points};
        const int ids[] = {IDC_BR_TAB_BACKUP, IDC_BR_TAB_RESTORE, IDC_BR_TAB_POINTS};
        for (int i = 0; i < 3; ++i) {
            const Tab_Images &faces = Tab_Faces[number - 1][i];
            tabs[i]->SetImages(ids[i], faces.normal, faces.pressed, faces.hover, faces.selected);
        }
    }
    // the columns exist from the end of the first initialisation; every later change renames them
    if (backup_list.m_hWnd && backup_list.GetHeaderCtrl() &&
        Header_GetItemCount(ListView_GetHeader(backup_list.m_hWnd)) > 0) {
        columns_renamed = true;
        Set_Columns(true);
        // Has to follow Set_Columns, which puts the fixed widths back and would undo a fit made
        // earlier.
        Fit_Backup_Columns();
    }
    if (no_points_listed)
        Show_Points_Note(true);
    // the texts of a view the tabs' texts just replaced
    if (view == VIEW_BACKUP || view == VIEW_BACKUP_RUNNING)
        Set_Start_Text(162);
    else if (view == VIEW_RESTORE_LIST)
        Set_Start_Text(164);
    else if (view == VIEW_RESTORE_HIVES || view == VIEW_RESTORE_RUNNING)
        Set_Start_Text(161);
    // These tests rely on the order of the view constants: those up to VIEW_BACKUP_RUNNING belong
    // to the Backup tab, the following ones up to VIEW_RESTORE_RUNNING to the Restore tab. A new
    // view must be declared within its tab's range, or a language change selects the wrong tab.
    if (view <= VIEW_BACKUP_RUNNING)
        tab_backup.Select();
    else if (view <= VIEW_RESTORE_RUNNING)
        tab_restore.Select();
    else if (view == VIEW_RESTORE_POINTS)
        tab_points.Select();
    Show_Path();
    Invalidate();
}

// ---- showing and hiding ----

void CDialogBackUpRestore::Show(std::initializer_list<int> ids, bool show)
{
    // An id without a control is passed over silently, here and in Enable.
    for (int id : ids)
        if (CWnd *control = GetDlgItem(id))
            control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CDialogBackUpRestore::Enable(std::initializer_list<int> ids, bool enable)
{
    for (int id : ids)
        if (CWnd *control = GetDlgItem(id))
            control->EnableWindow(enable);
}

// The first flag shows or hides the boxes alone, not the hive names. The second only ever enables
// boxes and names; passing false leaves their state untouched and does not disable them.
void CDialogBackUpRestore::Show_Hive_Boxes(bool show, bool enable)
{
    for (int i = 0; i < Backup_Page_Rules::Hive_Count; ++i) {
        Show({IDC_BR_HIVE_BOX_FIRST + i}, show);
        if (enable)
            Enable({IDC_BR_HIVE_BOX_FIRST + i, IDC_BR_HIVE_NAME_FIRST + i}, true);
    }
}

void CDialogBackUpRestore::Show_Hive_Images(bool show)
{
    for (int id : Hive_Image_Ids)
        Show({id}, show);
}

// Lays the hives out 24 pixels apart: with first_y 100 the third one sits at 148. The windows move
// without a repaint, so the caller has to invalidate the page. The last argument is ignored.
void CDialogBackUpRestore::Move_Hives(int image_x, int name_x, int first_y, int)
{
    for (int i = 0; i < Backup_Page_Rules::Hive_Count; ++i) {
        if (CWnd *image = GetDlgItem(Hive_Image_Ids[i]))
            image->MoveWindow(image_x, first_y + 24 * i, 13, 13, false);
        if (CWnd *hive_name = GetDlgItem(IDC_BR_HIVE_NAME_FIRST + i))
            hive_name->MoveWindow(name_x, first_y + 24 * i, 130, 15, false);
    }
}

// Box i stands for entry i of the hive table, so the boxes must keep the table's order. With no
// box checked the mask is 0, which Scope_Of reports as scope 0.
int CDialogBackUpRestore::Checked_Mask() const
{
    int mask = 0;
    for (int i = 0; i < Backup_Page_Rules::Hive_Count; ++i)
        if (IsDlgButtonChecked(IDC_BR_HIVE_BOX_FIRST + i) == BST_CHECKED)
            mask |= Hive_Table::Hives()[i].bit;
    return mask;
}

void CDialogBackUpRestore::Set_Start_Text(int text_id)
{
    SetDlgItemText(IDC_BR_START, Text(text_id));
    if (CWnd *start = GetDlgItem(IDC_BR_START))
        start->Invalidate();
}

// Posted rather than sent, so the caller carries on before the parent handles the message. Without
// a parent it is dropped.
void CDialogBackUpRestore::Post_Main(UINT message)
{
    if (CWnd *parent = GetParent())
        parent->PostMessage(message, 0, 0);
}

std::wstring CDialogBackUpRestore::Get_Result_Text() const
{
    return std::wstring(GetDlgItemText(IDC_BR_RESULT).GetString());
}

void CDialogBackUpRestore::OnShowWindow(BOOL show, UINT status)
{
    CDialog::OnShowWindow(show, status);
    if (!show) {
        for (AAnimated_Image &image : hive_images)
            image.Stop();
        return;
    }
    // Created on the first showing and kept for later ones; the destructor destroys it. The page
    // itself is the parent when it has none of its own.
    if (!wait_box.m_hWnd)
        wait_box.Create(GetParent() ? GetParent() : this);
    Fill_Backup_List();
    backup_list.SetFocus();
    // The last backup is selected and scrolled into view; an empty list gives -1 and is left
    // without a selection.
    int last = backup_list.GetItemCount() - 1;
    if (last >= 0) {
        backup_list.SetItemState(last, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        backup_list.EnsureVisible(last, false);
    }
    for (AAnimated_Image &image : hive_images)
        image.Start();
    // asked each time the page shows, until the user has answered
    PostMessage(Offer_Restore);
}

LRESULT CDialogBackUpRestore::On_Offer_Restore(WPARAM, LPARAM)
{
    // The message was posted, so the page may have been hidden in the meantime. The offer is then
    // left for the next showing, which posts again.
    if (IsWindowVisible())
        Offer_Interrupted_Restore();
    return 0;
}

// One button serves several views. In the restore list a click only leads on to the choice of
// hives, and the next click there starts the restore. In the running views and the restore points
// view a click does nothing.
void CDialogBackUpRestore::On_Start()
{
    switch (view) {
    case VIEW_BACKUP:
        Start_Backup();
        break;
    case VIEW_RESTORE_LIST:
        Choose_Restore_Hives();
        break;
    case VIEW_RESTORE_HIVES:
        Start_Restore(false);
        break;
    default:
        break;
    }
}

BOOL CDialogBackUpRestore::PreTranslateMessage(MSG *message)
{
    // Returning TRUE marks key presses as handled, so Enter, Escape and Tab do not reach the
    // dialog's default keyboard handling.
    if (message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN)
        return TRUE;
    // Moves with a mouse button held are left out. The coordinates are relative to the window
    // under the message, often a child control, so that window is passed along with the point.
    if (message->message == WM_MOUSEMOVE && (message->wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0)
        Show_Create_Point_Tip(CPoint(GET_X_LPARAM(message->lParam), GET_Y_LPARAM(message->lParam)),
                              CWnd::FromHandle(message->hwnd));
    return CDialog::PreTranslateMessage(message);
}

// ---- boxes ----

int CDialogBackUpRestore::Show_Box(const std::wstring &text, UINT type)
{
    return CMessageBox::Show(m_hWnd, language, text.c_str(), type);
}

bool CDialogBackUpRestore::Ask_Question(const std::wstring &text)
{
    CMessageBox box(language, Product_Name, text.c_str(), 1, this);
    // Any result other than IDOK counts as a no, closing the box included.
    return box.DoModal() == IDOK;
}
