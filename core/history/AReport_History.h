#pragma once
// The History folder of the data folder: names of new report files, the listing of the
// stored reports (registry ".rhr", file cleaner ".dhr") and the registry report files.

#include <windows.h>
#include <string>
#include <vector>

class AScan_Counts;

// One stored report as the report history list shows it.
struct History_Item {
    std::wstring date; // "14.12.2026"
    std::wstring time; // "02:23:26", or "02:23:26 (2)" for the second report of that second
    int kind;          // HISTORY_KIND_FILES or HISTORY_KIND_REGISTRY
};

enum History_Kind { HISTORY_KIND_FILES = 0, HISTORY_KIND_REGISTRY = 1 };

class AReport_History {
public:
    // "%APPDATA%\Quillmark\Quillmark Hivekeeper\History"
    static std::wstring Default_Folder();
    // the History folder below a data folder
    static std::wstring Folder_In(const std::wstring &data_folder);
    // Creates the folder with every level above it, each below a parent opened as itself
    // (Link_Free_Folder); false when it is not there afterwards or a level is a link.
    static bool Create_Folder(const std::wstring &folder);

    // "%d.%m.%Y %H-%M-%S" of the time
    static std::wstring File_Base_Name(const SYSTEMTIME &time);
    // folder\<local time now><extension>
    static std::wstring New_File_Path(const std::wstring &folder, const wchar_t *extension);

    // The base name and kind of a file name that fits the pattern of the report files, the
    // base alone or with " (<n>)" after it (n from 2, no leading zero); false for every other
    // name (other extensions, capitals, wrong digits or length).
    static bool Parse_File_Name(const std::wstring &file_name, History_Item &item);
    // The stored reports in the order the folder lists them; empty when the folder is
    // missing or cannot be read.
    static std::vector<History_Item> List(const std::wstring &folder);
    // folder\<date> <time with "-"><extension of the kind>
    static std::wstring Path_Of(const std::wstring &folder, const History_Item &item);

    // Stores a report as a new file folder\<base><extension>, with " (2)", " (3)"... after the
    // base when that name is taken: written to a new temporary file in the folder (made as
    // Create_Folder makes it, and held), flushed, read back, then named through its handle.
    // A failed write leaves no file. The path stored, or empty (logged under title).
    static std::wstring Store(const std::wstring &folder, const std::wstring &base, const wchar_t *extension,
                              const std::string &bytes, const wchar_t *title);

    // A new ".rhr" with the counts; false (and a log entry) when it could not be written.
    static bool Save_Registry_Report(const std::wstring &folder, const AScan_Counts &counts);
    // The same at path, or beside it with a number when that name is taken (Store).
    static bool Write_Registry_Report(const std::wstring &path, const AScan_Counts &counts);
    // Reads a ".rhr" into counts, which start at zero: a damaged file is logged and keeps
    // what was read before the damage, never undefined numbers. False when the file did
    // not open or was damaged.
    static bool Load_Registry_Report(const std::wstring &path, AScan_Counts &counts);
};
