// The scan page's controls: which there are, where and how each is made and styled, the
// ones made after the page's first paint, and their texts in the language chosen.
#include "CDialogScanInProcess.h"

#include <vector>

#include "AException.h"
#include "AsFonts_Manager.h"
#include "AsLanguage_Manager.h"
#include "CWinApp.h"
#include "Control_Place.h"
#include "Link_Beside_Text.h"
#include "Scan_Categories.h"
#include "scan_pages_ids.h"
#include "Text_Ids.h"

// When a control comes: the page's template holds it, or the page makes it once it has been
// drawn (or when first needed). No job shows the later ones before a scan ends, so they stay
// out of the start-up.
enum Control_Time { WITH_PAGE, AFTER_PAINT };

// A control the page shows and hides by id. One made later is made hidden, in the table's
// order, of its window class and style. A zero size leaves its place to the language's entry
// of its text (or to its make-up).
struct Scan_Page_Control {
    int id;
    Control_Time when;
    const wchar_t *kind;
    DWORD style;
    Control_Place place;
    bool language_text; // it shows the language's text of its own id, at that entry's place
    // attaches the page's member to the control and styles it
    void (*make_up)(CDialogScanInProcess &page);
};

namespace
{
const DWORD Text_Style = SS_LEFT | WS_GROUP, Link_Style = SS_LEFT | SS_NOTIFY | WS_GROUP,
            Button_Style = BS_PUSHBUTTON | WS_TABSTOP;
const UINT_PTR Later_Controls_Timer = 1;

// the status image of each category index
const int Image_Ids[16] = {IDC_SCAN_IMAGE_CLSID,       IDC_SCAN_IMAGE_FONTS,
                           IDC_SCAN_IMAGE_APP_PATHS,   IDC_SCAN_IMAGE_HELP_FILES,
                           IDC_SCAN_IMAGE_STARTUP,     IDC_SCAN_IMAGE_FILE_EXTS,
                           IDC_SCAN_IMAGE_SHARED_DLLS, IDC_SCAN_IMAGE_FILE_ASSOCIATIONS,
                           IDC_SCAN_IMAGE_APP_EVENTS,  IDC_SCAN_IMAGE_UNINSTALL,
                           IDC_SCAN_IMAGE_INTERFACES,  IDC_SCAN_IMAGE_TYPELIBS,
                           IDC_SCAN_IMAGE_MRU_LISTS,   IDC_SCAN_IMAGE_IE_URL_HISTORY,
                           IDC_SCAN_IMAGE_SERVICES,    IDC_SCAN_IMAGE_START_MENU};
// the Fix button's faces (normal, hover, pressed) by language
struct Faces {
    int language;
    UINT normal, hover, pressed;
};
const Faces Fix_Faces[] = {
    {0, 596, 594, 592}, {1, 596, 594, 592}, {2, 1635, 1634, 1633}, {3, 1638, 1637, 1636}, {4, 1641, 1640, 1639}};

const Scan_Page_Control *Control_Of(const std::vector<Scan_Page_Control> &controls, int id)
{
    for (const Scan_Page_Control &control : controls)
        if (control.id == id)
            return &control;
    return nullptr;
}

// the table's places, as the mover takes them
std::vector<Control_Place> Places_Of(const std::vector<Scan_Page_Control> &controls)
{
    std::vector<Control_Place> placed;
    for (const Scan_Page_Control &control : controls)
        if (control.place.width > 0)
            placed.push_back(control.place);
    return placed;
}

void Style_Grey_Text(CLabelEx &label, bool bold)
{
    label.SetFontSize(12);
    label.ClearLinkCursor();
    label.DisableHoverNotify();
    label.SetTextColor(0x444444);
    label.SetBold(bold);
}

void Style_Title(CLabel &label)
{
    AsFonts_Manager *fonts = AsFonts_Manager::Get_Instance();
    label.SetTransparent(true);
    label.SetFontBold(fonts->Title_Style.bold);
    label.SetFontSize(fonts->Title_Style.size);
    label.SetTextColor(fonts->Title_Style.colour);
}
}

