#include <algorithm>
#include "CDialog_App_Manager.h"
#include <commctrl.h>
#include "App_Manager_Messages.h"
#include "App_Manager_Texts.h"
#include "AsFonts_Manager.h"
#include "AKey_Descr_File.h"
#include "Control_Place.h"
#include "CWinApp.h"
#include "CXTPReportColumn.h"
#include "CXTPReportRecord.h"
#include "CXTPReportRecordItemCustomButton.h"
#include "CXTPReportRecordItemIconText.h"
#include "CXTPReportRecordItemText.h"
#include "resource.h"
#include "CMessageBox.h"

namespace {
// every control a view may show or hide; the tabs stay
const int VIEW_CONTROLS[] = {IDC_AM_PLUGIN_LIST,      IDC_AM_PROGRESS,        IDC_AM_REPORT,
                             IDC_AM_PLUGIN_UNINSTALL, IDC_AM_PLUGIN_CANCEL,   IDC_AM_SHOW_UPDATES,
                             IDC_AM_SHOW_UPDATES_LABEL, IDC_AM_LOADING,       IDC_AM_LEFTOVERS_LIST,
                             IDC_AM_NEXT,             IDC_AM_REMOVE,          IDC_AM_LEFTOVERS_CANCEL,
                             IDC_AM_WARNING,          IDC_AM_NOTE,            IDC_AM_TO_REMOVE,
                             IDC_AM_SCANNING,         IDC_AM_CLEANING,        IDC_AM_DONE_TEXT,
                             IDC_AM_DONE_TITLE,       IDC_AM_TITLE_PROGRAMS,  IDC_AM_TEXT_PROGRAMS,
                             IDC_AM_TITLE_PLUGINS,    IDC_AM_TEXT_PLUGINS,    IDC_AM_STARTUP_CAPTION,
                             IDC_AM_PICTURE_PROMPT,   IDC_AM_PICTURE_DONE};

// the texts the language sets, each on the control of its own id
const int PAGE_TEXTS[] = {IDC_AM_TAB_UNINSTALL, IDC_AM_TAB_PLUGINS,  IDC_AM_STARTUP_CAPTION, IDC_AM_PLUGIN_UNINSTALL, IDC_AM_PLUGIN_CANCEL,
                          IDC_AM_SHOW_UPDATES_LABEL, IDC_AM_WARNING, IDC_AM_NOTE,             IDC_AM_NEXT,
                          IDC_AM_SCANNING,      IDC_AM_TO_REMOVE,    IDC_AM_REMOVE,           IDC_AM_CLEANING,
                          IDC_AM_LOADING,       IDC_AM_TEXT_PROGRAMS, IDC_AM_TEXT_PLUGINS,    IDC_AM_TITLE_PROGRAMS,
                          IDC_AM_TITLE_PLUGINS, 1113, 1114, 1115, 1116, 1117, 1118, 1119, 1120, 1121, 1123,
                          1124, IDC_AM_RESTORE, IDC_AM_OPTIMIZE};

const Control_Place PLACES[] = {
    {IDC_AM_TAB_UNINSTALL, 2, 3, 147, 68},     {IDC_AM_TAB_PLUGINS, 2, 70, 147, 68},
    {IDC_AM_PLUGIN_LIST, 167, 88, 520, 185},    {IDC_AM_REPORT, 166, 125, 522, 198},
    {IDC_AM_LEFTOVERS_LIST, 167, 87, 521, 165}, {IDC_AM_PROGRESS, 176, 291, 399, 26},
    {IDC_AM_PLUGIN_UNINSTALL, 593, 291, 98, 26}, {IDC_AM_PLUGIN_CANCEL, 593, 291, 98, 26},
    {IDC_AM_LEFTOVERS_CANCEL, 584, 288, 98, 29}, {IDC_AM_NEXT, 585, 288, 96, 29},
    {IDC_AM_REMOVE, 587, 288, 95, 29},          {IDC_AM_SHOW_UPDATES, 167, 57, 14, 13},
    {IDC_AM_SHOW_UPDATES_LABEL, 186, 56, 176, 15}, {IDC_AM_LOADING, 168, 57, 236, 15},
    {IDC_AM_TO_REMOVE, 167, 57, 503, 20},       {IDC_AM_SCANNING, 179, 260, 500, 20},
    {IDC_AM_CLEANING, 179, 260, 500, 20},       {IDC_AM_WARNING, 383, 98, 138, 29},
    {IDC_AM_NOTE, 225, 146, 374, 96},           {IDC_AM_DONE_TITLE, 387, 138, 194, 29},
    {IDC_AM_DONE_TEXT, 225, 177, 377, 80},      {IDC_AM_TITLE_PROGRAMS, 168, 20, 426, 21},
    {IDC_AM_TITLE_PLUGINS, 168, 20, 446, 21},   {IDC_AM_TEXT_PROGRAMS, 167, 75, 521, 50},
    {IDC_AM_TEXT_PLUGINS, 170, 49, 521, 40},    {IDC_AM_OPTIMIZE, 587, 275, 98, 29},
    // the startup caption is kept short enough to leave the list's header in view
    {IDC_AM_RESTORE, 587, 276, 98, 29},         {IDC_AM_STARTUP_CAPTION, 177, 49, 531, 36},
    {IDC_AM_PICTURE_PROMPT, 333, 89, 53, 39},   {IDC_AM_PICTURE_DONE, 338, 130, 44, 39}};

// the label ids, in the order of the page's label members
const int LEFTOVERS_LABELS[] = {IDC_AM_WARNING, IDC_AM_NOTE, IDC_AM_DONE_TITLE, IDC_AM_DONE_TEXT};
const int LABELS[] = {IDC_AM_SHOW_UPDATES_LABEL, IDC_AM_LOADING,      IDC_AM_TO_REMOVE,   IDC_AM_TITLE_PROGRAMS,
                      IDC_AM_TEXT_PROGRAMS,      IDC_AM_TITLE_PLUGINS, IDC_AM_TEXT_PLUGINS};
// the two images of the row ticks
const int IMAGE_TICKED = 0, IMAGE_EMPTY = 1;

const int TEXT_NAME = 170, TEXT_PATH = 171, TEXT_SELECT_ONE = 173, TEXT_UNINSTALL_LINK = 178,
          TEXT_UNINSTALLED = 179, TEXT_SELECT_OPTION = 160, TEXT_RESTART = 174, TEXT_OPTIMIZED = 175,
          TEXT_ALREADY_OPTIMIZED = 176, TEXT_NEVER_OPTIMIZED = 177, TEXT_KEY_PATH = 180, TEXT_CONGRATULATIONS = 140,
          TEXT_UNDO_NOT_RECORDED = 1973, TEXT_UNDO_NOT_FOUND = 1974,
          TEXT_NOT_RESTORED = 2070, TEXT_NOT_APPLIED = 2071, TEXT_ADDONS_CHANGED = 2030;
}

