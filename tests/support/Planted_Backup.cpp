/*
 * Builds the registry paths of backup entries and plants an entry's values; writing stops at the
 * first failure, leaving the earlier values for Planted_Registry to remove.
 */
#include "Planted_Backup.h"

#include "ProgramIdentity.h"

namespace Planted_Backup {

std::wstring Backups_Key()
{
    return std::wstring(ProgramIdentity::Product_Key) + L"\\Backups";
}

std::wstring Entry_Key(const std::wstring &entry)
{
    return Backups_Key() + L"\\" + entry;
}

bool Entry(Planted_Registry &planted, const std::wstring &key, DWORD date, DWORD params, const std::wstring &path)
{
    return planted.Dword(HKEY_CURRENT_USER, key, L"Date", date) &&
           planted.Dword(HKEY_CURRENT_USER, key, L"Params", params) &&
           planted.Text(HKEY_CURRENT_USER, key, L"Path", path);
}
}
