#pragma once
// The window messages the controls post to their parents, and the main-window messages
// they send. Guarded, since the main window's own header names some of them too.

#ifndef WM_GO_TO_PAGE
#define WM_GO_TO_PAGE 1274
#endif
#ifndef WM_LABEL_HOVER
#define WM_LABEL_HOVER 1524
#endif
#ifndef WM_LIST_CLICK
#define WM_LIST_CLICK 1530
#endif
#ifndef WM_AUTO_UPDATE_CHANGED
#define WM_AUTO_UPDATE_CHANGED 1545
#endif
#ifndef WM_ARROW_TOGGLE
#define WM_ARROW_TOGGLE 2024
#endif
