/*
 * Fills a report tree with one row per scan category and hangs each found record under its
 * category as a child row, whose first item carries the record's pointer as item data. The
 * handlers for ticks and double clicks, and the methods that collect, sync and remove rows, reach
 * the record through that pointer. category_rows and counters point into rows the report owns, so
 * Fill_Categories renews them with the content. Rows can be filled before the window exists, hence
 * the tests of m_hWnd before a populate. Rows added while the window is hidden are built by
 * Sync_Checks at the next show.
 */
#include "DialogViewScanDetails.h"

#include "ARegistry.h"
#include "AsCore.h"
#include "AsFonts_Manager.h"
#include "CWinApp.h"
#include "Dialog_Place.h"
#include "Full_Path_Start.h"
#include "AsLanguage_Manager.h"
#include "CMessageBox.h"
#include "ReportRecordItemStateImage.h"
#include "Scan_Categories.h"
#include "controls_ids.h"
#include "resource.h"
#include "scan_pages_ids.h"
#include "Text_Ids.h"

namespace {
const int Report_Id = IDC_DETAILS_REPORT;
const int Close_Id = IDC_DETAILS_CLOSE;
const int Heading_Id = IDC_DETAILS_HEADING;
const int Caption_Id = IDC_DETAILS_CAPTION;
const UINT_PTR Populate_Timer = 1;
const UINT Populate_Delay_Ms = 250;
// A COLORREF holds blue, green and red from the high byte down: 0x00AEFF is red 255, green 174,
// blue 0, an amber, and 0x0055FF an orange red.
const COLORREF Counter_Colour = 0x5C935C;
const COLORREF Serious_Colour = 0x0055FF;
const COLORREF Minor_Colour = 0x00AEFF;

const wchar_t *Text(AsLanguage_Manager *language, int id)
{
    return language ? language->Get_String(id) : L"";
}

// as itself: the shell would pick what runs for an .exe from associations the user may change
bool Start_Registry_Editor(const std::wstring &program)
{
    DWORD error = ERROR_SUCCESS;
    return Full_Path_Start::Start(program, L"", SW_SHOW, nullptr, error);
}

// Posted, not sent: the calls return at once, and the other process takes the keys from its queue
// in this order.
void Post_Key(HWND tree, UINT key, LPARAM lparam)
{
    PostMessageW(tree, WM_KEYDOWN, key, lparam);
    PostMessageW(tree, WM_KEYUP, key, lparam);
}
}

BEGIN_MESSAGE_MAP(DialogViewScanDetails, CDialog)
ON_NOTIFY(XTP_NM_REPORT_CHECKED, Report_Id, On_Report_Checked)
ON_NOTIFY(NM_DBLCLK, Report_Id, On_Report_Double_Click)
ON_BN_CLICKED(Close_Id, On_Close)
END_MESSAGE_MAP()

DialogViewScanDetails::DialogViewScanDetails(AsLanguage_Manager *language, AsCore *engine, CWnd *parent)
    : CDialog(IDD_SCAN_DETAILS, parent), language(language), engine(engine)
{
    // The report control in the dialog template is created by its class name, so the class must be
    // registered before the window is made.
    CXTPReportControl::RegisterWindowClass();
    start_editor = Start_Registry_Editor;
    // From here on Set_Language can be called, even before the window exists. The destructor takes
    // the listener off again, so the language manager must outlive this view.
    if (language)
        language->Add_Listener(this);
}

DialogViewScanDetails::~DialogViewScanDetails()
{
    if (language)
        language->Remove_Listener(this);
    // The icon was loaded without LR_SHARED, so it belongs to this view and has to be freed here.
    if (icon)
        ::DestroyIcon(icon);
}

void DialogViewScanDetails::DoDataExchange(CDataExchange *exchange)
{
    DDX_Control(exchange, Report_Id, report);
    DDX_Control(exchange, Close_Id, close_button);
    DDX_Control(exchange, Heading_Id, heading);
    DDX_Control(exchange, Caption_Id, caption);
}

