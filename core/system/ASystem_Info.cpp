/*
 * Gathers figures about the machine and turns raw version data into text. The three functions at
 * the top ask Windows directly and return a number, with a fixed value on failure. The System_Info
 * functions work only from their arguments: the caller passes in the version structure and two
 * callbacks for what must be looked up elsewhere. No state is kept between calls, so they may run
 * in any order.
 */
#include "ASystem_Info.h"

#include <cwctype>
#include <string>

// Gives bytes, not megabytes as the two functions below do; -1 marks failure, so 0 stays a real
// reading.
int GetRegistryQuotaUsed()
{
    DWORD allowed = 0, used = 0;
    if (!GetSystemRegistryQuota(&allowed, &used))
        return -1;
    return static_cast<int>(used);
}

long long GetAvailableVirtualMemoryMb()
{
    MEMORYSTATUSEX status = {};
    // GlobalMemoryStatusEx fails unless the structure's size is filled in first.
    status.dwLength = sizeof(status);
    if (!GlobalMemoryStatusEx(&status))
        return 0;
    // This is the free address space of the calling process, not free memory of the machine. The
    // shift divides by 1048576 and rounds down: 2147352576 bytes give 2047.
    return static_cast<long long>(status.ullAvailVirtual >> 20);
}

long long GetWindowsDriveFreeMb()
{
    wchar_t folder[MAX_PATH + 1] = {};
    UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH);
    // When the buffer is too small the call returns the size it needs, so a large length means
    // that the folder was not filled in.
    if (length == 0 || length >= MAX_PATH)
        return 0;
    ULARGE_INTEGER free_to_caller = {}, total = {}, free_total = {};
    if (!GetDiskFreeSpaceExW(folder, &free_to_caller, &total, &free_total))
        return 0;
    // The caller's share is used, which a disk quota can make smaller than the drive's whole free
    // space.
    return static_cast<long long>(free_to_caller.QuadPart >> 20);
}

namespace {
bool Same_No_Case(const wchar_t *a, const wchar_t *b)
{
    for (; *a && *b; ++a, ++b)
        if (towlower(*a) != towlower(*b))
            return false;
    // The loop ends with the shorter text; only when both end together are they equal, so a mere
    // prefix doesn't match.
    return *a == *b;
}

void Append_Edition(std::wstring &text, const OSVERSIONINFOEXW &v)
{
    DWORD major = v.dwMajorVersion, minor = v.dwMinorVersion;
    WORD suite = v.wSuiteMask;
    if (v.wProductType == VER_NT_WORKSTATION) {
        if (major == 4)
            text += L"Workstation 4.0 ";
        else if (suite & VER_SUITE_PERSONAL)
            text += L"Home Edition ";
        else
            text += L"Professional ";
    } else if (v.wProductType == VER_NT_SERVER || v.wProductType == VER_NT_DOMAIN_CONTROLLER) {
        if (major != 5 || minor == 1) {
            text += (suite & VER_SUITE_ENTERPRISE) ? L"Server 4.0, Enterprise Edition " : L"Server 4.0 ";
        } else if (minor == 2) {
            // The order matters: a mask with both the datacenter and the enterprise bit is named
            // Datacenter.
            if (suite & VER_SUITE_DATACENTER)
                text += L"Datacenter Edition ";
            else if (suite & VER_SUITE_ENTERPRISE)
                text += L"Enterprise Edition ";
            else if (suite == VER_SUITE_BLADE)
                text += L"Web Edition ";
            else
                text += L"Standard Edition ";
        } else if (minor == 0) {
            if (suite & VER_SUITE_DATACENTER)
                text += L"Datacenter Server ";
            else if (suite & VER_SUITE_ENTERPRISE)
                text += L"Advanced Server ";
            else
                text += L"Server ";
        }
    }
}
}

