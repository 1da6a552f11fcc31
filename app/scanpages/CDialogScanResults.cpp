/*
 * One dialog window serves as three report pages: the registry counts (view 1), the list of stored
 * reports (view 2) and the drives report with the typed-URLs row (view 3). OnInitDialog places the
 * controls of all three views once, and Show_View then only shows one group and hides the others.
 * The live counts are kept in report, and the setters that redraw write the cells from there. A
 * stored report is drawn into the same cells, so the next Show_Counts brings the live registry
 * figures back. The tab buttons are chosen separately through Select_Tab, because changing the
 * view does not touch them.
 */
#include "CDialogScanResults.h"

#include "ARegistry.h"
#include "AReport_History.h"
#include "AsCore.h"
#include "AsFonts_Manager.h"
#include "AsLanguage_Manager.h"
#include "CDialogScanStepSelectOptions.h"
#include "CWinApp.h"
#include "scan_pages_ids.h"
#include "Text_Ids.h"

namespace {
const int List_Id = 1381;
const int Date_Label = 753;
// Set_Language hands these ids to the language in one call. 651 and 1009 are left out because
// their texts are looked up under other numbers, and Set_Language writes them afterwards.
const int Text_Ids[] = {552, 554, 556, 558, 550, 566, 574, 582, 590, 598, 859, 629, 606, 614, 621, 998, 1002,
                        1006, 1331, 1372, 1373, 1376, 715, 701, 708, 712, 633, 638, 643, 646};
// No id may stand in two of the groups Show_View switches: it goes through them one after another,
// so the later call would undo the earlier one. The tab buttons are in none and stay visible.
const int Registry_Group[] = {1372, 552, 554, 556, 558, 1006, 1012, 1015, 986, 574, 576, 578, 580, 590, 1657, 1656,
                              1658, 606, 608, 610, 612, 614, 615, 617, 619, 566, 568, 570, 572, 582, 584, 586, 588,
                              859, 860, 861, 862, 598, 600, 602, 604, 629, 634, 639, 647, 550, 560, 562, 564, 1002,
                              1007, 1010, 983, 998, 999, 1000, 981, 621, 623, 625, 627};
// This row is shown with the drives in view 3, though its counts live in the registry report's URL
// slot and are written by Show_Cells.
const int Url_Group[] = {1009, 1004, 1008, 1003};
const int Url_Row_Header = Text_Id::Ie_Url_History_1862;
const int Drives_Group[] = {1376, 715, 701, 708, 712, 633, 638, 643, 646, 651, 664, 667, 670, 673, 676, 679,
                            682, 685, 688, 691, 695, 698, 655, 658, 661};
const int History_Group[] = {1373, 1331, List_Id};
// Entry i is the y of row i of Scan_Report::Rows. OnInitDialog indexes it without a check, so a
// row added there needs a y here, in the same order.
const int Row_Y[] = {75, 88, 102, 117, 130, 143, 158, 172, 187, 200, 215, 229, 244, 301};
// The position here is the tab number used by Select_Tab and by the first index of
// Tab_Faces::faces: 0 registry, 1 history, 2 drives.
const int Tab_Ids[3] = {1329, 1330, 1333};
// each tab's pictures by language: normal, pressed, hover, chosen
struct Tab_Faces {
    int language;
    UINT faces[3][4];
};
// A language with no entry here leaves the tabs with the pictures they already have.
const Tab_Faces Tab_Pictures[] = {
    {0, {{642, 645, 640, 645}, {650, 637, 648, 637}, {1413, 1414, 1412, 1414}}},
    {1, {{642, 645, 640, 645}, {650, 637, 648, 637}, {1413, 1414, 1412, 1414}}},
    {2, {{1450, 1451, 1449, 1451}, {1456, 1448, 1455, 1448}, {1453, 1454, 1452, 1454}}},
    {3, {{1589, 1590, 1588, 1590}, {1595, 1587, 1594, 1587}, {1592, 1593, 1591, 1593}}},
    {4, {{1494, 1495, 1496, 1495}, {1491, 1492, 1493, 1492}, {1497, 1498, 1499, 1498}}},
};
const int Header_Labels[] = {552, 554, 556, 558, 715, 701, 708, 712};
// Both reports' three count columns, between the lines of their frame (PNG 654, drawn at x
// 147): each header and its cells begin a little after a column's line, and the widest
// header of any language ends before the next line.
const int Count_Column_X[3] = {393, 475, 587};
// Each header ends ten pixels before the next column begins: 393 + 72 = 465 against 475, and 475 +
// 102 = 577 against 587.
const int Count_Header_Width[3] = {72, 102, 101};
// the rows' names end before the first count column's line
const int Row_Name_Width = 212;
const int Total_Labels[] = {621, 623, 625, 627, 651, 655, 658, 661};
const int Title_Labels[] = {1372, 1373, 1376};
bool In(const int *ids, size_t count, int id)
{
    for (size_t i = 0; i < count; ++i)
        if (ids[i] == id)
            return true;
    return false;
}
}

