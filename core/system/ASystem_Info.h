#pragma once
// The machine's description for a bug report: the numbers as free functions, and the
// pure formatting of the texts that CProgramLog's description members return.

#include <windows.h>
#include <functional>
#include "AString.h"

// registry bytes in use from GetSystemRegistryQuota; -1 when the call fails
int GetRegistryQuotaUsed();
// available virtual memory in MB, rounded down
long long GetAvailableVirtualMemoryMb();
// MB free to the caller on the Windows folder's volume; 0 when the call fails
long long GetWindowsDriveFreeMb();

namespace System_Info {
// Reads "ProductType" of the ProductOptions key; false when it cannot be read.
using Product_Type_Reader = std::function<bool(AString &product_type)>;
// True when the hotfix key Q246009 opens.
using Hotfix_Probe = std::function<bool()>;

// The Windows name, edition and service pack for a version structure; extended says
// whether the extended form of GetVersionEx filled it.
AString Format_Os_Description(const OSVERSIONINFOEXW &version, bool extended, const Product_Type_Reader &read_type,
                              const Hotfix_Probe &has_q246009);
// The text of a PROCESSOR_ARCHITECTURE_ value.
AString Architecture_Text(WORD architecture);
// "Quillmark Hivekeeper Version: " and the version, every ", " made "." (2, 0, 1 is 2.0.1).
AString Product_Version_Text(const AString &product_version);
// "Language = " and the stored number as unsigned; 4294967295 when missing.
AString Language_Text(bool present, DWORD language);
}
