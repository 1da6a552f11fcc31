// The Backups list of AsCore, the backup folders under the data folder, and the full
// backup and restore jobs through the program's own writer and importer.

#include "AsCore.h"

#include <shlobj.h>
#include <shlwapi.h>
#include <cwchar>
#include <cwctype>
#include <atomic>
#include <exception>
#include <map>
#include <string>
#include <vector>
#include "ABackup_Descr.h"
#include "ABackup_Digests.h"
#include "AException.h"
#include "ARegistry.h"
#include "CProgramLog.h"
#include "Checked_Removal.h"
#include "File_Digest.h"
#include "Hive_Table.h"
#include "Folder_Path.h"
#include "Kernel_Handle.h"
#include "Product_Settings.h"
#include "Link_Free_Folder.h"
#include "Protected_Folder.h"
#include "Reg_File_Importer.h"
#include "Registry_Key.h"
#include "Registry_Without_Links.h"
#include "Registry_Names.h"

namespace {
std::wstring Backups_Key_Path()
{
    return Product_Settings::Subkey_Path(Product_Settings::Backups);
}

const wchar_t Restore_Record_Start[] = L"restore of ";
const wchar_t Restore_Record_Hives[] = L", hives ";
// the name of the backup's digest record (ABackup_Digests::Name_Of its folder)
const wchar_t Restore_Record_Digests[] = L", record ";

// MM.DD.YYYY,HH:MM:SS
AString Seconds_Name(const ADate_Time &date)
{
    wchar_t buffer[32];
    date.Date_Time_To_Text(buffer, 32);
    return AString(buffer);
}

// MM.DD.YYYY,HH:MM
AString Minute_Name(const ADate_Time &date)
{
    AString full = Seconds_Name(date);
    return full.Sub_String(0, full.length - 3);
}

struct Stored_Entry {
    AString path;
    DWORD date = 0;
    DWORD params = 0;
    bool has_path = false;
    bool has_date = false;
    bool has_params = false;
};

bool Read_Entry(HKEY backups, const wchar_t *name, Stored_Entry &entry)
{
    Registry_Key key;
    if (RegOpenKeyExW(backups, name, 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    entry.has_path = ReadTextValue(key.Get(), L"Path", entry.path, &type) && type == REG_SZ;
    entry.has_date = ReadDwordValue(key.Get(), L"Date", entry.date);
    entry.has_params = ReadDwordValue(key.Get(), L"Params", entry.params);
    return true;
}

std::vector<std::wstring> Entry_Names(HKEY backups)
{
    std::vector<std::wstring> names;
    // an entry that cannot be read is passed over, the next one follows
    Registry_Names entries(backups, Registry_Names::Subkeys);
    while (entries.Next() || entries.Error() != ERROR_SUCCESS)
        if (entries.Error() == ERROR_SUCCESS)
            names.push_back(entries.Name());
    return names;
}

// An entry of another backup whose folder is still there: writing over it would lose it.
bool Held_By_Other_Backup(HKEY backups, const AString &name, const AString &path)
{
    Stored_Entry entry;
    if (!Read_Entry(backups, name.c_str(), entry) || !entry.has_path)
        return false;
    return !entry.path.Equals_No_Case(path) && PathFileExistsW(entry.path.c_str());
}

bool Same_Folder(const AString &a, const AString &b)
{
    std::wstring left = a.c_str(), right = b.c_str();
    while (!left.empty() && left.back() == L'\\')
        left.pop_back();
    while (!right.empty() && right.back() == L'\\')
        right.pop_back();
    return !left.empty() && Folder_Path::Same(left, right);
}

// The folder that holds path, without its last name.
AString Parent_Of(const AString &path)
{
    const std::wstring text = path.c_str();
    const size_t last = text.find_last_of(L'\\');
    return AString(last == std::wstring::npos ? L"" : text.substr(0, last).c_str());
}

bool Any_Hive_File(const AString &folder)
{
    for (const Hive_Table::Row &hive : Hive_Table::Hives()) {
        if (AString(folder + L"\\" + hive.file).File_Exists())
            return true;
    }
    return false;
}

// Whether the folder holds the file of at least one hive of the mask.
bool Holds_Hive_File(const AString &folder, int mask)
{
    for (const Hive_Table::Row &hive : Hive_Table::Files()) {
        if ((mask & hive.bit) && AString(folder + L"\\" + hive.file).File_Exists())
            return true;
    }
    return false;
}

// The files a restore of the mask imports, in the order it imports them.
std::vector<std::wstring> Files_Of_Mask(int mask)
{
    std::vector<std::wstring> names;
    for (const Hive_Table::Row &hive : Hive_Table::Files()) {
        if (mask & hive.bit)
            names.push_back(hive.file);
    }
    return names;
}

// A Backups entry name as the list gives it (hyphens for its colons), at most 255 characters.
AString Restore_Entry_Name(const AString &name)
{
    AString entry_name = name.length > 255 ? name.Sub_String(0, 255) : name;
    entry_name.Replace_Char(L'-', L':');
    return entry_name;
}

std::wstring Upper(std::wstring text)
{
    for (wchar_t &c : text)
        c = static_cast<wchar_t>(towupper(c));
    return text;
}

std::atomic<AsCore::File_Reader> backup_file_reader{&ReadFile};

// Whether the error says another program holds the file open, not that it is not ours.
bool Held_Elsewhere(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// The files of a restore, held open from their check to their import: nobody can change,
// rename or delete them, nor swap a folder on their way. The import reads each once, through
// the handle held, and takes the bytes only when they are the ones the check saw.
class Held_Files {
public:
    void Add(const std::wstring &file, Kernel_Handle handle) { handles[file] = std::move(handle); }
    void Expect(const std::wstring &file, const File_Digest::Digest &digest) { digests[file] = digest; }
    // false when the file is not held, cannot be read whole, or is not what was checked
    bool Read(const std::wstring &file, std::vector<char> &bytes) const
    {
        auto held = handles.find(file);
        if (held == handles.end())
            return false;
        const HANDLE handle = held->second.Get();
        LARGE_INTEGER size = {}, start = {};
        if (!GetFileSizeEx(handle, &size) || size.QuadPart < 0 ||
            static_cast<unsigned long long>(size.QuadPart) > bytes.max_size() ||
            !SetFilePointerEx(handle, start, nullptr, FILE_BEGIN))
            return false;
        bytes.resize(static_cast<size_t>(size.QuadPart));
        for (size_t at = 0; at < bytes.size();) {
            const DWORD part = static_cast<DWORD>(bytes.size() - at < (1u << 26) ? bytes.size() - at : (1u << 26));
            DWORD read = 0;
            if (!backup_file_reader.load()(handle, bytes.data() + at, part, &read, nullptr) || read == 0)
                return false;
            at += read;
        }
        auto expected = digests.find(file);
        if (expected == digests.end())
            return true; // an earlier backup without a record, restored as confirmed
        File_Digest::Digest digest{};
        return File_Digest::Sha256_Of_Bytes(bytes.data(), bytes.size(), digest) && digest == expected->second;
    }

private:
    std::map<std::wstring, Kernel_Handle> handles;
    std::map<std::wstring, File_Digest::Digest> digests;
};

void Log(const wchar_t *title, const AString &text)
{
    GetProgramLog()->WriteEntry(title, text.c_str());
}

AString Hex_Text(unsigned number)
{
    wchar_t buffer[16];
    swprintf(buffer, 16, L"0x%x", number);
    return AString(buffer);
}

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

bool AsCore::Seal_Backup(const AString &folder, const std::vector<std::wstring> &files)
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
    return ABackup_Digests::Record(folder.c_str(), digests);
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

bool AsCore::Load_Backups(AList<ABackup_Descr *> &list)
{
    for (int i = 0; i < list.count; ++i)
        delete list.items[i];
    list.Clear();
    Registry_Key backups;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Backups_Key_Path().c_str(), 0, KEY_READ, backups.Receive()) != ERROR_SUCCESS)
        return false;
    for (const std::wstring &name : Entry_Names(backups.Get())) {
        Stored_Entry entry;
        if (!Read_Entry(backups.Get(), name.c_str(), entry) || !entry.has_path || !entry.has_date || !entry.has_params)
            continue;
        if (!PathFileExistsW(entry.path.c_str()))
            continue;
        ABackup_Descr *record = new ABackup_Descr(entry.path, entry.date, entry.params, language);
        record->entry_name = name.c_str();
        list.Append(record);
    }
    backups.Close();

    // oldest first; equal dates keep their order
    for (int position = 0; position < list.count; ++position) {
        int earliest = position;
        for (int other = position + 1; other < list.count; ++other) {
            if (list.items[other]->Get_Date().Is_Before(list.items[earliest]->Get_Date()))
                earliest = other;
        }
        if (earliest != position) {
            ABackup_Descr *swap = list.items[position];
            list.items[position] = list.items[earliest];
            list.items[earliest] = swap;
        }
    }
    return true;
}

void AsCore::Forget_Remembered_Backup()
{
    delete remembered_backup;
    remembered_backup = nullptr;
    remembered_params = 0;
}

void AsCore::Remember_Backup_Entry(const AString &entry_name, HKEY backups)
{
    Forget_Remembered_Backup();
    Stored_Entry entry;
    if (!Read_Entry(backups, entry_name.c_str(), entry) || !entry.has_path || !entry.has_date || !entry.has_params)
        return;
    remembered_backup = new ABackup_Descr(entry.path, entry.date, entry.params, language);
    remembered_backup->entry_name = entry_name;
    remembered_params = entry.params;
}

bool AsCore::Add_Backup_Entry(const AString &path, const ADate_Time &date, int kind, int scope)
{
    // every level as itself: a link the user put on the way, or in the entry's place, would
    // lead the elevated write into a key of the machine's
    Registry_Key backups;
    if (Registry_Without_Links::Create(HKEY_CURRENT_USER, Backups_Key_Path().c_str(), KEY_ALL_ACCESS,
                                       *backups.Receive()) != ERROR_SUCCESS)
        return false;

    // Two backups never share an entry: a minute held by another backup gives the name
    // with the seconds. Only when that is held too is the older entry overwritten, and
    // remembered so that a cancel can write it back.
    AString name = Minute_Name(date);
    if (Held_By_Other_Backup(backups.Get(), name, path)) {
        AString with_seconds = Seconds_Name(date);
        if (!Held_By_Other_Backup(backups.Get(), with_seconds, path))
            name = with_seconds;
    }
    Remember_Backup_Entry(name, backups.Get());

    bool written = false;
    Registry_Key entry;
    if (Registry_Without_Links::Create(backups.Get(), name.c_str(), KEY_ALL_ACCESS, *entry.Receive()) ==
        ERROR_SUCCESS) {
        // on the disk before a repair relies on it, as the backup's file is
        written =
            WriteDwordValue(entry.Get(), L"Date", date.Get_Value()) &&
            WriteDwordValue(entry.Get(), L"Params", static_cast<DWORD>(kind) * 65536u + static_cast<DWORD>(scope)) &&
            WriteTextValue(entry.Get(), L"Path", path) && RegFlushKey(entry.Get()) == ERROR_SUCCESS;
        entry.Close();
    }
    backups.Close();
    if (written)
        target_path = path;
    return written;
}

bool AsCore::Delete_Backup()
{
    // only the backup of the last job, when it was a backup that did not complete, and
    // never while a job runs
    if (job != 0 || !backup_undoable || cancellable_folder.length == 0)
        return false;
    backup_undoable = false;
    AString folder = cancellable_folder;
    cancellable_folder = L"";
    Discard_Backup(folder, Files_Of_Mask(HIVE_BITS_FULL));

    // the Backups key and its entries as themselves, as when they were written
    Registry_Key backups;
    if (Registry_Without_Links::Open(HKEY_CURRENT_USER, Backups_Key_Path().c_str(), KEY_ALL_ACCESS,
                                     *backups.Receive()) == ERROR_SUCCESS) {
        bool files_left = Any_Hive_File(folder);
        for (const std::wstring &name : Entry_Names(backups.Get())) {
            Stored_Entry entry;
            if (!Read_Entry(backups.Get(), name.c_str(), entry) || !entry.has_path || !Same_Folder(entry.path, folder))
                continue;
            if (remembered_backup && remembered_backup->entry_name == name.c_str() &&
                !Same_Folder(remembered_backup->Get_Path(), folder)) {
                // the entry of the older backup that this one had overwritten
                Registry_Key key;
                if (Registry_Without_Links::Open(backups.Get(), name.c_str(), KEY_SET_VALUE, *key.Receive()) ==
                    ERROR_SUCCESS) {
                    WriteTextValue(key.Get(), L"Path", remembered_backup->Get_Path());
                    WriteDwordValue(key.Get(), L"Params", remembered_params);
                    WriteDwordValue(key.Get(), L"Date", remembered_backup->Get_Date().Get_Value());
                }
            } else if (!files_left) {
                // an entry that is a link goes as itself, never the key it points to
                Registry_Without_Links::Delete_Key(HKEY_CURRENT_USER, (Backups_Key_Path() + L"\\" + name).c_str());
            }
        }
        backups.Close();
    }
    Forget_Remembered_Backup();
    return true;
}

bool AsCore::Start_Backup(const AString &folder, const ADate_Time &date, int kind, int scope, int mask,
                          const void *owner)
{
    if (!Claim_Job(ENGINE_OP_BACKUP, owner))
        return false;
    target_path = folder;
    hive_mask = mask;
    backup_date = date;
    backup_kind = kind;
    backup_scope = scope;
    cancellable_folder = folder;
    Forget_Remembered_Backup();
    return Start_Worker();
}

bool AsCore::Find_Backup_Folder(const AString &entry_name, AString &folder) const
{
    // the entry name is the one key of a backup
    Registry_Key backups;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Backups_Key_Path().c_str(), 0, KEY_READ, backups.Receive()) != ERROR_SUCCESS)
        return false;
    Stored_Entry entry;
    bool found = Read_Entry(backups.Get(), entry_name.c_str(), entry) && entry.has_path;
    backups.Close();
    if (found)
        folder = entry.path;
    return found;
}

