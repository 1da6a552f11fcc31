/*
 * Collects the values of a bug report and turns them into text the user can read before sending.
 * Gather asks the program log for the system values, reads the dump file in crash mode only and
 * builds the title; Describe prints the gathered fields one per line. Log_Excerpt works apart from
 * these: it cuts the log to its last entries and masks names in it, and Program_Log_Excerpt feeds
 * it the real log and profile folder. Nothing is kept between calls, so each Gather asks the log
 * again and, for a crash, reads the dump again.
 */
#include "Bug_Report_Content.h"

#include "ASystem_Info.h"
#include "CProgramLog.h"
#include "Kernel_Handle.h"

#include <windows.h>
#include <shlwapi.h>

std::wstring Bug_Report_Content::Make_Title(int mode, const std::wstring &debug_data)
{
    // The debug data reaches the report through the title, and only in exception mode: "abc" gives
    // "Bug Report.Type: Exception. Details:abc". A mode that is neither of the two leaves the bare
    // "Bug Report.".
    std::wstring title = L"Bug Report.";
    if (mode == BUG_MODE_EXCEPTION)
        title += L"Type: Exception. Details:" + debug_data;
    else if (mode == BUG_MODE_CRASH)
        title += L"Type: Critical Error";
    return title;
}

std::wstring Bug_Report_Content::Make_Win_Version(const std::wstring &os_description, bool is_64_bit)
{
    return os_description + (is_64_bit ? L" 64 bit" : L" 32 bit");
}

std::wstring Bug_Report_Content::Dump_Path()
{
    wchar_t path[MAX_PATH] = {};
    DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    // GetModuleFileNameW returns the buffer's size when it had to cut the path, so a length of
    // MAX_PATH counts as a failure just like 0. The bare name then resolves against the current
    // directory.
    if (length == 0 || length >= MAX_PATH)
        return L"crash.dmp";
    ::PathRemoveFileSpecW(path);
    if (!::PathAppendW(path, L"crash.dmp"))
        return L"crash.dmp";
    return path;
}

std::vector<unsigned char> Bug_Report_Content::Read_File(const std::wstring &path)
{
    std::vector<unsigned char> bytes;
    // Sharing for reading only makes the open fail while another handle can still write to the
    // file, so a dump in progress comes back empty and not half read.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    LARGE_INTEGER size = {};
    // a dump is a few megabytes; anything past 64 MB is not a dump of ours
    if (::GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < 64LL * 1024 * 1024) {
        // The limits above keep the size within a DWORD, so the cast for ReadFile loses nothing.
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        // A short read is dropped completely: callers get the whole file or an empty vector.
        if (!::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size())
            bytes.clear();
    }
    ::CloseHandle(file);
    return bytes;
}

Bug_Report_Content Bug_Report_Content::Gather(int mode, const std::wstring &debug_data,
                                              const std::wstring &description, const std::wstring &dump_path)
{
    Bug_Report_Content content;
    CProgramLog *log = GetProgramLog();
    content.product_version = log->GetProductVersion().c_str();
    content.win_version = Make_Win_Version(log->GetOsDescription().c_str(), log->Is_64_Bit_Windows());
    content.registry_size = GetRegistryQuotaUsed();
    content.current_language = log->GetLanguageText().c_str();
    content.cpu = log->GetProcessorArchitecture().c_str();
    content.ram = static_cast<int>(GetAvailableVirtualMemoryMb());
    content.install_path = log->GetModulePath().c_str();
    content.available_space = static_cast<int>(GetWindowsDriveFreeMb());
    // A dump that is missing or unreadable does not stop the report; data just stays empty, while
    // attach_name keeps its default.
    if (mode == BUG_MODE_CRASH)
        content.data = Read_File(dump_path.empty() ? Dump_Path() : dump_path);
    content.title = Make_Title(mode, debug_data);
    content.description = description;
    return content;
}

