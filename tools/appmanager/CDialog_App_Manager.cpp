// The application manager page itself: its controls, their places, styles and texts in each
// language, and which of them a view shows; each view lives in a file of its own.

#include "CDialog_App_Manager.h"

#include <algorithm>
#include <commctrl.h>
#include "App_Manager_Messages.h"
#include "App_Manager_Texts.h"
#include "AsFonts_Manager.h"
#include "CMessageBox.h"
#include "Control_Place.h"
#include "CWinApp.h"
#include "CXTPReportColumn.h"
#include "CXTPReportRecord.h"
#include "resource.h"
#include "Text_Ids.h"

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
const int PAGE_TEXTS[] = {
    IDC_AM_TAB_UNINSTALL,      IDC_AM_TAB_PLUGINS,       IDC_AM_STARTUP_CAPTION,        IDC_AM_PLUGIN_UNINSTALL,
    IDC_AM_PLUGIN_CANCEL,      IDC_AM_SHOW_UPDATES_LABEL, IDC_AM_WARNING,               IDC_AM_NOTE,
    IDC_AM_NEXT,               IDC_AM_SCANNING,          IDC_AM_TO_REMOVE,              IDC_AM_REMOVE,
    IDC_AM_CLEANING,           IDC_AM_LOADING,           IDC_AM_TEXT_PROGRAMS,          IDC_AM_TEXT_PLUGINS,
    IDC_AM_TITLE_PROGRAMS,     IDC_AM_TITLE_PLUGINS,     IDC_AM_TWEAK_GENERAL,          IDC_AM_TWEAK_PROGRAM_CLOSING,
    IDC_AM_TWEAK_PROGRAM_STARTUP, IDC_AM_TWEAK_MEMORY,   IDC_AM_TWEAK_KERNEL,           IDC_AM_TWEAK_SWAP_FILE,
    IDC_AM_TWEAK_FILE_ACCESS,  IDC_AM_TWEAK_NTFS,        IDC_AM_TWEAK_DISK,             IDC_AM_TWEAK_SHUTDOWN,
    IDC_AM_TWEAK_COMPUTER_STARTUP, IDC_AM_RESTORE,       IDC_AM_OPTIMIZE};

// Id, left, top, width and height of the controls the page places itself. Buttons that stand for
// one another share a spot: the add-on "Uninstall" and "Cancel" both lie at 593, 291, so a view
// must show one and hide the other, as Set_Progress does. Restore ends at 455 + 122 = 577, ten
// short of Optimize at 587. The tweak boxes are not in this table.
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
    // Restore beside Optimize, as both show once a group is optimized, and wide enough for its
    // longest caption; the startup caption short enough to leave the list's header in view
    {IDC_AM_RESTORE, 455, 275, 122, 29},        {IDC_AM_STARTUP_CAPTION, 177, 49, 531, 36},
    {IDC_AM_PICTURE_PROMPT, 333, 89, 53, 39},   {IDC_AM_PICTURE_DONE, 338, 130, 44, 39}};

// the label ids, in the order of the page's label members
const int LEFTOVERS_LABELS[] = {IDC_AM_WARNING, IDC_AM_NOTE, IDC_AM_DONE_TITLE, IDC_AM_DONE_TEXT};
// The position here is the index into labels, and the styling code uses bare numbers: 0 to 2 are
// made transparent in Style_Controls, 3 and 5 are the bold titles, 4 and 6 the texts below them.
// Reordering or inserting an id gives the wrong control those styles, and the loop in
// DoDataExchange counts to 7.
const int LABELS[] = {IDC_AM_SHOW_UPDATES_LABEL, IDC_AM_LOADING,      IDC_AM_TO_REMOVE,   IDC_AM_TITLE_PROGRAMS,
                      IDC_AM_TEXT_PROGRAMS,      IDC_AM_TITLE_PLUGINS, IDC_AM_TEXT_PLUGINS};

const int TEXT_NAME = Text_Id::Name, TEXT_PATH = Text_Id::Path, TEXT_KEY_PATH = Text_Id::Key_Path_180;
}

