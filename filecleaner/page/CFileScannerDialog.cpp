#include "CFileScannerDialog.h"

#include "AsCore.h"
#include "AsFonts_Manager.h"
#include "AsLanguage_Manager.h"
#include "CCleanerLists.h"
#include "Control_Place.h"
#include "CStoredList.h"
#include "CWinApp.h"
#include "CProgramLog.h"
#include "FileCleanerLocations.h"
#include "Link_Beside_Text.h"
#include "filecleaner_ids.h"
#include "Text_Ids.h"

#include <commctrl.h>
#include <windowsx.h>
#include <algorithm>
#include <iterator>

namespace {

const int Add_Mask_Text = 1864;

const int Image_Ids[5] = {IDC_FC_IMAGE_DRIVES, IDC_FC_IMAGE_TEMP, IDC_FC_IMAGE_INTERNET, IDC_FC_IMAGE_COOKIES,
                          IDC_FC_IMAGE_URLS};
const int Label_Ids[5] = {IDC_FC_LABEL_DRIVES, IDC_FC_LABEL_TEMP, IDC_FC_LABEL_INTERNET, IDC_FC_LABEL_COOKIES,
                          IDC_FC_LABEL_URLS};

// every control a view shows or hides; the tabs and the location images are not among them
const int View_Controls[] = {1348, 1352, 1353, 1358, 1354, 1366, 1367, 1386, 1387, 1388, 1389, 1761, 1390,
                             1397, 1401, 1411, 1535, 1536, 1649, 1391, 1393, 1361, 1360, 1355, 1356, 462,
                             464,  1379, 1380, 421,  352,  1363, 1399, IDC_FC_LIST_UNAVAILABLE};

const Control_Place Layout[] = {
    {1391, 320, 226, 45, 41},  {1393, 177, 210, 41, 41},  {1349, 2, 3, 147, 68},     {1350, 2, 70, 146, 68},
    {1351, 2, 137, 146, 68},   {1355, 170, 302, 98, 29},  {1356, 572, 293, 113, 29}, {462, 170, 293, 123, 29},
    {464, 298, 293, 130, 29},  {421, 537, 293, 146, 29},  {352, 582, 293, 115, 29},  {1363, 575, 291, 105, 29},
    {1360, 500, 250, 166, 50}, {1379, 440, 293, 130, 29}, {1380, 440, 293, 130, 29}, {1399, 541, 281, 135, 29},
    {1348, 172, 100, 511, 183}, {1352, 172, 56, 511, 222}, {1353, 172, 75, 511, 204}, {1358, 170, 45, 515, 150},
    {1354, 171, 273, 497, 13}, {1366, 168, 20, 444, 20},  {1367, 174, 49, 510, 45},  {1361, 176, 294, 395, 26},
    {1386, 201, 112, 224, 15}, {1387, 201, 138, 224, 15}, {1388, 201, 161, 224, 15}, {1389, 201, 187, 224, 15},
    {1761, 201, 217, 224, 15}, {1390, 227, 215, 459, 41}, {1397, 363, 232, 315, 29}, {1411, 183, 250, 315, 80},
    {1401, 182, 267, 363, 47},
};

// the points list's fixed rows: start tick, column 0 text, column 1 text, location
struct Fixed_Point {
    bool ticked;
    int name, description;
    unsigned location;
};
const Fixed_Point Fixed_Points[CFileScannerDialog::FIXED_POINTS] = {
    {true, 59, 60, LOCATION_TEMP},
    {true, 61, 62, LOCATION_INTERNET_CACHE},
    {false, 63, 64, LOCATION_COOKIES},
    {false, 1009, 1009, LOCATION_URL_HISTORY},
};

// the images of the Clean button and the three tabs (normal, pressed, hover, selected)
struct Language_Images {
    UINT clean[3];
    UINT tabs[3][4];
};
const Language_Images Images_Of_Language[4] = {
    {{596, 594, 592}, {{707, 711, 705, 711}, {723, 703, 721, 703}, {717, 719, 714, 719}}},
    {{1635, 1634, 1633}, {{1426, 1427, 1425, 1427}, {1432, 1424, 1431, 1424}, {1429, 1430, 1428, 1430}}},
    {{1638, 1637, 1636}, {{1565, 1566, 1564, 1566}, {1571, 1563, 1570, 1563}, {1568, 1569, 1567, 1569}}},
    {{1641, 1640, 1639}, {{1467, 1468, 1469, 1468}, {1470, 1471, 1472, 1471}, {1473, 1474, 1475, 1474}}},
};

// the width a column of the list needs for its caption to show whole
int Caption_Width(CListCtrlStyled &list, int column)
{
    wchar_t caption[128] = {};
    LVCOLUMNW item{};
    item.mask = LVCF_TEXT;
    item.pszText = caption;
    item.cchTextMax = static_cast<int>(std::size(caption));
    return list.GetColumn(column, &item) ? CSkinHeaderCtrl::Title_Width(caption) : 0;
}

// one column of a two-column list takes the width the other leaves; a vertical scroll bar
// that comes or goes with the new width changes the client width once more
void Fill_Width(CListCtrlStyled &list, int filling)
{
    for (int pass = 0; pass < 2; ++pass) {
        CRect client;
        list.GetClientRect(&client);
        const int width = std::max(0, client.Width() - list.GetColumnWidth(1 - filling));
        if (list.GetColumnWidth(filling) == width)
            return;
        list.SetColumnWidth(filling, width);
    }
}

bool Usable_Drive(const DriveInfo &drive)
{
    return drive.DriveType == DRIVE_FIXED && drive.VolumeError == 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CFileScannerDialog, CDialog)
ON_BN_CLICKED(IDC_FC_TAB_DRIVES, On_Tab_Drives)
ON_BN_CLICKED(IDC_FC_TAB_MASKS, On_Tab_Masks)
ON_BN_CLICKED(IDC_FC_TAB_EXCLUSIONS, On_Tab_Exclusions)
ON_BN_CLICKED(IDC_FC_ADD_MASK, Add_Mask)
ON_BN_CLICKED(IDC_FC_REMOVE, Remove_Items)
ON_BN_CLICKED(IDC_FC_ADD_FILE, Add_File)
ON_BN_CLICKED(IDC_FC_ADD_FOLDER, Add_Folder)
ON_BN_CLICKED(IDC_FC_DEFAULT_MASKS, On_Default_Masks)
ON_BN_CLICKED(IDC_FC_DEFAULT_EXCLUSIONS, On_Default_Exclusions)
ON_NOTIFY(NM_CLICK, IDC_FC_POINTS, On_Points_Click)
ON_NOTIFY(NM_CLICK, IDC_FC_RESULTS, On_Results_Click)
ON_NOTIFY(NM_DBLCLK, IDC_FC_POINTS, On_Points_Double_Click)
ON_BN_CLICKED(IDC_FC_SCAN_NOW, On_Scan_Now)
ON_BN_CLICKED(IDC_FC_STOP_SCAN, On_Stop_Scan)
ON_BN_CLICKED(IDC_FC_CLEAN, On_Clean)
ON_BN_CLICKED(IDC_FC_STOP_CLEAN, On_Stop_Clean)
ON_BN_CLICKED(IDC_FC_SHOW_REPORT, On_Show_Report)
ON_COMMAND(IDC_FC_SETTINGS_LINK, On_Settings_Link)
ON_MESSAGE(WM_FILE_SCAN_RESULTS, On_Scan_Results)
ON_MESSAGE(WM_FILE_RESULT_ROWS, On_Result_Rows)
ON_MESSAGE(WM_FILE_CLEAN_DONE, On_Clean_Done)
ON_MESSAGE(WM_FILE_CLEAN_PROGRESS, On_Clean_Progress)
ON_MESSAGE(WM_FILE_SCAN_STARTED, On_Scan_Started)
ON_MESSAGE(WM_FILE_IMAGE_STATE, On_Image_State)
ON_MESSAGE(WM_FILE_SCAN_FAILED, On_Scan_Failed)
END_MESSAGE_MAP()

CFileScannerDialog::CFileScannerDialog(AsLanguage_Manager *language_, AsCore *engine_, CWnd *parent)
    : CDialog(IDD_FILE_CLEANER, parent), language(language_), engine(engine_), clean_job(found, Clean_Events()),
      scan_job(Scan_Events())
{
    report.Clear();
    scan_job.Set_Language(language);
    if (language)
        language->Add_Listener(this);
}

CFileScannerDialog::~CFileScannerDialog()
{
    if (language)
        language->Remove_Listener(this);
    own_window = nullptr;
}

void CFileScannerDialog::DoDataExchange(CDataExchange *exchange)
{
    DDX_Control(exchange, IDC_FC_TAB_DRIVES, tab_drives);
    DDX_Control(exchange, IDC_FC_TAB_MASKS, tab_masks);
    DDX_Control(exchange, IDC_FC_TAB_EXCLUSIONS, tab_exclusions);
    DDX_Control(exchange, IDC_FC_POINTS, points);
    DDX_Control(exchange, IDC_FC_MASKS, masks);
    DDX_Control(exchange, IDC_FC_EXCLUSIONS, exclusions);
    DDX_Control(exchange, IDC_FC_RESULTS, results);
    DDX_Control(exchange, IDC_FC_CURRENT_FOLDER, current_folder);
    DDX_Control(exchange, IDC_FC_TITLE, title);
    DDX_Control(exchange, IDC_FC_SUBTITLE, subtitle);
    for (int i = 0; i < 5; ++i) {
        DDX_Control(exchange, Label_Ids[i], location_labels[i]);
        DDX_Control(exchange, Image_Ids[i], images[i]);
    }
    DDX_Control(exchange, IDC_FC_FOUND_COUNT, found_label);
    DDX_Control(exchange, IDC_FC_RESULTS_TEXT, results_text);
    DDX_Control(exchange, IDC_FC_RESULTS_LEFT, results_left);
    DDX_Control(exchange, IDC_FC_RESULTS_RIGHT, results_right);
    DDX_Control(exchange, IDC_FC_CLEANED_TITLE, cleaned_title);
    DDX_Control(exchange, IDC_FC_CLEANED_TEXT, cleaned_text);
    DDX_Control(exchange, IDC_FC_SETTINGS_LINK, settings_link);
    DDX_Control(exchange, IDC_FC_CLEAN_PICTURE, clean_picture);
    DDX_Control(exchange, IDC_FC_RESULTS_PICTURE, results_picture);
    DDX_Control(exchange, IDC_FC_PROGRESS, progress);
    DDX_Control(exchange, IDC_FC_CLEAN, clean_button);
}

AAnimated_Image &CFileScannerDialog::Image(int id)
{
    for (int i = 0; i < 5; ++i)
        if (Image_Ids[i] == id)
            return images[i];
    return images[0];
}

std::list<DriveInfo> CFileScannerDialog::Read_Drives()
{
    try {
        return EnumerateDrives();
    } catch (const std::exception &) {
        if (CProgramLog *log = GetProgramLog())
            log->WriteEntry(L"File Scanner", L"The drive list could not be read");
        return {};
    }
}

BOOL CFileScannerDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    own_window = m_hWnd;
    // the results' captions left-aligned; the other lists keep the centred default
    results.m_header.m_titleFormat = 0x8820;

