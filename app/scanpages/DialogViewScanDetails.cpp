#include "DialogViewScanDetails.h"

#include "ARegistry.h"
#include "AsCore.h"
#include "AsLanguage_Manager.h"
#include "ReportRecordItemStateImage.h"
#include "Scan_Categories.h"
#include "scan_pages_ids.h"

namespace {
const int Report_Id = 387;
const int Close_Id = 1653;
const COLORREF Counter_Colour = 0x5C935C;
const COLORREF Serious_Colour = 0x0055FF;
const COLORREF Minor_Colour = 0x00AEFF;

const wchar_t *Text(AsLanguage_Manager *language, int id)
{
    return language ? language->Get_String(id) : L"";
}

HINSTANCE Start_Registry_Editor(const wchar_t *file)
{
    return ShellExecuteW(nullptr, nullptr, file, nullptr, nullptr, SW_SHOW);
}

void Post_Key(HWND tree, UINT key, LPARAM lparam)
{
    PostMessageW(tree, WM_KEYDOWN, key, lparam);
    PostMessageW(tree, WM_KEYUP, key, lparam);
}
}

BEGIN_MESSAGE_MAP(DialogViewScanDetails, CDialog)
ON_NOTIFY(NM_CLICK, Report_Id, On_Report_Click)
ON_NOTIFY(NM_DBLCLK, Report_Id, On_Report_Double_Click)
END_MESSAGE_MAP()

DialogViewScanDetails::DialogViewScanDetails(AsLanguage_Manager *language, AsCore *engine, CWnd *parent)
    : CDialog(IDD_SCAN_DETAILS, parent), language(language), engine(engine)
{
    CXTPReportControl::RegisterWindowClass();
    shell_execute = Start_Registry_Editor;
    if (language)
        language->Add_Listener(this);
}

DialogViewScanDetails::~DialogViewScanDetails()
{
    if (language)
        language->Remove_Listener(this);
}

void DialogViewScanDetails::DoDataExchange(CDataExchange *exchange)
{
    DDX_Control(exchange, Report_Id, report);
}

BOOL DialogViewScanDetails::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (initialised)
        return TRUE;
    report.AddColumn(new CXTPReportColumn(0, Text(language, 552), 300));
    report.AddColumn(new CXTPReportColumn(1, Text(language, 171), 150));
    report.AddColumn(new CXTPReportColumn(2, Text(language, 11), 100));
    Fill_Categories();
    initialised = true;
    if (CWnd *close = GetDlgItem(Close_Id))
        close->MoveWindow(700, 1, 44, 19);
    report.MoveWindow(29, 86, 689, 374);
    SetWindowPos(nullptr, 0, 0, 748, 490, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (CWnd *heading = GetDlgItem(1655)) {
        heading->MoveWindow(30, 50, 300, 18);
        heading->SetWindowText(Text(language, 1655));
    }
    if (CWnd *caption = GetDlgItem(1768))
        caption->MoveWindow(38, 9, 200, 15);
    return TRUE;
}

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
        auto *counter = new CXTPReportRecordItemText((std::wstring(L"0 ") + Text(language, 22)).c_str());
        counter->SetBold();
        counter->SetTextColor(Counter_Colour);
        row->AddItem(counter);
        row->SetExpanded(true);
        report.AddRecord(row);
        category_rows[id] = row;
        counters[id] = counter;
    }
    if (report.GetColumnCount() > 0)
        report.GetColumn(0)->SetTreeColumn(true);
    if (report.m_hWnd)
        report.Populate();
}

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
    parent->GetChilds()->Add(row);
    Update_Counter(category, serious);
    if (report.m_hWnd)
        report.Populate();
    return true;
}

void DialogViewScanDetails::Update_Counter(int text_id, bool serious)
{
    auto found = counters.find(text_id);
    if (found == counters.end())
        return;
    found->second->SetValue(
        Scan_Categories::Count_Text(Problem_Count(text_id), Text(language, 22), Text(language, 23)).c_str());
    found->second->SetTextColor(serious ? Serious_Colour : Minor_Colour);
}

std::vector<AKey_Descr *> DialogViewScanDetails::Checked_Records() const
{
    std::vector<AKey_Descr *> records;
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
            children->RemoveAt(i);
            auto counter = counters.find(category.first);
            if (counter != counters.end()) {
                const int left = Problem_Count(category.first);
                counter->second->SetValue(Scan_Categories::Count_Text(left, Text(language, 22), Text(language, 23)).c_str());
                if (left == 0)
                    counter->second->SetTextColor(Counter_Colour);
            }
            if (report.m_hWnd)
                report.Populate();
            return true;
        }
    }
    return false;
}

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
    Set_Language(language ? language->Get_Current_Language() : 1);
}

