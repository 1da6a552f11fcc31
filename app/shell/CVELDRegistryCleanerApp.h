#pragma once
// The application: one global object, built before the entry point, that owns the
// language manager and the engine. Its InitInstance checks the rights, keeps the program
// to one running copy, handles the command line and runs the main window modally; it
// always answers false, so the program ends when the main window closes.

#include "AsCore.h"
#include "AsLanguage_Manager.h"
#include "CWinApp.h"
#include "Start_Command.h"

#include <string>

class CVELDRegistryCleanerApp : public CWinApp {
public:
    CVELDRegistryCleanerApp();
    ~CVELDRegistryCleanerApp() override;

    BOOL InitInstance() override;

    static bool Is_User_Admin();
    // Libraries load from the system folder and the program's folder only.
    static void Restrict_Library_Search();
    // The program's current folder becomes the system folder: the one it was started in is the
    // starter's choice, and every program it starts would search it for a library. A relative
    // "-export" name is made full against the starter's folder first.
    static void Leave_Starters_Folder(Start_Command &command);
    // The bug report for an exception that left the main window; "Close program" ends
    // the process at once.
    void Report_Fatal_Exception(const std::wstring &text);
    // Runs one start; the exit code of the process.
    int Run_Start(const Start_Command &command);

    AsLanguage_Manager &Get_Language() { return language; }
    AsCore &Get_Engine() { return engine; }

    // The start-up's error texts in the user's language (%s: the name given), and the
    // caption of its own windows
    enum {
        Text_Caption = 100,
        Text_Running_Copy_Stays = 1764,
        Text_Scan_Not_Started = 1765,
        Text_Export_Failed = 1766,
        Text_Waiting_For_Restore = 2150,
        Text_Copy_Finishes_Restore = 2151
    };
    static std::wstring Start_Error_Text(const AsLanguage_Manager &language, int id,
                                         const std::wstring &name = std::wstring());

    // the exit code of a start that ended by an exception or failure
    static const int Exit_Failure = 1;

protected:
    // A copy already runs (or the mutex cannot be made): true when this start ends here.
    virtual bool Meet_Running_Copy(const Start_Command &command);
    virtual int Run_Main_Dialog(const Start_Command &command);
    int Run_Export(const std::wstring &file);
    int Run_Detect();
    int Run_Update(const Start_Command &command);
    // a box stands over the window over when it is one, else over the main window or the screen
    void Tell_Error(const wchar_t *text, HWND over = nullptr);

private:
    // destroyed last: the engine and the language manager may still log on their way out
    struct Log_Closer {
        ~Log_Closer();
    } log_closer;
    HANDLE instance_mutex;
    AsLanguage_Manager language;
    AsCore engine;
};

// the text of the exception being handled, for the bug report
std::wstring Describe_Current_Exception();
