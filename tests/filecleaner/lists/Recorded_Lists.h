#pragma once
// List files as the program's own saves leave them, with their digests in the machine's
// product key, and those digests taken away again when the test ends.

#include "CListDigests.h"
#include "File_Digest.h"

#include <windows.h>
#include <list>
#include <string>
#include <vector>

class Recorded_Lists {
public:
    Recorded_Lists() = default;
    Recorded_Lists(const Recorded_Lists &) = delete;
    Recorded_Lists &operator=(const Recorded_Lists &) = delete;
    ~Recorded_Lists() { Forget_All(); }

    // The program's own save of the columns.
    bool Save(const std::wstring &path, const std::list<std::wstring> &column0, const std::list<std::wstring> &column1)
    {
        Track(path);
        return CListDigests::Save(path, column0, column1);
    }
    // The file as it stands recorded as the program's, as if the program had written it so.
    bool Record(const std::wstring &path)
    {
        Track(path);
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        File_Digest::Digest digest{};
        const bool hashed = File_Digest::Sha256(file, digest);
        CloseHandle(file);
        return hashed && CListDigests::Record(path, digest);
    }
    // A path whose digest the program records by itself (the page's or the list's save).
    void Track(const std::wstring &path) { paths.push_back(path); }
    void Forget_All()
    {
        for (const std::wstring &path : paths)
            CListDigests::Forget(path);
        paths.clear();
    }

private:
    std::vector<std::wstring> paths;
};
