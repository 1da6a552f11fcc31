/*
 * Turns performance counter readings into seconds, and empties a folder depth first so that the
 * folder itself can then be removed.
 */
#pragma once
// What the file benchmarks share: a clock in seconds and the removal of a generated tree.

#include <windows.h>
#include <cwchar>
#include <string>

inline double Seconds_Since(const LARGE_INTEGER &start)
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    // Both sides become double before the division, which keeps the fraction: 25,000,000 ticks at
    // 10,000,000 a second are 2.5.
    return static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

inline void Remove_Tree(const std::wstring &folder)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            // Skipping these two entries keeps the recursion from entering the same folder again
            // or climbing to its parent.
            if (!wcscmp(data.cFileName, L".") || !wcscmp(data.cFileName, L".."))
                continue;
            std::wstring path = folder + L"\\" + data.cFileName;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                Remove_Tree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(find, &data));
        // The search handle must be closed before the folder is removed, as an open one keeps the
        // folder in place.
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}
