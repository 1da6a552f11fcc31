#include "UpdateWorker.h"

#include <cwchar>
#include <vector>
#include "ARegistry.h"
#include "CProgramLog.h"
#include "Folder_Path.h"
#include "AString.h"
#include "AsLanguage_Manager.h"
#include "Child_Start.h"
#include "InternetExchange.h"
#include "Product_Settings.h"
#include "ServiceAddress.h"
#include "UpdateCheck.h"
#include "Uninstall_Command.h"
#include "Text_Ids.h"

UpdateWorker::UpdateWorker(std::wstring address, std::wstring install_folder, std::wstring download_host,
                           PackageVerifier &verifier, UpdateWorkerUi &ui, Update_Rules rules,
                           const AsLanguage_Manager *language)
    : address(std::move(address)), install_folder(std::move(install_folder)), download_host(std::move(download_host)),
      verifier(verifier), ui(ui), rules(rules), language(language)
{
}

const wchar_t *UpdateWorker::Text(int id) const
{
    return AsLanguage_Manager::Text_Of(language, id);
}

std::wstring UpdateWorker::With(int id, const std::wstring &part) const
{
    return AsLanguage_Manager::Filled(Text(id), {part});
}

UpdateWorker::~UpdateWorker()
{
    // closed before its folder is removed by its path
    package.Close();
    // what a cancelled or failed run left: nothing of it is used again
    Remove_Protected_Folder(package_folder);
}

Update_Result UpdateWorker::Refuse(Update_Result result, int why)
{
    ui.Show_Warning(With(1802, Text(why)), L"Quillmark Hivekeeper");
    ui.Close_Dialog();
    return result;
}

bool UpdateWorker::Make_Temp_File_Name()
{
    // the installer runs elevated and loads DLLs from its own folder: the user's TEMP, which
    // every unelevated program can write, would hand that folder to them
    std::wstring folder;
    if (!Make_Protected_Folder(folder))
        return false;
    wchar_t name[MAX_PATH + 1];
    if (folder.size() > MAX_PATH - 14 || GetTempFileNameW(folder.c_str(), L"WBTX", 0, name) == 0) {
        RemoveDirectoryW(folder.c_str());
        return false;
    }
    package_folder = folder;
    package_path = name;
    return true;
}

void UpdateWorker::Discard_Package()
{
    DeleteFileW(package_path.c_str());
    RemoveDirectoryW(package_folder.c_str());
}

Update_Result UpdateWorker::Fail_Connection(const std::wstring &text)
{
    ui.Show_Warning(text.substr(0, 260), Connection_Caption());
    ui.Close_Dialog();
    return UPDATE_CONNECTION_FAILED;
}