BEGIN_MESSAGE_MAP(CDialog_App_Manager, CDialog)
    ON_BN_CLICKED(IDC_AM_TAB_UNINSTALL, On_Tab_Uninstall)
    ON_BN_CLICKED(IDC_AM_TAB_PLUGINS, On_Tab_Plugins)
    ON_BN_CLICKED(IDC_AM_PLUGIN_UNINSTALL, On_Plugin_Uninstall)
    ON_BN_CLICKED(IDC_AM_PLUGIN_CANCEL, On_Plugin_Cancel)
    ON_BN_CLICKED(IDC_AM_SHOW_UPDATES, On_Show_Updates)
    ON_BN_CLICKED(IDC_AM_NEXT, On_Next)
    ON_BN_CLICKED(IDC_AM_REMOVE, On_Remove_Leftovers)
    ON_BN_CLICKED(IDC_AM_LEFTOVERS_CANCEL, On_Cancel_Leftovers)
    ON_BN_CLICKED(IDC_AM_OPTIMIZE, On_Optimize)
    ON_BN_CLICKED(IDC_AM_RESTORE, On_Restore)
    ON_NOTIFY(NM_CLICK, IDC_AM_PLUGIN_LIST, On_List_Click)
    ON_MESSAGE(WM_APP_PROGRAMS_READ, On_Programs_Read)
    ON_MESSAGE(WM_APP_LEFTOVERS_PROGRESS, On_Leftovers_Progress)
    ON_MESSAGE(WM_APP_LEFTOVERS_FOUND, On_Leftovers_Found)
    ON_MESSAGE(WM_APP_LEFTOVERS_REMOVED, On_Leftovers_Removed)
    ON_MESSAGE(WM_APP_LIST_REFRESH, On_List_Refresh)
    ON_MESSAGE(WM_APP_LIST_LOADED, On_List_Loaded)
    ON_MESSAGE(WM_PLUGIN_REMOVAL_PROGRESS, On_Plugin_Progress)
END_MESSAGE_MAP()

CDialog_App_Manager::CDialog_App_Manager(AsLanguage_Manager *language, AsCore *engine, CWnd *parent)
    : CDialog(IDD_APP_MANAGER, parent), language(language), engine(engine)
{
    if (language)
        language->Add_Listener(this);
    // an uninstaller's refusal is told in the user's language
    AUninstall_Entry::Set_Language(language);
}

CDialog_App_Manager::~CDialog_App_Manager()
{
    AUninstall_Entry::Set_Language(nullptr);
    if (language)
        language->Remove_Listener(this);
    if (m_hWnd)
        DestroyWindow();
}

bool CDialog_App_Manager::Create(CWnd *parent)
{
    return CDialog::Create(IDD_APP_MANAGER, parent);
}

void CDialog_App_Manager::DoDataExchange(CDataExchange *exchange)
{
    DDX_Control(exchange, IDC_AM_PLUGIN_LIST, plugin_list);
    DDX_Control(exchange, IDC_AM_PROGRESS, progress);
    DDX_Control(exchange, IDC_AM_REPORT, report);
    DDX_Control(exchange, IDC_AM_TAB_UNINSTALL, tab_uninstall);
    DDX_Control(exchange, IDC_AM_TAB_PLUGINS, tab_plugins);
    DDX_Control(exchange, IDC_AM_OPTIMIZE, optimize_button);
    DDX_Control(exchange, IDC_AM_RESTORE, restore_button);
    DDX_Control(exchange, IDC_AM_STARTUP_CAPTION, startup_caption);
    for (int i = 0; i < 4; ++i)
        DDX_Control(exchange, LEFTOVERS_LABELS[i], leftovers_labels[i]);
    DDX_Control(exchange, IDC_AM_LEFTOVERS_LIST, leftovers_list);
    for (int i = 0; i < 7; ++i)
        DDX_Control(exchange, LABELS[i], labels[i]);
    DDX_Control(exchange, IDC_AM_PICTURE_PROMPT, pictures[0]);
    DDX_Control(exchange, IDC_AM_PICTURE_DONE, pictures[1]);
}

