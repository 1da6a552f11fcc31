// The file cleaner page's editing of its mask and exclusion lists, and where they are kept.

#include "CFileScannerDialog.h"

#include "AsLanguage_Manager.h"
#include "CAddExtention.h"
#include "CCleanerLists.h"
#include "CFileDialogLocalized.h"
#include "CMessageBox.h"
#include "CProgramLog.h"
#include "CStoredList.h"
#include "filecleaner_ids.h"
#include "Text_Ids.h"

#include <shlobj.h>
#include <algorithm>

namespace {

// what the folder picker asks for, above its tree
const int Excluded_Folder_Instruction = 2011;

// The iterator pair widens what() one char to one wchar_t, with no code page conversion. When
// GetProgramLog gives no log, the failure is dropped silently.
void Log_Failure(const wchar_t *title, const std::exception &error)
{
    if (CProgramLog *log = GetProgramLog()) {
        std::wstring text(error.what(), error.what() + std::char_traits<char>::length(error.what()));
        log->WriteEntry(title, text.c_str());
    }
}

// Choose_Folder hands this to the shell, and data is the lParam it set there: the page's language,
// which may be null. The dialog then keeps the system's own caption and Cancel text, but the check
// of the selected folder still runs.
int CALLBACK Browse_Folder_Callback(HWND window, UINT message, LPARAM lparam, LPARAM data)
{
    auto *language = reinterpret_cast<AsLanguage_Manager *>(data);
    if (message == BFFM_INITIALIZED && language) {
        ::SetDlgItemTextW(window, IDCANCEL, language->Get_String(Text_Id::Cancel_380));
        ::SetWindowTextW(window, language->Get_String(Text_Id::Browse_For_Folder));
    } else if (message == BFFM_SELCHANGED) {
        // A root such as "C:\" is 3 characters long and leaves OK disabled, while "C:\A" with 4
        // enables it. An item with no file system path fails the conversion and disables OK too.
        wchar_t path[MAX_PATH + 1] = {};
        // a drive root cannot be chosen: it would exclude a whole drive
        const bool usable = ::SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(lparam), path) &&
                            wcslen(path) > 3;
        ::SendMessageW(window, BFFM_ENABLEOK, 0, usable ? 1 : 0);
    }
    return 0;
}

} // namespace

std::wstring CFileScannerDialog::Get_List_File_Path(int type)
{
    return CCleanerLists::Get_List_File_Path(type);
}

// Rebuilds the control from the stored rows so that row i of the control is row i of the store.
// Insert_Row, Delete_Row and Remove_Items rely on that match and index both with the same number.
void CFileScannerDialog::Show_Rows(CListCtrlStyled &list, const CStoredList &rows)
{
    list.DeleteAllItems();
    for (std::size_t i = 0; i < rows.Size(); ++i) {
        const int row = list.InsertItem(static_cast<int>(i), rows.At(i).first.c_str());
        list.SetItemText(row, 1, rows.At(i).second.c_str());
    }
}

// The control goes first, and the store then takes the index the control returned, not the one
// asked for, so the two stay parallel. If the control refuses the row, the store is left alone.
void CFileScannerDialog::Insert_Row(CListCtrlStyled &list, CStoredList &rows, std::size_t at,
                                    const CStoredList::Row &row)
{
    const int shown = list.InsertItem(static_cast<int>(at), row.first.c_str());
    if (shown < 0)
        return;
    list.SetItemText(shown, 1, row.second.c_str());
    rows.Insert(static_cast<std::size_t>(shown), row);
}

// The mirror of Insert_Row: the stored row is erased only once the control has dropped its own, so
// a failed deletion cannot shift one against the other.
void CFileScannerDialog::Delete_Row(CListCtrlStyled &list, CStoredList &rows, int row)
{
    if (list.DeleteItem(row))
        rows.Erase(static_cast<std::size_t>(row));
}

// Writes the stored rows, not the control's text, to the file of the given type. A type that is
// neither masks nor exclusions means the results, for which no unsaved flag is kept.
void CFileScannerDialog::Save_List(int type, bool tell)
{
    const bool masks_list = type == CCleanerLists::LIST_FILE_MASKS;
    const bool exclusions_list = type == CCleanerLists::LIST_FILE_EXCLUSIONS;
    const CListCtrlStyled &shown = masks_list ? masks : exclusions_list ? exclusions : results;
    const CStoredList &rows = masks_list ? mask_rows : exclusions_list ? exclusion_rows : result_rows;
    // a list whose view never came was never filled from its file: nothing is saved over it
    if (!shown.m_hWnd)
        return;
    const std::wstring path = Get_List_File_Path(type);
    // Stays false when Save throws, so an exception and a plain refusal end the same way: the flag
    // stays raised and the warning may be shown.
    bool saved = false;
    try {
        saved = rows.Save(path);
    } catch (const std::exception &error) {
        Log_Failure(L"CListCtrl::Save", error);
    }
    // a list not saved now is tried again at the close
    if (masks_list)
        unsaved.masks = !saved;
    else if (exclusions_list)
        unsaved.exclusions = !saved;
    // the page closing is told nothing: a box then would hold up the program's end
    if (saved || !tell)
        return;
    Show_Message(Path_Text(List_Not_Saved_Text, path), MB_ICONWARNING);
}