bool AsCore::Find_Restorable_Folder(const AString &name, AString &full) const
{
    AString folder;
    return Find_Backup_Folder(Restore_Entry_Name(name), folder) && Is_Restorable_Folder(folder, full);
}

int AsCore::Restore_Refusal(const AString &name, int mask) const
{
    AString folder, full;
    const wchar_t *words = nullptr;
    return Restore_Refusal(Restore_Entry_Name(name), mask, folder, full, words);
}

int AsCore::Restore_Refusal(const AString &entry_name, int mask, AString &folder, AString &full,
                            const wchar_t *&words) const
{
    if (!Find_Backup_Folder(entry_name, folder)) {
        words = L"No backup entry: ";
        return JOB_STEP_RESTORE_SOURCE;
    }
    if (!Is_Restorable_Folder(folder, full)) {
        words = L"Refused backup folder: ";
        // a folder is there, so the user is told it was refused, not that it is gone
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
                   ? JOB_STEP_FOLDER_REFUSED
                   : JOB_STEP_RESTORE_SOURCE;
    }
    if (!Holds_Hive_File(full, mask)) {
        words = L"No hive file to restore: ";
        return JOB_STEP_RESTORE_SOURCE;
    }
    return 0;
}

bool AsCore::Is_Backup_Verifiable(const AString &name) const
{
    AString full;
    ABackup_Digests::Files files;
    return Find_Restorable_Folder(name, full) &&
           ABackup_Digests::Read(full.c_str(), files) != ABackup_Digests::Found::None;
}

