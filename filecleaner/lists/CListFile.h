#pragma once
// The file of a two-column list: the texts of column 0 and of column 1, top row first, as a
// wide XML archive under the names "col0" and "col1".

#include <list>
#include <string>

class CListFile {
public:
    // Writes both columns to a temporary file beside the list file and moves it over the old
    // one, so a failed save leaves the old list whole. Empty columns delete the file. False
    // when nothing was written; an archive error is logged as "CListCtrl::Save".
    static bool Save(const std::wstring &path, const std::list<std::wstring> &column0,
                     const std::list<std::wstring> &column1);

    // Fills the columns from the file, column 0 first. A missing or unopenable file leaves
    // them empty; an archive error is logged as "CListCtrl::Load" and keeps what was read.
    static void Load(const std::wstring &path, std::list<std::wstring> &column0, std::list<std::wstring> &column1);
};
