#pragma once
// A link that goes on with a label's sentence ("To set your preferences, please visit" then
// "settings."): placed a blank after the sentence's last word as it is drawn, on its baseline,
// wrapped as the label wraps; at the start of the next line when the line has no room left.

#include <windows.h>

class CWnd;

// label draws the sentence in label_font, link its text in link_font; both are children
// of the same window. Blanks at the sentence's end take no room.
void Place_Link_Beside_Text(CWnd &label, const LOGFONTW &label_font, CWnd &link, const LOGFONTW &link_font);
