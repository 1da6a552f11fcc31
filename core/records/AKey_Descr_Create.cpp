// The record factory: rebuilds a stored record of the ignore and CantDelete lists from
// its parts, one class per type code.

#include <new>
#include "AExtensionExplorer.h"
#include "AKey_Descr.h"
#include "AKey_Descr_App_Path.h"
#include "AKey_Descr_Aplication_Events.h"
#include "AKey_Descr_CLSID.h"
#include "AKey_Descr_Common.h"
#include "AKey_Descr_Extension.h"
#include "AKey_Descr_File.h"
#include "AKey_Descr_Font.h"
#include "AKey_Descr_Help.h"
#include "AKey_Descr_Shared_DLL.h"
#include "AKey_Descr_Startup.h"
#include "AKey_Ie_Url_History.h"
#include "AKey_Invalid_Interface.h"
#include "AKey_Invalid_Typelib.h"
#include "AKey_Mru_List.h"
#include "AKey_Start_Menu.h"
#include "AKey_Uninstall_Entries.h"
#include "AKey_Win_Services.h"

// Turns a type code and the stored parts into a new record of the matching class, handing the same
// seven parts on unchanged, apart from the code itself, which each class supplies to its base. The
// caller gets a bare pointer from new and has to delete it. Null means either an unknown code or a
// lack of memory, so the result must be tested before use. A new record class needs its own case
// here, or its stored records come back as null.
AKey_Descr *AKey_Descr::Create(int type, HKEY hive, const AString &key_path, const wchar_t *name,
                               const AString &value_data, int value_type, int list_number)
{
    // Both the record itself and the texts its constructor copies may run out of memory. When a
    // constructor throws, the language frees the memory of the unfinished record, so nothing is
    // left to clean up here.
    try {
        switch (type) {
        case DESCR_TYPE_COMMON:
            return new AKey_Descr_Common(hive, key_path, name, value_data, value_type, list_number);
        // AKey_Descr_CLSID_Ext gives its base this same code, so a record stored from that class
        // also comes back with the Check and Fix of AKey_Descr_CLSID.
        case DESCR_TYPE_CLSID:
            // code 1 always rebuilds the class list's record
            return new AKey_Descr_CLSID(hive, key_path, name, value_data, value_type, list_number);
        case DESCR_TYPE_FONT:
            return new AKey_Descr_Font(hive, key_path, name, value_data, value_type, list_number);
        // The parts carry no map of values, so bad_values starts empty and Check has to fill it;
        // until then Fix deletes nothing and still returns true.
        case DESCR_TYPE_APP_PATH:
            return new AKey_Descr_App_Path(hive, key_path, name, value_data, value_type, list_number);
        case DESCR_TYPE_HELP:
            return new AKey_Descr_Help(hive, key_path, name, value_data, value_type, list_number);
        case DESCR_TYPE_STARTUP:
            return new AKey_Descr_Startup(hive, key_path, name, value_data, value_type, list_number);
        case DESCR_TYPE_SHARED_DLL:
            return new AKey_Descr_Shared_DLL(hive, key_path, name, value_data, value_type, list_number);
        case DESCR_TYPE_FILE:
            return new AKey_Descr_File(hive, key_path, name, value_data, value_type, list_number);
        case DESCR_TYPE_EXTENSION:
            return new AKey_Descr_Extension(hive, key_path, name, value_data, value_type, list_number);
        case DESCR_TYPE_APLICATION_EVENTS:
            return new AKey_Descr_Aplication_Events(hive, key_path, name, value_data, value_type, list_number);
        case DESCR_TYPE_UNINSTALL:
            return new AKey_Uninstall_Entries(hive, key_path, name, value_data, value_type, list_number);
        case DESCR_TYPE_INVALID_INTERFACE:
            return new AKey_Invalid_Interface(hive, key_path, name, value_data, value_type, list_number);
        case DESCR_TYPE_INVALID_TYPELIB:
            return new AKey_Invalid_Typelib(hive, key_path, name, value_data, value_type, list_number);
        case DESCR_TYPE_MRU_LIST:
            return new AKey_Mru_List(hive, key_path, name, value_data, value_type, list_number);
        case DESCR_TYPE_IE_URL_HISTORY:
            return new AKey_Ie_Url_History(hive, key_path, name, value_data, value_type, list_number);
        case DESCR_TYPE_WIN_SERVICES:
            return new AKey_Win_Services(hive, key_path, name, value_data, value_type, list_number);
        case DESCR_TYPE_START_MENU:
            return new AKey_Start_Menu(hive, key_path, name, value_data, value_type, list_number);
        case DESCR_TYPE_EXTENSION_EXPLORER:
            return new AExtensionExplorer(hive, key_path, name, value_data, value_type, list_number);
        default:
            return nullptr;
        }
    } catch (const std::bad_alloc &) {
        // Only a lack of memory is turned into null; an exception of another type passes on to the
        // caller.
        return nullptr;
    }
}
