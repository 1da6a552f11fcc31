/*
 * Builds a minimal installer database with a Property table and summary information, then opens it
 * as a package so that exports can be called with a real installation handle. The order is fixed:
 * fill the tables, persist the summary, commit, close the database, and only then open the package
 * from the file. A failed table, commit or open step leaves the handle at 0.
 */
#include "TestPackage.h"

#include <msiquery.h>

namespace {
bool Run(MSIHANDLE database, const std::wstring &sql)
{
    MSIHANDLE view = 0;
    if (MsiDatabaseOpenViewW(database, sql.c_str(), &view) != ERROR_SUCCESS)
        return false;
    // No parameter record is passed, as the values are already part of the SQL text. The view is
    // closed whether or not this succeeds.
    UINT result = MsiViewExecute(view, 0);
    MsiViewClose(view);
    MsiCloseHandle(view);
    return result == ERROR_SUCCESS;
}

std::wstring Quoted(const std::wstring &text)
{
    std::wstring out = L"'";
    for (wchar_t c : text) {
        out += c;
        if (c == L'\'')
            out += c;
    }
    return out + L"'";
}
}

TestPackage::TestPackage(const std::wstring &folder, const std::vector<std::pair<std::wstring, std::wstring>> &properties)
    : path(folder + L"\\test.msi")
{
    DeleteFileW(path.c_str());
    MSIHANDLE database = 0;
    if (MsiOpenDatabaseW(path.c_str(), MSIDBOPEN_CREATE, &database) != ERROR_SUCCESS)
        return;
    bool made = Run(database, L"CREATE TABLE `Property` (`Property` CHAR(72) NOT NULL, `Value` CHAR(0) NOT NULL "
                              L"LOCALIZABLE PRIMARY KEY `Property`)");
    // After the first failed statement the && skips the remaining inserts, and made stays false.
    for (const auto &property : properties)
        made = made && Run(database, L"INSERT INTO `Property` (`Property`, `Value`) VALUES (" + Quoted(property.first) +
                                         L", " + Quoted(property.second) + L")");
    MSIHANDLE summary = 0;
    // The 4 is the number of summary properties that may be changed, one for each of the four set
    // calls below.
    if (made && MsiGetSummaryInformationW(database, nullptr, 4, &summary) == ERROR_SUCCESS) {
        MsiSummaryInfoSetPropertyW(summary, 7 /* template */, VT_LPSTR, 0, nullptr, L"x64;1033");
        MsiSummaryInfoSetPropertyW(summary, 9 /* revision */, VT_LPSTR, 0, nullptr,
                                   L"{8F3A1A42-61A3-4C0B-9A8A-3D4E5F60718A}");
        MsiSummaryInfoSetPropertyW(summary, 14 /* schema */, VT_I4, 200, nullptr, nullptr);
        MsiSummaryInfoSetPropertyW(summary, 15 /* word count */, VT_I4, 2, nullptr, nullptr);
        MsiSummaryInfoPersist(summary);
        MsiCloseHandle(summary);
    }
    // Tables and persisted summary reach the file only with this commit.
    if (made)
        made = MsiDatabaseCommit(database) == ERROR_SUCCESS;
    MsiCloseHandle(database);
    if (!made)
        return;
    // Keeps the installer from showing any window during a test run.
    MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    if (MsiOpenPackageW(path.c_str(), &installation) != ERROR_SUCCESS)
        installation = 0;
}

TestPackage::~TestPackage()
{
    if (installation)
        MsiCloseHandle(installation);
    // Comes after the handle is closed, so that the open package no longer holds the file.
    DeleteFileW(path.c_str());
}
