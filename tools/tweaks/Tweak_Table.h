/*
 * Holds constant data only: each row pairs a group bit with a registry location and the data to
 * put there. A caller picks rows by testing its group mask against the row's bit, and the write
 * kind tells whether the data stands in the row or is worked out from the machine's memory. A
 * group can own several rows, so one bit may change values under both roots, as TWEAK_GENERAL
 * does.
 */
#pragma once
// The fifteen registry values the system tweaks change, in the order they are recorded,
// with the group bit of each and the value written.

#include <windows.h>

// Each group is a single bit, so groups combine with | into the int masks that SystemTweaks takes.
enum Tweak_Groups {
    TWEAK_GENERAL = 0x001,
    TWEAK_PROGRAM_CLOSING = 0x002,
    TWEAK_PROGRAM_STARTUP = 0x004,
    TWEAK_KERNEL = 0x010,
    TWEAK_SWAP_FILE = 0x020,
    TWEAK_FILE_ACCESS = 0x040,
    TWEAK_NTFS = 0x080,
    TWEAK_DISK = 0x100,
    TWEAK_SHUTDOWN = 0x200,
    TWEAK_STARTUP = 0x400,
    // The union of the bits above: 0x007 + 0x0F0 + 0x700 = 0x7F7. Bit 0x008 belongs to no group,
    // so a new group must be added here too.
    TWEAK_ALL = 0x7F7
};

// What a row writes: a fixed DWORD or text, or a figure from the physical memory.
enum Tweak_Write { WRITE_FIXED, WRITE_PAGING_EXECUTIVE, WRITE_PAGE_LOCK_LIMIT };

struct Tweak_Row {
    int group;
    HKEY root;
    const wchar_t *key_path;
    const wchar_t *value_name;
    DWORD type; // REG_DWORD or REG_SZ
    // Holds data for fixed REG_DWORD rows only; the 0 in a memory-dependent row is a filler.
    DWORD number;
    // Null in REG_DWORD rows, so check type before reading it.
    const wchar_t *text;
    Tweak_Write write;
};

// A macro, not a constant, so that the PrefetchParameters row can extend it by literal
// concatenation.
#define HK_MEMORY_KEY L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management"

const Tweak_Row TWEAK_TABLE[] = {
    {TWEAK_GENERAL, HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\CrashControl", L"LogEvent", REG_DWORD, 0, nullptr, WRITE_FIXED},
    {TWEAK_GENERAL, HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\CrashControl", L"CrashDumpEnabled", REG_DWORD, 0, nullptr, WRITE_FIXED},
    {TWEAK_GENERAL, HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug", L"Auto", REG_SZ, 0, L"0", WRITE_FIXED},
    {TWEAK_GENERAL, HKEY_CURRENT_USER, L"Control Panel\\Desktop\\WindowMetrics", L"MinAnimate", REG_SZ, 0, L"0", WRITE_FIXED},
    {TWEAK_PROGRAM_CLOSING, HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"WaitToKillAppTimeout", REG_SZ, 0, L"5000", WRITE_FIXED},
    {TWEAK_PROGRAM_CLOSING, HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"HungAppTimeout", REG_SZ, 0, L"2500", WRITE_FIXED},
    {TWEAK_PROGRAM_STARTUP, HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"MenuShowDelay", REG_SZ, 0, L"100", WRITE_FIXED},
    {TWEAK_KERNEL, HKEY_LOCAL_MACHINE, HK_MEMORY_KEY, L"DisablePagingExecutive", REG_DWORD, 0, nullptr, WRITE_PAGING_EXECUTIVE},
    {TWEAK_SWAP_FILE, HKEY_LOCAL_MACHINE, HK_MEMORY_KEY, L"ClearPageFileAtShutdown", REG_DWORD, 0, nullptr, WRITE_FIXED},
    {TWEAK_FILE_ACCESS, HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\FileSystem", L"NtfsDisableLastAccessUpdate", REG_DWORD, 1, nullptr, WRITE_FIXED},
    {TWEAK_NTFS, HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\FileSystem", L"NtfsDisable8dot3NameCreation", REG_DWORD, 1, nullptr, WRITE_FIXED},
    {TWEAK_DISK, HKEY_LOCAL_MACHINE, HK_MEMORY_KEY, L"IoPageLockLimit", REG_DWORD, 0, nullptr, WRITE_PAGE_LOCK_LIMIT},
    {TWEAK_SHUTDOWN, HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control", L"WaitToKillServiceTimeout", REG_SZ, 0, L"5000", WRITE_FIXED},
    {TWEAK_STARTUP, HKEY_LOCAL_MACHINE, HK_MEMORY_KEY L"\\PrefetchParameters", L"EnablePrefetcher", REG_DWORD, 0, nullptr, WRITE_FIXED},
    {TWEAK_STARTUP, HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Dfrg\\BootOptimizeFunction", L"Enable", REG_SZ, 0, L"Y", WRITE_FIXED},
};

#undef HK_MEMORY_KEY

// Follows the rows by itself: 15 now.
const int TWEAK_ROW_COUNT = sizeof(TWEAK_TABLE) / sizeof(TWEAK_TABLE[0]);
