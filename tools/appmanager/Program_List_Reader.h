#pragma once
// The program-list reader of the application manager: reads the installed programs on a
// thread of its own and hands the rows to the page's window, which alone fills the report.

#include <windows.h>
#include <memory>
#include <string>
#include <vector>
#include "AUninstall_List.h"
#include "Worker_Thread.h"

// One row of the programs report: only uninstallable programs with a display name.
struct Program_Row {
    AUninstall_Entry *entry; // owned by the list
    std::wstring name;
    HICON icon; // owned by the entry
    bool update_or_system;
};
typedef std::vector<Program_Row> Program_Rows;

class Program_List_Reader {
public:
    // list: refreshed on the reader thread, so nothing else may use it while one runs
    Program_List_Reader(AUninstall_List &list, HWND page);
    ~Program_List_Reader() = default;

    // False when a reading still runs (it will deliver its rows). The reading frees the
    // list's entries: the page empties its report, whose rows point at them, first.
    bool Start();
    bool Is_Running() const { return thread.Is_Running(); }
    // The rows of a reading that is stopped are never posted.
    bool Stop_And_Wait(DWORD milliseconds);
    HANDLE Get_Handle() const { return thread.Get_Handle(); }

    // The rows that came with WM_APP_PROGRAMS_READ; the caller owns them.
    static std::unique_ptr<Program_Rows> Take(LPARAM lparam);
    // The rows of a list, in list order.
    static Program_Rows Rows_Of(const AUninstall_List &list);

private:
    void Read();

    AUninstall_List &list;
    HWND page;
    Worker_Thread thread;
};
