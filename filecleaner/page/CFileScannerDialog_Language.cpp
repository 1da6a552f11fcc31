// The file cleaner page in a language: its texts, its lists' captions and default rows, and
// the images of the Clean button and the tabs.

#include "CFileScannerDialog.h"

#include "AsLanguage_Manager.h"
#include "CCleanerLists.h"
#include "CStoredList.h"
#include "filecleaner_ids.h"
#include "Text_Ids.h"

#include <iterator>

namespace {

// Puts the page into a language, both at the start and whenever the language changes. Set_Language
// is the entry: it writes the control texts, has Retext_Lists and Set_Headers renew the lists,
// swaps the button images and ends with the title of the current view. Most texts are fetched for
// the number passed in, but the stored rows and the points list follow the manager's current
// language, so the manager must have switched before the call.
const int Add_Mask_Text = 1864;

// the images of the Clean button and the three tabs (normal, pressed, hover, selected)
struct Language_Images {
    UINT clean[3];
    UINT tabs[3][4];
};
// Row 0 belongs to language 1, row 3 to language 4. Each tab has the same image for pressed and
// selected, so its picture stays the same when a press turns into a selection.
const Language_Images Images_Of_Language[4] = {
    {{596, 594, 592}, {{707, 711, 705, 711}, {723, 703, 721, 703}, {717, 719, 714, 719}}},
    {{1635, 1634, 1633}, {{1426, 1427, 1425, 1427}, {1432, 1424, 1431, 1424}, {1429, 1430, 1428, 1430}}},
    {{1638, 1637, 1636}, {{1565, 1566, 1564, 1566}, {1571, 1563, 1570, 1563}, {1568, 1569, 1567, 1569}}},
    {{1641, 1640, 1639}, {{1467, 1468, 1469, 1468}, {1470, 1471, 1472, 1471}, {1473, 1474, 1475, 1474}}},
};

} // namespace

void CFileScannerDialog::Set_Headers(int number)
{
    if (!language)
        return;
    CRect client;
    exclusions.GetClientRect(&client);
    // A width of -1 keeps the present one; the Fit methods set the mask and results widths after
    // the captions, since a caption can decide how wide a column must be.
    Set_Column(masks, 0, language->Get_String(Text_Id::File_Mask, number), -1);
    Set_Column(masks, 1, language->Get_String(Text_Id::Description, number), -1);
    Fit_Mask_Columns();
    Set_Column(exclusions, 0, language->Get_String(Text_Id::File_Path, number), 5 * (client.Width() / 6));
    Set_Column(exclusions, 1, language->Get_String(Text_Id::Attribute, number), client.Width() / 6);
    Set_Column(results, 0, language->Get_String(Text_Id::Location, number), -1);
    Set_Column(results, 1, language->Get_String(Text_Id::Size, number), -1);
    Fit_Result_Columns();
}

void CFileScannerDialog::Retext_Lists()
{
    if (!language)
        return;
    // Compares the retexted copy with the store and writes only the descriptions that differ, to
    // store and view alike. It works by index, so the retexting must neither add, remove nor
    // reorder rows.
    auto put_back = [](CListCtrlStyled &list, CStoredList &stored, const std::vector<CCleanerLists::Row> &rows) {
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (stored.At(row).second == rows[row].second)
                continue;
            stored.Set_Text(row, 1, rows[row].second);
            list.SetItemText(static_cast<int>(row), 1, rows[row].second.c_str());
        }
    };
    // A copy, so the old descriptions are still in the store to compare with.
    std::vector<CCleanerLists::Row> rows = exclusion_rows.Rows();
    CCleanerLists::Retext_Exclusions(rows, *language);
    put_back(exclusions, exclusion_rows, rows);
    rows = mask_rows.Rows();
    CCleanerLists::Retext_Masks(rows, *language);
    put_back(masks, mask_rows, rows);
}

void CFileScannerDialog::Set_Language(int number)
{
    if (!language || !m_hWnd)
        return;
    cleaned_title.SetText(Cleaned_Title(number).c_str());
    SetDlgItemText(IDC_FC_SHOW_REPORT, language->Get_String(Text_Id::Show_Report, number));
    // the masks' Add button has a text of its own, not its id's
    SetDlgItemText(IDC_FC_ADD_MASK, language->Get_String(Add_Mask_Text, number));
    // These controls take the text whose id equals their own.
    const int own_texts[] = {421, 1411, 1360, 1401, 462, 464, 1356, 1379, 1380, 1386, 1387, 1388, 1389, 1535, 1536, 1649};
    language->Set_Texts(this, number, static_cast<int>(std::size(own_texts)), own_texts, true);
    SetDlgItemText(IDC_FC_STOP_SCAN, language->Get_String(Text_Id::Stop_Scan_133, number));
    SetDlgItemText(IDC_FC_STOP_CLEAN, language->Get_String(Text_Id::Stop_Clean, number));
    location_labels[4].SetText(language->Get_String(Text_Id::Ie_Url_History_982, number));
    // the lists say which language they follow: the manager's, already switched
    Retext_Lists();
    // A note shown in place of a list is itself a text, so it is put up again in the new language.
    if (view == VIEW_FILES_TO_FIND || view == VIEW_EXCLUSIONS)
        Show_List_Or_Note(view == VIEW_FILES_TO_FIND ? CCleanerLists::LIST_FILE_MASKS
                                                     : CCleanerLists::LIST_FILE_EXCLUSIONS);

    if (number >= 0) {
        // Numbers outside 1 to 4 are pulled to the nearest end: 0 uses row 0, 2 uses row 1 and 7
        // uses row 3. A negative number never gets here and leaves the images as they are.
        const Language_Images &set = Images_Of_Language[(number < 2 ? 1 : number > 4 ? 4 : number) - 1];
        clean_button.SetImages(set.clean[0], set.clean[1], set.clean[2]);
        CTabButtonEx *tabs[3] = {&tab_drives, &tab_masks, &tab_exclusions};
        const int tab_ids[3] = {IDC_FC_TAB_DRIVES, IDC_FC_TAB_MASKS, IDC_FC_TAB_EXCLUSIONS};
        for (int i = 0; i < 3; ++i)
            tabs[i]->SetImages(tab_ids[i], set.tabs[i][0], set.tabs[i][1], set.tabs[i][2], set.tabs[i][3]);
    }
    Fill_Points();
    Set_Headers(number);

    struct Titles {
        int view, title, subtitle;
    };
    // At most one entry matches the current view; for a view not listed the titles stay. A
    // subtitle of 0 means none and clears the one left by an earlier view.
    for (const Titles &titles : {Titles{VIEW_SCAN_SETUP, 19, 46}, Titles{VIEW_FILES_TO_FIND, 47, 0},
                                 Titles{VIEW_EXCLUSIONS, 48, 49}, Titles{VIEW_SCANNING, 50, 51},
                                 Titles{VIEW_RESULTS, 21, 0}}) {
        if (view != titles.view)
            continue;
        title.SetText(language->Get_String(titles.title, number));
        subtitle.SetText(titles.subtitle ? language->Get_String(titles.subtitle, number) : L"");
    }
    CString count;
    // The translated text is itself the format, so every language's version needs exactly one
    // place for an integer.
    count.Format(language->Get_String(Text_Id::Total_Unnecessary_Items_Found, number), found_count);
    found_label.SetText(count.GetString());
    // Comes after the texts, because the link follows the last word of a sentence whose length
    // changes with the language.
    Place_Settings_Link();
}