// Buttons and list clicks come from the page's own controls. The WM_APP messages are how the
// workers, which OnInitDialog gives this window's handle, hand their results to the page, so the
// views are changed from its message handlers.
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
    ON_MESSAGE(WM_APP_UNINSTALL_CHOSEN, On_Uninstall_Chosen)
    ON_MESSAGE(WM_PLUGIN_REMOVAL_PROGRESS, On_Plugin_Progress)
END_MESSAGE_MAP()

CDialog_App_Manager::CDialog_App_Manager(AsLanguage_Manager *language, AsCore *engine, CWnd *parent)
    : CDialog(IDD_APP_MANAGER, parent), language(language), engine(engine)
{
    // The page listens before its window exists. A language change arriving that early is ignored
    // by Set_Language, and OnInitDialog later asks for the current language, so nothing is lost.
    if (language)
        language->Add_Listener(this);
    // an uninstaller's refusal is told in the user's language
    AUninstall_Entry::Set_Language(language);
}

CDialog_App_Manager::~CDialog_App_Manager()
{
    // The language of the uninstall entries is set through the class, not through one entry, so it
    // is taken back here and does not outlast the page that supplied it.
    AUninstall_Entry::Set_Language(nullptr);
    if (language)
        language->Remove_Listener(this);
    // Destroyed here and not left to the base class: in this body the overrides and members still
    // exist, so OnDestroy can wait for the workers and empty the lists. Once the body ends the
    // members go first, and the base would find them gone.
    if (m_hWnd)
        DestroyWindow();
}

bool CDialog_App_Manager::Create(CWnd *parent)
{
    // The qualified name is needed, since this one-argument Create hides the base's overloads.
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
    // Bound in the order of LEFTOVERS_LABELS: 0 the warning, 1 the note, 2 the result title, 3 the
    // result text. Style_Controls relies on these indexes.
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
    // Must come first: it attaches the control members to their windows through DoDataExchange,
    // and nearly all that follows calls those members.
    CDialog::OnInitDialog();
    HMODULE module = AfxGetResourceHandle();
    page_frame.Load(module);
    pictures[0].LoadImage(IDB_AM_WARNING_PICTURE);
    pictures[1].LoadImage(IDB_DOWNLOAD_PICTURE);
    labels[4].SetTransparent(true);
    labels[6].SetTransparent(true);
    leftovers_list.InsertColumn(0, Text(TEXT_KEY_PATH).c_str(), LVCFMT_LEFT, 500);
    // This list uses the system's own check boxes, unlike plugin_list, whose ticks are row images
    // set by Set_Row_Tick.
    leftovers_list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    programs = std::make_unique<AUninstall_List>();
    // the uninstallers' owner is the main window: they report there
    uninstaller = std::make_unique<Uninstall_Worker>(GetParent() ? GetParent()->m_hWnd : m_hWnd, language);
    // The reader is given the program list, so the list is made first. Their order in the class
    // matters too: members are destroyed in reverse, so the reader goes before the list it fills.
    reader = std::make_unique<Program_List_Reader>(*programs, m_hWnd);
    leftovers = std::make_unique<Leftovers_Worker>(m_hWnd);
    // Without an engine there is no remover, which is why the code that removes, cancels or waits
    // tests plugin_remover before using it.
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
            // The image list takes a copy of the bitmap, so the handle is deleted straight after.
            // If the bitmap cannot be loaded the list stays without images, and the page still
            // opens.
            ImageList_AddMasked(row_images.m_hImageList, ticks, RGB(255, 255, 255));
            ::DeleteObject(ticks);
        }
        plugin_list.SetImageList(&row_images, LVSIL_SMALL);
    }
    plugin_list.SetExtendedStyle(LVS_EX_FLATSB | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    Style_Controls();
    progress.SetStep(1);
    // The bar counts in percent, so the values handed to Set_Progress_Bar go to SetPos unscaled.
    progress.SetRange32(0, 100);
    progress.SetPos(0);

    // Column 0 is a narrow one for the tree's expand buttons. The captions are blank because the
    // header is hidden below.
    CXTPReportColumn *tree = report.AddColumn(new CXTPReportColumn(0, L"", 18, false));
    tree->SetTreeColumn(true);
    report.AddColumn(new CXTPReportColumn(1, L"", 330, false));
    report.AddColumn(new CXTPReportColumn(2, L"", 70, false));
    report.ShowHeader(false);

    tab_uninstall.SetGroup(&tab_uninstall, &tab_plugins);
    tab_plugins.SetGroup(&tab_uninstall, &tab_plugins);
    // Comes after the columns are inserted, because it renames them and sets their widths. Without
    // a language, number 1 still loads the default tab images. On first creation view_mode is
    // VIEW_NOT_SHOWN and the report is empty, so no view is reloaded from here.
    if (language)
        Set_Language(language->Get_Current_Language());
    else
        Set_Language(1);
    AsFonts_Manager *fonts = AsFonts_Manager::Get_Instance();
    for (int id : {IDC_AM_TITLE_PROGRAMS, IDC_AM_TITLE_PLUGINS}) {
        CLabel &title = labels[id == IDC_AM_TITLE_PROGRAMS ? 3 : 5];
        title.SetTransparent(true).SetFontBold(true).SetFontSize(11).SetTextColor(RGB(80, 80, 80));
    }
    // These buttons are reached by id, as several have no member of their own. FALSE leaves out an
    // immediate redraw, since the page is still being set up.
    for (int id : {IDC_AM_TAB_UNINSTALL, IDC_AM_PLUGIN_CANCEL, IDC_AM_RESTORE, IDC_AM_LEFTOVERS_CANCEL, IDC_AM_NEXT,
                   IDC_AM_REMOVE, IDC_AM_PLUGIN_UNINSTALL})
        ::SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(fonts->Button_Font), FALSE);
    Place_Controls();
    return TRUE;
}

