// The "-update" worker end to end against a stand-in download server: a package is
// downloaded, verified, the installed copy uninstalled and the package run, or nothing
// is touched when a step fails. The installer and uninstaller are our own recorder.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "LoopbackHttpServer.h"
#include "Recorded_Lines.h"
#include "TestPaths.h"
#include "UpdatePackage.h"
#include "UpdateWorker.h"

namespace {
const wchar_t Uninstall_List[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const wchar_t Entry_Name[] = L"HkUpdateTestEntry";
const wchar_t Product_Key[] = L"SOFTWARE\\Quillmark\\Quillmark Hivekeeper";

struct RecordingUi : UpdateWorkerUi {
    std::vector<std::wstring> statuses;
    std::vector<std::wstring> warnings;
    std::wstring started;
    bool closed = false;
    bool marquee = false;
    unsigned long long range = 0, position = 0;
    // cancels the worker once this much has arrived (0: never)
    unsigned long long cancel_at = 0;
    UpdateWorker *worker = nullptr;

    void Set_Status(const wchar_t *text) override { statuses.push_back(text); }
    void Set_Progress_Range(unsigned long long total) override { range = total; }
    void Set_Progress(unsigned long long value) override
    {
        EXPECT_GE(value, position);
        position = value;
        if (cancel_at && value >= cancel_at && worker)
            worker->Cancel();
    }
    void Start_Marquee() override { marquee = true; }
    void Finish_Progress() override {}
    void Show_Warning(const std::wstring &text, const std::wstring &) override { warnings.push_back(text); }
    void Close_Dialog() override { closed = true; }
    void Start_Program(const std::wstring &path) override { started = path; }
};

struct FakeVerifier : PackageVerifier {
    bool answer = true;
    int calls = 0;
    bool write_refused = false;
    bool Verify(HANDLE, const std::wstring &path, std::wstring &failure) override
    {
        ++calls;
        // nobody may change the package while it is checked and until its installer runs
        HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        write_refused = writer == INVALID_HANDLE_VALUE;
        if (!write_refused)
            CloseHandle(writer);
        if (!answer)
            failure = L"not signed";
        return answer;
    }
};

class UpdateWorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = TestPaths::Make_Scratch_Folder(L"update worker");
        record = folder + L"\\record.txt";
        SetEnvironmentVariableW(L"HK_UPDATE_RECORD", record.c_str());
        install_folder = folder + L"\\Install Here";
        recorder = TestPaths::Executable_Folder() + L"\\update_recorder.exe";
        package_bytes = TestPaths::Read_File(recorder);
        ASSERT_FALSE(package_bytes.empty());
        // the installed copy's uninstaller lives in a folder with blanks and is registered unquoted
        std::wstring uninstaller_folder = folder + L"\\Old Copy";
        CreateDirectoryW(uninstaller_folder.c_str(), nullptr);
        uninstaller = uninstaller_folder + L"\\uninst.exe";
        ASSERT_TRUE(CopyFileW(recorder.c_str(), uninstaller.c_str(), FALSE));
        Remove_Install_Folder_Value();
    }
    void TearDown() override
    {
        SetEnvironmentVariableW(L"HK_UPDATE_RECORD", nullptr);
        for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY})
            Remove_Entry(view);
        Remove_Install_Folder_Value();
        TestPaths::Remove_Tree(folder);
    }

    void Plant_Entry(REGSAM view, const wchar_t *display_name)
    {
        HKEY list = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, Uninstall_List, 0, nullptr, 0,
                                                 KEY_ALL_ACCESS | view, nullptr, &list, nullptr));
        HKEY entry = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(list, Entry_Name, 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr,
                                                 &entry, nullptr));
        RegSetValueExW(entry, L"DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE *>(display_name),
                       static_cast<DWORD>((wcslen(display_name) + 1) * 2));
        RegSetValueExW(entry, L"UninstallString", 0, REG_SZ, reinterpret_cast<const BYTE *>(uninstaller.c_str()),
                       static_cast<DWORD>((uninstaller.size() + 1) * 2));
        RegCloseKey(entry);
        RegCloseKey(list);
    }
    void Remove_Entry(REGSAM view)
    {
        HKEY list = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Uninstall_List, 0, KEY_ALL_ACCESS | view, &list) == ERROR_SUCCESS) {
            RegDeleteKeyExW(list, Entry_Name, view, 0);
            RegCloseKey(list);
        }
    }
    static void Remove_Install_Folder_Value()
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, Product_Key, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
            RegDeleteValueW(key, L"installfolder");
            RegCloseKey(key);
        }
    }
    static std::wstring Install_Folder_Value()
    {
        wchar_t text[512] = L"";
        DWORD size = sizeof(text);
        if (RegGetValueW(HKEY_CURRENT_USER, Product_Key, L"installfolder", RRF_RT_REG_SZ, nullptr, text, &size) !=
            ERROR_SUCCESS)
            return L"";
        return text;
    }
    std::vector<std::wstring> Recorded() { return Recorded_Lines(record); }
    std::unique_ptr<LoopbackHttpServer> Serve(int status, bool content_length = true, std::string body = std::string())
    {
        if (body.empty())
            body = status == 200 ? package_bytes : std::string("<html>not found</html>");
        return std::make_unique<LoopbackHttpServer>([body, status, content_length](const LoopbackRequest &) {
            LoopbackReply reply;
            reply.status = status;
            reply.body = body;
            reply.content_type = "application/octet-stream";
            reply.content_length = content_length;
            return reply;
        });
    }
    std::wstring folder, record, install_folder, recorder, uninstaller;
    std::string package_bytes;
};
}

