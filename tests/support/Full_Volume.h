#pragma once
// A volume with room for a set number of bytes, in the place of the one write every checked
// file goes through (Written_File): a write takes what still fits (a cut file), the next one
// fails with ERROR_DISK_FULL. Put back when it goes out of scope.

#include <windows.h>
#include <atomic>
#include "Written_File.h"

class Full_Volume {
public:
    explicit Full_Volume(long long room_bytes)
    {
        Room() = room_bytes;
        Written_File::Set_Writer(&Write);
    }
    ~Full_Volume() { Written_File::Set_Writer(nullptr); }
    Full_Volume(const Full_Volume &) = delete;
    Full_Volume &operator=(const Full_Volume &) = delete;

private:
    static std::atomic<long long> &Room()
    {
        static std::atomic<long long> room{0};
        return room;
    }
    static BOOL WINAPI Write(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD written, LPOVERLAPPED overlapped)
    {
        *written = 0;
        const long long left = Room();
        if (left <= 0) {
            SetLastError(ERROR_DISK_FULL);
            return FALSE;
        }
        const DWORD fits = static_cast<long long>(size) <= left ? size : static_cast<DWORD>(left);
        if (!WriteFile(file, bytes, fits, written, overlapped))
            return FALSE;
        Room() -= *written;
        return TRUE;
    }
};
