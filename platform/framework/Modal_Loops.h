#pragma once
// Ends every modal loop of the process that runs over the main window: message boxes, the
// system's, the program's own and those of a worker thread; dialogs run with DoModal;
// common dialogs; a menu. A close request from outside (another copy's start, the
// installer) must end the program while one of them waits for the user.

#include <windows.h>

class Modal_Loops {
public:
    // Each box or dialog ends as its Cancel would (No, or OK where that is its only button);
    // a framework dialog of this thread ends at once with IDCANCEL and runs none of its
    // handlers. The loops end as soon as this thread's loops run again. keep is not ended.
    static void End_All(HWND keep);
};
