#pragma once
// The registry accessor: value readers and writers, the enumerations into raw records, the
// export file of the automatic backup and the hive files of a full backup (both written by
// Reg_File_Writer), and the import of a backup's files (Reg_File_Importer).

#include <windows.h>
#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <vector>
#include "AList.h"
#include "AString.h"
#include "ACall_Back.h"
#include "Hive_Table.h"
#include "Product_Settings.h"
#include "Reg_File_Writer.h"

class AKey_Descr_Common;
class Reg_File_Importer;

// WM_ENGINE_ANIMATION_STATE (1032): wparam the hive bit (16 for the automatic backup),
// lparam one of these.
const UINT WM_ENGINE_ANIMATION_STATE_MESSAGE = 1032;
enum ARegistry_Hive_State {
    HIVE_STATE_RESET = 0,
    HIVE_STATE_WORKING = 1,
    HIVE_STATE_DONE = 2,
    HIVE_STATE_FAILED = 3 // its file was not written whole, or could not be read or imported
};

// Why a hive was not exported (ARegistry::Export_Failure). The backup job's log writes them
// as a digit a hive, so the numbers stay as they are.
enum ARegistry_Hive_Failure {
    HIVE_FAILURE_NONE = 0,
    HIVE_FAILURE_NO_FILE = 2,   // the file could not be created, or an old one not cleared
    HIVE_FAILURE_DISK_FULL = 4, // a write into the file failed for want of room
    HIVE_FAILURE_NOT_WRITTEN = 5, // a write into the file, or its flush to the disk, failed
    HIVE_FAILURE_UNREADABLE = 6 // a key or value of the hive could not be read
};

class ARegistry {
public:
    explicit ARegistry(ACall_Back *owner = nullptr);
    ~ARegistry();
    ARegistry(const ARegistry &) = delete;
    ARegistry &operator=(const ARegistry &) = delete;

    // Readers and writers (stack instances use only these).
    bool Get_Value(HKEY root, const wchar_t *subkey, const wchar_t *value_name, AString &text, DWORD &type);
    bool Get_Dword(HKEY root, const wchar_t *subkey, const wchar_t *value_name, DWORD &value);
    bool Set_Dword(const wchar_t *subkey, const wchar_t *value_name, DWORD value, HKEY root);
    int Get_Subkey_Count(HKEY key);

    // Enumerations into raw records (AKey_Descr_Common, type code 0) that the caller owns;
    // false when the key does not open, or for subkeys when it cannot tell how many it has.
    bool Enum_Subkeys(HKEY root, const wchar_t *key_path, AList<AKey_Descr_Common *> &list);
    bool Enum_Values(HKEY root, const wchar_t *key_path, AList<AKey_Descr_Common *> &list);

    // The export file (Reg_File_Writer). Create_Reg_File throws AException 12 (cannot create)
    // or 13 (mark or header not written), with the path as text.
    void Create_Reg_File(const wchar_t *path);
    // False when a write into the file failed since it was created, or the flush or close did.
    bool Close_Reg_File();
    bool Is_File_Open() const { return writer.Is_Open(); }
    // True when a write into the current (or last) export file failed.
    bool File_Write_Failed() const { return writer.Write_Failed(); }
    // The system's error of the export file's last failed create, write or close (0: none).
    DWORD File_Error_Code() const { return writer.Write_Error(); }

    // Writes a key with all its values and subkeys to the open export file, every key opened
    // as itself (a link is left out, never followed). True when the whole tree went into the
    // file: false when a value could not be read, a subkey that exists could not be opened, a
    // key's name holds a line break (the file cannot name it; that key is left out), or a
    // write failed (the clean must then repair nothing under it). Throws AException 22 (run
    // flag cleared; the file is closed) and 5 (subkey enumeration failed).
    bool Write_Key(HKEY root, const wchar_t *key_path, const wchar_t *subkey_name, HKEY open_key,
                   std::atomic<bool> *run);

    // Hive files: written by Reg_File_Writer, imported by Reg_File_Importer, each hive's
    // picture told to the owner (Hive_State) as it goes. Each returns
    // the bits of the selected hives that failed (0 when everything selected was done). An exported hive counts only when every key and value
    // of it went into its file and the file is on the disk; a key whose access list refuses
    // it is there as its name alone (Export_Closed_Keys).
    int Export_Hives(int hive_bits, const wchar_t *folder, std::atomic<bool> *run);
    // Why the hive of the bit failed in the last Export_Hives (HIVE_FAILURE_NONE if it did not).
    int Export_Failure(int hive_bit) const;
    // The keys of the last Export_Hives' files written as their names alone, their access
    // lists refusing them to the program, each key once: the user's own key met again below
    // HKEY_USERS is the same key.
    int Export_Closed_Keys() const { return static_cast<int>(export_closed_keys.size()); }
    // a closed key's full name as one key has it whatever root it was reached through (the
    // user's key below HKEY_USERS, of the SID user_sid, as HKEY_CURRENT_USER), upper-cased
    static std::wstring Same_Key_Name(const std::wstring &name, const std::wstring &user_sid);
    // Reads the file of one hive bit of a restore whole, through the handle its check holds;
    // false when it is not there or not the file the backup wrote.
    using Backup_Reader = std::function<bool(int hive_bit, std::vector<char> &bytes)>;
    // Imports the files of the selected hives (HIVE_BIT_AUTOMATIC included) through the
    // importer, in the hives' order, each hive's file into its own hive alone; a stop is seen
    // inside a file too, which then counts as failed. The importer counts what it left out,
    // and is flushed by the caller. partial, when given, gets the bits of the files of which something was
    // left out; those count as done, not as failed.
    int Import_Backup(int hive_bits, const Backup_Reader &read, std::atomic<bool> *run, Reg_File_Importer &importer,
                      int *partial = nullptr);

