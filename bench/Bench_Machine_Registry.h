#pragma once
// A registry the size and shape of a well-used machine, for the window's answer bench:
// 30,000 generated classes, each five keys deep (InprocServer32 naming a system library,
// ProgID, Implemented Categories and one category), and 5,000 file extensions with a
// ProgID of their own and its shell\open\command: about 175,000 keys, with only a few
// hundred problems among them (program paths naming missing files, empty extension keys).
// Planting costs minutes under Wine, so a planted registry is kept and used again until
// Remove is called; a marker written last tells a whole one from a broken-off run.

#include <windows.h>
#include <string>

class Bench_Machine_Registry {
public:
    static const int Class_Count = 30000;
    static const int Extension_Count = 5000;
    static const int Missing_App_Path_Count = 200;
    static const int Empty_Extension_Count = 100;

    static bool Planted();
    // false at the first key that could not be made; tells its progress on the standard output
    static bool Plant();
    static void Remove();
    static int Key_Count();
    static int Problem_Count();

private:
    static std::wstring Class_Name(int i);
};
