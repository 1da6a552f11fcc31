// The settings page itself: its controls, their places, fonts and texts in each language,
// and which of them a view shows; the general options, the ignore list, the schedule and
// the painting live in files of their own.

#include "CDialogSettings.h"

#include "CDialogSettings_Shared.h"

#include <commctrl.h>
#include <iterator>
#include "AsFonts_Manager.h"
#include "Control_Place.h"
#include "CWinApp.h"
#include "StartupFunctions.h"
#include "ProgramVersion.h"
#include "resource.h"
#include "CMessageBox.h"
#include "Text_Ids.h"

namespace {
// a placeholder host, as the shell's other links, until the real one is known
const wchar_t WEB_SITE[] = L"https://www.quillmark.example/hivekeeper/";
// TEXT_NONE is the first of four consecutive text ids: Set_Language fills the schedule combo from
// TEXT_NONE to TEXT_NONE + 3, so the four must stay together and in order.
const int TEXT_VERSION = Text_Id::Version_99, TEXT_KEY_PATH = Text_Id::Key_Path_181, TEXT_VALUE = Text_Id::Value_182, TEXT_NONE = Text_Id::None_183;
const int TEXT_LINK_NOT_OPENED = Text_Id::The_Page_Could_Not_Be;
const COLORREF PAGE_BRUSH = 0xFDFCFA;

// The same four must open FITTED_IDS in the same number, because Fit_Choices tells a choice from
// the maker's text by its index alone.
const int CHOICE_IDS[4] = {1277, 1278, 1279, 1280};
// the choices, then the maker's text under the about box's product lines
const int FITTED_IDS[5] = {1277, 1278, 1279, 1280, IDC_SET_MAKER};
// Show_General shows this set as a whole, and Show_Ignore_List and Hide_Views hide it. A control
// added to the general view but not to this list would stay visible on the other views.
const int GENERAL_IDS[] = {IDC_SET_PRODUCT_NAME,     IDC_SET_VERSION,       IDC_SET_WEB_LINK,
                           IDC_SET_MAKER,            IDC_SET_AUTORUN,       IDC_SET_AUTO_UPDATE,
                           IDC_SET_LANGUAGE_LABEL,   IDC_SET_LANGUAGE,      IDC_SET_CLOSE_EXIT,
                           IDC_SET_CLOSE_TRAY,       IDC_SET_MINIMIZE_TRAY, IDC_SET_MINIMIZE_TASKBAR,
                           IDC_SET_CLOSE_HEADING,    IDC_SET_MINIMIZE_HEADING, IDC_SET_AUTORUN_LABEL,
                           IDC_SET_AUTO_UPDATE_LABEL, IDC_SET_GENERAL_HEADING};
// The full set, hidden when the general view or the ignore list comes up. Hide_Views uses the
// shorter list below, since it prepares the schedule view itself.
const int SCHEDULE_IDS[] = {IDC_SET_SCHEDULE_HEADING, IDC_SET_SCHEDULE_INTRO, IDC_SET_SCHEDULE_LABEL,
                            IDC_SET_SCHEDULE_TYPE,    IDC_SET_START_LABEL,    IDC_SET_START_TIME,
                            IDC_SET_EVERY_LABEL,      IDC_SET_DAY_PICKER,     IDC_SET_DAY_LABEL,
                            IDC_SET_DESCRIPTION};
// the schedule's controls that Hide_Views hides (677, 680 and 300 it shows)
const int SCHEDULE_DETAIL_IDS[] = {IDC_SET_START_LABEL, IDC_SET_START_TIME, IDC_SET_EVERY_LABEL,
                                   IDC_SET_DAY_PICKER,  IDC_SET_DAY_LABEL,  IDC_SET_DESCRIPTION};

// the texts the language sets, each on the control of its own id
const int PAGE_TEXTS[] = {656, 345, 300, 677, 683, 692, 699, 702, 704, 706, 709, 713, 716, 718, 720,
                          722, 724, 726, 728, 731, 733, 736, 738, 740, 742, 744, 746, 1346, 1347, 759,
                          760, 474, 480, 465, 1277, 1278, 1279, 1280, 1281, 1283, 1374, 1377, 1378};

const Control_Place PLACES[] = {
    {756, 2, 3, 147, 68},     {339, 2, 70, 147, 68},    {386, 2, 137, 147, 68},   {652, 170, 77, 515, 206},
    {680, 321, 107, 117, 24}, {689, 584, 108, 79, 22},  {696, 217, 154, 40, 22},  {345, 425, 297, 262, 29},
    {761, 249, 94, 92, 24},   {465, 323, 238, 195, 16}, {656, 173, 54, 497, 15},  {300, 171, 46, 505, 58},
    {1374, 168, 18, 389, 18}, {1377, 168, 18, 362, 18}, {1378, 168, 18, 389, 18}, {720, 176, 265, 473, 49},
    {677, 171, 112, 156, 20}, {683, 440, 112, 137, 20}, {692, 170, 156, 46, 20},  {699, 260, 156, 200, 20},
    {474, 323, 206, 255, 16}, {477, 323, 222, 270, 16}, {480, 323, 257, 355, 60}, {760, 174, 98, 84, 18},
    {757, 174, 54, 14, 13},   {758, 174, 75, 14, 13},   {759, 188, 128, 485, 24}, {1281, 174, 130, 256, 16},
    {1283, 435, 130, 265, 16}, {1277, 174, 151, 258, 16}, {1278, 174, 167, 258, 18}, {1280, 435, 151, 251, 16},
    {1279, 435, 167, 251, 18}, {702, 173, 154, 115, 16}, {704, 173, 176, 115, 16}, {706, 293, 154, 115, 16},
    {709, 293, 176, 115, 16}, {713, 413, 154, 115, 16}, {716, 413, 176, 115, 16}, {718, 533, 176, 115, 16},
    {722, 188, 257, 115, 16}, {724, 188, 278, 115, 16}, {726, 188, 297, 115, 16}, {728, 308, 257, 115, 16},
    {731, 308, 278, 115, 16}, {733, 308, 297, 115, 16}, {736, 428, 257, 115, 16}, {738, 428, 278, 115, 16},
    {740, 428, 297, 115, 16}, {742, 548, 257, 115, 16}, {744, 548, 278, 115, 16}, {746, 548, 297, 115, 16}};

// The tab images and start-time format of a language: for 339, 386 and 756 in turn the
// normal, pressed, hover and selected PNGs.
struct Language_Look {
    // Set_Language passes the four to SetImages in this order. In each row of LOOKS the pressed
    // and the selected image are the same.
    UINT ignored[4], schedule[4], general[4];
    // The quoted letter is printed as it stands: HH'h'mm shows five past two in the afternoon as
    // 14h05.
    const wchar_t *time_format;
};
// Indexed by the language id less 1, so the rows must keep the order of the ids 1 to 4.
const Language_Look LOOKS[4] = {
    {{681, 684, 678, 684}, {690, 666, 687, 666}, {672, 675, 669, 675}, L"HH'h'mm"},
    {{1463, 1464, 1462, 1464}, {1466, 1458, 1465, 1458}, {1460, 1461, 1459, 1461}, L"HH'h'mm"},
    {{1601, 1602, 1600, 1602}, {1604, 1596, 1603, 1596}, {1598, 1599, 1597, 1599}, L"HH's'mm"},
    {{1500, 1501, 1502, 1501}, {1503, 1504, 1505, 1504}, {1506, 1507, 1508, 1507}, L"HH'o'mm"}};
}