BEGIN_MESSAGE_MAP(CDialogScanResults, CDialog)
ON_BN_CLICKED(1329, On_Current)
ON_BN_CLICKED(1330, On_History)
ON_BN_CLICKED(1333, On_Files)
ON_NOTIFY(NM_DBLCLK, List_Id, On_List_Double_Click)
END_MESSAGE_MAP()

CDialogScanResults::CDialogScanResults(AsLanguage_Manager *language, AsCore *engine, CWnd *parent)
    : CDialog(IDD_SCAN_RESULTS, parent), language(language), engine(engine)
{
    // Both pointers may be null. Registering before the window exists does no harm, as
    // Set_Language returns at once while m_hWnd is null.
    if (language)
        language->Add_Listener(this);
}

CDialogScanResults::~CDialogScanResults()
{
    // The language would otherwise keep a pointer to a page that is gone and call it at the next
    // change.
    if (language)
        language->Remove_Listener(this);
    ReleaseBackGround();
}

void CDialogScanResults::DoDataExchange(CDataExchange *exchange)
{
    // This runs inside CDialog::OnInitDialog, so the list is attached by the time the page adds
    // its columns.
    DDX_Control(exchange, List_Id, list);
}

// Saving, listing and opening reports all ask here for the folder, so a report just saved turns up
// in the list.
std::wstring CDialogScanResults::History_Folder() const
{
    return engine ? AReport_History::Folder_In(engine->Get_Data_Folder().c_str()) : AReport_History::Default_Folder();
}

