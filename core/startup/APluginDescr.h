#pragma once
// One Internet Explorer add-on as the application manager lists it: the text shown, its
// file or command, the registry name that identifies it, and where it was found.

#include "AString.h"

class APluginDescr {
public:
    // where the add-on was found
    enum Kind {
        KIND_BROWSER_HELPER = 0, // Ext\Stats, a COM class with an in-process server
        KIND_MENU_EXTENSION = 1, // MenuExt
        KIND_TOOLBAR_EXTENSION = 2, // Extensions
        KIND_EXPLORER_BAR = 3 // Explorer Bars
    };

    APluginDescr(const AString &name, const AString &target, const AString &key, int kind);
    APluginDescr(const AString &name, const AString &target, int kind);

    AString Get_Name() const { return name; }
    // the target: the add-on's file or command
    AString Get_Type() const { return target; }
    AString Get_Key() const { return key; }
    int Get_Kind() const { return kind; }
    // found in the 32-bit registry view (32-bit Internet Explorer's add-ons), and removed there
    bool Is_32_Bit_View() const { return view_32_bit; }

    AString name;
    AString target;
    AString key;
    int kind;
    bool view_32_bit = false;
    // a helper whose class is registered in HKCU\Software\Classes (what HKCR then shows)
    bool per_user_class = false;
};
