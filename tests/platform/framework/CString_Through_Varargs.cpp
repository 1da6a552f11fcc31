// Not built: the build's own compiler flags must refuse this file (see CMakeLists.txt).
#include "CString.h"

void Format_Both_Ways()
{
    CString name = L"Hivekeeper";
    CString line;
    line.Format(L"%s", name.GetString());  // the pointer: fine
    line.Format(L"%s", name);              // the object: its bytes, never its text
}
