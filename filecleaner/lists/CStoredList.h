#pragma once
// One of the file cleaner's lists as data: its rows of two texts, kept in the list's file.
// The page shows the rows and writes the user's edits into them; the scan reads them, never
// the list-views.

#include "CCleanerLists.h"
#include "CListFile.h"

#include <cstddef>
#include <string>
#include <vector>

class CStoredList {
public:
    using Row = CCleanerLists::Row;

    std::size_t Size() const { return rows.size(); }
    const Row &At(std::size_t row) const { return rows.at(row); }
    const std::vector<Row> &Rows() const { return rows; }
    std::vector<std::wstring> Column(int column) const;

    // A row at the place given; past the end it goes last.
    void Insert(std::size_t at, Row row);
    void Append(Row row) { Insert(Size(), std::move(row)); }
    void Erase(std::size_t row);
    void Set_Text(std::size_t row, int column, const std::wstring &text);
    // Empties the list and puts the rows in, top first.
    void Set_Rows(const std::vector<Row> &given) { rows = given; }
    void Clear() { Set_Rows({}); }

    // The rows' two columns as the list file stores them, its digest recorded (CListDigests);
    // no rows deletes the file. False when nothing was written (the old file then stays as
    // it was).
    bool Save(const std::wstring &path) const;
    // Inserts the rows of a file the program saved (else Unrecorded, nothing read) at the
    // top; a second column shorter than the first leaves the remaining rows' second column
    // empty. kept_copy: where a damaged file was kept just now, or where one the program did
    // not save is kept.
    CListFile::Loaded Load(const std::wstring &path, std::wstring *kept_copy = nullptr);

    // Takes out every mask that matches nearly every file (logged); the defaults when none
    // is left. True when one went.
    bool Drop_Too_Broad_Masks(const AsLanguage_Manager &language);

    // What the start left that its file does not hold (a damaged file's rows, a mask dropped):
    // to be saved, where nothing else is. Defaults that stand in for a missing file are not.
    struct Unsaved {
        bool masks = false, exclusions = false;
    };

    // The page's start: each list from its file when the file exists, else its defaults. A
    // failure there is logged and ends the loading of both; an exclusion list still empty
    // then gets the Windows and Program Files folders. A file there that could not be read
    // (held open by another program, refused, damaged and not kept) leaves its list empty and
    // goes into unavailable: nothing may save over it nor scan without it. The copies of
    // damaged list files that were kept aside now, for the user to be told where they are.
    // A file the program did not save (another program wrote it, or an earlier version that
    // recorded no digest) is not read: its list gets the defaults, to be saved at the close,
    // and unrecorded the place where the file is kept, for the user to be told.
    // The program's own texts in the rows follow the language (CCleanerLists' Retext).
    static std::vector<std::wstring> Init_Lists(CStoredList &masks, CStoredList &exclusions,
                                                const AsLanguage_Manager &language,
                                                const std::list<DriveInfo> &drives, const std::wstring &mask_file,
                                                const std::wstring &exclusion_file,
                                                std::vector<std::wstring> *unavailable = nullptr,
                                                Unsaved *unsaved = nullptr,
                                                std::vector<std::wstring> *unrecorded = nullptr);

private:
    std::vector<Row> rows;
};