BOOL CDialogScanResults::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Every static control directly on the page gets a label object of its own, found by window
    // class, so one added to the template is styled without being named here.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        // A class name longer than the buffer is cut short, which cannot make it equal to
        // "Static".
        wchar_t kind[16] = {};
        ::GetClassNameW(child, kind, 16);
        if (_wcsicmp(kind, L"Static") != 0)
            continue;
        // The window stays tied to the address of its CLabel. Holding each by pointer keeps that
        // address fixed when the vector grows.
        labels.push_back(std::make_unique<CLabel>());
        labels.back()->SubclassWindow(child);
        labels.back()->SetTransparent(true);
    }
    // The empty caption and the width of 100 are only placeholders when there is a language:
    // Set_Language then sets both.
    for (int column = 0; column < 3; ++column)
        list.InsertColumn(column, L"", LVCFMT_LEFT, 100);
    HMODULE module = AfxGetResourceHandle();
    frame.LoadFromResource(654, L"PNG", module);
    page_frame.Load(module);
    for (int index = 0; index < 3; ++index) {
        tabs[index].SubclassDlgItem(Tab_Ids[index], this);
        tabs[index].SetGroup(&tabs[1], &tabs[0], &tabs[2]);
    }
    Style_Labels();
    // the registry report's rows and cells
    int count = 0;
    const Scan_Report::Row *rows = Scan_Report::Rows(count);
    for (int i = 0; i < count; ++i) {
        // A row name starts at 171 and is 212 wide, so it ends at 383, ten pixels before the first
        // count column at 393.
        if (CWnd *label = GetDlgItem(rows[i].label))
            label->MoveWindow(171, Row_Y[i], Row_Name_Width, 18, false);
        for (int column = 0; column < 3; ++column)
            if (CWnd *cell = GetDlgItem(rows[i].cells[column]))
                cell->MoveWindow(Count_Column_X[column], Row_Y[i], 66, 18, false);
    }
    const int *x = Count_Column_X, *header = Count_Header_Width;
    const struct {
        int id, x, y, width, height;
    } places[] = {{621, 171, 301, 110, 18}, {623, x[0], 301, 66, 18}, {625, x[1], 301, 66, 18}, {627, x[2], 301, 66, 18},
                  {552, 171, 49, 161, 18},  {554, x[0], 49, header[0], 18},  {556, x[1], 49, header[1], 18},
                  {558, x[2], 49, header[2], 18},
                  {1009, 171, 130, Row_Name_Width, 18}, {1004, x[0], 130, 39, 18}, {1008, x[1], 130, 39, 18},
                  {1003, x[2], 130, 39, 18},
                  {715, 171, 49, 119, 18},  {701, x[0], 49, header[0], 18},  {708, x[1], 49, header[1], 18},
                  {712, x[2], 49, header[2], 18},
                  {633, 171, 75, Row_Name_Width, 18},  {638, 171, 88, Row_Name_Width, 18},
                  {643, 171, 102, Row_Name_Width, 18}, {646, 171, 117, Row_Name_Width, 18},
                  {651, 171, 301, 170, 18}, {753, 399, 18, 272, 29}, {1376, 167, 19, 330, 18}, {1372, 167, 19, 330, 18},
                  {1373, 167, 20, 387, 18}, {1331, 170, 50, 500, 16}, {List_Id, 172, 77, 511, 238},
                  {1329, 2, 3, 147, 68},    {1333, 2, 70, 147, 68},  {1330, 2, 137, 147, 68}};
    for (const auto &place : places)
        if (CWnd *control = GetDlgItem(place.id))
            control->MoveWindow(place.x, place.y, place.width, place.height, false);
    // The first four drives rows and their total. The gap at y 130 belongs to the typed-URLs row
    // placed above.
    const int drive_cells[5][3] = {{664, 667, 670}, {673, 676, 679}, {682, 685, 688}, {691, 695, 698}, {655, 658, 661}};
    const int drive_y[5] = {75, 88, 102, 117, 301};
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 3; ++column)
            if (CWnd *cell = GetDlgItem(drive_cells[row][column]))
                cell->MoveWindow(Count_Column_X[column], drive_y[row], 39, 18, false);
    // 676 is the middle cell of the second drives row. Show_File_Report skips it, so the dash
    // written here stays.
    SetDlgItemText(676, L"-");
    SetDlgItemText(1008, L"-");
    // Without a language object Set_Language does nothing, so this row gets its text here first.
    SetDlgItemText(1009, AsLanguage_Manager::Text_Of(language, Url_Row_Header));
    Set_Language(language ? language->Get_Current_Language() : 1);
    // the counts start at zero with the page; a page made while a scan runs keeps the
    // counts the scan has reported already
    Show_Current();
    Select_Tab(0);
    return TRUE;
}