BOOL CDialog_App_Manager::OnInitDialog()
{
    CDialog::OnInitDialog();
    HMODULE module = AfxGetResourceHandle();
    page_frame.Load(module);
    pictures[0].LoadImage(IDB_AM_WARNING_PICTURE);
    pictures[1].LoadImage(IDB_DOWNLOAD_PICTURE);
    labels[4].SetTransparent(true);
    labels[6].SetTransparent(true);
    leftovers_list.InsertColumn(0, Text(TEXT_KEY_PATH).c_str(), LVCFMT_LEFT, 500);
    leftovers_list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    // the list's owner is the main window: its uninstallers report there
    programs = std::make_unique<AUninstall_List>(GetParent() ? GetParent()->m_hWnd : m_hWnd);
    reader = std::make_unique<Program_List_Reader>(*programs, m_hWnd);
    leftovers = std::make_unique<Leftovers_Worker>(m_hWnd);
    if (engine)
        plugin_remover = std::make_unique<Plugin_Remover<AsCore>>(
            *engine, GetParent() ? GetParent()->m_hWnd : m_hWnd, m_hWnd);
    plugin_list.InsertColumn(0, Text(TEXT_NAME).c_str(), LVCFMT_LEFT, 50);
    plugin_list.InsertColumn(1, Text(TEXT_PATH).c_str(), LVCFMT_LEFT, 265);
    // each row shows its own tick: image 0 ticked, 1 empty, white the mask
    if (row_images.Create(14, 13, ILC_COLOR24 | ILC_MASK, 2, 0)) {
        HBITMAP ticks = static_cast<HBITMAP>(::LoadImageW(module, MAKEINTRESOURCEW(IDB_AM_ROW_TICKS), IMAGE_BITMAP, 0,
                                                          0, LR_CREATEDIBSECTION));
        if (ticks) {
            ImageList_AddMasked(row_images.m_hImageList, ticks, RGB(255, 255, 255));
            ::DeleteObject(ticks);
        }
        plugin_list.SetImageList(&row_images, LVSIL_SMALL);
    }
    plugin_list.SetExtendedStyle(LVS_EX_FLATSB | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    Style_Controls();
    progress.SetStep(1);
    progress.SetRange32(0, 100);
    progress.SetPos(0);

    CXTPReportColumn *tree = report.AddColumn(new CXTPReportColumn(0, L"", 18, false));
    tree->SetTreeColumn(true);
    report.AddColumn(new CXTPReportColumn(1, L"", 330, false));
    report.AddColumn(new CXTPReportColumn(2, L"", 70, false));
    report.ShowHeader(false);

    tab_uninstall.SetGroup(&tab_uninstall, &tab_plugins);
    tab_plugins.SetGroup(&tab_uninstall, &tab_plugins);
    if (language)
        Set_Language(language->Get_Current_Language());
    else
        Set_Language(1);
    AsFonts_Manager *fonts = AsFonts_Manager::Get_Instance();
    for (int id : {IDC_AM_TITLE_PROGRAMS, IDC_AM_TITLE_PLUGINS}) {
        CLabel &title = labels[id == IDC_AM_TITLE_PROGRAMS ? 3 : 5];
        title.SetTransparent(true).SetFontBold(true).SetFontSize(11).SetTextColor(RGB(80, 80, 80));
    }
    for (int id : {IDC_AM_TAB_UNINSTALL, IDC_AM_PLUGIN_CANCEL, IDC_AM_RESTORE, IDC_AM_LEFTOVERS_CANCEL, IDC_AM_NEXT,
                   IDC_AM_REMOVE, IDC_AM_PLUGIN_UNINSTALL})
        ::SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(fonts->Button_Font), FALSE);
    Place_Controls();
    return TRUE;
}

void CDialog_App_Manager::Style_Controls()
{
    AsFonts_Manager *fonts = AsFonts_Manager::Get_Instance();
    const std::wstring face = fonts->Get_Face_Name();
    startup_caption.SetFontName(face.c_str());
    startup_caption.SetFontSize(12);
    startup_caption.SetBold(false);
    startup_caption.SetCheckBoxId(0);
    // its own white instead of the dialog's grey behind the two lines
    startup_caption.SetBackColor(RGB(255, 255, 255));
    leftovers_labels[0].SetFontBold(true).SetFontSize(13).SetTextColor(RGB(255, 85, 0)).SetTransparent(true);
    for (int i = 0; i < 3; ++i)
        labels[i].SetTransparent(true);
    for (CLabel *label : {&leftovers_labels[1], &leftovers_labels[3]})
        label->SetFontBold(true).SetTransparent(true).SetTextColor(RGB(68, 68, 68)).SetFontSize(10);
    leftovers_labels[2].SetFontName(face.c_str()).SetFontSize(11).SetFontBold(true).SetTextColor(RGB(26, 124, 47));
    leftovers_labels[2].SetTransparent(true);
    for (int id : {IDC_AM_OPTIMIZE, 1113, 1114, 1115, 1117, 1118, 1119, 1120, 1121, 1123, 1124, IDC_AM_TO_REMOVE})
        ::SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(fonts->Control_Font), FALSE);
    for (CXTButton *button : {&optimize_button, &restore_button}) {
        button->SetXButtonStyle(0x1000, false);
        button->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(fonts->Button_Font), FALSE);
    }
}

void CDialog_App_Manager::Load_Tab_Images(int language_number)
{
    Tab_Images tabs = Tab_Images_Of(language_number);
    tab_uninstall.SetImages(IDC_AM_TAB_UNINSTALL, tabs.uninstall[0], tabs.uninstall[1], tabs.uninstall[2],
                            tabs.uninstall[3]);
    tab_plugins.SetImages(IDC_AM_TAB_PLUGINS, tabs.plugins[0], tabs.plugins[1], tabs.plugins[2], tabs.plugins[3]);
}