BOOL DialogViewScanDetails::OnInitDialog()
{
    CDialog::OnInitDialog();
    // A second pass would add the three columns again.
    if (initialised)
        return TRUE;
    // Set_Language holds the same three text ids in the same order and renames the columns by
    // position, so both places change together.
    report.AddColumn(new CXTPReportColumn(0, Text(language, 552), 300));
    report.AddColumn(new CXTPReportColumn(1, Text(language, 171), 150));
    report.AddColumn(new CXTPReportColumn(2, Text(language, 11), 100));
    // the found rows hang under their categories
    report.GetColumn(0)->SetTreeColumn(true);
    LOGFONTW face = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(face), &face);
    face.lfWeight = FW_BOLD;
    // A positive height measures the whole character cell; a negative one would measure the
    // letters without their internal leading.
    face.lfHeight = 14;
    wcscpy_s(face.lfFaceName, L"Tahoma");
    report.GetPaintManager()->SetTextFont(face);
    // the page fills the rows before the window is made, and keeps what a scan found in them
    if (category_rows.empty())
        Fill_Categories();
    initialised = true;
    HMODULE module = AfxGetResourceHandle();
    close_button.SetImages(IDB_CLOSE_NORMAL, IDB_CLOSE_HOVER, IDB_CLOSE_PRESSED);
    close_button.SetWindowText(L"");
    close_button.MoveWindow(700, 1, 44, 17);
    report.MoveWindow(29, 86, 689, 374);
    // The size of the window when the background picture can't be loaded; otherwise the picture
    // decides.
    int width = 748, height = 490;
    if (background.LoadFromResource(IDB_SCAN_DETAILS_BACKGROUND, L"PNG", module)) {
        width = background.GetWidth();
        height = background.GetHeight();
    }
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    icon = static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, 16, 16, 0));
    AsFonts_Manager *fonts = AsFonts_Manager::Get_Instance();
    heading.MoveWindow(30, 50, 300, 18);
    heading.SetFontName(fonts->Get_Face_Name().c_str());
    heading.SetTransparent(TRUE);
    heading.SetFontSize(fonts->Title_Style.size);
    heading.SetTextColor(fonts->Title_Style.colour);
    heading.SetFontBold(TRUE);
    // The heading's control id is also its text id, here and in Set_Language, so renumbering the
    // control changes the text it shows.
    heading.SetText(Text(language, Heading_Id));
    caption.MoveWindow(38, 9, 200, 15);
    caption.SetTransparent(TRUE);
    caption.SetTextColor(0xC8C8C8);
    return TRUE;
}

// Emptying the report invalidates the row pointers in both maps, so they are cleared before new
// rows go in. The found records themselves are not freed here: a row holds no more than their
// address.
void DialogViewScanDetails::Fill_Categories()
{
    report.ResetContent();
    category_rows.clear();
    counters.clear();
    for (int id : Scan_Categories::Detail_Rows()) {
        CXTPReportRecord *row = new CXTPReportRecord;
        auto *name = new CXTPReportRecordItemText(Text(language, id));
        name->SetBold();
        row->AddItem(name);
        row->AddItem(new CXTPReportRecordItemText(L""));
        // The number, one blank, then the word: Set_Language splits the counter's text at that
        // blank, so each text set here must keep this form.
        auto *counter = new CXTPReportRecordItemText((std::wstring(L"0 ") + Text(language, 22)).c_str());
        counter->SetBold();
        counter->SetTextColor(Counter_Colour);
        row->AddItem(counter);
        row->SetExpanded(true);
        report.AddRecord(row);
        category_rows[id] = row;
        counters[id] = counter;
    }
    if (report.m_hWnd)
        report.Populate();
}

// Null for an unknown id, and so for the 0 that Row_Of_Text_Id gives a record without a row.
CXTPReportRecord *DialogViewScanDetails::Category_Row(int text_id) const
{
    auto found = category_rows.find(text_id);
    return found == category_rows.end() ? nullptr : found->second;
}

int DialogViewScanDetails::Problem_Count(int category_text_id) const
{
    CXTPReportRecord *row = Category_Row(category_text_id);
    return row && row->HasChildren() ? row->GetChilds()->GetCount() : 0;
}