const std::vector<Scan_Page_Control> &CDialogScanInProcess::Page_Controls()
{
    using Page = CDialogScanInProcess;
    static const std::vector<Scan_Page_Control> controls = {
        {IDC_SCAN_QUICK_TITLE, WITH_PAGE, nullptr, 0, {IDC_SCAN_QUICK_TITLE, 20, 8, 218, 23}, false,
         [](Page &page) {
             page.quick_title.SubclassDlgItem(IDC_SCAN_QUICK_TITLE, &page);
             Style_Title(page.quick_title);
         }},
        {IDC_SCAN_TITLE, WITH_PAGE, nullptr, 0, {IDC_SCAN_TITLE, 20, 8, 400, 23}, false,
         [](Page &page) {
             page.title.SubclassDlgItem(IDC_SCAN_TITLE, &page);
             Style_Title(page.title);
         }},
        // made at its own place, over the panel
        {IDC_SCAN_SUMMARY, WITH_PAGE, nullptr, 0, {IDC_SCAN_SUMMARY, 0, 0, 0, 0}, false,
         [](Page &page) {
             page.summary.Create(L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(10, 40, 10 + 466, 40 + 173), &page,
                                 IDC_SCAN_SUMMARY);
         }},
        {IDC_SCAN_SCANNING, WITH_PAGE, nullptr, 0, {IDC_SCAN_SCANNING, 24, 252, 558, 34}, true,
         [](Page &page) {
             page.scanning_text.SubclassDlgItem(IDC_SCAN_SCANNING, &page);
             Style_Scanning_Text(page.scanning_text);
         }},
        {IDC_SCAN_VIEW_DETAILS, WITH_PAGE, nullptr, 0, {IDC_SCAN_VIEW_DETAILS, 560, 215, 120, 20}, true,
         [](Page &page) {
             page.view_details.SubclassDlgItem(IDC_SCAN_VIEW_DETAILS, &page);
             Style_Link(page.view_details);
         }},
        {IDC_SCAN_PROGRESS_BAR, WITH_PAGE, nullptr, 0, {IDC_SCAN_PROGRESS_BAR, 23, 302, 507, 26}, false,
         [](Page &page) {
             page.progress.SubclassDlgItem(IDC_SCAN_PROGRESS_BAR, &page);
             page.progress.SendMessage(PBM_SETSTEP, 1);
             page.progress.SendMessage(PBM_SETRANGE32, 0, 100);
         }},
        {IDC_SCAN_PAUSE, WITH_PAGE, nullptr, 0, {IDC_SCAN_PAUSE, 538, 301, 145, 28}, true,
         [](Page &page) {
             page.pause.SubclassDlgItem(IDC_SCAN_PAUSE, &page);
             Style_Grey_Button(page.pause);
         }},
        {IDC_SCAN_CURRENT_ITEM, WITH_PAGE, nullptr, 0, {IDC_SCAN_CURRENT_ITEM, 26, 286, 540, 16}, false,
         [](Page &page) {
             page.current_item.SubclassDlgItem(IDC_SCAN_CURRENT_ITEM, &page);
             page.current_item.SetFontName(L"Trebuchet MS");
             page.current_item.SetFontSize(9);
             page.current_item.SetSimplePaint(true);
             page.current_item.SetTextColor(0);
         }},
        // the categories with serious problems, clean ones and minor problems, out of as many
        // categories as can have them
        {IDC_SCAN_RED_BAR, WITH_PAGE, nullptr, 0, {IDC_SCAN_RED_BAR, 629, 42, 34, 173}, false,
         [](Page &page) {
             page.red_bar.SubclassDlgItem(IDC_SCAN_RED_BAR, &page);
             page.red_bar.SetMode(0);
             page.red_bar.SetRange(7);
         }},
        {IDC_SCAN_GREEN_BAR, WITH_PAGE, nullptr, 0, {IDC_SCAN_GREEN_BAR, 527, 42, 34, 173}, false,
         [](Page &page) {
             page.green_bar.SubclassDlgItem(IDC_SCAN_GREEN_BAR, &page);
             page.green_bar.SetMode(2);
             page.green_bar.SetRange(16);
         }},
        {IDC_SCAN_AMBER_BAR, WITH_PAGE, nullptr, 0, {IDC_SCAN_AMBER_BAR, 578, 42, 34, 173}, false,
         [](Page &page) {
             page.amber_bar.SubclassDlgItem(IDC_SCAN_AMBER_BAR, &page);
             page.amber_bar.SetMode(1);
             page.amber_bar.SetRange(9);
         }},
        {IDC_SCAN_FIX, AFTER_PAINT, L"Button", Button_Style, {IDC_SCAN_FIX, 510, 255, 166, 50}, false,
         [](Page &page) { page.fix.SubclassDlgItem(IDC_SCAN_FIX, &page); }},
        {IDC_SCAN_REPAIR_PROMPT, AFTER_PAINT, L"Static", Text_Style, {IDC_SCAN_REPAIR_PROMPT, 65, 295, 430, 30}, true,
         [](Page &page) {
             page.repair_prompt.SubclassDlgItem(IDC_SCAN_REPAIR_PROMPT, &page);
             Style_Grey_Text(page.repair_prompt, false);
         }},
        {IDC_SCAN_REPAIR_PROMPT_2, AFTER_PAINT, L"Static", Text_Style, {IDC_SCAN_REPAIR_PROMPT_2, 0, 0, 0, 0}, true,
         [](Page &page) {
             page.repair_prompt_2.SubclassDlgItem(IDC_SCAN_REPAIR_PROMPT_2, &page);
             Style_Grey_Text(page.repair_prompt_2, true);
         }},
        {IDC_SCAN_REPAIR_PROMPT_3, AFTER_PAINT, L"Static", Text_Style, {IDC_SCAN_REPAIR_PROMPT_3, 0, 0, 0, 0}, true,
         [](Page &page) {
             page.repair_prompt_3.SubclassDlgItem(IDC_SCAN_REPAIR_PROMPT_3, &page);
             Style_Grey_Text(page.repair_prompt_3, true);
         }},
        {IDC_SCAN_PLUS_HINT, AFTER_PAINT, L"Static", Text_Style, {IDC_SCAN_PLUS_HINT, 30, 288, 512, 41}, true,
         [](Page &page) {
             page.plus_hint.SubclassDlgItem(IDC_SCAN_PLUS_HINT, &page);
             Style_Grey_Text(page.plus_hint, false);
         }},
        {IDC_SCAN_CLEANING, AFTER_PAINT, L"Static", Text_Style, {IDC_SCAN_CLEANING, 24, 247, 557, 50}, true,
         [](Page &page) {
             page.cleaning_text.SubclassDlgItem(IDC_SCAN_CLEANING, &page);
             page.cleaning_text.SetFontSize(12);
             page.cleaning_text.ClearLinkCursor();
             page.cleaning_text.DisableHoverNotify();
         }},
        {IDC_SCAN_CLEANING_CUSTOM, AFTER_PAINT, L"Static", Text_Style, {IDC_SCAN_CLEANING_CUSTOM, 24, 252, 435, 39},
         true,
         [](Page &page) {
             page.cleaning_custom_text.SubclassDlgItem(IDC_SCAN_CLEANING_CUSTOM, &page);
             Style_Scanning_Text(page.cleaning_custom_text);
         }},
        {IDC_SCAN_CLEAN_MESSAGE, AFTER_PAINT, L"Static", Text_Style, {IDC_SCAN_CLEAN_MESSAGE, 295, 115, 236, 23}, true,
         [](Page &page) {
             CLabelEx &message = page.clean_message;
             message.SubclassDlgItem(IDC_SCAN_CLEAN_MESSAGE, &page);
             message.SetFontName(AsFonts_Manager::Get_Instance()->Get_Face_Name().c_str());
             message.SetFontSize(16);
             message.SetBold(true);
             message.SetTextColor(0x2F7C1A);
             message.ClearLinkCursor();
             message.DisableHoverNotify();
         }},
        {IDC_SCAN_ADVICE, AFTER_PAINT, L"Static", Text_Style, {IDC_SCAN_ADVICE, 120, 160, 515, 50}, true,
         [](Page &page) {
             page.advice.SubclassDlgItem(IDC_SCAN_ADVICE, &page);
             Style_Grey_Text(page.advice, false);
         }},
        {IDC_SCAN_SHOW_REPORT, AFTER_PAINT, L"Button", Button_Style, {IDC_SCAN_SHOW_REPORT, 290, 260, 140, 30}, true,
         [](Page &page) {
             page.show_report.SubclassDlgItem(IDC_SCAN_SHOW_REPORT, &page);
             Style_Grey_Button(page.show_report);
         }},
        {IDC_SCAN_AGAIN, AFTER_PAINT, L"Static", Link_Style, {IDC_SCAN_AGAIN, 560, 320, 120, 20}, true,
         [](Page &page) {
             page.scan_again.SubclassDlgItem(IDC_SCAN_AGAIN, &page);
             Style_Link(page.scan_again);
         }},
        {IDC_SCAN_RESULTS_NOTE, AFTER_PAINT, L"Static", Text_Style, {IDC_SCAN_RESULTS_NOTE, 65, 255, 430, 40}, true,
         [](Page &page) {
             CLabel &note = page.results_note;
             note.SubclassDlgItem(IDC_SCAN_RESULTS_NOTE, &page);
             note.SetTransparent(true);
             note.SetFontBold(true);
             note.SetFontSize(10);
             note.SetLineHeight(16);
             note.SetPaintMode(2);
         }},
        {IDC_SCAN_SETTINGS_LINK, AFTER_PAINT, L"Static", Link_Style, {IDC_SCAN_SETTINGS_LINK, 400, 210, 100, 20}, true,
         [](Page &page) {
             CLabelEx &link = page.settings_link;
             link.SubclassDlgItem(IDC_SCAN_SETTINGS_LINK, &page);
             link.SetFontSize(12);
             link.SetTextColor(0xAF8903);
             link.DisableHoverNotify();
             link.SetUnderline(true);
         }},
        // a job's end, a repair's warnings and kept records, an exit waiting for the repair
        {IDC_SCAN_OUTCOME, AFTER_PAINT, L"Static", Text_Style, {IDC_SCAN_OUTCOME, 65, 255, 430, 40}, false, nullptr},
    };
    return controls;
}