    drives = Read_Drives();
    for (int row = 0; row < FIXED_POINTS; ++row)
        points.InsertItem(row, L"");
    int drive_row = FIXED_POINTS;
    for (const DriveInfo &drive : drives)
        if (Usable_Drive(drive))
            points.InsertItem(drive_row++, L"");

    page_frame.Load(AfxGetResourceHandle());

    Set_Language(language ? language->Get_Current_Language() : 1);
    Init_Lists();
    Fill_Points();
    scan_job.Init_Fixed_Tasks();

    AsFonts_Manager *fonts = AsFonts_Manager::Get_Instance();
    current_folder.SetTransparent(true);
    title.SetTransparent(true)
        .SetFontBold(fonts->Title_Style.bold)
        .SetFontSize(fonts->Title_Style.size)
        .SetTextColor(fonts->Title_Style.colour);
    subtitle.SetTransparent(true).SetFontSize(8);
    for (CLabel &label : location_labels)
        label.SetPaintMode(1);
    results_text.SetTransparent(true).SetFontName(fonts->Face_Name.c_str()).SetFontSize(8);
    for (CLabel *label : {&results_left, &results_right})
        label->SetFontBold(true).SetFontSize(8).SetTransparent(true).SetFontName(fonts->Face_Name.c_str());
    cleaned_title.SetTransparent(true)
        .SetFontSize(fonts->Highlight_Style.size)
        .SetFontBold(fonts->Highlight_Style.bold)
        .SetTextColor(0x2F7C1A);
    settings_link.SetFontSize(fonts->Label_Size);
    settings_link.DisableHoverNotify();
    settings_link.SetTextColor(0xAF8903);
    settings_link.SetUnderline(true);
    cleaned_text.SetTransparent(true);

