// The scan page's controls: which there are, where and how each is made and styled, the
// ones made after the page's first paint, and their texts in the language chosen.
#include "CDialogScanInProcess.h"

#include "AException.h"
#include "AsFonts_Manager.h"
#include "AsLanguage_Manager.h"
#include "CWinApp.h"
#include "Control_Place.h"
#include "Link_Beside_Text.h"
#include "Scan_Categories.h"
#include "scan_pages_ids.h"

namespace {
const int Text_Ids[] = {379, 513, 522, 525, 1534, 528, 532, 534, 536, 751, 1026, 1539, 1606, 1613, 1648};
const int Every_Id[] = {IDC_SCAN_FIX, IDC_SCAN_PROGRESS_BAR, IDC_SCAN_PAUSE, IDC_SCAN_CURRENT_ITEM, IDC_SCAN_SCANNING, IDC_SCAN_REPAIR_PROMPT, IDC_SCAN_CLEANING,
                        IDC_SCAN_CLEAN_MESSAGE, IDC_SCAN_ADVICE, IDC_SCAN_CLEANING_CUSTOM, IDC_SCAN_SHOW_REPORT, IDC_SCAN_QUICK_TITLE, IDC_SCAN_TITLE,
                        IDC_SCAN_AGAIN, IDC_SCAN_RESULTS_NOTE, IDC_SCAN_VIEW_DETAILS, IDC_SCAN_SETTINGS_LINK, IDC_SCAN_SUMMARY, IDC_SCAN_OUTCOME,
                        IDC_SCAN_REPAIR_PROMPT_2, IDC_SCAN_REPAIR_PROMPT_3, IDC_SCAN_PLUS_HINT, IDC_SCAN_RED_BAR, IDC_SCAN_GREEN_BAR, IDC_SCAN_AMBER_BAR};
// The controls of a scan's result, of a repair and of a job's end: none shows before a scan
// ends, so they are made once the page has been drawn (or when first needed), which keeps
// them out of the start-up. All are made hidden, in this order.
struct Later_Control {
    int id;
    const wchar_t *kind;
    DWORD style;
};
const Later_Control Later_Controls[] = {
    {IDC_SCAN_FIX, L"Button", BS_PUSHBUTTON | WS_TABSTOP},  {IDC_SCAN_REPAIR_PROMPT, L"Static", SS_LEFT | WS_GROUP},
    {IDC_SCAN_REPAIR_PROMPT_2, L"Static", SS_LEFT | WS_GROUP},     {IDC_SCAN_REPAIR_PROMPT_3, L"Static", SS_LEFT | WS_GROUP},
    {IDC_SCAN_PLUS_HINT, L"Static", SS_LEFT | WS_GROUP},         {IDC_SCAN_CLEANING, L"Static", SS_LEFT | WS_GROUP},
    {IDC_SCAN_CLEANING_CUSTOM, L"Static", SS_LEFT | WS_GROUP}, {IDC_SCAN_CLEAN_MESSAGE, L"Static", SS_LEFT | WS_GROUP},
    {IDC_SCAN_ADVICE, L"Static", SS_LEFT | WS_GROUP},       {IDC_SCAN_SHOW_REPORT, L"Button", BS_PUSHBUTTON | WS_TABSTOP},
    {IDC_SCAN_AGAIN, L"Static", SS_LEFT | SS_NOTIFY | WS_GROUP}, {IDC_SCAN_RESULTS_NOTE, L"Static", SS_LEFT | WS_GROUP},
    {IDC_SCAN_SETTINGS_LINK, L"Static", SS_LEFT | SS_NOTIFY | WS_GROUP}, {IDC_SCAN_OUTCOME, L"Static", SS_LEFT | WS_GROUP},
};
const UINT_PTR Later_Controls_Timer = 1;

bool Is_Later_Control(int id)
{
    for (const Later_Control &later : Later_Controls)
        if (later.id == id)
            return true;
    return false;
}
// the status image of each category index
const int Image_Ids[16] = {365, 366, 367, 368, 369, 370, 371, 372, 374, 867, 375, 376, 378, 381, 383, 385};
// the Fix button's faces (normal, hover, pressed) by language
struct Faces {
    int language;
    UINT normal, hover, pressed;
};
const Faces Fix_Faces[] = {{0, 596, 594, 592}, {1, 596, 594, 592}, {2, 1635, 1634, 1633}, {3, 1638, 1637, 1636},
                           {4, 1641, 1640, 1639}};

const Control_Place Places[] = {
    {IDC_SCAN_PROGRESS_BAR, 23, 302, 507, 26},     {IDC_SCAN_CURRENT_ITEM, 26, 286, 540, 16}, {IDC_SCAN_SCANNING, 24, 252, 558, 34},
    {IDC_SCAN_PLUS_HINT, 30, 288, 512, 41},          {IDC_SCAN_CLEANING, 24, 247, 557, 50},     {IDC_SCAN_CLEANING_CUSTOM, 24, 252, 435, 39},
    {IDC_SCAN_CLEAN_MESSAGE, 295, 115, 236, 23}, {IDC_SCAN_ADVICE, 120, 160, 515, 50},     {IDC_SCAN_FIX, 510, 255, 166, 50},
    {IDC_SCAN_PAUSE, 538, 301, 145, 28},        {IDC_SCAN_QUICK_TITLE, 20, 8, 218, 23},    {IDC_SCAN_TITLE, 20, 8, 400, 23},
    {IDC_SCAN_RESULTS_NOTE, 65, 255, 430, 40},  {IDC_SCAN_REPAIR_PROMPT, 65, 295, 430, 30},       {IDC_SCAN_VIEW_DETAILS, 560, 215, 120, 20},
    {IDC_SCAN_AGAIN, 560, 320, 120, 20},   {IDC_SCAN_SETTINGS_LINK, 400, 210, 100, 20},    {IDC_SCAN_SHOW_REPORT, 290, 260, 140, 30},
    {IDC_SCAN_OUTCOME, 65, 255, 430, 40},       {IDC_SCAN_RED_BAR, 629, 42, 34, 173},      {IDC_SCAN_GREEN_BAR, 527, 42, 34, 173},
    {IDC_SCAN_AMBER_BAR, 578, 42, 34, 173},
};
}

