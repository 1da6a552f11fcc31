#pragma once
// The locations a file cleaner scan can cover, as the points list's rows carry them, and
// the animated image that stands for each.

enum FileCleanerLocation : unsigned {
    LOCATION_DRIVE = 0x01,
    LOCATION_COOKIES = 0x02,
    LOCATION_TEMP = 0x04,
    LOCATION_INTERNET_CACHE = 0x08,
    LOCATION_URL_HISTORY = 0x10,
};

inline int Location_Image(unsigned location)
{
    switch (location) {
    case LOCATION_DRIVE:
        return 1382;
    case LOCATION_COOKIES:
        return 1385;
    case LOCATION_TEMP:
        return 1383;
    case LOCATION_INTERNET_CACHE:
        return 1384;
    case LOCATION_URL_HISTORY:
        return 1760;
    default:
        return 0;
    }
}
