/*
 * Decides whether a remembered menu order still has its folder by looking for the key's name under
 * the Programs folders of the user and of all users. One hit is enough to keep the key; otherwise
 * Fix deletes it with its subkeys.
 */
#include "AKey_Start_Menu.h"
#include "File_Presence.h"
#include "File_Test_Clock.h"

#include <shlobj.h>
#include <shlwapi.h>
#include "AKey_Descr.h"

AKey_Start_Menu::AKey_Start_Menu(const AKey_Descr &enumerated)
    : AKey_Descr(DESCR_TYPE_START_MENU, DESCR_TEXT_START_MENU, enumerated)
{
}

AKey_Start_Menu::AKey_Start_Menu(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data,
                                 int value_type, int list_number)
    : AKey_Descr(DESCR_TYPE_START_MENU, DESCR_TEXT_START_MENU, hive, key_path, name, value_data, value_type,
                 list_number)
{
}

AKey_Descr *AKey_Start_Menu::Clone()
{
    return new AKey_Start_Menu(static_cast<const AKey_Descr &>(*this));
}

bool AKey_Start_Menu::Check()
{
    if (!Can_Open())
        return true;
    wchar_t user_programs[MAX_PATH] = {};
    wchar_t common_programs[MAX_PATH] = {};
    // If either location is unknown, absence cannot be proved and the key is kept. FALSE prevents
    // the folders from being created by the query.
    if (!SHGetSpecialFolderPathW(nullptr, user_programs, CSIDL_PROGRAMS, FALSE) ||
        !SHGetSpecialFolderPathW(nullptr, common_programs, CSIDL_COMMON_PROGRAMS, FALSE))
        return true;
    File_Test_Clock::Scope timed;
    if (File_Presence::Path_Exists(AString(user_programs) + L"\\" + name))
        return true;
    return File_Presence::Path_Exists(AString(common_programs) + L"\\" + name);
}

bool AKey_Start_Menu::Fix()
{
    return Delete_Key_Tree(hive, key_path.c_str());
}

bool AKey_Start_Menu::Still_A_Problem()
{
    // The disk is looked at again, so a folder that has reappeared ends the problem.
    AKey_Start_Menu fresh(hive, key_path, name.c_str(), value_data, value_type, 0);
    return !fresh.Check();
}