bool AsCore::Is_Earlier_Backup(const AString &name) const
{
    AString full;
    return Find_Restorable_Folder(name, full) && ABackup_Digests::Is_Earlier(full.c_str());
}

void AsCore::Note_Earlier_Backups() const
{
    std::vector<std::wstring> earlier;
    Registry_Key backups;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Backups_Key_Path().c_str(), 0, KEY_READ, backups.Receive()) == ERROR_SUCCESS) {
        for (const std::wstring &name : Entry_Names(backups.Get())) {
            Stored_Entry entry;
            AString full;
            ABackup_Digests::Files files;
            if (Read_Entry(backups.Get(), name.c_str(), entry) && entry.has_path &&
                Is_Restorable_Folder(entry.path, full) &&
                ABackup_Digests::Read(full.c_str(), files) == ABackup_Digests::Found::None)
                earlier.push_back(full.c_str());
        }
        backups.Close();
    }
    ABackup_Digests::Note_Earlier(earlier);
}

int AsCore::Get_Hive_Failure(int hive_bit) const
{
    const int index = Hive_Table::Index_Of(hive_bit);
    if (index < 0 || index >= Hive_Table::Hive_Count)
        return 0;
    return static_cast<int>((hive_failures.load() >> (4 * index)) & 15);
}