    progress.SendMessage(PBM_SETRANGE32, 0, 100);
    progress.SendMessage(PBM_SETPOS, 0);

    Show_Scan_Setup();

    tab_drives.SetGroup(&tab_drives, &tab_masks, &tab_exclusions);
    tab_masks.SetGroup(&tab_drives, &tab_masks, &tab_exclusions);
    tab_exclusions.SetGroup(&tab_drives, &tab_masks, &tab_exclusions);
    tab_drives.Select();
    tab_masks.Deselect();
    tab_exclusions.Deselect();

    if (!tip.Create(this)) {
        drives.clear();
        return FALSE;
    }

    images[0].Set_Owner(this, Image_Ids[0]);
    images[0].Load_Image(590, 12);
    images[0].Add_State(1, 0, 7, 80);
    images[0].Add_State(2, 8, 8, 100);
    images[0].Add_State(3, 9, 9, 100);
    images[0].Add_State(4, 10, 10, 100);
    images[0].Set_State(2);
    images[0].Set_Background(0xFFF0EFEF);
    const Gdiplus::ARGB backs[5] = {0xFFF0EFEF, 0xFFF3F2F2, 0xFFF6F6F6, 0xFFFCFCFC, 0xFFFCFCFC};
    for (int i = 1; i < 5; ++i) {
        images[i].Set_Owner(this, Image_Ids[i]);
        images[i].Copy_States(Image_Ids[i], images[0]);
        images[i].Set_Background(backs[i]);
    }

