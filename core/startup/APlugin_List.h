#pragma once
// The browser add-ons found in Internet Explorer's registry places of both registry
// views, and their switching off and removal. The list owns its records; a lock lets one thread remove add-ons while
// another refills or reads the list.

#include <windows.h>
#include <mutex>
#include <string>
#include "AList.h"
#include "APluginDescr.h"

class Protected_Folder;

class APlugin_List {
public:
    APlugin_List();
    ~APlugin_List();
    APlugin_List(const APlugin_List &) = delete;
    APlugin_List &operator=(const APlugin_List &) = delete;

    // Frees the old records and reads every source afresh. The list returned is the
    // object's own: a thread other than the one that refills it reads it through
    // Get_Count and Get_Plugin.
    AList<APluginDescr *> &Get_Plugins();
    int Get_Count();
    // A copy of one record; false for an index outside the list.
    bool Get_Plugin(int index, APluginDescr &copy);

    // Removes the add-on that the record names (its kind, key or name, and registry view;
    // a copy from Get_Plugin will do), never by a place in the list that a refill may have
    // changed. False when it was not removed in full (a file of the Windows folder is only
    // switched off, never unregistered). A helper whose class the user registered loses its
    // keys only: its server is never loaded. One of the machine's is unregistered by the
    // server that HKLM\Software\Classes names, and only when that is still the one listed,
    // when the key naming it and every key above it are written by administrators alone
    // (Admin_Written_Key), and when the server and every folder above it are too (held
    // meanwhile); else its keys go and the file stays, and the log says why.
    bool Remove_Plugin(const APluginDescr &plugin);

    // Ext\Settings\<id> has "Flags" 1.
    static bool Is_Addon_Disabled(const AString &id);
    // key: "CLSID\" and the id; writes Ext\Settings\<id> "Flags" 1 and "Version" "*".
    static bool Set_Addon_Disabled(const AString &key);

    // The program and parameters that unregister target: the system folder's regsvr32
    // with "/u /s" and the quoted full path. False (nothing to run) for a path that is
    // not absolute, holds a quote or lies inside windows_folder. A target of the 32-bit
    // view has its program-folder variables expanded as a 32-bit program expands them.
    static bool Unregister_Command(const AString &target, const std::wstring &windows_folder,
                                   const std::wstring &system_folder, std::wstring &program,
                                   std::wstring &parameters, bool view_32_bit = false,
                                   std::wstring *server = nullptr);
    // What the server's file and folders are judged by: the system's access lists unless a
    // test gives a stand-in (null: the system's again).
    static void Set_Access_Lists(Protected_Folder *lists);

    static const wchar_t *const STATS_KEY;
    static const wchar_t *const SETTINGS_KEY;
    static const wchar_t *const MENU_EXT_KEY;
    static const wchar_t *const EXTENSIONS_KEY;
    static const wchar_t *const EXPLORER_BARS_KEY;

private:
    void Free_Records(AList<APluginDescr *> &records);
    // named_by: the key below HKLM (64-bit view) whose default value is target
    static bool Run_Unregister(const AString &target, const std::wstring &named_by, bool view_32_bit);

    std::mutex lock;
    AList<APluginDescr *> plugins;
};
