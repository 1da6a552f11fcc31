#pragma once
// The one diagnostic log, "program.log" beside the program file. Silent for the whole
// run when the sibling product's cleaner was running at start.

#include <windows.h>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>
#include "AString.h"

class CProgramLog {
public:
    // path null: "program.log" in the program file's folder; ansi_code_page 0: the
    // system's ANSI code page, in which the entries are written and read back
    explicit CProgramLog(const wchar_t *path = nullptr, UINT ansi_code_page = 0);
    ~CProgramLog();
    CProgramLog(const CProgramLog &) = delete;
    CProgramLog &operator=(const CProgramLog &) = delete;

    bool WriteEntry(const wchar_t *title, const wchar_t *text);
    bool WriteEntry_At(const wchar_t *title, const wchar_t *text, time_t when);
    bool WriteLine(const wchar_t *text);
    AString ReadAll();
    // Every line of the log as written, without its line end.
    std::vector<std::wstring> Read_Lines();
    // What an entry begins with, ahead of its time.
    static constexpr const char *Entry_Start = "****************************************************************";

    bool Is_Enabled() const { return enabled; }
    const AString &Get_Path() const { return path; }

    static const long long Max_Size = 0x500000;

    // The machine's description for a bug report; these use nothing of the log.
    AString GetOsDescription();
    AString GetProductVersion();
    AString GetLanguageText();
    AString GetModulePath();
    AString GetProcessorArchitecture();
    // Always true for this 64-bit program; a 32-bit build asks whether it runs under WOW64.
    bool Is_64_Bit_Windows();

private:
    void Write_Text(const wchar_t *text);
    std::string Read_Bytes();
    std::wstring Wide(const std::string &bytes) const;

    bool enabled;
    FILE *file;
    CRITICAL_SECTION lock;
    AString path;
    HANDLE sibling_mutex;
    bool silenced;
    UINT code_page;
};

CProgramLog *GetProgramLog();
void DestroyProgramLog();