bool AsCore::Start_Restore(const AString &name, int mask, const void *owner, bool unverified_confirmed)
{
    if (job != 0)
        return false;
    const AString entry_name = Restore_Entry_Name(name);
    AString folder, full;
    const wchar_t *words = nullptr;
    if (const int refusal = Restore_Refusal(entry_name, mask, folder, full, words)) {
        Log(L"Restore", AString(words) + (folder.length ? folder : entry_name));
        Post(WM_ENGINE_JOB_ABORTED, 0, Job_End_Param(JOB_OUTCOME_FAILED, refusal));
        return false;
    }
    if (!Claim_Job(ENGINE_OP_RESTORE, owner))
        return false;
    target_path = full;
    hive_mask = mask;
    restore_confirmed = unverified_confirmed;
    restore_entry = entry_name;
    restore_left_out = 0;
    return Start_Worker();
}

bool AsCore::Read_Interrupted_Restore(AString &entry_name, int &mask) const
{
    // any program of the user writes the user's product key: only the machine's one counts
    Registry_Key product;
    std::wstring text;
    if (Product_Settings::Open_Machine(KEY_QUERY_VALUE, Product_Settings::Missing_Key::Leave, product) !=
            ERROR_SUCCESS ||
        !Product_Settings::Read_Text(product.Get(), Product_Settings::Restore_Under_Way, text))
        return false;
    product.Close();
    const std::wstring start = Restore_Record_Start;
    const size_t record = text.rfind(Restore_Record_Digests);
    const size_t hives = text.rfind(Restore_Record_Hives, record);
    if (text.compare(0, start.size(), start) != 0 || record == std::wstring::npos || hives == std::wstring::npos ||
        hives <= start.size())
        return false;
    const size_t digits_at = hives + wcslen(Restore_Record_Hives);
    const std::wstring digits = text.substr(digits_at, record - digits_at);
    if (digits.empty() || digits.size() > 2 || digits.find_first_not_of(L"0123456789") != std::wstring::npos)
        return false;
    const AString entry = text.substr(start.size(), hives - start.size()).c_str();
    const int read_mask = std::stoi(digits);
    // tied to the backup it was written for: the entry (the user's) still leads to that
    // folder, and the folder's own record is there
    AString full;
    ABackup_Digests::Files files;
    if (read_mask <= 0 || read_mask > HIVE_BITS_ANY || !Find_Restorable_Folder(entry, full) ||
        text.substr(record + wcslen(Restore_Record_Digests)) != ABackup_Digests::Name_Of(full.c_str()) ||
        (ABackup_Digests::Read(full.c_str(), files) != ABackup_Digests::Found::Recorded &&
         !ABackup_Digests::Is_Earlier(full.c_str())))
        return false;
    entry_name = entry;
    mask = read_mask;
    return true;
}

