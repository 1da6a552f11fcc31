#pragma once
// The problem record base: one registry entry or problem, with the check, clone and
// fix that each kind of entry implements, the record factory and the registry
// routines that the checks and fixes of every record class share.

#include <windows.h>
#include "AString.h"
#include "Registry_Key.h"

// Type codes (Descr_Type), one per kind of record.
enum AKey_Descr_Type_Code {
    DESCR_TYPE_COMMON = 0,             // AKey_Descr_Common (raw enumerated record)
    DESCR_TYPE_CLSID = 1,              // AKey_Descr_CLSID and AKey_Descr_CLSID_Ext
    DESCR_TYPE_FONT = 2,               // AKey_Descr_Font
    DESCR_TYPE_APP_PATH = 3,           // AKey_Descr_App_Path
    DESCR_TYPE_HELP = 4,               // AKey_Descr_Help
    DESCR_TYPE_STARTUP = 5,            // AKey_Descr_Startup
    DESCR_TYPE_SHARED_DLL = 6,         // AKey_Descr_Shared_DLL
    DESCR_TYPE_FILE = 7,               // AKey_Descr_File
    DESCR_TYPE_EXTENSION = 8,          // AKey_Descr_Extension
    DESCR_TYPE_APLICATION_EVENTS = 9,  // AKey_Descr_Aplication_Events
    DESCR_TYPE_UNINSTALL = 10,         // AKey_Uninstall_Entries
    DESCR_TYPE_INVALID_INTERFACE = 11, // AKey_Invalid_Interface
    DESCR_TYPE_INVALID_TYPELIB = 12,   // AKey_Invalid_Typelib
    DESCR_TYPE_MRU_LIST = 13,          // AKey_Mru_List
    DESCR_TYPE_IE_URL_HISTORY = 14,    // AKey_Ie_Url_History
    DESCR_TYPE_WIN_SERVICES = 15,      // AKey_Win_Services
    DESCR_TYPE_START_MENU = 16,        // AKey_Start_Menu
    DESCR_TYPE_EXTENSION_EXPLORER = 17,// AExtensionExplorer
    DESCR_TYPE_COUNT = 18
};

// Category text ids (UI texts), one per class.
enum AKey_Descr_Text_Id {
    DESCR_TEXT_COMMON = 0,
    DESCR_TEXT_CLSID = 319,
    DESCR_TEXT_FONT = 321,
    DESCR_TEXT_APP_PATH = 323,
    DESCR_TEXT_HELP = 325,
    DESCR_TEXT_STARTUP = 327,          // shared with AKey_Descr_File
    DESCR_TEXT_SHARED_DLL = 331,
    DESCR_TEXT_EXTENSION = 333,
    DESCR_TEXT_APLICATION_EVENTS = 336,
    DESCR_TEXT_UNINSTALL = 972,
    DESCR_TEXT_INVALID_INTERFACE = 973,
    DESCR_TEXT_MRU_LIST = 975,
    DESCR_TEXT_WIN_SERVICES = 977,
    DESCR_TEXT_INVALID_TYPELIB = 979,
    DESCR_TEXT_IE_URL_HISTORY = 982,
    DESCR_TEXT_START_MENU = 1130,
    DESCR_TEXT_EXTENSION_EXPLORER = 1762
};

class AKey_Descr {
public:
    int Descr_Type;     // fixed per class
    HKEY hive;          // root key of the entry
    AString key_path;   // below the hive, no leading backslash
    AString name;       // value name, or the key's own last path element
    AString value_data; // the value's text as read, or what the check stored
    int value_type;     // REG_SZ, REG_EXPAND_SZ, ...; 0 for records built from a key
    int list_number;    // number in the Ignored or CantDelete list; 0 from a scan
    int text_id;        // UI text id of the record's category

    virtual ~AKey_Descr();
    // true when the entry is valid (no problem)
    virtual bool Check() = 0;
    // a new record of the same class that the caller owns
    virtual AKey_Descr *Clone() = 0;
    // The one rule of every record: true when what had to go is gone (already gone
    // counts), false only when something that had to go is still there.
    virtual bool Fix() = 0;
    virtual int Get_Text_Id();
    virtual int Get_Descr_Type();

    // At repair time, before anything is saved or removed: whether the entry is still the
    // problem that was found. It is read again and judged by a fresh record of the same class;
    // a value or key that has gone, data that changed, and an entry that is valid now are no
    // longer a problem. A record that answers true may be narrowed to what is still wrong and
    // unchanged, which is all its Fix then removes. A class that cannot tell answers false:
    // nothing is removed on a guess.
    virtual bool Still_A_Problem() { return false; }

    // The text that a CantDelete entry of type code 9 stores as "Value_Name":
    // AKey_Descr_Aplication_Events answers its "value name to read"; every other class
    // answers null (nothing to store).
    virtual const AString *Get_Stored_Value_Name() const { return nullptr; }

