#include "Bug_Report_Content.h"

#include "ASystem_Info.h"
#include "CProgramLog.h"
#include "Kernel_Handle.h"

#include <windows.h>
#include <shlwapi.h>

std::wstring Bug_Report_Content::Make_Title(int mode, const std::wstring &debug_data)
{
    std::wstring title = L"Bug Report.";
    if (mode == BUG_MODE_EXCEPTION)
        title += L"Type: Exception. Details:" + debug_data;
    else if (mode == BUG_MODE_CRASH)
        title += L"Type: Critical Error";
    return title;
}

std::wstring Bug_Report_Content::Make_Win_Version(const std::wstring &os_description, bool is_64_bit)
{
    return os_description + (is_64_bit ? L" 64 bit" : L" 32 bit");
}

std::wstring Bug_Report_Content::Dump_Path()
{
    wchar_t path[MAX_PATH] = {};
    DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return L"crash.dmp";
    ::PathRemoveFileSpecW(path);
    if (!::PathAppendW(path, L"crash.dmp"))
        return L"crash.dmp";
    return path;
}

std::vector<unsigned char> Bug_Report_Content::Read_File(const std::wstring &path)
{
    std::vector<unsigned char> bytes;
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    LARGE_INTEGER size = {};
    // a dump is a few megabytes; anything past 64 MB is not a dump of ours
    if (::GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < 64LL * 1024 * 1024) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        if (!::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size())
            bytes.clear();
    }
    ::CloseHandle(file);
    return bytes;
}

Bug_Report_Content Bug_Report_Content::Gather(int mode, const std::wstring &debug_data,
                                              const std::wstring &description, const std::wstring &dump_path)
{
    Bug_Report_Content content;
    CProgramLog *log = GetProgramLog();
    content.product_version = log->GetProductVersion().c_str();
    content.win_version = Make_Win_Version(log->GetOsDescription().c_str(), log->Is_64_Bit_Windows());
    content.registry_size = GetRegistryQuotaUsed();
    content.current_language = log->GetLanguageText().c_str();
    content.cpu = log->GetProcessorArchitecture().c_str();
    content.ram = static_cast<int>(GetAvailableVirtualMemoryMb());
    content.install_path = log->GetModulePath().c_str();
    content.available_space = static_cast<int>(GetWindowsDriveFreeMb());
    if (mode == BUG_MODE_CRASH)
        content.data = Read_File(dump_path.empty() ? Dump_Path() : dump_path);
    content.title = Make_Title(mode, debug_data);
    content.description = description;
    return content;
}

std::wstring Bug_Report_Content::Describe() const
{
    std::wstring text;
    auto line = [&text](const wchar_t *name, const std::wstring &value) {
        text += name;
        text += L": ";
        text += value;
        text += L"\r\n";
    };
    line(L"title", title);
    line(L"description", description);
    line(L"productVersion", product_version);
    line(L"winVersion", win_version);
    line(L"registrySize", std::to_wstring(registry_size));
    line(L"currLang", current_language);
    line(L"cpu", cpu);
    line(L"ram", std::to_wstring(ram));
    line(L"installPath", install_path);
    line(L"availableSpace", std::to_wstring(available_space));
    line(L"attachName", attach_name);
    line(L"data", data.empty() ? std::wstring(L"nothing attached")
                               : L"a memory dump of the program (" + std::to_wstring(data.size()) +
                                     L" bytes) is attached");
    return text;
}
