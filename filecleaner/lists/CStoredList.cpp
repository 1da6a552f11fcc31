/*
 * Holds a list's rows in memory, moves them to and from a two-column file through CListDigests,
 * and prepares the mask and exclusion lists at the start. Init_Lists reads the masks first and
 * then the exclusions, puts defaults in place of missing or unrecorded files, and afterwards
 * brings the rows' texts into the current language. What the caller must save, tell the user or
 * leave alone comes back through the returned paths and the optional output arguments.
 */
#include "CStoredList.h"
#include "AsLanguage_Manager.h"
#include "CCleanerPaths.h"
#include "CListDigests.h"
#include "CListFile.h"
#include "CProgramLog.h"
#include "Text_Ids.h"

#include <windows.h>
#include <shlobj.h>
#include <algorithm>
#include <exception>
#include <list>

std::vector<std::wstring> CStoredList::Column(int column) const
{
    std::vector<std::wstring> texts;
    for (const Row &row : rows)
        texts.push_back(column == 0 ? row.first : row.second);
    return texts;
}

void CStoredList::Insert(std::size_t at, Row row)
{
    // A place past the end is cut to the size: with 3 rows, place 10 inserts at index 3.
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(std::min(at, rows.size())), std::move(row));
}

void CStoredList::Erase(std::size_t row)
{
    if (row >= rows.size())
        return;
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(row));
}

// Any column but 0 means the second text. A row past the end throws std::out_of_range here,
// whereas Erase ignores it.
void CStoredList::Set_Text(std::size_t row, int column, const std::wstring &text)
{
    (column == 0 ? rows.at(row).first : rows.at(row).second) = text;
}

bool CStoredList::Save(const std::wstring &path) const
{
    std::list<std::wstring> first, second;
    for (const Row &row : rows) {
        first.push_back(row.first);
        second.push_back(row.second);
    }
    return CListDigests::Save(path, first, second);
}

CListFile::Loaded CStoredList::Load(const std::wstring &path, std::wstring *kept_copy)
{
    std::list<std::wstring> first, second;
    const CListFile::Loaded loaded = CListDigests::Load(path, first, second, kept_copy);
    // Counts the rows inserted, which go above those already in the list: file rows A, B and an
    // old row X give A, B, X. The count then bounds the second column, so with texts 1, 2, 3 the
    // third is dropped and X keeps its own second text.
    std::size_t row = 0;
    for (std::wstring &text : first)
        Insert(row++, Row(std::move(text), std::wstring()));
    // a second column longer than the first has no rows for the rest
    std::size_t at = 0;
    for (auto text = second.begin(); at < row && text != second.end(); ++text, ++at)
        rows[at].second = std::move(*text);
    return loaded;
}

bool CStoredList::Drop_Too_Broad_Masks(const AsLanguage_Manager &language)
{
    bool dropped = false;
    // Runs from the last row to the first, so an erase shifts only rows already checked. The test
    // comes before the decrement: 3 rows give indexes 2, 1, 0, and the unsigned counter is never
    // used after wrapping.
    for (std::size_t row = rows.size(); row-- > 0;) {
        // A copy, because the log entry needs the text after Erase has removed the row.
        const std::wstring mask = rows[row].first;
        if (!CCleanerLists::Is_Too_Broad_Mask(mask))
            continue;
        Erase(row);
        dropped = true;
        if (CProgramLog *log = GetProgramLog())
            log->WriteEntry(L"CFileScannerDialog::Init_Lists",
                            (L"Mask dropped, it matches nearly every file: \"" + mask + L"\"").c_str());
    }
    // a file of nothing but such masks leaves the defaults
    if (rows.empty())
        Set_Rows(CCleanerLists::Default_Masks(language));
    return dropped;
}