CDialog_App_Manager::Tab_Images CDialog_App_Manager::Tab_Images_Of(int language_number)
{
    switch (language_number) {
    case 2:
        return {{1438, 1433, 1437, 1433}, {1435, 1436, 1434, 1436}};
    case 3:
        return {{1577, 1572, 1576, 1572}, {1574, 1575, 1573, 1575}};
    case 4:
        return {{1476, 1477, 1478, 1477}, {1479, 1480, 1481, 1480}};
    default:
        return {{IDB_AM_TAB_UNINSTALL_1, IDB_AM_TAB_UNINSTALL_ON_1, IDB_AM_TAB_UNINSTALL_HOVER_1,
                 IDB_AM_TAB_UNINSTALL_ON_1},
                {IDB_AM_TAB_PLUGINS_1, IDB_AM_TAB_PLUGINS_ON_1, IDB_AM_TAB_PLUGINS_HOVER_1, IDB_AM_TAB_PLUGINS_ON_1}};
    }
}

void CDialog_App_Manager::DrawBackGround(Gdiplus::Graphics &graphics, unsigned width, unsigned height)
{
    Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
    graphics.FillRectangle(&white, 0, 0, static_cast<INT>(width), static_cast<INT>(height));
    page_frame.Draw(graphics);
}

BOOL CDialog_App_Manager::OnEraseBkgnd(CDC *dc)
{
    return EraseBackGround(m_hWnd, dc->m_hDC);
}

HBRUSH CDialog_App_Manager::OnCtlColor(CDC *dc, CWnd *window, UINT controlType)
{
    // the texts and boxes without a label of their own show the page's background
    if (controlType == CTLCOLOR_STATIC) {
        ::SetBkMode(dc->m_hDC, TRANSPARENT);
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    }
    return CDialog::OnCtlColor(dc, window, controlType);
}

void CDialog_App_Manager::Place_Controls()
{
    Move_Controls(m_hWnd, PLACES, false);
}

std::wstring CDialog_App_Manager::Text(int id) const
{
    return language ? language->Get_String(id) : std::wstring();
}

void CDialog_App_Manager::Set_Language(int language_number)
{
    if (!m_hWnd)
        return;
    Load_Tab_Images(language_number);
    if (!language)
        return;
    language->Set_Texts(this, language_number, static_cast<int>(sizeof PAGE_TEXTS / sizeof PAGE_TEXTS[0]),
                        PAGE_TEXTS, true);
    // the marks are the page's: what can be undone stays marked in the new language
    Draw_Tweak_Captions();
    plugin_list.SetColumnWidth(0, 140);
    plugin_list.SetColumnWidth(1, 360);
    ::SetDlgItemTextW(m_hWnd, IDC_AM_LEFTOVERS_CANCEL, language->Get_String(IDC_AM_PLUGIN_CANCEL, language_number));
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    std::wstring name = language->Get_String(TEXT_NAME, language_number);
    std::wstring path = language->Get_String(TEXT_PATH, language_number);
    std::wstring key_path = language->Get_String(TEXT_KEY_PATH, language_number);
    column.pszText = &name[0];
    plugin_list.SendMessage(LVM_SETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    column.pszText = &path[0];
    plugin_list.SendMessage(LVM_SETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
    column.pszText = &key_path[0];
    leftovers_list.SendMessage(LVM_SETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    // a view whose texts came from the old language is shown again from its start
    if (view_mode >= VIEW_PROGRAMS && view_mode <= VIEW_LEFTOVERS_FOUND) {
        Show_Loading(true);
        return;
    }
    // the programs list's links and details are composed again when it is next shown
    rows_in_old_language = report.GetRecords()->GetCount() > 0;
    if (view_mode == VIEW_PLUGINS)
        Show_Plugins();
}

void CDialog_App_Manager::Show_Only(std::initializer_list<int> ids)
{
    Set_Tweak_Boxes_Shown(false);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_AM_OPTIMIZE), SW_HIDE);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_AM_RESTORE), SW_HIDE);
    for (int id : VIEW_CONTROLS) {
        bool shown = std::find(ids.begin(), ids.end(), id) != ids.end();
        if (HWND control = ::GetDlgItem(m_hWnd, id))
            ::ShowWindow(control, shown ? SW_SHOWNA : SW_HIDE);
    }
}