BOOL CDialogScanInProcess::OnInitDialog()
{
    CDialog::OnInitDialog();
    HMODULE module = AfxGetResourceHandle();
    left_edge.LoadFromResource(559, L"PNG", module);
    tile.LoadFromResource(557, L"PNG", module);
    right_edge.LoadFromResource(561, L"PNG", module);
    Make_Heading_Font();
    red_cross.LoadFromResource(581, L"PNG", module);
    check_mark.LoadFromResource(583, L"PNG", module);
    for (const Scan_Page_Control &control : Page_Controls())
        if (control.when == WITH_PAGE && control.make_up)
            control.make_up(*this);

    // the categories' results: image 0 holds the strip and its states, the others copy it
    images[0].SubclassDlgItem(Image_Ids[0], this);
    images[0].Set_Owner(this, Image_Ids[0]);
    images[0].Load_Image(590, 12);
    images[0].Add_State(Scan_Categories::STATUS_WORKING, 0, 7, 80);
    for (int status = Scan_Categories::STATUS_WAITING; status <= Scan_Categories::STATUS_MINOR; ++status)
        images[0].Add_State(status, 6 + status, 6 + status, 100);
    images[0].Set_State(Scan_Categories::STATUS_WAITING);
    for (int index = 0; index < 16; ++index) {
        if (index > 0) {
            images[index].SubclassDlgItem(Image_Ids[index], this);
            images[index].Copy_States(Image_Ids[index], images[0]);
        }
        const BYTE grey = static_cast<BYTE>(0xE9 + index);
        images[index].Set_Background(Gdiplus::Color::MakeARGB(0xFF, grey, grey, grey));
    }
    // kept hidden: the scan only gives it its grey segment
    pie.Create(L"Results Pie", CRect(490, -50, 690, 185), this, 1);
    pie.SetTiltAngle(55);
    pie.SetDepth(25);
    pie.ShowLegend = false;
    pie.ShowFrame = false;
    pie.SetHighlightColor(0xFFC8C8C8);
    pie.SetExplode(3);
    pie.ShowWindow(SW_HIDE);
    // the rows are there from the start; the view's window comes when first shown
    details.Fill_Categories();
    const std::vector<Control_Place> places = Places_Of(Page_Controls());
    Move_Controls(m_hWnd, places.data(), places.size(), false);
    Set_Language(language ? language->Get_Current_Language() : 1);
    Update_Status_Bars();
    for (const Scan_Page_Control &control : Page_Controls())
        if (CWnd *made = GetDlgItem(control.id))
            made->ShowWindow(SW_HIDE);
    // a timer comes after every paint the thread has to do
    SetTimer(Later_Controls_Timer, 0, nullptr);
    return TRUE;
}