// The ON_CONTROL_RANGE entries take every id between their two ends. The close and minimize
// choices, the days and the months must therefore each have consecutive ids with no foreign
// control among them.
BEGIN_MESSAGE_MAP(CDialogSettings, CDialog)
    ON_BN_CLICKED(IDC_SET_TAB_GENERAL, On_Tab_General)
    ON_BN_CLICKED(IDC_SET_TAB_IGNORED, On_Tab_Ignored)
    ON_BN_CLICKED(IDC_SET_TAB_SCHEDULE, On_Tab_Schedule)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SET_CLOSE_EXIT, IDC_SET_MINIMIZE_TASKBAR, On_Close_Mode)
    ON_BN_CLICKED(IDC_SET_AUTORUN, On_Autorun)
    ON_BN_CLICKED(IDC_SET_AUTO_UPDATE, On_Auto_Update)
    ON_BN_CLICKED(IDC_SET_PROMPT_UPDATE, On_Prompt_Update)
    ON_CONTROL(STN_CLICKED, IDC_SET_AUTORUN_LABEL, On_Autorun_Label)
    ON_CONTROL(STN_CLICKED, IDC_SET_AUTO_UPDATE_LABEL, On_Auto_Update_Label)
    ON_CONTROL(CBN_SELCHANGE, IDC_SET_LANGUAGE, On_Language)
    ON_NOTIFY(NM_CLICK, IDC_SET_IGNORED_LIST, On_List_Click)
    ON_BN_CLICKED(IDC_SET_REMOVE, On_Remove)
    ON_CONTROL(CBN_SELCHANGE, IDC_SET_SCHEDULE_TYPE, On_Schedule_Type)
    ON_NOTIFY(DTN_DATETIMECHANGE, IDC_SET_START_TIME, On_Start_Time)
    ON_NOTIFY(DTN_DATETIMECHANGE, IDC_SET_DAY_PICKER, On_Day_Of_Month)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SET_MONDAY, IDC_SET_SUNDAY, On_Day_Box)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SET_JANUARY, IDC_SET_DECEMBER, On_Month_Box)
    ON_MESSAGE(WM_SCHEDULE_NOT_HIGHEST, On_Schedule_Not_Highest)
