#include "Hive_Table.h"

#include <cwchar>

namespace Hive_Table {
namespace {
// The classes file keeps its name but holds the machine's classes alone: the merged view
// would put the user's own classes back machine-wide, and they are in the user's file (an
// earlier version's names them through that view, so it is let through). The automatic
// backup holds the keys of the roots its repair touched, whichever they were, as the
// record of its file vouches.
const Row Table[] = {
    {HIVE_BIT_CLASSES_ROOT, L"HKEY_CLASSES_ROOT.reg", HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes", true, 0.2f},
    {HIVE_BIT_CURRENT_USER, L"HKEY_CURRENT_USER.reg", HKEY_CURRENT_USER, L"", false, 0.2f},
    {HIVE_BIT_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE.reg", HKEY_LOCAL_MACHINE, L"", false, 0.2f},
    {HIVE_BIT_USERS, L"HKEY_USERS.reg", HKEY_USERS, L"", false, 0.2f},
    {HIVE_BIT_CURRENT_CONFIG, L"HKEY_CURRENT_CONFIG.reg", HKEY_CURRENT_CONFIG, L"", false, 0.2f},
    {HIVE_BIT_AUTOMATIC, L"Automatic.reg", nullptr, L"", true, 1.0f}};
const int Row_Count = sizeof Table / sizeof Table[0];
}

Rows Hives()
{
    return {Table, Table + Hive_Count};
}

Rows Files()
{
    return {Table, Table + Row_Count};
}

const Row *Of_Bit(int bit)
{
    const int index = Index_Of(bit);
    return index < 0 ? nullptr : &Table[index];
}

int Index_Of(int bit)
{
    for (int i = 0; i < Row_Count; ++i)
        if (Table[i].bit == bit)
            return i;
    return -1;
}

std::wstring Name(const Row &row)
{
    const std::wstring file = row.file;
    const size_t dot = file.rfind(L'.');
    return dot == std::wstring::npos ? file : file.substr(0, dot);
}

}
