#include "RunningCopy.h"

#include <cwchar>
#include "InstallerNames.h"
#include "ProcessImage.h"
#include "ProgramIdentity.h"

namespace RunningCopy {

namespace {
bool Process_Image_Is_Program(DWORD process_id, const std::wstring &program_image)
{
    const std::wstring path = ProcessImage::Of_Process(process_id);
    if (!program_image.empty())
        return ProcessImage::Same_Path(path, program_image);
    const size_t slash = path.find_last_of(L'\\');
    const std::wstring file = slash == std::wstring::npos ? path : path.substr(slash + 1);
    return !file.empty() && _wcsicmp(file.c_str(), ProgramIdentity::Image_Name) == 0;
}
}

bool Is_Program_Window(HWND window, const std::wstring &program_image)
{
    if (!window || !IsWindow(window))
        return false;
    wchar_t class_name[256] = {};
    if (!GetClassNameW(window, class_name, 256) || wcscmp(class_name, ProgramIdentity::Main_Window_Class) != 0)
        return false;
    DWORD process_id = 0;
    if (!GetWindowThreadProcessId(window, &process_id) || process_id == 0)
        return false;
    return Process_Image_Is_Program(process_id, program_image);
}

std::wstring Image_In(const std::wstring &install_folder)
{
    if (install_folder.empty())
        return std::wstring();
    std::wstring image = install_folder;
    if (image.back() != L'\\')
        image += L'\\';
    return image + ProgramIdentity::Image_Name;
}

UINT Ask_To_Exit(HWND window, const std::wstring &program_image)
{
    // the stored handle may be stale and name any window by now
    if (!Is_Program_Window(window, program_image))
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
