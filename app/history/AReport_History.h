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
    std::wstring time; // "02:23:26"
    int kind;          // HISTORY_KIND_FILES or HISTORY_KIND_REGISTRY
};

enum History_Kind { HISTORY_KIND_FILES = 0, HISTORY_KIND_REGISTRY = 1 };

class AReport_History {
public:
    // "%APPDATA%\Quillmark\Quillmark Hivekeeper\History"
    static std::wstring Default_Folder();
    // the History folder below a data folder
    static std::wstring Folder_In(const std::wstring &data_folder);
    // Creates the folder with every level above it; false when it is not there afterwards.
    static bool Create_Folder(const std::wstring &folder);

    // "%d.%m.%Y %H-%M-%S" of the time
    static std::wstring File_Base_Name(const SYSTEMTIME &time);
    // folder\<local time now><extension>
    static std::wstring New_File_Path(const std::wstring &folder, const wchar_t *extension);

    // The base name and kind of a file name that fits the pattern of the report files;
    // false for every other name (other extensions, capitals, wrong digits or length).
    static bool Parse_File_Name(const std::wstring &file_name, History_Item &item);
    // The stored reports in the order the folder lists them; empty when the folder is
    // missing or cannot be read.
    static std::vector<History_Item> List(const std::wstring &folder);
    // folder\<date> <time with "-"><extension of the kind>
    static std::wstring Path_Of(const std::wstring &folder, const History_Item &item);

    // A new ".rhr" with the counts; false (and a log entry) when it could not be written.
    static bool Save_Registry_Report(const std::wstring &folder, const AScan_Counts &counts);
    static bool Write_Registry_Report(const std::wstring &path, const AScan_Counts &counts);
    // Reads a ".rhr" into counts, which start at zero: a damaged file is logged and keeps
    // what was read before the damage, never undefined numbers. False when the file did
    // not open or was damaged.
    static bool Load_Registry_Report(const std::wstring &path, AScan_Counts &counts);
};
