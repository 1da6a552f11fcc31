#pragma once
// Lists the cookie entries of the system's URL cache.

#include "IECache.h"

#include <list>

class IECacheEnumerator {
public:
    // Replaces the list with the cookie entries; std::runtime_error "FindFirstUrlCacheEntry
    // fail use GetLastError()" when the cache can't be searched (the list is then empty).
    void EnumerateUrlCache();
    std::list<IECache> GetEntries() const;

private:
    std::list<IECache> entries;
};