void AsCore::Forget_Interrupted_Restore()
{
    Registry_Key product;
    if (Product_Settings::Open_Machine(KEY_SET_VALUE, Product_Settings::Missing_Key::Leave, product) ==
        ERROR_SUCCESS) {
        Product_Settings::Delete_Value(product.Get(), Product_Settings::Restore_Under_Way);
        RegFlushKey(product.Get());
    }
    // an earlier version's, never offered: it goes with the one that is
    Product_Settings::Delete_Value(Product_Settings::Restore_Under_Way);
}

bool AsCore::Record_Restore_Under_Way()
{
    Registry_Key product;
    restore_record_error =
        Product_Settings::Open_Machine(KEY_SET_VALUE, Product_Settings::Missing_Key::Make, product);
    if (restore_record_error != ERROR_SUCCESS)
        return false;
    // stored without a terminator, as the engine writes its texts
    const std::wstring record = std::wstring(Restore_Record_Start) + restore_entry.c_str() + Restore_Record_Hives +
                                std::to_wstring(hive_mask) + Restore_Record_Digests +
                                ABackup_Digests::Name_Of(target_path.c_str());
    restore_record_error = Product_Settings::Write_Text(product.Get(), Product_Settings::Restore_Under_Way,
                                                        record.c_str(), record.size());
    if (restore_record_error == ERROR_SUCCESS)
        restore_record_error = RegFlushKey(product.Get());
    product.Close();
    if (restore_record_error != ERROR_SUCCESS)
        return false;
    // read back as the next start reads it: only a record that start would find counts
    AString entry;
    int mask = 0;
    if (Read_Interrupted_Restore(entry, mask) && entry == restore_entry && mask == hive_mask)
        return true;
    restore_record_error = ERROR_INVALID_DATA;
    return false;
}

void AsCore::Set_Backup_File_Reader(File_Reader reader)
{
    backup_file_reader = reader ? reader : &ReadFile;
}

int AsCore::Unrecorded_Hives(const AString &name, int mask) const
{
    AString full;
    ABackup_Digests::Files files;
    bool sealed = false;
    if (!Find_Restorable_Folder(name, full) ||
        ABackup_Digests::Read(full.c_str(), files, &sealed) != ABackup_Digests::Found::Recorded || sealed)
        return 0;
    int unrecorded = 0;
    for (const Hive_Table::Row &hive : Hive_Table::Files()) {
        if ((mask & hive.bit) && !files.count(Upper(hive.file)) && AString(full + L"\\" + hive.file).File_Exists())
            unrecorded |= hive.bit;
    }
    return unrecorded;
}

