#pragma once
// What a file cleaner scan found and what its clean left: the found files with their sizes
// in the group of the location that found them, the files and cookies that stayed after
// their removal, and the report's counters drawn from both.

#include "CFileReportData.h"
#include "FileCleanerLocations.h"
#include "FileRemover.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CFileScanResults {
public:
    void Clear();

    // Files a found file under its location; the first entry of a path wins. Answers the
    // size text for the results list ("access error" when the size cannot be read).
    std::wstring Add_Found_File(const std::wstring &path, unsigned location);
    // The clean's choice: only the files handed to the remover count as found from now on, so
    // a file the user left unticked is neither found nor not removed in the clean's report.
    void Keep_Chosen(const std::set<std::wstring> &chosen);
    using Kept_Reason = FileSystem::FileRemover::Kept_Reason;
    // A file that stayed after its removal, and why, in the group whose task found it. Any thread.
    void Add_Kept_File(const std::wstring &path, Kept_Reason reason = {Kept_Reason::Refused_By_System, 0});
    // every file that stayed, by path, with its reason
    std::vector<std::pair<std::wstring, Kept_Reason>> Kept_Files() const;
    void Add_Kept_Cookie(const std::wstring &source_url);

    // The twelve counters of the locations in points; the 32-bit counters stop at their
    // largest value rather than wrap.
    void Fill_Report(unsigned points, std::size_t cookies_found, CFileReportData &report) const;

    // "<n> MB" from 1 MiB, "<n> KB" from 1 KiB, else "<n> b", from the whole 64-bit size
    static std::wstring Get_Size_Text(std::uint64_t size);
    // the cookie's host and path: after the first "@", without one trailing "/"
    static std::wstring Get_Cookie_Text(const std::wstring &source_url);

private:
    struct Group {
        std::map<std::wstring, std::uint64_t> found;
        std::map<std::wstring, Kept_Reason> kept;
    };
    Group *Group_Of(unsigned location);

    Group drive, temp, internet;
    // the location that found each path first
    std::map<std::wstring, unsigned> location_of;
    std::map<std::wstring, int> kept_cookies;
    mutable std::mutex lock;
};
