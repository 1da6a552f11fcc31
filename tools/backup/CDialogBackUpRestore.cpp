#include "CDialogBackUpRestore.h"

#include <windowsx.h>
#include <shlobj.h>
#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <vector>
#include "AException.h"
#include "ARegistry.h"
#include "ASystem_Info.h"
#include "AsCore.h"
#include "AsFonts_Manager.h"
#include "AsLanguage_Manager.h"
#include "CMessageBox.h"
#include "Checked_Removal.h"
#include "Control_Place.h"
#include "CWinApp.h"
#include "ControlMessages.h"
#include "Error_Text.h"
#include "Job_End_Text.h"
#include "Product_Settings.h"
#include "Registry_Without_Links.h"
#include "backup_ids.h"
#include "controls_ids.h"
#include "CDialogBackUpRestore_Shared.h"

using Backup_Page_Rules::Figure;

namespace {
const wchar_t *const Product_Name = L"Quillmark Hivekeeper";
// the cancel worker's end, posted to the page
const UINT Cancel_Done = WM_APP + 0x105;
// posted when the page shows: a restore the program was ended in is offered
const UINT Offer_Restore = WM_APP + 0x106;
// how long a cancel waits for the engine before it gives up on the job's end
const DWORD Cancel_Wait_Ms = 120000;

const int Text_Ids[] = {391, 392, 393, 394, 337, 380, 422, 342, 350, 486,
                        883, 1336, 1337, 1343, 1400, 1395, 1396, 1398, 1340, 1341};
const Gdiplus::ARGB Hive_Backgrounds[] = {0xFFF0EFEF, 0xFFF2F1F1, 0xFFF4F3F3, 0xFFF7F6F6, 0xFFFDFCFC};
// the hive images' still states: not (or no longer) backed up, and failed
const int Hive_Idle_State = 2;
const int Hive_Failed_State = 4;
// where a refusal's lines go: the result frame, less its picture
const RECT Refusal_Rect = {185, 234, 675, 302};
// a restore that Cancel stopped: part way (the hives done, and the others), of the
// automatic backup, before anything was written; the word for an empty list of hives
const int Restore_Stopped_Part_Way = 2037, Restore_Stopped_Automatic = 2039, Restore_Stopped_Unwritten = 2041,
          Restore_Stopped_None = 2038;
// what the folder picker asks for, above its tree
const int Backup_Folder_Instruction = 2010;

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

const Control_Place Places[] = {
    {IDC_BR_PROGRESS, 176, 280, 395, 26},     {IDC_BR_RESULT_PICTURE, 228, 255, 51, 42},
    {IDC_BR_CREATE_POINT, 245, 278, 225, 29}, {IDC_BR_RESTORE_POINT, 477, 278, 205, 29},
    {IDC_BR_PATH_CAPTION, 185, 244, 323, 15}, {IDC_BR_TAB_BACKUP, 2, 3, 158, 68},
    {IDC_BR_TAB_RESTORE, 2, 70, 158, 68},     {IDC_BR_TAB_POINTS, 2, 137, 158, 75},
    {IDC_BR_BACKUP_LIST, 172, 120, 509, 141},  {IDC_BR_BROWSE, 445, 278, 98, 29},
    {IDC_BR_CANCEL, 576, 278, 98, 29},        {IDC_BR_START, 548, 278, 130, 29},
    {IDC_BR_EXPLANATION, 171, 57, 500, 72},   {IDC_BR_RESULT, 281, 268, 400, 20},
    {IDC_BR_PATH, 185, 262, 417, 20},         {IDC_BR_TITLE_BACKUP, 168, 20, 432, 24},
    {IDC_BR_TITLE_RESTORE, 168, 20, 456, 24}, {IDC_BR_TITLE_POINTS, 168, 20, 489, 24},
    {IDC_BR_TEXT_CHOOSE, 170, 47, 509, 70},   {IDC_BR_TEXT_HIVES, 173, 52, 504, 31},
    {IDC_BR_TEXT_RESTORING, 173, 52, 509, 55}, {IDC_BR_TEXT_POINTS, 173, 50, 509, 86},
    {IDC_BR_POINT_LIST, 172, 138, 508, 119},  {395, 173, 117, 14, 13},
    {396, 173, 140, 14, 13},                  {397, 173, 163, 14, 13},
    {398, 173, 187, 14, 13},                  {399, 173, 210, 14, 13},
};

const COLORREF Success_Colour = 0x2F7C1A;
const COLORREF Failure_Colour = 0x1A2FB0;

std::wstring After_First_Line(const std::wstring &text)
{
    size_t end = text.find(L'\n');
    return end == std::wstring::npos ? text : text.substr(end + 1);
}

int CALLBACK Browse_Callback(HWND window, UINT message, LPARAM, LPARAM data)
{
    if (message == BFFM_INITIALIZED) {
        auto *language = reinterpret_cast<AsLanguage_Manager *>(data);
        if (language) {
            ::SetWindowTextW(window, language->Get_String(159));
            ::SetDlgItemTextW(window, IDCANCEL, language->Get_String(380));
        }
    }
    return 0;
}
}