    found_label.SetFontSize(12).SetFontBold(fonts->Highlight_Style.bold).SetTransparent(true);
    clean_picture.LoadImage(IDB_FC_DONE_PICTURE);
    results_picture.LoadImage(IDB_FC_RESULTS_PICTURE);
    for (int id : {1355, 1356, 462, 464, 421, 352, 1363, 1379, 1380, 1399})
        if (CWnd *button = GetDlgItem(id))
            button->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(fonts->Control_Font), TRUE);
    Layout_Controls();
    Fit_Mask_Columns();
    return TRUE;
}

void CFileScannerDialog::Layout_Controls()
{
    Move_Controls(m_hWnd, Layout, true);
}

void CFileScannerDialog::Set_Column(CListCtrlStyled &list, int column, const wchar_t *text, int width)
{
    if (!list.m_hWnd)
        return;
    CHeaderCtrl *header = list.GetHeaderCtrl();
    // the language is set once before the columns exist
    if (!header || header->GetItemCount() <= column)
        return;
    LVCOLUMNW item{};
    item.mask = LVCF_TEXT | (width >= 0 ? LVCF_WIDTH : 0);
    item.pszText = const_cast<wchar_t *>(text);
    item.cx = width;
    list.SetColumn(column, &item);
}

void CFileScannerDialog::Init_Lists()
{
    struct Columns {
        CListCtrlStyled *list;
        int first, second;
    };
    for (const Columns &columns : {Columns{&points, 66, 67}, Columns{&masks, 68, 67}, Columns{&exclusions, 69, 70},
                                   Columns{&results, 71, 72}}) {
        CRect client;
        columns.list->GetClientRect(&client);
        const int w = client.Width();
        int widths[2] = {w / 2, w / 2 + 1};
        if (columns.list == &masks) {
            widths[0] = 50;
            widths[1] = 770;
        } else if (columns.list == &exclusions) {
            widths[0] = 5 * (w / 6);
            widths[1] = w / 6;
        } else if (columns.list == &results) {
            widths[0] = 5 * (w / 6);
            widths[1] = w / 6 - 12;
        }
        columns.list->InsertColumn(0, language ? language->Get_String(columns.first) : L"", LVCFMT_LEFT, widths[0]);
        columns.list->InsertColumn(1, language ? language->Get_String(columns.second) : L"", LVCFMT_LEFT, widths[1]);
        columns.list->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
    }
    ticks.Create(14, 13, ILC_COLOR24 | ILC_MASK, 0, 1);
    CBitmap boxes;
    if (boxes.LoadBitmap(IDB_FC_TICK_BOXES))
        ticks.Add(&boxes, RGB(255, 255, 255));
    points.SetImageList(&ticks, LVSIL_SMALL);
    results.SetImageList(&ticks, LVSIL_SMALL);

    if (!language)
        return;
    try {
        mask_file = Get_List_File_Path(CCleanerLists::LIST_FILE_MASKS);
        exclusion_file = Get_List_File_Path(CCleanerLists::LIST_FILE_EXCLUSIONS);
    } catch (const std::exception &) {
        // no data folder: the lists start from their defaults and nothing is read
        if (CProgramLog *log = GetProgramLog())
            log->WriteEntry(L"CFileScannerDialog::Init_Lists", L"The data folder could not be found");
    }
    kept_lists = CStoredList::Init_Lists(mask_rows, exclusion_rows, *language, drives, mask_file, exclusion_file,
                                         &unavailable_lists, &unsaved, &unrecorded_lists);
    Show_Rows(masks, mask_rows);
    Show_Rows(exclusions, exclusion_rows);
}