std::vector<std::wstring> CStoredList::Init_Lists(CStoredList &masks, CStoredList &exclusions,
                                                  const AsLanguage_Manager &language,
                                                  const std::list<DriveInfo> &drives, const std::wstring &mask_file,
                                                  const std::wstring &exclusion_file,
                                                  std::vector<std::wstring> *unavailable, Unsaved *unsaved,
                                                  std::vector<std::wstring> *unrecorded)
{
    Unsaved left;
    std::vector<std::wstring> kept;
    bool exclusions_unavailable = false;
    // Refused when the file holds rows that could not be read: the list then stays empty,
    // so that nothing stands in for the user's rows.
    auto read = [&](CStoredList &list, const std::wstring &file) {
        std::wstring copy;
        const CListFile::Loaded loaded = list.Load(file, &copy);
        // An unrecorded file that is not held has been kept aside, so defaults may take its place;
        // its copy is reported apart from the damaged ones. If it is held, it falls through and
        // ends as Refused.
        if (loaded == CListFile::Loaded::Unrecorded && !CListFile::Is_Held(file)) {
            if (unrecorded)
                unrecorded->push_back(copy);
            return loaded;
        }
        if (!copy.empty())
            kept.push_back(copy);
        if (loaded == CListFile::Loaded::Missing ||
            (loaded != CListFile::Loaded::Refused && !CListFile::Is_Held(file)))
            return loaded;
        // Also removes rows that were read before the damage. The callers below see Refused
        // whatever the cause, and so neither put in defaults nor mark the list as unsaved.
        list.Clear();
        if (unavailable)
            unavailable->push_back(file);
        if (CProgramLog *log = GetProgramLog())
            log->WriteEntry(L"CFileScannerDialog::Init_Lists", (L"The list is not available: " + file).c_str());
        return CListFile::Loaded::Refused;
    };
    try {
        // a file the program did not write gives way to the defaults, saved over it at the
        // close with their digest, so it is told once
        const CListFile::Loaded loaded_masks = read(masks, mask_file);
        // Defaults need no check for broad masks. For rows from a file, the check stands left of
        // the || so that it runs for a damaged file too.
        if (loaded_masks == CListFile::Loaded::Missing || loaded_masks == CListFile::Loaded::Unrecorded)
            masks.Set_Rows(CCleanerLists::Default_Masks(language));
        else if (loaded_masks != CListFile::Loaded::Refused)
            left.masks = masks.Drop_Too_Broad_Masks(language) || loaded_masks == CListFile::Loaded::Damaged;
        left.masks = left.masks || loaded_masks == CListFile::Loaded::Unrecorded;
        const CListFile::Loaded loaded_exclusions = read(exclusions, exclusion_file);
        if (loaded_exclusions == CListFile::Loaded::Missing || loaded_exclusions == CListFile::Loaded::Unrecorded)
            exclusions.Set_Rows(CCleanerLists::Default_Exclusions(drives));
        left.exclusions =
            loaded_exclusions == CListFile::Loaded::Damaged || loaded_exclusions == CListFile::Loaded::Unrecorded;
        // Remembered because an empty exclusion list has two meanings: a refused file, which must
        // stay without rows, or a failed start, which gets the fallback below.
        exclusions_unavailable = loaded_exclusions == CListFile::Loaded::Refused;
    } catch (const std::exception &error) {
        if (CProgramLog *log = GetProgramLog()) {
            std::wstring text(error.what(), error.what() + std::char_traits<char>::length(error.what()));
            log->WriteEntry(L"CFileScannerDialog::Init_Lists", text.c_str());
        }
    }
    // the rows a file gave hold the program's texts in the language they were saved in
    for (CStoredList *list : {&masks, &exclusions}) {
        // Works on a copy, since Rows() gives only const access; Set_Rows puts the changed rows
        // back.
        std::vector<Row> rows = list->Rows();
        if (list == &masks)
            CCleanerLists::Retext_Masks(rows, language);
        else
            CCleanerLists::Retext_Exclusions(rows, language);
        list->Set_Rows(rows);
    }
    if (unsaved)
        *unsaved = left;
    if (exclusions_unavailable || exclusions.Size() != 0)
        return kept;
    wchar_t windows[MAX_PATH + 1] = {};
    GetSystemWindowsDirectoryW(windows, MAX_PATH);
    // the type is the one the page gives an added folder (58 "Folder"), in the user's language
    const std::wstring folder_type = language.Get_String(Text_Id::Folder);
    std::vector<CCleanerLists::Row> fallback = {{windows, folder_type}};
    // When this lookup throws, nothing has been appended yet, so the Windows folder remains as the
    // only fallback row.
    try {
        fallback.emplace_back(CCleanerPaths::Get_Long_Path(CCleanerPaths::Get_Special_Folder(CSIDL_PROGRAM_FILES)),
                              folder_type);
    } catch (const std::exception &) {
    }
    exclusions.Set_Rows(fallback);
    return kept;
}