namespace System_Info {
// Builds the text left to right: product, edition, service pack. Version 5.1, a workstation with
// the personal bit, extended and "Service Pack 2" give "Microsoft Windows XP Home Edition Service
// Pack 2". The read_type callback is used only when extended is false, and has_q246009 only for
// version 4 with "Service Pack 6"; either may be empty.
AString Format_Os_Description(const OSVERSIONINFOEXW &v, bool extended, const Product_Type_Reader &read_type,
                              const Hotfix_Probe &has_q246009)
{
    std::wstring text;
    DWORD major = v.dwMajorVersion, minor = v.dwMinorVersion;
    switch (v.dwPlatformId) {
    case VER_PLATFORM_WIN32s:
        return AString(L"Microsoft Win32s\n");
    case VER_PLATFORM_WIN32_WINDOWS:
        if (major == 4) {
            if (minor == 0)
                text = L"Microsoft Windows 95 ";
            else if (minor == 10)
                text = L"Microsoft Windows 98 ";
            else if (minor == 90)
                text = L"Microsoft Windows Millennium Edition\n";
        }
        // This family ends here, without edition or service pack; an unlisted version gives an
        // empty text.
        return AString(text.c_str());
    case VER_PLATFORM_WIN32_NT:
        break;
    default:
        return AString();
    }

    if (major == 6)
        text = L"Microsoft Windows Vista ";
    else if (major == 5 && minor == 2)
        text = L"Microsoft Windows Server 2003, ";
    else if (major == 5 && minor == 1)
        text = L"Microsoft Windows XP ";
    else if (major == 5 && minor == 0)
        text = L"Microsoft Windows 2000 ";
    else if (major <= 4)
        text = L"Microsoft Windows NT ";

    if (extended) {
        Append_Edition(text, v);
    } else {
        AString type;
        // With no product type to go by, the text ends after the product name and the service pack
        // is left out too.
        if (!read_type || !read_type(type))
            return AString(text.c_str());
        if (Same_No_Case(type.c_str(), L"WINNT"))
            text += L"Workstation ";
        else if (Same_No_Case(type.c_str(), L"LANMANNT"))
            text += L"Server ";
        else if (Same_No_Case(type.c_str(), L"SERVERNT"))
            text += L"Advanced Server ";
    }

    // The length is bounded by the array's 128 characters, so a text filling it without a NUL
    // isn't read past its end.
    std::wstring service_pack(v.szCSDVersion, wcsnlen(v.szCSDVersion, 128));
    if (major == 4 && Same_No_Case(service_pack.c_str(), L"Service Pack 6")) {
        // Service Pack 6a reports itself as "Service Pack 6", so the probe tells them apart.
        // Without the hotfix the text built so far is replaced, not extended.
        if (has_q246009 && has_q246009())
            text += L"Service Pack 6a (Build " + std::to_wstring(v.dwBuildNumber & 0xFFFF) + L")";
        else
            text = L"Windows NT 4.0 prior";
    } else {
        text += service_pack;
    }
    return AString(text.c_str());
}

AString Architecture_Text(WORD architecture)
{
    switch (architecture) {
    case PROCESSOR_ARCHITECTURE_INTEL:
        return AString(L"x86");
    case PROCESSOR_ARCHITECTURE_IA64:
        return AString(L"Intel Itanium Processor Family (IPF)");
    case PROCESSOR_ARCHITECTURE_AMD64:
        return AString(L"x64 (AMD or Intel)");
    case PROCESSOR_ARCHITECTURE_UNKNOWN:
        return AString(L"Unknown architecture");
    // A value not listed above gets a different text from the one Windows itself reports as
    // unknown.
    default:
        return AString(L"Unknown");
    }
}

AString Product_Version_Text(const AString &product_version)
{
    std::wstring text = std::wstring(L"Quillmark Hivekeeper") + L" Version: " + product_version.c_str();
    for (size_t at = text.find(L", "); at != std::wstring::npos; at = text.find(L", ", at + 1))
        text.replace(at, 2, L".");
    return AString(text.c_str());
}

AString Language_Text(bool present, DWORD language)
{
    // A missing language becomes 0xFFFFFFFF, which keeps it apart from a language of 0.
    DWORD number = present ? language : static_cast<DWORD>(-1);
    return AString(L"Language = ") + AString(static_cast<unsigned>(number));
}
}
