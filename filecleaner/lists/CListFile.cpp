#include "CListFile.h"

#include "CProgramLog.h"

#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>

#include <windows.h>
#include <cwchar>
#include <filesystem>
#include <fstream>

namespace {

void Log(const wchar_t *title)
{
    if (CProgramLog *log = GetProgramLog())
        log->WriteEntry(title, L"exception");
}

std::string Column_Name(unsigned column)
{
    char name[16];
    std::snprintf(name, sizeof name, "col%u", column);
    return name;
}

} // namespace

bool CListFile::Save(const std::wstring &path, const std::list<std::wstring> &column0,
                     const std::list<std::wstring> &column1)
{
    if (column0.empty() && column1.empty()) {
        DeleteFileW(path.c_str());
        return true;
    }
    const std::wstring temporary = path + L".new";
    bool written = false;
    {
        std::wofstream stream(std::filesystem::path(temporary), std::ios::out | std::ios::trunc);
        if (!stream.is_open())
            return false;
        try {
            {
                boost::archive::xml_woarchive archive(stream);
                std::list<std::wstring> copy0 = column0, copy1 = column1;
                archive << boost::serialization::make_nvp(Column_Name(0).c_str(), copy0);
                archive << boost::serialization::make_nvp(Column_Name(1).c_str(), copy1);
            }
            stream.flush();
            written = stream.good();
        } catch (...) {
            Log(L"CListCtrl::Save");
        }
    }
    if (written && MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    if (written)
        Log(L"CListCtrl::Save");
    DeleteFileW(temporary.c_str());
    return false;
}

void CListFile::Load(const std::wstring &path, std::list<std::wstring> &column0, std::list<std::wstring> &column1)
{
    column0.clear();
    column1.clear();
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return;
    std::wifstream stream{std::filesystem::path(path)};
    if (!stream.is_open())
        return;
    try {
        boost::archive::xml_wiarchive archive(stream);
        archive >> boost::serialization::make_nvp(Column_Name(0).c_str(), column0);
        archive >> boost::serialization::make_nvp(Column_Name(1).c_str(), column1);
    } catch (...) {
        Log(L"CListCtrl::Load");
    }
}
