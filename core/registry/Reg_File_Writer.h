#pragma once
// The writer of registry export files ("Windows Registry Editor Version 5.00", UTF-16LE with
// its byte-order mark, the editor's escaping and byte-list wrapping), for the automatic backup
// and every hive backup alike. Keys are opened as themselves: a link is written as nothing and
// never followed, but for the system's own links (the user's classes, the current control
// set), whose targets are written under their names. The walk keeps its own stack, and any
// failed read or write fails the file (a hive backup may keep the keys whose access list
// refuses them as their names alone).

#include <windows.h>
#include <atomic>
#include <functional>
#include <string>
#include <vector>
#include "Registry_Key.h"

class Reg_File_Writer {
public:
    // called now and then while a tree is written: keys begun, values written so far
    using Notice = std::function<void(int keys, int values)>;

    Reg_File_Writer();
    ~Reg_File_Writer();
    Reg_File_Writer(const Reg_File_Writer &) = delete;
    Reg_File_Writer &operator=(const Reg_File_Writer &) = delete;

    // A new file at path (an old one of the name is replaced; a link there, or on the way, is
    // never followed) with the mark and the header. Throws AException 12 (cannot create) or
    // 13 (mark or header not written), with the path as text.
    void Create(const wchar_t *path);
    // Puts what is left and the file on the disk and closes it. False when any write failed
    // since Create, or the flush or the close did.
    bool Close();
    bool Is_Open() const { return file != nullptr; }
    // A write into the current (or last) file failed.
    bool Write_Failed() const { return failed; }
    // The system's error of the first write that failed (0 when none did).
    DWORD Write_Error() const { return write_error; }

    // Writes root\path with all its values and subkeys, depth first in the registry's order.
    // An empty path is the root itself (a whole hive); open_key, when given, is root\path as
    // the caller opened it. True when the whole tree went into the file; false when a value
    // could not be read, a subkey that exists could not be opened (nor, unless
    // Keep_Closed_Keys, one whose access list refuses it), a key's name holds a line break
    // (the file cannot name it; that key is left out), the path holds a NUL, or a write
    // failed. A missing key, or one that is a link or lies behind one, writes nothing and is
    // whole; a link the system keeps (Registry_Without_Links::Is_System_Link_Path) is written
    // as what it leads to, when that is where the system points it. Names are taken by their
    // counts, a NUL in one included. Throws AException 22 (run flag cleared; the file is
    // closed) and 5 (subkey enumeration failed).
    bool Write_Tree(HKEY root, const std::wstring &path, HKEY open_key, std::atomic<bool> *run,
                    const Notice &notice = Notice());

    // A key the access list refuses (ERROR_ACCESS_DENIED when it is opened or asked) is then
    // written as its header alone, logged and counted, and the tree stays whole: a whole
    // hive's backup, never one a repair relies on.
    void Keep_Closed_Keys(bool keep) { keep_closed_keys = keep; }
    // the keys written as their names alone, their access lists refusing them, by full name
    const std::vector<std::wstring> &Closed_Keys() const { return closed_keys; }

    int Keys_Begun() const { return keys_begun; }
    int Values_Written() const { return values_written; }
    // links met below or at the trees written, each left out of the file
    int Links_Left_Out() const { return links_left_out; }

    static const wchar_t *Header_Text() { return L"Windows Registry Editor Version 5.00\r\n"; }
    // The text after "=" of one value line, with the byte-list wrapping that starts at
    // column start_column.
    static std::wstring Format_Value(DWORD type, const BYTE *data, DWORD size, size_t start_column);
    // The whole line of one value: name part, data part, CR LF (empty name: "@=").
    static std::wstring Format_Value_Line(const wchar_t *name, size_t name_length, DWORD type, const BYTE *data,
                                          DWORD size);
    static std::wstring Escape_Text(const wchar_t *text, size_t length);

private:
    struct Level;
    // the header and values of one open key into the file; false when not all were read
    bool Write_Section(HKEY root, HKEY key, DWORD &subkeys, bool &is_link);
    // the run flag cleared: the file closed and AException 22
    void Stop_If_Asked(std::atomic<bool> *run);
    // the header line of the key being written, with the line break before it
    std::wstring Header(HKEY root) const;
    bool Put(const std::wstring &text);
    bool Put_Bytes(const void *bytes, size_t count);
    bool Drain();
    void Fail(DWORD error);
    void Log_Link(HKEY root);
    void Log_Unread(HKEY root, const wchar_t *what, LONG error);
    // the key being written as the log names it
    std::wstring Key_Name(HKEY root) const;
    // error refused the key being written for its access list, and such keys are kept:
    // its header written and counted (true)
    bool Closed_Key(HKEY root, LONG error);
    // the subkey being written, of its counted name below parent, as itself or (follow) as
    // the system's link leads; false when it is gone or did not open (told, and its header
    // written; complete cleared unless its access list keeps it)
    bool Open_Subkey(HKEY root, HKEY parent, const wchar_t *name, DWORD length, bool follow, Registry_Key &key,
                     bool &complete);

    HANDLE file;
    bool failed;
    DWORD write_error;
    bool keep_closed_keys;
    std::vector<char> pending; // written to the file in large pieces
    std::wstring path;         // the key being written, below its root
    std::vector<wchar_t> name_buffer;
    std::vector<BYTE> data_buffer;
    int keys_begun;
    int values_written;
    int links_left_out;
    std::vector<std::wstring> closed_keys;
    int keys_at_last_notice;
    int values_at_last_notice;
};