    // The record factory of the ignore and CantDelete lists: a new record of the class of
    // the type code, built with the from-parts constructor; null for a code outside 0 to
    // 17 or when no memory can be had. Defined in AKey_Descr_Create.cpp.
    static AKey_Descr *Create(int type, HKEY hive, const AString &key_path, const wchar_t *name,
                              const AString &value_data, int value_type, int list_number);

    // "HKEY_LOCAL_MACHINE\" (or the other four hive prefixes) and the key path; the key
    // path alone under any other hive. The name is not part of it.
    AString Get_Full_Path() const;

    // Whether the record's key opens with KEY_ALL_ACCESS; a failure writes the log entry
    // "Can't access key" / "0x<hive>\<key path>".
    bool Can_Open() const;
    // The same test, keeping the key open for the check's own reads: the key, or null after
    // the same log entry.
    Registry_Key Open_Full_Access() const;

    // True when a file or folder that the command line names exists, or when
    // the text is one the routine does not judge; false when every candidate is missing.
    // Uses no field of the record; raises nothing.
    // A rundll32 line is judged by the DLL it names. An entry of the 32-bit registry view
    // is also tested as a 32-bit program sees it (Program Files (x86), SysWOW64). A
    // relative path is never looked for in the current folder.
    bool Command_File_Exists(AString text);
    // Whether the record's key lies in the 32-bit view (a Wow6432Node key).
    bool Is_32_Bit_View() const;

    // The two forms of Delete_Registry_Value on the record's own hive and key path.
    bool Delete_Value_Lenient(const wchar_t *value_name) const;
    bool Delete_Value_Strict(const wchar_t *value_name) const;

    // The hive as the 32-bit number that the lists store and the logs print
    // (HKEY_LOCAL_MACHINE gives 0x80000002), and back (sign-extended on 64-bit).
    static DWORD Hive_To_Number(HKEY hive);
    static HKEY Hive_From_Number(DWORD number);
    // "HKEY_CLASSES_ROOT" ... "HKEY_CURRENT_CONFIG"; empty for any other hive
    static const wchar_t *Hive_Name(HKEY hive);

private:
    // the log entry of a key that does not open with full access
    void Log_No_Access() const;

protected:
    // The value read again as a scan's enumeration reads it: true when it is there with the
    // same text and type as the record holds.
    bool Value_Unchanged(const wchar_t *value_name) const;
    // ... and only whether it is there with the same type (its data is not what was judged).
    bool Value_Present(const wchar_t *value_name) const;

    // from an enumerated record: copies hive, key path, name, value data, value type and
    // list number; the class gives its own type code and text id
    AKey_Descr(int descr_type, int text_id, const AKey_Descr &enumerated);
    // from parts
    AKey_Descr(int descr_type, int text_id, HKEY hive, const AString &key_path, const wchar_t *name,
               const AString &value_data, int value_type, int list_number);
    // member-wise copy, for Clone
    AKey_Descr(const AKey_Descr &other) = default;
    AKey_Descr &operator=(const AKey_Descr &other) = default;
};

// Reads one value of a sub key as text (up to the first NUL or the end of the data,
// whatever its type) and its type. False when the key cannot be opened, the value cannot
// be read into 16,384 bytes, or the key's largest value exceeds 16,384 bytes.
bool Query_Value_Text(HKEY key, const AString &sub_key, const wchar_t *value_name, AString &text, DWORD &type);
// The same on a key that is open already (with the right to query its values).
bool Query_Open_Value_Text(HKEY opened, const wchar_t *value_name, AString &text, DWORD &type);

// Deletes a key of one of the predefined hives with all its subkeys. True when the key is
// gone afterwards (a missing key included). Any other hive, and a path that names the hive
// itself (null, empty or only backslashes), are refused (false) and nothing is deleted.
bool Delete_Key_Tree(HKEY hive, const wchar_t *sub_key);

// Delete_Registry_Value, lenient form: true when the key is gone already, or the value was
// deleted (or was not there) and can no longer be read. value_name null or "" = default value.
bool Delete_Registry_Value(HKEY hive, const AString &key_path, const wchar_t *value_name);
// Delete_Registry_Value, strict form: true only when the key opened, the deletion succeeded
// and the value then reads as missing.
bool Delete_Registry_Value_Strict(HKEY hive, const AString &key_path, const wchar_t *value_name);

// The command line with %ProgramFiles%, %CommonProgramFiles% and System32 (expanded)
// as a 32-bit program sees them: Program Files (x86), Common Files (x86), SysWOW64.
AString Command_Line_For_32_Bit_View(const AString &text);

// True when the text looks like a reference to a file: a path with a drive
// letter and a slash or backslash, or a "rundll32.exe" or "explorer.exe" command.
bool Is_File_Reference(const AString &text);

// The environment expansion of a text, however long the result; false when it fails, and
// for a text longer than the system expands (32,767 characters).
bool Expand_Environment_Text(const wchar_t *text, AString &expanded);
