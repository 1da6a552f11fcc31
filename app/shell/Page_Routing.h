#pragma once
// Where the main window sends the engine's progress and animation states: to the page of
// the current mode, or nowhere.

enum Routing_Target {
    ROUTE_NONE = 0,
    ROUTE_SCAN_PAGE,
    ROUTE_BACKUP_PAGE,
    ROUTE_APP_MANAGER_PAGE
};

namespace Page_Routing {
Routing_Target Progress_Target(int mode);
Routing_Target Animation_Target(int mode);
// Whether coming back to the file cleaner takes it to its setup view: only from its list
// views and its final view; a scan, its results and a clean stay as they are.
bool File_Cleaner_Back_To_Setup(int view);
}