void CFileScannerDialog::Fill_Points()
{
    if (!points.m_hWnd || !language)
        return;
    CRect client;
    points.GetClientRect(&client);
    Set_Column(points, 0, language->Get_String(Text_Id::Point_66), client.Width() / 2);
    Set_Column(points, 1, language->Get_String(Text_Id::Description), client.Width() / 2);
    auto set_row = [this](int row, bool ticked, const wchar_t *name, const wchar_t *description, unsigned location) {
        if (row >= points.GetItemCount())
            return;
        points.SetTicked(row, ticked);
        points.SetItemText(row, 0, name);
        points.SetItemText(row, 1, description);
        points.SetItemData(row, location);
    };
    for (int row = 0; row < FIXED_POINTS; ++row) {
        const Fixed_Point &point = Fixed_Points[row];
        set_row(row, point.ticked, language->Get_String(point.name), language->Get_String(point.description),
                point.location);
    }
    // the drives read at the start, so the rows stay in line with them
    int row = FIXED_POINTS;
    for (const DriveInfo &drive : drives)
        if (Usable_Drive(drive))
            set_row(row++, true, drive.Root.c_str(), language->Get_String(Text_Id::Hard_Drives), LOCATION_DRIVE);
}

// ---- views 1 to 3 ----

void CFileScannerDialog::Show_Only_Controls(const std::vector<int> &show)
{
    std::vector<int> hide;
    for (int id : View_Controls)
        if (std::find(show.begin(), show.end(), id) == show.end())
            hide.push_back(id);
    Show_Controls(hide, show);
}

CFileScannerDialog::Redraw_Hold::Redraw_Hold(CFileScannerDialog &page_) : page(page_), held(false)
{
    // a hidden page stays hidden: the end of a hold shows the window it is sent to
    if (page.redraw_holds++ > 0 || !page.m_hWnd || !(::GetWindowLongPtrW(page.m_hWnd, GWL_STYLE) & WS_VISIBLE))
        return;
    held = true;
    page.SendMessage(WM_SETREDRAW, FALSE, 0);
}

