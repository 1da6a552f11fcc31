/*
 * Measures the growing dump file and words its size for the report.
 */
#include "Crash_Dump_Progress.h"

#include <windows.h>
#include <cwchar>

std::uint64_t Crash_Dump_Progress::Bytes() const
{
    // by name: the file stays open for writing on the dump's own thread
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    // A file that does not exist yet counts as 0 bytes.
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::wstring Crash_Dump_Progress::Size_Text(std::uint64_t bytes)
{
    wchar_t text[32] = {};
    // Kilobytes are rounded up, so 1 byte shows as "1 KB"; 3355443 bytes show as "3.2 MB".
    if (bytes >= 1024 * 1024)
        std::swprintf(text, 32, L"%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    else
        std::swprintf(text, 32, L"%llu KB", static_cast<unsigned long long>((bytes + 1023) / 1024));
    return text;
}
