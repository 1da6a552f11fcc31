// The backup folders of AsCore: the data folder and the Backups folder in it, a backup's own
// folder made, checked, sealed and discarded, and the folder a restore may read from.

#include "AsCore.h"

#include <shlobj.h>
#include <string>
#include <vector>
#include "ABackup_Digests.h"
#include "Checked_Removal.h"
#include "File_Digest.h"
#include "Folder_Path.h"
#include "Kernel_Handle.h"
#include "Link_Free_Folder.h"
#include "Protected_Folder.h"
#include "AsCore_Backups_Shared.h"

using namespace Backups_Shared;

namespace {
// "%APPDATA%\Quillmark", or the same below the folder that stands in for %APPDATA%
AString Vendor_Folder(const AString &app_data_folder)
{
    AString root = app_data_folder;
    if (root.length == 0) {
        wchar_t path[MAX_PATH] = {};
        if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
            root = path;
        else
            root = L".";
    }
    return root + L"\\Quillmark";
}
}

AString AsCore::Get_Data_Folder() const
{
    return Vendor_Folder(app_data_folder) + L"\\Quillmark Hivekeeper";
}

AString AsCore::Get_Backups_Folder() const
{
    return Get_Data_Folder() + L"\\Backups";
}

ADate_Time AsCore::Name_Backup_Folder(ADate_Time &date, AString &folder, AString &name) const
{
    // one moment for the folder's name and the entry's date, so the two always agree
    date = ADate_Time::Now();
    name = date.To_Text(L'.', L',', L'-');
    folder = Get_Backups_Folder() + L"\\" + name;
    return date;
}

void AsCore::Make_Backups_Folder()
{
    // an existing folder is fine; one that cannot be made (a link on the way included, which
    // so leads nothing to be made elsewhere) shows when the backup is written
    Link_Free_Folder::Ensure(Get_Data_Folder().c_str());
    // the profile is the user's: what the elevated program writes and later imports lies in
    // folders only administrators can write, each backup's own checked before every use
    folder_guard->Create(Get_Backups_Folder().c_str());
}

ADate_Time AsCore::Create_Backup_Folder(ADate_Time &date, AString &folder, AString &name)
{
    Name_Backup_Folder(date, folder, name);
    Make_Backups_Folder();
    folder_guard->Create(folder.c_str());
    return date;
}

bool AsCore::Make_Backup_Folder(const AString &path)
{
    return folder_guard->Create(path.c_str());
}

bool AsCore::Check_Backup_Folder(const AString &folder, const wchar_t *title, bool *refused)
{
    std::wstring why;
    if (refused)
        *refused = false;
    if (folder_guard->Check(folder.c_str(), why))
        return true;
    if (refused) {
        // a folder is there, not a file in its way nor nothing
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        *refused = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    Log(title, AString(L"The backup folder is refused, it ") + why.c_str() + L": " + folder);
    return false;
}

bool AsCore::Seal_Backup(const AString &folder, const std::vector<std::wstring> &files, const AString &entry_name,
                         const ADate_Time &date)
{
    ABackup_Digests::Files digests;
    file_in_use = L"";
    for (const std::wstring &file : files) {
        const std::wstring path = std::wstring(folder.c_str()) + L"\\" + file;
        Kernel_Handle held(Protected_Folder::Open_Held_File(path));
        if (!held && Held_Elsewhere(GetLastError())) {
            file_in_use_error = GetLastError();
            file_in_use = path.c_str();
        }
        File_Digest::Digest digest{};
        bool read = held && File_Digest::Sha256(held.Get(), digest);
        held.Close();
        if (!read)
            return false;
        digests[file] = digest;
    }
    ABackup_Digests::Sealed_For entry;
    entry.entry = entry_name.c_str();
    entry.date = date.Get_Value();
    entry.known = true;
    return ABackup_Digests::Record(folder.c_str(), digests, entry);
}

void AsCore::Discard_Backup(const AString &folder, const std::vector<std::wstring> &files)
{
    for (const std::wstring &file : files)
        Checked_Removal::Remove(std::wstring(folder.c_str()) + L"\\" + file, Checked_Removal::Kind::File, false);
    Checked_Removal::Remove(folder.c_str(), Checked_Removal::Kind::Folder, false);
    ABackup_Digests::Forget(folder.c_str());
}

bool AsCore::Is_Restorable_Folder(const AString &folder, AString &full)
{
    // The restore reads its files from this folder: only a plain folder path, whatever
    // drive or share it is on ("Browse" puts full backups anywhere).
    int quote = 0;
    if (folder.length < 3 || folder.length >= MAX_PATH || folder.Find_First(quote, L'"'))
        return false;
    // no device, relative or literal path; and short enough for a plain path
    const std::wstring path = Folder_Path::Normalize(folder.c_str());
    if (path.empty() || path.size() >= MAX_PATH)
        return false;
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    full = path.c_str();
    return true;
}