BOOL CDialogScanInProcess::OnInitDialog()
{
    CDialog::OnInitDialog();
    AsFonts_Manager *fonts = AsFonts_Manager::Get_Instance();
    HMODULE module = AfxGetResourceHandle();
    left_edge.LoadFromResource(559, L"PNG", module);
    tile.LoadFromResource(557, L"PNG", module);
    right_edge.LoadFromResource(561, L"PNG", module);
    Make_Heading_Font();
    red_cross.LoadFromResource(581, L"PNG", module);
    check_mark.LoadFromResource(583, L"PNG", module);
    for (CLabel *label : {&quick_title, &title}) {
        label->SubclassDlgItem(label == &quick_title ? IDC_SCAN_QUICK_TITLE : IDC_SCAN_TITLE, this);
        label->SetTransparent(true);
        label->SetFontBold(fonts->Title_Style.bold);
        label->SetFontSize(fonts->Title_Style.size);
        label->SetTextColor(fonts->Title_Style.colour);
    }
    summary.Create(L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(10, 40, 10 + 466, 40 + 173), this, IDC_SCAN_SUMMARY);
    scanning_text.SubclassDlgItem(IDC_SCAN_SCANNING, this);
    Style_Scanning_Text(scanning_text);
    view_details.SubclassDlgItem(IDC_SCAN_VIEW_DETAILS, this);
    Style_Link(view_details);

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
    progress.SubclassDlgItem(IDC_SCAN_PROGRESS_BAR, this);
    progress.SendMessage(PBM_SETSTEP, 1);
    progress.SendMessage(PBM_SETRANGE32, 0, 100);
    pause.SubclassDlgItem(IDC_SCAN_PAUSE, this);
    Style_Grey_Button(pause);
    current_item.SubclassDlgItem(IDC_SCAN_CURRENT_ITEM, this);
    current_item.SetFontName(L"Trebuchet MS");
    current_item.SetFontSize(9);
    current_item.SetSimplePaint(true);
    current_item.SetTextColor(0);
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
    Move_Controls(m_hWnd, Places, false);
    Set_Language(language ? language->Get_Current_Language() : 1);
    for (CWnd *bar : {static_cast<CWnd *>(&red_bar), static_cast<CWnd *>(&green_bar), static_cast<CWnd *>(&amber_bar)})
        bar->SubclassDlgItem(bar == &red_bar ? IDC_SCAN_RED_BAR : bar == &green_bar ? IDC_SCAN_GREEN_BAR : IDC_SCAN_AMBER_BAR, this);
    red_bar.SetMode(0);
    red_bar.SetRange(7);
    green_bar.SetMode(2);
    green_bar.SetRange(16);
    amber_bar.SetMode(1);
    amber_bar.SetRange(9);
    Update_Status_Bars();
    for (int id : Every_Id)
        if (CWnd *control = GetDlgItem(id))
            control->ShowWindow(SW_HIDE);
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
    later_made = true;
    KillTimer(Later_Controls_Timer);
    // as the dialog makes its own controls: in its font, at their places
    const WPARAM font = static_cast<WPARAM>(SendMessage(WM_GETFONT, 0, 0));
    for (const Later_Control &later : Later_Controls) {
        // the language's places come after, for the controls the table does not place
        const Control_Place unplaced = {later.id, 0, 0, 0, 0};
        const Control_Place *place = Place_Of(Places, later.id);
        if (!place)
            place = &unplaced;
        HWND control = ::CreateWindowExW(WS_EX_NOPARENTNOTIFY, later.kind, L"", WS_CHILD | later.style, place->x,
                                         place->y, place->width, place->height, m_hWnd,
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(later.id)),
                                         AfxGetInstanceHandle(), nullptr);
        if (!control)
            throw AException(AEXCEPTION_NO_CONTROL, L"CDialogScanInProcess::Make_Later_Controls");
        ::SendMessageW(control, WM_SETFONT, font, FALSE);
    }
    AsFonts_Manager *fonts = AsFonts_Manager::Get_Instance();
    cleaning_custom_text.SubclassDlgItem(IDC_SCAN_CLEANING_CUSTOM, this);
    Style_Scanning_Text(cleaning_custom_text);
    scan_again.SubclassDlgItem(IDC_SCAN_AGAIN, this);
    Style_Link(scan_again);
    // the grey texts of the result and its hints
    struct Grey_Text {
        CLabelEx *label;
        int id;
        bool bold;
    } grey_texts[] = {{&repair_prompt, IDC_SCAN_REPAIR_PROMPT, false}, {&repair_prompt_2, IDC_SCAN_REPAIR_PROMPT_2, true},
                      {&repair_prompt_3, IDC_SCAN_REPAIR_PROMPT_3, true}, {&plus_hint, IDC_SCAN_PLUS_HINT, false},
                      {&advice, IDC_SCAN_ADVICE, false}};
    for (const Grey_Text &text : grey_texts) {
        text.label->SubclassDlgItem(text.id, this);
        text.label->SetFontSize(12);
        text.label->ClearLinkCursor();
        text.label->DisableHoverNotify();
        text.label->SetTextColor(0x444444);
        text.label->SetBold(text.bold);
    }
    results_note.SubclassDlgItem(IDC_SCAN_RESULTS_NOTE, this);
    results_note.SetTransparent(true);
    results_note.SetFontBold(true);
    results_note.SetFontSize(10);
    results_note.SetLineHeight(16);
    results_note.SetPaintMode(2);
    cleaning_text.SubclassDlgItem(IDC_SCAN_CLEANING, this);
    cleaning_text.SetFontSize(12);
    cleaning_text.ClearLinkCursor();
    cleaning_text.DisableHoverNotify();
    clean_message.SubclassDlgItem(IDC_SCAN_CLEAN_MESSAGE, this);
    clean_message.SetFontName(fonts->Get_Face_Name().c_str());
    clean_message.SetFontSize(16);
    clean_message.SetBold(true);
    clean_message.SetTextColor(0x2F7C1A);
    clean_message.ClearLinkCursor();
    clean_message.DisableHoverNotify();
    settings_link.SubclassDlgItem(IDC_SCAN_SETTINGS_LINK, this);
    settings_link.SetFontSize(12);
    settings_link.SetTextColor(0xAF8903);
    settings_link.DisableHoverNotify();
    settings_link.SetUnderline(true);
    fix.SubclassDlgItem(IDC_SCAN_FIX, this);
    show_report.SubclassDlgItem(IDC_SCAN_SHOW_REPORT, this);
    Style_Grey_Button(show_report);
    if (language)
        Set_Later_Language(language->Get_Current_Language());
    // the link lies over the advice text: it must get the clicks
    ::SetWindowPos(settings_link.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
}