END_MESSAGE_MAP()

CDialogSettings::CDialogSettings(AsLanguage_Manager *language, AsCore *engine, CWnd *parent)
    : CDialog(IDD_SETTINGS, parent), language(language), engine(engine),
      task(engine ? &engine->Get_Scheduled_Task() : nullptr),
      worker(apply_lock, [this] { Apply_Schedule_Worker(); })
{
    // The manager now holds a pointer to this page, which the destructor must take back.
    if (language)
        language->Add_Listener(this);
}

// Tears down in a fixed order: first the worker, whose callback uses this object, then the
// listener, then the window, and the brushes last, when no window is left to paint with them.
CDialogSettings::~CDialogSettings()
{
    // OnDestroy finishes the worker as well, but it runs only if there was a window, so the
    // destructor cannot rely on it.
    worker.Finish();
    if (language)
        language->Remove_Listener(this);
    if (m_hWnd)
        DestroyWindow();
    for (HBRUSH &brush : brushes)
        if (brush)
            ::DeleteObject(brush);
}

bool CDialogSettings::Create(CWnd *parent)
{
    return CDialog::Create(IDD_SETTINGS, parent);
}

// Ties the member objects to the dialog's controls. CDialog::OnInitDialog calls this through
// UpdateData, so before that the members have no window to work on.
void CDialogSettings::DoDataExchange(CDataExchange *exchange)
{
    DDX_Control(exchange, IDC_SET_TAB_GENERAL, tab_general);
    DDX_Control(exchange, IDC_SET_TAB_IGNORED, tab_ignored);
    DDX_Control(exchange, IDC_SET_TAB_SCHEDULE, tab_schedule);
    DDX_Control(exchange, IDC_SET_IGNORED_LIST, ignored_list);
    DDX_Control(exchange, IDC_SET_SCHEDULE_TYPE, schedule_combo);
    DDX_Control(exchange, IDC_SET_LANGUAGE, language_combo);
    DDX_Control(exchange, IDC_SET_START_TIME, start_time);
    DDX_Control(exchange, IDC_SET_DAY_PICKER, day_picker);
    DDX_Control(exchange, IDC_SET_REMOVE, remove_button);
    DDX_Control(exchange, IDC_SET_WEB_LINK, web_link);
    DDX_Control(exchange, IDC_SET_IGNORED_CAPTION, ignored_caption);
    DDX_Control(exchange, IDC_SET_SCHEDULE_INTRO, schedule_intro);
    DDX_Control(exchange, IDC_SET_GENERAL_HEADING, general_heading);
    DDX_Control(exchange, IDC_SET_IGNORED_HEADING, ignored_heading);
    DDX_Control(exchange, IDC_SET_SCHEDULE_HEADING, schedule_heading);
    DDX_Control(exchange, IDC_SET_DESCRIPTION, description);
}

