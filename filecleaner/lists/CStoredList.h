#pragma once
// The file cleaner's lists kept in their files: a styled list's rows written through its
// two column buffers, and read back in front of the rows it holds.

#include "CListCtrlStyled.h"

#include <string>
#include <vector>

class CStoredList {
public:
    // The rows of the first two columns; no rows deletes the file. False when nothing was
    // written (the old file then stays as it was).
    static bool Save(CListCtrlStyled &list, const std::wstring &path);
    // Inserts the file's rows at the top; a second column shorter than the first leaves the
    // remaining rows' second column empty.
    static void Load(CListCtrlStyled &list, const std::wstring &path);

    static std::vector<std::wstring> Column(const CListCtrlStyled &list, int column);
};