BEGIN_MESSAGE_MAP(CDialogBackUpRestore, CDialog)
ON_BN_CLICKED(IDC_BR_BROWSE, On_Browse)
ON_BN_CLICKED(IDC_BR_TAB_BACKUP, On_Backup_Tab)
ON_BN_CLICKED(IDC_BR_TAB_RESTORE, On_Restore_Tab)
ON_BN_CLICKED(IDC_BR_START, On_Start)
ON_BN_CLICKED(IDC_BR_CANCEL, On_Cancel)
ON_BN_CLICKED(IDC_BR_TAB_POINTS, On_Restore_Point_Tab)
ON_BN_CLICKED(IDC_BR_CREATE_POINT, On_Create_Restore_Point)
ON_BN_CLICKED(IDC_BR_RESTORE_POINT, On_Restore_From_Point)
ON_BN_CLICKED(395, On_Hive_Box)
ON_BN_CLICKED(396, On_Hive_Box)
ON_BN_CLICKED(397, On_Hive_Box)
ON_BN_CLICKED(398, On_Hive_Box)
ON_BN_CLICKED(399, On_Hive_Box)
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
    if (language)
        language->Add_Listener(this);
}

CDialogBackUpRestore::~CDialogBackUpRestore()
{
    closing = true;
    Join_Cancel_Worker();
    if (language)
        language->Remove_Listener(this);
    connections.clear();
    if (wait_box.m_hWnd)
        wait_box.DestroyWindow();
    if (tip.m_hWnd)
        tip.DestroyWindow();
    system_restore.reset();
    if (com_initialized)
        CoUninitialize();
}

void CDialogBackUpRestore::Set_System_Restore(std::unique_ptr<Common::Win::SystemRestore> wrapper)
{
    system_restore = std::move(wrapper);
}

const wchar_t *CDialogBackUpRestore::Text(int id) const
{
    return language ? language->Get_String(id) : L"";
}

bool CDialogBackUpRestore::Is_Own_Job() const
{
    return engine && engine->Get_Job_Owner() == this;
}

void CDialogBackUpRestore::DoDataExchange(CDataExchange *exchange)
{
    DDX_Control(exchange, IDC_BR_BACKUP_LIST, backup_list);
    DDX_Control(exchange, IDC_BR_POINT_LIST, point_list);
}

BOOL CDialogBackUpRestore::OnInitDialog()
{
    CDialog::OnInitDialog();
    AsFonts_Manager *fonts = AsFonts_Manager::Get_Instance();
    com_initialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    if (!system_restore)
        system_restore = std::make_unique<Common::Win::SystemRestore>();
    system_restore->Connect();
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
    const Button_Of buttons[] = {{&browse_button, IDC_BR_BROWSE},
                                 {&cancel_button, IDC_BR_CANCEL},
                                 {&start_button, IDC_BR_START},
                                 {&create_point_button, IDC_BR_CREATE_POINT},
                                 {&restore_point_button, IDC_BR_RESTORE_POINT}};
    for (const Button_Of &button : buttons)
        button.button->SubclassDlgItem(button.id, this);

    Set_Language(language ? language->Get_Current_Language() : 1);

    tab_backup.SetGroup(&tab_backup, &tab_restore, &tab_points);
    tab_restore.SetGroup(&tab_backup, &tab_restore, &tab_points);
    tab_points.SetGroup(&tab_backup, &tab_restore, &tab_points);
    HMODULE module = AfxGetResourceHandle();
    page_frame.Load(module);
    result_picture.LoadImage(IDB_DOWNLOAD_PICTURE);

    for (int i = 0; i < Backup_Page_Rules::Hive_Count; ++i)
        CheckDlgButton(IDC_BR_HIVE_BOX_FIRST + i, BST_CHECKED);
    Show_Hive_Images(false);
    Show({IDC_BR_PROGRESS, IDC_BR_CANCEL, IDC_BR_BACKUP_LIST}, false);

    explanation.ClearLinkCursor();
    explanation.DisableHoverNotify();
    explanation.SetFontName(fonts->Face_Name.c_str());
    explanation.SetFontSize(fonts->Option_Style.size);
    explanation.SetTextColor(fonts->Text_Style.colour);

    backup_list.InsertColumn(0, Text(155), LVCFMT_LEFT, 150);
    backup_list.InsertColumn(1, Text(156), LVCFMT_LEFT, 115);
    backup_list.InsertColumn(2, Text(157), LVCFMT_LEFT, 115);
    backup_list.InsertColumn(3, Text(158), LVCFMT_LEFT, 115);
    point_list.InsertColumn(0, Text(38), LVCFMT_LEFT, 340);
    point_list.InsertColumn(1, Text(35), LVCFMT_LEFT, 150);
    for (CListCtrlStyled *list : {&backup_list, &point_list})
        list->SetExtendedStyle(LVS_EX_FLATSB | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);

    AAnimated_Image &model = hive_images[0];
    model.SubclassDlgItem(Hive_Image_Ids[0], this);
    model.Set_Owner(this, Hive_Image_Ids[0]);
    model.Load_Image(IDB_SPINNER_STRIP, 12);
    model.Add_State(1, 0, 7, 80);
    model.Add_State(2, 8, 8, 100);
    model.Add_State(3, 9, 9, 100);
    model.Add_State(4, 10, 10, 100);
    model.Set_State(2);
    model.Set_Background(Hive_Backgrounds[0]);
    for (int i = 1; i < Backup_Page_Rules::Hive_Count; ++i) {
        hive_images[i].SubclassDlgItem(Hive_Image_Ids[i], this);
        hive_images[i].Copy_States(Hive_Image_Ids[i], model);
        hive_images[i].Set_Background(Hive_Backgrounds[i]);
    }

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
    Join_Cancel_Worker();
    for (AAnimated_Image &image : hive_images)
        image.Stop();
    CDialog::OnDestroy();
}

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
        item.mask = LVCF_TEXT | LVCF_WIDTH;
        item.pszText = const_cast<wchar_t *>(Text(column.text));
        item.cx = column.width;
        column.list->SendMessage(LVM_SETCOLUMNW, static_cast<WPARAM>(column.index), reinterpret_cast<LPARAM>(&item));
    }
}

