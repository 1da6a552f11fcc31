/*
 * Totals the twelve counters of a file cleaner run, which lie in groups of three, and moves them
 * to and from a history file through the archive helper.
 */
#include "CFileReportData.h"

#include "AReport_Archive.h"
#include "AReport_History.h"
#include "CProgramLog.h"

void CFileReportData::Clear()
{
    c0 = c1 = c2 = c3 = c4 = c5 = c6 = c7 = c8 = c9 = c10 = c11 = 0;
}

unsigned CFileReportData::Get_Item_Count() const
{
    return c0 + c3 + c6 + c9;
}

unsigned CFileReportData::Get_Size_KB() const
{
    // Adding before the shift lets part kilobytes combine: four areas of 512 bytes give 2, not 0.
    return (c1 + c4 + c7 + c10) >> 10;
}

unsigned CFileReportData::Get_Not_Removed_Count() const
{
    return c2 + c5 + c8 + c11;
}

bool CFileReportData::Save() const
{
    return Save_In(AReport_History::Default_Folder());
}

bool CFileReportData::Save_In(const std::wstring &history_folder) const
{
    // An exception while the text is built or stored becomes a log entry and false.
    try {
        SYSTEMTIME now;
        GetLocalTime(&now);
        return !AReport_History::Store(history_folder, AReport_History::File_Base_Name(now), L".dhr",
                                       AReport_Archive::Text(*this), L"CFileReportData::Save")
                    .empty();
    } catch (...) {
        GetProgramLog()->WriteEntry(L"CFileReportData::Save", L"exception");
        return false;
    }
}

bool CFileReportData::Load(const std::wstring &path)
{
    return AReport_Archive::Load(path, *this, L"CFileReportData::Load");
}
