#pragma once
// The general options of the settings page as the product key stores them, the autorun
// entry under RunOnce, and the language a name of the language list stands for.

#include <string>
#include "Product_Settings.h"

class Settings_Store {
public:
    // into the existing product key only; false when it cannot be opened or written
    static bool Write_Option(Product_Settings::Setting setting, unsigned long value);
    // the DWORD of the product key; missing key or value: its default
    static unsigned long Read_Option(Product_Settings::Setting setting);

    // Renews the RunOnce entry from "autorun": the program's path in double quotes when it
    // is set (the entry is run as a command line, and a path with blanks would otherwise
    // start something else), else no entry. Answers whether autorun is set; false also
    // when RunOnce can be neither opened nor created.
    static bool Apply_Autorun(const std::wstring &program_path);
    // the path of the running program's file
    static std::wstring Program_Path();

    // "Italiano" 4, "Deutsch" 3, "Français" 2, any other name 1
    static int Language_Of_Name(const std::wstring &name);

    static const wchar_t *Run_Once_Key() { return L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce"; }
    static const wchar_t *Autorun_Value() { return L"Quillmark Hivekeeper Service"; }
};