namespace {
enum class Recorded_State { Whole, Cut, Partial, No_Hive, Unreadable };

// Whether every file the folder's digest record names is there with the bytes it had when
// the backup was sealed; mask gets the bits of the files.
Recorded_State Check_Recorded_Files(const AString &folder, const ABackup_Digests::Files &files, bool sealed,
                                    int &mask)
{
    const Hive_Table::Rows hives = Hive_Table::Files();
    mask = 0;
    for (const auto &recorded : files) {
        const std::wstring path = std::wstring(folder.c_str()) + L"\\" + recorded.first;
        Kernel_Handle held(Protected_Folder::Open_Held_File(path));
        File_Digest::Digest digest{};
        // a file there that cannot be read now (another program holds it) may well be whole
        if (!held && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            return Recorded_State::Unreadable;
        if (!held || !File_Digest::Sha256(held.Get(), digest) || digest != recorded.second)
            return Recorded_State::Partial;
        for (const auto &hive : hives)
            if (_wcsicmp(hive.file, recorded.first.c_str()) == 0)
                mask |= hive.bit;
    }
    if (mask == 0)
        return Recorded_State::No_Hive;
    // a record an earlier version was writing when it was ended: the files it names are
    // whole, those it never came to are the backup's too, only not checked
    if (!sealed) {
        const int recorded = mask;
        for (const auto &hive : hives)
            if (!(mask & hive.bit) && AString(folder + L"\\" + hive.file).File_Exists())
                mask |= hive.bit;
        if (mask != recorded)
            return Recorded_State::Cut;
    }
    return Recorded_State::Whole;
}

// The moment in the folder's name ("MM.DD.YYYY,HH-MM-SS", as Create_Backup_Folder names it),
// else the time its files were last written.
ADate_Time Folder_Date(const WIN32_FIND_DATAW &found)
{
    SYSTEMTIME time = {};
    unsigned month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (swscanf(found.cFileName, L"%2u.%2u.%4u,%2u-%2u-%2u", &month, &day, &year, &hour, &minute, &second) == 6 &&
        month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= 2007 && year < 2071 && hour < 24 &&
        minute < 60 && second < 60) {
        time.wYear = static_cast<WORD>(year);
        time.wMonth = static_cast<WORD>(month);
        time.wDay = static_cast<WORD>(day);
        time.wHour = static_cast<WORD>(hour);
        time.wMinute = static_cast<WORD>(minute);
        time.wSecond = static_cast<WORD>(second);
        return ADate_Time(time);
    }
    FILETIME local = {};
    if (FileTimeToLocalFileTime(&found.ftLastWriteTime, &local) && FileTimeToSystemTime(&local, &time))
        return ADate_Time(time);
    return ADate_Time::Now();
}
}

bool AsCore::List_Again(const AString &folder, const ADate_Time &date, int mask)
{
    const bool automatic = (mask & HIVE_BIT_AUTOMATIC) != 0;
    const int kind = automatic ? BACKUP_KIND_AUTOMATIC : BACKUP_KIND_MANUAL;
    const int scope = automatic || (mask & HIVE_BITS_FULL) != HIVE_BITS_FULL ? BACKUP_SCOPE_CUSTOM : BACKUP_SCOPE_FULL;
    return Add_Backup_Entry(folder, date, kind, scope);
}

void AsCore::List_Earlier_Again(const AString &folder, const ADate_Time &date)
{
    // no record tells its hives: the files there do, each checked again by the user's yes
    int mask = 0;
    for (const Hive_Table::Row &hive : Hive_Table::Files())
        if (Holds_Hive_File(folder, hive.bit))
            mask |= hive.bit;
    if (mask != 0 && List_Again(folder, date, mask))
        Log(L"Backup", AString(L"An earlier version's backup that was not listed is listed again: ") + folder);
    else
        Log(L"Backup", AString(L"An earlier version's backup that is not listed is kept: ") + folder);
}

int AsCore::Remove_Left_Over_Backups()
{
    if (job != 0)
        return 0;
    std::vector<AString> listed;
    Registry_Key backups;
    LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, Backups_Key_Path().c_str(), 0, KEY_READ, backups.Receive());
    if (opened == ERROR_SUCCESS) {
        for (const std::wstring &name : Entry_Names(backups.Get())) {
            Stored_Entry entry;
            if (Read_Entry(backups.Get(), name.c_str(), entry) && entry.has_path)
                listed.push_back(entry.path);
        }
        backups.Close();
    } else if (opened != ERROR_FILE_NOT_FOUND) {
        return 0; // without the list nothing can be told left over
    }
    const AString root = Get_Backups_Folder();
    std::vector<AString> left_over;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((std::wstring(root.c_str()) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || wcscmp(found.cFileName, L".") == 0 ||
            wcscmp(found.cFileName, L"..") == 0)
            continue;
        AString folder = root + L"\\" + found.cFileName;
        bool kept = false;
        for (const AString &path : listed)
            kept = kept || Same_Folder(path, folder);
        if (kept)
            continue;
        ABackup_Digests::Files files;
        bool sealed = false;
        const ABackup_Digests::Found record = ABackup_Digests::Read(folder.c_str(), files, &sealed);
        if (record == ABackup_Digests::Found::None) {
            // an earlier version's backup has no record by nature: the machine's list keeps it
            if (ABackup_Digests::Is_Earlier(folder.c_str()))
                List_Earlier_Again(folder, Folder_Date(found));
            else
                left_over.push_back(folder);
            continue;
        }
        if (record != ABackup_Digests::Found::Recorded)
            continue;
        // The registry went back (a lost flush, a rollback, a restored profile) or the
        // program ended between the record and the entry: a backup whole by its record is
        // the user's and is listed again; one that is not is no backup.
        int mask = 0;
        const Recorded_State state = Check_Recorded_Files(folder, files, sealed, mask);
        switch (state) {
        case Recorded_State::Cut:
        case Recorded_State::Whole: {
            if (List_Again(folder, Folder_Date(found), mask)) {
                // one whose record was cut restores what the record holds, and asks for the rest
                Log(L"Backup", AString(state == Recorded_State::Cut
                                           ? L"A backup whose record was cut is listed again, to check: "
                                           : L"A whole backup that was not listed is listed again: ") +
                                   folder);
            } else {
                Log(L"Backup", AString(L"A whole backup that was not listed could not be listed again: ") + folder);
            }
            break;
        }
        case Recorded_State::Partial:
            Log(L"Backup", AString(L"A backup whose files are not the ones it recorded is removed: ") + folder);
            left_over.push_back(folder);
            break;
        case Recorded_State::Unreadable:
            Log(L"Backup", AString(L"A backup that is not listed could not be read, it is kept: ") + folder);
            break;
        default:
            break;
        }
    } while (FindNextFileW(search, &found));
    Forget_Remembered_Backup();
    FindClose(search);
    const std::vector<std::wstring> names = Files_Of_Mask(HIVE_BITS_ANY);
    for (const AString &folder : left_over) {
        Log(L"Backup", AString(L"A backup that was never listed is removed: ") + folder);
        Discard_Backup(folder, names);
    }
    return static_cast<int>(left_over.size());
}

