#include "Bug_Report.h"

#include "CProgramLog.h"

int Show_Bug_Report(AsLanguage_Manager *language, const AString &text)
{
    (void)language;
    GetProgramLog()->WriteEntry(L"Bug report", (AString(L"Debug data\r\n") + text).c_str());
    return Bug_Report_Continue;
}
