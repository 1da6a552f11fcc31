#pragma once
// What a bug report sends: the twelve values of AddNewBug_v3 in their order, gathered
// from the program log's system description, the description box and "crash.dmp".

#include <string>
#include <vector>

enum Bug_Report_Mode {
    BUG_MODE_EXCEPTION = 0,
    BUG_MODE_CRASH = 1
};

struct Bug_Report_Content {
    std::wstring title;
    std::wstring description;
    std::wstring product_version;
    std::wstring win_version;
    int registry_size = -1;
    std::wstring current_language;
    std::wstring cpu;
    int ram = 0;
    std::wstring install_path;
    int available_space = 0;
    std::wstring attach_name = L"crash.dmp";
    std::vector<unsigned char> data;

    // "Bug Report." and the mode's type text; the exception mode adds the debug data
    static std::wstring Make_Title(int mode, const std::wstring &debug_data);
    // the OS description and " 64 bit" or " 32 bit"
    static std::wstring Make_Win_Version(const std::wstring &os_description, bool is_64_bit);
    // Gathers everything. Only a crash report attaches the dump (in exception mode any
    // "crash.dmp" is an older crash's); dump_path empty: the program's own "crash.dmp".
    static Bug_Report_Content Gather(int mode, const std::wstring &debug_data, const std::wstring &description,
                                     const std::wstring &dump_path = std::wstring());
    // Every value as it will be sent, one per line under its element name, and whether a
    // file is attached, so that the user can see what "anonymous" means before sending.
    std::wstring Describe() const;
    // The program log as a report sends it: its last entries (Log_Entries at most), with the
    // names of the files and cookies a clean removed left out and only their count kept, and
    // the user's profile folder as "%USERPROFILE%". The log names every removed file, and
    // cookie names are the sites the user visited: the report is said to be anonymous.
    static const size_t Log_Entries = 50;
    static std::wstring Log_Excerpt(const std::vector<std::wstring> &lines, const std::wstring &profile_folder,
                                    size_t entries = Log_Entries);
    // The same of the program's own log and this user's profile.
    static std::wstring Program_Log_Excerpt();
    // "crash.dmp" in the program file's folder ("crash.dmp" alone when that is unknown)
    static std::wstring Dump_Path();
    // every byte of a file; empty when it cannot be read
    static std::vector<unsigned char> Read_File(const std::wstring &path);
};