void AsCore::Backup_Job()
{
    progress_total = 0;
    last_percent = 0;
    Send(WM_ENGINE_PROGRESS, 0, 0);
    const int selected = hive_mask & HIVE_BITS_FULL;
    int failed_hives = selected;
    bool folder_failed = false;
    // the page names its folder and makes none: made here, with the Backups folder when it
    // lies there, else one level (a folder "Browse" named)
    if (GetFileAttributesW(target_path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (Same_Folder(Parent_Of(target_path), Get_Backups_Folder()))
            Make_Backups_Folder();
        folder_guard->Create(target_path.c_str());
    }
    // the writer writes by path: into a folder nobody else can write, held so that no folder
    // on its way is swapped while it runs
    Kernel_Handle held_folder;
    bool refused = false;
    if (!Check_Backup_Folder(target_path, L"Backup", &refused) ||
        (held_folder.Reset(Protected_Folder::Open_Held_Folder(target_path.c_str())), !held_folder)) {
        Set_Outcome(JOB_OUTCOME_FAILED, refused ? JOB_STEP_FOLDER_REFUSED : JOB_STEP_BACKUP_FOLDER);
        Send(WM_ENGINE_PROGRESS, 100, 0);
        return;
    }
    hive_failures = 0;
    backup_closed_keys = 0;
    try {
        failed_hives = registry->Export_Hives(window, hive_mask, target_path.c_str(), &run);
        backup_closed_keys = registry->Export_Closed_Keys();
        unsigned failures = 0;
        for (int i = 0; i < Hive_Table::Hive_Count; ++i)
            failures |= static_cast<unsigned>(registry->Export_Failure(Hive_Table::Hives()[i].bit) & 15) << (4 * i);
        hive_failures = failures;
    } catch (const std::exception &) {
        folder_failed = true;
        Log(L"Backup", AString(L"The backup folder cannot be created: ") + target_path);
    } catch (...) {
        Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_EXCEPTION);
        Log(L"Backup", AString(L"The backup failed: ") + target_path);
    }
    if (folder_failed) {
        Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_BACKUP_FOLDER);
    } else if (run && failed_hives != 0) {
        // a backup missing a hive is no backup: never sealed or listed, its files go
        Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_HIVE_EXPORT);
        Log(L"Backup", AString(L"Hives not exported: ") + Hex_Text(static_cast<unsigned>(failed_hives)) +
                           L", why (a digit a hive): " + Hex_Text(hive_failures.load()));
        held_folder.Close();
        Discard_Backup(target_path, Files_Of_Mask(selected));
    } else if (run && selected != 0) {
        // listed only once its files exist and their digests are recorded
        bool listed = false;
        if (!Seal_Backup(target_path, Files_Of_Mask(selected))) {
            Log(L"Backup", AString(L"The digests of the backup files cannot be recorded: ") + target_path);
            if (file_in_use.length)
                Log(L"Backup", AString(L"A file of the backup is held by another program: ") + file_in_use);
        } else if (!Add_Backup_Entry(target_path, backup_date, backup_kind, backup_scope)) {
            Log(L"Backup", AString(L"The Backups entry cannot be written: ") + target_path);
        } else {
            listed = true;
        }
        if (!listed) {
            // a backup missing from the list can never be restored
            Set_Outcome(JOB_OUTCOME_FAILED, file_in_use.length ? JOB_STEP_FILE_IN_USE : JOB_STEP_BACKUPS_ENTRY);
            held_folder.Close();
            Discard_Backup(target_path, Files_Of_Mask(selected));
        }
    }
    held_folder.Close();
    Send(WM_ENGINE_PROGRESS, 100, 0);
}

bool AsCore::Verify_Restore(void *held_files)
{
    Held_Files &held = *static_cast<Held_Files *>(held_files);
    file_in_use = L"";
    ABackup_Digests::Files digests;
    bool sealed = false;
    ABackup_Digests::Found found = ABackup_Digests::Read(target_path.c_str(), digests, &sealed);
    // without a record only a backup that was there before records were kept, which the
    // program then wrote for all it can tell
    if (found == ABackup_Digests::Found::None && !ABackup_Digests::Is_Earlier(target_path.c_str())) {
        Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_UNKNOWN);
        Log(L"Restore", AString(L"The backup has no record of its files and was not there before records were "
                                L"kept: ") +
                            target_path);
        return false;
    }
    if (found == ABackup_Digests::Found::None && !restore_confirmed) {
        Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_UNVERIFIED);
        Log(L"Restore", AString(L"The backup has no record of its files and was not confirmed: ") + target_path);
        return false;
    }
    const bool verified = found != ABackup_Digests::Found::None;
    bool refused = false;
    const bool folder_passes = !verified || Check_Backup_Folder(target_path, L"Restore", &refused);
    if (refused) {
        Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_FOLDER_REFUSED);
        Log(L"Restore", AString(L"Nothing imported, the backup folder is not protected: ") + target_path);
        return false;
    }
    if (found == ABackup_Digests::Found::Unreadable || !folder_passes) {
        Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_CHANGED);
        Log(L"Restore", AString(L"Nothing imported, the backup cannot be trusted: ") + target_path);
        return false;
    }
    for (const std::wstring &file : Files_Of_Mask(hive_mask)) {
        std::wstring path = std::wstring(target_path.c_str()) + L"\\" + file;
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND)
            continue; // not in this backup: that hive fails alone, as before
        Kernel_Handle opened(Protected_Folder::Open_Held_File(path));
        if (!opened && Held_Elsewhere(GetLastError())) {
            // another program has it open: it may well be whole, and is not taken for changed
            file_in_use_error = GetLastError();
            file_in_use = path.c_str();
            Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_FILE_IN_USE);
            Log(L"Restore", AString(L"Nothing imported, a file of the backup is held by another program: ") +
                                path.c_str());
            return false;
        }
        HANDLE file_handle = opened.Get();
        bool same = static_cast<bool>(opened);
        if (same)
            held.Add(file, std::move(opened));
        auto recorded = digests.find(Upper(file));
        if (same && verified && recorded == digests.end() && !sealed) {
            // a record an earlier version began and a kill cut: what it names is checked, the
            // rest only goes back when the user accepted that it cannot be
            if (!restore_confirmed) {
                Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_UNVERIFIED);
                Log(L"Restore", AString(L"Nothing imported, the record of the backup was cut before this file and "
                                        L"the restore was not confirmed: ") +
                                    path.c_str());
                return false;
            }
            continue;
        }
        if (same && verified) {
            File_Digest::Digest digest{};
            same = recorded != digests.end() && File_Digest::Sha256(file_handle, digest) && digest == recorded->second;
            if (same)
                held.Expect(file, digest);
        }
        if (!same) {
            Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_CHANGED);
            Log(L"Restore", AString(L"Nothing imported, a file is not the one the backup wrote: ") + path.c_str());
            return false;
        }
    }
    return true;
}

