/*
 * Passes a failure report to the program log first, then to the installed handler, whose answer
 * goes back to the caller.
 */
#include "Bug_Report.h"

#include "CProgramLog.h"

#include <atomic>

namespace {
std::atomic<Bug_Report_Handler> installed_handler{nullptr};
}

void Set_Bug_Report_Handler(Bug_Report_Handler handler)
{
    installed_handler = handler;
}

int Show_Bug_Report(AsLanguage_Manager *language, const AString &text)
{
    GetProgramLog()->WriteEntry(L"Bug report", (AString(L"Debug data\r\n") + text).c_str());
    // Read once, so the test and the call see the same handler.
    Bug_Report_Handler handler = installed_handler;
    if (!handler)
        return Bug_Report_Continue;
    return handler(language, text);
}