void CDialog_App_Manager::Repaint()
{
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

int CDialog_App_Manager::Show_Box(const std::wstring &text, UINT type)
{
    return CMessageBox::Show(m_hWnd, language, text.c_str(), type);
}

// ---- programs view

void CDialog_App_Manager::Show_Loading(bool force)
{
    if (leftovers)
        leftovers->Cancel();
    view_mode = VIEW_PROGRAMS;
    Select_Tab(tab_uninstall, tab_plugins);
    Show_Only({IDC_AM_TITLE_PROGRAMS, IDC_AM_TEXT_PROGRAMS, IDC_AM_LOADING, IDC_AM_REPORT});
    if (!force && !rows_in_old_language && report.GetRecords()->GetCount() > 0 && !reading) {
        Show_Only({IDC_AM_TITLE_PROGRAMS, IDC_AM_TEXT_PROGRAMS, IDC_AM_REPORT, IDC_AM_SHOW_UPDATES,
                   IDC_AM_SHOW_UPDATES_LABEL});
        Repaint();
        return;
    }
    // a reading still on its way fills the report itself
    if (reading || (reader && reader->Is_Running())) {
        Repaint();
        return;
    }
    // the report's rows point at the list's entries, which the reading frees
    report.ResetContent();
    report.Populate();
    uninstalled = nullptr;
    reading = reader->Start();
    Repaint();
}

LRESULT CDialog_App_Manager::On_Programs_Read(WPARAM, LPARAM lparam)
{
    std::unique_ptr<Program_Rows> rows = Program_List_Reader::Take(lparam);
    reading = false;
    if (rows)
        Fill_Report(*rows);
    if (view_mode == VIEW_PROGRAMS) {
        report.Populate();
        Show_Only({IDC_AM_TITLE_PROGRAMS, IDC_AM_TEXT_PROGRAMS, IDC_AM_REPORT, IDC_AM_SHOW_UPDATES,
                   IDC_AM_SHOW_UPDATES_LABEL});
        Repaint();
    }
    return 0;
}

void CDialog_App_Manager::Fit_Link_Column(const std::wstring &link)
{
    // the link's column is as wide as its caption in this language (German needs more than
    // the English width), the name's column gives the room
    CXTPReportColumn *name = report.GetColumn(1), *links = report.GetColumn(2);
    if (!name || !links || !report.m_hWnd)
        return;
    HDC dc = ::GetDC(report.m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    RECT needed = {0, 0, 0, 0};
    ::DrawTextW(dc, link.c_str(), -1, &needed, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(report.m_hWnd, dc);
    const int total = name->GetWidth() + links->GetWidth();
    const int width = std::max(70, static_cast<int>(needed.right) + 12);
    links->SetWidth(width);
    name->SetWidth(total - width);
}

void CDialog_App_Manager::Fill_Report(const Program_Rows &rows)
{
    report.ResetContent();
    rows_in_old_language = false;
    bool show_updates = ::IsDlgButtonChecked(m_hWnd, IDC_AM_SHOW_UPDATES) == BST_CHECKED;
    std::wstring link = Text(TEXT_UNINSTALL_LINK);
    Fit_Link_Column(link);
    for (const Program_Row &row : rows) {
        auto *record = new CXTPReportRecord();
        record->AddItem(new CXTPReportRecordItem());
        record->AddItem(new CXTPReportRecordItemIconText(row.name.c_str(), row.icon));
        record->AddItem(new CXTPReportRecordItemCustomButton(link.c_str(), row.entry));
        if (row.update_or_system && !show_updates)
            record->SetVisible(false);
        // composed here, on the page's thread, in the language shown now
        const std::wstring details = App_Manager_Texts::Program_Details(*row.entry, language);
        if (!details.empty()) {
            auto *child = new CXTPReportRecord();
            child->AddItem(new CXTPReportRecordItemText(L""));
            child->AddItem(new CXTPReportRecordItemText(details.c_str()));
            record->GetChilds()->Add(child);
        }
        report.AddRecord(record);
    }
}

void CDialog_App_Manager::On_Show_Updates()
{
    bool shown = ::IsDlgButtonChecked(m_hWnd, IDC_AM_SHOW_UPDATES) == BST_CHECKED;
    CXTPReportRecords *records = report.GetRecords();
    for (int i = 0; i < records->GetCount(); ++i) {
        CXTPReportRecord *record = records->GetAt(i);
        auto *button = dynamic_cast<CXTPReportRecordItemCustomButton *>(record->GetItem(2));
        if (button && button->Get_Target() && button->Get_Target()->update_or_system)
            record->SetVisible(shown);
    }
    report.Populate();
}

void CDialog_App_Manager::On_Uninstall_Done(WPARAM entry, LPARAM result)
{
    if (result != 0 || !entry)
        return;
    CXTPReportRecords *records = report.GetRecords();
    for (int i = 0; i < records->GetCount(); ++i) {
        auto *button = dynamic_cast<CXTPReportRecordItemCustomButton *>(records->GetAt(i)->GetItem(2));
        if (button && button->Get_Target() == reinterpret_cast<AUninstall_Entry *>(entry)) {
            uninstalled = button->Get_Target();
            Show_Leftovers_Prompt();
            return;
        }
    }
}

// ---- leftovers flow

void CDialog_App_Manager::Show_Leftovers_Prompt()
{
    view_mode = VIEW_LEFTOVERS_PROMPT;
    Show_Only({IDC_AM_TITLE_PROGRAMS, IDC_AM_NEXT, IDC_AM_WARNING, IDC_AM_NOTE, IDC_AM_PICTURE_PROMPT});
    Repaint();
}

void CDialog_App_Manager::On_Next()
{
    if (view_mode != VIEW_LEFTOVERS_PROMPT)
        return;
    leftovers_list.DeleteAllItems();
    if (!uninstalled) {
        Show_Uninstalled();
        return;
    }
    view_mode = VIEW_LEFTOVERS_SEARCH;
    Set_Progress_Bar(0);
    Show_Only({IDC_AM_TITLE_PROGRAMS, IDC_AM_WARNING, IDC_AM_NOTE, IDC_AM_PICTURE_PROMPT, IDC_AM_LEFTOVERS_CANCEL,
               IDC_AM_SCANNING, IDC_AM_PROGRESS});
    Repaint();
    if (!leftovers->Start_Search(*uninstalled))
        Show_Loading(true);
}

LRESULT CDialog_App_Manager::On_Leftovers_Progress(WPARAM percent, LPARAM)
{
    if (view_mode == VIEW_LEFTOVERS_SEARCH || view_mode == VIEW_LEFTOVERS_REMOVAL)
        Set_Progress_Bar(static_cast<int>(percent));
    return 0;
}

LRESULT CDialog_App_Manager::On_Leftovers_Found(WPARAM, LPARAM)
{
    if (view_mode != VIEW_LEFTOVERS_SEARCH)
        return 0;
    const std::vector<std::wstring> &keys = leftovers->Get_Keys();
    const std::vector<std::wstring> &files = leftovers->Get_Files();
    if (keys.empty() && files.empty()) {
        Show_Uninstalled();
        return 0;
    }
    view_mode = VIEW_LEFTOVERS_FOUND;
    leftovers_list.DeleteAllItems();
    // nothing is removed that the user has not ticked
    int row = 0;
    for (int kind = 0; kind < 2; ++kind)
        for (const std::wstring &text : kind == 0 ? keys : files) {
            int index = leftovers_list.InsertItem(row, text.c_str());
            leftovers_list.SetItemData(index, static_cast<DWORD_PTR>(row++));
            leftovers_list.SetCheck(index, false);
        }
    Show_Only({IDC_AM_TITLE_PROGRAMS, IDC_AM_LEFTOVERS_LIST, IDC_AM_REMOVE, IDC_AM_TO_REMOVE});
    ::PostMessageW(m_hWnd, WM_APP_LIST_LOADED, 0, 0);
    return 0;
}

LRESULT CDialog_App_Manager::On_List_Loaded(WPARAM, LPARAM)
{
    Repaint();
    return 0;
}

void CDialog_App_Manager::On_Remove_Leftovers()
{
    if (view_mode != VIEW_LEFTOVERS_FOUND)
        return;
    // each row is the found entry at its place (keys, then files), whatever the list shows
    std::vector<size_t> ticked;
    for (int i = 0; i < leftovers_list.GetItemCount(); ++i)
        if (leftovers_list.GetCheck(i))
            ticked.push_back(static_cast<size_t>(leftovers_list.GetItemData(i)));
    view_mode = VIEW_LEFTOVERS_REMOVAL;
    Set_Progress_Bar(0);
    Show_Only({IDC_AM_TITLE_PROGRAMS, IDC_AM_LEFTOVERS_CANCEL, IDC_AM_CLEANING, IDC_AM_PROGRESS});
    Repaint();
    if (!leftovers->Start_Removal(ticked))
        Show_Loading(true);
}

LRESULT CDialog_App_Manager::On_Leftovers_Removed(WPARAM, LPARAM)
{
    std::vector<std::wstring> failed = leftovers->Take_Failed();
    Set_Progress_Bar(100);
    if (failed.empty()) {
        // a "Cancel" pressed meanwhile already went back to the programs
        if (view_mode == VIEW_LEFTOVERS_REMOVAL)
            Show_Uninstalled();
        return 0;
    }
    Show_Box(App_Manager_Texts::Failed_List_Text(failed, leftovers->Get_Unticked(), language), MB_ICONWARNING | MB_OK);
    Show_Loading(true);
    return 0;
}

void CDialog_App_Manager::Show_Uninstalled()
{
    view_mode = VIEW_UNINSTALLED;
    ::SetDlgItemTextW(m_hWnd, IDC_AM_DONE_TEXT, Text(TEXT_UNINSTALLED).c_str());
    ::SetDlgItemTextW(m_hWnd, IDC_AM_DONE_TITLE, Text(TEXT_CONGRATULATIONS).c_str());
    Show_Only({IDC_AM_TITLE_PROGRAMS, IDC_AM_DONE_TEXT, IDC_AM_DONE_TITLE, IDC_AM_PICTURE_DONE});
    Place_Done_Title();
    Repaint();
}

void CDialog_App_Manager::Place_Done_Title()
{
    // the tick stands just before its title, the two centred over the text under them
    CLabel &title = leftovers_labels[2];
    CWnd *tick = GetDlgItem(IDC_AM_PICTURE_DONE), *below = GetDlgItem(IDC_AM_DONE_TEXT);
    if (!tick || !below || !title.m_hWnd)
        return;
    CFont font;
    font.CreateFontIndirect(&title.Get_Log_Font());
    const CString text = title.GetWindowText();
    RECT needed = {0, 0, 0, 0};
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, font.m_hObject);
    ::DrawTextW(dc, text, text.GetLength(), &needed, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    CRect tick_place, below_place, title_place;
    for (auto one : {std::make_pair(tick, &tick_place), std::make_pair(below, &below_place),
                     std::make_pair(static_cast<CWnd *>(&title), &title_place)}) {
        one.first->GetWindowRect(one.second);
        ScreenToClient(one.second);
    }
    const int gap = 8, width = static_cast<int>(needed.right) + 6;
    const int left = below_place.CenterPoint().x - (tick_place.Width() + gap + width) / 2;
    tick->SetWindowPos(nullptr, left, tick_place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    title.SetWindowPos(nullptr, left + tick_place.Width() + gap, title_place.top, width, title_place.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDialog_App_Manager::On_Cancel_Leftovers()
{
    // a removal goes on to its end; only a search stops
    Show_Loading(true);
}

void CDialog_App_Manager::Set_Progress_Bar(int percent)
{
    progress.SetPos(percent);
}

void CDialog_App_Manager::Set_Progress(int percent)
{
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_AM_PLUGIN_CANCEL), SW_SHOWNA);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_AM_PROGRESS), SW_SHOWNA);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_AM_PLUGIN_UNINSTALL), SW_HIDE);
    Set_Progress_Bar(percent);
}

