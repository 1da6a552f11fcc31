#include "CDialogScanStepSelectOptions.h"

#include "AsCore.h"
#include "AsLanguage_Manager.h"
#include "Control_Place.h"
#include "CWinApp.h"
#include "Scan_Categories.h"
#include "Scan_Page_Messages.h"
#include "scan_pages_ids.h"
#include "CMessageBox.h"

namespace {
// the scan pages' jobs are theirs, whichever of them started one
const char Owner_Tag = 0;
const int Text_Ids[] = {319, 321, 323, 325, 327, 331, 1762, 336, 333, 504, 510, 972, 975, 977, 1130, 765};
const int Hidden_Ids[] = {874, 982, 868, 973, 872, 979, 382, 755, 510};
const int Description_Area = 765;

const Control_Place Places[] = {
    {754, 20, 7, 542, 23},    {504, 20, 42, 640, 52},   {1131, 21, 106, 14, 13},  {1130, 36, 106, 160, 20},
    {870, 206, 106, 14, 13},  {975, 222, 106, 137, 18}, {322, 21, 127, 14, 13},   {323, 36, 127, 168, 20},
    {318, 206, 127, 14, 13},  {319, 222, 127, 150, 20}, {326, 21, 147, 14, 13},   {327, 36, 147, 168, 20},
    {1763, 206, 147, 14, 13}, {1762, 222, 147, 140, 20}, {866, 21, 167, 14, 13},  {972, 36, 167, 149, 20},
    {330, 206, 167, 14, 13},  {331, 222, 167, 150, 20}, {332, 374, 106, 14, 13},  {333, 390, 106, 147, 20},
    {324, 556, 106, 14, 13},  {325, 572, 106, 146, 20}, {334, 374, 127, 14, 13},  {336, 390, 127, 170, 20},
    {765, 16, 198, 368, 86},  {876, 374, 147, 14, 13},  {977, 390, 147, 144, 18}, {335, 521, 283, 173, 50},
    {320, 374, 167, 14, 13},  {321, 390, 167, 144, 20}, {755, 20, 117, 509, 24},  {382, 521, 46, 173, 50},
    {510, 20, 146, 663, 55},
};
}

BEGIN_MESSAGE_MAP(CDialogScanStepSelectOptions, CDialog)
ON_MESSAGE(Scan_Page_Messages::Label_Hover, On_Label_Hover)
ON_BN_CLICKED(335, On_Scan)
END_MESSAGE_MAP()

CDialogScanStepSelectOptions::CDialogScanStepSelectOptions(AsLanguage_Manager *language, AsCore *engine,
                                                           CWnd *parent)
    : CDialog(IDD_SCAN_OPTIONS, parent), language(language), engine(engine)
{
    if (language)
        language->Add_Listener(this);
}

CDialogScanStepSelectOptions::~CDialogScanStepSelectOptions()
{
    if (language)
        language->Remove_Listener(this);
}

const void *CDialogScanStepSelectOptions::Job_Owner()
{
    return &Owner_Tag;
}

BOOL CDialogScanStepSelectOptions::OnInitDialog()
{
    CDialog::OnInitDialog();
    const UINT picture_ids[6] = {559, 557, 561, 565, 563, 567};
    for (int index = 0; index < 6; ++index)
        pictures[index].LoadFromResource(picture_ids[index], L"PNG", AfxGetResourceHandle());
    // the pictures carry the caption
    scan_button.SubclassDlgItem(335, this);
    quick_button.SubclassDlgItem(382, this);
    scan_button.SetWindowText(L"");
    quick_button.SetWindowText(L"");
    for (int index = 0; index < 2; ++index) {
        headings[index].SubclassDlgItem(index ? 755 : 754, this);
        headings[index].SetTransparent(true);
        headings[index].SetFontBold(true);
        headings[index].SetFontSize(11);
        headings[index].SetTextColor(0x505050);
    }
    int next_label = 0;
    for (const Scan_Categories::Choice &choice : Scan_Categories::Choices()) {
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
        texts[index].SubclassDlgItem(index ? 510 : 504, this);
        texts[index].ClearLinkCursor();
        texts[index].DisableHoverNotify();
        texts[index].SetFontName(L"Trebuchet MS");
        texts[index].SetFontSize(12);
        texts[index].SetBold(false);
    }
    for (int id : Hidden_Ids)
        if (CWnd *control = GetDlgItem(id))
            control->ShowWindow(SW_HIDE);
    for (const Scan_Categories::Choice &choice : Scan_Categories::Choices())
        CheckDlgButton(choice.check_box, BST_CHECKED);
    Set_Language(language ? language->Get_Current_Language() : 1);
    description.SubclassDlgItem(Description_Area, this);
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
    for (int id : {382, 755, 510})
        if (CWnd *control = GetDlgItem(id))
            control->ShowWindow(SW_HIDE);
    Invalidate();
}

void CDialogScanStepSelectOptions::Set_Language(int number)
{
    if (!language || !m_hWnd)
        return;
    language->Set_Texts(this, number, static_cast<int>(sizeof Text_Ids / sizeof Text_Ids[0]), Text_Ids, true);
    SetDlgItemText(754, language->Get_String(19, number));
    SetDlgItemText(755, language->Get_String(45, number));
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
    if (face)
        for (PngButton *button : {&scan_button, &quick_button})
            button->SetImages(face, face - 2, face - 1);
}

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
        Show_Message(language ? language->Get_String(128) : L"Select at least one option");
        return;
    }
    if (!engine)
        return;
    // started first, so a refused start (another job runs) leaves every page as it was
    if (!engine->Start_Scan(mask, Job_Owner())) {
        Show_Message(AsLanguage_Manager::Text_Of(language, 1830));
        return;
    }
    if (CWnd *parent = GetParent())
        parent->PostMessage(Scan_Page_Messages::Start_Scan, 0, 0);
}

void CDialogScanStepSelectOptions::Show_Message(const wchar_t *text)
{
    CMessageBox::Show(m_hWnd, language, text, MB_OK);
}

LRESULT CDialogScanStepSelectOptions::On_Label_Hover(WPARAM label, LPARAM)
{
    int description = Scan_Categories::Description_Of(static_cast<int>(label));
    const wchar_t *text = description && language ? language->Get_String(description) : L"";
    CWnd *area = GetDlgItem(Description_Area);
    if (!area || area->GetWindowText() == text)
        return 0;
    area->SetWindowText(text);
    CRect rect;
    area->GetWindowRect(&rect);
    ScreenToClient(&rect);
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
    return TRUE;
}

HBRUSH CDialogScanStepSelectOptions::OnCtlColor(CDC *dc, CWnd *window, UINT controlType)
{
    if (controlType == CTLCOLOR_STATIC) {
        ::SetBkMode(dc->m_hDC, TRANSPARENT);
        int id = window ? window->GetDlgCtrlID() : 0;
        if (id == Description_Area)
            ::SetTextColor(dc->m_hDC, RGB(0x62, 0x7E, 0x96));
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    }
    return CDialog::OnCtlColor(dc, window, controlType);
}