CFileScannerDialog::Redraw_Hold::~Redraw_Hold()
{
    --page.redraw_holds;
    if (!held || !page.m_hWnd)
        return;
    page.SendMessage(WM_SETREDRAW, TRUE, 0);
    ::RedrawWindow(page.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

void CFileScannerDialog::Show_Controls(const std::vector<int> &hide, const std::vector<int> &show)
{
    Redraw_Hold hold(*this);
    for (int id : hide)
        if (CWnd *control = GetDlgItem(id))
            control->ShowWindow(SW_HIDE);
    for (int id : show)
        if (CWnd *control = GetDlgItem(id))
            control->ShowWindow(SW_SHOW);
}

void CFileScannerDialog::Show_Scan_Setup()
{
    if (language) {
        title.SetText(language->Get_String(Text_Id::Scan));
        subtitle.SetText(language->Get_String(Text_Id::Use_The_Scan_Now_Button));
    }
    // a scan or a clean that runs keeps its view: nothing it uses is discarded under it
    if (Scan_Running() || clean_job.Running())
        return;
    // the main window shows this view too, whichever tab was pressed last
    Select_Tab(tab_drives);
    if (view == VIEW_SCAN_SETUP)
        return;
    Stop_Images();
    view = VIEW_SCAN_SETUP;
    Show_Only_Controls({1348, 421, 1366, 1367});
    current_folder.SetText(L"");
    progress.SendMessage(PBM_SETPOS, 0);
    progress.SendMessage(PBM_SETRANGE32, 0, 100);
    found_files.clear();
    found_cookies.clear();
    results.DeleteAllItems();
    result_rows.Clear();
    results.m_selectedRows.clear();
    widest_size = 0;
    holds_records = false;
    Invalidate(TRUE);
}

void CFileScannerDialog::Select_Tab(CTabButtonEx &chosen)
{
    for (CTabButtonEx *tab : {&tab_drives, &tab_masks, &tab_exclusions}) {
        if (!tab->m_hWnd)
            continue;
        if (tab == &chosen && tab->Get_State() != CTabButtonEx::SELECTED)
            tab->Select();
        else if (tab != &chosen)
            tab->Deselect();
    }
}

void CFileScannerDialog::Fit_Mask_Columns()
{
    if (!masks.m_hWnd)
        return;
    // the mask column as wide as its caption (50 pixels at least: the masks are short)
    const int mask_width = std::max(50, Caption_Width(masks, 0));
    if (masks.GetColumnWidth(0) != mask_width)
        masks.SetColumnWidth(0, mask_width);
    Fill_Width(masks, 1);
}

void CFileScannerDialog::Fit_Result_Columns()
{
    if (!results.m_hWnd || results.GetHeaderCtrl() == nullptr || results.GetHeaderCtrl()->GetItemCount() < 2)
        return;
    // the list's own margins around a cell's text
    const int cell_margin = 12;
    results.SetColumnWidth(1, std::max(Caption_Width(results, 1), widest_size + cell_margin));
    Fill_Width(results, 0);
}

void CFileScannerDialog::Show_Files_To_Find()
{
    if (view == VIEW_FILES_TO_FIND)
        return;
    Stop_Images();
    view = VIEW_FILES_TO_FIND;
    if (language)
        SetDlgItemText(IDC_FC_REMOVE, language->Get_String(Text_Id::Remove_1356));
    Show_Only_Controls({1352, 1356, 1366, 1367, 1379});
    Show_List_Or_Note(CCleanerLists::LIST_FILE_MASKS);
    if (language) {
        title.SetText(language->Get_String(Text_Id::Files_To_Analyze));
        subtitle.SetText(L"");
    }
    current_folder.SetText(L"");
    Invalidate(TRUE);
}

void CFileScannerDialog::Show_Exclusions()
{
    if (view == VIEW_EXCLUSIONS)
        return;
    Stop_Images();
    view = VIEW_EXCLUSIONS;
    if (language)
        SetDlgItemText(IDC_FC_REMOVE, language->Get_String(Text_Id::Remove_34));
    Show_Only_Controls({1353, 462, 464, 1356, 1366, 1367, 1380});
    Show_List_Or_Note(CCleanerLists::LIST_FILE_EXCLUSIONS);
    if (language) {
        title.SetText(language->Get_String(Text_Id::Files_To_Exclude));
        subtitle.SetText(language->Get_String(Text_Id::Add_Files_Or_Folders_That));
    }
    current_folder.SetText(L"");
    Invalidate(TRUE);
}

void CFileScannerDialog::Start_Images()
{
    for (AAnimated_Image &image : images)
        if (image.m_hWnd)
            image.Start();
}

void CFileScannerDialog::Stop_Images()
{
    for (AAnimated_Image &image : images)
        if (image.m_hWnd)
            image.Stop();
}

void CFileScannerDialog::Place_Locations(int image_top, int label_top)
{
    // images at 30-pixel steps, the cookies a pixel lower, as the labels
    const int image_y[5] = {image_top, image_top + 30, image_top + 60, image_top + 90, image_top + 120};
    const int label_y[5] = {label_top, label_top + 30, label_top + 60, label_top + 91, label_top + 121};
    for (int i = 0; i < 5; ++i) {
        if (images[i].m_hWnd)
            images[i].MoveWindow(185, image_y[i], 13, 13, true);
        if (location_labels[i].m_hWnd)
            location_labels[i].MoveWindow(207, label_y[i], 200, 17, true);
    }
}

void CFileScannerDialog::Place_Settings_Link()
{
    if (cleaned_text.m_hWnd && settings_link.m_hWnd)
        Place_Link_Beside_Text(cleaned_text, cleaned_text.Get_Log_Font(), settings_link, settings_link.Get_Log_Font());
}

// ---- language ----

void CFileScannerDialog::Set_Headers(int number)
{
    if (!language)
        return;
    CRect client;
    exclusions.GetClientRect(&client);
    Set_Column(masks, 0, language->Get_String(Text_Id::File_Mask, number), -1);
    Set_Column(masks, 1, language->Get_String(Text_Id::Description, number), -1);
    Fit_Mask_Columns();
    Set_Column(exclusions, 0, language->Get_String(Text_Id::File_Path, number), 5 * (client.Width() / 6));
    Set_Column(exclusions, 1, language->Get_String(Text_Id::Attribute, number), client.Width() / 6);
    Set_Column(results, 0, language->Get_String(Text_Id::Location, number), -1);
    Set_Column(results, 1, language->Get_String(Text_Id::Size, number), -1);
    Fit_Result_Columns();
}

void CFileScannerDialog::Retext_Lists()
{
    if (!language)
        return;
    auto put_back = [](CListCtrlStyled &list, CStoredList &stored, const std::vector<CCleanerLists::Row> &rows) {
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (stored.At(row).second == rows[row].second)
                continue;
            stored.Set_Text(row, 1, rows[row].second);
            list.SetItemText(static_cast<int>(row), 1, rows[row].second.c_str());
        }
    };
    std::vector<CCleanerLists::Row> rows = exclusion_rows.Rows();
    CCleanerLists::Retext_Exclusions(rows, *language);
    put_back(exclusions, exclusion_rows, rows);
    rows = mask_rows.Rows();
    CCleanerLists::Retext_Masks(rows, *language);
    put_back(masks, mask_rows, rows);
}

void CFileScannerDialog::Set_Language(int number)
{
    if (!language || !m_hWnd)
        return;
    cleaned_title.SetText(Cleaned_Title(number).c_str());
    SetDlgItemText(IDC_FC_SHOW_REPORT, language->Get_String(Text_Id::Show_Report, number));
    // the masks' Add button has a text of its own, not its id's
    SetDlgItemText(IDC_FC_ADD_MASK, language->Get_String(Add_Mask_Text, number));
    const int own_texts[] = {421, 1411, 1360, 1401, 462, 464, 1356, 1379, 1380, 1386, 1387, 1388, 1389, 1535, 1536, 1649};
    language->Set_Texts(this, number, static_cast<int>(std::size(own_texts)), own_texts, true);
    SetDlgItemText(IDC_FC_STOP_SCAN, language->Get_String(Text_Id::Stop_Scan_133, number));
    SetDlgItemText(IDC_FC_STOP_CLEAN, language->Get_String(Text_Id::Stop_Clean, number));
    location_labels[4].SetText(language->Get_String(Text_Id::Ie_Url_History_982, number));
    // the lists say which language they follow: the manager's, already switched
    Retext_Lists();
    if (view == VIEW_FILES_TO_FIND || view == VIEW_EXCLUSIONS)
        Show_List_Or_Note(view == VIEW_FILES_TO_FIND ? CCleanerLists::LIST_FILE_MASKS
                                                     : CCleanerLists::LIST_FILE_EXCLUSIONS);

    if (number >= 0) {
        const Language_Images &set = Images_Of_Language[(number < 2 ? 1 : number > 4 ? 4 : number) - 1];
        clean_button.SetImages(set.clean[0], set.clean[1], set.clean[2]);
        CTabButtonEx *tabs[3] = {&tab_drives, &tab_masks, &tab_exclusions};
        const int tab_ids[3] = {IDC_FC_TAB_DRIVES, IDC_FC_TAB_MASKS, IDC_FC_TAB_EXCLUSIONS};
        for (int i = 0; i < 3; ++i)
            tabs[i]->SetImages(tab_ids[i], set.tabs[i][0], set.tabs[i][1], set.tabs[i][2], set.tabs[i][3]);
    }
    Fill_Points();
    Set_Headers(number);

    struct Titles {
        int view, title, subtitle;
    };
    for (const Titles &titles : {Titles{VIEW_SCAN_SETUP, 19, 46}, Titles{VIEW_FILES_TO_FIND, 47, 0},
                                 Titles{VIEW_EXCLUSIONS, 48, 49}, Titles{VIEW_SCANNING, 50, 51},
                                 Titles{VIEW_RESULTS, 21, 0}}) {
        if (view != titles.view)
            continue;
        title.SetText(language->Get_String(titles.title, number));
        subtitle.SetText(titles.subtitle ? language->Get_String(titles.subtitle, number) : L"");
    }
    CString count;
    count.Format(language->Get_String(Text_Id::Total_Unnecessary_Items_Found, number), found_count);
    found_label.SetText(count.GetString());
    Place_Settings_Link();
}

// ---- painting ----

void CFileScannerDialog::DrawBackGround(Gdiplus::Graphics &graphics, unsigned width, unsigned height)
{
    Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
    graphics.FillRectangle(&white, 0, 0, static_cast<INT>(width), static_cast<INT>(height));
    page_frame.Draw(graphics);
}

BOOL CFileScannerDialog::OnEraseBkgnd(CDC *dc)
{
    EraseBackGround(m_hWnd, dc->m_hDC);
    int top = 0;
    if (view == VIEW_RESULTS)
        top = 200;
    else if (view == VIEW_CLEANING || view == VIEW_CLEANED)
        top = 220;
    if (top) {
        HPEN pen = ::CreatePen(PS_SOLID, 1, 0xB5B5B6);
        HGDIOBJ old_pen = ::SelectObject(dc->m_hDC, pen);
        HGDIOBJ old_brush = ::SelectObject(dc->m_hDC, ::GetStockObject(NULL_BRUSH));
        ::RoundRect(dc->m_hDC, 170, top, 685, 322, 3, 3);
        ::SelectObject(dc->m_hDC, old_brush);
        ::SelectObject(dc->m_hDC, old_pen);
        ::DeleteObject(pen);
    }
    return TRUE;
}

HBRUSH CFileScannerDialog::OnCtlColor(CDC *dc, CWnd *window, UINT controlType)
{
    if (controlType == CTLCOLOR_STATIC && window && window->GetDlgCtrlID() == IDC_FC_LIST_UNAVAILABLE) {
        // in a list's place, on a list's white
        ::SetBkColor(dc->m_hDC, RGB(255, 255, 255));
        return static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    }
    if (controlType == CTLCOLOR_STATIC) {
        ::SetBkMode(dc->m_hDC, TRANSPARENT);
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    }
    return CDialog::OnCtlColor(dc, window, controlType);
}

// ---- tips and clicks ----

BOOL CFileScannerDialog::PreTranslateMessage(MSG *message)
{
    if (message->message == WM_MOUSEMOVE && message->wParam == 0)
        Show_Tip(message->hwnd, CPoint(GET_X_LPARAM(message->lParam), GET_Y_LPARAM(message->lParam)));
    return CDialog::PreTranslateMessage(message);
}

void CFileScannerDialog::Show_Tip(HWND window, CPoint point)
{
    if ((view != VIEW_FILES_TO_FIND && view != VIEW_EXCLUSIONS) || !window || !tip.m_hWnd || !language)
        return;
    const int id = ::GetDlgCtrlID(window);
    if (::GetParent(window) != m_hWnd || (id != 462 && id != 464 && id != 1355 && id != 1356)) {
        tip_button = nullptr;
        return;
    }
    // once per entry into the button: the tip hides itself when the mouse leaves it
    if (window == tip_button && tip.IsWindowVisible())
        return;
    std::wstring text;
    if (id == 1356)
        text = view == VIEW_FILES_TO_FIND ? language->Get_String(Text_Id::Click_On_The_Extension_File) : L"";
    else if (id == 1355)
        text = language->Get_String(Text_Id::Add_New_Extension_Files_And);
    else if (id == 462)
        text = language->Get_String(Text_Id::Add_Specific_Files_That_You);
    else
        text = language->Get_String(Text_Id::Add_Specific_Folders_That_You);
    CRect rect;
    ::GetWindowRect(window, &rect);
    ScreenToClient(&rect);
    ::MapWindowPoints(window, m_hWnd, &point, 1);
    tip.SetTipText(L"", text.c_str());
    tip.SetMargins(CSize(5, 5));
    tip.ShowTipWindow(rect, point, 4, 0, 0, false, true);
    tip_button = window;
}

void CFileScannerDialog::Toggle_Row(CListCtrlStyled &list, int row)
{
    list.SetTicked(row, !list.IsTicked(row));
}

void CFileScannerDialog::On_Points_Click(NMHDR *header, LRESULT *result)
{
    *result = 0;
    auto *click = reinterpret_cast<NMITEMACTIVATE *>(header);
    // below the last row the click names no row; toggling "row -1" would toggle them all
    if (click->ptAction.x > 16 || click->iItem < 0 || click->iItem >= points.GetItemCount())
        return;
    Toggle_Row(points, click->iItem);
}

void CFileScannerDialog::On_Results_Click(NMHDR *header, LRESULT *result)
{
    *result = 0;
    auto *click = reinterpret_cast<NMITEMACTIVATE *>(header);
    if (click->ptAction.x > 16)
        return;
    if (!results.m_selectedRows.empty()) {
        for (int row : results.m_selectedRows)
            if (row >= 0 && row < results.GetItemCount())
                Toggle_Row(results, row);
        results.m_selectedRows.clear();
        return;
    }
    if (click->iItem < 0 || click->iItem >= results.GetItemCount())
        return;
    Toggle_Row(results, click->iItem);
}

void CFileScannerDialog::On_Points_Double_Click(NMHDR *, LRESULT *result)
{
    *result = 0;
}

void CFileScannerDialog::On_Show_Report()
{
    Post_Parent(PARENT_FILE_SCAN_REPORT, 0, 0);
}

void CFileScannerDialog::On_Settings_Link()
{
    if (CWnd *parent = GetParent())
        parent->SendMessage(PARENT_GO_TO_PAGE, ID_PAGE_SETTINGS, 0);
}

void CFileScannerDialog::Post_Parent(UINT message, WPARAM wparam, LPARAM lparam)
{
    if (CWnd *parent = GetParent())
        parent->PostMessage(message, wparam, lparam);
}

void CFileScannerDialog::OnDestroy()
{
    own_window = nullptr;
    if (timer) {
        KillTimer(timer);
        timer = 0;
    }
    // nothing of the engines may run into members that are going
    scan_job.Stop();
    clean_job.Stop();
    if (tip.m_hWnd)
        tip.DestroyWindow();
    // what the files already hold is not saved again: a default row never becomes the user's
    // in the language of this run
    if (unsaved.exclusions)
        Save_List(CCleanerLists::LIST_FILE_EXCLUSIONS, false);
    if (unsaved.masks)
        Save_List(CCleanerLists::LIST_FILE_MASKS, false);
    CDialog::OnDestroy();
}