// ---- add-on view

void CDialog_App_Manager::Show_Plugins()
{
    if (leftovers)
        leftovers->Cancel();
    plugin_list.ShowWindow(SW_HIDE);
    plugin_list.DeleteAllItems();
    shown_plugins.clear();
    if (engine) {
        AList<APluginDescr *> &plugins = engine->Get_Plugins();
        for (int i = 0; i < plugins.count; ++i) {
            // a menu extension's name is its menu text, shown as its menu shows it
            const APluginDescr &plugin = *plugins.items[i];
            const std::wstring name = plugin.Get_Kind() == APluginDescr::KIND_MENU_EXTENSION
                                          ? App_Manager_Texts::Menu_Text_Shown(plugin.Get_Name().c_str())
                                          : std::wstring(plugin.Get_Name().c_str());
            int row = plugin_list.InsertItem(i, name.c_str());
            // the row stands for the stored entry at its place, never for its drawn text
            plugin_list.SetItemData(row, static_cast<DWORD_PTR>(shown_plugins.size()));
            shown_plugins.push_back(plugin);
            Set_Row_Tick(row, false);
            plugin_list.SetItemText(row, 1, plugins.items[i]->Get_Type().c_str());
        }
    }
    view_mode = VIEW_PLUGINS;
    Select_Tab(tab_plugins, tab_uninstall);
    Show_Only({IDC_AM_PLUGIN_LIST, IDC_AM_PLUGIN_UNINSTALL, IDC_AM_TITLE_PLUGINS, IDC_AM_TEXT_PLUGINS});
    Repaint();
}

