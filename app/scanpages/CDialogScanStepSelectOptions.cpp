/*
 * Lets the user tick categories and starts a registry scan of the ticked ones. OnInitDialog binds
 * the template's controls, ticks the choices' boxes, fills in the texts and puts everything in
 * place; later language changes come in through Set_Language. A click on the scan button turns the
 * boxes into a mask, hands it to the engine and, once the engine accepts, posts a message to the
 * parent window. Moving over a category label swaps the text of one shared description area. The
 * painting code keeps the static controls see-through over a picture panel.
 */
#include "CDialogScanStepSelectOptions.h"

#include "AsCore.h"
#include "AsLanguage_Manager.h"
#include "Control_Place.h"
#include "CWinApp.h"
#include "Scan_Categories.h"
#include "Scan_Page_Messages.h"
#include "scan_pages_ids.h"
#include "CMessageBox.h"
#include "Text_Ids.h"

namespace {
// the scan pages' jobs are theirs, whichever of them started one
const char Owner_Tag = 0;
// Set_Texts gets this list with a count taken from its size, so an id added here needs no other
// change. The two headings are absent because Set_Language sets them by hand.
const int Text_Ids[] = {
    IDC_CHOICE_LABEL_CLSID, IDC_CHOICE_LABEL_FONTS, IDC_CHOICE_LABEL_APP_PATHS, IDC_CHOICE_LABEL_HELP_FILES,
    IDC_CHOICE_LABEL_STARTUP, IDC_CHOICE_LABEL_SHARED_DLLS, IDC_CHOICE_LABEL_FILE_EXTS, IDC_CHOICE_LABEL_APP_EVENTS,
    IDC_CHOICE_LABEL_FILE_ASSOCIATIONS, IDC_CHOICE_EASY_TEXT, IDC_CHOICE_PRO_TEXT, IDC_CHOICE_LABEL_UNINSTALL,
    IDC_CHOICE_LABEL_MRU_LISTS, IDC_CHOICE_LABEL_SERVICES, IDC_CHOICE_LABEL_START_MENU, IDC_CHOICE_DESCRIPTION
};
// The last three also have an entry in Places, so Layout has to hide them again after it moves
// them.
const int Hidden_Ids[] = {
    IDC_CHOICE_BOX_IE_URL_HISTORY, IDC_CHOICE_LABEL_IE_URL_HISTORY, IDC_CHOICE_BOX_INTERFACES,
    IDC_CHOICE_LABEL_INTERFACES, IDC_CHOICE_BOX_TYPELIBS, IDC_CHOICE_LABEL_TYPELIBS, IDC_CHOICE_QUICK_SCAN,
    IDC_CHOICE_PRO_HEADING, IDC_CHOICE_PRO_TEXT
};
const int Description_Area = IDC_CHOICE_DESCRIPTION;

// Id, left, top, width, height. The boxes stand in columns at x 21, 206, 374 and 556, on rows at y
// 106, 127, 147 and 167, with each label 15 or 16 to the right of its box.
const Control_Place Places[] = {
    {IDC_CHOICE_EASY_HEADING, 20, 7, 542, 23}, {IDC_CHOICE_EASY_TEXT, 20, 42, 640, 52},
    {IDC_CHOICE_BOX_START_MENU, 21, 106, 14, 13}, {IDC_CHOICE_LABEL_START_MENU, 36, 106, 160, 20},
    {IDC_CHOICE_BOX_MRU_LISTS, 206, 106, 14, 13}, {IDC_CHOICE_LABEL_MRU_LISTS, 222, 106, 137, 18},
    {IDC_CHOICE_BOX_APP_PATHS, 21, 127, 14, 13}, {IDC_CHOICE_LABEL_APP_PATHS, 36, 127, 168, 20},
    {IDC_CHOICE_BOX_CLSID, 206, 127, 14, 13}, {IDC_CHOICE_LABEL_CLSID, 222, 127, 150, 20},
    {IDC_CHOICE_BOX_STARTUP, 21, 147, 14, 13}, {IDC_CHOICE_LABEL_STARTUP, 36, 147, 168, 20},
    {IDC_CHOICE_BOX_FILE_EXTS, 206, 147, 14, 13}, {IDC_CHOICE_LABEL_FILE_EXTS, 222, 147, 140, 20},
    {IDC_CHOICE_BOX_UNINSTALL, 21, 167, 14, 13}, {IDC_CHOICE_LABEL_UNINSTALL, 36, 167, 149, 20},
    {IDC_CHOICE_BOX_SHARED_DLLS, 206, 167, 14, 13}, {IDC_CHOICE_LABEL_SHARED_DLLS, 222, 167, 150, 20},
    {IDC_CHOICE_BOX_FILE_ASSOCIATIONS, 374, 106, 14, 13}, {IDC_CHOICE_LABEL_FILE_ASSOCIATIONS, 390, 106, 147, 20},
    {IDC_CHOICE_BOX_HELP_FILES, 556, 106, 14, 13}, {IDC_CHOICE_LABEL_HELP_FILES, 572, 106, 146, 20},
    {IDC_CHOICE_BOX_APP_EVENTS, 374, 127, 14, 13}, {IDC_CHOICE_LABEL_APP_EVENTS, 390, 127, 170, 20},
    {IDC_CHOICE_DESCRIPTION, 16, 198, 368, 86}, {IDC_CHOICE_BOX_SERVICES, 374, 147, 14, 13},
    {IDC_CHOICE_LABEL_SERVICES, 390, 147, 144, 18}, {IDC_CHOICE_SCAN, 521, 283, 173, 50},
    {IDC_CHOICE_BOX_FONTS, 374, 167, 14, 13}, {IDC_CHOICE_LABEL_FONTS, 390, 167, 144, 20},
    {IDC_CHOICE_PRO_HEADING, 20, 117, 509, 24}, {IDC_CHOICE_QUICK_SCAN, 521, 46, 173, 50},
    {IDC_CHOICE_PRO_TEXT, 20, 146, 663, 55},
};
}

