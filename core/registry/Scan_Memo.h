#pragma once
// What one scan has learnt of the file system, of its keys' access and of the folders a
// 32-bit program sees, kept on the thread that scans for as long as the scan runs: a Run
// key of thousands of entries that name the same missing folder, the same file or the same
// key costs one test of each instead of one per entry. Outside a scan (a repair's fresh
// look at a record, a single record's check) there is no memo and every test goes to the
// system.

#include <windows.h>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class Scan_Memo {
public:
    // Gives this thread a memo for the scope's life; an inner scope keeps the outer memo.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        Scan_Memo *own;
    };

    // the memo of the scan this thread runs, null outside a scan
    static Scan_Memo *Current();

    // What GetFileAttributesW answered for a path: its attributes, or
    // INVALID_FILE_ATTRIBUTES and the error.
    struct File_Answer {
        DWORD attributes;
        DWORD error;
    };
    // The answer for a full path as GetFullPathNameW gives it ("X:\..."), compared
    // exactly: kept for the path itself, or missing because a folder above it was
    // found not to be one. False when the system has to be asked.
    bool Find_File(const std::wstring &full_path, File_Answer &answer) const;
    // A path whose folder the system could not find makes every path below that folder
    // missing too. An answer of a failed test is not kept.
    void Keep_File(const std::wstring &full_path, const File_Answer &answer);

    // whether the key opened with full access, when it was tried in this scan
    bool Find_Key_Access(HKEY hive, const wchar_t *key_path, bool &opens) const;
    void Keep_Key_Access(HKEY hive, const wchar_t *key_path, bool opens);

    // The folders of the 32-bit view as this scan expanded them, each native folder followed
    // by the one a 32-bit program sees in its place; empty until they are kept.
    std::vector<std::wstring> &View_Folders() { return view_folders; }
    // The folders of the machine's PATH as this scan read them, and whether they were read.
    std::vector<std::wstring> &Path_Folders() { return path_folders; }
    bool &Path_Folders_Read() { return path_folders_read; }

private:
    Scan_Memo() = default;
    std::unordered_map<std::wstring, File_Answer> files;
    std::unordered_set<std::wstring> missing_folders;
    // the folders of a path looked up, one buffer for every look-up
    mutable std::wstring folder;
    std::unordered_map<std::wstring, bool> key_access;
    // the key kept last: the entries of one key come one after another
    bool has_last_key = false;
    HKEY last_hive = nullptr;
    std::wstring last_key_path;
    bool last_opens = false;
    std::vector<std::wstring> view_folders;
    std::vector<std::wstring> path_folders;
    bool path_folders_read = false;
};
