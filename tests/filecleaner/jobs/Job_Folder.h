#pragma once
// A folder of planted files below the user's AppData\Local\Temp, gone with the test; and
// the planting of one file below any folder.

#include <windows.h>
#include <userenv.h>
#include <filesystem>
#include <fstream>
#include <string>
#include "TestPaths.h"

class Job_Folder {
public:
    explicit Job_Folder(const wchar_t *name)
    {
        // in the user's AppData\Local\Temp, the one temporary folder the scan takes
        // whatever TEMP says
        root = std::filesystem::path(Profile()) / L"AppData" / L"Local" / L"Temp" / name;
        std::error_code error;
        std::filesystem::remove_all(root, error);
        std::filesystem::create_directories(root);
    }
    ~Job_Folder()
    {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
    // the user's profile as the machine records it
    static std::wstring Profile()
    {
        wchar_t profile[MAX_PATH + 1] = {};
        DWORD size = MAX_PATH;
        HANDLE token = nullptr;
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
            GetUserProfileDirectoryW(token, profile, &size);
            CloseHandle(token);
        }
        return profile;
    }
    std::wstring Plant(const std::wstring &relative, std::size_t bytes = 10) { return Plant_In(root, relative, bytes); }
    // a file of that many bytes, its folders made where missing; answers its full path
    static std::wstring Plant_In(const std::filesystem::path &folder, const std::wstring &relative,
                                 std::size_t bytes = 10)
    {
        std::filesystem::path path = folder / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
        return path.wstring();
    }
    std::wstring Path(const std::wstring &relative) const { return (root / relative).wstring(); }

    std::filesystem::path root;
};
