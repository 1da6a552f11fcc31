// The Backup view of the backup and restore page: the hives to back up, the folder the
// backup goes into (named, browsed, dated at the start), the disk-space check and the start.

#include "CDialogBackUpRestore.h"

#include "CDialogBackUpRestore_Shared.h"
#include <shlobj.h>
#include "AsCore.h"
#include "AsLanguage_Manager.h"
#include "ARegistry.h"
#include "ASystem_Info.h"
#include "Checked_Removal.h"
#include "backup_ids.h"
#include "Text_Ids.h"

using Backup_Page_Rules::Figure;

namespace {
// what the folder picker asks for, above its tree
const int Backup_Folder_Instruction = 2010;

int CALLBACK Browse_Callback(HWND window, UINT message, LPARAM, LPARAM data)
{
    if (message == BFFM_INITIALIZED) {
        auto *language = reinterpret_cast<AsLanguage_Manager *>(data);
        if (language) {
            ::SetWindowTextW(window, language->Get_String(Text_Id::Browse_For_Folder));
            ::SetDlgItemTextW(window, IDCANCEL, language->Get_String(Text_Id::Cancel_380));
        }
    }
    return 0;
}
}

void CDialogBackUpRestore::Show_Backup_View()
{
    Move_Hives(172, 200, 116, 212);
    Show_Hive_Images(false);
    Show({IDC_BR_TEXT_CHOOSE, IDC_BR_TEXT_POINTS}, false);
    for (int i = 0; i < Backup_Page_Rules::Hive_Count; ++i) {
        Show({IDC_BR_HIVE_NAME_FIRST + i}, true);
        CheckDlgButton(IDC_BR_HIVE_BOX_FIRST + i, BST_CHECKED);
    }
    Show({IDC_BR_PROGRESS, IDC_BR_CANCEL, IDC_BR_TEXT_HIVES, IDC_BR_TEXT_RESTORING}, false);
    Show_Hive_Boxes(true, true);
    Show({IDC_BR_START, IDC_BR_BROWSE, IDC_BR_PATH, IDC_BR_EXPLANATION, IDC_BR_TITLE_BACKUP, IDC_BR_PATH_CAPTION},
         true);
    Enable({IDC_BR_TAB_BACKUP, IDC_BR_TAB_RESTORE, IDC_BR_TAB_POINTS, IDC_BR_START, IDC_BR_BROWSE}, true);
    Set_Start_Text(162);
    Show({IDC_BR_RESULT, IDC_BR_RESULT_PICTURE, IDC_BR_TITLE_RESTORE, IDC_BR_POINT_LIST, IDC_BR_TITLE_POINTS,
          IDC_BR_CREATE_POINT, IDC_BR_RESTORE_POINT, IDC_BR_BACKUP_LIST},
         false);
    view = VIEW_BACKUP;
    tab_backup.Select();
    tab_restore.Deselect();
    tab_points.Deselect();
    Prepare_Backup_Folder();
    Invalidate();
    Post_Main(Enable_Navigation);
}

