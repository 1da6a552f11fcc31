// The file cleaner page's views of the scan's set-up, the masks and the exclusions: which
// controls each shows, the tabs, the lists' column widths and the places that move.

#include "CFileScannerDialog.h"

#include "AsLanguage_Manager.h"
#include "CCleanerLists.h"
#include "Link_Beside_Text.h"
#include "filecleaner_ids.h"
#include "Text_Ids.h"

#include <commctrl.h>
#include <algorithm>
#include <iterator>

namespace {

// every control a view shows or hides; the tabs and the location images are not among them
const int View_Controls[] = {1348, 1352, 1353, 1358, 1354, 1366, 1367, 1386, 1387, 1388, 1389, 1761, 1390,
                             1397, 1401, 1411, 1535, 1536, 1649, 1391, 1393, 1361, 1360, 1355, 1356, 462,
                             464,  1379, 1380, 421,  352,  1363, 1399, IDC_FC_LIST_UNAVAILABLE};

// the width a column of the list needs for its caption to show whole
int Caption_Width(CListCtrlStyled &list, int column)
{
    wchar_t caption[128] = {};
    LVCOLUMNW item{};
    item.mask = LVCF_TEXT;
    item.pszText = caption;
    item.cchTextMax = static_cast<int>(std::size(caption));
    return list.GetColumn(column, &item) ? CSkinHeaderCtrl::Title_Width(caption) : 0;
}

// one column of a two-column list takes the width the other leaves; a vertical scroll bar
// that comes or goes with the new width changes the client width once more
void Fill_Width(CListCtrlStyled &list, int filling)
{
    for (int pass = 0; pass < 2; ++pass) {
        CRect client;
        list.GetClientRect(&client);
        const int width = std::max(0, client.Width() - list.GetColumnWidth(1 - filling));
        if (list.GetColumnWidth(filling) == width)
            return;
        list.SetColumnWidth(filling, width);
    }
}

} // namespace

void CFileScannerDialog::Show_Only_Controls(const std::vector<int> &show)
{
    std::vector<int> hide;
    for (int id : View_Controls)
        if (std::find(show.begin(), show.end(), id) == show.end())
            hide.push_back(id);
    Show_Controls(hide, show);
}

CFileScannerDialog::Redraw_Hold::Redraw_Hold(CFileScannerDialog &page_) : page(page_), held(false)
{
    // a hidden page stays hidden: the end of a hold shows the window it is sent to
    if (page.redraw_holds++ > 0 || !page.m_hWnd || !(::GetWindowLongPtrW(page.m_hWnd, GWL_STYLE) & WS_VISIBLE))
        return;
    held = true;
    page.SendMessage(WM_SETREDRAW, FALSE, 0);
}

