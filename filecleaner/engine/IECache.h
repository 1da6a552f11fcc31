#pragma once
// One entry of the system's URL cache: its key in the cache and the file with its data.

#include <string>

struct IECache {
    std::wstring SourceUrlName;
    std::wstring LocalFileName;
};