// The first matching id list decides a label's style. Labels in none of them, such as the count
// cells and row names, get the plain black text face. The labels must have been collected before
// this is called.
void CDialogScanResults::Style_Labels()
{
    AsFonts_Manager *fonts = AsFonts_Manager::Get_Instance();
    for (const std::unique_ptr<CLabel> &label : labels) {
        const int id = label->GetDlgCtrlID();
        label->SetTransparent(true);
        if (In(Title_Labels, 3, id)) {
            label->SetFontName(fonts->Get_Face_Name().c_str());
            label->SetFontSize(fonts->Title_Style.size);
            label->SetTextColor(fonts->Title_Style.colour);
            label->SetFontBold(true);
        } else if (In(Header_Labels, sizeof Header_Labels / sizeof *Header_Labels, id)) {
            label->SetFontName(fonts->Get_Face_Name().c_str());
            label->SetFontBold(true);
            label->SetFontSize(9);
            label->SetTextColor(0x444444);
        } else if (In(Total_Labels, sizeof Total_Labels / sizeof *Total_Labels, id)) {
            label->SetFontName(fonts->Text_Style.face.c_str());
            label->SetFontBold(true);
            label->SetFontSize(9);
            label->SetTextColor(0x444444);
        } else if (id == Date_Label) {
            label->SetFontName(fonts->Get_Face_Name().c_str());
            label->SetFontBold(true);
            label->SetFontSize(9);
            label->SetTextColor(0x505050);
        } else {
            label->SetFontName(fonts->Text_Style.face.c_str());
            label->SetFontSize(9);
            label->SetTextColor(0x000000);
        }
    }
}