// Gives an empty string without a language manager, so the callers can compose texts without a
// null check of their own.
std::wstring CDialogSettings::Text(int id) const
{
    return language ? language->Get_String(id) : std::wstring();
}

// Sets the page up once: controls and their data, then texts, fonts, the general view and the
// places. The fitting of the captions comes last because it depends on all of these.
BOOL CDialogSettings::OnInitDialog()
{
    // Must come first, since it attaches the member controls that the lines below use.
    CDialog::OnInitDialog();
    AsFonts_Manager *fonts = AsFonts_Manager::Get_Instance();

    HMODULE module = AfxGetResourceHandle();
    page_frame.Load(module);
    about.LoadFromResource(IDB_SET_ABOUT, L"PNG", module);
    brushes[0] = ::CreateSolidBrush(PAGE_BRUSH);
    brushes[1] = ::CreateSolidBrush(PAGE_BRUSH);

    // A COLORREF holds blue, green and red from the high byte down: 0xE1D1C1 is red 193, green
    // 209, blue 225, a light blue.
    ignored_list.SetSelectionBkColor(0xE1D1C1);
    ignored_list.SetSelectionTextColor(0x535354);
    CRect list_client;
    ignored_list.GetClientRect(&list_client);
    // The columns take half the client width each, the second 17 less: a width of 490 gives 245
    // and 228. Set_Language sets the same widths again, so a change here has to be made there too.
    ignored_list.InsertColumn(0, Text(TEXT_KEY_PATH).c_str(), LVCFMT_LEFT, list_client.Width() / 2);
    ignored_list.InsertColumn(1, Text(TEXT_VALUE).c_str(), LVCFMT_LEFT, list_client.Width() / 2 - 17);
    if (marks.Create(14, 13, ILC_COLOR24 | ILC_MASK, 2, 0)) {
        HBITMAP bitmap = static_cast<HBITMAP>(
            ::LoadImageW(module, MAKEINTRESOURCEW(IDB_FC_TICK_BOXES), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        if (bitmap) {
            // White becomes the transparent colour. The image list keeps a copy of the picture, so
            // the bitmap can be deleted right after.
            ImageList_AddMasked(marks.m_hImageList, bitmap, RGB(255, 255, 255));
            ::DeleteObject(bitmap);
        }
        ignored_list.SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(marks.m_hImageList));
    }
    // With a mask of 0 the control replaces all its extended styles, so any style wanted has to be
    // named here.
    ignored_list.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                             LVS_EX_FLATSB | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);

    // Only parts of this date show: the start time displays the hour and minute, the day picker
    // the day alone. It opens at 00:00 and at day 1 of January, a month in which all days up to 31
    // exist.
    SYSTEMTIME start = Time_Of(2008, 1, 1, 0, 0);
    // Stays only where Set_Language finds no look for the language; otherwise the format from
    // LOOKS replaces it.
    start_time.SetFormat(L"HH:mm");
    start_time.SetTime(&start);
    day_picker.SetTime(&start);
    day_picker.SetFormat(L"d");

    remove_button.SetXButtonStyle(0x1000);
    remove_button.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(fonts->Button_Font), TRUE);
    // the set's white button text is meant for a dark skinned face; the kit's button
    // paints the system's light one, so its text keeps the system's colour

    bool auto_check = ReadUpdateAutoCheck();
    ::CheckDlgButton(m_hWnd, IDC_SET_AUTO_UPDATE, auto_check ? BST_CHECKED : BST_UNCHECKED);
    if (!auto_check)
        ::CheckDlgButton(m_hWnd, IDC_SET_PROMPT_UPDATE, BST_UNCHECKED);
    Apply_Autorun();
    // Runs before the names are added to the language combo and before the controls get their
    // places, so its own call of Fit_Choices measures the template's sizes; the call at the end of
    // this method settles them.
    if (language)
        Set_Language(language->Get_Current_Language());
    tab_general.SetGroup(&tab_ignored, &tab_schedule, &tab_general);
    tab_ignored.SetGroup(&tab_ignored, &tab_schedule, &tab_general);
    tab_schedule.SetGroup(&tab_ignored, &tab_schedule, &tab_general);

    if (language) {
        std::vector<std::wstring> names;
        language->Get_Language_Names(names);
        for (const std::wstring &name : names)
            language_combo.AddString(name.c_str());
        // The search covers the whole list and takes the first entry that begins with the name, so
        // no language name may be the beginning of one listed before it.
        language_combo.SelectString(-1, language->Get_Language_Name());
    }

    web_link.SetColors(0xAF8903, 0xAF8903, 0xAF8903);
    web_link.SetBackColor(RGB(255, 255, 255));
    web_link.SetURL(WEB_SITE);
    // The link is a member of this page, so the captured pointer stays valid as long as the link
    // can call back.
    web_link.On_Open_Failed([this](const CString &url) {
        Show_Box(AsLanguage_Manager::Filled(Text(TEXT_LINK_NOT_OPENED), {static_cast<const wchar_t *>(url)}),
                 MB_OK | MB_ICONWARNING);
    });
    // A starting font only: Fit_Choices below puts a face fitted to the room in its place.
    for (int id : CHOICE_IDS)
        ::SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(fonts->Choice_Font), TRUE);
    const int control_ids[] = {757, 758, 680, 689, 696, 761, 477, 480, 692, 699};
    for (int id : control_ids)
        ::SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(fonts->Control_Font), TRUE);
    for (int id : DAY_IDS)
        ::SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(fonts->Control_Font), TRUE);
    const int heading_ids[] = {760, 1281, 1283, 474, 677, 683};
    for (int id : heading_ids)
        ::SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(fonts->Heading_Font), TRUE);
    web_link.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(fonts->Link_Font), TRUE);
    for (CLabelEx *caption : {&ignored_caption, &schedule_intro}) {
        caption->SetFontName(fonts->Face_Name.c_str());
        caption->SetFontSize(12);
        caption->SetBold(false);
        caption->ClearLinkCursor();
        caption->DisableHoverNotify();
        caption->SetUnderline(false);
        caption->SetTextColor(TEXT_COLOUR);
    }
    for (CLabel *heading : {&general_heading, &ignored_heading, &schedule_heading}) {
        heading->SetTransparent(TRUE);
        heading->SetFontName(fonts->Title_Style.face.c_str());
        heading->SetFontBold(TRUE);
        heading->SetFontSize(fonts->Title_Style.size);
        heading->SetTextColor(fonts->Title_Style.colour);
    }
    description.SetTransparent(TRUE);
    description.SetFontName(fonts->Face_Name.c_str());
    description.SetFontBold(TRUE);
    description.SetTextColor(TEXT_COLOUR);

    Show_General();
    tab_general.Select();
    tab_ignored.Deselect();
    tab_schedule.Deselect();
    // Must come before Fit_Choices, which measures the client area each control has at that
    // moment.
    Place_Controls();
    Fit_Choices();
    // TRUE leaves it to the dialog manager to set the focus to the first control.
    return TRUE;
}

