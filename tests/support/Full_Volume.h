#pragma once
// A volume with room for a set number of bytes, in the place of the one write every checked
// file goes through (Written_File): a write takes what still fits (a cut file), the next one
// fails with ERROR_DISK_FULL. Put back when it goes out of scope. Briefly_Full_Volume runs
// full for one write and has room again after it.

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

class Briefly_Full_Volume {
public:
    // failing_write: the number, from 1, of the write that finds no room
    explicit Briefly_Full_Volume(int failing_write)
    {
        Count() = 0;
        Failing() = failing_write;
        Written_File::Set_Writer(&Write);
    }
    ~Briefly_Full_Volume() { Written_File::Set_Writer(nullptr); }
    Briefly_Full_Volume(const Briefly_Full_Volume &) = delete;
    Briefly_Full_Volume &operator=(const Briefly_Full_Volume &) = delete;

private:
    static std::atomic<int> &Count()
    {
        static std::atomic<int> count{0};
        return count;
    }
    static std::atomic<int> &Failing()
    {
        static std::atomic<int> failing{0};
        return failing;
    }
    static BOOL WINAPI Write(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD written, LPOVERLAPPED overlapped)
    {
        if (++Count() == Failing()) {
            *written = 0;
            SetLastError(ERROR_DISK_FULL);
            return FALSE;
        }
        return WriteFile(file, bytes, size, written, overlapped);
    }
};
