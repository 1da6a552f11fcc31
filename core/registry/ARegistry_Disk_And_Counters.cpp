// The numbers of the system outside the registry's keys: a volume's free space and the
// registry's size against its quota, from the performance counters.

#include "ARegistry.h"

#include <cstring>
#include <vector>
#include <pdh.h>
#include <pdhmsg.h>

// Answers two separate questions about the system, and the functions keep no state between calls.
// Free space comes from one call on the path, with a cluster calculation as fallback where
// kernel32 lacks the 64-bit function. The registry size goes through GetRegistrySize, which first
// proves that a performance query opens and then leaves the reading to Read_Raw_Counter, which
// opens and closes a query of its own.
unsigned long long GetFreeDiskSpace(const char *path)
{
    typedef BOOL(WINAPI * Free_Space_Ex)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
    const unsigned long long failure = 4294967295ULL;
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    Free_Space_Ex free_space_ex =
        kernel ? reinterpret_cast<Free_Space_Ex>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GetDiskFreeSpaceExA")))
               : nullptr;
    if (free_space_ex) {
        ULARGE_INTEGER available, total, free_bytes;
        if (!free_space_ex(path, &available, &total, &free_bytes))
            return failure;
        // The free bytes of the whole volume; available, which a per-user disk quota can make
        // smaller, is not used.
        return free_bytes.QuadPart;
    }
    // The length counts the terminating NUL because the input length is -1, so 0 can only mean a
    // failed conversion.
    int length = MultiByteToWideChar(CP_ACP, 0, path ? path : "", -1, nullptr, 0);
    if (length <= 0)
        return failure;
    std::vector<wchar_t> wide(static_cast<size_t>(length), 0);
    MultiByteToWideChar(CP_ACP, 0, path ? path : "", -1, wide.data(), length);
    DWORD sectors = 0, bytes = 0, free_clusters = 0, clusters = 0;
    if (!GetDiskFreeSpaceW(wide.data(), &sectors, &bytes, &free_clusters, &clusters))
        return failure;
    // The cast comes first so that the product is 64-bit: 8 sectors x 512 bytes x 2,000,000
    // clusters is 8,192,000,000, too big for a DWORD.
    return static_cast<unsigned long long>(sectors) * bytes * free_clusters;
}

long Read_Raw_Counter(const wchar_t *machine, const wchar_t *object, const wchar_t *counter_name, DWORD *first,
                      DWORD *second)
{
    PDH_HQUERY query = nullptr;
    PDH_STATUS status = PdhOpenQueryW(nullptr, 0, &query);
    if (status != ERROR_SUCCESS)
        return status;
    PDH_COUNTER_PATH_ELEMENTS_W elements;
    std::memset(&elements, 0, sizeof(elements));
    elements.szMachineName = const_cast<wchar_t *>(machine);
    elements.szObjectName = const_cast<wchar_t *>(object);
    elements.szCounterName = const_cast<wchar_t *>(counter_name);
    wchar_t path[1024];
    DWORD path_length = 1024;
    PDH_HCOUNTER counter = nullptr;
    PDH_RAW_COUNTER raw;
    DWORD counter_type = 0;
    // the English names, whatever language this Windows speaks
    status = PdhMakeCounterPathW(&elements, path, &path_length, 0);
    // Each step runs only if the one before succeeded, so status keeps the first error.
    if (status == ERROR_SUCCESS)
        status = PdhAddEnglishCounterW(query, path, 0, &counter);
    if (status == ERROR_SUCCESS)
        status = PdhCollectQueryData(query);
    if (status == ERROR_SUCCESS)
        status = PdhGetRawCounterValue(counter, &counter_type, &raw);
    // The call can succeed while the counter itself carries an error, which then becomes the
    // result.
    if (status == ERROR_SUCCESS && raw.CStatus != PDH_CSTATUS_VALID_DATA && raw.CStatus != PDH_CSTATUS_NEW_DATA)
        status = static_cast<PDH_STATUS>(raw.CStatus);
    if (status == ERROR_SUCCESS) {
        // The raw values are 64-bit; the cast keeps their low 32 bits.
        if (first)
            *first = static_cast<DWORD>(raw.FirstValue);
        if (second)
            *second = static_cast<DWORD>(raw.SecondValue);
    }
    // Closing the query also frees its counter, and failed steps reach this too.
    PdhCloseQuery(query);
    return status;
}

long GetRegistrySize(const wchar_t *machine, DWORD *in_use, DWORD *quota)
{
    // only a query that cannot be opened is an error; a counter this system lacks leaves
    // the outputs as they were, which the caller takes as "not known"
    PDH_HQUERY query = nullptr;
    PDH_STATUS status = PdhOpenQueryW(nullptr, 0, &query);
    if (status != ERROR_SUCCESS)
        return status;
    PdhCloseQuery(query);
    Read_Raw_Counter(machine, L"System", L"% Registry Quota In Use", in_use, quota);
    return 0;
}
