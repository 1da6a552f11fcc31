/*
 * Keeps the report history as files whose names carry the date, time and kind of each report, so a
 * listing needs no file opened. Parse_File_Name and Path_Of turn a name into a History_Item and
 * back, and must change together with File_Base_Name. Both ways of saving go through Store, which
 * writes under a temporary name, reads the bytes back and only then gives the file its final name.
 * The contents are made and checked by AReport_Archive.
 */
#include "AReport_History.h"

#include <shlobj.h>
#include <cwchar>
#include <filesystem>
#include "AReport_Archive.h"
#include "AScan_Counts.h"
#include "Checked_Removal.h"
#include "CProgramLog.h"
#include "Kernel_Handle.h"
#include "Link_Free_Folder.h"
#include "Written_File.h"

namespace {
// The range is not checked against the text's length; callers make sure that first + count lies
// within it.
bool Is_Digits(const std::wstring &text, size_t first, size_t count)
{
    for (size_t i = first; i < first + count; ++i)
        if (text[i] < L'0' || text[i] > L'9')
            return false;
    return true;
}

void Log(const wchar_t *title, const std::wstring &text)
{
    if (CProgramLog *log = GetProgramLog())
        log->WriteEntry(title, text.c_str());
}

// the base name's length, "DD.MM.YYYY HH-MM-SS"
const size_t Base_Length = 19;
// how many reports of one kind one second may hold
const int Most_Of_A_Second = 1000;

// Whether the file holds exactly the bytes, read back through its handle.
bool Holds(HANDLE file, const std::string &bytes)
{
    LARGE_INTEGER size = {}, start = {};
    // The size is compared first, so a longer file with the same beginning does not pass. The
    // position is then set back to the start, since writing has moved it on.
    if (!GetFileSizeEx(file, &size) || size.QuadPart != static_cast<LONGLONG>(bytes.size()) ||
        !SetFilePointerEx(file, start, nullptr, FILE_BEGIN))
        return false;
    std::string back(bytes.size(), '\0');
    DWORD got = 0;
    return back.empty() || (ReadFile(file, &back[0], static_cast<DWORD>(back.size()), &got, nullptr) &&
                            got == back.size() && back == bytes);
}
}

std::wstring AReport_History::Default_Folder()
{
    wchar_t path[MAX_PATH] = {};
    // Stands in when the application data folder cannot be had: the history then lies under the
    // current directory.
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
    return Link_Free_Folder::Ensure(folder);
}

// For 9 March 2024, 7:05:02 this gives "09.03.2024 07-05-02". The padding keeps the length at
// Base_Length, on which Parse_File_Name's fixed positions rest, and the hyphens are there because
// Windows allows no colon in a file name.
std::wstring AReport_History::File_Base_Name(const SYSTEMTIME &time)
{
    wchar_t name[64];
    swprintf(name, 64, L"%02u.%02u.%04u %02u-%02u-%02u", time.wDay, time.wMonth, time.wYear, time.wHour, time.wMinute,
             time.wSecond);
    return name;
}

// Only puts the path together from the local time: two calls within one second give the same path,
// and whether a file has it already is not looked at.
std::wstring AReport_History::New_File_Path(const std::wstring &folder, const wchar_t *extension)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return folder + L"\\" + File_Base_Name(now) + extension;
}

// On false the item may be partly changed, as its kind is set before the date and time are
// checked; use it only after true.
bool AReport_History::Parse_File_Name(const std::wstring &file_name, History_Item &item)
{
    // "DD.MM.YYYY HH-MM-SS", maybe " (<n>)", and a four-character extension
    if (file_name.size() < Base_Length + 4)
        return false;
    const size_t extension_at = file_name.size() - 4;
    const std::wstring suffix = file_name.substr(Base_Length, extension_at - Base_Length);
    // Takes " (2)" to " (99999)". " (1)" and leading zeros are refused because Store gives the
    // first report of a second no number and writes the others without padding.
    if (!suffix.empty() && (suffix.size() < 4 || suffix.compare(0, 2, L" (") != 0 || suffix.back() != L')' ||
                            suffix[2] == L'0' || !Is_Digits(suffix, 2, suffix.size() - 3) ||
                            suffix == L" (1)" || suffix.size() > 8))
        return false;
    const std::wstring extension = file_name.substr(extension_at);
    if (extension == L".dhr")
        item.kind = HISTORY_KIND_FILES;
    else if (extension == L".rhr")
        item.kind = HISTORY_KIND_REGISTRY;
    else
        return false;
    // Checks digits and separators only, not the calendar, so "99.99.2024 00-00-00.rhr" passes.
    if (!Is_Digits(file_name, 0, 2) || file_name[2] != L'.' || !Is_Digits(file_name, 3, 2) || file_name[5] != L'.' ||
        !Is_Digits(file_name, 6, 4) || file_name[10] != L' ' || !Is_Digits(file_name, 11, 2) ||
        file_name[13] != L'-' || !Is_Digits(file_name, 14, 2) || file_name[16] != L'-' || !Is_Digits(file_name, 17, 2))
        return false;
    item.date = file_name.substr(0, 10);
    // The number stays with the time, so that two reports of one second remain apart and Path_Of
    // finds the right file: "07-05-02 (2)" becomes "07:05:02 (2)".
    item.time = file_name.substr(11, 8) + suffix;
    for (wchar_t &c : item.time)
        if (c == L'-')
            c = L':';
    return true;
}

