#include "IECacheEnumerator.h"
#include "SafeEmit.h"

#include <windows.h>
#include <wininet.h>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

// The cookie container's prefix. Windows compares it without regard to case, Wine does
// not and its entries are "Cookie:user@host/path/".
const wchar_t Cookie_Pattern[] = L"Cookie:";
const DWORD First_Buffer_Bytes = 5;

// The entry buffer: it only ever grows, and every call is told its real size.
class Entry_Buffer {
public:
    explicit Entry_Buffer(DWORD bytes) { Grow(bytes); }

    INTERNET_CACHE_ENTRY_INFOW *Info() { return reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW *>(words.data()); }
    DWORD Size() const { return static_cast<DWORD>(words.size() * sizeof(std::uint64_t)); }
    // false when the call asked for no more than there is: growing would not help
    bool Grow(DWORD needed)
    {
        if (!words.empty() && needed <= Size())
            return false;
        words.assign((needed + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t), 0);
        return true;
    }

private:
    std::vector<std::uint64_t> words;
};

IECache Entry_Of(const INTERNET_CACHE_ENTRY_INFOW *info)
{
    IECache entry;
    if (info->lpszSourceUrlName)
        entry.SourceUrlName = info->lpszSourceUrlName;
    if (info->lpszLocalFileName)
        entry.LocalFileName = info->lpszLocalFileName;
    return entry;
}

}

void IECacheEnumerator::EnumerateUrlCache()
{
    entries.clear();
    Entry_Buffer buffer(First_Buffer_Bytes);

    HANDLE search = nullptr;
    for (;;) {
        DWORD size = buffer.Size();
        search = FindFirstUrlCacheEntryW(Cookie_Pattern, buffer.Info(), &size);
        if (search)
            break;
        DWORD error = GetLastError();
        if (error == ERROR_NO_MORE_ITEMS)
            return;
        if (error != ERROR_INSUFFICIENT_BUFFER || !buffer.Grow(size))
            throw std::runtime_error("FindFirstUrlCacheEntry fail use GetLastError()");
    }

    entries.push_back(Entry_Of(buffer.Info()));
    for (;;) {
        DWORD size = buffer.Size();
        if (FindNextUrlCacheEntryW(search, buffer.Info(), &size)) {
            entries.push_back(Entry_Of(buffer.Info()));
            continue;
        }
        DWORD error = GetLastError();
        // the same entry is read again into the larger buffer
        if (error == ERROR_INSUFFICIENT_BUFFER && buffer.Grow(size))
            continue;
        if (error != ERROR_NO_MORE_ITEMS) {
            std::wstring text = L"The cookie list ends early: error " + std::to_wstring(error);
            if (CProgramLog *log = GetProgramLog())
                log->WriteEntry(L"FindNextUrlCacheEntry", text.c_str());
        }
        break;
    }
    FindCloseUrlCache(search);
}

std::list<IECache> IECacheEnumerator::GetEntries() const
{
    return entries;
}