void CDialogSettings::OnDestroy()
{
    // no apply outlives the page's window
    worker.Finish();
    CDialog::OnDestroy();
}

void CDialogSettings::Place_Controls()
{
    Move_Controls(m_hWnd, PLACES, false);
}

// Sets each caption in its full font, measures the control, and lets the control's slot in
// fitted_faces find a face for the text in that room. It has to run again whenever a text or a
// size changes, as OnInitDialog and Set_Language do.
void CDialogSettings::Fit_Choices()
{
    const AsFonts_Manager *fonts = AsFonts_Manager::Get_Instance();
    for (size_t i = 0; i < std::size(FITTED_IDS); ++i) {
        HWND control = ::GetDlgItem(m_hWnd, FITTED_IDS[i]);
        if (!control)
            continue;
        // Indices 0 to 3 are the choices; index 4 is the maker's text, which gets another font and
        // may wrap.
        bool choice = i < std::size(CHOICE_IDS);
        HFONT font = choice ? fonts->Choice_Font : fonts->Control_Font;
        CRect client;
        ::GetClientRect(control, &client);
        // Holds 511 characters and the terminator. A longer text is cut for the measuring only;
        // the control keeps its own.
        wchar_t text[512] = {};
        ::GetWindowTextW(control, text, static_cast<int>(std::size(text)));
        // the font goes in first so that the old smaller one is no longer in use when it goes
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        HDC dc = ::GetDC(control);
        // A choice must fit on one line in the width Caption_Width allows it, while the maker's
        // text has the whole client width and breaks between words.
        SIZE room = {choice ? Fitted_Face::Caption_Width(client.Width()) : client.Width(), client.Height()};
        // Each control has a slot of its own, so fitting one never touches the font another is
        // drawing with.
        HFONT face = fitted_faces[i].Fit(dc, font, text, room, choice ? DT_SINGLELINE : DT_WORDBREAK);
        ::ReleaseDC(control, dc);
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(face), TRUE);
    }
}