void CDialogBackUpRestore::Set_Language(int number)
{
    if (!language || !m_hWnd)
        return;
    language->Set_Texts(this, number, static_cast<int>(sizeof Text_Ids / sizeof Text_Ids[0]), Text_Ids, true);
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

void CDialogBackUpRestore::Move_Hives(int image_x, int name_x, int first_y, int)
{
    for (int i = 0; i < Backup_Page_Rules::Hive_Count; ++i) {
        if (CWnd *image = GetDlgItem(Hive_Image_Ids[i]))
            image->MoveWindow(image_x, first_y + 24 * i, 13, 13, false);
        if (CWnd *hive_name = GetDlgItem(IDC_BR_HIVE_NAME_FIRST + i))
            hive_name->MoveWindow(name_x, first_y + 24 * i, 130, 15, false);
    }
}

int CDialogBackUpRestore::Checked_Mask() const
{
    int mask = 0;
    for (int i = 0; i < Backup_Page_Rules::Hive_Count; ++i)
        if (IsDlgButtonChecked(IDC_BR_HIVE_BOX_FIRST + i) == BST_CHECKED)
            mask |= Backup_Page_Rules::Hive_Bits[i];
    return mask;
}

void CDialogBackUpRestore::Set_Start_Text(int text_id)
{
    SetDlgItemText(IDC_BR_START, Text(text_id));
    if (CWnd *start = GetDlgItem(IDC_BR_START))
        start->Invalidate();
}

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
    if (!wait_box.m_hWnd)
        wait_box.Create(GetParent() ? GetParent() : this);
    Fill_Backup_List();
    backup_list.SetFocus();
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
    if (IsWindowVisible())
        Offer_Interrupted_Restore();
    return 0;
}

// ---- the backups list ----

void CDialogBackUpRestore::Fill_Backup_List()
{
    backup_list.DeleteAllItems();
    backups.clear();
    if (!engine)
        return;
    AList<ABackup_Descr *> loaded;
    engine->Load_Backups(loaded);
    for (int i = 0; i < loaded.count; ++i) {
        std::unique_ptr<ABackup_Descr> record(loaded.items[i]);
        if (record->Is_Valid())
            backups.push_back(std::move(record));
    }
    loaded.Clear();
    // newest first, by the moment the packed date holds (year down to the second)
    std::stable_sort(backups.begin(), backups.end(),
                     [](const std::unique_ptr<ABackup_Descr> &a, const std::unique_ptr<ABackup_Descr> &b) {
                         return a->Get_Date().Get_Value() > b->Get_Date().Get_Value();
                     });
    for (size_t i = 0; i < backups.size(); ++i) {
        const ABackup_Descr &record = *backups[i];
        int row = backup_list.InsertItem(static_cast<int>(i), record.Get_Kind_Name().c_str());
        if (row < 0)
            continue;
        backup_list.SetItemText(row, 1, record.Get_Date_Text().c_str());
        backup_list.SetItemText(row, 2, record.Get_Time_Text().c_str());
        backup_list.SetItemText(row, 3, record.Get_Scope_Name().c_str());
        backup_list.SetItemData(row, static_cast<DWORD_PTR>(i));
    }
    Fit_Backup_Columns();
}

void CDialogBackUpRestore::Fit_Backup_Columns()
{
    // each column as wide as its widest text in this language, the first one takes the rest:
    // a longer word needs no sideways scroll to be read
    HWND header = ListView_GetHeader(backup_list.m_hWnd);
    const int columns = header ? Header_GetItemCount(header) : 0;
    if (columns <= 0)
        return;
    auto width_of = [](HWND window, const wchar_t *text) {
        HDC dc = ::GetDC(window);
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(window, WM_GETFONT, 0, 0)));
        SIZE size = {};
        ::GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
        ::SelectObject(dc, old);
        ::ReleaseDC(window, dc);
        return static_cast<int>(size.cx);
    };
    // the room the list and its header leave round a text
    const int margin = 16;
    std::vector<int> widths(static_cast<size_t>(columns));
    for (int column = 0; column < columns; ++column) {
        wchar_t heading[128] = {};
        LVCOLUMNW item{};
        item.mask = LVCF_TEXT;
        item.pszText = heading;
        item.cchTextMax = static_cast<int>(std::size(heading));
        backup_list.GetColumn(column, &item);
        int width = width_of(header, heading);
        for (int row = 0; row < backup_list.GetItemCount(); ++row)
            width = std::max(width, width_of(backup_list.m_hWnd, static_cast<const wchar_t *>(backup_list.GetItemText(row, column))));
        widths[static_cast<size_t>(column)] = width + margin;
    }
    CRect client;
    backup_list.GetClientRect(&client);
    int others = 0;
    for (int column = 1; column < columns; ++column)
        others += widths[static_cast<size_t>(column)];
    widths[0] = std::max(widths[0], static_cast<int>(client.Width()) - others);
    for (int column = 0; column < columns; ++column)
        backup_list.SetColumnWidth(column, widths[static_cast<size_t>(column)]);
}