// Needs the control members attached, so OnInitDialog calls it after the base call. Controls with
// a styling class are set through their members; plain ones and the tweak boxes get a font by
// message.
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
    // Index 1 is the note and 3 the result text, which share one look; the result title between
    // them, index 2, is green and set apart below.
    for (CLabel *label : {&leftovers_labels[1], &leftovers_labels[3]})
        label->SetFontBold(true).SetTransparent(true).SetTextColor(RGB(68, 68, 68)).SetFontSize(10);
    leftovers_labels[2].SetFontName(face.c_str()).SetFontSize(11).SetFontBold(true).SetTextColor(RGB(26, 124, 47));
    leftovers_labels[2].SetTransparent(true);
    for (int id : {IDC_AM_OPTIMIZE, IDC_AM_TO_REMOVE})
        ::SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(fonts->Control_Font), FALSE);
    for (const App_Manager_Texts::Tweak_Box &box : App_Manager_Texts::TWEAK_BOXES)
        ::SendDlgItemMessageW(m_hWnd, box.control_id, WM_SETFONT, reinterpret_cast<WPARAM>(fonts->Control_Font), FALSE);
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

// Four images for each tab: normal, pressed, hover, selected. Pressed and selected share one
// picture: language 2 gives 1438, 1433, 1437, 1433 for the uninstall tab. A number other than 2, 3
// or 4 falls to the default set, so an unknown language still has tabs.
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
    // Drawn after the white fill, which would otherwise cover the frame.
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
        // A null brush paints nothing behind the text, so the page's white and frame show through.
        // Being a stock object, it needs no deleting.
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
    // Without a language the text is empty rather than an error, so callers can use the result
    // unchecked and the column headings are simply blank.
    return language ? language->Get_String(id) : std::wstring();
}

