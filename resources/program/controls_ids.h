// Resource ids of the controls.
#pragma once

// the message box's close button (the main window's close button faces)
#define IDB_CLOSE_NORMAL 529
#define IDB_CLOSE_HOVER 527
#define IDB_CLOSE_PRESSED 531
// the state bars of the report's state cells
// (the found problems' importance: state 1 high is red, state 3 low amber)
#define IDB_STATE_RED 574
#define IDB_STATE_GREEN 576
#define IDB_STATE_AMBER 578
// the message box
#define IDB_BOX_PICTURE 1662
#define IDB_BOX_BACKGROUND 1663
#define IDD_MESSAGE_BOX 1664
#define IDC_BOX_NO 1665
#define IDC_BOX_YES 1666
#define IDC_BOX_CLOSE 1667
#define IDC_BOX_TITLE 1768
// the wait box
#define IDD_WAIT_BOX 622
// the running animation of the scan pages: 12 frames of 16 x 16
#define IDB_SPINNER_STRIP 590
// a plain push-button face set
#define IDB_BUTTON_NORMAL 9300
#define IDB_BUTTON_HOVER 9301
#define IDB_BUTTON_PRESSED 9302
// the styled list's header strip
#define IDB_HEADER_RIGHT 607
#define IDB_HEADER_BODY 609
#define IDB_HEADER_LEFT 611
#define IDB_HEADER_BACK 613
// the text progress bar
#define IDB_PROGRESS_BAR 573
#define IDB_PROGRESS_TRACK 575
#define IDB_PROGRESS_FRAME 577
#define IDB_PROGRESS_END 579
#define IDB_PROGRESS_MARQUEE 725
// the add-extension dialog
#define IDD_ADD_EXTENSION 700
#define IDC_EXTENSION_EDIT 1357
#define IDC_DESCRIPTION_EDIT 1359
// the image progress indicator
#define IDB_VERTICAL_FRAME 1615
#define IDB_SEGMENT_GREEN 1616
#define IDB_SEGMENT_RED 1617
#define IDB_SEGMENT_AMBER 1618
#define IDB_ICON_AMBER 1650
#define IDB_ICON_RED 1651
#define IDB_ICON_GREEN 1652
// the update prompt and the update-available dialog
#define IDD_PROMPT_UPDATE 730
#define IDD_DOWNLOAD_UPDATE 737
// the background 741 is the update area's (update_ids.h)
#define IDB_PROMPT_PICTURE 562
#define IDB_DOWNLOAD_PICTURE 583
#define IDC_PROMPT_AUTO_CHECK 1402
#define IDC_PROMPT_TEXT 1415
#define IDC_PROMPT_EXPLANATION 1416
#define IDC_PROMPT_ALLOW 1417
#define IDC_DOWNLOAD_TEXT 1418
#define IDC_DOWNLOAD_NOTE 1419
// the frame behind the tool pages (pictures drawn with the file cleaner's, filecleaner.rc)
#define IDB_PAGE_FRAME 603
#define IDB_PAGE_EDGE_LEFT 559
#define IDB_PAGE_PANEL_STRIP 605
#define IDB_PAGE_EDGE_RIGHT 561
