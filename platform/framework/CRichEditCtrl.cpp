#include "CRichEditCtrl.h"

bool AfxInitRichEdit2()
{
    // loaded once, for the life of the process, as the window class needs it
    static const HMODULE library = ::LoadLibraryW(L"riched20.dll");
    return library != nullptr;
}
