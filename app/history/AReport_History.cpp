/*
 * Names, lists, writes and reads the stored reports of the History folder. The file name is the
 * only index: New_File_Path puts the local time and the kind into it, List gets both back through
 * Parse_File_Name without opening a file, and Path_Of rebuilds the path from a listed item. A
 * change to the name pattern therefore has to be made in File_Base_Name, Parse_File_Name and
 * Path_Of together. Registry reports are Boost text archives, and a failed save is logged and
 * returned as false.
 */
#include "AReport_History.h"

#include <shlobj.h>
#include <boost/archive/text_oarchive.hpp>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include "AReport_Archive.h"
#include "AScan_Counts.h"
#include "CProgramLog.h"

namespace {
// Does not check the range itself: first + count must lie within the text. Parse_File_Name makes
// sure of that by testing the length first.
bool Is_Digits(const std::wstring &text, size_t first, size_t count)
{
    for (size_t i = first; i < first + count; ++i)
        if (text[i] < L'0' || text[i] > L'9')
            return false;
    return true;
}

void Log(const wchar_t *title)
{
    GetProgramLog()->WriteEntry(title, L"exception");
}
}

std::wstring AReport_History::Default_Folder()
{
    wchar_t path[MAX_PATH] = {};
    // Without an application data folder the path becomes relative to the current directory.
    std::wstring app_data = L".";
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
        app_data = path;
    return Folder_In(app_data + L"\\Quillmark\\Quillmark Hivekeeper");
}

std::wstring AReport_History::Folder_In(const std::wstring &data_folder)
{
    return data_folder + L"\\History";
}

bool AReport_History::Create_Folder(const std::wstring &folder)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder), error);
    // The folder's presence decides, not the result of the creation, so a folder that was already
    // there counts as success.
    return std::filesystem::is_directory(std::filesystem::path(folder), error);
}

std::wstring AReport_History::File_Base_Name(const SYSTEMTIME &time)
{
    wchar_t name[64];
    // Gives 19 characters, such as "14.12.2026 02-23-26". The time has hyphens because Windows
    // does not allow a colon in a file name.
    swprintf(name, 64, L"%02u.%02u.%04u %02u-%02u-%02u", time.wDay, time.wMonth, time.wYear, time.wHour, time.wMinute,
             time.wSecond);
    return name;
}

std::wstring AReport_History::New_File_Path(const std::wstring &folder, const wchar_t *extension)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return folder + L"\\" + File_Base_Name(now) + extension;
}

bool AReport_History::Parse_File_Name(const std::wstring &file_name, History_Item &item)
{
    // "DD.MM.YYYY HH-MM-SS" and a four-character extension
    if (file_name.size() != 23)
        return false;
    // The first 19 characters are the date and time, so the extension starts at index 19.
    const std::wstring extension = file_name.substr(19);
    if (extension == L".dhr")
        item.kind = HISTORY_KIND_FILES;
    else if (extension == L".rhr")
        item.kind = HISTORY_KIND_REGISTRY;
    else
        return false;
    // Only the shape is checked, not whether the date exists. The kind is already set by now, so a
    // caller may use the item only when the result is true.
    if (!Is_Digits(file_name, 0, 2) || file_name[2] != L'.' || !Is_Digits(file_name, 3, 2) || file_name[5] != L'.' ||
        !Is_Digits(file_name, 6, 4) || file_name[10] != L' ' || !Is_Digits(file_name, 11, 2) ||
        file_name[13] != L'-' || !Is_Digits(file_name, 14, 2) || file_name[16] != L'-' || !Is_Digits(file_name, 17, 2))
        return false;
    item.date = file_name.substr(0, 10);
    item.time = file_name.substr(11, 8);
    for (wchar_t &c : item.time)
        if (c == L'-')
            c = L':';
    return true;
}

std::vector<History_Item> AReport_History::List(const std::wstring &folder)
{
    std::vector<History_Item> items;
    std::error_code error;
    std::filesystem::directory_iterator entry(std::filesystem::path(folder), error);
    if (error)
        return items;
    // Advancing with an error code does not throw. If the folder stops being readable midway, the
    // reports found so far are returned.
    for (; entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        if (error)
            break;
        History_Item item;
        if (Parse_File_Name(entry->path().filename().wstring(), item))
            items.push_back(item);
    }
    return items;
}

std::wstring AReport_History::Path_Of(const std::wstring &folder, const History_Item &item)
{
    std::wstring time = item.time;
    // Undoes the change Parse_File_Name made for display: "02:23:26" becomes "02-23-26" again.
    for (wchar_t &c : time)
        if (c == L':')
            c = L'-';
    return folder + L"\\" + item.date + L" " + time + (item.kind == HISTORY_KIND_FILES ? L".dhr" : L".rhr");
}

bool AReport_History::Save_Registry_Report(const std::wstring &folder, const AScan_Counts &counts)
{
    if (!Create_Folder(folder)) {
        GetProgramLog()->WriteEntry(L"CDialogScanResults::Save_History", (L"no folder " + folder).c_str());
        return false;
    }
    return Write_Registry_Report(New_File_Path(folder, L".rhr"), counts);
}

bool AReport_History::Write_Registry_Report(const std::wstring &path, const AScan_Counts &counts)
{
    try {
        std::ofstream stream(std::filesystem::path(path), std::ios::out | std::ios::trunc);
        if (!stream.is_open()) {
            Log(L"CDialogScanResults::Save_History");
            return false;
        }
        {
            // The inner block destroys the archive before the stream is closed, because its
            // destructor may still write to the stream.
            boost::archive::text_oarchive archive(stream);
            archive << counts;
        }
        // Closing flushes the buffer, so a full disk may show up only here. That is why the stream
        // is tested once more before success is reported.
        stream.close();
        if (stream.fail()) {
            Log(L"CDialogScanResults::Save_History");
            return false;
        }
        return true;
    } catch (...) {
        Log(L"CDialogScanResults::Save_History");
        return false;
    }
}

bool AReport_History::Load_Registry_Report(const std::wstring &path, AScan_Counts &counts)
{
    // Cleared before the file is opened, so a failed load does not leave the caller's earlier
    // numbers in place.
    counts.Clear();
    return AReport_Archive::Load(path, counts, L"CDialogScanResults::LoadRegHistory");
}