TEST(UpdatePackage, KindsOfPackage)
{
    std::wstring folder = TestPaths::Make_Scratch_Folder(L"update kinds");
    std::wstring msi = folder + L"\\package.msi";
    ASSERT_TRUE(TestPaths::Write_File(msi, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)));
    std::wstring short_file = folder + L"\\one byte";
    ASSERT_TRUE(TestPaths::Write_File(short_file, std::string("\xD0", 1)));
    const std::wstring exe_folder = TestPaths::Executable_Folder();
    struct Case {
        std::wstring path;
        Package_Kind kind;
    } cases[] = {
        {msi, PACKAGE_MSI},
        {exe_folder + L"\\update_recorder_msi.exe", PACKAGE_MSI_WRAPPER},
        {exe_folder + L"\\update_recorder.exe", PACKAGE_NSIS},
        {short_file, PACKAGE_NSIS},
        {folder + L"\\missing.exe", PACKAGE_NSIS},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.kind, Detect_Package_Kind(c.path)) << std::string(c.path.begin(), c.path.end());
    TestPaths::Remove_Tree(folder);
}

TEST(UpdatePackage, CommandLinesQuoteThePackage)
{
    const std::wstring package = L"C:\\Users\\A User\\Temp\\WBTX1.tmp";
    const std::wstring target = L"C:\\Program Files\\Quillmark Hivekeeper";
    EXPECT_EQ(L"\"C:\\Users\\A User\\Temp\\WBTX1.tmp\" /S /D=C:\\Program Files\\Quillmark Hivekeeper",
              Package_Command_Line(PACKAGE_NSIS, package, target));
    EXPECT_EQ(L"msiexec /package \"C:\\Users\\A User\\Temp\\WBTX1.tmp\" /quiet /norestart "
              L"INSTALLDIR=\"C:\\Program Files\\Quillmark Hivekeeper\"",
              Package_Command_Line(PACKAGE_MSI, package, target));
    EXPECT_EQ(L"\"C:\\Users\\A User\\Temp\\WBTX1.tmp\" /quiet /norestart INSTALLDIR=\"C:\\Program Files\\Quillmark "
              L"Hivekeeper\"",
              Package_Command_Line(PACKAGE_MSI_WRAPPER, package, target));
}