void CDialogScanInProcess::Set_Language(int number)
{
    if (!language || !m_hWnd)
        return;
    // the controls made later take theirs when they come
    for (int id : Text_Ids)
        if (!Is_Later_Control(id))
            language->Set_Text(m_hWnd, number, id, true);
    SetDlgItemText(IDC_SCAN_QUICK_TITLE, language->Get_String(44, number));
    SetDlgItemText(IDC_SCAN_TITLE, language->Get_String(20, number));
    SetDlgItemText(IDC_SCAN_PAUSE, language->Get_String(paused ? 18 : (state == SCAN_PAGE_REPAIRING ? 132 : 17), number));
    Show_Last_Scan();
    if (summary.m_hWnd)
        summary.Clear();
    Refresh_Summary();
    if (later_made)
        Set_Later_Language(number);
}

void CDialogScanInProcess::Set_Later_Language(int number)
{
    for (int id : Text_Ids)
        if (Is_Later_Control(id))
            language->Set_Text(m_hWnd, number, id, true);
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
    for (int id : ids)
        if (show && Is_Later_Control(id))
            Make_Later_Controls();
    for (int id : ids)
        if (CWnd *control = GetDlgItem(id))
            control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CDialogScanInProcess::Hide_Controls()
{
    for (int id : Every_Id)
        Show({id}, false);
}

const Control_Place *CDialogScanInProcess::Place_Of_Control(int id)
{
    return Place_Of(Places, id);
}
