#include "SystemTweaks.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include "Kernel_Handle.h"
#include "Registry_Without_Links.h"
#include "Tweak_Table.h"
#include "Written_File.h"

namespace {
const DWORD RECORD_SIZE = sizeof(OpimizeHKeyRecord);
// a record of every row of the table, then the set of groups still optimized
const long long WHOLE_FILE_SIZE = static_cast<long long>(TWEAK_ROW_COUNT) * RECORD_SIZE + sizeof(uint32_t);

unsigned long long Physical_Memory()
{
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof(status);
    return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

std::wstring Default_Path()
{
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring path = module;
    size_t slash = path.rfind(L'\\');
    return (slash == std::wstring::npos ? std::wstring() : path.substr(0, slash)) + L"\\optimize.bin";
}

uint64_t Root_Value(HKEY root)
{
    return static_cast<uint64_t>(static_cast<int64_t>(static_cast<LONG>(reinterpret_cast<LONG_PTR>(root))));
}

// The undo file whole or not at all: a new file beside it, flushed, then put in its place,
// so that a cut write or a full volume never leaves the original values half written.
bool Write_Undo_File(const std::wstring &path, const std::vector<OpimizeHKeyRecord> &records, uint32_t groups)
{
    Kernel_Handle file(Written_File::Create_Temporary(path + L".new"));
    if (!file)
        return false;
    bool written = true;
    for (const OpimizeHKeyRecord &record : records)
        written = written && Written_File::Write(file.Get(), &record, RECORD_SIZE);
    written = written && Written_File::Write(file.Get(), &groups, sizeof(groups)) && FlushFileBuffers(file.Get()) &&
              Written_File::Replace_Through(file.Get(), path);
    if (!written)
        Written_File::Discard(file.Release());
    return written;
}
}

SystemTweaks::SystemTweaks(const std::wstring &path, std::function<unsigned long long()> memory,
                           const std::wstring &below)
    : path(path.empty() ? Default_Path() : path), below(below), memory(memory ? memory : Physical_Memory)
{
}

SystemTweaks::~SystemTweaks()
{
    Clear();
}

void SystemTweaks::Clear()
{
    for (OpimizeHKeyDescriptor *descriptor : list)
        delete descriptor;
    list.clear();
}

DWORD SystemTweaks::Paging_Executive(unsigned long long bytes)
{
    return (bytes >> 20) > 256 ? 1 : 0;
}

DWORD SystemTweaks::Page_Lock_Limit(unsigned long long bytes)
{
    // a quarter of the memory, held at the largest figure a DWORD holds rather than cut
    unsigned long long quarter = bytes / 4;
    return quarter > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(quarter);
}

int SystemTweaks::Table_Row(const OpimizeHKeyRecord &record)
{
    wchar_t key_path[500], value_name[100];
    std::memcpy(key_path, record.key_path, sizeof(key_path));
    std::memcpy(value_name, record.value_name, sizeof(value_name));
    key_path[499] = 0;
    value_name[99] = 0;
    for (int row = 0; row < TWEAK_ROW_COUNT; ++row) {
        const Tweak_Row &tweak = TWEAK_TABLE[row];
        if (Root_Value(tweak.root) == record.root && static_cast<uint32_t>(tweak.group) == record.group &&
            wcscmp(tweak.key_path, key_path) == 0 && wcscmp(tweak.value_name, value_name) == 0)
            return row;
    }
    return -1;
}

bool SystemTweaks::Read_File(std::vector<OpimizeHKeyRecord> &records, int &groups) const
{
    records.clear();
    groups = 0;
    Kernel_Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file)
        return false;
    // a cut file would give whole records and part of the next one taken as the group set
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart != WHOLE_FILE_SIZE)
        return false;
    const long long count = TWEAK_ROW_COUNT;
    bool read = true;
    for (long long i = 0; i < count && read; ++i) {
        OpimizeHKeyRecord record;
        DWORD got = 0;
        read = ReadFile(file.Get(), &record, RECORD_SIZE, &got, nullptr) && got == RECORD_SIZE;
        if (read)
            records.push_back(record);
    }
    DWORD got = 0;
    uint32_t set = 0;
    read = read && ReadFile(file.Get(), &set, sizeof(set), &got, nullptr) && got == sizeof(set);
    if (read)
        groups = static_cast<int>(set);
    else
        records.clear();
    return read;
}

bool SystemTweaks::Save(int groups)
{
    std::vector<OpimizeHKeyRecord> records;
    for (const OpimizeHKeyDescriptor *descriptor : list)
        records.push_back(descriptor->record);
    return Write_Undo_File(path, records, static_cast<uint32_t>(groups));
}

