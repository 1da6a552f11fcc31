/*
 * Works on twelve counters, read as four groups of three, and saves them as a Boost text archive
 * or loads them back. Each getter adds one counter from every group. Save passes the default
 * folder to Save_In, which logs a missing folder or an exception instead of passing it on.
 */
#include "CFileReportData.h"

#include <boost/archive/text_oarchive.hpp>
#include <filesystem>
#include <fstream>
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
    // The sum is shifted, not each part: 600 + 600 gives 1200 >> 10 = 1, where two separate shifts
    // would give 0.
    return (c1 + c4 + c7 + c10) >> 10;
}

unsigned CFileReportData::Get_Not_Removed_Count() const
{
    return c2 + c5 + c8 + c11;
}

void CFileReportData::Save() const
{
    Save_In(AReport_History::Default_Folder());
}

void CFileReportData::Save_In(const std::wstring &history_folder) const
{
    // every level: on a fresh profile the data folder itself may be missing
    if (!AReport_History::Create_Folder(history_folder)) {
        GetProgramLog()->WriteEntry(L"CFileReportData::Save", (L"no folder " + history_folder).c_str());
        return;
    }
    try {
        std::ofstream stream(std::filesystem::path(AReport_History::New_File_Path(history_folder, L".dhr")),
                             std::ios::out | std::ios::trunc);
        if (!stream.is_open())
            return;
        // Declared after the stream, the archive is destroyed first, while the file is still open.
        boost::archive::text_oarchive archive(stream);
        archive << *this;
    } catch (...) {
        GetProgramLog()->WriteEntry(L"CFileReportData::Save", L"exception");
    }
}

bool CFileReportData::Load(const std::wstring &path)
{
    return AReport_Archive::Load(path, *this, L"CFileReportData::Load");
}