void AsCore::Restore_Job()
{
    progress_total = 0;
    last_percent = 0;
    Send(WM_ENGINE_PROGRESS, 0, 0);
    int failed_hives = hive_mask;
    Held_Files held;
    if (!Verify_Restore(&held)) {
        Send(WM_ENGINE_PROGRESS, 100, 0);
        return;
    }
    // a restore ended before its last import leaves the registry half restored: the record
    // tells the next start, which offers to run it again. Without it a restore broken off
    // would be lost for good, so none starts.
    if (!Record_Restore_Under_Way()) {
        Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_UNRECORDED);
        Log(L"Restore", AString(L"Nothing imported, the restore under way cannot be recorded (") +
                            std::to_wstring(restore_record_error).c_str() + L"): " + target_path);
        Send(WM_ENGINE_PROGRESS, 100, 0);
        return;
    }
    Reg_File_Importer importer;
    bool flushed = false;
    try {
        const ARegistry::Backup_Reader read = [&](int bit, std::vector<char> &bytes) {
            const std::wstring file = Hive_Table::Of_Bit(bit)->file;
            if (held.Read(file, bytes))
                return true;
            Log(L"Restore", AString(L"A file of the backup cannot be read, or is not the one checked: ") +
                                (std::wstring(target_path.c_str()) + L"\\" + file).c_str());
            return false;
        };
        failed_hives = registry->Import_Backup(window, hive_mask, read, &run, importer);
        // the record goes only once every hive written to is on the disk
        flushed = importer.Flush();
        if (!flushed)
            Log(L"Restore", AString(L"What was restored could not all be put on the disk: ") + target_path);
    } catch (...) {
        Log(L"Restore", AString(L"The restore failed: ") + target_path);
    }
    if (!importer.Classes_Left_Out().empty()) {
        Set_Outcome(JOB_OUTCOME_WARNINGS, JOB_STEP_RESTORE_CLASSES);
        Log(L"Restore", AString(L"Keys of the classes view left out, the machine's copy alone holds them: ") +
                            std::to_wstring(importer.Classes_Left_Out().size()).c_str() + L", the first " +
                            importer.Classes_Left_Out().front().c_str());
    }
    restore_left_out = static_cast<int>(importer.Left_Out());
    // a restore stopped or failed part way (a hive not imported too) leaves its record for
    // the next start
    if (flushed && run.load() && failed_hives == 0)
        Forget_Interrupted_Restore();
    else
        Log(L"Restore", AString(L"The restore did not end whole; it stays recorded: ") + target_path);
    if (!flushed && failed_hives == 0)
        failed_hives = hive_mask;
    if (run && failed_hives != 0) {
        Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_IMPORT);
        Log(L"Restore", AString(L"Hives not imported: ") + Hex_Text(static_cast<unsigned>(failed_hives)));
    }
    if (importer.Left_Out() != 0) {
        Set_Outcome(JOB_OUTCOME_WARNINGS, JOB_STEP_RESTORE_IMPORT);
        Log(L"Restore", AString(L"Keys and values left out: ") + std::to_wstring(importer.Left_Out()).c_str() +
                            L" (links met " + std::to_wstring(importer.Links_Met()).c_str() + L", lines unread " +
                            std::to_wstring(importer.Malformed()).c_str() + L", refused " +
                            std::to_wstring(importer.Not_Written()).c_str() + L", of another hive " +
                            std::to_wstring(importer.Other_Hive()).c_str() + L")");
    }
    Send(WM_ENGINE_PROGRESS, 100, 0);
}