// The record's text id leads to a category id, and that to the parent row. The new row keeps the
// bare pointer, so the record must stay alive while the row can still be ticked, synced or opened.
// When false is returned, no row was made and nothing refers to the record.
bool DialogViewScanDetails::Add_Found_Item(AKey_Descr *record)
{
    int category = Scan_Categories::Row_Of_Text_Id(record->Get_Text_Id());
    CXTPReportRecord *parent = Category_Row(category);
    if (!parent)
        return false;
    CXTPReportRecord *row = new CXTPReportRecord;
    auto *path = new CXTPReportRecordItemText(record->Get_Full_Path().c_str());
    path->HasCheckbox(true);
    path->SetChecked(true);
    path->SetItemData(reinterpret_cast<DWORD_PTR>(record));
    row->AddItem(path);
    row->AddItem(new CXTPReportRecordItemText(Scan_Categories::Path_Text(*record).c_str()));
    const bool serious = Scan_Categories::Is_Serious_Type(record->Get_Descr_Type());
    // the red bar for a serious problem, the amber one for a minor
    row->AddItem(new ReportRecordItemStateImage(serious ? 1 : 3));
    // The row goes in before the counter is updated, because Update_Counter counts the children
    // that are there.
    parent->GetChilds()->Add(row);
    Update_Counter(category, serious);
    Populate_Soon();
    return true;
}

void DialogViewScanDetails::Populate_Soon()
{
    // every populate rebuilds all rows: one per found record would cost the scan's thread
    // time that grows with the square of the count. A hidden view is populated when shown.
    if (!report.m_hWnd || !IsWindowVisible() || populate_pending)
        return;
    // The first record starts the timer and the later ones return early until it fires, so a
    // hundred records within 250 ms cost one rebuild. If no timer can be had, the rows are rebuilt
    // at once and the next record tries again.
    populate_pending = SetTimer(Populate_Timer, Populate_Delay_Ms) != 0;
    if (!populate_pending)
        report.Populate();
}

void DialogViewScanDetails::OnTimer(UINT_PTR id)
{
    if (id != Populate_Timer) {
        CDialog::OnTimer(id);
        return;
    }
    // A Windows timer repeats until killed. Clearing the flag as well lets the next record start a
    // new wait.
    KillTimer(Populate_Timer);
    populate_pending = false;
    report.Populate();
}

void DialogViewScanDetails::Update_Counter(int text_id, bool serious)
{
    auto found = counters.find(text_id);
    if (found == counters.end())
        return;
    // The number is counted afresh from the child rows, not incremented, so it can't drift from
    // what the tree holds. The colour follows the record just added.
    found->second->SetValue(
        Scan_Categories::Count_Text(Problem_Count(text_id), Text(language, 22), Text(language, 23)).c_str());
    found->second->SetTextColor(serious ? Serious_Colour : Minor_Colour);
}

std::vector<AKey_Descr *> DialogViewScanDetails::Checked_Records() const
{
    std::vector<AKey_Descr *> records;
    // Walks Detail_Rows and not category_rows, since the map is sorted by text id and would give
    // another order than the one on screen.
    for (int id : Scan_Categories::Detail_Rows()) {
        CXTPReportRecord *row = Category_Row(id);
        if (!row || !row->HasChildren())
            continue;
        CXTPReportRecords *children = row->GetChilds();
        for (int i = 0; i < children->GetCount(); ++i) {
            CXTPReportRecordItem *item = children->GetAt(i)->GetItem(0);
            if (item && item->IsChecked() && item->GetItemData())
                records.push_back(reinterpret_cast<AKey_Descr *>(item->GetItemData()));
        }
    }
    return records;
}

// Searches the rows for the same address and never looks into the record. The first match ends the
// search.
bool DialogViewScanDetails::Remove_Found_Item(const AKey_Descr *record)
{
    if (!record)
        return false;
    for (const auto &category : category_rows) {
        CXTPReportRecord *row = category.second;
        if (!row->HasChildren())
            continue;
        CXTPReportRecords *children = row->GetChilds();
        for (int i = 0; i < children->GetCount(); ++i) {
            CXTPReportRecordItem *item = children->GetAt(i)->GetItem(0);
            if (!item || item->GetItemData() != reinterpret_cast<DWORD_PTR>(record))
                continue;
            // The removal shifts the later rows down and drops the item just examined; the return
            // below leaves the loop before either could matter.
            children->RemoveAt(i);
            auto counter = counters.find(category.first);
            if (counter != counters.end()) {
                const int left = Problem_Count(category.first);
                counter->second->SetValue(Scan_Categories::Count_Text(left, Text(language, 22), Text(language, 23)).c_str());
                // With problems left the counter keeps its colour; at zero it goes back to the
                // green of an empty category.
                if (left == 0)
                    counter->second->SetTextColor(Counter_Colour);
            }
            Populate_Soon();
            return true;
        }
    }
    return false;
}