void DialogViewScanDetails::Set_Language(int number)
{
    if (!language || !m_hWnd)
        return;
    if (CWnd *heading = GetDlgItem(1655))
        heading->SetWindowText(language->Get_String(1655, number));
    const int captions[] = {552, 171, 11};
    for (int column = 0; column < report.GetColumnCount() && column < 3; ++column)
        report.GetColumn(column)->SetCaption(language->Get_String(captions[column], number));
    for (int id : Scan_Categories::Detail_Rows()) {
        CXTPReportRecord *row = Category_Row(id);
        if (row)
            static_cast<CXTPReportRecordItemText *>(row->GetItem(0))->SetValue(language->Get_String(id, number));
        auto found = counters.find(id);
        if (found == counters.end())
            continue;
        std::wstring text = found->second->GetValue().GetString();
        size_t blank = text.find(L' ');
        if (blank == std::wstring::npos)
            continue;
        unsigned count = static_cast<unsigned>(wcstoul(text.substr(0, blank).c_str(), nullptr, 10));
        found->second->SetValue((text.substr(0, blank) + L" " + language->Get_String(count > 1 ? 23 : 22, number)).c_str());
    }
    if (report.m_hWnd)
        report.Populate();
}

void DialogViewScanDetails::Toggle_Ignore(CXTPReportRecordItem *item)
{
    auto *record = item ? reinterpret_cast<AKey_Descr *>(item->GetItemData()) : nullptr;
    if (!record || !engine)
        return;
    // a click on the row's text leaves the box as it was: nothing to change then
    const bool ignored = engine->Is_Ignored(record);
    if (!item->IsChecked() && !ignored)
        engine->Add_Ignored(record);
    else if (item->IsChecked() && ignored)
        engine->Remove_Ignored(record);
}

bool DialogViewScanDetails::Open_In_Regedit(AKey_Descr *record)
{
    if (!record)
        return false;
    // the Windows folder's editor by its full path, never one found on the search path
    const std::wstring editor = ARegistry::Registry_Editor_Path();
    INT_PTR started = reinterpret_cast<INT_PTR>(shell_execute ? shell_execute(editor.c_str()) : nullptr);
    if (started <= 32)
        return false;
    HWND tree = nullptr;
    for (DWORD waited = 0; !tree && waited <= tree_wait_ms; waited += 100) {
        HWND frame = FindWindowW(L"RegEdit_RegEdit", nullptr);
        tree = frame ? FindWindowExW(frame, nullptr, L"SysTreeView32", L"") : nullptr;
        if (!tree)
            Sleep(100);
    }
    if (!tree)
        return false;
    for (int i = 0; i < 20; ++i) {
        Post_Key(tree, VK_LEFT, 32);
        Sleep(20);
    }
    Post_Key(tree, VK_RIGHT, 0);
    std::wstring path = record->Get_Full_Path().c_str();
    size_t start = 0;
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
    if (HWND owner = ::GetWindow(m_hWnd, GW_OWNER))
        ::EnableWindow(owner, show ? FALSE : TRUE);
    if (show)
        Sync_Checks();
}

void DialogViewScanDetails::OnCancel()
{
    ShowWindow(SW_HIDE);
}

BOOL DialogViewScanDetails::OnEraseBkgnd(CDC *dc)
{
    CRect client;
    GetClientRect(&client);
    ::FillRect(dc->m_hDC, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    RECT band = {0, 0, client.right, 30};
    HBRUSH brush = ::CreateSolidBrush(RGB(0x3C, 0x4A, 0x5C));
    ::FillRect(dc->m_hDC, &band, brush);
    ::DeleteObject(brush);
    return TRUE;
}

HBRUSH DialogViewScanDetails::OnCtlColor(CDC *dc, CWnd *window, UINT controlType)
{
    if (controlType != CTLCOLOR_STATIC)
        return CDialog::OnCtlColor(dc, window, controlType);
    ::SetBkMode(dc->m_hDC, TRANSPARENT);
    const int id = window ? window->GetDlgCtrlID() : 0;
    ::SetTextColor(dc->m_hDC, id == 1768 ? RGB(0xFF, 0xFF, 0xFF) : RGB(0x50, 0x50, 0x50));
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

void DialogViewScanDetails::On_Report_Click(NMHDR *header, LRESULT *result)
{
    Toggle_Ignore(reinterpret_cast<XTP_NM_REPORTRECORDITEM *>(header)->pItem);
    *result = 0;
}

void DialogViewScanDetails::On_Report_Double_Click(NMHDR *header, LRESULT *result)
{
    auto *notify = reinterpret_cast<XTP_NM_REPORTRECORDITEM *>(header);
    CXTPReportRecord *row = notify->pRow ? notify->pRow->GetRecord() : nullptr;
    CXTPReportRecordItem *first = row ? row->GetItem(0) : nullptr;
    if (first && first->GetItemData())
        Open_In_Regedit(reinterpret_cast<AKey_Descr *>(first->GetItemData()));
    *result = 0;
}