void CDialog_App_Manager::Set_Row_Tick(int row, bool ticked)
{
    plugin_list.SetCheck(row, ticked);
    plugin_list.SetItem(row, 0, LVIF_IMAGE, nullptr, ticked ? IMAGE_TICKED : IMAGE_EMPTY, 0, 0, 0);
}

void CDialog_App_Manager::Toggle_Plugin_Row(int row)
{
    if (row < 0 || row >= plugin_list.GetItemCount())
        return;
    bool ticked = !plugin_list.GetCheck(row);
    Set_Row_Tick(row, ticked);
    if (view_mode == VIEW_STARTUP)
        Switch_Startup_Entry(row, ticked);
}

void CDialog_App_Manager::Select_Tab(CTabButtonEx &selected, CTabButtonEx &other)
{
    if (selected.m_hWnd)
        selected.Select();
    if (other.m_hWnd)
        other.Deselect();
}

// ---- startup view

void CDialog_App_Manager::Show_Startup()
{
    if (leftovers)
        leftovers->Cancel();
    plugin_list.ShowWindow(SW_HIDE);
    // the rows point at the entries, which the reading frees
    plugin_list.DeleteAllItems();
    const std::vector<AStartup_List::Entry> &entries = startup.Read();
    for (size_t i = 0; i < entries.size(); ++i) {
        const AKey_Descr &record = *entries[i].record;
        int row = plugin_list.InsertItem(static_cast<int>(i), record.name.c_str());
        plugin_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(entries[i].record.get()));
        Set_Row_Tick(row, entries[i].on);
        plugin_list.SetItemText(row, 1,
                                record.Descr_Type == DESCR_TYPE_FILE ? record.key_path.c_str() : record.value_data.c_str());
    }
    view_mode = VIEW_STARTUP;
    // no tab stands for this view
    tab_uninstall.Deselect();
    tab_plugins.Deselect();
    Show_Only({IDC_AM_PLUGIN_LIST, IDC_AM_STARTUP_CAPTION});
    Repaint();
}

void CDialog_App_Manager::Switch_Startup_Entry(int row, bool on)
{
    auto *record = reinterpret_cast<AKey_Descr *>(plugin_list.GetItemData(row));
    if (!record)
        return;
    bool switched = false;
    if (record->Descr_Type == DESCR_TYPE_FILE)
        switched = engine && engine->Set_Startup_Folder_Item(*static_cast<AKey_Descr_File *>(record), on);
    else
        switched = AStartup_List::Set_Run_Item(*record, on);
    // the tick shows what the system does: an entry that could not be switched keeps its state
    if (!switched)
        Set_Row_Tick(row, !on);
}

void CDialog_App_Manager::On_List_Click(NMHDR *header, LRESULT *result)
{
    auto *activate = reinterpret_cast<NMITEMACTIVATE *>(header);
    LVHITTESTINFO hit{};
    hit.pt = activate->ptAction;
    int row = static_cast<int>(plugin_list.SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (row >= 0 && (hit.flags & LVHT_ONITEM))
        Toggle_Plugin_Row(row);
    *result = 0;
}

void CDialog_App_Manager::On_Plugin_Uninstall()
{
    if (view_mode == VIEW_PLUGINS)
        Remove_Ticked_Plugins();
}

void CDialog_App_Manager::Remove_Ticked_Plugins()
{
    ticked_rows.clear();
    for (int i = 0; i < plugin_list.GetItemCount(); ++i)
        if (plugin_list.GetCheck(i))
            ticked_rows.push_back(static_cast<int>(plugin_list.GetItemData(i)));
    if (ticked_rows.empty()) {
        Show_Box(Text(TEXT_SELECT_ONE), MB_OK);
        return;
    }
    if (!engine || !plugin_remover)
        return;
    view_mode = VIEW_PLUGIN_REMOVAL;
    Set_Progress_Bar(0);
    Show_Only({IDC_AM_PLUGIN_LIST, IDC_AM_PLUGIN_CANCEL, IDC_AM_PROGRESS, IDC_AM_TITLE_PLUGINS,
               IDC_AM_TEXT_PLUGINS});
    // a list that no longer matches the engine's add-ons is shown afresh, nothing removed
    const auto started = plugin_remover->Start(ticked_rows, shown_plugins);
    if (started == Plugin_Remover<AsCore>::STARTED)
        return;
    Show_Plugins();
    if (started == Plugin_Remover<AsCore>::LIST_CHANGED)
        Show_Box(Text(TEXT_ADDONS_CHANGED), MB_OK | MB_ICONINFORMATION);
}

void CDialog_App_Manager::On_Plugin_Cancel()
{
    if (view_mode != VIEW_PLUGIN_REMOVAL || !plugin_remover)
        return;
    plugin_remover->Cancel();
    plugin_remover->Wait_Pumping(INFINITE);
    Show_Plugins();
}

LRESULT CDialog_App_Manager::On_List_Refresh(WPARAM, LPARAM)
{
    if (view_mode == VIEW_PLUGIN_REMOVAL || view_mode == VIEW_PLUGINS)
        Show_Plugins();
    return 0;
}

LRESULT CDialog_App_Manager::On_Plugin_Progress(WPARAM percent, LPARAM)
{
    Set_Progress(static_cast<int>(percent));
    return 0;
}

void CDialog_App_Manager::OnDestroy()
{
    if (plugin_remover)
        plugin_remover->Wait_Pumping(INFINITE);
    leftovers.reset();
    if (reader)
        reader->Stop_And_Wait(INFINITE);
    report.ResetContent();
    if (programs)
        programs->Clear();
    CDialog::OnDestroy();
}

// ---- tweaks

void CDialog_App_Manager::Set_Tweak_Boxes_Shown(bool shown)
{
    for (const App_Manager_Texts::Tweak_Box &box : App_Manager_Texts::TWEAK_BOXES)
        ::ShowWindow(::GetDlgItem(m_hWnd, box.control_id), shown ? SW_SHOWNA : SW_HIDE);
}

bool CDialog_App_Manager::Is_Marked(int group) const
{
    return (optimized_groups & group) != 0;
}

void CDialog_App_Manager::Draw_Tweak_Captions()
{
    for (const App_Manager_Texts::Tweak_Box &box : App_Manager_Texts::TWEAK_BOXES) {
        const std::wstring plain = Text(box.control_id);
        const std::wstring caption =
            Is_Marked(box.group) ? App_Manager_Texts::Optimized_Caption(plain, Text(TEXT_OPTIMIZED)) : plain;
        ::SetDlgItemTextW(m_hWnd, box.control_id, caption.c_str());
    }
}

void CDialog_App_Manager::Show_Tweaks()
{
    Show_Only({});
    view_mode = VIEW_NOT_SHOWN;
    Set_Tweak_Boxes_Shown(true);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_AM_OPTIMIZE), SW_SHOWNA);
    if (optimized_groups)
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_AM_RESTORE), SW_SHOWNA);
    Repaint();
}

