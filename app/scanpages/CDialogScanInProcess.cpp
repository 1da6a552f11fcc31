#include "CDialogScanInProcess.h"

#include "AException.h"
#include "AsCore.h"
#include "AsFonts_Manager.h"
#include "AsLanguage_Manager.h"
#include "Control_Place.h"
#include "Link_Beside_Text.h"
#include "Job_End_Text.h"
#include "CWinApp.h"
#include "CDialogScanStepSelectOptions.h"
#include "Scan_Categories.h"
#include "Scan_Page_Messages.h"
#include "scan_pages_ids.h"
#include "CMessageBox.h"
#include "GdiplusFont.h"

namespace {
enum {
    ID_FIX = 363, ID_PROGRESS = 364, ID_PAUSE = 379, ID_CURRENT_ITEM = 498, ID_SCANNING = 513, ID_PROMPT = 522,
    ID_CLEANING = 532, ID_CLEAN_MESSAGE = 534, ID_ADVICE = 536, ID_CLEANING_CUSTOM = 751, ID_SHOW_REPORT = 1026,
    ID_QUICK_TITLE = 1364, ID_TITLE = 1365, ID_SCAN_AGAIN = 1539, ID_RESULTS_NOTE = 1606, ID_VIEW_DETAILS = 1613,
    ID_SETTINGS = 1648, ID_SUMMARY = 9999, ID_OUTCOME = 1700, ID_PROMPT_2 = 525, ID_PROMPT_3 = 1534, ID_PLUS = 528,
    ID_RED_BAR = 1614, ID_GREEN_BAR = 1619, ID_AMBER_BAR = 1620
};
const int Text_Ids[] = {379, 513, 522, 525, 1534, 528, 532, 534, 536, 751, 1026, 1539, 1606, 1613, 1648};
const int Every_Id[] = {ID_FIX, ID_PROGRESS, ID_PAUSE, ID_CURRENT_ITEM, ID_SCANNING, ID_PROMPT, ID_CLEANING,
                        ID_CLEAN_MESSAGE, ID_ADVICE, ID_CLEANING_CUSTOM, ID_SHOW_REPORT, ID_QUICK_TITLE, ID_TITLE,
                        ID_SCAN_AGAIN, ID_RESULTS_NOTE, ID_VIEW_DETAILS, ID_SETTINGS, ID_SUMMARY, ID_OUTCOME,
                        ID_PROMPT_2, ID_PROMPT_3, ID_PLUS, ID_RED_BAR, ID_GREEN_BAR, ID_AMBER_BAR};
const int Bar_Ids[] = {ID_RED_BAR, ID_GREEN_BAR, ID_AMBER_BAR};
// The controls of a scan's result, of a repair and of a job's end: none shows before a scan
// ends, so they are made once the page has been drawn (or when first needed), which keeps
// them out of the start-up. All are made hidden, in this order.
struct Later_Control {
    int id;
    const wchar_t *kind;
    DWORD style;
};
const Later_Control Later_Controls[] = {
    {ID_FIX, L"Button", BS_PUSHBUTTON | WS_TABSTOP},  {ID_PROMPT, L"Static", SS_LEFT | WS_GROUP},
    {ID_PROMPT_2, L"Static", SS_LEFT | WS_GROUP},     {ID_PROMPT_3, L"Static", SS_LEFT | WS_GROUP},
    {ID_PLUS, L"Static", SS_LEFT | WS_GROUP},         {ID_CLEANING, L"Static", SS_LEFT | WS_GROUP},
    {ID_CLEANING_CUSTOM, L"Static", SS_LEFT | WS_GROUP}, {ID_CLEAN_MESSAGE, L"Static", SS_LEFT | WS_GROUP},
    {ID_ADVICE, L"Static", SS_LEFT | WS_GROUP},       {ID_SHOW_REPORT, L"Button", BS_PUSHBUTTON | WS_TABSTOP},
    {ID_SCAN_AGAIN, L"Static", SS_LEFT | SS_NOTIFY | WS_GROUP}, {ID_RESULTS_NOTE, L"Static", SS_LEFT | WS_GROUP},
    {ID_SETTINGS, L"Static", SS_LEFT | SS_NOTIFY | WS_GROUP}, {ID_OUTCOME, L"Static", SS_LEFT | WS_GROUP},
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
const RECT Heading_Rect = {280, 220, 480, 240};
// the clean result's note of the records a repair left as they were, under the advice
const RECT Kept_Note_Rect = {120, 212, 635, 232};
// room for a repair's warning and the kept note below it
const RECT Warning_Note_Rect = {120, 212, 635, 276};
const int Kept_Note_Text = 1763;
// during a repair: that the program closes once it has ended, under the repair's text
const RECT Exit_Note_Rect = {24, 283, 560, 300};
// the ended note holds a reason and what to do: up to five lines, above the frame's edge
const int Ended_Note_Height = 70;

const Control_Place Places[] = {
    {ID_PROGRESS, 23, 302, 507, 26},     {ID_CURRENT_ITEM, 26, 286, 540, 16}, {ID_SCANNING, 24, 252, 558, 34},
    {ID_PLUS, 30, 288, 512, 41},          {ID_CLEANING, 24, 247, 557, 50},     {ID_CLEANING_CUSTOM, 24, 252, 435, 39},
    {ID_CLEAN_MESSAGE, 295, 115, 236, 23}, {ID_ADVICE, 120, 160, 515, 50},     {ID_FIX, 510, 255, 166, 50},
    {ID_PAUSE, 538, 301, 145, 28},        {ID_QUICK_TITLE, 20, 8, 218, 23},    {ID_TITLE, 20, 8, 400, 23},
    {ID_RESULTS_NOTE, 65, 255, 430, 40},  {ID_PROMPT, 65, 295, 430, 30},       {ID_VIEW_DETAILS, 560, 215, 120, 20},
    {ID_SCAN_AGAIN, 560, 320, 120, 20},   {ID_SETTINGS, 400, 210, 100, 20},    {ID_SHOW_REPORT, 290, 260, 140, 30},
    {ID_OUTCOME, 65, 255, 430, 40},       {ID_RED_BAR, 629, 42, 34, 173},      {ID_GREEN_BAR, 527, 42, 34, 173},
    {ID_AMBER_BAR, 578, 42, 34, 173},
};
}

BEGIN_MESSAGE_MAP(CDialogScanInProcess, CDialog)
ON_BN_CLICKED(ID_FIX, On_Fix)
ON_BN_CLICKED(ID_PAUSE, On_Pause)
ON_BN_CLICKED(ID_SCAN_AGAIN, On_Scan_Again)
ON_BN_CLICKED(ID_VIEW_DETAILS, On_View_Details)
ON_BN_CLICKED(ID_SETTINGS, On_Settings_Link)
ON_BN_CLICKED(ID_SHOW_REPORT, On_Show_Report)
END_MESSAGE_MAP()

CDialogScanInProcess::CDialogScanInProcess(AsLanguage_Manager *language, AsCore *engine, CWnd *parent)
    : CDialog(IDD_SCAN_PROGRESS, parent), language(language), engine(engine), details(language, engine, this),
      summary(language)
{
    if (language)
        language->Add_Listener(this);
}

CDialogScanInProcess::~CDialogScanInProcess()
{
    if (language)
        language->Remove_Listener(this);
    if (details.m_hWnd)
        details.DestroyWindow();
    ReleaseBackGround();
    if (erase_picture)
        ::DeleteObject(erase_picture);
}

const wchar_t *CDialogScanInProcess::Text(int id) const
{
    return language ? language->Get_String(id) : L"";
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
        label->SubclassDlgItem(label == &quick_title ? ID_QUICK_TITLE : ID_TITLE, this);
        label->SetTransparent(true);
        label->SetFontBold(fonts->Title_Style.bold);
        label->SetFontSize(fonts->Title_Style.size);
        label->SetTextColor(fonts->Title_Style.colour);
    }
    summary.Create(L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(10, 40, 10 + 466, 40 + 173), this, ID_SUMMARY);
    scanning_text.SubclassDlgItem(ID_SCANNING, this);
    Style_Scanning_Text(scanning_text);
    view_details.SubclassDlgItem(ID_VIEW_DETAILS, this);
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
    progress.SubclassDlgItem(ID_PROGRESS, this);
    progress.SendMessage(PBM_SETSTEP, 1);
    progress.SendMessage(PBM_SETRANGE32, 0, 100);
    pause.SubclassDlgItem(ID_PAUSE, this);
    Style_Grey_Button(pause);
    current_item.SubclassDlgItem(ID_CURRENT_ITEM, this);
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
        bar->SubclassDlgItem(bar == &red_bar ? ID_RED_BAR : bar == &green_bar ? ID_GREEN_BAR : ID_AMBER_BAR, this);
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
    cleaning_custom_text.SubclassDlgItem(ID_CLEANING_CUSTOM, this);
    Style_Scanning_Text(cleaning_custom_text);
    scan_again.SubclassDlgItem(ID_SCAN_AGAIN, this);
    Style_Link(scan_again);
    // the grey texts of the result and its hints
    struct Grey_Text {
        CLabelEx *label;
        int id;
        bool bold;
    } grey_texts[] = {{&repair_prompt, ID_PROMPT, false}, {&repair_prompt_2, ID_PROMPT_2, true},
                      {&repair_prompt_3, ID_PROMPT_3, true}, {&plus_hint, ID_PLUS, false},
                      {&advice, ID_ADVICE, false}};
    for (const Grey_Text &text : grey_texts) {
        text.label->SubclassDlgItem(text.id, this);
        text.label->SetFontSize(12);
        text.label->ClearLinkCursor();
        text.label->DisableHoverNotify();
        text.label->SetTextColor(0x444444);
        text.label->SetBold(text.bold);
    }
    results_note.SubclassDlgItem(ID_RESULTS_NOTE, this);
    results_note.SetTransparent(true);
    results_note.SetFontBold(true);
    results_note.SetFontSize(10);
    results_note.SetLineHeight(16);
    results_note.SetPaintMode(2);
    cleaning_text.SubclassDlgItem(ID_CLEANING, this);
    cleaning_text.SetFontSize(12);
    cleaning_text.ClearLinkCursor();
    cleaning_text.DisableHoverNotify();
    clean_message.SubclassDlgItem(ID_CLEAN_MESSAGE, this);
    clean_message.SetFontName(fonts->Get_Face_Name().c_str());
    clean_message.SetFontSize(16);
    clean_message.SetBold(true);
    clean_message.SetTextColor(0x2F7C1A);
    clean_message.ClearLinkCursor();
    clean_message.DisableHoverNotify();
    settings_link.SubclassDlgItem(ID_SETTINGS, this);
    settings_link.SetFontSize(12);
    settings_link.SetTextColor(0xAF8903);
    settings_link.DisableHoverNotify();
    settings_link.SetUnderline(true);
    fix.SubclassDlgItem(ID_FIX, this);
    show_report.SubclassDlgItem(ID_SHOW_REPORT, this);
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
    SetDlgItemText(ID_QUICK_TITLE, language->Get_String(44, number));
    SetDlgItemText(ID_TITLE, language->Get_String(20, number));
    SetDlgItemText(ID_PAUSE, language->Get_String(paused ? 18 : (state == SCAN_PAGE_REPAIRING ? 132 : 17), number));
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

void CDialogScanInProcess::Post_Parent(UINT message, WPARAM wparam, LPARAM lparam)
{
    if (CWnd *parent = GetParent())
        parent->PostMessage(message, wparam, lparam);
}

bool CDialogScanInProcess::Is_Own_Job() const
{
    return engine && engine->Get_Job_Owner() == CDialogScanStepSelectOptions::Job_Owner();
}

void CDialogScanInProcess::Check_Job_Owner()
{
    if (holds_records && !Is_Own_Job())
        Reset_To_Start();
}

void CDialogScanInProcess::Reset_To_Start()
{
    // every row goes before the engine frees the records they point to
    if (details.m_hWnd && details.IsWindowVisible())
        details.ShowWindow(SW_HIDE);
    details.Fill_Categories();
    holds_records = false;
    state = SCAN_PAGE_IDLE;
    for (int index = 0; index < 16; ++index) {
        counts[index] = 0;
        if (images[index].Get_State_Count() > 0)
            images[index].Set_State(Scan_Categories::STATUS_WAITING);
    }
    total = 0;
    repaired = 0;
    if (summary.m_hWnd) {
        summary.Clear();
        summary.ResetCounts();
    }
    Update_Status_Bars();
    for (int id : Every_Id)
        Show({id}, false);
    Show_Last_Scan();
    Invalidate();
}

void CDialogScanInProcess::Begin_Scan(bool quick)
{
    progress.SendMessage(PBM_SETPOS, 0);
    Show({ID_PROGRESS}, true);
    // a pause left from an earlier job never holds the new one
    paused = false;
    if (engine)
        engine->Pause(false);
    // the images only keep the categories' results from now on
    for (AAnimated_Image &image : images)
        image.Stop();
    if (summary.m_hWnd) {
        summary.Clear();
        summary.ResetCounts();
    }
    SetDlgItemText(ID_PAUSE, Text(17));
    outcome_text.clear();
    summary_kept = false;
    kept = 0;
    warning_step = 0;
    repaired = 0;
    if (pie.m_hWnd)
        pie.AddSegment(L"Gray", L"Gray", 16, 0xFF646464);
    details.Fill_Categories();
    holds_records = true;
    last_refresh = GetTickCount();
    Show({ID_SUMMARY, ID_VIEW_DETAILS, ID_CURRENT_ITEM, ID_PAUSE, ID_RED_BAR, ID_GREEN_BAR, ID_AMBER_BAR}, true);
    SetDlgItemText(ID_CURRENT_ITEM, L"");
    if (CWnd *pause = GetDlgItem(ID_PAUSE))
        pause->EnableWindow(true);
    if (CWnd *fix = GetDlgItem(ID_FIX))
        fix->EnableWindow(false);
    Post_Parent(Scan_Page_Messages::Disable_Navigation, 0, 0);
    state = SCAN_PAGE_CUSTOM_SCAN;
    Show({ID_SCANNING}, true);
    Show({ID_PROMPT, ID_PROMPT_2, ID_PROMPT_3, ID_PLUS, ID_CLEAN_MESSAGE, ID_ADVICE, ID_SETTINGS, ID_SCAN_AGAIN, ID_FIX,
          ID_SHOW_REPORT, ID_RESULTS_NOTE, ID_CLEANING_CUSTOM, ID_CLEANING, ID_OUTCOME},
         false);
    Show({ID_QUICK_TITLE}, quick);
    Show({ID_TITLE}, !quick);
    if (quick)
        state = SCAN_PAGE_QUICK_SCAN;
    Refresh_Summary();
    Invalidate();
}

LRESULT CDialogScanInProcess::Set_Progress(int percent)
{
    Check_Job_Owner();
    if (!Is_Own_Job())
        return 0;
    progress.SendMessage(PBM_SETPOS, static_cast<WPARAM>(percent));
    if (percent == 0 && summary.m_hWnd)
        summary.OpenSection(1);
    Update_Status_Bars();
    return 0;
}

LRESULT CDialogScanInProcess::Add_Report_Item(AKey_Descr *record)
{
    Check_Job_Owner();
    if (record && Is_Own_Job())
        SetDlgItemText(ID_CURRENT_ITEM, record->Get_Full_Path().c_str());
    return 0;
}

LRESULT CDialogScanInProcess::Set_Category_Step(int index, int count)
{
    Check_Job_Owner();
    if (!Is_Own_Job())
        return 0;
    if (index >= 0 && index < 16)
        counts[index] = count;
    total = 0;
    for (int value : counts)
        total += value;
    return 0;
}

LRESULT CDialogScanInProcess::Set_Animation_State(int index, unsigned engine_state)
{
    int status = Scan_Categories::Status_Of_Engine_State(engine_state);
    if (status < 0)
        throw AException(AEXCEPTION_UNKNOWN_STATE, L"Unknown: CDialogScanInProcess::Set_Animation_State");
    Check_Job_Owner();
    if (!Is_Own_Job())
        return 0;
    if (index >= 0 && index < 16)
        images[index].Set_State(status);
    Update_Status_Bars();
    return 0;
}

int CDialogScanInProcess::Get_Status(int index)
{
    return index >= 0 && index < 16 ? images[index].Get_Current_State_Id() : 0;
}

LRESULT CDialogScanInProcess::Add_Repair_Item(const AKey_Descr *record)
{
    if (!Is_Own_Job() || state != SCAN_PAGE_REPAIRING)
        return 0;
    if (details.Remove_Found_Item(record))
        ++repaired;
    return 0;
}

void CDialogScanInProcess::Update_Status_Bars()
{
    bars[0] = bars[1] = bars[2] = 0;
    for (AAnimated_Image &image : images) {
        const int status = image.Get_Current_State_Id();
        if (status == Scan_Categories::STATUS_SERIOUS)
            ++bars[0];
        else if (status == Scan_Categories::STATUS_CLEAN)
            ++bars[1];
        else if (status == Scan_Categories::STATUS_MINOR)
            ++bars[2];
    }
    if (!red_bar.m_hWnd)
        return;
    red_bar.SetPos(bars[0]);
    green_bar.SetPos(bars[1]);
    amber_bar.SetPos(bars[2]);
}

LRESULT CDialogScanInProcess::Add_Found_Item(AKey_Descr *record)
{
    Check_Job_Owner();
    if (!record || !Is_Own_Job() || !holds_records)
        return 0;
    details.Add_Found_Item(record);
    if (GetTickCount() - last_refresh > 500) {
        Refresh_Summary();
        Show_Last_Scan();
        last_refresh = GetTickCount();
    }
    return 0;
}

std::wstring CDialogScanInProcess::Summary_Text() const
{
    std::wstring text;
    const unsigned mask = engine ? engine->scan_mask : 0;
    for (int section : {2, 1, 3})
        for (const Scan_Categories::Summary_Line &line : Scan_Categories::Summary_Lines()) {
            if (line.section != section || !(line.mask & mask))
                continue;
            int count = 0;
            for (int index : line.indexes)
                count += counts[index];
            text += Scan_Categories::Line_Text(Text(line.text_id), line.serious, count, Text(22), Text(23)) + L"\r\n";
        }
    return text;
}

void CDialogScanInProcess::Refresh_Summary()
{
    if (!summary.m_hWnd)
        return;
    int sections[3] = {};
    for (int index = 0; index < 16; ++index)
        sections[Scan_Categories::Section_Of_Index(index) - 1] += counts[index];
    summary.SetSection1Count(sections[0]);
    summary.SetSection2Count(sections[1]);
    summary.SetSection3Count(sections[2]);
    // the panel replaces a line it lists already, so a refresh updates the lines in place
    const unsigned mask = engine ? engine->scan_mask : 0;
    for (const Scan_Categories::Summary_Line &line : Scan_Categories::Summary_Lines()) {
        if (!(line.mask & mask))
            continue;
        int count = 0;
        for (int index : line.indexes)
            count += counts[index];
        const std::wstring text = Scan_Categories::Line_Text(Text(line.text_id), line.serious, count, Text(22), Text(23));
        if (line.section == 1)
            summary.AddSection1Line(text.c_str());
        else if (line.section == 2)
            summary.AddSection2Line(text.c_str());
        else
            summary.AddSection3Line(text.c_str());
    }
}

void CDialogScanInProcess::Show_Last_Scan()
{
    heading = std::wstring(Text(134)) + L" " + std::to_wstring(total) + L" " + Text(135);
    if (m_hWnd) {
        RECT wider = Heading_Rect;
        wider.left -= 100;
        InvalidateRect(&wider, true);
    }
}

void CDialogScanInProcess::On_Job_Done(int job, LPARAM outcome)
{
    if (!Is_Own_Job())
        return;
    if (job == ENGINE_OP_SCAN && (state == SCAN_PAGE_QUICK_SCAN || state == SCAN_PAGE_CUSTOM_SCAN)) {
        const bool quick = state == SCAN_PAGE_QUICK_SCAN;
        Show_Scan_Results();
        if (quick && state != SCAN_PAGE_CLEAN)
            state = SCAN_PAGE_QUICK_DONE;
    } else if (job == ENGINE_OP_CLEAN && state == SCAN_PAGE_REPAIRING) {
        Post_Parent(Scan_Page_Messages::Enable_Navigation, 0, 0);
        // the engine freed the records with the repair's end
        details.Fill_Categories();
        holds_records = false;
        On_Scan_Complete();
        kept = engine ? engine->Get_Kept_Count() : 0;
        warning_step = Job_Outcome(outcome) == JOB_OUTCOME_WARNINGS ? Job_Step(outcome) : JOB_STEP_NONE;
        Show_Kept_Note();
    }
}

void CDialogScanInProcess::Tell_Exit_After_Job(const std::wstring &text)
{
    if (!m_hWnd || state != SCAN_PAGE_REPAIRING || !Make_Later_Controls())
        return;
    // the line between the repair's text and its progress, which the repair leaves free
    if (CWnd *note = GetDlgItem(ID_OUTCOME))
        note->MoveWindow(&Exit_Note_Rect);
    SetDlgItemText(ID_OUTCOME, text.c_str());
    Show({ID_OUTCOME}, !text.empty());
}

void CDialogScanInProcess::Show_Kept_Note()
{
    if (state != SCAN_PAGE_CLEAN)
        return;
    // a repair that left records undone says so, or it would read as a plain success
    std::wstring text;
    if (warning_step == JOB_STEP_AUTOMATIC_BACKUP)
        text = Text(1907);
    else if (warning_step == JOB_STEP_REPAIR)
        text = Text(1908);
    const bool warned = !text.empty();
    if (kept > 0)
        text += (warned ? L"\n" : L"") + std::wstring(Text(Kept_Note_Text)) + std::to_wstring(kept);
    if (text.empty() || !Make_Later_Controls())
        return;
    if (CWnd *note = GetDlgItem(ID_OUTCOME))
        note->MoveWindow(warned ? &Warning_Note_Rect : &Kept_Note_Rect);
    SetDlgItemText(ID_OUTCOME, text.c_str());
    Show({ID_OUTCOME}, true);
}

void CDialogScanInProcess::On_Job_Aborted(int job, LPARAM outcome)
{
    if (!Is_Own_Job())
        return;
    if (job != ENGINE_OP_SCAN && job != ENGINE_OP_CLEAN)
        return;
    const bool stopped = Job_Outcome(outcome) == JOB_OUTCOME_STOPPED;
    if (job == ENGINE_OP_SCAN) {
        Show_Ended(Text(stopped ? 1825 : 1826));
        return;
    }
    // a repair its backup refused changed nothing: the scan's summary still holds
    const std::wstring backups = engine ? engine->Get_Backups_Folder().c_str() : L"";
    Show_Ended(Job_End_Text::Of_Repair(language, outcome, backups), Job_End_Text::Backup_Refused_Repair(outcome));
}

void CDialogScanInProcess::Show_Ended(const std::wstring &text, bool keep_summary)
{
    Make_Later_Controls();
    details.Fill_Categories();
    holds_records = false;
    state = SCAN_PAGE_ENDED;
    summary_kept = keep_summary;
    outcome_text = text;
    kept = 0;
    warning_step = 0;
    for (int id : Every_Id)
        Show({id}, false);
    if (const Control_Place *place = Place_Of(Places, ID_OUTCOME))
        if (CWnd *note = GetDlgItem(ID_OUTCOME))
            note->MoveWindow(place->x, place->y, place->width, Ended_Note_Height);
    SetDlgItemText(ID_OUTCOME, text.c_str());
    Show({ID_TITLE, ID_OUTCOME, ID_SCAN_AGAIN}, true);
    if (keep_summary)
        Show({ID_SUMMARY, ID_RED_BAR, ID_GREEN_BAR, ID_AMBER_BAR}, true);
    Post_Parent(Scan_Page_Messages::Enable_Navigation, 0, 0);
    Invalidate();
}

void CDialogScanInProcess::Show_Scan_Results()
{
    state = SCAN_PAGE_CUSTOM_DONE;
    SetDlgItemText(ID_PAUSE, Text(132));
    Show({ID_RESULTS_NOTE, ID_PROMPT, ID_PROMPT_2, ID_PROMPT_3}, true);
    bool all_zero = true;
    for (int count : counts)
        all_zero = all_zero && count == 0;
    if (all_zero) {
        Show({ID_PLUS, ID_PROMPT, ID_PROMPT_2, ID_PROMPT_3, ID_FIX, ID_SCANNING, ID_CLEANING, ID_CURRENT_ITEM}, false);
        On_Scan_Complete();
        Post_Parent(Scan_Page_Messages::Enable_Navigation, 0, 0);
        return;
    }
    Show({ID_PAUSE, ID_PROGRESS}, false);
    Show({ID_FIX, ID_SCAN_AGAIN}, true);
    Post_Parent(Scan_Page_Messages::Enable_Navigation, 0, 0);
    if (CWnd *fix = GetDlgItem(ID_FIX))
        fix->EnableWindow(true);
    if (CWnd *pause = GetDlgItem(ID_PAUSE))
        pause->EnableWindow(false);
    Show({ID_CURRENT_ITEM, ID_SCANNING, ID_CLEANING, ID_PLUS}, false);
    Show_Last_Scan();
    Refresh_Summary();
    Invalidate();
}

void CDialogScanInProcess::On_Scan_Complete()
{
    Make_Later_Controls();
    state = SCAN_PAGE_CLEAN;
    Show({ID_PROGRESS, ID_CLEANING_CUSTOM, ID_CLEANING, ID_RESULTS_NOTE, ID_SUMMARY, ID_PAUSE, ID_VIEW_DETAILS,
          ID_SCAN_AGAIN, ID_PROMPT, ID_PROMPT_2, ID_PROMPT_3, ID_RED_BAR, ID_GREEN_BAR, ID_AMBER_BAR},
         false);
    if (CWnd *fix = GetDlgItem(ID_FIX))
        fix->EnableWindow(false);
    Show({ID_FIX}, false);
    Show({ID_SHOW_REPORT, ID_CLEAN_MESSAGE, ID_ADVICE, ID_SETTINGS}, true);
    Post_Parent(Scan_Page_Messages::Save_History, 0, 0);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CDialogScanInProcess::On_Fix()
{
    // records are only ever the page's own scan's
    Check_Job_Owner();
    if ((state != SCAN_PAGE_QUICK_DONE && state != SCAN_PAGE_CUSTOM_DONE) || !holds_records || !engine)
        return;
    // exactly the boxes as they are drawn: they are what the user chose
    std::vector<AKey_Descr *> chosen = details.Checked_Records();
    auto *list = new AList<AKey_Descr *>(4096);
    for (AKey_Descr *record : chosen)
        list->Append(record);
    if (!engine->Start_Clean(list, CDialogScanStepSelectOptions::Job_Owner())) {
        // refused: the list stays ours and the page as it was
        delete list;
        CMessageBox::Show(m_hWnd, language, Text(1830), MB_OK);
        return;
    }
    Show({state == SCAN_PAGE_CUSTOM_DONE ? ID_CLEANING_CUSTOM : ID_CLEANING}, true);
    Show({ID_RESULTS_NOTE, ID_PROMPT, ID_PROMPT_2, ID_PROMPT_3, ID_PLUS}, false);
    Show({ID_PROGRESS}, true);
    progress.SendMessage(PBM_SETPOS, 0);
    // a repair cannot be paused: its button stops it
    SetDlgItemText(ID_PAUSE, Text(132));
    Show({ID_PAUSE}, true);
    if (CWnd *pause = GetDlgItem(ID_PAUSE))
        pause->EnableWindow(true);
    Show({ID_FIX, ID_SCAN_AGAIN}, false);
    state = SCAN_PAGE_REPAIRING;
    Invalidate();
}

void CDialogScanInProcess::On_Pause()
{
    if (!engine)
        return;
    if (state == SCAN_PAGE_REPAIRING) {
        engine->Stop();
        return;
    }
    paused = !paused;
    engine->Pause(paused);
    SetDlgItemText(ID_PAUSE, Text(paused ? 18 : 17));
}

void CDialogScanInProcess::On_Scan_Again()
{
    state = SCAN_PAGE_IDLE;
    Post_Parent(Scan_Page_Messages::Go_To_Page, ID_PAGE_SCAN, 0);
}

void CDialogScanInProcess::On_View_Details()
{
    // while a job runs the rows may still change or go
    if (!holds_records || state == SCAN_PAGE_REPAIRING || !Make_Details())
        return;
    Check_Job_Owner();
    if (holds_records)
        details.ShowWindow(SW_SHOW);
}

bool CDialogScanInProcess::Make_Details()
{
    // a pop-up owned by the main window: shown, it disables the whole window
    return details.m_hWnd || (m_hWnd && details.Create(IDD_SCAN_DETAILS, this));
}

void CDialogScanInProcess::On_Settings_Link()
{
    if (CWnd *parent = GetParent())
        parent->SendMessage(Scan_Page_Messages::Go_To_Page, ID_PAGE_SETTINGS, 0);
}

void CDialogScanInProcess::On_Show_Report()
{
    Post_Parent(Scan_Page_Messages::Go_To_Page, ID_PAGE_REPORT, 0);
    Post_Parent(Scan_Page_Messages::Show_Current_Results, 4, 0);
}

void CDialogScanInProcess::DrawBackGround(Gdiplus::Graphics &graphics, unsigned, unsigned)
{
    // the picture is the whole surface: cleared, not filled by a brush
    graphics.Clear(Gdiplus::Color(0xFFFFFFFF));
    left_edge.Draw(graphics, 0, 0);
    tile.Fill_Across(graphics, 4, 0, 700);
    right_edge.Draw(graphics, 700, 0);
}

BOOL CDialogScanInProcess::OnEraseBkgnd(CDC *dc)
{
    RECT client = {};
    GetClientRect(&client);
    const bool clean = state == SCAN_PAGE_CLEAN;
    const bool with_heading = !clean && state != SCAN_PAGE_IDLE && (state != SCAN_PAGE_ENDED || summary_kept);
    const bool with_cross = state == SCAN_PAGE_QUICK_DONE || state == SCAN_PAGE_CUSTOM_DONE;
    const std::wstring key = std::to_wstring(client.right) + L"x" + std::to_wstring(client.bottom) + L"|" +
                             (clean ? L"c" : with_cross ? L"x" : L"-") + L"|" + (with_heading ? heading : L"");
    HDC screen = ::GetDC(m_hWnd);
    HDC memory = screen ? ::CreateCompatibleDC(screen) : nullptr;
    if (memory && (!erase_picture || key != erase_key)) {
        if (erase_picture)
            ::DeleteObject(erase_picture);
        erase_picture = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
        erase_key.clear();
        if (erase_picture) {
            HGDIOBJ previous = ::SelectObject(memory, erase_picture);
            Draw_Erase(memory);
            ::SelectObject(memory, previous);
            erase_key = key;
        }
    }
    if (memory && erase_picture && erase_key == key) {
        HGDIOBJ previous = ::SelectObject(memory, erase_picture);
        ::BitBlt(dc->m_hDC, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, previous);
    } else {
        Draw_Erase(dc->m_hDC);
    }
    if (memory)
        ::DeleteDC(memory);
    if (screen)
        ::ReleaseDC(m_hWnd, screen);
    return TRUE;
}

void CDialogScanInProcess::Set_Heading_Face(const std::wstring &face)
{
    heading_face = face;
    if (m_hWnd)
        Make_Heading_Font();
}

void CDialogScanInProcess::Make_Heading_Font()
{
    // a machine without the face (and without a generic family) still draws the total, in
    // GDI's nearest face
    if (HDC dc = ::GetDC(m_hWnd)) {
        heading_font = Make_Gdiplus_Font(dc, heading_face.c_str(), 10.0f, Gdiplus::FontStyleBold);
        ::ReleaseDC(m_hWnd, dc);
    }
}

void CDialogScanInProcess::Draw_Erase(HDC dc)
{
    EraseBackGround(m_hWnd, dc);
    Gdiplus::Graphics graphics(dc);
    if (state == SCAN_PAGE_CLEAN) {
        check_mark.Draw(graphics, 250, 110);
        return;
    }
    Gdiplus::Pen frame(Gdiplus::Color(0xFFB6B5B5), 1);
    graphics.DrawRectangle(&frame, 10, 240, 685, 95);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    if (state != SCAN_PAGE_IDLE && (state != SCAN_PAGE_ENDED || summary_kept) && heading_font) {
        Gdiplus::StringFormat format;
        format.SetAlignment(Gdiplus::StringAlignmentFar);
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoClip);
        Gdiplus::SolidBrush orange(Gdiplus::Color(0xFFFF5500));
        const Gdiplus::RectF rect(static_cast<float>(Heading_Rect.left), static_cast<float>(Heading_Rect.top),
                                  static_cast<float>(Heading_Rect.right - Heading_Rect.left),
                                  static_cast<float>(Heading_Rect.bottom - Heading_Rect.top));
        graphics.DrawString(heading.c_str(), -1, heading_font.get(), rect, &format, &orange);
    }
    if (state == SCAN_PAGE_QUICK_DONE || state == SCAN_PAGE_CUSTOM_DONE)
        red_cross.Draw(graphics, 17, 257);
}

HBRUSH CDialogScanInProcess::OnCtlColor(CDC *dc, CWnd *window, UINT controlType)
{
    if (controlType == CTLCOLOR_STATIC) {
        ::SetBkMode(dc->m_hDC, TRANSPARENT);
        int id = window ? window->GetDlgCtrlID() : 0;
        if (id == ID_CLEAN_MESSAGE)
            ::SetTextColor(dc->m_hDC, RGB(0x1A, 0x7C, 0x2F));
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    }
    return CDialog::OnCtlColor(dc, window, controlType);
}
