#pragma once
// The product key's values, each with its type, its default and the rule it is read by, the
// names of its subkeys, and the trusted settings of the machine's product key. Every key is
// opened as itself: a link in its place or on its way reads and writes nothing.

#include <windows.h>
#include <string>
#include "ProgramIdentity.h"
#include "Registry_Key.h"

namespace Product_Settings {
// HKEY_CURRENT_USER's product key, and HKEY_LOCAL_MACHINE's (64-bit view) for the machine's
constexpr const wchar_t *Key = ProgramIdentity::Product_Key;

// The subkeys, each holding records that their owners read and write.
constexpr const wchar_t *Backups = L"Backups";
constexpr const wchar_t *Cant_Delete = L"CantDelete";
constexpr const wchar_t *Ignored = L"Ignored";
constexpr const wchar_t *Schedule = L"Schedule";
constexpr const wchar_t *History = L"history";
constexpr const wchar_t *Earlier_Backups = L"Earlier Backups";
// under the machine's product key
constexpr const wchar_t *Backup_Digests = L"Backup Digests";
// under the machine's product key: the digest of each file cleaner list the program saved
constexpr const wchar_t *List_Digests = L"List Digests";

// The product key followed by "\" and the subkey.
std::wstring Subkey_Path(const wchar_t *subkey);

// What a stored value must be to be read; anything else (a missing value too) reads as the
// value's default.
enum class Rule {
    Dword,          // REG_DWORD of exactly 4 bytes
    Dword_Or_Digit, // as Dword, or a REG_SZ of one digit read as its character ("3" is 0x33)
    Text,           // REG_SZ whose text before its first zero is at most `limit` characters
    Any_Text,       // a value of any type taken as text up to its first zero, at most `limit` bytes
    Deleted,        // left by earlier versions: only ever deleted
};

struct Value {
    const wchar_t *name;
    Rule rule;
    DWORD dword_default;
    const wchar_t *text_default;
    DWORD limit;
};

// No text the installer carries comes near this; a value past it is refused, not cut.
constexpr DWORD Carry_Limit_Bytes = 1024 * 1024;

enum Setting {
    Hwnd,               // the running copy's main window, its low 32 bits
    Silent,             // the window handle of the copy a scheduled start closed, while its scan runs
    Language,           // 1 English, 2 French, 3 German, 4 Italian (or their digit characters)
    Last_Scan,          // problems found by the last registry run, or 1 after a file scan
    Problems_Found,     // problems found by the engine's last completed scan
    Close_Mode,         // the close button hides the window to the tray when not 0
    Minimize_Mode,      // the minimise button hides the window to the tray when not 0
    Tray,               // the tray icon stays when the window comes back, unless 0
    Baloon,             // named by the product; nothing of the program reads or writes it
    Update_Auto_Check,  // 1 allows the automatic update check
    Update_Prompt_User, // the state of the hidden "prompt before downloading" box
    Autorun,            // the RunOnce entry is renewed at every start when not 0
    Support_Link,       // the support page's address, from the installer
    Join_Link,          // from the installer, carried over a reinstall
    Thankyou_Link,      // from the installer
    Country_Iso2,       // from the installer's country lookup
    Wid,                // from the installer
    Uninstall_Link,     // from the installer
    Guid,               // the installation's identifier, sent with the uninstall report
    Installed,          // set to 0 by the installer
    Install_Folder,     // where an update package installs
    Restore_Under_Way,  // "restore of <entry>, hives <mask>, record <digest record>" while a restore
                        // imports, kept in the machine's product key (Open_Machine); an earlier
                        // version's in this key is never offered
    Main_Dlg_Mode,      // left by earlier versions
    Setting_Count
};

// One row for every value of the product key, in the order of Setting.
constexpr Value Table[Setting_Count] = {
    {L"hwnd", Rule::Dword, 0, nullptr, 0},
    {L"silent", Rule::Dword, 0, nullptr, 0},
    // a setup package's registry table stores it as text
    {L"Language", Rule::Dword_Or_Digit, 1, nullptr, 0},
    {L"LastScan", Rule::Dword, 0, nullptr, 0},
    {L"ProblemsFound", Rule::Dword, 0, nullptr, 0},
    {L"closeMode", Rule::Dword, 0, nullptr, 0},
    {L"minimzeMode", Rule::Dword, 0, nullptr, 0},
    {L"Tray", Rule::Dword, 1, nullptr, 0},
    {L"Baloon", Rule::Dword, 0, nullptr, 0},
    {L"update_auto_check", Rule::Dword, 0, nullptr, 0},
    {L"update_promt_user", Rule::Dword, 0, nullptr, 0},
    {L"autorun", Rule::Dword, 0, nullptr, 0},
    // a longer address is no address of ours: the default support page is opened instead
    {L"SUPPORT_LINK", Rule::Text, 0, L"", 2048},
    {L"JOIN_LINK", Rule::Any_Text, 0, L"", Carry_Limit_Bytes},
    {L"THANKYOU_LINK", Rule::Any_Text, 0, L"", Carry_Limit_Bytes},
    {L"COUNTRY_ISO2", Rule::Any_Text, 0, L"", Carry_Limit_Bytes},
    {L"WID", Rule::Any_Text, 0, L"", Carry_Limit_Bytes},
    {L"UNINSTALL_LINK", Rule::Any_Text, 0, L"", Carry_Limit_Bytes},
    {L"GUID", Rule::Any_Text, 0, L"", Carry_Limit_Bytes},
    {L"installed", Rule::Dword, 0, nullptr, 0},
    {L"installfolder", Rule::Text, 0, L"", 32767},
    {L"Restore Under Way", Rule::Any_Text, 0, L"", Carry_Limit_Bytes},
    {L"MainDlgMode", Rule::Deleted, 0, nullptr, 0},
};

constexpr const Value &Of(Setting setting) { return Table[setting]; }

// Whether a missing product key is made by a write, or the write is left undone.
enum class Missing_Key { Leave, Make };

// The product key as itself, for reading or writing several values with one open. The
// system's error, or Registry_Without_Links::LINK_MET, when it cannot be opened (or made).
LONG Open(REGSAM access, Missing_Key missing, Registry_Key &key);
// The machine's product key (HKEY_LOCAL_MACHINE, 64-bit view), as itself: where the records
// that steer the elevated program live, since only administrators write it.
LONG Open_Machine(REGSAM access, Missing_Key missing, Registry_Key &key);

// A REG_BINARY value of a subkey of the machine's product key, each level opened as itself:
// what the elevated program recorded where only administrators write (the digest of a file
// it saved). The write makes the subkey when missing and flushes it; the system's error, or
// Registry_Without_Links::LINK_MET. The read is true for exactly size bytes of REG_BINARY.
LONG Write_Machine_Binary(const wchar_t *subkey, const std::wstring &name, const void *bytes, DWORD size);
bool Read_Machine_Binary(const wchar_t *subkey, const std::wstring &name, void *bytes, DWORD size);
void Delete_Machine_Value(const wchar_t *subkey, const std::wstring &name);

// What stood in a value that did not read: present is false when there was none.
struct Found {
    bool present = false;
    DWORD type = REG_NONE;
    DWORD size = 0;
};

// The rules themselves, for a value of any key by its name: a REG_DWORD of exactly 4 bytes;
// a value of any type as text, whole, up to limit_bytes (the system's error when it cannot be
// read, ERROR_FILE_NOT_FOUND when it is not there).
bool Read_Dword_Value(HKEY key, const wchar_t *name, DWORD &value, Found *found = nullptr);
LONG Read_Any_Text(HKEY key, const wchar_t *name, DWORD limit_bytes, std::wstring &text);

// Whether the setting is read and written as a DWORD.
constexpr bool Is_Dword(Setting setting)
{
    return Of(setting).rule == Rule::Dword || Of(setting).rule == Rule::Dword_Or_Digit;
}

// On an open product key. A read that fails leaves the output as it was.
bool Read_Dword(HKEY key, Setting setting, DWORD &value, Found *found = nullptr);
bool Read_Text(HKEY key, Setting setting, std::wstring &text);
// A text value taken whole, whatever its type, as the installer carries it over a reinstall:
// up to Carry_Limit_Bytes, the text ending at its first zero. The system's error when it
// cannot be read (ERROR_FILE_NOT_FOUND when it is not there).
LONG Read_As_Stored(HKEY key, Setting setting, std::wstring &text);
LONG Write_Dword(HKEY key, Setting setting, DWORD value);
// REG_SZ of exactly `characters` characters: the caller counts the terminators it stores.
LONG Write_Text(HKEY key, Setting setting, const wchar_t *text, size_t characters);
LONG Delete_Value(HKEY key, Setting setting);

// Each opens the product key for the one value. A read of a missing key, or of a value that
// breaks its rule, gives the default.
bool Read_Dword(Setting setting, DWORD &value, Found *found = nullptr);
DWORD Dword(Setting setting);
std::wstring Text(Setting setting);
// The opening's error, or the write's.
LONG Write_Dword(Setting setting, DWORD value, Missing_Key missing);
// REG_SZ with its terminating zero.
LONG Write_Text(Setting setting, const std::wstring &text, Missing_Key missing);
LONG Delete_Value(Setting setting);

// The settings the elevated program and Setupmate trust (where reports go, what is
// downloaded, whose signature is accepted) come only from the machine's product key, which
// only administrators write; HKEY_CURRENT_USER is writable by every program of the user.
enum Machine_Setting {
    Update_Service,
    Update_Namespace,
    Update_Download_Host,
    Update_Publisher,
    Update_Publisher_Sha256,
    Bug_Tracking_Service,
    Statistics_Service,
    Statistics_Namespace,
    Country_Service,
    Machine_Setting_Count
};

// REG_SZ of at most 4096 characters; a missing, empty, longer or otherwise typed value reads
// as the default.
constexpr DWORD Machine_Text_Limit = 4096;
constexpr Value Machine_Table[Machine_Setting_Count] = {
    {L"update_service", Rule::Text, 0, L"https://update.quillmark.example/updateservice.asmx", Machine_Text_Limit},
    {L"update_namespace", Rule::Text, 0, L"http://update.quillmark.example/updateservice/", Machine_Text_Limit},
    {L"update_download_host", Rule::Text, 0, L"download.quillmark.example", Machine_Text_Limit},
    {L"update_publisher", Rule::Text, 0, L"Quillmark Software", Machine_Text_Limit},
    {L"update_publisher_sha256", Rule::Text, 0, L"", Machine_Text_Limit},
    {L"BugTrackingService", Rule::Text, 0, L"", Machine_Text_Limit},
    {L"StatisticsService", Rule::Text, 0, L"https://stats.quillmark.example", Machine_Text_Limit},
    {L"StatisticsNamespace", Rule::Text, 0, L"http://stats.quillmark.example/", Machine_Text_Limit},
    {L"CountryService", Rule::Text, 0, L"https://geo.quillmark.example", Machine_Text_Limit},
};

constexpr const Value &Of(Machine_Setting setting) { return Machine_Table[setting]; }

std::wstring Machine_Text(Machine_Setting setting);
}