// Without a language the pattern is a bare "%s", so the message is the path alone.
std::wstring CFileScannerDialog::Path_Text(int text_id, const std::wstring &path) const
{
    return AsLanguage_Manager::Filled(language ? language->Get_String(text_id) : L"%s", {path});
}

// Both vectors are emptied into locals before the first box opens, so a call arriving while a box
// is up finds nothing to repeat. The unrecorded lists are told first, then the kept ones, then the
// unavailable ones.
void CFileScannerDialog::Tell_Kept_Lists()
{
    std::vector<std::wstring> kept, unrecorded;
    kept.swap(kept_lists);
    unrecorded.swap(unrecorded_lists);
    auto tell = [this](int text_id, const std::wstring &path) { Show_Message(Path_Text(text_id, path), MB_ICONWARNING); };
    for (const std::wstring &path : unrecorded)
        tell(List_Unrecorded_Text, path);
    for (const std::wstring &path : kept)
        tell(229, path);
    if (unavailable_told)
        return;
    // Raised before the boxes for the same reason. The unavailable_lists themselves are not
    // emptied, because List_Unavailable goes on consulting them to block edits; Lists_Available
    // lowers the flag to have them told again.
    unavailable_told = true;
    for (const std::wstring &path : unavailable_lists)
        tell(List_Unavailable_Text, path);
}

// Types other than masks and exclusions get an empty name and so count as available, as does a
// list whose file name is still empty.
bool CFileScannerDialog::List_Unavailable(int type) const
{
    // The last branch is a temporary, which makes the whole conditional a copy; binding it to a
    // const reference keeps that copy alive to the end of the method.
    const std::wstring &file = type == CCleanerLists::LIST_FILE_MASKS        ? mask_file
                               : type == CCleanerLists::LIST_FILE_EXCLUSIONS ? exclusion_file
                                                                               : std::wstring();
    return !file.empty() && std::find(unavailable_lists.begin(), unavailable_lists.end(), file) != unavailable_lists.end();
}

// Treats each type but the masks as the exclusions. For an available list only the buttons are
// touched; the list and the note keep the visibility they had.
void CFileScannerDialog::Show_List_Or_Note(int type)
{
    const bool masks_view = type == CCleanerLists::LIST_FILE_MASKS;
    const bool unavailable = List_Unavailable(type);
    CListCtrlStyled &list = masks_view ? masks : exclusions;
    // IDC_FC_REMOVE serves both views, so its state follows the list this was last called for.
    const std::vector<int> buttons = masks_view ? std::vector<int>{IDC_FC_REMOVE, IDC_FC_DEFAULT_MASKS, IDC_FC_ADD_MASK}
                                                : std::vector<int>{IDC_FC_REMOVE, IDC_FC_DEFAULT_EXCLUSIONS,
                                                                   IDC_FC_ADD_FILE, IDC_FC_ADD_FOLDER};
    for (int id : buttons)
        if (CWnd *button = GetDlgItem(id))
            button->EnableWindow(!unavailable);
    CWnd *note = GetDlgItem(IDC_FC_LIST_UNAVAILABLE);
    if (!unavailable || !note || !list.m_hWnd)
        return;
    // the rows are not the user's: nothing stands in for them, the note says why
    CRect place;
    // GetWindowRect answers in screen coordinates, while SetWindowPos places a child in its
    // parent's client coordinates, hence the conversion before the note takes over the list's
    // rectangle.
    list.GetWindowRect(&place);
    ScreenToClient(&place);
    list.ShowWindow(SW_HIDE);
    const std::wstring &file = masks_view ? mask_file : exclusion_file;
    note->SetWindowText(
        AsLanguage_Manager::Filled(AsLanguage_Manager::Text_Of(language, List_Not_Shown_Text), {file}).c_str());
    note->SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    note->ShowWindow(SW_SHOW);
}

// Asked by On_Scan_Now when a drive is among the chosen places. Lowering the flag first makes
// Tell_Kept_Lists name the unreadable files at each refused scan, not just once; one unreadable
// list is enough to refuse.
bool CFileScannerDialog::Lists_Available()
{
    if (unavailable_lists.empty())
        return true;
    unavailable_told = false;
    Tell_Kept_Lists();
    return false;
}