// Needs both a language and a window. The shared texts go in first, then the labels with lookups
// of their own, the list's columns and the tab pictures.
void CDialogScanResults::Set_Language(int number)
{
    if (!language || !m_hWnd)
        return;
    language->Set_Texts(this, number, static_cast<int>(sizeof Text_Ids / sizeof Text_Ids[0]), Text_Ids, true);
    report_date = Scan_Report::Format_Report_Date(L"", *language);
    SetDlgItemText(Date_Label, report_date.c_str());
    SetDlgItemText(651, language->Get_String(Text_Id::Total, number));
    // the typed-URLs row has a header text of its own, not its id's
    SetDlgItemText(1009, language->Get_String(Url_Row_Header, number));
    CRect client;
    list.GetClientRect(&client);
    const int captions[] = {156, 157, 158};
    for (int column = 0; column < 3; ++column) {
        LVCOLUMNW item{};
        item.mask = LVCF_TEXT | LVCF_WIDTH;
        // The structure wants a non-const pointer because it also serves for reading; when a
        // column is set the list only reads the text.
        item.pszText = const_cast<wchar_t *>(language->Get_String(captions[column], number));
        // Three columns stay a little narrower than the list: for a client width of 500 each gets
        // 166 - 10 = 156, together 468.
        item.cx = client.Width() / 3 - 10;
        list.SendMessage(LVM_SETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    }
    list.SetExtendedStyle(0x121);
    // the tabs' pictures carry their captions in the language
    for (const Tab_Faces &faces : Tab_Pictures)
        if (faces.language == number)
            for (int index = 0; index < 3; ++index)
                tabs[index].SetImages(Tab_Ids[index], faces.faces[index][0], faces.faces[index][1],
                                      faces.faces[index][2], faces.faces[index][3]);
}

// Before the window exists this does nothing. No count is lost, since the numbers stay in report
// and are written when the page is shown.
void CDialogScanResults::Set_Number(int id, unsigned value)
{
    if (m_hWnd)
        SetDlgItemText(id, std::to_wstring(value).c_str());
}

// The counts come as an argument so that the live report and a stored one share this drawing.
// Columns run found, removed, ignored, as the typed-URLs row shows.
void CDialogScanResults::Show_Cells(const AScan_Counts &counts)
{
    int count = 0;
    const Scan_Report::Row *rows = Scan_Report::Rows(count);
    for (int i = 0; i < count; ++i)
        for (int column = 0; column < 3; ++column)
            Set_Number(rows[i].cells[column], Scan_Report::Cell(counts, rows[i], column));
    Set_Number(1004, counts.found[AScan_Counts::URL_SLOT]);
    // The typed-URLs row shows a dash for removed whatever the counts hold.
    SetDlgItemText(1008, L"-");
    Set_Number(1003, counts.ignored[AScan_Counts::URL_SLOT]);
    Set_Number(623, Scan_Report::Total(counts, 0));
    Set_Number(625, Scan_Report::Total(counts, 1));
    Set_Number(627, Scan_Report::Total(counts, 2));
}

void CDialogScanResults::Show_Counts()
{
    Show_Cells(report.counts);
}

// The owner is compared by address only. With no engine or no running job the answer is false, so
// the counts may then be changed freely.
bool CDialogScanResults::Is_Other_Pages_Job() const
{
    const void *owner = engine ? engine->Get_Job_Owner() : nullptr;
    return owner && owner != CDialogScanStepSelectOptions::Job_Owner();
}

// While another page's job runs, only the typed-URLs slot is reset and the last registry counts
// stay. Nothing is redrawn here: the cells keep their old numbers until the next Show_Counts.
void CDialogScanResults::Clear_Counts()
{
    if (!Is_Other_Pages_Job()) {
        report.Clear_Counts();
        return;
    }
    report.counts.found[AScan_Counts::URL_SLOT] = 0;
    report.counts.removed[AScan_Counts::URL_SLOT] = 0;
    report.counts.ignored[AScan_Counts::URL_SLOT] = 0;
}

// Does not redraw. Show_File_Report adds this count into its last total, so it has to be set
// before that is called.
void CDialogScanResults::Set_Url_Not_Removed(unsigned count)
{
    report.counts.ignored[AScan_Counts::URL_SLOT] = count;
}

// During another page's job just type 14 gets through; other types would overwrite the registry
// report kept on this page.
void CDialogScanResults::Set_Type_Count(int descr_type, unsigned count)
{
    if (Is_Other_Pages_Job() && descr_type != 14)
        return;
    report.Set_Type_Count(descr_type, count);
    Show_Counts();
}

// Unlike Set_Type_Count, this makes no exception for type 14 during another page's job.
void CDialogScanResults::Add_Type_Removed(int descr_type, unsigned count)
{
    if (Is_Other_Pages_Job())
        return;
    report.Add_Type_Removed(descr_type, count);
    Show_Counts();
}

void CDialogScanResults::Add_Type_Ignored(int descr_type, unsigned count)
{
    if (Is_Other_Pages_Job())
        return;
    report.Add_Type_Ignored(descr_type, count);
    Show_Counts();
}

void CDialogScanResults::Recount_Ignored()
{
    report.Recount_Ignored(engine ? engine->Get_Ignore_List() : nullptr);
    Show_Counts();
}

void CDialogScanResults::Open_History_Entry(AHistory_Counts *record)
{
    report.Open_History_Entry(record);
    Show_Counts();
}

bool CDialogScanResults::Count_History(unsigned count)
{
    const bool counted = report.Count_History(count, engine ? engine->Get_Ignore_List() : nullptr);
    Show_Counts();
    return counted;
}

// The cells are redrawn whether or not the save succeeded; the caller learns the outcome from the
// result alone.
bool CDialogScanResults::Save_History(unsigned count, bool no_file)
{
    const bool saved =
        report.Save_History(count, no_file, engine ? engine->Get_Ignore_List() : nullptr, History_Folder());
    Show_Counts();
    return saved;
}

// The file is read into a local copy, so report keeps the live counts while the cells show the
// stored ones.
bool CDialogScanResults::LoadRegHistory(const std::wstring &path)
{
    AScan_Counts stored;
    bool read = AReport_History::Load_Registry_Report(path, stored);
    // a damaged file shows the zeros behind what could be read
    Show_Cells(stored);
    return read;
}

// Takes 1, 2 or 3. It only shows and hides, so callers fill the cells or the list themselves, and
// set the tab where it has to change.
void CDialogScanResults::Show_View(int new_view)
{
    view = new_view;
    auto show = [this](const int *ids, size_t count, bool on) {
        for (size_t i = 0; i < count; ++i)
            if (CWnd *control = GetDlgItem(ids[i]))
                control->ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    show(Registry_Group, sizeof Registry_Group / sizeof *Registry_Group, view == 1);
    show(Url_Group, sizeof Url_Group / sizeof *Url_Group, view == 3);
    show(Drives_Group, sizeof Drives_Group / sizeof *Drives_Group, view == 3);
    show(History_Group, sizeof History_Group / sizeof *History_Group, view == 2);
    if (CWnd *date = GetDlgItem(Date_Label))
        date->ShowWindow(view == 2 ? SW_HIDE : SW_SHOW);
    // What DrawBackGround paints depends on the view, so the background is released before the
    // repaint is asked for.
    ReleaseBackGround();
    Invalidate();
}

void CDialogScanResults::Show_Current()
{
    if (view != 1)
        Show_View(1);
}

// The list is read from the folder each time the page turns to it, and filled before it is shown.
// If it is already showing, it is left as it is.
void CDialogScanResults::Show_History()
{
    if (view == 2)
        return;
    Fill_History_List();
    Show_View(2);
}

void CDialogScanResults::Show_File_Report()
{
    const CFileReportData &r = file_report;
    // Values and cells match index by index. The 0 in fifth place only holds the position of 676,
    // which the loop passes over.
    const unsigned values[] = {r.c0, r.c1 / 1024, r.c2, r.c3, 0, r.c5, r.c6, r.c7 / 1024, r.c8, r.c9, r.c10 / 1024, r.c11};
    const int cells[] = {664, 667, 670, 673, 676, 679, 682, 685, 688, 691, 695, 698};
    for (int i = 0; i < 12; ++i)
        if (cells[i] != 676)
            Set_Number(cells[i], values[i]);
    // The typed-URLs row is part of this view, so its found and ignored counts go into the totals.
    Set_Number(655, r.Get_Item_Count() + report.counts.found[AScan_Counts::URL_SLOT]);
    // The sum is taken before dividing, so the total can exceed the cells added up: 1536 and 1536
    // show as 1 and 1, but give 3 together.
    Set_Number(658, (r.c1 + r.c4 + r.c7 + r.c10) / 1024);
    Set_Number(661, r.Get_Not_Removed_Count() + report.counts.ignored[AScan_Counts::URL_SLOT]);
    Show_View(3);
}

void CDialogScanResults::Fill_History_List()
{
    list.DeleteAllItems();
    // Each row's item data is an index into this vector, so the rows must be rebuilt whenever it
    // is replaced.
    history_items = AReport_History::List(History_Folder());
    int row = 0;
    for (const History_Item &item : history_items) {
        list.InsertItem(row, item.date.c_str());
        list.SetItemText(row, 1, item.time.c_str());
        list.SetItemText(row, 2, language ? language->Get_String(item.kind == HISTORY_KIND_REGISTRY ? Text_Id::Registry : Text_Id::Drives) : L"");
        // the row stands for the file it was drawn from, whatever its cells show
        list.SetItemData(row, static_cast<DWORD_PTR>(row));
        ++row;
    }
}

void CDialogScanResults::Open_History_File(int index)
{
    // A double click beside the rows arrives as -1 and ends here.
    if (index < 0 || index >= list.GetItemCount())
        return;
    const size_t place = static_cast<size_t>(list.GetItemData(index));
    if (place >= history_items.size())
        return;
    const History_Item item = history_items[place];
    const std::wstring path = AReport_History::Path_Of(History_Folder(), item);
    // The file may have been deleted since the list was filled. The page then stays on the list,
    // unchanged.
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return;
    // Takes at most 19 characters of the file name. If the path has no backslash, rfind returns
    // npos, and adding 1 wraps to 0, so the name is taken from the start.
    std::wstring base = path.substr(path.rfind(L'\\') + 1, 19);
    // a damaged report says so: the zeros behind what could be read are no counts
    auto show_date = [&](bool whole) {
        std::wstring date = language ? Scan_Report::Format_Report_Date(base, *language) : std::wstring();
        if (!whole)
            date = language ? std::wstring(language->Get_String(History_Damaged_Text)) : std::wstring(L"-");
        SetDlgItemText(Date_Label, date.c_str());
    };
    if (item.kind == HISTORY_KIND_FILES) {
        // A drives record is read into the page's own file_report and replaces what was there,
        // whereas a registry record goes into a local copy.
        file_report.Clear();
        const bool whole = file_report.Load(path);
        Show_File_Report();
        // Must follow Show_File_Report, which has just written numbers into these cells. 676 is
        // missing because it already holds a dash.
        if (!whole)
            Blank_Cells({664, 667, 670, 673, 679, 682, 685, 688, 691, 695, 698, 655, 658, 661});
        show_date(whole);
        Select_Tab(2);
    } else if (item.kind == HISTORY_KIND_REGISTRY) {
        const bool whole = LoadRegHistory(path);
        // The cells were filled while still hidden behind the list, so the view appears with its
        // numbers in place.
        Show_Current();
        if (!whole) {
            int count = 0;
            const Scan_Report::Row *rows = Scan_Report::Rows(count);
            // The typed-URLs row's two counts and the three totals are not in the row table, so
            // they are named here and the table's cells are added.
            std::vector<int> cells = {1004, 1003, 623, 625, 627};
            for (int i = 0; i < count; ++i)
                for (int column = 0; column < 3; ++column)
                    cells.push_back(rows[i].cells[column]);
            Blank_Cells(cells);
        }
        show_date(whole);
        Select_Tab(0);
    }
}

// Only the labels change, not the counts, so the next redraw puts numbers back.
void CDialogScanResults::Blank_Cells(const std::vector<int> &cells)
{
    for (int cell : cells)
        SetDlgItemText(cell, L"-");
}

// An index outside 0 to 2 leaves no tab chosen. Tabs without a window yet are skipped.
void CDialogScanResults::Select_Tab(int index)
{
    for (int tab = 0; tab < 3; ++tab) {
        if (!tabs[tab].m_hWnd)
            continue;
        if (tab == index)
            tabs[tab].Select();
        else
            tabs[tab].Deselect();
    }
}

void CDialogScanResults::On_List_Double_Click(NMHDR *header, LRESULT *result)
{
    Open_History_File(reinterpret_cast<NMITEMACTIVATE *>(header)->iItem);
    *result = 0;
}

void CDialogScanResults::OnShowWindow(BOOL show, UINT status)
{
    CDialog::OnShowWindow(show, status);
    if (!show)
        return;
    if (language)
        SetDlgItemText(Date_Label, Scan_Report::Format_Report_Date(L"", *language).c_str());
    // The ignore list may have changed while the page was hidden. The recount also redraws the
    // live counts over any stored report left in the cells.
    Recount_Ignored();
}

void CDialogScanResults::DrawBackGround(Gdiplus::Graphics &graphics, unsigned width, unsigned height)
{
    Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
    graphics.FillRectangle(&white, 0, 0, static_cast<INT>(width), static_cast<INT>(height));
    if (view == 1 || view == 3) {
        // The frame starts at x 147, while the tabs reach 2 + 147 = 149, so they overlap its left
        // edge by two pixels.
        frame.Draw(graphics, 147, 3);
    } else if (view == 2) {
        page_frame.Draw(graphics);
    }
}

BOOL CDialogScanResults::OnEraseBkgnd(CDC *dc)
{
    return EraseBackGround(m_hWnd, dc->m_hDC);
}

HBRUSH CDialogScanResults::OnCtlColor(CDC *dc, CWnd *window, UINT controlType)
{
    if (controlType == CTLCOLOR_STATIC) {
        ::SetBkMode(dc->m_hDC, TRANSPARENT);
        // With no brush and a transparent text background the frame's lines show through the
        // labels. A stock brush needs no deleting.
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    }
    return CDialog::OnCtlColor(dc, window, controlType);
}