void CDialogScanInProcess::OnTimer(UINT_PTR id)
{
    if (id != Later_Controls_Timer) {
        CDialog::OnTimer(id);
        return;
    }
    Make_Later_Controls();
}

void CDialogScanInProcess::Style_Scanning_Text(CLabelEx &label)
{
    label.SetFontName(AsFonts_Manager::Get_Instance()->Text_Style.face.c_str());
    label.SetFontSize(12);
    label.ClearLinkCursor();
    label.DisableHoverNotify();
}

void CDialogScanInProcess::Style_Link(CLabelEx &link)
{
    link.DisableHoverNotify();
    link.SetUnderline(true);
    link.SetTextColor(0xB58600);
}

void CDialogScanInProcess::Style_Grey_Button(CXTButton &button)
{
    // a grey system face: the button colour of the font set would leave white on grey
    button.SetXButtonStyle(0x1000);
    button.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(AsFonts_Manager::Get_Instance()->Button_Font), TRUE);
}

bool CDialogScanInProcess::Make_Later_Controls()
{
    if (later_made || !m_hWnd)
        return later_made;
    KillTimer(Later_Controls_Timer);
    // as the dialog makes its own controls: in its font, at their places (the language's
    // places come after, for the controls the table does not place)
    const WPARAM font = static_cast<WPARAM>(SendMessage(WM_GETFONT, 0, 0));
    std::vector<HWND> made;
    for (const Scan_Page_Control &later : Page_Controls()) {
        if (later.when != AFTER_PAINT)
            continue;
        const Control_Place &place = later.place;
        HWND control = Create_Control(later.kind, WS_CHILD | later.style, place, later.id);
        if (!control) {
            // none is left half made: a later call makes them all again
            for (HWND each : made)
                ::DestroyWindow(each);
            throw AException(AEXCEPTION_NO_CONTROL, L"CDialogScanInProcess::Make_Later_Controls");
        }
        made.push_back(control);
        ::SendMessageW(control, WM_SETFONT, font, FALSE);
    }
    later_made = true;
    for (const Scan_Page_Control &later : Page_Controls())
        if (later.when == AFTER_PAINT && later.make_up)
            later.make_up(*this);
    if (language)
        Set_Control_Texts(language->Get_Current_Language(), true);
    // the link lies over the advice text: it must get the clicks
    ::SetWindowPos(settings_link.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
}

HWND CDialogScanInProcess::Create_Control(const wchar_t *kind, DWORD style, const Control_Place &place, int id)
{
    return ::CreateWindowExW(WS_EX_NOPARENTNOTIFY, kind, L"", style, place.x, place.y, place.width, place.height,
                             m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), AfxGetInstanceHandle(),
                             nullptr);
}