const ABackup_Descr *CDialogBackUpRestore::Backup_Of_Row(int row) const
{
    if (row < 0 || row >= backup_list.GetItemCount())
        return nullptr;
    DWORD_PTR index = backup_list.GetItemData(row);
    return index < backups.size() ? backups[index].get() : nullptr;
}

// ---- the backup view ----

void CDialogBackUpRestore::Show_Backup_View()
{
    Move_Hives(172, 200, 116, 212);
    Show_Hive_Images(false);
    Show({IDC_BR_TEXT_CHOOSE, IDC_BR_TEXT_POINTS}, false);
    for (int i = 0; i < Backup_Page_Rules::Hive_Count; ++i) {
        Show({IDC_BR_HIVE_NAME_FIRST + i}, true);
        CheckDlgButton(IDC_BR_HIVE_BOX_FIRST + i, BST_CHECKED);
    }
    Show({IDC_BR_PROGRESS, IDC_BR_CANCEL, IDC_BR_TEXT_HIVES, IDC_BR_TEXT_RESTORING}, false);
    Show_Hive_Boxes(true, true);
    Show({IDC_BR_START, IDC_BR_BROWSE, IDC_BR_PATH, IDC_BR_EXPLANATION, IDC_BR_TITLE_BACKUP, IDC_BR_PATH_CAPTION},
         true);
    Enable({IDC_BR_TAB_BACKUP, IDC_BR_TAB_RESTORE, IDC_BR_TAB_POINTS, IDC_BR_START, IDC_BR_BROWSE}, true);
    Set_Start_Text(162);
    Show({IDC_BR_RESULT, IDC_BR_RESULT_PICTURE, IDC_BR_TITLE_RESTORE, IDC_BR_POINT_LIST, IDC_BR_TITLE_POINTS,
          IDC_BR_CREATE_POINT, IDC_BR_RESTORE_POINT, IDC_BR_BACKUP_LIST},
         false);
    view = VIEW_BACKUP;
    tab_backup.Select();
    tab_restore.Deselect();
    tab_points.Deselect();
    Prepare_Backup_Folder();
    Invalidate();
    Post_Main(Enable_Navigation);
}