// Puts the page into the given language while it is open: the plain texts, the combo, the column
// heads, the tab images and the time format. Texts composed from several parts come last, as the
// plain ones overwrite them.
void CDialogSettings::Set_Language(int language_id)
{
    // Without a window there is nothing to change yet; OnInitDialog calls this itself once the
    // controls exist.
    if (!m_hWnd || !language)
        return;
    language->Set_Texts(this, language_id, static_cast<int>(std::size(PAGE_TEXTS)), PAGE_TEXTS, true);
    // Emptying the combo loses its selection, so the index is kept and set again. On the first
    // call the combo is empty and the index is -1, which leaves nothing selected.
    int selected = schedule_combo.GetCurSel();
    schedule_combo.ResetContent();
    // The order of the entries is the order of the schedule types, because the selection is set
    // elsewhere straight from Schedule_Type.
    for (int id = TEXT_NONE; id < TEXT_NONE + 4; ++id)
        schedule_combo.AddString(language->Get_String(id, language_id));
    schedule_combo.SetCurSel(selected);

    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    CRect list_client;
    ignored_list.GetClientRect(&list_client);
    std::wstring key_path = language->Get_String(TEXT_KEY_PATH, language_id);
    std::wstring value = language->Get_String(TEXT_VALUE, language_id);
    // The column structure wants a writable buffer, hence the address of the first character. Both
    // strings live until the messages have returned, which SendMessage ensures.
    column.pszText = &key_path[0];
    column.cx = list_client.Width() / 2;
    ignored_list.SendMessage(LVM_SETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    column.pszText = &value[0];
    column.cx = list_client.Width() / 2 - 17;
    ignored_list.SendMessage(LVM_SETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));

    Select_Tab(tab_general);
    // Language 2 takes LOOKS[1], for example. An id outside 1 to 4 still changes the texts but
    // keeps the present images and time format.
    if (language_id >= 1 && language_id <= 4) {
        const Language_Look &look = LOOKS[language_id - 1];
        tab_ignored.SetImages(IDC_SET_TAB_IGNORED, look.ignored[0], look.ignored[1], look.ignored[2], look.ignored[3]);
        tab_schedule.SetImages(IDC_SET_TAB_SCHEDULE, look.schedule[0], look.schedule[1], look.schedule[2],
                               look.schedule[3]);
        tab_general.SetImages(IDC_SET_TAB_GENERAL, look.general[0], look.general[1], look.general[2], look.general[3]);
        start_time.SetFormat(look.time_format);
    }
    // The new captions have other lengths, so the faces fitted to the old ones no longer hold.
    Fit_Choices();
    // the texts set above replaced the composed ones
    if (view == SETTINGS_VIEW_GENERAL) {
        std::wstring version = Text(TEXT_VERSION) + L" " + Get_Product_Version();
        SetDlgItemText(IDC_SET_VERSION, version.c_str());
    }
    if (view == SETTINGS_VIEW_MONTHLY) {
        SetDlgItemText(IDC_SET_EVERY_LABEL, Text(TEXT_DAY).c_str());
        SetDlgItemText(IDC_SET_DAY_LABEL, Text(TEXT_OF_THE_MONTHS).c_str());
    }
    // The comparison needs the daily, weekly and monthly views to be neighbours in the
    // enumeration, with no other view between them.
    if (view >= SETTINGS_VIEW_DAILY && view <= SETTINGS_VIEW_MONTHLY)
        Update_Schedule_Text();
}