// Replaces the whole list, the user's own rows included, and marks it unsaved without writing the
// file. Save_List lowers the mark when a later save succeeds.
void CFileScannerDialog::Set_Default_List(int type)
{
    if (!language)
        return;
    // the defaults never stand in for rows that could not be read
    if (List_Unavailable(type))
        return;
    if (type == CCleanerLists::LIST_FILE_MASKS) {
        mask_rows.Set_Rows(CCleanerLists::Default_Masks(*language));
        Show_Rows(masks, mask_rows);
        Fit_Mask_Columns();
        unsaved.masks = true;
    } else if (type == CCleanerLists::LIST_FILE_EXCLUSIONS) {
        // The defaults are built before Set_Rows is entered, so an exception while building them
        // leaves the rows, the control and the flag untouched.
        exclusion_rows.Set_Rows(CCleanerLists::Default_Exclusions(drives));
        Show_Rows(exclusions, exclusion_rows);
        unsaved.exclusions = true;
    }
}

// With owned false the box gets no owner window, which the scan's error event uses when it is
// raised on a thread other than the page's.
int CFileScannerDialog::Show_Message(const std::wstring &text, UINT flags, bool owned)
{
    return CMessageBox::Show(owned ? m_hWnd : nullptr, language, text.c_str(), flags);
}

bool CFileScannerDialog::Confirm(const wchar_t *text)
{
    CMessageBox box(language, L"", text, 1, this);
    return box.DoModal() == IDOK;
}

// The two strings are written only after OK. The extension may still be empty then, which Add_Mask
// checks for itself.
bool CFileScannerDialog::Ask_Extension(std::wstring &extension, std::wstring &description)
{
    CAddExtention dialog(nullptr);
    if (dialog.DoModal() != IDOK)
        return false;
    extension = dialog.m_extension.GetString();
    description = dialog.m_description.GetString();
    return true;
}

// MFC's filter form: a label and its pattern parted by a bar, with two bars closing the list.
std::wstring CFileScannerDialog::File_Filter(const AsLanguage_Manager *language)
{
    return std::wstring(AsLanguage_Manager::Text_Of(language, Text_Id::All_Files)) + L"|*.*||";
}

std::wstring CFileScannerDialog::Choose_File()
{
    const std::wstring filter = File_Filter(language);
    CFileDialogLocalized dialog(language, true, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter.c_str(),
                                this);
    if (language)
        dialog.m_ofn.lpstrTitle = language->Get_String(Text_Id::Open);
    dialog.DoModal();
    return dialog.GetPathName().GetString();
}

// Gives an empty string when the dialog is cancelled, when the item has no file system path or
// when the shell's allocator cannot be had. Add_Folder takes all of these as no choice.
std::wstring CFileScannerDialog::Choose_Folder()
{
    // Fetched before the dialog opens, because the item list it returns belongs to the caller and
    // has to be freed through this allocator.
    IMalloc *allocator = nullptr;
    if (FAILED(::SHGetMalloc(&allocator)) || !allocator)
        return std::wstring();
    BROWSEINFOW browse{};
    browse.hwndOwner = m_hWnd;
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NONEWFOLDERBUTTON;
    // BROWSEINFOW holds only a pointer to the text, so this string has to live until the dialog
    // has closed.
    const std::wstring instruction = AsLanguage_Manager::Text_Of(language, Excluded_Folder_Instruction);
    browse.lpszTitle = instruction.c_str();
    browse.lpfn = Browse_Folder_Callback;
    browse.lParam = reinterpret_cast<LPARAM>(language);
    std::wstring chosen;
    if (LPITEMIDLIST item = ::SHBrowseForFolderW(&browse)) {
        wchar_t path[MAX_PATH + 1] = {};
        if (::SHGetPathFromIDListW(item, path))
            chosen = path;
        allocator->Free(item);
    }
    allocator->Release();
    return chosen;
}

// Only a mask judged too broad is answered with a warning; an empty or already listed one ends the
// method silently, with nothing changed or saved.
void CFileScannerDialog::Add_Mask()
{
    if (List_Unavailable(CCleanerLists::LIST_FILE_MASKS))
        return;
    std::wstring extension, description;
    if (!Ask_Extension(extension, description))
        return;
    if (extension.empty())
        return;
    if (CCleanerLists::Is_Too_Broad_Mask(extension)) {
        Show_Message(AsLanguage_Manager::Filled(AsLanguage_Manager::Text_Of(language, Text_Id::The_Mask_Would_Match_Nearly), {extension}),
                     MB_ICONWARNING);
        return;
    }
    if (CCleanerLists::Mask_Listed(mask_rows.Column(0), extension))
        return;
    // New masks go in at the top, index 0, whereas new exclusions are appended at the end.
    Insert_Row(masks, mask_rows, 0, {extension, description});
    Fit_Mask_Columns();
    Save_List(CCleanerLists::LIST_FILE_MASKS);
}

