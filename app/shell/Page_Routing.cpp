/*
 * Plain lookups that keep no state; a mode without a case of its own, such as MODE_STARTING, gets
 * ROUTE_NONE, so a new mode routes nothing until it is added here.
 */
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
    // MODE_APP_MANAGER ends here too: its page takes progress but no animation.
    default:
        return ROUTE_NONE;
    }
}

bool File_Cleaner_Back_To_Setup(int view)
{
    return view == VIEW_FILES_TO_FIND || view == VIEW_EXCLUSIONS || view == VIEW_CLEANED;
}
}