void CDialogBackUpRestore::On_Backup_Tab()
{
    Show_Backup_View();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CDialogBackUpRestore::Prepare_Backup_Folder()
{
    // named only: the backup makes its folder when it starts, so a visit leaves none behind
    if (engine)
        engine->Name_Backup_Folder(date, path, name);
    Show_Path();
    if (CWnd *label = GetDlgItem(IDC_BR_PATH)) {
        CRect rect;
        label->GetWindowRect(&rect);
        ScreenToClient(&rect);
        RedrawWindow(&rect, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
}

void CDialogBackUpRestore::Show_Path()
{
    // until Start names the backup, the folder it will go into: a dated name of this moment
    // would be one no backup gets
    const std::wstring folder =
        view == VIEW_BACKUP ? Backup_Page_Rules::Renamed_Backup_Path(path.c_str(), name.c_str(), L"") : std::wstring();
    SetDlgItemText(IDC_BR_PATH, folder.empty() ? path.c_str() : folder.c_str());
}

void CDialogBackUpRestore::Date_Backup_Now()
{
    if (!engine)
        return;
    const std::wstring shown_default = std::wstring(engine->Get_Backups_Folder().c_str()) + L"\\" + name.c_str();
    ADate_Time now;
    AString default_path, now_name;
    engine->Name_Backup_Folder(now, default_path, now_name);
    if (now_name == name)
        return;
    if (_wcsicmp(path.c_str(), shown_default.c_str()) == 0) {
        // named only: the backup makes it
        path = default_path;
    } else {
        const std::wstring earlier = path.c_str();
        const std::wstring renamed = Backup_Page_Rules::Renamed_Backup_Path(earlier, name.c_str(), now_name.c_str());
        // the browsed folder was made empty for this backup; one that cannot be made anew
        // keeps it, under the earlier name
        if (renamed.empty() || !engine->Make_Backup_Folder(renamed.c_str())) {
            date = now;
            return;
        }
        Checked_Removal::Remove(earlier, Checked_Removal::Kind::Folder, false);
        path = renamed.c_str();
    }
    date = now;
    name = now_name;
}

bool CDialogBackUpRestore::Choose_Folder(std::wstring &folder)
{
    BROWSEINFOW info{};
    info.hwndOwner = m_hWnd;
    info.ulFlags = BIF_NONEWFOLDERBUTTON;
    info.lpszTitle = Text(Backup_Folder_Instruction);
    info.lpfn = Browse_Callback;
    info.lParam = reinterpret_cast<LPARAM>(language);
    PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info);
    if (!list)
        return false;
    wchar_t chosen[MAX_PATH] = {};
    bool known = SHGetPathFromIDListW(list, chosen) != FALSE;
    CoTaskMemFree(list);
    if (known)
        folder = chosen;
    return known && folder.size() > 0;
}

void CDialogBackUpRestore::On_Browse()
{
    std::wstring folder;
    if (Choose_Folder(folder)) {
        std::wstring chosen = Backup_Page_Rules::Join_Backup_Path(folder, name.c_str());
        // made only administrators can write: the restore imports what lies in it
        if (engine && engine->Make_Backup_Folder(chosen.c_str())) {
            path = chosen.c_str();
            Show_Path();
        } else {
            // the backup keeps the folder it had
            Show_Box(Text(9), MB_OK);
        }
    }
    if (CWnd *label = GetDlgItem(IDC_BR_PATH)) {
        CRect rect;
        label->GetWindowRect(&rect);
        ScreenToClient(&rect);
        RedrawWindow(&rect, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
}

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

void CDialogBackUpRestore::Read_Disk_Figures(const std::wstring &folder, Figure &free_bytes, Figure &registry_bytes)
{
    // the volume's root, as "C:\" (a mounted folder or a share too)
    wchar_t root[MAX_PATH] = {};
    std::wstring volume;
    if (::GetVolumePathNameW(folder.c_str(), root, MAX_PATH))
        volume = root;
    else
        volume = folder.substr(0, 3);
    char narrow[MAX_PATH * 2] = {};
    BOOL lossy = FALSE;
    int length = ::WideCharToMultiByte(CP_ACP, 0, volume.c_str(), -1, narrow, sizeof narrow, nullptr, &lossy);
    free_bytes = {false, 0};
    if (length > 0 && !lossy) {
        unsigned long long value = GetFreeDiskSpace(narrow);
        free_bytes = {value != 4294967295ULL, value};
    }
    DWORD in_use = 0, quota = 0;
    registry_bytes = {false, 0};
    if (GetRegistrySize(nullptr, &in_use, &quota) == 0 && in_use > 0) {
        registry_bytes = {true, in_use};
    } else {
        // the same bytes in use, where the performance counter is missing
        int used = GetRegistryQuotaUsed();
        if (used > 0)
            registry_bytes = {true, static_cast<unsigned long long>(used)};
    }
}

void CDialogBackUpRestore::Start_Backup()
{
    int mask = Checked_Mask();
    if (mask == 0) {
        Show_Box(Text(160), MB_OK);
        return;
    }
    Figure free_bytes{false, 0}, registry_bytes{false, 0};
    Read_Disk_Figures(path.c_str(), free_bytes, registry_bytes);
    switch (Backup_Page_Rules::Check_Space(free_bytes, registry_bytes)) {
    case Backup_Page_Rules::SPACE_SHORT:
        Show_Box(Text(8), MB_OK);
        return;
    case Backup_Page_Rules::SPACE_UNKNOWN:
        Show_Box(Text(1782), MB_OK | MB_ICONWARNING);
        return;
    default:
        break;
    }
    Date_Backup_Now();
    // named now: the folder the backup is written to
    SetDlgItemText(IDC_BR_PATH, path.c_str());
    if (!engine || !engine->Start_Backup(path, date, BACKUP_KIND_MANUAL, Backup_Page_Rules::Scope_Of(mask), mask, this)) {
        Show_Box(Text(1783), MB_OK | MB_ICONINFORMATION);
        return;
    }
    ended_job = 0;
    // the marks of an earlier backup are not this one's
    for (AAnimated_Image &image : hive_images)
        if (image.m_hWnd)
            image.Set_State(Hive_Idle_State);
    progress.SendMessage(PBM_SETSTEP, 1);
    progress.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    progress.SendMessage(PBM_SETPOS, 10);
    Enable({IDC_BR_CANCEL}, true);
    Show({IDC_BR_CANCEL, IDC_BR_PROGRESS}, true);
    Show_Hive_Images(true);
    Show_Hive_Boxes(false, false);
    Show({IDC_BR_START, IDC_BR_BROWSE, IDC_BR_PATH}, false);
    // a restore point's view would hide the backup's progress, which nothing then brings back
    Enable({IDC_BR_TAB_BACKUP, IDC_BR_TAB_RESTORE, IDC_BR_TAB_POINTS}, false);
    Set_Start_Text(162);
    Show({IDC_BR_EXPLANATION}, true);
    Show({IDC_BR_PATH_CAPTION}, false);
    view = VIEW_BACKUP_RUNNING;
    Post_Main(Disable_Navigation);
    Invalidate();
}

void CDialogBackUpRestore::Set_Progress(int percent)
{
    if (!Is_Own_Job())
        return;
    progress.SendMessage(PBM_SETPOS, static_cast<WPARAM>(percent));
}

void CDialogBackUpRestore::Set_Animation_State(int hive_bit, int engine_state)
{
    if (!Is_Own_Job())
        return;
    int image_state = Backup_Page_Rules::Image_State_Of(engine_state);
    if (image_state < 0)
        throw AException(AEXCEPTION_UNKNOWN_STATE, L"CDialogBackUpRestore::Set_Animation_State: unknown state");
    int index = Backup_Page_Rules::Hive_Index_Of(hive_bit);
    if (index >= 0) {
        hive_states[index] = engine_state;
        hive_images[index].Set_State(image_state);
    }
}

// ---- the end of a job ----

void CDialogBackUpRestore::Place_Result(bool success)
{
    CWnd *label = GetDlgItem(IDC_BR_RESULT);
    if (!label)
        return;
    const Control_Place *success_place = Place_Of(Places, IDC_BR_RESULT);
    if (success && !success_place)
        return;
    // a refusal says why and what to do: the lines it needs, in the result frame without the
    // picture, centred on the one line of a success; a success beside its picture, on more
    // lines when it tells more
    const int left = success ? success_place->x : Refusal_Rect.left;
    const int width = success ? success_place->width : Refusal_Rect.right - Refusal_Rect.left;
    RECT needed = {0, 0, width, 0};
    const CString text = label->GetWindowText();
    // measured in the label's own font: the one it draws now may be shrunk to its old place
    HDC dc = ::GetDC(label->m_hWnd);
    HFONT own = ::CreateFontIndirectW(&result_label.Get_Log_Font());
    HGDIOBJ old = ::SelectObject(dc, own);
    ::DrawTextW(dc, text.GetString(), -1, &needed, DT_CALCRECT | DT_WORDBREAK);
    ::SelectObject(dc, old);
    ::DeleteObject(own);
    ::ReleaseDC(label->m_hWnd, dc);
    if (success && needed.bottom <= success_place->height) {
        label->MoveWindow(success_place->x, success_place->y, success_place->width, success_place->height);
        return;
    }
    const int most = Refusal_Rect.bottom - Refusal_Rect.top;
    const int height = std::min<int>(std::max<int>(needed.bottom + 2, 20), most);
    const int top = std::max<int>(Refusal_Rect.top, 278 - height / 2);
    label->MoveWindow(left, top, width, height);
}

void CDialogBackUpRestore::Tell_Exit_After_Job(const std::wstring &text)
{
    if (view != VIEW_BACKUP_RUNNING && view != VIEW_RESTORE_RUNNING)
        return;
    if (text.empty()) {
        Show({IDC_BR_RESULT}, false);
        return;
    }
    // the line above the progress bar, which the running views leave free
    result_label.SetTextColor(Success_Colour);
    SetDlgItemText(IDC_BR_RESULT, text.c_str());
    if (CWnd *label = GetDlgItem(IDC_BR_RESULT))
        label->MoveWindow(176, 252, 498, 20);
    Show({IDC_BR_RESULT_PICTURE}, false);
    Show({IDC_BR_RESULT}, true);
    Invalidate();
}

void CDialogBackUpRestore::Show_Result(const std::wstring &text, bool success)
{
    view = VIEW_RESULT;
    Move_Hives(185, 210, 66, 162);
    Enable({IDC_BR_TAB_BACKUP, IDC_BR_TAB_RESTORE, IDC_BR_TAB_POINTS}, true);
    Enable({IDC_BR_CANCEL}, false);
    Show({IDC_BR_CANCEL}, false);
    result_label.SetTextColor(success ? Success_Colour : Failure_Colour);
    SetDlgItemText(IDC_BR_RESULT, text.c_str());
    Place_Result(success);
    Show({IDC_BR_RESULT}, true);
    Show({IDC_BR_RESULT_PICTURE}, success);
    Show({IDC_BR_BACKUP_LIST, IDC_BR_EXPLANATION, IDC_BR_TEXT_RESTORING, IDC_BR_PROGRESS}, false);
    Invalidate();
}

void CDialogBackUpRestore::Show_Job_Result(bool backup, LPARAM outcome)
{
    if (!Is_Own_Job())
        return;
    ended_job = backup ? ENGINE_OP_BACKUP : ENGINE_OP_RESTORE;
    ended_outcome = Job_Outcome(outcome);
    Show_Result(End_Text(ended_job, outcome, false), ended_outcome != JOB_OUTCOME_WARNINGS);
}

void CDialogBackUpRestore::On_Job_Aborted(int job, LPARAM outcome)
{
    if ((job != ENGINE_OP_BACKUP && job != ENGINE_OP_RESTORE) || !Is_Own_Job())
        return;
    ended_job = job;
    ended_outcome = Job_Outcome(outcome);
    // a stop of the page's own Cancel: its worker brings the next view
    if (ended_outcome == JOB_OUTCOME_STOPPED && cancelling)
        return;
    const std::wstring text = End_Text(job, outcome, true);
    // nothing of an ended backup is kept: no hive keeps the mark of one done
    if (job == ENGINE_OP_BACKUP)
        for (AAnimated_Image &image : hive_images)
            if (image.m_hWnd && image.Get_Current_State_Id() != Hive_Failed_State)
                image.Set_State(Hive_Idle_State);
    Show_Result(text, false);
    Post_Main(Enable_Navigation);
}

std::wstring CDialogBackUpRestore::End_Text(int job, LPARAM end, bool aborted) const
{
    const Job_End_Text::Words words = Job_End_Text::Of_Backup_Page(job, end, aborted);
    const std::wstring text = Text(words.text);
    const std::wstring left_out = std::to_wstring(engine ? engine->Get_Restore_Left_Out() : 0);
    switch (words.addition) {
    case Job_End_Text::Addition::Folder_Advice:
        return text + L" " + AsLanguage_Manager::Filled(Text(words.added_text), {path.c_str(), Text(IDC_BR_BROWSE)});
    case Job_End_Text::Addition::File_In_Use: {
        // the file's name and the system's own words for what stopped it
        std::wstring file = engine ? engine->Get_File_In_Use().c_str() : L"";
        const size_t slash = file.find_last_of(L'\\');
        if (slash != std::wstring::npos)
            file = file.substr(slash + 1);
        return AsLanguage_Manager::Filled(text, {file, Error_Text::Of(engine ? engine->Get_File_In_Use_Error() : 0)});
    }
    case Job_End_Text::Addition::Hive_Failures:
        return text + Hive_Failure_Lines();
    case Job_End_Text::Addition::Record_Error: {
        const LONG error = engine ? engine->Get_Restore_Record_Error() : ERROR_SUCCESS;
        return AsLanguage_Manager::Filled(text, {error == static_cast<LONG>(Registry_Without_Links::LINK_MET)
                                                     ? std::wstring(Text(words.added_text))
                                                     : Error_Text::Of(error)});
    }
    case Job_End_Text::Addition::Left_Out:
        return AsLanguage_Manager::Filled(text, {left_out});
    case Job_End_Text::Addition::Also_Left_Out:
        if (!engine || engine->Get_Restore_Left_Out() == 0)
            return text;
        return text + L" " + AsLanguage_Manager::Filled(Text(words.added_text), {left_out});
    case Job_End_Text::Addition::Closed_Keys: {
        // what the system keeps even from an administrator is in the backup by name alone
        const int closed = engine ? engine->Get_Backup_Closed_Keys() : 0;
        if (closed <= 0)
            return text;
        return text + L"\n" + AsLanguage_Manager::Filled(Text(words.added_text), {std::to_wstring(closed)});
    }
    case Job_End_Text::Addition::None:
        break;
    }
    return text;
}

std::wstring CDialogBackUpRestore::Hive_Failure_Lines() const
{
    // one line for each reason, naming the hives that failed for it
    std::wstring text;
    for (const Job_End_Text::Failure_Line &reason : Job_End_Text::Hive_Failure_Lines()) {
        std::wstring hives;
        for (int i = 0; i < Backup_Page_Rules::Hive_Count; ++i) {
            if (engine && engine->Get_Hive_Failure(Backup_Page_Rules::Hive_Bits[i]) == reason.failure)
                hives += (hives.empty() ? L"" : L", ") + std::wstring(Backup_Page_Rules::Hive_Names[i]);
        }
        if (!hives.empty())
            text += L"\n" + AsLanguage_Manager::Filled(Text(reason.text), {hives});
    }
    return text;
}

// ---- Cancel ----

void CDialogBackUpRestore::On_Cancel()
{
    if (cancelling || (view != VIEW_BACKUP_RUNNING && view != VIEW_RESTORE_RUNNING))
        return;
    std::wstring caption = std::wstring(Text(162)) + L" & " + Text(161);
    std::wstring message = After_First_Line(Text(37));
    if (wait_box.m_hWnd) {
        wait_box.SetText(caption.c_str(), message.c_str());
        wait_box.ShowWindow(SW_SHOW);
    }
    Join_Cancel_Worker();
    cancelling = true;
    cancel_thread = std::thread(&CDialogBackUpRestore::Cancel_Worker, this, view);
}

void CDialogBackUpRestore::Cancel_Worker(int cancelled_view)
{
    if (engine) {
        engine->Stop();
        // idle comes after the job's end message was posted, so that message is handled first
        DWORD start = ::GetTickCount();
        while (!closing && !engine->Is_Idle() && ::GetTickCount() - start < Cancel_Wait_Ms)
            ::Sleep(100);
    }
    if (!closing)
        ::PostMessageW(m_hWnd, Cancel_Done, static_cast<WPARAM>(cancelled_view), 0);
}

void CDialogBackUpRestore::Join_Cancel_Worker()
{
    if (cancel_thread.joinable())
        cancel_thread.join();
}

LRESULT CDialogBackUpRestore::On_Cancel_Done(WPARAM cancelled_view, LPARAM)
{
    Join_Cancel_Worker();
    const bool stopped = Is_Own_Job() && ended_outcome == JOB_OUTCOME_STOPPED &&
                         ended_job == (cancelled_view == VIEW_BACKUP_RUNNING ? ENGINE_OP_BACKUP : ENGINE_OP_RESTORE);
    cancelling = false;
    if (stopped && cancelled_view == VIEW_BACKUP_RUNNING) {
        // the engine undoes the backup of its last job, which is this page's
        engine->Delete_Backup();
        Show_Backup_View();
    } else if (stopped && cancelled_view == VIEW_RESTORE_RUNNING) {
        // a click on the Restore tab brings back restore step 1
        tab_restore.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        tab_restore.SendMessage(WM_LBUTTONUP, MK_LBUTTON, MAKELPARAM(5, 5));
        Hide_Wait_Box();
        Tell_Stopped_Restore();
    } else if (view == VIEW_BACKUP_RUNNING || view == VIEW_RESTORE_RUNNING) {
        // the job had not ended when the wait gave up: the view stays, Cancel can be tried again
        Show_Box(Text(1787), MB_OK | MB_ICONWARNING);
    }
    Hide_Wait_Box();
    Invalidate();
    return 0;
}

void CDialogBackUpRestore::Tell_Stopped_Restore()
{
    // every hive state the worker posted is in: the end of the cancel came after its last
    std::wstring restored, not_restored;
    bool begun = false;
    for (int i = 0; i < Backup_Page_Rules::Hive_Count; ++i) {
        begun = begun || hive_states[i] != HIVE_STATE_RESET;
        if (!(restore_mask & Backup_Page_Rules::Hive_Bits[i]))
            continue;
        std::wstring &list = hive_states[i] == HIVE_STATE_DONE ? restored : not_restored;
        list += (list.empty() ? L"" : L", ") + std::wstring(Backup_Page_Rules::Hive_Names[i]);
    }
    if (!begun) {
        // nothing was written: there is nothing to offer again
        AString entry;
        int mask = 0;
        if (engine && chosen && engine->Read_Interrupted_Restore(entry, mask) && entry == chosen->entry_name.c_str())
            engine->Forget_Interrupted_Restore();
        Show_Box(Text(Restore_Stopped_Unwritten), MB_OK | MB_ICONINFORMATION);
        return;
    }
    const std::wstring question =
        restore_automatic ? std::wstring(Text(Restore_Stopped_Automatic))
                          : AsLanguage_Manager::Filled(Text(Restore_Stopped_Part_Way),
                                                       {restored.empty() ? Text(Restore_Stopped_None) : restored,
                                                        not_restored.empty() ? Text(Restore_Stopped_None) : not_restored});
    if (Ask_Question(question)) {
        Start_Restore_Of(restore_mask, restore_automatic);
        return;
    }
    // the record stays for the next start; this run asks no more
    offer_declined = true;
}

void CDialogBackUpRestore::Hide_Wait_Box()
{
    if (wait_box.m_hWnd)
        wait_box.ShowWindow(SW_HIDE);
}

// ---- painting ----

void CDialogBackUpRestore::DrawBackGround(Gdiplus::Graphics &graphics, unsigned width, unsigned height)
{
    Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
    graphics.FillRectangle(&white, 0, 0, static_cast<INT>(width), static_cast<INT>(height));
    page_frame.Draw(graphics);
}

BOOL CDialogBackUpRestore::OnEraseBkgnd(CDC *dc)
{
    EraseBackGround(m_hWnd, dc->m_hDC);
    if (view == VIEW_BACKUP || view == VIEW_BACKUP_RUNNING || view == VIEW_RESULT) {
        HPEN pen = ::CreatePen(PS_SOLID, 1, 0xB5B5B6);
        HGDIOBJ old = ::SelectObject(dc->m_hDC, pen);
        ::RoundRect(dc->m_hDC, 170, 235, 685, 315, 0, 0);
        ::SelectObject(dc->m_hDC, old);
        ::DeleteObject(pen);
    }
    return TRUE;
}

HBRUSH CDialogBackUpRestore::OnCtlColor(CDC *dc, CWnd *window, UINT controlType)
{
    if (controlType == CTLCOLOR_STATIC) {
        dc->SetBkMode(TRANSPARENT);
        return null_brush;
    }
    return CDialog::OnCtlColor(dc, window, controlType);
}

BOOL CDialogBackUpRestore::PreTranslateMessage(MSG *message)
{
    if (message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN)
        return TRUE;
    if (message->message == WM_MOUSEMOVE && (message->wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0)
        Show_Create_Point_Tip(CPoint(GET_X_LPARAM(message->lParam), GET_Y_LPARAM(message->lParam)),
                              CWnd::FromHandle(message->hwnd));
    return CDialog::PreTranslateMessage(message);
}

bool CDialogBackUpRestore::Page_Button::Set_Faces(UINT normal, UINT hover, UINT pressed)
{
    HMODULE module = AfxGetResourceHandle();
    bool loaded = normal_face.LoadFromResource(normal, L"PNG", module);
    loaded = hover_face.LoadFromResource(hover, L"PNG", module) && loaded;
    loaded = pressed_face.LoadFromResource(pressed, L"PNG", module) && loaded;
    return SetImages(normal, hover, pressed) && loaded;
}

void CDialogBackUpRestore::Page_Button::DrawImage(CDC *dc, CRect rect, UINT state)
{
    SmartBitmap *face = nullptr;
    switch (Current_Face()) {
    case Face::Hover:
        face = &hover_face;
        break;
    case Face::Pressed:
        face = &pressed_face;
        break;
    default:
        face = &normal_face;
        break;
    }
    Gdiplus::Bitmap *picture = face->GetBitmap();
    if (!picture) {
        PngButton::DrawImage(dc, rect, state);
        return;
    }
    Gdiplus::Graphics graphics(dc->m_hDC);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    graphics.DrawImage(picture, Gdiplus::Rect(rect.left, rect.top, rect.Width(), rect.Height()));
}

// ---- boxes ----

int CDialogBackUpRestore::Show_Box(const std::wstring &text, UINT type)
{
    return CMessageBox::Show(m_hWnd, language, text.c_str(), type);
}

bool CDialogBackUpRestore::Ask_Question(const std::wstring &text)
{
    CMessageBox box(language, Product_Name, text.c_str(), 1, this);
    return box.DoModal() == IDOK;
}
