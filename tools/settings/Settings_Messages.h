#pragma once
// What the settings page posts to the main dialog, its parent: the main dialog's own
// WM_LANGUAGE_CHANGED and WM_CLOSE_MODE_CHANGED.

#include <windows.h>
#include "Main_Window_Messages.h"

// wparam the new language id, lparam 0
const UINT WM_SETTINGS_LANGUAGE_CHANGED = WM_LANGUAGE_CHANGED;
// wparam 0 the close button, 1 the minimise button; lparam 1 hides to the tray
const UINT WM_SETTINGS_CLOSE_MODE_CHANGED = WM_CLOSE_MODE_CHANGED;
