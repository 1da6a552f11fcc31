#pragma once
// A registry the size and shape of a used machine, for the window's answer bench, about
// 320,000 keys with only a few hundred problems among them:
// - COM classes whose InprocServer32 names an existing system library, each with its ProgID
//   (and the ProgID's key naming the class back), Implemented Categories and one category;
// - interfaces whose ProxyStubClsid32 names one of those classes and whose TypeLib names one
//   of the type libraries; type libraries with version, locale, win64 file, FLAGS and HELPDIR;
// - file types: an extension naming its ProgID, the ProgID with DefaultIcon and its
//   shell\open\command, and the user's FileExts entry with OpenWithList and OpenWithProgids;
// - uninstall entries, half Windows Installer ones ("MsiExec.exe /X{code}", the code's
//   folder in the Installer cache made) and half naming an existing program;
// - per-machine settings trees under Software and Software\Wow6432Node, and per-user ones;
// - the problems: App Paths naming missing programs and empty extension keys.
// Planting costs minutes under Wine, so a planted registry is kept and used again until
// Remove is called; a marker written last tells a whole one from a broken-off run.

#include <windows.h>
#include <string>

class Bench_Machine_Registry {
public:
    static const int Class_Count = 22000;
    static const int Interface_Count = 15000;
    static const int Type_Library_Count = 3000;
    static const int Extension_Count = 6000;
    static const int Uninstall_Count = 1000;
    // each settings tree: a vendor key, its products, each with Settings_Keys_Per_Product keys
    static const int Machine_Vendor_Count = 150;
    static const int User_Vendor_Count = 180;
    static const int Products_Per_Vendor = 10;
    static const int Settings_Keys_Per_Product = 9;
    static const int Missing_App_Path_Count = 200;
    static const int Empty_Extension_Count = 100;

    static bool Planted();
    // false at the first key that could not be made; tells its progress on the standard output
    static bool Plant();
    static void Remove();
    static int Key_Count();
    static int Problem_Count();
};