std::wstring Bug_Report_Content::Describe() const
{
    std::wstring text;
    auto line = [&text](const wchar_t *name, const std::wstring &value) {
        text += name;
        text += L": ";
        text += value;
        text += L"\r\n";
    };
    line(L"title", title);
    line(L"description", description);
    line(L"productVersion", product_version);
    line(L"winVersion", win_version);
    line(L"registrySize", std::to_wstring(registry_size));
    line(L"currLang", current_language);
    line(L"cpu", cpu);
    line(L"ram", std::to_wstring(ram));
    line(L"installPath", install_path);
    line(L"availableSpace", std::to_wstring(available_space));
    line(L"attachName", attach_name);
    line(L"data", data.empty() ? std::wstring(L"nothing attached")
                               : L"a memory dump of the program (" + std::to_wstring(data.size()) +
                                     L" bytes) is attached");
    return text;
}

namespace {
bool Starts_With(const std::wstring &text, const std::wstring &start)
{
    return text.size() >= start.size() && text.compare(0, start.size(), start) == 0;
}

// every spelling of the profile folder, whatever its letter case
std::wstring Without_Profile(std::wstring line, const std::wstring &profile)
{
    // An empty profile comes from Program_Log_Excerpt when the variable could not be read. One as
    // short as "C:" would match every path on the drive.
    if (profile.size() < 3)
        return line;
    for (size_t at = 0; at + profile.size() <= line.size();) {
        if (CompareStringOrdinal(line.c_str() + at, static_cast<int>(profile.size()), profile.c_str(),
                                 static_cast<int>(profile.size()), TRUE) == CSTR_EQUAL) {
            line.replace(at, profile.size(), L"%USERPROFILE%");
            at += 13;
        } else {
            ++at;
        }
    }
    return line;
}
}

std::wstring Bug_Report_Content::Log_Excerpt(const std::vector<std::wstring> &lines, const std::wstring &profile_folder,
                                             size_t entries)
{
    const std::string start_bytes = CProgramLog::Entry_Start;
    const std::wstring entry_start(start_bytes.begin(), start_bytes.end());
    // the file cleaner lists what it removes below an entry of its own, one name a line
    static const wchar_t *const listing_titles[] = {L"Remove File", L"Remove Cookies"};
    static const std::wstring replaced_file = L"Not removed, it is no longer the file that was found: ";
    std::vector<size_t> starts;
    for (size_t i = 0; i < lines.size(); ++i)
        if (Starts_With(lines[i], entry_start))
            starts.push_back(i);
    // With 60 entries and a limit of 50 this is starts[10], the eleventh entry, which leaves 50.
    // At or below the limit it stays 0, so lines before the first entry are kept too.
    size_t first = starts.size() > entries ? starts[starts.size() - entries] : 0;
    std::wstring text;
    // listed_from equal to lines.size() means that no listing is open, because i never reaches it.
    size_t listed_from = lines.size(), left_out = 0;
    auto count_left_out = [&]() {
        if (left_out > 0)
            text += L"(names left out: " + std::to_wstring(left_out) + L")\r\n";
        left_out = 0;
    };
    for (size_t i = first; i < lines.size(); ++i) {
        const std::wstring &line = lines[i];
        if (Starts_With(line, entry_start)) {
            // The count is written before the new entry begins, so it stands below the listing it
            // belongs to.
            count_left_out();
            listed_from = lines.size();
            if (i + 2 < lines.size() && lines[i + 2] == L"List to remove:")
                for (const wchar_t *title : listing_titles)
                    if (lines[i + 1] == title)
                        listed_from = i + 3;
        } else if (i >= listed_from) {
            ++left_out;
            continue;
        }
        if (Starts_With(line, replaced_file)) {
            text += replaced_file + L"(name left out)\r\n";
            continue;
        }
        text += Without_Profile(line, profile_folder) + L"\r\n";
    }
    // A listing at the very end of the log has no following entry to trigger its count.
    count_left_out();
    return text;
}

std::wstring Bug_Report_Content::Program_Log_Excerpt()
{
    wchar_t profile[MAX_PATH] = {};
    // The result is 0 when the variable is missing and at least MAX_PATH when the buffer is too
    // small; the buffer is not used in either case.
    const DWORD length = ::GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH);
    return Log_Excerpt(GetProgramLog()->Read_Lines(), length > 0 && length < MAX_PATH ? profile : L"");
}
