#include "CRichEditCtrl.h"

bool AfxInitRichEdit2()
{
    // loaded once, for the life of the process, as the window class needs it
    static const HMODULE library = ::LoadLibraryExW(L"riched20.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return library != nullptr;
}