    // Set once a write into an export file failed; never cleared.
    bool Had_Write_Error() const { return error_flag; }
    int Keys_Begun() const { return writer.Keys_Begun(); }
    int Values_Written() const { return writer.Values_Written(); }

    // "C:\windows\regedit.exe" (the Windows folder's registry editor)
    static std::wstring Registry_Editor_Path();

private:
    // one value of an open key into the data buffer or the large-data buffer
    LONG Read_Indexed_Value(HKEY key, DWORD index, DWORD &name_length, DWORD &type, BYTE *&data, DWORD &size);
    void Free_Large_Data();
    int Run_Hives(int hive_bits, const wchar_t *folder, std::atomic<bool> *run);

    // one hive's file (root\below, below "" for the whole root) written whole and put on
    // the disk: HIVE_FAILURE_NONE, or why not; a file that is not whole is removed. closed
    // gets the keys written as their names alone.
    static int Export_Hive(const std::wstring &path, HKEY root, const wchar_t *below, std::atomic<bool> *run,
                           std::vector<std::wstring> &closed);

    bool error_flag;
    int export_failures[Hive_Table::Hive_Count] = {};
    std::set<std::wstring> export_closed_keys; // by Same_Key_Name
    Reg_File_Writer writer; // the export file of Create_Reg_File and Write_Key
    ACall_Back *owner;
    DWORD value_name_length;
    BYTE *large_data_buffer; // a value too big for the data buffer, freed after that value
    wchar_t value_name_buffer[16384];
    alignas(8) BYTE data_buffer[32767 + 1];
    float progress;
};

// Free functions on an already open key.
// Only a REG_DWORD of 4 bytes reads; a value of another type or size is false, as a missing
// one, and is logged once per value name.
bool ReadDwordValue(HKEY key, const wchar_t *value_name, DWORD &value);
// A DWORD of the open product key as Product_Settings reads it; one of another type or size
// is logged as ReadDwordValue logs it.
bool Read_Setting(HKEY product, Product_Settings::Setting setting, DWORD &value);
bool WriteDwordValue(HKEY key, const wchar_t *value_name, DWORD value);
// Text values as the engine writes them: REG_SZ without a terminating NUL (data size =
// 2 x length). The reader takes the text up to the first NUL or the end of the data,
// whatever the type, and fails for a value that is missing.
bool WriteTextValue(HKEY key, const wchar_t *value_name, const AString &text);
bool ReadTextValue(HKEY key, const wchar_t *value_name, AString &text, DWORD *type = nullptr);
// REG_SZ with its terminating NUL, for values that other programs read (Run entries)
bool WriteStringValue(HKEY key, const wchar_t *value_name, const wchar_t *text);

// Free bytes of the volume of path; 4,294,967,295 on failure.
unsigned long long GetFreeDiskSpace(const char *path);
// The registry's bytes in use and its quota through the performance counter
// "\System\% Registry Quota In Use", named in English so that it is found on every
// Windows language (outputs unchanged when the counter cannot be read; either may be
// null); 0, or the error of opening the performance query.
long GetRegistrySize(const wchar_t *machine, DWORD *in_use, DWORD *quota);
// The raw first and second values of one counter given by its English object and counter
// names; 0 or the failing step's error, the outputs then unchanged.
long Read_Raw_Counter(const wchar_t *machine, const wchar_t *object, const wchar_t *counter_name, DWORD *first,
                      DWORD *second);

// The scan-history counts of one history entry: 16 triples (count, _c, _i) and the three
// totals, read from HKCU\SOFTWARE\Quillmark\Quillmark Hivekeeper\history\<entry>.
class AHistory_Counts {
public:
    static const int CATEGORY_COUNT = 16;
    static const int NUMBER_COUNT = 51;
    // the 48 numbers in triple order
    explicit AHistory_Counts(const int numbers[48]);
    // reads the entry's DWORD values; a missing value reads as 0
    static AHistory_Counts *Read(const wchar_t *entry);
    // the three value names of a category: base, base "_c" ("Ie_Url_Historyt_c" for
    // the IE URL history), base "_i"
    static std::wstring Value_Name(int category, int member);

    int numbers[NUMBER_COUNT];
    int Total(int member) const { return numbers[48 + member]; }
};

// HKEY_CURRENT_USER\SOFTWARE\Quillmark\Quillmark Hivekeeper
extern const wchar_t *const PRODUCT_KEY_PATH;
