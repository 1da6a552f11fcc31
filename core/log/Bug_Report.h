#pragma once
// The one place where the engine and the category scanner report a failure to the user.
// The bug report dialog answers 1 (close the program) or 0 (go on); until the program
// has installed its dialog the report goes to the program log and the answer is to go on.

#include "AString.h"

class AsLanguage_Manager;

enum Bug_Report_Result {
    Bug_Report_Continue = 0,
    Bug_Report_Close_Program = 1
};

// Shown modally on the calling thread (the engine's worker), with no parent window.
int Show_Bug_Report(AsLanguage_Manager *language, const AString &text);

// The program's bug report dialog; the core library cannot link it, so the program
// hands it over at start. Null goes back to the log.
using Bug_Report_Handler = int (*)(AsLanguage_Manager *language, const AString &text);
void Set_Bug_Report_Handler(Bug_Report_Handler handler);
