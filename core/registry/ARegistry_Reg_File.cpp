// The accessor's export side: the automatic backup's file and the hive files of a full
// backup, all written through Reg_File_Writer.

#include "ARegistry.h"

#include "AException.h"
#include "CProgramLog.h"
#include "Checked_Removal.h"

namespace {
// Under this much free space the volume counts as full: the write ran out of room.
const ULONGLONG Full_Volume_Bytes = 1024 * 1024;

bool Volume_Is_Full(const std::wstring &path)
{
    std::wstring folder = path.substr(0, path.find_last_of(L'\\') + 1);
    ULARGE_INTEGER free_bytes;
    return GetDiskFreeSpaceExW(folder.c_str(), &free_bytes, nullptr, nullptr) &&
           free_bytes.QuadPart < Full_Volume_Bytes;
}

bool Is_Disk_Full_Error(DWORD error)
{
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
}
} // namespace

void ARegistry::Create_Reg_File(const wchar_t *path)
{
    try {
        writer.Create(path);
    } catch (const AException &) {
        if (writer.Write_Failed())
            error_flag = true;
        throw;
    }
}

bool ARegistry::Close_Reg_File()
{
    if (!writer.Close())
        error_flag = true;
    return !writer.Write_Failed();
}

bool ARegistry::Write_Key(HKEY root, const wchar_t *key_path, const wchar_t *subkey_name, HKEY open_key,
                          std::atomic<bool> *run)
{
    std::wstring path = key_path ? key_path : L"";
    if (path.empty())
        path = subkey_name ? subkey_name : L"";
    else if (subkey_name)
        path = path + L"\\" + subkey_name;
    // a tree must never pass for whole when it was written into no file
    if (!writer.Is_Open()) {
        error_flag = true;
        return false;
    }
    Reg_File_Writer::Notice notice;
    if (owner)
        notice = [this](int keys, int values) { owner->Notify(keys, values); };
    bool whole = writer.Write_Tree(root, path, open_key, run, notice);
    if (writer.Write_Failed())
        error_flag = true;
    return whole;
}

int ARegistry::Export_Hive(const std::wstring &path, HKEY root, const wchar_t *below, std::atomic<bool> *run,
                           std::vector<std::wstring> &closed)
{
    Reg_File_Writer hive;
    // the keys the system keeps from every administrator are in a whole hive's file by name
    hive.Keep_Closed_Keys(true);
    int failure = HIVE_FAILURE_NONE;
    try {
        hive.Create(path.c_str());
        if (!hive.Write_Tree(root, below ? below : L"", nullptr, run))
            failure = hive.Write_Failed() ? HIVE_FAILURE_NOT_WRITTEN : HIVE_FAILURE_UNREADABLE;
        // flushed before anything seals or lists it
        if (!hive.Close() && failure == HIVE_FAILURE_NONE)
            failure = HIVE_FAILURE_NOT_WRITTEN;
    } catch (const AException &thrown) {
        hive.Close();
        failure = thrown.code == AEXCEPTION_CANNOT_CREATE_FILE ? HIVE_FAILURE_NO_FILE
                  : thrown.code == AEXCEPTION_ENUMERATION_FAILED ? HIVE_FAILURE_UNREADABLE
                                     : HIVE_FAILURE_NOT_WRITTEN;
    }
    if (hive.Links_Left_Out() > 0) {
        if (CProgramLog *log = GetProgramLog())
            log->WriteEntry(L"Backup", (L"Links left out of " + path + L": " +
                                        std::to_wstring(hive.Links_Left_Out()))
                                           .c_str());
    }
    closed = hive.Closed_Keys();
    if (!closed.empty()) {
        if (CProgramLog *log = GetProgramLog())
            log->WriteEntry(L"Backup", (L"Keys written by name alone, their access lists refuse them, in " + path +
                                        L": " + std::to_wstring(closed.size()))
                                           .c_str());
    }
    if (failure == HIVE_FAILURE_NONE)
        return failure;
    if (failure == HIVE_FAILURE_NOT_WRITTEN && (Is_Disk_Full_Error(hive.Write_Error()) || Volume_Is_Full(path)))
        failure = HIVE_FAILURE_DISK_FULL;
    // a part of a hive must never pass for the backup of it
    if (failure != HIVE_FAILURE_NO_FILE)
        Checked_Removal::Remove(path, Checked_Removal::Kind::File, false);
    return failure;
}