void CFileScannerDialog::Remove_Items()
{
    CListCtrlStyled *list = view == VIEW_FILES_TO_FIND ? &masks : view == VIEW_EXCLUSIONS ? &exclusions : nullptr;
    if (!list || !language)
        return;
    if (List_Unavailable(list == &masks ? CCleanerLists::LIST_FILE_MASKS : CCleanerLists::LIST_FILE_EXCLUSIONS))
        return;
    if (list->GetSelectedCount() == 0) {
        Show_Message(language->Get_String(Text_Id::No_Item_Selected), MB_ICONINFORMATION);
        return;
    }
    if (!Confirm(language->Get_String(Text_Id::Are_You_Sure_You_Want)))
        return;
    if (list == &masks) {
        bool stopped = false;
        // The count may be smaller than the selection, with stopped set, so that the mask list is
        // not emptied. The loop takes selected rows from the top, so those lowest in the list are
        // the ones that stay.
        const int removed = CCleanerLists::Masks_To_Remove(masks.GetItemCount(), masks.GetSelectedCount(), stopped);
        for (int i = 0; i < removed; ++i) {
            // Searches from the start each time, since a deletion moves the later rows up: with
            // rows 1 and 3 selected, deleting 1 turns 3 into 2, and the next search finds it
            // there.
            const int row = masks.GetNextItem(-1, LVNI_SELECTED);
            if (row < 0)
                break;
            Delete_Row(masks, mask_rows, row);
        }
        Fit_Mask_Columns();
        if (stopped)
            Show_Message(language->Get_String(Text_Id::At_Least_One_Extension_Must), MB_ICONINFORMATION);
        Save_List(CCleanerLists::LIST_FILE_MASKS);
        return;
    }
    // Saves after each deletion, because a protected row ends the method at once. With rows 0 and
    // 2 selected and 2 protected, row 0 is gone from the list and the file is written before the
    // refusal is shown.
    for (int row = exclusions.GetNextItem(-1, LVNI_SELECTED); row >= 0;
         row = exclusions.GetNextItem(-1, LVNI_SELECTED)) {
        if (CCleanerLists::Is_Protected_Exclusion(exclusion_rows.At(static_cast<std::size_t>(row)).first)) {
            Show_Message(language->Get_String(Text_Id::This_Folder_Can_Not_Be), MB_OK);
            return;
        }
        Delete_Row(exclusions, exclusion_rows, row);
        Save_List(CCleanerLists::LIST_FILE_EXCLUSIONS);
    }
}

void CFileScannerDialog::Add_File()
{
    if (List_Unavailable(CCleanerLists::LIST_FILE_EXCLUSIONS))
        return;
    const std::wstring path = Choose_File();
    if (path.empty() || !language)
        return;
    if (CCleanerLists::Exclusion_Listed(exclusion_rows.Column(0), path))
        return;
    Insert_Row(exclusions, exclusion_rows, exclusion_rows.Size(), {path, language->Get_String(Text_Id::File)});
    Save_List(CCleanerLists::LIST_FILE_EXCLUSIONS);
}

// Unlike Add_File, this saves even when the folder is already listed, which also writes out
// defaults that were set but not yet saved.
void CFileScannerDialog::Add_Folder()
{
    if (List_Unavailable(CCleanerLists::LIST_FILE_EXCLUSIONS))
        return;
    const std::wstring path = Choose_Folder();
    if (path.empty() || !language)
        return;
    if (!CCleanerLists::Exclusion_Listed(exclusion_rows.Column(0), path))
        Insert_Row(exclusions, exclusion_rows, exclusion_rows.Size(), {path, language->Get_String(Text_Id::Folder)});
    Save_List(CCleanerLists::LIST_FILE_EXCLUSIONS);
}

void CFileScannerDialog::On_Default_Masks()
{
    Set_Default_List(CCleanerLists::LIST_FILE_MASKS);
}

// A failure here goes to the program log only; no box is shown.
void CFileScannerDialog::On_Default_Exclusions()
{
    try {
        Set_Default_List(CCleanerLists::LIST_FILE_EXCLUSIONS);
    } catch (const std::exception &error) {
        // a folder that cannot be found leaves the list as it was
        Log_Failure(L"CFileScannerDialog::On_Default_Exclusions", error);
    }
}