BEGIN_MESSAGE_MAP(CDialogScanStepSelectOptions, CDialog)
ON_MESSAGE(Scan_Page_Messages::Label_Hover, On_Label_Hover)
ON_BN_CLICKED(IDC_CHOICE_SCAN, On_Scan)
END_MESSAGE_MAP()

CDialogScanStepSelectOptions::CDialogScanStepSelectOptions(AsLanguage_Manager *language, AsCore *engine,
                                                           CWnd *parent)
    : CDialog(IDD_SCAN_OPTIONS, parent), language(language), engine(engine)
{
    // The listener is registered before the window exists, so Set_Language must cope with a call
    // that comes too early.
    if (language)
        language->Add_Listener(this);
}

CDialogScanStepSelectOptions::~CDialogScanStepSelectOptions()
{
    // The manager keeps a pointer to this page and would call into a destroyed object without
    // this. It must therefore outlive the page.
    if (language)
        language->Remove_Listener(this);
}

// The address of Owner_Tag is the identity, not its value: no other object shares it, so comparing
// pointers is enough to tell whose job is running.
const void *CDialogScanStepSelectOptions::Job_Owner()
{
    return &Owner_Tag;
}

// The work is done here and not in the constructor because subclassing needs the controls' windows
// to exist.
BOOL CDialogScanStepSelectOptions::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The order counts: OnEraseBkgnd draws index 0 as the left edge, 1 as the tile and 2 as the
    // right edge.
    const UINT picture_ids[6] = {559, 557, 561, 565, 563, 567};
    for (int index = 0; index < 6; ++index)
        pictures[index].LoadFromResource(picture_ids[index], L"PNG", AfxGetResourceHandle());
    // the pictures carry the caption
    scan_button.SubclassDlgItem(IDC_CHOICE_SCAN, this);
    quick_button.SubclassDlgItem(IDC_CHOICE_QUICK_SCAN, this);
    scan_button.SetWindowText(L"");
    quick_button.SetWindowText(L"");
    for (int index = 0; index < 2; ++index) {
        headings[index].SubclassDlgItem(index ? IDC_CHOICE_PRO_HEADING : IDC_CHOICE_EASY_HEADING, this);
        headings[index].SetTransparent(true);
        headings[index].SetFontBold(true);
        headings[index].SetFontSize(11);
        headings[index].SetTextColor(0x505050);
    }
    int next_label = 0;
    for (const Scan_Categories::Choice &choice : Scan_Categories::Choices()) {
        // At most 13 labels are bound. A choice beyond that would keep its plain label, yet its
        // box would still be ticked below and counted by Get_Mask.
        if (next_label == 13)
            break;
        CLabelEx &label = category_labels[next_label++];
        label.SubclassDlgItem(choice.label, this);
        label.InitHoverTracking();
        label.SetCheckBoxId(choice.check_box);
        label.SetFontName(L"Trebuchet MS");
        label.SetFontSize(12);
        label.SetBold(false);
    }
    for (int index = 0; index < 2; ++index) {
        texts[index].SubclassDlgItem(index ? IDC_CHOICE_PRO_TEXT : IDC_CHOICE_EASY_TEXT, this);
        texts[index].ClearLinkCursor();
        texts[index].DisableHoverNotify();
        texts[index].SetFontName(L"Trebuchet MS");
        texts[index].SetFontSize(12);
        texts[index].SetBold(false);
    }
    for (int id : Hidden_Ids)
        if (CWnd *control = GetDlgItem(id))
            control->ShowWindow(SW_HIDE);
    // Everything starts ticked, so an immediate click on the scan button asks for all choices.
    for (const Scan_Categories::Choice &choice : Scan_Categories::Choices())
        CheckDlgButton(choice.check_box, BST_CHECKED);
    Set_Language(language ? language->Get_Current_Language() : 1);
    description.SubclassDlgItem(Description_Area, this);
    // A COLORREF holds blue, green, red from the high byte down: 0x967E62 is RGB(0x62, 0x7E,
    // 0x96), the colour OnCtlColor uses for the same control.
    description.SetTextColor(0x967E62);
    description.SetFontName(L"Trebuchet MS");
    description.SetFontSize(11);
    description.ClearLinkCursor();
    description.DisableHoverNotify();
    Layout();
    return TRUE;
}