void CDialog_App_Manager::Set_Language(int language_number)
{
    if (!m_hWnd)
        return;
    // Done before the test for a language, so the tabs get their images even when there are no
    // texts to set.
    Load_Tab_Images(language_number);
    if (!language)
        return;
    language->Set_Texts(this, language_number, static_cast<int>(sizeof PAGE_TEXTS / sizeof PAGE_TEXTS[0]),
                        PAGE_TEXTS, true);
    // the marks are the page's: what can be undone stays marked in the new language
    Draw_Tweak_Captions();
    // Replaces the widths 50 and 265 given at insertion: 140 + 360 = 500, which fits the list's
    // width of 520. Without a language the first widths stay.
    plugin_list.SetColumnWidth(0, 140);
    plugin_list.SetColumnWidth(1, 360);
    ::SetDlgItemTextW(m_hWnd, IDC_AM_LEFTOVERS_CANCEL, language->Get_String(IDC_AM_PLUGIN_CANCEL, language_number));
    LVCOLUMNW column{};
    // With the text flag alone, the width and alignment of the columns stay as they are.
    column.mask = LVCF_TEXT;
    std::wstring name = language->Get_String(TEXT_NAME, language_number);
    std::wstring path = language->Get_String(TEXT_PATH, language_number);
    std::wstring key_path = language->Get_String(TEXT_KEY_PATH, language_number);
    // pszText is not const, hence the writable local strings instead of c_str(). They must live
    // until SendMessage returns.
    column.pszText = &name[0];
    plugin_list.SendMessage(LVM_SETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    column.pszText = &path[0];
    plugin_list.SendMessage(LVM_SETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
    column.pszText = &key_path[0];
    leftovers_list.SendMessage(LVM_SETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    // a view whose texts came from the old language is shown again from its start
    if (view_mode >= VIEW_PROGRAMS && view_mode <= VIEW_LEFTOVERS_FOUND) {
        // Covers views 1 to 4, from the programs list to the found leftovers. A removal under way
        // (5) and its result (6) are not interrupted; for them the flag below marks the report's
        // rows as outdated.
        Show_Loading(true);
        return;
    }
    // the programs list's links and details are composed again when it is next shown
    rows_in_old_language = report.GetRecords()->GetCount() > 0;
    // The rows are rebuilt from the engine and come back unticked. During an add-on removal (view
    // 8) the list is left alone, as its ticked rows are being worked on.
    if (view_mode == VIEW_PLUGINS)
        Show_Plugins();
}

void CDialog_App_Manager::Show_Only(std::initializer_list<int> ids)
{
    // The tweak boxes, Optimize and Restore are not in VIEW_CONTROLS, so they are hidden
    // separately, and naming them in ids has no effect. A view that wants them must show them
    // after this call.
    Set_Tweak_Boxes_Shown(false);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_AM_OPTIMIZE), SW_HIDE);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_AM_RESTORE), SW_HIDE);
    for (int id : VIEW_CONTROLS) {
        // Of the 26 controls listed, those named in ids are shown and the rest hidden:
        // Show_Startup names 2, so 24 go. SW_SHOWNA shows a control without activating it. A new
        // control that a view shows or hides must be added to VIEW_CONTROLS, or it stays as it
        // was.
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

void CDialog_App_Manager::Select_Tab(CTabButtonEx &selected, CTabButtonEx &other)
{
    // Both tabs are set by hand, so a view opened from code rather than by a click marks the right
    // one. The window tests allow a call before the tabs are attached.
    if (selected.m_hWnd)
        selected.Select();
    if (other.m_hWnd)
        other.Deselect();
}

void CDialog_App_Manager::Set_Progress_Bar(int percent)
{
    progress.SetPos(percent);
}

void CDialog_App_Manager::OnDestroy()
{
    // Waits without cancelling, unlike On_Plugin_Cancel, so an add-on removal already started runs
    // to its end before the page goes.
    if (plugin_remover)
        plugin_remover->Wait_Pumping(INFINITE);
    leftovers.reset();
    // The reader must have stopped before programs is cleared below, or it could still be filling
    // the list while its entries are freed.
    if (reader)
        reader->Stop_And_Wait(INFINITE);
    // The rows stand for entries of programs, so they are dropped before the entries themselves.
    report.ResetContent();
    if (programs)
        programs->Clear();
    // The base comes last, so the steps above still have the window and its controls.
    CDialog::OnDestroy();
}