// A tick means "not ignored", so without an engine each problem row ends up ticked. The populate
// at the end also brings in rows that Populate_Soon skipped while the view was hidden.
void DialogViewScanDetails::Sync_Checks()
{
    for (int id : Scan_Categories::Detail_Rows()) {
        CXTPReportRecord *row = Category_Row(id);
        if (!row || !row->HasChildren())
            continue;
        CXTPReportRecords *children = row->GetChilds();
        for (int i = 0; i < children->GetCount(); ++i) {
            CXTPReportRecordItem *item = children->GetAt(i)->GetItem(0);
            auto *record = item ? reinterpret_cast<AKey_Descr *>(item->GetItemData()) : nullptr;
            if (record)
                item->SetChecked(!(engine && engine->Is_Ignored(record)));
        }
    }
    if (report.m_hWnd)
        report.Populate();
    // Without a language manager the 1 has no effect, as Set_Language then returns at once.
    Set_Language(language ? language->Get_Current_Language() : 1);
}

void DialogViewScanDetails::Set_Language(int number)
{
    // the rows speak the language before the view's window is made as well
    if (!language)
        return;
    if (heading.m_hWnd)
        heading.SetText(language->Get_String(Heading_Id, number));
    const int captions[] = {552, 171, 11};
    // Before OnInitDialog the report has no columns, so the loop does nothing and the columns get
    // their texts when they are added.
    for (int column = 0; column < report.GetColumnCount() && column < 3; ++column)
        report.GetColumn(column)->SetCaption(language->Get_String(captions[column], number));
    for (int id : Scan_Categories::Detail_Rows()) {
        CXTPReportRecord *row = Category_Row(id);
        if (row)
            static_cast<CXTPReportRecordItemText *>(row->GetItem(0))->SetValue(language->Get_String(id, number));
        auto found = counters.find(id);
        if (found == counters.end())
            continue;
        // The count is taken from the text on screen: "12 problems" splits at index 2, "12" is
        // kept as it stands and the word is looked up again for 12. The colour is not touched.
        std::wstring text = found->second->GetValue().GetString();
        size_t blank = text.find(L' ');
        if (blank == std::wstring::npos)
            continue;
        unsigned count = static_cast<unsigned>(wcstoul(text.substr(0, blank).c_str(), nullptr, 10));
        found->second->SetValue((text.substr(0, blank) + L" " + language->Get_String(count > 1 ? Text_Id::Problems_23 : Text_Id::Problem, number)).c_str());
    }
    if (report.m_hWnd)
        report.Populate();
}

void DialogViewScanDetails::Toggle_Ignore(CXTPReportRecordItem *item)
{
    auto *record = item ? reinterpret_cast<AKey_Descr *>(item->GetItemData()) : nullptr;
    if (!record || !engine)
        return;
    // only where the box and the list disagree: a list changed meanwhile stays as it is
    const bool ignored = engine->Is_Ignored(record);
    // Unticked and not ignored adds the record; ticked and ignored removes it. In the other two
    // cases box and list agree already, so nothing is called and stored stays true.
    bool stored = true;
    if (!item->IsChecked() && !ignored)
        stored = engine->Add_Ignored(record);
    else if (item->IsChecked() && ignored)
        stored = engine->Remove_Ignored(record);
    if (stored)
        return;
    // the box shows what the list holds, and the user learns the choice was not kept
    item->SetChecked(ignored ? false : true);
    // A repaint is enough: the tick changed, but no row came or went.
    if (report.m_hWnd)
        report.Invalidate(FALSE);
    CMessageBox::Show(m_hWnd, language, Text(language, Ignore_Not_Stored_Text), MB_OK | MB_ICONWARNING);
}

