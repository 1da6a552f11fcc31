#pragma once
// What the results page keeps of the registry scan: the found, removed and ignored counts
// per type, the texts of its report cells, the history file and "LastScan" it writes, and
// the date text of a report.

#include <windows.h>
#include <string>
#include "AScan_Counts.h"

class AHistory_Counts;
class AsLanguage_Manager;
class IgnoreList;

class Scan_Report {
public:
    // one row of the registry report
    struct Row {
        int label;          // UI text id of the row
        int cells[3];       // control ids of the Problems, Cleaned and Ignored cells
        int slots[3];       // the slots it sums (-1 unused)
    };
    static const Row *Rows(int &count);

    void Set_Type_Count(int descr_type, unsigned count);
    void Add_Type_Removed(int descr_type, unsigned count);
    void Add_Type_Ignored(int descr_type, unsigned count);
    void Clear_Counts() { counts.Clear(); }
    // the ignored counts become the ignore list's entries per type (typed URLs aside)
    void Recount_Ignored(IgnoreList *list);
    // copies the pane's 16 triples into their slots and frees the record
    void Open_History_Entry(AHistory_Counts *record);

    // the cell of a row's column (0 found, 1 removed, 2 ignored)
    static unsigned Cell(const AScan_Counts &from, const Row &row, int column);
    // the TOTAL row: every slot but the typed URLs, for the current and a stored report
    static unsigned Total(const AScan_Counts &from, int column);

    // Recounts the ignored entries, writes a ".rhr" into history_folder unless no_file,
    // and "LastScan": count, or the found total when count is 0. False when the file
    // should have been written and was not.
    bool Save_History(unsigned count, bool no_file, IgnoreList *list, const std::wstring &history_folder);
    // Save_History without the file, which AReport_History::Save_Registry_Report writes of
    // the counts then; false when the counting failed
    bool Count_History(unsigned count, IgnoreList *list);

    // "December 14, 2026 2:05" and the other languages' forms, of a history file's base
    // name ("%d.%m.%Y %H-%M-%S"), or of now when the name is empty
    static std::wstring Format_Report_Date(const std::wstring &base_name, const AsLanguage_Manager &language);

    AScan_Counts counts;
};
