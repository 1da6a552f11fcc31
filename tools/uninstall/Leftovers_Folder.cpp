#include "Leftovers_Folder.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <userenv.h>
#include <vector>
#include "Checked_Removal.h"
#include "Kernel_Handle.h"
#include "Protected_Tree.h"
#include "Uninstall_Command.h"
#include "AUninstall_List.h"
#include "Registry_Key.h"

namespace {
using Folder_Identity = Protected_Tree::Identity;

bool Same(const std::wstring &a, const std::wstring &b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

// A drive ("C:") or a share ("\\server\share") with nothing below it.
bool Is_Root(const std::wstring &folder)
{
    if (folder.size() <= 2)
        return true;
    if (folder.size() == 3 && folder[1] == L':')
        return true;
    if (folder.compare(0, 2, L"\\\\") == 0) {
        size_t server_end = folder.find(L'\\', 2);
        return server_end == std::wstring::npos || folder.find(L'\\', server_end + 1) == std::wstring::npos;
    }
    return false;
}

std::wstring Long_Path(const std::wstring &path)
{
    // the plain form where it fits, as not every system expands short names in the literal one
    std::wstring literal = Checked_Removal::Literal_Path(path);
    std::wstring asked = path.size() < MAX_PATH ? Checked_Removal::Plain_Path(path) : literal;
    if (literal.empty())
        return path;
    DWORD length = GetLongPathNameW(asked.c_str(), nullptr, 0);
    if (length == 0)
        return path;
    std::vector<wchar_t> buffer(length + 1);
    length = GetLongPathNameW(asked.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 || length >= buffer.size())
        return path;
    return Checked_Removal::Plain_Path(std::wstring(buffer.data(), length));
}

bool Is_Same_Folder(const Folder_Identity &a, const Folder_Identity &b)
{
    return a.Same_Object(b) || Same(a.path, b.path);
}
}

namespace Leftovers_Folder {

std::vector<std::wstring> Protected_Folders()
{
    std::vector<std::wstring> folders = Protected_Tree::Protected_Folders();
    // the temporary folder this process was given, whatever it is
    wchar_t path[MAX_PATH + 1] = {};
    DWORD length = GetTempPathW(MAX_PATH, path);
    if (length > 0 && length < MAX_PATH) {
        std::wstring normal = Normalize(path);
        if (!normal.empty())
            folders.push_back(normal);
    }
    return folders;
}

std::wstring Normalize(const std::wstring &path)
{
    if (path.empty() || path.find(L'\0') != std::wstring::npos)
        return std::wstring();
    // a relative path would be taken from the current folder
    bool absolute_drive = path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
    bool absolute_share = path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\';
    if (!absolute_drive && !absolute_share)
        return std::wstring();
    wchar_t full[4096];
    DWORD length = GetFullPathNameW(path.c_str(), 4096, full, nullptr);
    if (length == 0 || length >= 4096)
        return std::wstring();
    std::wstring result(full, length);
    while (result.size() > 2 && result.back() == L'\\')
        result.pop_back();
    bool drive = result.size() >= 2 && iswalpha(result[0]) && result[1] == L':';
    bool share = result.size() > 2 && result.compare(0, 2, L"\\\\") == 0 && result.compare(0, 4, L"\\\\?\\") != 0 &&
                 result.compare(0, 4, L"\\\\.\\") != 0;
    if (!drive && !share)
        return std::wstring();
    return result;
}

bool Is_Inside(const std::wstring &path, const std::wstring &folder)
{
    if (folder.empty() || path.size() < folder.size())
        return false;
    if (!Same(path.substr(0, folder.size()), folder))
        return false;
    return path.size() == folder.size() || path[folder.size()] == L'\\' || folder.back() == L'\\';
}

bool Is_Allowed(const std::wstring &folder, const std::vector<std::wstring> &protected_folders)
{
    if (folder.empty() || Is_Root(folder))
        return false;
    // a link, or a folder reached through one, is refused: the final path would differ
    Kernel_Handle entry(Checked_Removal::Open_Entry(folder, FILE_READ_ATTRIBUTES));
    if (!entry)
        return false;
    FILE_BASIC_INFO basic = {};
    bool plain_folder = GetFileInformationByHandleEx(entry.Get(), FileBasicInfo, &basic, sizeof(basic)) &&
                        (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                        !(basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                        Checked_Removal::Is_Named_By(entry.Get(), folder);
    entry.Close();
    if (!plain_folder)
        return false;
    Folder_Identity candidate = Protected_Tree::Identify(folder);
    if (!candidate.known || Is_Root(candidate.path))
        return false;
    for (const std::wstring &kept : protected_folders) {
        if (kept.empty())
            continue;
        // the folder itself, in any spelling, and anything holding it
        Folder_Identity identity = Protected_Tree::Identify(kept);
        if (Is_Same_Folder(identity, candidate) || Is_Inside(identity.path, candidate.path) ||
            Protected_Tree::Is_Or_Holds(candidate, kept))
            return false;
    }
    for (const Folder_Identity &tree : Protected_Tree::Protected_Trees()) {
        if (Is_Same_Folder(tree, candidate) || Is_Inside(candidate.path, tree.path) ||
            Is_Inside(tree.path, candidate.path))
            return false;
    }
    return true;
}

namespace {
// The folder a program's entry names: its install location, else its uninstaller's folder.
std::wstring Entry_Folder(const std::wstring &install_location, const std::wstring &uninstall_command)
{
    std::wstring folder;
    std::wstring location = install_location;
    if (location.size() >= 2 && location.front() == L'"' && location.back() == L'"')
        location = location.substr(1, location.size() - 2);
    if (!location.empty()) {
        folder = Normalize(location);
    } else {
        std::wstring program, arguments;
        if (Uninstall_Command::Resolve(uninstall_command, program, arguments)) {
            size_t slash = program.rfind(L'\\');
            if (slash != std::wstring::npos)
                folder = Normalize(program.substr(0, slash));
        }
    }
    if (!folder.empty())
        folder = Long_Path(folder);
    return folder;
}

void Read_Installed(HKEY root, REGSAM view, const std::wstring &except_key, std::vector<std::wstring> &folders)
{
    Registry_Key uninstall;
    if (RegOpenKeyExW(root, AUninstall_List::UNINSTALL_KEY, 0, KEY_READ | view, uninstall.Receive()) != ERROR_SUCCESS)
        return;
    for (DWORD index = 0;; ++index) {
        wchar_t name[2048];
        DWORD length = 2048;
        if (RegEnumKeyExW(uninstall.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        std::wstring key_name(name, length);
        if (Same(key_name, except_key))
            continue;
        Registry_Key sub;
        if (RegOpenKeyExW(uninstall.Get(), key_name.c_str(), 0, KEY_READ | view, sub.Receive()) != ERROR_SUCCESS)
            continue;
        std::wstring folder = Entry_Folder(Read_Uninstall_Text(sub.Get(), L"InstallLocation"),
                                           Read_Uninstall_Text(sub.Get(), L"UninstallString"));
        sub.Close();
        if (!folder.empty())
            folders.push_back(folder);
    }
}
}

std::vector<std::wstring> Installed_Folders(const std::wstring &except_key)
{
    std::vector<std::wstring> folders;
    Read_Installed(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, except_key, folders);
    Read_Installed(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, except_key, folders);
    Read_Installed(HKEY_CURRENT_USER, 0, except_key, folders);
    return folders;
}

std::wstring Choose(const std::wstring &install_location, const std::wstring &uninstall_command,
                    const std::vector<std::wstring> &protected_folders,
                    const std::vector<std::wstring> &installed_folders)
{
    std::wstring folder = Entry_Folder(install_location, uninstall_command);
    if (!Is_Allowed(folder, protected_folders))
        return std::wstring();
    // a vendor's folder that still holds another of its programs is that program's too
    Folder_Identity candidate = Protected_Tree::Identify(folder);
    for (const std::wstring &installed : installed_folders) {
        if (Is_Inside(installed, folder) || Protected_Tree::Is_Or_Holds(candidate, installed))
            return std::wstring();
    }
    return folder;
}
}
