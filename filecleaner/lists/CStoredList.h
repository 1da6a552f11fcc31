#pragma once
// The file cleaner's lists kept in their files: a styled list's rows written through its
// two column buffers, and read back in front of the rows it holds.

#include "CCleanerLists.h"
#include "CListCtrlStyled.h"

#include <string>
#include <vector>

class CStoredList {
public:
    // The rows of the first two columns; no rows deletes the file. False when nothing was
    // written (the old file then stays as it was).
    static bool Save(CListCtrlStyled &list, const std::wstring &path);
    // Inserts the file's rows at the top; a second column shorter than the first leaves the
    // remaining rows' second column empty. kept_copy: where a damaged file was kept just now.
    static void Load(CListCtrlStyled &list, const std::wstring &path, std::wstring *kept_copy = nullptr);

    static std::vector<std::wstring> Column(const CListCtrlStyled &list, int column);
    // Empties the list and puts the rows in, top first.
    static void Set_Rows(CListCtrlStyled &list, const std::vector<CCleanerLists::Row> &rows);

    // Takes out every mask that matches nearly every file (logged); the defaults when none
    // is left.
    static void Drop_Too_Broad_Masks(CListCtrlStyled &masks, const AsLanguage_Manager &language);

    // The page's start: each list from its file when the file exists, else its defaults. A
    // failure there is logged and ends the loading of both; an exclusion list still empty
    // then gets the Windows and Program Files folders. The copies of damaged list files that
    // were kept aside now, for the user to be told where they are.
    static std::vector<std::wstring> Init_Lists(CListCtrlStyled &masks, CListCtrlStyled &exclusions,
                                                const AsLanguage_Manager &language,
                                                const std::list<DriveInfo> &drives, const std::wstring &mask_file,
                                                const std::wstring &exclusion_file);
};