CWnd *CDialogScanInProcess::Control(int id)
{
    const Scan_Page_Control *control = Control_Of(Page_Controls(), id);
    if (control && control->when == AFTER_PAINT)
        Make_Later_Controls();
    return m_hWnd ? GetDlgItem(id) : nullptr;
}

void CDialogScanInProcess::Set_Language(int number)
{
    if (!language || !m_hWnd)
        return;
    Set_Control_Texts(number, false);
    SetDlgItemText(IDC_SCAN_QUICK_TITLE, language->Get_String(Text_Id::Quick_Scan, number));
    SetDlgItemText(IDC_SCAN_TITLE, language->Get_String(Text_Id::Scan_Results, number));
    SetDlgItemText(IDC_SCAN_PAUSE,
                   language->Get_String(paused ? Text_Id::Resume_Scan : (state == SCAN_PAGE_REPAIRING ? Text_Id::Stop_Clean : Text_Id::Pause_Scan), number));
    Show_Last_Scan();
    if (summary.m_hWnd)
        summary.Clear();
    Refresh_Summary();
}

void CDialogScanInProcess::Set_Control_Texts(int number, bool later_only)
{
    // the controls made later take theirs when they come
    for (const Scan_Page_Control &control : Page_Controls())
        if (control.language_text && (control.when == AFTER_PAINT ? later_made : !later_only))
            language->Set_Text(m_hWnd, number, control.id, true);
    if (!later_made)
        return;
    // the faces carry the caption in the language
    for (const Faces &faces : Fix_Faces)
        if (faces.language == number)
            fix.SetImages(faces.normal, faces.hover, faces.pressed);
    Show_Kept_Note();
    // the link goes on with the advice's last line, however long the language makes it,
    // measured in the faces the two labels draw with
    auto drawn_face = [](CWnd &label) {
        LOGFONTW face = {};
        ::GetObjectW(reinterpret_cast<HGDIOBJ>(label.SendMessage(WM_GETFONT, 0, 0)), sizeof face, &face);
        return face;
    };
    Place_Link_Beside_Text(advice, drawn_face(advice), settings_link, drawn_face(settings_link));
}

void CDialogScanInProcess::Show(std::initializer_list<int> ids, bool show)
{
    // a control shown is made first; one hidden that is not made yet needs nothing
    for (int id : ids)
        if (CWnd *control = show ? Control(id) : GetDlgItem(id))
            control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CDialogScanInProcess::Hide_Controls()
{
    for (const Scan_Page_Control &control : Page_Controls())
        Show({control.id}, false);
}

const Control_Place *CDialogScanInProcess::Place_Of_Control(int id)
{
    const Scan_Page_Control *control = Control_Of(Page_Controls(), id);
    return control && control->place.width > 0 ? &control->place : nullptr;
}
