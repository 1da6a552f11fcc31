#pragma once
// The views of the settings page; the page keeps the one shown as an int.

enum Settings_View {
    SETTINGS_VIEW_IGNORED = 0,
    SETTINGS_VIEW_DAILY = 1,
    SETTINGS_VIEW_WEEKLY = 2,
    SETTINGS_VIEW_MONTHLY = 3,
    SETTINGS_VIEW_SCHEDULE = 4, // the schedule type "None"
    SETTINGS_VIEW_GENERAL = 5,
    SETTINGS_VIEW_INITIAL = 6   // after construction, until the first view is shown
};