// ---- showing and hiding

void CDialogSettings::Show_Id(int id, bool shown)
{
    // An id without a control is passed over. SW_SHOWNA shows the control without activating it.
    if (HWND control = ::GetDlgItem(m_hWnd, id))
        ::ShowWindow(control, shown ? SW_SHOWNA : SW_HIDE);
}

void CDialogSettings::Show_Ids(const int *ids, size_t count, bool shown)
{
    for (size_t i = 0; i < count; ++i)
        Show_Id(ids[i], shown);
}

// The redraw only marks the page and its controls as invalid; the painting follows with the next
// paint messages, so several changes made before it are drawn together.
void CDialogSettings::Repaint_Page()
{
    ReleaseBackGround();
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// Takes the other two back before it selects the given one, so there is never a moment with two
// tabs selected. It changes no view.
void CDialogSettings::Select_Tab(CTabButtonEx &selected)
{
    for (CTabButtonEx *tab : {&tab_general, &tab_ignored, &tab_schedule})
        if (tab != &selected)
            tab->Deselect();
    selected.Select();
}

// Does nothing if the general view is already up, and leaves the tabs alone; Show_General_Tab adds
// the tab. Every control of the other views is hidden here, as any of them may have been showing.
void CDialogSettings::Show_General()
{
    if (view == SETTINGS_VIEW_GENERAL)
        return;
    view = SETTINGS_VIEW_GENERAL;
    Show_Ids(GENERAL_IDS, std::size(GENERAL_IDS), true);
    // This box is not in GENERAL_IDS and stays hidden even on the general view.
    Show_Id(IDC_SET_PROMPT_UPDATE, false);
    Show_Ids(SCHEDULE_IDS, std::size(SCHEDULE_IDS), false);
    // The 7 and the 12 below are the lengths of DAY_IDS and MONTH_IDS and must change with them.
    Show_Ids(DAY_IDS, 7, false);
    Show_Ids(MONTH_IDS, 12, false);
    Show_Ids(IGNORED_IDS, std::size(IGNORED_IDS), false);
    // Composed on each entry, because Set_Language renews this line only while the general view is
    // up; a change of language made on another view is caught up with here.
    std::wstring version = Text(TEXT_VERSION) + L" " + Get_Product_Version();
    SetDlgItemText(IDC_SET_VERSION, version.c_str());
    Repaint_Page();
}

void CDialogSettings::Show_General_Tab()
{
    Show_General();
    Select_Tab(tab_general);
}

// Fills the list afresh each time the view is entered, but not while it is already showing.
void CDialogSettings::Show_Ignore_List()
{
    if (view == SETTINGS_VIEW_IGNORED)
        return;
    view = SETTINGS_VIEW_IGNORED;
    Show_Ids(GENERAL_IDS, std::size(GENERAL_IDS), false);
    Show_Ids(SCHEDULE_IDS, std::size(SCHEDULE_IDS), false);
    Show_Ids(DAY_IDS, 7, false);
    Show_Ids(MONTH_IDS, 12, false);
    // Filled while the list is still hidden, so the rows do not appear one by one.
    Fill_Ignore_List();
    Show_Ids(IGNORED_IDS, std::size(IGNORED_IDS), true);
    Repaint_Page();
}

// Clears the page down to what all schedule types share: the label, the type combo and the
// introduction. It neither shows the schedule heading nor sets the view, so its callers show the
// heading first and then call the method for the type.
void CDialogSettings::Hide_Views()
{
    Show_Ids(GENERAL_IDS, std::size(GENERAL_IDS), false);
    Show_Ids(IGNORED_IDS, std::size(IGNORED_IDS), false);
    Show_Ids(SCHEDULE_DETAIL_IDS, std::size(SCHEDULE_DETAIL_IDS), false);
    Show_Ids(DAY_IDS, 7, false);
    Show_Ids(MONTH_IDS, 12, false);
    const int shown[] = {IDC_SET_SCHEDULE_LABEL, IDC_SET_SCHEDULE_TYPE, IDC_SET_SCHEDULE_INTRO};
    Show_Ids(shown, std::size(shown), true);
}

void CDialogSettings::On_Tab_General()
{
    Show_General_Tab();
}

void CDialogSettings::On_Tab_Ignored()
{
    Show_Ignore_List();
    // Outside Show_Ignore_List, which returns early when its view is up, so the tab is selected in
    // that case too.
    Select_Tab(tab_ignored);
}

// Opens the schedule view at the type Schedule_Type gives. Show_Current_Schedule takes the same
// steps, but hands false to the method that shows the type.
void CDialogSettings::On_Tab_Schedule()
{
    Select_Tab(tab_schedule);
    Show_Id(IDC_SET_SCHEDULE_HEADING, true);
    Hide_Views();
    int type = Schedule_Type();
    Show_Schedule_Type(type);
    // The type is read again, so the combo names the one in force after the view was shown.
    // Setting the selection from code sends no CBN_SELCHANGE, so On_Schedule_Type does not run.
    schedule_combo.SetCurSel(Schedule_Type());
}

// Picks the method for the type itself; any type other than daily, weekly or monthly goes through
// Show_Schedule_Type. As in On_Tab_Schedule, the combo is set last, from a fresh reading.
void CDialogSettings::Show_Current_Schedule()
{
    Show_Id(IDC_SET_SCHEDULE_HEADING, true);
    Hide_Views();
    Select_Tab(tab_schedule);
    int type = Schedule_Type();
    switch (type) {
    case SCHEDULE_DAILY:
        Show_Daily(false);
        break;
    case SCHEDULE_WEEKLY:
        Show_Weekly(false);
        break;
    case SCHEDULE_MONTHLY:
        Show_Schedule(false);
        break;
    default:
        Show_Schedule_Type(type, false);
        break;
    }
    schedule_combo.SetCurSel(Schedule_Type());
}

// ---- the ignore list

int CDialogSettings::Show_Box(const std::wstring &text, UINT type)
{
    return CMessageBox::Show(m_hWnd, language, text.c_str(), type);
}
