// The file cleaner page's set-up and end: its controls, their places and styles, the drives
// read at the start and its lists' columns and fixed rows.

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
#include "filecleaner_ids.h"
#include "Text_Ids.h"

#include <commctrl.h>

namespace {

// Builds the page when its window is created and takes it down when the window goes. OnInitDialog
// runs a fixed order: the base attaches the controls, the drives are read once, empty rows go into
// the points list, the texts and columns follow, and then come styles, images and places. The
// drives member ties these steps together, since the row insertion, Fill_Points and the stored
// lists all work from that one reading. OnDestroy does the reverse work: it stops both jobs first
// and then saves the lists that no file holds yet.
const int Image_Ids[5] = {IDC_FC_IMAGE_DRIVES, IDC_FC_IMAGE_TEMP, IDC_FC_IMAGE_INTERNET, IDC_FC_IMAGE_COOKIES,
                          IDC_FC_IMAGE_URLS};
// Kept in step with Image_Ids: DoDataExchange binds both arrays in one loop, so index i must mean
// the same location in images and in location_labels. Set_Language also relies on the order, as it
// writes the URL history text to location_labels[4].
const int Label_Ids[5] = {IDC_FC_LABEL_DRIVES, IDC_FC_LABEL_TEMP, IDC_FC_LABEL_INTERNET, IDC_FC_LABEL_COOKIES,
                          IDC_FC_LABEL_URLS};

// Each row starts with a control id, written as a number, so an id changed in the resource header
// must be changed here as well. Some controls share a place, such as 1379 and 1380 at 440, 293,
// 130, 29. They belong to different moments of one surface and would cover each other if shown
// together.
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
    // Text ids for Get_String, looked up on each fill so the rows follow the language.
    int name, description;
    // Stored by Fill_Points as the row's item data, which tells the kind of location without
    // reading the row's text.
    unsigned location;
};
// The order here is the order of rows in the list, and the drive rows start right after, at row
// FIXED_POINTS. A new entry needs that constant raised with it; raising the constant alone would
// leave a zero-filled entry with text id 0.
const Fixed_Point Fixed_Points[CFileScannerDialog::FIXED_POINTS] = {
    {true, 59, 60, LOCATION_TEMP},
    {true, 61, 62, LOCATION_INTERNET_CACHE},
    {false, 63, 64, LOCATION_COOKIES},
    {false, 1009, 1009, LOCATION_URL_HISTORY},
};

// OnInitDialog inserts a row for each drive that passes and Fill_Points later writes the texts
// with the same test. Both must use this one function, or names would land on the wrong rows.
// DRIVE_FIXED leaves out removable, network and optical drives.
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
    // Members are constructed in the order the class declares them, so found exists before
    // clean_job receives it. Moving found below clean_job in the header would break that, whatever
    // the initialiser list says.
    report.Clear();
    scan_job.Set_Language(language);
    // A language change that comes before the window exists does no harm, because Set_Language
    // returns while m_hWnd is null; OnInitDialog then applies the current language itself.
    if (language)
        language->Add_Listener(this);
}

CFileScannerDialog::~CFileScannerDialog()
{
    // Pairs with Add_Listener in the constructor; without it the manager would keep a pointer to a
    // destroyed page.
    if (language)
        language->Remove_Listener(this);
    own_window = nullptr;
}

// Reached through the base's OnInitDialog. Until it has run the control members have no window,
// which is why methods such as Set_Column and Fill_Points test m_hWnd first.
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
    // One index serves both arrays, so label i and image i always describe the same location.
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

// Searches by control id, not by index. An id that is not in the table gives the first image, so
// the caller gets a valid reference in every case.
AAnimated_Image &CFileScannerDialog::Image(int id)
{
    for (int i = 0; i < 5; ++i)
        if (Image_Ids[i] == id)
            return images[i];
    return images[0];
}

