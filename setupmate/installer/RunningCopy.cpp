#include "RunningCopy.h"

#include "InstallerNames.h"
#include "ProcessImage.h"
#include "ProgramIdentity.h"

namespace RunningCopy {

namespace {
bool Process_Image_Is_Program(DWORD process_id, const std::wstring &program_image)
{
    // a file name alone could be anybody's program: only the installed image, and elevated
    // as the program always runs
    return !program_image.empty() && ProcessImage::Same_Path(ProcessImage::Of_Process(process_id), program_image) &&
           ProcessImage::Is_Elevated(process_id);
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
    // without the install folder nothing says which program is ours
    if (program_image.empty())
        return ERROR_BAD_PATHNAME;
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