TEST(UpdatePackage, AnUnquotedUninstallerWithBlanksIsQuoted)
{
    std::wstring folder = TestPaths::Make_Scratch_Folder(L"update quote");
    std::wstring program_folder = folder + L"\\My Program";
    CreateDirectoryW(program_folder.c_str(), nullptr);
    std::wstring program = program_folder + L"\\uninst.exe";
    ASSERT_TRUE(TestPaths::Write_File(program, "MZ"));
    struct Case {
        std::wstring in, out;
    } cases[] = {
        {program, L"\"" + program + L"\""},
        {program + L" /x now", L"\"" + program + L"\" /x now"},
        {L"\"" + program + L"\" /x", L"\"" + program + L"\" /x"},
        {L"MsiExec.exe /X{12345678-1234-1234-1234-123456789012}", L"MsiExec.exe /X{12345678-1234-1234-1234-123456789012}"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.out, Quote_Uninstall_Program(c.in));
    TestPaths::Remove_Tree(folder);
}

TEST(UpdatePackage, AnUnsignedPackageIsRefused)
{
    std::wstring path = TestPaths::Executable_Folder() + L"\\update_recorder.exe";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    AuthenticodeVerifier verifier(L"Quillmark Software");
    std::wstring failure;
    EXPECT_FALSE(verifier.Verify(file, path, failure));
    EXPECT_FALSE(failure.empty());
    CloseHandle(file);
}

TEST_F(UpdateWorkerTest, AVerifiedPackageReplacesTheInstalledCopy)
{
    // the 32-bit list holds the installed copy; a copy of another letter case is not ours
    Plant_Entry(KEY_WOW64_32KEY, L"Quillmark Hivekeeper");
    Plant_Entry(KEY_WOW64_64KEY, L"quillmark hivekeeper");
    auto server = Serve(200);
    FakeVerifier verifier;
    RecordingUi ui;
    UpdateWorker worker(server->Url(L"/files/setup.exe"), install_folder, L"127.0.0.1", verifier, ui);
    ASSERT_EQ(UPDATE_DONE, worker.Run());

    EXPECT_EQ(1, verifier.calls);
    EXPECT_TRUE(verifier.write_refused);
    EXPECT_EQ(package_bytes.size(), ui.range);
    EXPECT_EQ(package_bytes.size(), ui.position);
    EXPECT_TRUE(ui.marquee);
    EXPECT_TRUE(ui.warnings.empty());
    EXPECT_TRUE(ui.closed);
    EXPECT_EQ(install_folder + L"\\Quillmark Hivekeeper.exe", ui.started);
    EXPECT_EQ(package_bytes, TestPaths::Read_File(worker.Package_Path()));
    std::vector<std::wstring> expected_status = {L"Connecting to the update server...",
                                                 L"Downloading updates. Please, wait...",
                                                 L"Applying updates. Please, wait...", L"All operation completed."};
    EXPECT_EQ(expected_status, ui.statuses);

    std::vector<std::wstring> lines = Recorded();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(L"\"" + uninstaller + L"\" SHOWSURV=NO /quiet /norestart", lines[0]);
    EXPECT_EQ(L"\"" + worker.Package_Path() + L"\" /S /D=" + install_folder, lines[1]);
    EXPECT_EQ(install_folder, Install_Folder_Value());
    DeleteFileW(worker.Package_Path().c_str());
}

TEST_F(UpdateWorkerTest, NothingIsUninstalledWhenAStepFails)
{
    Plant_Entry(KEY_WOW64_64KEY, L"Quillmark Hivekeeper");
    struct Case {
        const char *name;
        int status;
        bool signed_ok;
        unsigned long long cancel_at;
        bool foreign_host;
        Update_Result result;
        bool file_kept;
    } cases[] = {
        {"HTTP 404", 404, true, 0, false, UPDATE_CONNECTION_FAILED, false},
        {"HTTP 500", 500, true, 0, false, UPDATE_CONNECTION_FAILED, false},
        {"signature fails", 200, false, 0, false, UPDATE_SIGNATURE_FAILED, false},
        {"cancelled halfway", 200, true, 1, false, UPDATE_CANCELLED, true},
        {"address of another host", 200, true, 0, true, UPDATE_ADDRESS_REFUSED, false},
    };
    for (const Case &c : cases) {
        DeleteFileW(record.c_str());
        auto server = Serve(c.status);
        FakeVerifier verifier;
        verifier.answer = c.signed_ok;
        RecordingUi ui;
        ui.cancel_at = c.cancel_at;
        UpdateWorker worker(server->Url(L"/setup.exe"), install_folder,
                            c.foreign_host ? L"download.example.test" : L"127.0.0.1", verifier, ui);
        ui.worker = &worker;
        EXPECT_EQ(c.result, worker.Run()) << c.name;
        EXPECT_TRUE(Recorded().empty()) << c.name << ": something ran";
        EXPECT_TRUE(ui.started.empty()) << c.name;
        EXPECT_EQ(L"", Install_Folder_Value()) << c.name;
        if (c.result == UPDATE_CANCELLED) {
            EXPECT_TRUE(ui.warnings.empty()) << c.name;
        } else {
            EXPECT_EQ(1u, ui.warnings.size()) << c.name;
            EXPECT_TRUE(ui.closed) << c.name;
        }
        // an error page never reaches the signature check
        EXPECT_EQ(c.status == 200 && !c.foreign_host && c.result != UPDATE_CANCELLED ? 1 : 0, verifier.calls) << c.name;
        bool exists = !worker.Package_Path().empty() &&
                      GetFileAttributesW(worker.Package_Path().c_str()) != INVALID_FILE_ATTRIBUTES;
        if (c.result == UPDATE_SIGNATURE_FAILED) {
            EXPECT_FALSE(exists) << c.name << ": a refused package stays on disk";
        }
        if (c.file_kept) {
            EXPECT_TRUE(exists) << c.name;
        }
        if (exists)
            DeleteFileW(worker.Package_Path().c_str());
    }
}

TEST_F(UpdateWorkerTest, AnInstallerThatCannotStartIsReported)
{
    // verified, yet no program: the user hears of it and no new program is started
    auto server = Serve(200, true, "these bytes are no program");
    FakeVerifier verifier;
    RecordingUi ui;
    UpdateWorker worker(server->Url(L"/setup.exe"), install_folder, L"127.0.0.1", verifier, ui);
    EXPECT_EQ(UPDATE_INSTALLER_NOT_STARTED, worker.Run());
    ASSERT_EQ(1u, ui.warnings.size());
    EXPECT_NE(std::wstring::npos, ui.warnings[0].find(L"did not start"));
    EXPECT_TRUE(ui.started.empty());
    DeleteFileW(worker.Package_Path().c_str());
}

TEST_F(UpdateWorkerTest, CancelEndsARunningInstaller)
{
    SetEnvironmentVariableW(L"HK_UPDATE_SLEEP", L"30000");
    auto server = Serve(200);
    FakeVerifier verifier;
    RecordingUi ui;
    UpdateWorker worker(server->Url(L"/setup.exe"), install_folder, L"127.0.0.1", verifier, ui);
    struct Job {
        UpdateWorker *worker;
        Update_Result result;
    } job = {&worker, UPDATE_DONE};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void *arg) -> DWORD {
            auto *running = static_cast<Job *>(arg);
            running->result = running->worker->Run();
            return 0;
        },
        &job, 0, nullptr);
    // wait until the installer has started (it records first, then sleeps)
    for (int i = 0; i < 200 && Recorded().empty(); ++i)
        Sleep(50);
    ASSERT_EQ(1u, Recorded().size());
    DWORD cancelled_at = GetTickCount();
    worker.Cancel();
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
    EXPECT_LT(GetTickCount() - cancelled_at, 5000u);
    CloseHandle(thread);
    SetEnvironmentVariableW(L"HK_UPDATE_SLEEP", nullptr);
    EXPECT_EQ(UPDATE_CANCELLED, job.result);
    EXPECT_TRUE(ui.started.empty());
    DeleteFileW(worker.Package_Path().c_str());
}