CFileScannerDialog::Redraw_Hold::~Redraw_Hold()
{
    --page.redraw_holds;
    if (!held || !page.m_hWnd)
        return;
    page.SendMessage(WM_SETREDRAW, TRUE, 0);
    ::RedrawWindow(page.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

void CFileScannerDialog::Show_Controls(const std::vector<int> &hide, const std::vector<int> &show)
{
    Redraw_Hold hold(*this);
    for (int id : hide)
        if (CWnd *control = GetDlgItem(id))
            control->ShowWindow(SW_HIDE);
    for (int id : show)
        if (CWnd *control = GetDlgItem(id))
            control->ShowWindow(SW_SHOW);
}

void CFileScannerDialog::Show_Scan_Setup()
{
    if (language) {
        title.SetText(language->Get_String(Text_Id::Scan));
        subtitle.SetText(language->Get_String(Text_Id::Use_The_Scan_Now_Button));
    }
    // a scan or a clean that runs keeps its view: nothing it uses is discarded under it
    if (Scan_Running() || clean_job.Running())
        return;
    // the main window shows this view too, whichever tab was pressed last
    Select_Tab(tab_drives);
    if (view == VIEW_SCAN_SETUP)
        return;
    Stop_Images();
    view = VIEW_SCAN_SETUP;
    Show_Only_Controls({1348, 421, 1366, 1367});
    current_folder.SetText(L"");
    progress.SendMessage(PBM_SETPOS, 0);
    progress.SendMessage(PBM_SETRANGE32, 0, 100);
    Clear_Found_Rows();
    holds_records = false;
    Invalidate(TRUE);
}

void CFileScannerDialog::Select_Tab(CTabButtonEx &chosen)
{
    for (CTabButtonEx *tab : {&tab_drives, &tab_masks, &tab_exclusions}) {
        if (!tab->m_hWnd)
            continue;
        if (tab == &chosen && tab->Get_State() != CTabButtonEx::SELECTED)
            tab->Select();
        else if (tab != &chosen)
            tab->Deselect();
    }
}

void CFileScannerDialog::Fit_Mask_Columns()
{
    if (!masks.m_hWnd)
        return;
    // the mask column as wide as its caption (50 pixels at least: the masks are short)
    const int mask_width = std::max(50, Caption_Width(masks, 0));
    if (masks.GetColumnWidth(0) != mask_width)
        masks.SetColumnWidth(0, mask_width);
    Fill_Width(masks, 1);
}

void CFileScannerDialog::Fit_Result_Columns()
{
    if (!results.m_hWnd || results.GetHeaderCtrl() == nullptr || results.GetHeaderCtrl()->GetItemCount() < 2)
        return;
    // the list's own margins around a cell's text
    const int cell_margin = 12;
    results.SetColumnWidth(1, std::max(Caption_Width(results, 1), widest_size + cell_margin));
    Fill_Width(results, 0);
}

void CFileScannerDialog::Show_Files_To_Find()
{
    if (view == VIEW_FILES_TO_FIND)
        return;
    Stop_Images();
    view = VIEW_FILES_TO_FIND;
    if (language)
        SetDlgItemText(IDC_FC_REMOVE, language->Get_String(Text_Id::Remove_1356));
    Show_Only_Controls({1352, 1356, 1366, 1367, 1379});
    Show_List_Or_Note(CCleanerLists::LIST_FILE_MASKS);
    if (language) {
        title.SetText(language->Get_String(Text_Id::Files_To_Analyze));
        subtitle.SetText(L"");
    }
    current_folder.SetText(L"");
    Invalidate(TRUE);
}

void CFileScannerDialog::Show_Exclusions()
{
    if (view == VIEW_EXCLUSIONS)
        return;
    Stop_Images();
    view = VIEW_EXCLUSIONS;
    if (language)
        SetDlgItemText(IDC_FC_REMOVE, language->Get_String(Text_Id::Remove_34));
    Show_Only_Controls({1353, 462, 464, 1356, 1366, 1367, 1380});
    Show_List_Or_Note(CCleanerLists::LIST_FILE_EXCLUSIONS);
    if (language) {
        title.SetText(language->Get_String(Text_Id::Files_To_Exclude));
        subtitle.SetText(language->Get_String(Text_Id::Add_Files_Or_Folders_That));
    }
    current_folder.SetText(L"");
    Invalidate(TRUE);
}

void CFileScannerDialog::Start_Images()
{
    for (AAnimated_Image &image : images)
        if (image.m_hWnd)
            image.Start();
}

void CFileScannerDialog::Stop_Images()
{
    for (AAnimated_Image &image : images)
        if (image.m_hWnd)
            image.Stop();
}

void CFileScannerDialog::Place_Locations(int image_top, int label_top)
{
    // images at 30-pixel steps, the cookies a pixel lower, as the labels
    const int image_y[5] = {image_top, image_top + 30, image_top + 60, image_top + 90, image_top + 120};
    const int label_y[5] = {label_top, label_top + 30, label_top + 60, label_top + 91, label_top + 121};
    for (int i = 0; i < 5; ++i) {
        if (images[i].m_hWnd)
            images[i].MoveWindow(185, image_y[i], 13, 13, true);
        if (location_labels[i].m_hWnd)
            location_labels[i].MoveWindow(207, label_y[i], 200, 17, true);
    }
}

void CFileScannerDialog::Place_Settings_Link()
{
    if (cleaned_text.m_hWnd && settings_link.m_hWnd)
        Place_Link_Beside_Text(cleaned_text, cleaned_text.Get_Log_Font(), settings_link, settings_link.Get_Log_Font());
}
