#include "RunningCopy.h"

#include <cwchar>
#include "InstallerNames.h"
#include "ProgramIdentity.h"

namespace RunningCopy {

namespace {
bool Process_Image_Is_Program(DWORD process_id)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
    if (!process)
        return false;
    wchar_t path[MAX_PATH * 2] = {};
    DWORD length = MAX_PATH * 2;
    BOOL read = QueryFullProcessImageNameW(process, 0, path, &length);
    CloseHandle(process);
    if (!read)
        return false;
    const wchar_t *file = wcsrchr(path, L'\\');
    file = file ? file + 1 : path;
    return _wcsicmp(file, ProgramIdentity::Image_Name) == 0;
}
}

bool Is_Program_Window(HWND window)
{
    if (!window || !IsWindow(window))
        return false;
    wchar_t class_name[256] = {};
    if (!GetClassNameW(window, class_name, 256) || wcscmp(class_name, ProgramIdentity::Main_Window_Class) != 0)
        return false;
    DWORD process_id = 0;
    if (!GetWindowThreadProcessId(window, &process_id) || process_id == 0)
        return false;
    return Process_Image_Is_Program(process_id);
}

UINT Ask_To_Exit(HWND window)
{
    // the stored handle may be stale and name any window by now
    if (!Is_Program_Window(window))
        return 0;
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, InstallerNames::WM_EXTERNAL_EXIT, 0, 0, SMTO_ABORTIFHUNG, Close_Timeout_Ms,
                             &answer)) {
        DWORD error = GetLastError();
        return error == ERROR_SUCCESS ? ERROR_TIMEOUT : error;
    }
    return static_cast<UINT>(answer);
}

}