void CDialog_App_Manager::On_Optimize()
{
    int groups = 0;
    std::vector<std::wstring> marked;
    for (const App_Manager_Texts::Tweak_Box &box : App_Manager_Texts::TWEAK_BOXES) {
        if (::IsDlgButtonChecked(m_hWnd, box.control_id) != BST_CHECKED)
            continue;
        groups |= box.group;
        if (Is_Marked(box.group))
            marked.push_back(Text(box.control_id));
    }
    if (!groups) {
        Show_Box(Text(TEXT_SELECT_OPTION), MB_OK);
        return;
    }
    if (!marked.empty() &&
        Show_Box(App_Manager_Texts::Optimize_Question(marked, Text(TEXT_ALREADY_OPTIMIZED)),
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    progress.ShowWindow(SW_SHOWNA);
    for (int i = 0; i <= 25; ++i)
        Set_Progress_Bar(i * 4);
    if (!tweaks)
        tweaks = std::make_unique<SystemTweaks>();
    // an undo file that cannot be written leaves everything as it was: nothing is marked
    int not_applied = 0;
    if (!tweaks->ApplySystemTweaks(groups, &not_applied)) {
        progress.ShowWindow(SW_HIDE);
        Show_Box(Text(TEXT_UNDO_NOT_RECORDED), MB_OK | MB_ICONWARNING);
        return;
    }
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_AM_RESTORE), SW_SHOWNA);
    // a group Windows let change only in part is marked as well: what did change can be undone
    optimized_groups |= groups;
    Draw_Tweak_Captions();
    std::vector<std::wstring> refused;
    for (const App_Manager_Texts::Tweak_Box &box : App_Manager_Texts::TWEAK_BOXES)
        if (groups & not_applied & box.group)
            refused.push_back(Text(box.control_id));
    if (!refused.empty())
        Show_Box(App_Manager_Texts::Names_Text(refused, Text(TEXT_NOT_APPLIED)),
                 MB_OK | MB_ICONWARNING);
    if (Show_Box(Text(TEXT_RESTART), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (Restart_Request::Restart_Computer(restarter) == Restart_Request::NO_PRIVILEGE)
        Show_Box(Text(1841), MB_OK);
}

void CDialog_App_Manager::On_Restore()
{
    int restore = 0, still_optimized = 0, not_restored = 0;
    std::vector<std::wstring> unmarked;
    for (const App_Manager_Texts::Tweak_Box &box : App_Manager_Texts::TWEAK_BOXES) {
        bool marked = Is_Marked(box.group);
        if (::IsDlgButtonChecked(m_hWnd, box.control_id) == BST_CHECKED) {
            restore |= box.group;
            if (!marked)
                unmarked.push_back(Text(box.control_id));
        } else if (marked) {
            still_optimized |= box.group;
        }
    }
    if (restore) {
        if (!unmarked.empty() &&
            Show_Box(App_Manager_Texts::Restore_Question(unmarked, Text(TEXT_NEVER_OPTIMIZED), language),
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        progress.ShowWindow(SW_SHOWNA);
        for (int i = 0; i <= 25; ++i)
            Set_Progress_Bar(i * 4);
        if (!tweaks)
            tweaks = std::make_unique<SystemTweaks>();
        // without a whole record nothing went back: the groups stay marked, and the user learns it
        if (!tweaks->RestoreSystemTweaks(restore, still_optimized, &not_restored)) {
            progress.ShowWindow(SW_HIDE);
            Show_Box(Text(TEXT_UNDO_NOT_FOUND), MB_OK | MB_ICONWARNING);
            return;
        }
        // a group whose values were not all put back stays optimized, and the user learns which
        optimized_groups = still_optimized | (restore & not_restored);
        Draw_Tweak_Captions();
        std::vector<std::wstring> kept;
        for (const App_Manager_Texts::Tweak_Box &box : App_Manager_Texts::TWEAK_BOXES)
            if (restore & not_restored & box.group)
                kept.push_back(Text(box.control_id));
        if (!kept.empty())
            Show_Box(App_Manager_Texts::Names_Text(kept, Text(TEXT_NOT_RESTORED)),
                     MB_OK | MB_ICONWARNING);
    } else {
        Show_Box(Text(TEXT_SELECT_OPTION), MB_OK);
    }
    if (!optimized_groups)
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_AM_RESTORE), SW_HIDE);
}
