// Started by the start test in a folder that holds hk_planted.dll: a global object, as the
// program's application object is one, loads that library by name while it is built.
// Exit code 1 when it was found (from the current folder), 0 when not.
#include <windows.h>

namespace {
struct Global_Object {
    Global_Object()
    {
        HMODULE found = ::LoadLibraryW(L"hk_planted.dll");
        loaded = found != nullptr;
        if (found)
            ::FreeLibrary(found);
    }
    bool loaded = false;
};
Global_Object global_object;
}

int main()
{
    return global_object.loaded ? 1 : 0;
}
