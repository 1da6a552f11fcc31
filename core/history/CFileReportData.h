#pragma once
// The counts of one file cleaner run (found, bytes, not removed for each of its four
// areas) and its report history file (".dhr").

#include <boost/serialization/version.hpp>
#include <string>

class CFileReportData {
public:
    CFileReportData() { Clear(); }

    void Clear();
    unsigned Get_Item_Count() const;
    // the byte sum wraps at 32 bits before the shift, as the stored counters do
    unsigned Get_Size_KB() const;
    unsigned Get_Not_Removed_Count() const;

    // A new "<local time>.dhr" in the History folder (created with every level above it),
    // as AReport_History::Store writes it. False (logged) when it was not written.
    bool Save() const;
    bool Save_In(const std::wstring &history_folder) const;
    // Reads the counters from a ".dhr" file; a damaged file is logged and keeps the
    // counters read before the damage. False when the file did not open or was damaged.
    bool Load(const std::wstring &path);

    template <class Archive>
    void serialize(Archive &archive, const unsigned int)
    {
        archive & c0 & c1 & c2 & c3 & c4 & c5 & c6 & c7 & c8 & c9 & c10 & c11;
    }

    // fixed drives, cookies, temporary files, temporary Internet files: found, bytes,
    // not removed each
    unsigned c0, c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11;
};

BOOST_CLASS_VERSION(CFileReportData, 0)
