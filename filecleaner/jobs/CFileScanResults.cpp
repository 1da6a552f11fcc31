/*
 * Keeps the outcome of a scan and of the clean after it in three groups, one per file location,
 * and turns them into the report's counters. Add_Found_File stores a path with its size and
 * remembers its location, Keep_Chosen later cuts the found files down to the chosen ones, and
 * Add_Kept_File looks the remembered location up to put a file that stayed into the matching
 * group. Fill_Report only reads. One mutex guards the shared maps. Without Clear between two scans
 * the earlier entries stay and are counted again.
 */
#include "CFileScanResults.h"
#include "ScanPath.h"

#include <windows.h>
#include <cstdio>
#include <iterator>
#include <limits>

namespace {

// Caps instead of wrapping: 4294967296 gives 4294967295, where the bare cast would give 0.
unsigned Saturated(std::uint64_t value)
{
    const std::uint64_t most = std::numeric_limits<unsigned>::max();
    return static_cast<unsigned>(value > most ? most : value);
}

} // namespace

void CFileScanResults::Clear()
{
    std::lock_guard<std::mutex> guard(lock);
    drive = Group();
    temp = Group();
    internet = Group();
    location_of.clear();
    kept_cookies.clear();
}

// Takes no lock itself: the callers already hold the mutex, which is not recursive. A location
// other than the two named falls into the drive group.
CFileScanResults::Group *CFileScanResults::Group_Of(unsigned location)
{
    switch (location) {
    case LOCATION_TEMP:
        return &temp;
    case LOCATION_INTERNET_CACHE:
        return &internet;
    default:
        return &drive;
    }
}

std::wstring CFileScanResults::Add_Found_File(const std::wstring &path, unsigned location)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    // Asked before the lock is taken, so a slow disk holds up no other thread. A file that fails
    // here is entered nowhere and so is not counted as found.
    if (!GetFileAttributesExW(FileSystem::Win32_Path(path).c_str(), GetFileExInfoStandard, &data))
        return L"access error";
    // The high half is widened before the shift; high 1 and low 0 give 4294967296 bytes.
    const std::uint64_t size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    std::lock_guard<std::mutex> guard(lock);
    Group_Of(location)->found.emplace(path, size);
    location_of.emplace(path, location);
    return Get_Size_Text(size);
}

void CFileScanResults::Keep_Chosen(const std::set<std::wstring> &chosen)
{
    std::lock_guard<std::mutex> guard(lock);
    for (Group *group : {&drive, &temp, &internet})
        for (auto entry = group->found.begin(); entry != group->found.end();)
            entry = chosen.count(entry->first) ? std::next(entry) : group->found.erase(entry);
}

void CFileScanResults::Add_Kept_File(const std::wstring &path, Kept_Reason reason)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = location_of.find(path);
    // A path that no scan entered counts under the drive location.
    Group_Of(found == location_of.end() ? LOCATION_DRIVE : found->second)->kept.emplace(path, reason);
}

std::vector<std::pair<std::wstring, CFileScanResults::Kept_Reason>> CFileScanResults::Kept_Files() const
{
    std::lock_guard<std::mutex> guard(lock);
    std::map<std::wstring, Kept_Reason> all;
    for (const Group *group : {&drive, &temp, &internet})
        all.insert(group->kept.begin(), group->kept.end());
    // The map gives path order and one row a path; if two groups hold it, the reason from the
    // earlier group stands.
    return {all.begin(), all.end()};
}

void CFileScanResults::Add_Kept_Cookie(const std::wstring &source_url)
{
    std::lock_guard<std::mutex> guard(lock);
    kept_cookies.emplace(source_url, 0);
}

void CFileScanResults::Fill_Report(unsigned points, std::size_t cookies_found, CFileReportData &report) const
{
    std::lock_guard<std::mutex> guard(lock);
    report.Clear();
    // Adds in 64 bits and caps once at the end: 3 GiB and 2 GiB report 4294967295 bytes.
    auto bytes = [](const Group &group) {
        std::uint64_t sum = 0;
        for (const auto &entry : group.found)
            sum += entry.second;
        return Saturated(sum);
    };
    if (points & LOCATION_DRIVE) {
        report.c0 = Saturated(drive.found.size());
        report.c1 = bytes(drive);
        report.c2 = Saturated(drive.kept.size());
    }
    if (points & LOCATION_COOKIES) {
        report.c3 = Saturated(cookies_found);
        report.c4 = 0;
        report.c5 = Saturated(kept_cookies.size());
    }
    if (points & LOCATION_TEMP) {
        report.c6 = Saturated(temp.found.size());
        report.c7 = bytes(temp);
        report.c8 = Saturated(temp.kept.size());
    }
    if (points & LOCATION_INTERNET_CACHE) {
        report.c9 = Saturated(internet.found.size());
        report.c10 = bytes(internet);
        report.c11 = Saturated(internet.kept.size());
    }
}

std::wstring CFileScanResults::Get_Size_Text(std::uint64_t size)
{
    wchar_t text[40];
    // The shifts round down: 1048575 bytes read "1023 KB", 1536 read "1 KB".
    if (size >= 1048576)
        std::swprintf(text, 40, L"%llu MB", static_cast<unsigned long long>(size >> 20));
    else if (size >= 1024)
        std::swprintf(text, 40, L"%llu KB", static_cast<unsigned long long>(size >> 10));
    else
        std::swprintf(text, 40, L"%llu b", static_cast<unsigned long long>(size));
    return text;
}

std::wstring CFileScanResults::Get_Cookie_Text(const std::wstring &source_url)
{
    // "Cookie:user@site/" gives "site"; a text without "@" comes back unchanged.
    std::size_t at = source_url.find(L'@');
    if (at == std::wstring::npos)
        return source_url;
    std::wstring text = source_url.substr(at + 1);
    if (!text.empty() && text.back() == L'/')
        text.pop_back();
    return text;
}
