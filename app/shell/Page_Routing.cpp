#include "Page_Routing.h"

#include "File_Cleaner_Messages.h"
#include "Main_Dialog_Messages.h"

namespace Page_Routing {
Routing_Target Progress_Target(int mode)
{
    switch (mode) {
    case MODE_SCAN:
        return ROUTE_SCAN_PAGE;
    case MODE_BACKUP_RESTORE:
        return ROUTE_BACKUP_PAGE;
    case MODE_APP_MANAGER:
        return ROUTE_APP_MANAGER_PAGE;
    default:
        return ROUTE_NONE;
    }
}

Routing_Target Animation_Target(int mode)
{
    switch (mode) {
    case MODE_SCAN:
        return ROUTE_SCAN_PAGE;
    case MODE_BACKUP_RESTORE:
        return ROUTE_BACKUP_PAGE;
    default:
        return ROUTE_NONE;
    }
}

int Mode_Of_Page(int page)
{
    switch (page) {
    case ID_PAGE_SCAN:
        return MODE_SCAN;
    case ID_PAGE_BACKUP_RESTORE:
        return MODE_BACKUP_RESTORE;
    case ID_PAGE_APP_MANAGER:
        return MODE_APP_MANAGER;
    case ID_PAGE_FILE_SCANNER:
        return MODE_FILE_SCANNER;
    case ID_PAGE_REPORT:
        return MODE_REPORT;
    case ID_PAGE_SETTINGS:
        return MODE_SETTINGS;
    default:
        return -1;
    }
}

const wchar_t *Log_Text_Of_Page(int page)
{
    switch (page) {
    case ID_PAGE_SCAN:
        return L"Scan";
    case ID_PAGE_BACKUP_RESTORE:
        return L"BackUp Restore";
    case ID_PAGE_APP_MANAGER:
        return L"App Mamager";
    case ID_PAGE_FILE_SCANNER:
        return L"File Scanner";
    case ID_PAGE_REPORT:
        return L"Report";
    case ID_PAGE_SETTINGS:
        return L"Settings";
    default:
        return L"";
    }
}
bool File_Cleaner_Back_To_Setup(int view)
{
    return view == VIEW_FILES_TO_FIND || view == VIEW_EXCLUSIONS || view == VIEW_CLEANED;
}
}
