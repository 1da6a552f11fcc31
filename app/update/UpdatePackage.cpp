#include "UpdatePackage.h"

#include <windows.h>
#include <msi.h>
#include <msiquery.h>
#include <vector>
#include "Installed_Entry.h"
#include "Uninstall_Command.h"

Package_Kind Detect_Package_Kind(const std::wstring &package_path)
{
    Package_Kind kind = PACKAGE_NSIS;
    HANDLE file = CreateFileW(package_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        unsigned char start[2] = {0, 0};
        DWORD read = 0;
        if (ReadFile(file, start, 2, &read, nullptr) && read == 2 && start[0] == 0xD0 && start[1] == 0xCF)
            kind = PACKAGE_MSI;
        CloseHandle(file);
    }
    HMODULE module = LoadLibraryExW(package_path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module) {
        if (FindResourceW(module, MAKEINTRESOURCEW(129), L"MSI"))
            kind = PACKAGE_MSI_WRAPPER;
        FreeLibrary(module);
    }
    return kind;
}

std::wstring Quoted_Argument(const std::wstring &argument)
{
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // backslashes count as escapes only before a quote: there they are doubled
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

std::wstring Package_Command_Line(Package_Kind kind, const std::wstring &package_path,
                                  const std::wstring &install_folder)
{
    // the folder ends the NSIS line unquoted and is a property value for msiexec: a quote or
    // a line break in it would add arguments of its own
    for (const std::wstring *text : {&package_path, &install_folder})
        for (wchar_t c : *text)
            if (c < 0x20 || c == L'"' || c == 0x7F || (c >= 0x80 && c <= 0x9F))
                return std::wstring();
    const std::wstring quoted = Quoted_Argument(package_path);
    switch (kind) {
    case PACKAGE_MSI:
        // by full path: a bare name would be looked for in the current folder first
        return Quoted_Argument(Uninstall_Command::Installer_Program()) + L" /package " + quoted +
               L" /quiet /norestart INSTALLDIR=" + Quoted_Argument(install_folder);
    case PACKAGE_MSI_WRAPPER:
        return quoted + L" /quiet /norestart INSTALLDIR=" + Quoted_Argument(install_folder);
    case PACKAGE_NSIS:
    default:
        // the installer takes the rest of its line as the folder, blanks included
        return quoted + L" /S /D=" + install_folder;
    }
}

std::wstring Package_Program(Package_Kind kind, const std::wstring &package_path)
{
    return kind == PACKAGE_MSI ? Uninstall_Command::Installer_Program() : package_path;
}

namespace {
// the lookup is shared with Setupmate, which closes a running copy by the folder it names
using Installed_Entry::Find_In_View;
}

std::vector<Installed_Copy> Find_Installed_Copies()
{
    std::vector<Installed_Copy> copies = Installed_Entry::All_In_View(KEY_WOW64_64KEY);
    for (Installed_Copy &copy : Installed_Entry::All_In_View(KEY_WOW64_32KEY))
        copies.push_back(copy);
    return copies;
}

bool Silent_Uninstall_Command(const std::wstring &uninstall_string, std::wstring &program, std::wstring &command,
                              std::wstring *registered)
{
    // the program by full path, a bare name only from the Windows folders
    std::wstring arguments;
    if (uninstall_string.empty() || !Uninstall_Command::Resolve(uninstall_string, program, arguments))
        return false;
    command = Uninstall_Command::Command_Line(program, arguments) + L" SHOWSURV=NO /quiet /norestart";
    if (registered)
        *registered = arguments;
    return true;
}

bool Find_Installed_Location(std::wstring &location)
{
    location = Installed_Entry::Location();
    return !location.empty();
}

bool Find_Installed_Uninstall_Command(std::wstring &command)
{
    std::wstring uninstall_string, location, program;
    if ((!Find_In_View(KEY_WOW64_64KEY, uninstall_string, location) || uninstall_string.empty()) &&
        (!Find_In_View(KEY_WOW64_32KEY, uninstall_string, location) || uninstall_string.empty()))
        return false;
    return Silent_Uninstall_Command(uninstall_string, program, command);
}

PackedVersion Package_Version(Package_Kind kind, const std::wstring &package_path)
{
    if (kind != PACKAGE_MSI)
        return Parse_Version(Get_Product_Version(package_path.c_str()));
    // the database is only read: no action of the package runs
    MSIHANDLE database = 0;
    if (MsiOpenDatabaseW(package_path.c_str(), MSIDBOPEN_READONLY, &database) != ERROR_SUCCESS)
        return 0;
    std::wstring text;
    MSIHANDLE view = 0, record = 0;
    if (MsiDatabaseOpenViewW(database, L"SELECT `Value` FROM `Property` WHERE `Property` = 'ProductVersion'",
                             &view) == ERROR_SUCCESS &&
        MsiViewExecute(view, 0) == ERROR_SUCCESS && MsiViewFetch(view, &record) == ERROR_SUCCESS) {
        wchar_t value[64] = {};
        DWORD length = 64;
        if (MsiRecordGetStringW(record, 1, value, &length) == ERROR_SUCCESS)
            text = value;
    }
    if (record)
        MsiCloseHandle(record);
    if (view)
        MsiCloseHandle(view);
    MsiCloseHandle(database);
    return Parse_Version(text);
}