void CDialogBackUpRestore::On_Backup_Tab()
{
    Show_Backup_View();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CDialogBackUpRestore::Prepare_Backup_Folder()
{
    // named only: the backup makes its folder when it starts, so a visit leaves none behind
    if (engine)
        engine->Name_Backup_Folder(date, path, name);
    Show_Path();
    if (CWnd *label = GetDlgItem(IDC_BR_PATH)) {
        CRect rect;
        label->GetWindowRect(&rect);
        ScreenToClient(&rect);
        RedrawWindow(&rect, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
}

void CDialogBackUpRestore::Show_Path()
{
    // until Start names the backup, the folder it will go into: a dated name of this moment
    // would be one no backup gets
    const std::wstring folder =
        view == VIEW_BACKUP ? Backup_Page_Rules::Renamed_Backup_Path(path.c_str(), name.c_str(), L"") : std::wstring();
    SetDlgItemText(IDC_BR_PATH, folder.empty() ? path.c_str() : folder.c_str());
}

void CDialogBackUpRestore::Date_Backup_Now()
{
    if (!engine)
        return;
    const std::wstring shown_default = std::wstring(engine->Get_Backups_Folder().c_str()) + L"\\" + name.c_str();
    ADate_Time now;
    AString default_path, now_name;
    engine->Name_Backup_Folder(now, default_path, now_name);
    if (now_name == name)
        return;
    if (_wcsicmp(path.c_str(), shown_default.c_str()) == 0) {
        // named only: the backup makes it
        path = default_path;
    } else {
        const std::wstring earlier = path.c_str();
        const std::wstring renamed = Backup_Page_Rules::Renamed_Backup_Path(earlier, name.c_str(), now_name.c_str());
        // the browsed folder was made empty for this backup; one that cannot be made anew
        // keeps it, under the earlier name
        if (renamed.empty() || !engine->Make_Backup_Folder(renamed.c_str())) {
            date = now;
            return;
        }
        Checked_Removal::Remove(earlier, Checked_Removal::Kind::Folder, false);
        path = renamed.c_str();
    }
    date = now;
    name = now_name;
}

bool CDialogBackUpRestore::Choose_Folder(std::wstring &folder)
{
    BROWSEINFOW info{};
    info.hwndOwner = m_hWnd;
    info.ulFlags = BIF_NONEWFOLDERBUTTON;
    info.lpszTitle = Text(Backup_Folder_Instruction);
    info.lpfn = Browse_Callback;
    info.lParam = reinterpret_cast<LPARAM>(language);
    PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info);
    if (!list)
        return false;
    wchar_t chosen[MAX_PATH] = {};
    bool known = SHGetPathFromIDListW(list, chosen) != FALSE;
    CoTaskMemFree(list);
    if (known)
        folder = chosen;
    return known && folder.size() > 0;
}

void CDialogBackUpRestore::On_Browse()
{
    std::wstring folder;
    if (Choose_Folder(folder)) {
        std::wstring chosen = Backup_Page_Rules::Join_Backup_Path(folder, name.c_str());
        // made only administrators can write: the restore imports what lies in it
        if (engine && engine->Make_Backup_Folder(chosen.c_str())) {
            path = chosen.c_str();
            Show_Path();
        } else {
            // the backup keeps the folder it had
            Show_Box(Text(Text_Id::Unable_To_Create_The_Folder), MB_OK);
        }
    }
    if (CWnd *label = GetDlgItem(IDC_BR_PATH)) {
        CRect rect;
        label->GetWindowRect(&rect);
        ScreenToClient(&rect);
        RedrawWindow(&rect, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
}

void CDialogBackUpRestore::Read_Disk_Figures(const std::wstring &folder, Figure &free_bytes, Figure &registry_bytes)
{
    // the volume's root, as "C:\" (a mounted folder or a share too)
    wchar_t root[MAX_PATH] = {};
    std::wstring volume;
    if (::GetVolumePathNameW(folder.c_str(), root, MAX_PATH))
        volume = root;
    else
        volume = folder.substr(0, 3);
    char narrow[MAX_PATH * 2] = {};
    BOOL lossy = FALSE;
    int length = ::WideCharToMultiByte(CP_ACP, 0, volume.c_str(), -1, narrow, sizeof narrow, nullptr, &lossy);
    free_bytes = {false, 0};
    if (length > 0 && !lossy) {
        unsigned long long value = GetFreeDiskSpace(narrow);
        free_bytes = {value != 4294967295ULL, value};
    }
    DWORD in_use = 0, quota = 0;
    registry_bytes = {false, 0};
    if (GetRegistrySize(nullptr, &in_use, &quota) == 0 && in_use > 0) {
        registry_bytes = {true, in_use};
    } else {
        // the same bytes in use, where the performance counter is missing
        int used = GetRegistryQuotaUsed();
        if (used > 0)
            registry_bytes = {true, static_cast<unsigned long long>(used)};
    }
}

void CDialogBackUpRestore::Start_Backup()
{
    int mask = Checked_Mask();
    if (mask == 0) {
        Show_Box(Text(Text_Id::Select_At_Least_One_Option_160), MB_OK);
        return;
    }
    Figure free_bytes{false, 0}, registry_bytes{false, 0};
    Read_Disk_Figures(path.c_str(), free_bytes, registry_bytes);
    switch (Backup_Page_Rules::Check_Space(free_bytes, registry_bytes)) {
    case Backup_Page_Rules::SPACE_SHORT:
        Show_Box(Text(Text_Id::There_Is_Not_Enough_Disk), MB_OK);
        return;
    case Backup_Page_Rules::SPACE_UNKNOWN:
        Show_Box(Text(Text_Id::The_Free_Disk_Space_Or), MB_OK | MB_ICONWARNING);
        return;
    default:
        break;
    }
    Date_Backup_Now();
    // named now: the folder the backup is written to
    SetDlgItemText(IDC_BR_PATH, path.c_str());
    if (!engine || !engine->Start_Backup(path, date, BACKUP_KIND_MANUAL, Backup_Page_Rules::Scope_Of(mask), mask, this)) {
        Show_Box(Text(Text_Id::Another_Task_Is_Running_Start_1783), MB_OK | MB_ICONINFORMATION);
        return;
    }
    ended_job = 0;
    // the marks of an earlier backup are not this one's
    for (AAnimated_Image &image : hive_images)
        if (image.m_hWnd)
            image.Set_State(Backup_Page_Rules::HIVE_IMAGE_IDLE);
    progress.SendMessage(PBM_SETSTEP, 1);
    progress.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    progress.SendMessage(PBM_SETPOS, 10);
    Enable({IDC_BR_CANCEL}, true);
    Show({IDC_BR_CANCEL, IDC_BR_PROGRESS}, true);
    Show_Hive_Images(true);
    Show_Hive_Boxes(false, false);
    Show({IDC_BR_START, IDC_BR_BROWSE, IDC_BR_PATH}, false);
    // a restore point's view would hide the backup's progress, which nothing then brings back
    Enable({IDC_BR_TAB_BACKUP, IDC_BR_TAB_RESTORE, IDC_BR_TAB_POINTS}, false);
    Set_Start_Text(162);
    Show({IDC_BR_EXPLANATION}, true);
    Show({IDC_BR_PATH_CAPTION}, false);
    view = VIEW_BACKUP_RUNNING;
    Post_Main(Disable_Navigation);
    Invalidate();
}
