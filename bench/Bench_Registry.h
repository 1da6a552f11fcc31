#pragma once
// The benchmarks' large registry: 25,000 generated classes with an InprocServer32 subkey
// naming a missing server, and 25,000 generated file extensions with an OpenWithList
// subkey, 100,000 keys in all.

#include <windows.h>
#include <string>

class Bench_Registry {
public:
    static const int Class_Count = 25000;
    static const int Extension_Count = 25000;
    static const wchar_t File_Exts[];

    // false at the first key that could not be made
    static bool Plant();
    static void Remove();
    // true when a generated key is there already (a run that did not end)
    static bool Planted();
    static int Key_Count() { return 2 * (Class_Count + Extension_Count); }
    // Plant, saying so on the standard output; a failure is told and what was made removed
    static bool Plant_And_Tell();

private:
    static std::wstring Class_Name(int i);
    static std::wstring Extension_Name(int i);
};