void CDialogScanStepSelectOptions::Layout()
{
    Move_Controls(m_hWnd, Places, false);
    // Shown, these would cover live controls: the heading spans y 117 to 141 and the text y 146 to
    // 201, right across the rows of check boxes.
    for (int id : {IDC_CHOICE_QUICK_SCAN, IDC_CHOICE_PRO_HEADING, IDC_CHOICE_PRO_TEXT})
        if (CWnd *control = GetDlgItem(id))
            control->ShowWindow(SW_HIDE);
    Invalidate();
}

void CDialogScanStepSelectOptions::Set_Language(int number)
{
    // A call before the window exists is dropped without loss, since OnInitDialog asks for the
    // current language itself.
    if (!language || !m_hWnd)
        return;
    language->Set_Texts(this, number, static_cast<int>(sizeof Text_Ids / sizeof Text_Ids[0]), Text_Ids, true);
    SetDlgItemText(IDC_CHOICE_EASY_HEADING, language->Get_String(Text_Id::Scan, number));
    SetDlgItemText(IDC_CHOICE_PRO_HEADING, language->Get_String(Text_Id::Custom_Scan, number));
    // the faces a, a - 2, a - 1 (normal, hover, pressed) carry the caption in the language
    UINT face = 0;
    if (number == 0 || number == 1)
        face = 156;
    else if (number == 2)
        face = 833;
    else if (number == 3)
        face = 950;
    else if (number == 4)
        face = 1089;
    // Language 2 gives face 833, so the buttons get 833 normal, 831 hover and 832 pressed. An
    // unlisted number leaves face at 0 and the buttons keep the pictures they had.
    if (face)
        for (PngButton *button : {&scan_button, &quick_button})
            button->SetImages(face, face - 2, face - 1);
}

