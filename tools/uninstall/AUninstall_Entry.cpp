/*
 * Builds an entry from the texts of its Uninstall key, decides whether it can be uninstalled and
 * finds it a small icon. The constructor ends in Choose_Icon, which tries its sources in turn and
 * stops at the first that yields an icon. Extract and FindIconInStartMenu both leave the handle in
 * small_icon, which the entry owns until its destructor destroys it.
 */
#include "AUninstall_Entry.h"

#include <shellapi.h>
#include <objbase.h>
#include <cwchar>
#include <cwctype>
#include "ResolveShortcut.h"
#include "StartMenuShortcuts.h"

AUninstall_Entry::AUninstall_Entry(bool view_64, bool machine_wide, const AUninstall_Texts &texts,
                                   int update_or_system)
    : AUninstall_Texts(texts), machine_wide(machine_wide), update_or_system(update_or_system), view_64(view_64),
      registered_command(texts.uninstall_command)
{
    // A key name of 38 characters in braces makes the entry uninstallable even without a command,
    // since Run_Uninstaller can build a Windows Installer line from a well-formed product code.
    product_code_entry = key_name.size() == 38 && key_name.front() == L'{' && key_name.back() == L'}';
    uninstallable = product_code_entry || !uninstall_command.empty();
    if (StartMenuShortcuts::Instance().Is_Empty())
        StartMenuShortcuts::Instance().Start_Search();
    Choose_Icon(texts.display_icon);
}

AUninstall_Entry::~AUninstall_Entry()
{
    if (small_icon)
        DestroyIcon(small_icon);
}

bool AUninstall_Entry::Extract(const std::wstring &file, int index)
{
    if (file.empty())
        return false;
    HICON icon = nullptr;
    UINT count = ExtractIconExW(file.c_str(), index, nullptr, &icon, 1);
    if (count == 0 || count == UINT_MAX || !icon)
        return false;
    // The old handle is not destroyed here, so this may run only while small_icon is null;
    // Choose_Icon keeps to that by returning after the first success.
    small_icon = icon;
    return true;
}

void AUninstall_Entry::Choose_Icon(const std::wstring &display_icon)
{
    // 1. the display icon: "file,index" split at its last comma; quotes stay
    std::wstring file = display_icon;
    int index = 0;
    size_t comma = display_icon.rfind(L',');
    if (comma != std::wstring::npos) {
        // "C:\App\app.exe,2" gives the file "C:\App\app.exe" and index 2; without a comma the
        // whole text is the file and the index stays 0.
        file = display_icon.substr(0, comma);
        index = static_cast<int>(wcstol(display_icon.c_str() + comma + 1, nullptr, 10));
    }
    if (Extract(file, index)) {
        icon_source = file;
        return;
    }
    // 2. a Start-menu shortcut named in the program's name
    if (FindIconInStartMenu(*this, display_name.empty() ? key_name : display_name))
        return;
    // 3. the uninstaller: quotes off, arguments after a blank cut when an extension ends there
    std::wstring command = uninstall_command;
    if (command.size() >= 2 && command.front() == L'"' && command.back() == L'"')
        command = command.substr(1, command.size() - 2);
    size_t blank = command.rfind(L' ');
    if (blank != std::wstring::npos && blank >= 4 && command[blank - 4] == L'.')
        command = command.substr(0, blank);
    if (Extract(command, 0)) {
        icon_source = command;
        return;
    }
    // 4. the Windows Installer's icon; no source
    Extract(L"msiexec.exe", 0);
}

bool FindIconInStartMenu(AUninstall_Entry &entry, const std::wstring &name)
{
    HRESULT com = CoInitialize(nullptr);
    bool found = false;
    for (const std::wstring &path : StartMenuShortcuts::Instance().Snapshot()) {
        size_t slash = path.rfind(L'\\');
        std::wstring base = path.substr(slash == std::wstring::npos ? 0 : slash + 1);
        // Drops the four characters of the extension: "Editor.lnk" becomes "Editor", which is then
        // looked for in name with case respected.
        base = base.size() > 4 ? base.substr(0, base.size() - 4) : std::wstring();
        // an empty base name would be found in every name
        if (base.empty() || name.find(base) == std::wstring::npos)
            continue;
        std::wstring target = ResolveShortcut(path);
        size_t blank = target.rfind(L' ');
        if (blank != std::wstring::npos && blank >= 4 && target[blank - 4] == L'.')
            target = target.substr(0, blank);
        HICON icon = nullptr;
        if (!target.empty() && ExtractIconExW(target.c_str(), 0, nullptr, &icon, 1) > 0 && icon) {
            if (entry.small_icon)
                DestroyIcon(entry.small_icon);
            entry.small_icon = icon;
            entry.icon_source = target;
            found = true;
            break;
        }
    }
    // A failed CoInitialize, as on a thread already in another apartment mode, must not be
    // balanced by CoUninitialize.
    if (SUCCEEDED(com))
        CoUninitialize();
    return found;
}
