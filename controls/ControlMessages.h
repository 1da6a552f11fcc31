#pragma once
// The window messages the controls post to their parents; the main window's, which some of
// them send too, are in Main_Window_Messages.h.

#include "Main_Window_Messages.h"

#ifndef WM_LABEL_HOVER
#define WM_LABEL_HOVER 1524
#endif
#ifndef WM_LIST_CLICK
#define WM_LIST_CLICK 1530
#endif
#ifndef WM_ARROW_TOGGLE
#define WM_ARROW_TOGGLE 2024
#endif