bool SystemTweaks::ApplySystemTweaks(int groups, int *not_applied)
{
    if (not_applied)
        *not_applied = 0;
    // A group still optimized keeps the value from before its first change: recording it
    // again would store the optimized value as the one to go back to.
    std::vector<OpimizeHKeyRecord> old_records;
    int optimized = 0;
    if (!Read_File(old_records, optimized))
        optimized = 0;
    Clear();
    for (int row = 0; row < TWEAK_ROW_COUNT; ++row) {
        const Tweak_Row &tweak = TWEAK_TABLE[row];
        OpimizeHKeyDescriptor *descriptor = nullptr;
        if (optimized & tweak.group)
            for (const OpimizeHKeyRecord &old : old_records)
                if (Table_Row(old) == row) {
                    descriptor = new OpimizeHKeyDescriptor();
                    descriptor->record = old;
                }
        if (!descriptor)
            descriptor = new OpimizeHKeyDescriptor(tweak.root, tweak.key_path, tweak.value_name, tweak.group,
                                                   tweak.type, below);
        list.insert(list.begin(), descriptor);
    }
    // without the undo record nothing changes
    if (!Save(optimized | groups)) {
        Clear();
        return false;
    }
    std::vector<bool> recordable;
    for (int row = 0; row < TWEAK_ROW_COUNT; ++row)
        recordable.push_back(list[TWEAK_ROW_COUNT - 1 - row]->record.existed != OpimizeHKeyDescriptor::NOT_RECORDABLE);
    Clear();
    unsigned long long bytes = memory();
    for (int row = 0; row < TWEAK_ROW_COUNT; ++row) {
        const Tweak_Row &tweak = TWEAK_TABLE[row];
        if (!(groups & tweak.group) || !recordable[row])
            continue;
        // the key as itself: through a link the value would land in another key, one only an
        // administrator may change for one
        const std::wstring place = OpimizeHKeyDescriptor::Place(below, tweak.key_path);
        LONG result;
        if (tweak.type == REG_DWORD) {
            DWORD number = tweak.write == WRITE_PAGING_EXECUTIVE  ? Paging_Executive(bytes)
                           : tweak.write == WRITE_PAGE_LOCK_LIMIT ? Page_Lock_Limit(bytes)
                                                                  : tweak.number;
            result = Registry_Without_Links::Set_Value(tweak.root, place.c_str(), tweak.value_name, REG_DWORD,
                                                       &number, sizeof(number));
        } else {
            result = Registry_Without_Links::Set_Value(tweak.root, place.c_str(), tweak.value_name, REG_SZ, tweak.text,
                                                       static_cast<DWORD>((wcslen(tweak.text) + 1) * sizeof(wchar_t)));
        }
        // a key that is not there is passed over; any other refusal leaves the value unchanged
        if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND && not_applied)
            *not_applied |= tweak.group;
    }
    return true;
}

bool SystemTweaks::RestoreSystemTweaks(int restore, int still_optimized, int *not_restored)
{
    if (not_restored)
        *not_restored = 0;
    // without the whole record there is nothing to go back to: never told as restored
    std::vector<OpimizeHKeyRecord> records;
    int old_set = 0;
    if (!Read_File(records, old_set))
        return false;
    OpimizeHKeyDescriptor buffer;
    uint32_t refused = 0;
    std::vector<HKEY> roots;
    std::vector<uint32_t> root_groups;
    for (const OpimizeHKeyRecord &record : records) {
        if (!(record.group & static_cast<uint32_t>(restore)))
            continue;
        int row = Table_Row(record);
        if (row < 0)
            continue;
        // the table's type, and only a recorded value of that type
        if (record.existed == OpimizeHKeyDescriptor::RECORDED && record.type != TWEAK_TABLE[row].type)
            continue;
        buffer.record = record;
        if (!buffer.Restore(TWEAK_TABLE[row].type, below))
            refused |= record.group;
        const HKEY root = TWEAK_TABLE[row].root;
        const size_t at = std::find(roots.begin(), roots.end(), root) - roots.begin();
        if (at == roots.size()) {
            roots.push_back(root);
            root_groups.push_back(0);
        }
        root_groups[at] |= record.group;
    }
    // the record says undone only what is on disk: a power cut after it must not leave the
    // tweaked values with a record of their undoing
    for (size_t i = 0; i < roots.size(); ++i)
        if (RegFlushKey(roots[i]) != ERROR_SUCCESS)
            refused |= root_groups[i];
    const uint32_t restored = static_cast<uint32_t>(restore) & ~refused;
    const uint32_t set = (static_cast<uint32_t>(old_set) & ~restored) | (static_cast<uint32_t>(restore) & refused) |
                         static_cast<uint32_t>(still_optimized);
    if (not_restored)
        *not_restored = static_cast<int>(static_cast<uint32_t>(restore) & refused);
    return Write_Undo_File(path, records, set);
}
