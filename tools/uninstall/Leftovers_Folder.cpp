/*
 * Picks the one folder a leftovers search may take for a program, and answers with an empty path
 * when it refuses. Choose gets a candidate from the texts of the program's registry entry, has
 * Is_Allowed test it against the caller's protected list, then compares it with the folders of
 * other installed programs. The caller supplies both lists, which Protected_Folders and
 * Installed_Folders can build. Nothing here deletes or remembers an answer, so a result describes
 * the disk as it was during the call.
 */
#include "Leftovers_Folder.h"

#include <windows.h>
#include <vector>
#include "Checked_Removal.h"
#include "Folder_Path.h"
#include "Kernel_Handle.h"
#include "Known_Folder.h"
#include "Protected_Tree.h"
#include "Uninstall_Command.h"
#include "AUninstall_List.h"
#include "Registry_Key.h"
#include "Registry_Names.h"

namespace {
using Folder_Identity = Protected_Tree::Identity;

// A drive ("C:\") or a share ("\\server\share") with nothing below it.
bool Is_Root(const std::wstring &folder)
{
    if (folder.size() <= 2)
        return true;
    if (folder.size() == 3 && folder[1] == L':')
        return true;
    // In \\server\share the search from index 2 finds the backslash at 8 and none after it, so
    // this is a root; \\server\share\app has one more and is not.
    if (folder.compare(0, 2, L"\\\\") == 0) {
        size_t server_end = folder.find(L'\\', 2);
        return server_end == std::wstring::npos || folder.find(L'\\', server_end + 1) == std::wstring::npos;
    }
    return false;
}

bool Is_Same_Folder(const Folder_Identity &a, const Folder_Identity &b)
{
    return a.Same_Object(b) || Folder_Path::Same(a.path, b.path);
}
}

namespace Leftovers_Folder {

std::vector<std::wstring> Protected_Folders()
{
    std::vector<std::wstring> folders = Protected_Tree::Protected_Folders();
    // the temporary folder this process was given, whatever it is
    static const Known_Folder::Row Leftovers_Table[] = {
        {Known_Folder::Source::Temp, nullptr, nullptr, L"", Known_Folder::Itself | Known_Folder::Holder},
    };
    for (const std::wstring &folder : Known_Folder::Folders(Leftovers_Table, Known_Folder::Itself))
        folders.push_back(folder);
    return folders;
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
    // The attributes come from the open handle, not from a second lookup by path, so they belong
    // to the same object that Is_Named_By compares with the path.
    bool plain_folder = GetFileInformationByHandleEx(entry.Get(), FileBasicInfo, &basic, sizeof(basic)) &&
                        (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                        !(basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                        Checked_Removal::Is_Named_By(entry.Get(), folder);
    entry.Close();
    if (!plain_folder)
        return false;
    Folder_Identity candidate = Protected_Tree::Identify(folder);
    // The root test runs again on the path Identify found, which need not be the text passed in.
    // Without an identity the comparisons below would prove nothing, so the folder is refused.
    if (!candidate.known || Is_Root(candidate.path))
        return false;
    for (const std::wstring &kept : protected_folders) {
        if (kept.empty())
            continue;
        // the folder itself, in any spelling, and anything holding it
        Folder_Identity identity = Protected_Tree::Identify(kept);
        if (Is_Same_Folder(identity, candidate) || Folder_Path::Is_Inside(identity.path, candidate.path) ||
            Protected_Tree::Is_Or_Holds(candidate, kept))
            return false;
    }
    // Trees are tested both ways, so a folder inside one is refused as well as a folder holding
    // one.
    for (const Folder_Identity &tree : Protected_Tree::Protected_Trees()) {
        if (Is_Same_Folder(tree, candidate) || Folder_Path::Is_Inside(candidate.path, tree.path) ||
            Folder_Path::Is_Inside(tree.path, candidate.path))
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
    // A location of just two quotes becomes empty here and so falls through to the uninstaller's
    // folder below.
    if (location.size() >= 2 && location.front() == L'"' && location.back() == L'"')
        location = location.substr(1, location.size() - 2);
    if (!location.empty()) {
        folder = Folder_Path::Normalize(location);
    } else {
        std::wstring program, arguments;
        if (Uninstall_Command::Resolve(uninstall_command, program, arguments)) {
            // C:\App\remove.exe has its last backslash at index 6, which leaves C:\App.
            size_t slash = program.rfind(L'\\');
            if (slash != std::wstring::npos)
                folder = Folder_Path::Normalize(program.substr(0, slash));
        }
    }
    if (!folder.empty())
        folder = Folder_Path::Long_Path(folder);
    return folder;
}

void Read_Installed(HKEY root, REGSAM view, const std::wstring &except_key, std::vector<std::wstring> &folders)
{
    Registry_Key uninstall;
    if (RegOpenKeyExW(root, AUninstall_List::UNINSTALL_KEY, 0, KEY_READ | view, uninstall.Receive()) != ERROR_SUCCESS)
        return;
    Registry_Names names(uninstall.Get(), Registry_Names::Subkeys);
    while (names.Next()) {
        const std::wstring &key_name = names.Name();
        // The excepted program must not be listed, or Choose would find its own folder among the
        // installed ones and refuse it. The name is skipped under whichever root and view is being
        // read.
        if (Folder_Path::Same(key_name, except_key))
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
    // This also catches the empty folder Entry_Folder gives when neither text yields one.
    if (!Is_Allowed(folder, protected_folders))
        return std::wstring();
    // a vendor's folder that still holds another of its programs is that program's too
    Folder_Identity candidate = Protected_Tree::Identify(folder);
    for (const std::wstring &installed : installed_folders) {
        // With C:\Vendor as candidate, another program in C:\Vendor\Tool refuses it. The reverse
        // does not: C:\Vendor\Tool stays eligible while a program is listed at C:\Vendor.
        if (Folder_Path::Is_Inside(installed, folder) || Protected_Tree::Is_Or_Holds(candidate, installed))
            return std::wstring();
    }
    return folder;
}
}