// The items come in the order the directory gives them, unsorted. A folder that cannot be opened
// gives an empty list, and an error on the way ends it with what was found so far.
std::vector<History_Item> AReport_History::List(const std::wstring &folder)
{
    std::vector<History_Item> items;
    std::error_code error;
    std::filesystem::directory_iterator entry(std::filesystem::path(folder), error);
    if (error)
        return items;
    for (; entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        if (error)
            break;
        History_Item item;
        if (Parse_File_Name(entry->path().filename().wstring(), item))
            items.push_back(item);
    }
    return items;
}

// The reverse of Parse_File_Name: the colons become hyphens again and the number comes back with
// the time. Any kind but HISTORY_KIND_FILES gets ".rhr".
std::wstring AReport_History::Path_Of(const std::wstring &folder, const History_Item &item)
{
    std::wstring time = item.time;
    for (wchar_t &c : time)
        if (c == L':')
            c = L'-';
    return folder + L"\\" + item.date + L" " + time + (item.kind == HISTORY_KIND_FILES ? L".dhr" : L".rhr");
}

// Returns the path the file really got, which may carry a number, or an empty string after logging
// why nothing was stored.
std::wstring AReport_History::Store(const std::wstring &folder, const std::wstring &base, const wchar_t *extension,
                                    const std::string &bytes, const wchar_t *title)
{
    HANDLE held = Link_Free_Folder::Make(folder);
    if (held == INVALID_HANDLE_VALUE) {
        Log(title, L"no folder " + folder);
        return std::wstring();
    }
    const std::wstring plain_folder = Checked_Removal::Plain_Path(Checked_Removal::Literal_Path(folder));
    HANDLE file = Written_File::Create_Temporary_In(held, plain_folder, base + extension + L".new");
    std::wstring stored;
    if (file == INVALID_HANDLE_VALUE) {
        // Flushing and reading back come before the naming, so a file that fell short never gets a
        // name that List would show; ".new" at the end keeps the temporary one out of the list.
        Log(title, L"not written: " + folder + L"\\" + base + extension);
    } else if (!Written_File::Write(file, bytes.data(), bytes.size()) || !FlushFileBuffers(file) ||
               !Holds(file, bytes)) {
        Log(title, L"not written whole, removed: " + folder + L"\\" + base + extension);
        Written_File::Discard(file);
    } else {
        // Tries the plain name, then " (2)", " (3)" and so on up to " (1000)", until one is free.
        // An existing report is thus kept and the new one stands beside it.
        for (int number = 1; number <= Most_Of_A_Second && stored.empty(); ++number) {
            const std::wstring name =
                base + (number == 1 ? std::wstring() : L" (" + std::to_wstring(number) + L")") + extension;
            if (Written_File::Name_In(file, held, name))
                stored = plain_folder + L"\\" + name;
            else if (GetLastError() != ERROR_ALREADY_EXISTS)
                break;
        }
        if (stored.empty()) {
            Log(title, L"no free name for " + folder + L"\\" + base + extension);
            Written_File::Discard(file);
        } else {
            CloseHandle(file);
        }
    }
    CloseHandle(held);
    return stored;
}

bool AReport_History::Save_Registry_Report(const std::wstring &folder, const AScan_Counts &counts)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Building the archive text or the strings can throw; the caller gets false and a log entry
    // instead of an exception.
    try {
        return !Store(folder, File_Base_Name(now), L".rhr", AReport_Archive::Text(counts),
                      L"CDialogScanResults::Save_History")
                    .empty();
    } catch (...) {
        Log(L"CDialogScanResults::Save_History", L"exception");
        return false;
    }
}

// Splits the path for Store, which may add a number when the name is taken: true means the report
// was stored, not that it lies at exactly this path.
bool AReport_History::Write_Registry_Report(const std::wstring &path, const AScan_Counts &counts)
{
    const size_t slash = path.find_last_of(L'\\');
    // The last dot is wanted, because the date has dots of its own: "09.03.2024 07-05-02.rhr" is
    // cut before ".rhr". A dot left of the last slash belongs to a folder, and the path is
    // refused.
    const size_t dot = path.rfind(L'.');
    if (slash == std::wstring::npos || dot == std::wstring::npos || dot < slash)
        return false;
    try {
        return !Store(path.substr(0, slash), path.substr(slash + 1, dot - slash - 1), path.substr(dot).c_str(),
                      AReport_Archive::Text(counts), L"CDialogScanResults::Save_History")
                    .empty();
    } catch (...) {
        Log(L"CDialogScanResults::Save_History", L"exception");
        return false;
    }
}

bool AReport_History::Load_Registry_Report(const std::wstring &path, AScan_Counts &counts)
{
    // Cleared first, so that after a failed or partial load no counts of an earlier report are
    // left among the new ones.
    counts.Clear();
    return AReport_Archive::Load(path, counts, L"CDialogScanResults::LoadRegHistory");
}
