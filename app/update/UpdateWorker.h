#pragma once
// The work of "-update", apart from its dialog: download the package into a temporary
// file, verify it, run the package silently into the install folder over the installed copy,
// uninstall that copy only when the package installed and registered itself beside it, and
// start the new program. Runs on its own thread; the dialog sees it through
// UpdateWorkerUi and cancels it with Cancel().

#include <windows.h>
#include <atomic>
#include <string>
#include <vector>
#include "Install_Folder.h"
#include "Kernel_Handle.h"
#include "PackageVerifier.h"
#include "Protected_Folder.h"
#include "Private_Temp_Folder.h"
#include "UpdateCheck.h"
#include "UpdatePackage.h"
#include "ProgramVersion.h"
#include "Text_Ids.h"

class AsLanguage_Manager;

class UpdateWorkerUi {
public:
    virtual ~UpdateWorkerUi() = default;
    virtual void Set_Status(const wchar_t *text) = 0;
    virtual void Set_Progress_Range(unsigned long long total) = 0;
    // Only ever forward.
    virtual void Set_Progress(unsigned long long position) = 0;
    virtual void Start_Marquee() = 0;
    virtual void Finish_Progress() = 0;
    // A warning box without owner.
    virtual void Show_Warning(const std::wstring &text, const std::wstring &caption) = 0;
    virtual void Close_Dialog() = 0;
    virtual void Start_Program(const std::wstring &path) = 0;
};

enum Update_Result {
    UPDATE_DONE,
    UPDATE_CANCELLED,
    UPDATE_ADDRESS_REFUSED,
    UPDATE_CONNECTION_FAILED, // also an HTTP status other than 200
    UPDATE_TEMP_FILE_FAILED,
    UPDATE_SIGNATURE_FAILED,
    UPDATE_INSTALLER_NOT_STARTED,
    UPDATE_FOLDER_REFUSED,   // the install folder is not the program's own, safe one
    UPDATE_DOWNGRADE_REFUSED, // the package is older than the running program, or of no version
    UPDATE_INSTALLER_FAILED,  // the package ended with a code of failure; the installed copy stays
    UPDATE_PROGRAM_MISSING    // the package ended well, but the program is not in the install folder
};

// What an update holds to: the program's own rules unless a test gives stand-ins for what
// Wine cannot show (a TLS server, ACLs).
struct Update_Rules {
    // where a download may come from and be redirected to
    bool (*address_allowed)(const std::wstring &address, const std::wstring &download_host) =
        &Is_Allowed_Download_Address;
    // what the install folder is judged by
    Install_Folder::Reader read_folder = &Install_Folder::Read;
    // the running program's version: no package below it is installed
    PackedVersion own_version = Get_Own_Version();
    // what an uninstaller's file and folders are judged by before it runs elevated (null:
    // the system's access lists)
    Protected_Folder *access_lists = nullptr;
};

class UpdateWorker {
public:
    // Without a language manager the texts are the English ones.
    UpdateWorker(std::wstring address, std::wstring install_folder, std::wstring download_host,
                 PackageVerifier &verifier, UpdateWorkerUi &ui, Update_Rules rules = Update_Rules(),
                 const AsLanguage_Manager *language = nullptr);
    ~UpdateWorker();
    UpdateWorker(const UpdateWorker &) = delete;
    UpdateWorker &operator=(const UpdateWorker &) = delete;

    Update_Result Run();
    void Cancel() { cancelled.store(true); }
    bool Cancelled() const { return cancelled.load(); }
    // The temporary file of the download, once made, in a new folder of its own that only
    // administrators and SYSTEM can write; the folder goes when the installer has ended, at
    // the latest with the worker.
    const std::wstring &Package_Path() const { return package_path; }

    static constexpr DWORD Chunk_Bytes = 0x80000;

private:
    Update_Result Fail_Connection(const std::wstring &text);
    Update_Result Download();
    bool Make_Temp_File_Name();
    // the package and its folder, after a failed save or check
    void Discard_Package();
    Update_Result Refuse(Update_Result result, int why);
    // the UI text of the id in the user's language; With puts part in for its %s
    const wchar_t *Text(int id) const;
    std::wstring With(int id, const std::wstring &part) const;
    std::wstring Connection_Caption() const { return Text(Text_Id::Please_Verify_Your_Connection_To); }
    // the copies listed before the install that the package left registered beside its own
    void Uninstall_Replaced_Copies(const std::vector<Installed_Copy> &before);
    // the warning of the text id, the dialog closed
    Update_Result Say_Cancelled(int why);
    Update_Result Install(Package_Kind kind);

    std::wstring address;
    std::wstring install_folder;
    std::wstring download_host;
    PackageVerifier &verifier;
    UpdateWorkerUi &ui;
    Update_Rules rules;
    const AsLanguage_Manager *language;
    std::atomic<bool> cancelled{false};
    std::wstring package_folder;
    std::wstring package_path;
    // the verified package, open without write or delete sharing until its installer runs
    Kernel_Handle package;
};

// Runs program (a full path) with a command line and waits for it in steps of a second,
// ending it when the worker is cancelled; false when it could not start. It starts as
// Child_Start starts every program; with a temp folder, it gets that as its TEMP and TMP.
bool Run_And_Wait(const std::wstring &program, const std::wstring &command_line, const std::atomic<bool> *cancelled,
                  int thread_priority, DWORD *exit_code = nullptr, const std::wstring &temp_folder = std::wstring());