// Starts the editor, waits for its tree and walks it by posted keystrokes. True means the keys
// were posted, not that the editor has arrived at the key: it works through them after this
// returns.
bool DialogViewScanDetails::Open_In_Regedit(AKey_Descr *record)
{
    if (!record)
        return false;
    // the Windows folder's editor by its full path, never one found on the search path
    const std::wstring editor = ARegistry::Registry_Editor_Path();
    if (editor.empty() || !start_editor || !start_editor(editor))
        return false;
    HWND tree = nullptr;
    // Looks every 100 ms, so the default of 5000 gives up to 51 looks and a wait of 0 still gives
    // one. The calling thread is blocked meanwhile.
    for (DWORD waited = 0; !tree && waited <= tree_wait_ms; waited += 100) {
        HWND frame = FindWindowW(L"RegEdit_RegEdit", nullptr);
        tree = frame ? FindWindowExW(frame, nullptr, L"SysTreeView32", L"") : nullptr;
        if (!tree)
            Sleep(100);
    }
    if (!tree)
        return false;
    // The editor may open on an earlier selection. Left closes an open node or moves to its
    // parent, so a level can take two presses and twenty climb about ten levels. The pauses give
    // the editor time to follow.
    for (int i = 0; i < 20; ++i) {
        Post_Key(tree, VK_LEFT, 32);
        Sleep(20);
    }
    Post_Key(tree, VK_RIGHT, 0);
    std::wstring path = record->Get_Full_Path().c_str();
    size_t start = 0;
    // Typed characters make a tree view select the node whose name begins with them, and Right
    // opens it for the next part. For "A\B": start 0, end 1 types A; start 2, end 3 types B; start
    // 4 is past the size of 3 and ends the loop.
    while (start <= path.size()) {
        size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos)
            end = path.size();
        for (size_t i = start; i < end; ++i)
            ::PostMessageW(tree, WM_CHAR, path[i], 0);
        Post_Key(tree, VK_RIGHT, 0);
        start = end + 1;
    }
    return true;
}

void DialogViewScanDetails::OnShowWindow(BOOL show, UINT status)
{
    CDialog::OnShowWindow(show, status);
    // Gives the effect of a modal dialog. WM_SHOWWINDOW comes before the window disappears, so on
    // hiding the owner is enabled again in time to be activated.
    if (HWND owner = ::GetWindow(m_hWnd, GW_OWNER))
        ::EnableWindow(owner, show ? FALSE : TRUE);
    if (show) {
        // made once at the start, shown over the window wherever it stands now
        Dialog_Place::Centre_On_Owner(m_hWnd);
        Sync_Checks();
    }
}

void DialogViewScanDetails::OnCancel()
{
    // The base version would end the dialog; hiding keeps the window and its rows for the next
    // show.
    ShowWindow(SW_HIDE);
}

BOOL DialogViewScanDetails::OnEraseBkgnd(CDC *dc)
{
    if (background.GetBitmap()) {
        background.Draw(0, 0, dc);
    } else {
        CRect client;
        GetClientRect(&client);
        ::FillRect(dc->m_hDC, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    }
    if (icon)
        ::DrawIconEx(dc->m_hDC, 15, 8, icon, 16, 16, 0, nullptr, DI_IMAGE);
    // TRUE tells Windows the background is done, so the default brush doesn't paint over the
    // picture and the icon.
    return TRUE;
}

LRESULT DialogViewScanDetails::OnNcHitTest(CPoint point)
{
    LRESULT hit = CDialog::OnNcHitTest(point);
    // Windows moves a window dragged by its caption. Child controls answer their own hit tests, so
    // the report and the close button still get their clicks.
    return hit == HTCLIENT ? HTCAPTION : hit;
}

void DialogViewScanDetails::On_Report_Checked(NMHDR *header, LRESULT *result)
{
    // the box as it is now drawn decides; the ignore list follows it
    Toggle_Ignore(reinterpret_cast<XTP_NM_REPORTRECORDITEM *>(header)->pItem);
    *result = 0;
}

void DialogViewScanDetails::On_Report_Double_Click(NMHDR *header, LRESULT *result)
{
    auto *notify = reinterpret_cast<XTP_NM_REPORTRECORDITEM *>(header);
    CXTPReportRecord *row = notify->pRow ? notify->pRow->GetRecord() : nullptr;
    CXTPReportRecordItem *first = row ? row->GetItem(0) : nullptr;
    // A category row has no item data, so a double click on it does nothing here.
    if (first && first->GetItemData())
        Open_In_Regedit(reinterpret_cast<AKey_Descr *>(first->GetItemData()));
    *result = 0;
}