Update_Result UpdateWorker::Download()
{
    ServiceAddress parsed;
    ServiceAddress::Parse(address, parsed);
    InternetTimeouts timeouts;
    InternetExchange exchange(L"Quillmark Hivekeeper", timeouts);
    ui.Set_Status(Text(Text_Id::Connecting_To_The_Update_Server));
    if (!exchange.Send(parsed, L"GET", std::wstring(), std::string(),
                       INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE))
        return Fail_Connection(System_Error_Text(exchange.Last_Error()));
    // WinINet follows redirects on its own: where the answer came from must still be the
    // download host
    const std::wstring final_url = exchange.Final_Url();
    if (!rules.address_allowed(final_url, download_host)) {
        ui.Show_Warning(With(1804, final_url), Connection_Caption());
        ui.Close_Dialog();
        return UPDATE_ADDRESS_REFUSED;
    }
    // an error page is no package: it never reaches the signature check
    if (exchange.Status() != 200) {
        return Fail_Connection(With(1805, std::to_wstring(exchange.Status())));
    }
    unsigned long long length = 0;
    exchange.Content_Length(length);
    ui.Set_Progress_Range(length);
    ui.Set_Progress(0);

    if (!Make_Temp_File_Name()) {
        ui.Show_Warning(Text(Text_Id::The_Update_Could_Not_Be_1806), Connection_Caption());
        ui.Close_Dialog();
        return UPDATE_TEMP_FILE_FAILED;
    }
    Kernel_Handle file(
        CreateFileW(package_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        // nothing downloaded means nothing to install: the installed copy stays
        ui.Show_Warning(With(1807, System_Error_Text(GetLastError())), Connection_Caption());
        ui.Close_Dialog();
        return UPDATE_TEMP_FILE_FAILED;
    }
    ui.Set_Status(Text(Text_Id::Downloading_Updates_Please_Wait));
    std::vector<unsigned char> chunk(Chunk_Bytes);
    unsigned long long total = 0;
    Update_Result result = UPDATE_DONE;
    for (;;) {
        DWORD read = 0;
        if (!exchange.Read_Some(chunk.data(), Chunk_Bytes, read)) {
            file.Close();
            return Fail_Connection(System_Error_Text(exchange.Last_Error()));
        }
        if (read == 0)
            break;
        total += read;
        ui.Set_Progress(total);
        if (Cancelled()) {
            result = UPDATE_CANCELLED;
            break;
        }
        DWORD written = 0;
        if (!WriteFile(file.Get(), chunk.data(), read, &written, nullptr) || written != read) {
            DWORD error = GetLastError();
            file.Close();
            Discard_Package();
            ui.Show_Warning(With(1807, System_Error_Text(error)), Connection_Caption());
            ui.Close_Dialog();
            return UPDATE_TEMP_FILE_FAILED;
        }
    }
    file.Close();
    if (result == UPDATE_DONE && length != 0 && total != length)
        return Fail_Connection(Text(Text_Id::The_Download_Ended_Before_The));
    return result;
}

void UpdateWorker::Uninstall_Replaced_Copies(const std::vector<Installed_Copy> &before)
{
    const std::vector<Installed_Copy> after = Find_Installed_Copies();
    auto same_key = [](const Installed_Copy &a, const Installed_Copy &b) {
        return a.view == b.view && CompareStringOrdinal(a.key.c_str(), -1, b.key.c_str(), -1, TRUE) == CSTR_EQUAL;
    };
    auto listed = [&](const std::vector<Installed_Copy> &list, const Installed_Copy &copy) {
        for (const Installed_Copy &other : list)
            if (same_key(other, copy))
                return &other;
        return static_cast<const Installed_Copy *>(nullptr);
    };
    // a package that took the entry over, or removed it, has replaced the copy: its
    // uninstaller would now remove the new version
    bool registered_beside = false;
    for (const Installed_Copy &copy : after)
        registered_beside = registered_beside || !listed(before, copy);
    if (!registered_beside)
        return;
    for (const Installed_Copy &old : before) {
        const Installed_Copy *still = listed(after, old);
        std::wstring program, command, registered;
        if (!still || still->uninstall_string != old.uninstall_string ||
            !Silent_Uninstall_Command(old.uninstall_string, program, command, &registered))
            continue;
        // one in the folder the new copy went into lists the new copy's files as its own
        if (Folder_Path::Is_Inside(program, install_folder)) {
            GetProgramLog()->WriteEntry(L"Update", (L"The earlier copy's uninstaller lies in the install folder and "
                                                    L"is not run: " + program).c_str());
            continue;
        }
        // elevated only an uninstaller nobody but the administrators can replace, held
        // until it has ended; it may copy itself to TEMP: never the user's. What the entry
        // registered is judged; the switches added are this program's own (its package's
        // SHOWSURV among them, which Windows Installer's rule would refuse from an entry)
        std::wstring why;
        Protected_Folder &lists = rules.access_lists ? *rules.access_lists : Protected_Folder::System();
        Kernel_Handle held;
        std::vector<Kernel_Handle> held_files;
        if (!Uninstall_Command::Hold_Admin_Written(lists, program, registered, held, held_files, why)) {
            ui.Show_Warning(With(1924, why), L"Quillmark Hivekeeper");
            continue;
        }
        Run_And_Wait(program, command, nullptr, THREAD_PRIORITY_NORMAL, nullptr, package_folder);
        held.Close();
        held_files.clear();
    }
}

Update_Result UpdateWorker::Say_Cancelled(int why)
{
    ui.Show_Warning(Text(why), L"Quillmark Hivekeeper");
    ui.Close_Dialog();
    return UPDATE_CANCELLED;
}

Update_Result UpdateWorker::Install(Package_Kind kind)
{
    ui.Set_Status(Text(Text_Id::Applying_Updates_Please_Wait));
    if (kind == PACKAGE_NSIS) {
        Product_Settings::Write_Text(Product_Settings::Install_Folder, install_folder,
                                     Product_Settings::Missing_Key::Make);
    }
    // the installed copy stays until the new one is in: a failed or cancelled package
    // never leaves the user without a program
    const std::vector<Installed_Copy> before = Find_Installed_Copies();
    std::wstring command = Package_Command_Line(kind, package_path, install_folder);
    // what the installer unpacks goes beside its package, where only administrators write
    DWORD exit_code = ERROR_SUCCESS;
    bool started = !command.empty() &&
                   Run_And_Wait(Package_Program(kind, package_path), command, &cancelled, THREAD_PRIORITY_IDLE, &exit_code, package_folder);
    DWORD start_error = GetLastError();
    package.Close();
    // Windows Installer: done, a restart completes it (3010) or was started (1641)
    const bool installed = started && !Cancelled() &&
                           (exit_code == ERROR_SUCCESS || exit_code == ERROR_SUCCESS_REBOOT_REQUIRED ||
                            exit_code == ERROR_SUCCESS_REBOOT_INITIATED);
    if (installed)
        Uninstall_Replaced_Copies(before);
    // the installer has ended (or never began): its package and what it unpacked go
    if (Remove_Protected_Folder(package_folder))
        package_folder.clear();
    SetLastError(start_error);
    if (!started) {
        ui.Show_Warning(With(1811, System_Error_Text(GetLastError())), L"Quillmark Hivekeeper");
        return UPDATE_INSTALLER_NOT_STARTED;
    }
    if (Cancelled())
        return Say_Cancelled(1923);
    if (!installed) {
        ui.Show_Warning(With(1921, std::to_wstring(exit_code)), L"Quillmark Hivekeeper");
        ui.Close_Dialog();
        return UPDATE_INSTALLER_FAILED;
    }
    // what the package or an earlier copy's uninstaller did is seen only in the folder
    const std::wstring program = install_folder + L"\\Quillmark Hivekeeper.exe";
    const DWORD attributes = GetFileAttributesW(program.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ui.Show_Warning(With(1990, install_folder), L"Quillmark Hivekeeper");
        ui.Close_Dialog();
        return UPDATE_PROGRAM_MISSING;
    }
    ui.Finish_Progress();
    ui.Set_Status(Text(Text_Id::All_Operation_Completed));
    ui.Start_Program(program);
    ui.Close_Dialog();
    return UPDATE_DONE;
}

Update_Result UpdateWorker::Run()
{
    if (!rules.address_allowed(address, download_host)) {
        ui.Show_Warning(With(1813, address), Connection_Caption());
        ui.Close_Dialog();
        return UPDATE_ADDRESS_REFUSED;
    }
    // the folder comes from the command line, and the elevated installer writes there
    int why = 0;
    const std::wstring checked = Install_Folder::Check(install_folder, rules.read_folder(install_folder), why);
    if (checked.empty())
        return Refuse(UPDATE_FOLDER_REFUSED, why);
    install_folder = checked;
    Update_Result downloaded = Download();
    if (downloaded == UPDATE_CANCELLED)
        return Say_Cancelled(1922);
    if (downloaded != UPDATE_DONE)
        return downloaded;

    // from here to the installer's start nobody may change or replace the package
    package.Reset(CreateFileW(package_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    std::wstring failure;
    if (!package)
        failure = System_Error_Text(GetLastError());
    if (!package || !verifier.Verify(package.Get(), package_path, failure)) {
        package.Close();
        Discard_Package();
        ui.Show_Warning(failure, Connection_Caption());
        ui.Close_Dialog();
        return UPDATE_SIGNATURE_FAILED;
    }
    if (Cancelled())
        return Say_Cancelled(1922);
    Package_Kind kind = Detect_Package_Kind(package_path);
    // an older version, signed as it may be, would bring back what a newer one mended
    const PackedVersion version = Package_Version(kind, package_path);
    if (version == 0 || version < rules.own_version) {
        package.Close();
        Discard_Package();
        return Refuse(UPDATE_DOWNGRADE_REFUSED, version == 0 ? 1814 : 1815);
    }
    ui.Start_Marquee();
    if (Cancelled())
        return Say_Cancelled(1922);
    return Install(kind);
}

bool Run_And_Wait(const std::wstring &program, const std::wstring &command_line, const std::atomic<bool> *cancelled,
                  int thread_priority, DWORD *exit_code, const std::wstring &temp_folder)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (program.empty() || !Child_Start::Start(program, command_line, 0, temp_folder, startup, process))
        return false;
    Kernel_Handle child(process.hProcess), child_thread(process.hThread);
    SetThreadPriority(child_thread.Get(), thread_priority);
    while (WaitForSingleObject(child.Get(), 1000) == WAIT_TIMEOUT) {
        if (cancelled && cancelled->load()) {
            TerminateProcess(child.Get(), 0);
            WaitForSingleObject(child.Get(), 5000);
            break;
        }
    }
    if (exit_code)
        GetExitCodeProcess(child.Get(), exit_code);
    return true;
}
