#include "ABackup_Digests.h"

#include <windows.h>
#include <cstring>
#include <cwctype>
#include <functional>
#include <vector>
#include "Product_Settings.h"
#include "Registry_Key.h"
#include "Registry_Names.h"
#include "User_Sid.h"

namespace ABackup_Digests {
namespace {
const REGSAM View = KEY_WOW64_64KEY;
// a key being written beside its place: never a digest's name nor a SID
const wchar_t Beside_Suffix[] = L" new";
// how many files the record holds, its last value: a record without it was written by an
// earlier version, one value at a time
const wchar_t Seal_Value[] = L"*whole";
// the Backups entry the record was sealed for, its name and its "Date" (never a file's
// name: no file name holds an asterisk); an earlier version's record has neither
const wchar_t Entry_Value[] = L"*entry";
const wchar_t Date_Value[] = L"*date";
// an entry name is at most 255 characters
const DWORD Entry_Bytes_Most = 255 * sizeof(wchar_t);

std::wstring Normal(const std::wstring &folder)
{
    std::wstring text = folder;
    while (text.size() > 3 && text.back() == L'\\')
        text.pop_back();
    for (wchar_t &c : text)
        c = static_cast<wchar_t>(towupper(c));
    return text;
}

// the record in place, set aside while its replacement takes its place; sorting after the
// new key, which lies between them then (Wine 8's server drops the next key when one is
// renamed to the place just after its own)
const wchar_t Aside_Suffix[] = L" old";

Renamer renamer = &RegRenameKey;

LONG Rename(HKEY parent, const std::wstring &from, const std::wstring &to)
{
    return renamer(parent, from.c_str(), to.c_str());
}

// The key parent\name whole or not at all: filled beside its place, flushed, then renamed
// into it, over the one there when replace says so (else none is made while one is there).
// The one replaced is renamed aside first and put back when its replacement does not take
// its place; a kill in between leaves it aside, where Read finds it. A failed write leaves
// the key that was there, never a part of one.
bool Write_Whole(const std::wstring &parent, const std::wstring &name, bool replace,
                 const std::function<bool(HKEY)> &fill)
{
    const std::wstring path = parent + L"\\" + name, beside = path + Beside_Suffix, aside = path + Aside_Suffix;
    Registry_Key key;
    const LONG there = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE | View, key.Receive());
    if (!replace && there != ERROR_FILE_NOT_FOUND)
        return false;
    key.Close();
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, beside.c_str(), View, 0);
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, beside.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE | KEY_QUERY_VALUE | View, nullptr, key.Receive(), nullptr) != ERROR_SUCCESS)
        return false;
    // on the disk before it takes its place
    bool written = fill(key.Get()) && RegFlushKey(key.Get()) == ERROR_SUCCESS;
    // closed before its path may be renamed or deleted
    key.Close();
    Registry_Key above;
    written = written && RegOpenKeyExW(HKEY_LOCAL_MACHINE, parent.c_str(), 0, KEY_ALL_ACCESS | View,
                                       above.Receive()) == ERROR_SUCCESS;
    bool set_aside = false, placed = false;
    if (written && there == ERROR_SUCCESS) {
        // an aside left by a kill is older than the record in place
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, aside.c_str(), View, 0);
        set_aside = Rename(above.Get(), name, name + Aside_Suffix) == ERROR_SUCCESS;
        written = set_aside;
    }
    if (written) {
        placed = Rename(above.Get(), name + Beside_Suffix, name) == ERROR_SUCCESS;
        written = placed && RegFlushKey(above.Get()) == ERROR_SUCCESS;
    }
    if (written) {
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, aside.c_str(), View, 0);
        return true;
    }
    if (placed)
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), View, 0);
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, beside.c_str(), View, 0);
    if (set_aside && Rename(above.Get(), name + Aside_Suffix, name) == ERROR_SUCCESS)
        RegFlushKey(above.Get());
    return false;
}

std::wstring Upper(std::wstring text)
{
    for (wchar_t &c : text)
        c = static_cast<wchar_t>(towupper(c));
    return text;
}
}

std::wstring Key_Path()
{
    return Product_Settings::Subkey_Path(Product_Settings::Backup_Digests);
}

std::wstring Name_Of(const std::wstring &folder)
{
    File_Digest::Digest digest{};
    if (!File_Digest::Sha256_Of_Text(Normal(folder), digest))
        return std::wstring();
    return File_Digest::Hex(digest);
}

bool Is_For(const Sealed_For &sealed, const std::wstring &entry, bool has_date, DWORD date)
{
    return !sealed.known || (sealed.entry == entry && has_date && sealed.date == date);
}

bool Record(const std::wstring &folder, const Files &files, const Sealed_For &entry)
{
    std::wstring name = Name_Of(folder);
    if (name.empty() || (entry.known && (entry.entry.empty() || entry.entry.size() * sizeof(wchar_t) >
                                                                                   Entry_Bytes_Most)))
        return false;
    return Write_Whole(Key_Path(), name, true, [&](HKEY key) {
        bool written = true;
        for (const auto &file : files)
            written = written && RegSetValueExW(key, file.first.c_str(), 0, REG_BINARY, file.second.data(),
                                                static_cast<DWORD>(file.second.size())) == ERROR_SUCCESS;
        if (entry.known)
            written = written &&
                      RegSetValueExW(key, Entry_Value, 0, REG_SZ, reinterpret_cast<const BYTE *>(entry.entry.c_str()),
                                     static_cast<DWORD>(entry.entry.size() * sizeof(wchar_t))) == ERROR_SUCCESS &&
                      RegSetValueExW(key, Date_Value, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&entry.date),
                                     sizeof(entry.date)) == ERROR_SUCCESS;
        const DWORD count = static_cast<DWORD>(files.size());
        return written && RegSetValueExW(key, Seal_Value, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&count),
                                         sizeof(count)) == ERROR_SUCCESS;
    });
}