// Reads the boxes afresh on each call, so no stored selection can fall out of step with the
// screen. On_Scan takes a result of 0 as nothing chosen.
unsigned CDialogScanStepSelectOptions::Get_Mask() const
{
    std::vector<int> checked;
    for (const Scan_Categories::Choice &choice : Scan_Categories::Choices())
        if (IsDlgButtonChecked(choice.check_box) == BST_CHECKED)
            checked.push_back(choice.check_box);
    return Scan_Categories::Mask_Of(checked);
}

void CDialogScanStepSelectOptions::On_Scan()
{
    unsigned mask = Get_Mask();
    if (mask == 0) {
        Show_Message(language ? language->Get_String(Text_Id::Select_At_Least_One_Option_128) : L"Select at least one option");
        return;
    }
    if (!engine)
        return;
    // started first, so a refused start (another job runs) leaves every page as it was
    if (!engine->Start_Scan(mask, Job_Owner())) {
        Show_Message(AsLanguage_Manager::Text_Of(language, Text_Id::Another_Task_Of_Quillmark_Hivekeeper));
        return;
    }
    // Posted, not sent, so this click handler returns before the parent reacts to the scan that is
    // already running.
    if (CWnd *parent = GetParent())
        parent->PostMessage(Scan_Page_Messages::Start_Scan, 0, 0);
}

void CDialogScanStepSelectOptions::Show_Message(const wchar_t *text)
{
    CMessageBox::Show(m_hWnd, language, text, MB_OK);
}

LRESULT CDialogScanStepSelectOptions::On_Label_Hover(WPARAM label, LPARAM)
{
    // The local hides the member label of the same name; here it is a text id, and 0 means no
    // description, which empties the area.
    int description = Scan_Categories::Description_Of(static_cast<int>(label));
    const wchar_t *text = description && language ? language->Get_String(description) : L"";
    CWnd *area = GetDlgItem(Description_Area);
    // An unchanged text ends here, which spares a repaint and its flicker while the mouse stays on
    // one label.
    if (!area || area->GetWindowText() == text)
        return 0;
    area->SetWindowText(text);
    CRect rect;
    area->GetWindowRect(&rect);
    ScreenToClient(&rect);
    // The area has no background of its own, so new text would be drawn over the old. Erasing this
    // part of the page repaints the panel beneath first, then the child. The rectangle must be in
    // client coordinates, hence the conversion above.
    RedrawWindow(&rect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return 0;
}

BOOL CDialogScanStepSelectOptions::OnEraseBkgnd(CDC *dc)
{
    CRect client;
    GetClientRect(&client);
    ::FillRect(dc->m_hDC, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    // the panel, 709 x 265: its edges and the tile between them
    Gdiplus::Graphics graphics(dc->m_hDC);
    pictures[0].Draw(graphics, 0, 0);
    pictures[1].Fill_Across(graphics, 4, 0, 703);
    pictures[2].Draw(graphics, 705, 0);
    // TRUE tells Windows the background is done; the default erase would paint over the panel.
    return TRUE;
}

HBRUSH CDialogScanStepSelectOptions::OnCtlColor(CDC *dc, CWnd *window, UINT controlType)
{
    // Check boxes ask for their colours through this type too, so they as well as the labels let
    // the panel show through. The hollow brush leaves the background unpainted, which is why
    // On_Label_Hover has to erase it.
    if (controlType == CTLCOLOR_STATIC) {
        ::SetBkMode(dc->m_hDC, TRANSPARENT);
        int id = window ? window->GetDlgCtrlID() : 0;
        if (id == Description_Area)
            ::SetTextColor(dc->m_hDC, RGB(0x62, 0x7E, 0x96));
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    }
    return CDialog::OnCtlColor(dc, window, controlType);
}
