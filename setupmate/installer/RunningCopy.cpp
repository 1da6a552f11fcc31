#include "RunningCopy.h"

#include "InstallerNames.h"
#include "Installed_Entry.h"
#include "Main_Window_Messages.h"
#include "Main_Window_Search.h"
#include "ProcessImage.h"
#include "ProgramIdentity.h"

namespace RunningCopy {

namespace {
// the process of a window of the main window's class; 0 for any other window
DWORD Main_Window_Process(HWND window)
{
    if (!window || !IsWindow(window))
        return 0;
    wchar_t class_name[256] = {};
    if (!GetClassNameW(window, class_name, 256) || wcscmp(class_name, ProgramIdentity::Main_Window_Class) != 0)
        return 0;
    DWORD process_id = 0;
    if (!GetWindowThreadProcessId(window, &process_id))
        return 0;
    return process_id;
}

std::wstring File_Name_Of(const std::wstring &path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}
}

bool Is_Program_Window(HWND window, const std::wstring &program_image)
{
    // a file name alone could be anybody's program: only the installed image, and elevated
    // as the program always runs
    const DWORD process_id = Main_Window_Process(window);
    return process_id != 0 && !program_image.empty() &&
           ProcessImage::Same_Path(ProcessImage::Of_Process(process_id), program_image) &&
           ProcessImage::Is_Elevated(process_id);
}

bool Is_Program_Window_By_Name(HWND window)
{
    // a user can start a file of that name anywhere, but not elevated: only an
    // administrator's start of it is taken for the program
    const DWORD process_id = Main_Window_Process(window);
    if (process_id == 0)
        return false;
    const std::wstring image = ProcessImage::Of_Process(process_id);
    return !image.empty() &&
           CompareStringOrdinal(File_Name_Of(image).c_str(), -1, ProgramIdentity::Image_Name, -1, TRUE) ==
               CSTR_EQUAL &&
           ProcessImage::Is_Elevated(process_id);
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

std::wstring Registered_Image()
{
    return Image_In(Installed_Entry::Location());
}

UINT Ask_To_Exit(HWND window, const std::wstring &program_image)
{
    const std::wstring image = program_image.empty() ? Registered_Image() : program_image;
    auto ours = [&image](HWND candidate) {
        return image.empty() ? Is_Program_Window_By_Name(candidate) : Is_Program_Window(candidate, image);
    };
    // the stored handle may be stale and name any window by now, or a restore may have
    // written one of another run: the program's window is then found among those there are
    if (!ours(window))
        window = Main_Window_Search::First(ours);
    if (!window)
        return 0;
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, WM_EXTERNAL_EXIT, 0, 0, SMTO_ABORTIFHUNG, Close_Timeout_Ms,
                             &answer)) {
        DWORD error = GetLastError();
        return error == ERROR_SUCCESS ? ERROR_TIMEOUT : error;
    }
    return static_cast<UINT>(answer);
}

}