// A failed reading is logged and gives an empty list, so the page still opens, with the fixed rows
// alone in its points list.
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
    // Has to come first: it attaches the control members that every later step uses.
    CDialog::OnInitDialog();
    own_window = m_hWnd;
    // the results' captions left-aligned; the other lists keep the centred default
    results.m_header.m_titleFormat = 0x8820;

    // Read once and kept. Fill_Points walks this same list on each language change, so a drive
    // plugged in later cannot shift the rows.
    drives = Read_Drives();
    // The rows go in empty because Fill_Points only writes to rows that exist and skips any index
    // past the end.
    for (int row = 0; row < FIXED_POINTS; ++row)
        points.InsertItem(row, L"");
    int drive_row = FIXED_POINTS;
    for (const DriveInfo &drive : drives)
        if (Usable_Drive(drive))
            points.InsertItem(drive_row++, L"");

    page_frame.Load(AfxGetResourceHandle());

    // Without a language manager the 1 is a mere placeholder, as Set_Language then returns at
    // once.
    Set_Language(language ? language->Get_Current_Language() : 1);
    Init_Lists();
    // Set_Language has already filled the points once, but the list had no columns then and its
    // captions were skipped. Init_Lists has now inserted them, so this second run sets captions
    // and widths too.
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

    // With the range at 0 to 100 a position can be sent as a plain percentage.
    progress.SendMessage(PBM_SETRANGE32, 0, 100);
    progress.SendMessage(PBM_SETPOS, 0);

    Show_Scan_Setup();

    // Each tab gets the same three pointers, its own included. They point at members of the page,
    // so they stay valid as long as the tabs do.
    tab_drives.SetGroup(&tab_drives, &tab_masks, &tab_exclusions);
    tab_masks.SetGroup(&tab_drives, &tab_masks, &tab_exclusions);
    tab_exclusions.SetGroup(&tab_drives, &tab_masks, &tab_exclusions);
    // The chosen tab has to agree with the scan set-up view shown just above.
    tab_drives.Select();
    tab_masks.Deselect();
    tab_exclusions.Deselect();

    if (!tip.Create(this)) {
        drives.clear();
        return FALSE;
    }

    // The first image is the model for the other four: its picture and states must be complete
    // before the loop below copies them.
    images[0].Set_Owner(this, Image_Ids[0]);
    images[0].Load_Image(590, 12);
    images[0].Add_State(1, 0, 7, 80);
    images[0].Add_State(2, 8, 8, 100);
    images[0].Add_State(3, 9, 9, 100);
    images[0].Add_State(4, 10, 10, 100);
    images[0].Set_State(2);
    images[0].Set_Background(0xFFF0EFEF);
    // One opaque background for each image as alpha, red, green, blue: 0xFFF3F2F2 is alpha FF, red
    // F3, green F2, blue F2. Entry 0 repeats the colour already set above, so the loop can start
    // at 1 and still index by image.
    const Gdiplus::ARGB backs[5] = {0xFFF0EFEF, 0xFFF3F2F2, 0xFFF6F6F6, 0xFFFCFCFC, 0xFFFCFCFC};
    for (int i = 1; i < 5; ++i) {
        images[i].Set_Owner(this, Image_Ids[i]);
        images[i].Copy_States(Image_Ids[i], images[0]);
        images[i].Set_Background(backs[i]);
    }

    found_label.SetFontSize(12).SetFontBold(fonts->Highlight_Style.bold).SetTransparent(true);
    clean_picture.LoadImage(IDB_FC_DONE_PICTURE);
    results_picture.LoadImage(IDB_FC_RESULTS_PICTURE);
    // WM_SETFONT does not hand over the font: the controls only use the handle, so the manager's
    // Control_Font must outlive them. An id with no control is passed over.
    for (int id : {1355, 1356, 462, 464, 421, 352, 1363, 1379, 1380, 1399})
        if (CWnd *button = GetDlgItem(id))
            button->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(fonts->Control_Font), TRUE);
    // Placing comes before Fit_Mask_Columns, because the columns are fitted to the mask list's
    // width and this call may change it.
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
    // A negative width leaves LVCF_WIDTH out of the mask, so cx is ignored and the column keeps
    // its width. Set_Headers uses this for the lists it fits afterwards. The cast is needed
    // because the structure also serves for reading text; setting a column does not write through
    // the pointer.
    LVCOLUMNW item{};
    item.mask = LVCF_TEXT | (width >= 0 ? LVCF_WIDTH : 0);
    item.pszText = const_cast<wchar_t *>(text);
    item.cx = width;
    list.SetColumn(column, &item);
}

void CFileScannerDialog::Init_Lists()
{
    // The list with the text ids of its two captions.
    struct Columns {
        CListCtrlStyled *list;
        int first, second;
    };
    for (const Columns &columns : {Columns{&points, 66, 67}, Columns{&masks, 68, 67}, Columns{&exclusions, 69, 70},
                                   Columns{&results, 71, 72}}) {
        CRect client;
        columns.list->GetClientRect(&client);
        const int w = client.Width();
        // These halves reach the points list alone, as the other three lists replace them below.
        // With a language loaded, Fill_Points then sets both columns to half the width.
        int widths[2] = {w / 2, w / 2 + 1};
        if (columns.list == &masks) {
            // Starting widths only: Fit_Mask_Columns sets the real ones once the controls are
            // placed.
            widths[0] = 50;
            widths[1] = 770;
        } else if (columns.list == &exclusions) {
            // The division comes first, so the columns never exceed the list: for a width of 500,
            // w / 6 is 83 and the columns get 415 and 83, leaving 2 pixels free. Set_Headers
            // repeats this formula and must change with it.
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
    // Add cuts the bitmap into images 14 pixels wide and makes white transparent. The image list
    // keeps its own copy, so the local bitmap may go at the end of the method.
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
    // Needs the drives read earlier. Besides filling the two row stores it reports through its
    // last arguments, and OnDestroy decides by unsaved which files to write.
    kept_lists = CStoredList::Init_Lists(mask_rows, exclusion_rows, *language, drives, mask_file, exclusion_file,
                                         &unavailable_lists, &unsaved, &unrecorded_lists);
    // After this, row n of the view is row n of the store; Retext_Lists and later edits depend on
    // that.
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
    // Passing over a row that was never inserted keeps this usable at any time, whatever the
    // number of rows.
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
    // The row number moves on only for a usable drive: with C: fixed, D: optical and E: fixed, C:
    // gets row 4 and E: row 5. All drive rows carry the same item data, so the root path in column
    // 0 is what tells them apart.
    for (const DriveInfo &drive : drives)
        if (Usable_Drive(drive))
            set_row(row++, true, drive.Root.c_str(), language->Get_String(Text_Id::Hard_Drives), LOCATION_DRIVE);
}

// ---- views 1 to 3 ----
void CFileScannerDialog::Post_Parent(UINT message, WPARAM wparam, LPARAM lparam)
{
    // Posted, so the caller goes on without waiting for the parent; with no parent the message is
    // dropped.
    if (CWnd *parent = GetParent())
        parent->PostMessage(message, wparam, lparam);
}

// The order matters: the window handle meant for the engines' threads is cleared first, then the
// timer and both jobs are stopped, and only then are the tip and the lists dealt with. The base
// comes last.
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
    // Saved with tell false, so a failure while closing puts no message box before the user.
    if (unsaved.masks)
        Save_List(CCleanerLists::LIST_FILE_MASKS, false);
    CDialog::OnDestroy();
}