Found Read(const std::wstring &folder, Files &files, bool *sealed, Sealed_For *entry)
{
    files.clear();
    if (sealed)
        *sealed = false;
    if (entry)
        *entry = Sealed_For();
    DWORD seal = 0;
    bool has_seal = false;
    Sealed_For sealed_for;
    bool has_entry = false, has_date = false;
    std::wstring name = Name_Of(folder);
    if (name.empty())
        return Found::Unreadable;
    Registry_Key key;
    LONG opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, (Key_Path() + L"\\" + name).c_str(), 0, KEY_QUERY_VALUE | View,
                                key.Receive());
    // a replacement ended between setting the record aside and taking its place
    if (opened == ERROR_FILE_NOT_FOUND)
        opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, (Key_Path() + L"\\" + name + Aside_Suffix).c_str(), 0,
                               KEY_QUERY_VALUE | View, key.Receive());
    if (opened == ERROR_FILE_NOT_FOUND)
        return Found::None;
    if (opened != ERROR_SUCCESS)
        return Found::Unreadable;
    Registry_Names values(key.Get(), Registry_Names::Values, true);
    Found found = values.Error() == ERROR_SUCCESS ? Found::Recorded : Found::Unreadable;
    while (found == Found::Recorded && values.Next()) {
        const std::wstring &value_name = values.Name();
        const DWORD type = values.Type(), size = values.Size();
        if (!has_seal && type == REG_DWORD && size == sizeof(seal) && value_name == Seal_Value) {
            has_seal = true;
            std::memcpy(&seal, values.Data(), sizeof(seal));
            continue;
        }
        if (!has_entry && type == REG_SZ && value_name == Entry_Value && size <= Entry_Bytes_Most + sizeof(wchar_t)) {
            // stored without a terminator; one given anyway is not the name's
            std::wstring text(reinterpret_cast<const wchar_t *>(values.Data()), size / sizeof(wchar_t));
            while (!text.empty() && text.back() == L'\0')
                text.pop_back();
            has_entry = !text.empty() && text.find(L'\0') == std::wstring::npos;
            if (!has_entry) {
                found = Found::Unreadable;
                break;
            }
            sealed_for.entry = text;
            continue;
        }
        if (!has_date && type == REG_DWORD && size == sizeof(DWORD) && value_name == Date_Value) {
            has_date = true;
            std::memcpy(&sealed_for.date, values.Data(), sizeof(DWORD));
            continue;
        }
        File_Digest::Digest digest{};
        // anything but one digest per file name is no record of ours
        if (value_name.empty() || type != REG_BINARY || size != digest.size()) {
            found = Found::Unreadable;
            break;
        }
        std::memcpy(digest.data(), values.Data(), digest.size());
        files[Upper(value_name)] = digest;
    }
    // a value that could not be read, or a name cut by a NUL, which names no file
    if (values.Error() != ERROR_SUCCESS || values.Cut() > 0)
        found = Found::Unreadable;
    // an entry named without its date, or a date without its entry, names no entry at all
    if (has_entry != has_date)
        found = Found::Unreadable;
    key.Close();
    if (found != Found::Recorded) {
        files.clear();
        return found;
    }
    if (sealed)
        *sealed = has_seal && seal == files.size();
    if (entry && has_entry) {
        sealed_for.known = true;
        *entry = sealed_for;
    }
    return found;
}

void Set_Renamer(Renamer rename)
{
    renamer = rename ? rename : &RegRenameKey;
}

void Forget(const std::wstring &folder)
{
    std::wstring name = Name_Of(folder);
    if (name.empty())
        return;
    for (const wchar_t *suffix : {Beside_Suffix, Aside_Suffix, L""})
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, (Key_Path() + L"\\" + name + suffix).c_str(), View, 0);
}

std::wstring Earlier_Key_Path()
{
    // one list for each user, by the SID of this process's user: a second administrator's
    // earlier backups are theirs, and never taken from the first one's list
    const std::wstring sid = User_Sid();
    // without a user to name, a key nobody writes: nothing passes for an earlier backup
    return Product_Settings::Subkey_Path(Product_Settings::Earlier_Backups) + L"\\" + (sid.empty() ? L"-" : sid);
}

bool Note_Earlier(const std::vector<std::wstring> &folders)
{
    const std::wstring path = Earlier_Key_Path();
    const size_t slash = path.rfind(L'\\');
    // once only: a list that is there already stays as it is
    return Write_Whole(path.substr(0, slash), path.substr(slash + 1), false, [&](HKEY key) {
        bool written = true;
        for (size_t i = 0; written && i < folders.size(); ++i) {
            std::wstring name = Name_Of(folders[i]), folder = Normal(folders[i]);
            written = !name.empty() &&
                      RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(folder.c_str()),
                                     static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
        }
        return written;
    });
}

bool Is_Earlier(const std::wstring &folder)
{
    std::wstring name = Name_Of(folder);
    if (name.empty())
        return false;
    wchar_t stored[MAX_PATH + 1] = {};
    DWORD size = sizeof(stored) - sizeof(wchar_t);
    DWORD type = 0;
    Registry_Key key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Earlier_Key_Path().c_str(), 0, KEY_QUERY_VALUE | View, key.Receive()) !=
        ERROR_SUCCESS)
        return false;
    LONG read = RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE *>(stored), &size);
    key.Close();
    return read == ERROR_SUCCESS && type == REG_SZ && Normal(stored) == Normal(folder);
}
}
