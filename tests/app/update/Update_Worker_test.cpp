// The "-update" worker end to end against a stand-in download server: a package is
// downloaded, verified, the installed copy uninstalled and the package run, or nothing
// is touched when a step fails. The installer and uninstaller are our own recorder.
#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>
#include <bcrypt.h>
#include <sddl.h>
#include <wincrypt.h>
#include <msi.h>
#include <msiquery.h>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>
#include "Recorder_Setting.h"
#include "AsLanguage_Manager.h"
#include "Test_Language.h"
#include "LoopbackHttpServer.h"
#include "PackageVerifier.h"
#include "Recorded_Lines.h"
#include "Registry_Link.h"
#include "Stand_In_Protected_Folder.h"
#include "TestMachineSettings.h"
#include "TestPaths.h"
#include "Test_Update_Rules.h"
#include "UpdatePackage.h"
#include "UpdateSettings.h"
#include "UpdateWorker.h"

namespace {
// Runs whole updates through UpdateWorker::Run and checks what they leave behind. A
// LoopbackHttpServer serves the package, FakeVerifier answers for the signature, RecordingUi keeps
// what the user would have been shown, and update_recorder.exe plays both installer and
// uninstaller, writing its command line to the record file. The fixture plants the installed copy
// in HKLM's Uninstall list, so the tests need write access there, and it steers the recorder
// through Recorder_Setting, which has to be set before Run and cleared after it. The remaining
// tests take single pieces by themselves: package kinds and versions, command lines, signers, the
// install folder and the machine's settings.
const wchar_t Uninstall_List[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// A key name of the tests' own, so that cleaning up cannot hit an entry of a real installation.
// The worker recognises the installed copy by its DisplayName, not by this name.
const wchar_t Entry_Name[] = L"HkUpdateTestEntry";
// the entry a package registers beside the installed copy
const wchar_t New_Entry_Name[] = L"HkUpdateTestNewEntry";
// Below HKEY_CURRENT_USER; a successful update writes the folder it installed into here, as the
// value installfolder.
const wchar_t Product_Key[] = L"SOFTWARE\\Quillmark\\Quillmark Hivekeeper";

// Takes the place of the dialog and keeps what the worker reports. Nothing here is locked: a test
// reads the fields after Run has returned or, when Run has a thread of its own, after that thread
// has ended. An empty started means that no program was launched.
struct RecordingUi : UpdateWorkerUi {
    std::vector<std::wstring> statuses;
    std::vector<std::wstring> warnings;
    std::wstring started;
    bool closed = false;
    bool marquee = false;
    unsigned long long range = 0, position = 0;
    // cancels the worker once this much has arrived (0: never)
    unsigned long long cancel_at = 0;
    // Set by the test after the worker is built, because the worker already needs this object in
    // its constructor. While it is null, cancel_at has no effect.
    UpdateWorker *worker = nullptr;

    void Set_Status(const wchar_t *text) override { statuses.push_back(text); }
    void Set_Progress_Range(unsigned long long total) override { range = total; }
    void Set_Progress(unsigned long long value) override
    {
        // Progress may stand still but must not go back; position starts at 0, so the first report
        // is checked too.
        EXPECT_GE(value, position);
        position = value;
        // Cancels from within the worker's own report, in the middle of the download. With
        // cancel_at at 1 the first report of at least one byte is enough, which makes the moment
        // independent of timing.
        if (cancel_at && value >= cancel_at && worker)
            worker->Cancel();
    }
    void Start_Marquee() override { marquee = true; }
    void Finish_Progress() override {}
    std::vector<std::wstring> captions;
    void Show_Warning(const std::wstring &text, const std::wstring &caption) override
    {
        warnings.push_back(text);
        captions.push_back(caption);
    }
    void Close_Dialog() override { closed = true; }
    // Only the path is noted. Were it really launched, the copy of the recorder would run once
    // more and add a line to the record that the tests count.
    void Start_Program(const std::wstring &path) override { started = path; }
};

// Answers as the test wishes and, at the moment of the check, tries to open the package for
// writing. calls shows whether an update got as far as the signature at all.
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
        // The attempt itself allows every kind of sharing, so its own share mode cannot be the
        // cause of a refusal: it is refused because whoever holds the package does not share it
        // for writing.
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
    // Makes a folder for the test with the record file, the uninstaller of the installed copy and
    // the path to install into. The install folder itself is not created here; it is left to the
    // recorder, or to a test that needs it earlier. The record setting has to stand before any
    // recorder runs, or its command line would be lost.
    void SetUp() override
    {
        folder = TestPaths::Make_Scratch_Folder(L"update worker");
        record = folder + L"\\record.txt";
        Recorder_Setting(L"HK_UPDATE_RECORD", record.c_str());
        install_folder = folder + L"\\Install Here";
        recorder = TestPaths::Executable_Folder() + L"\\update_recorder.exe";
        package_bytes = TestPaths::Read_File(recorder);
        // Stops here when the recorder was not read; otherwise each download test would fail later
        // with a less telling message, since Serve would have nothing to send.
        ASSERT_FALSE(package_bytes.empty());
        // the installed copy's uninstaller lives in a folder with blanks and is registered unquoted
        std::wstring uninstaller_folder = folder + L"\\Old Copy";
        CreateDirectoryW(uninstaller_folder.c_str(), nullptr);
        uninstaller = uninstaller_folder + L"\\uninst.exe";
        ASSERT_TRUE(CopyFileW(recorder.c_str(), uninstaller.c_str(), FALSE));
        // A value left by an earlier run would spoil the tests that expect none to be written.
        Remove_Install_Folder_Value();
    }
    // Undoes what a test may have left in the registry, also after a failed ASSERT ended it early.
    // Entries are removed from both views because tests plant in either of them.
    void TearDown() override
    {
        Recorder_Setting(L"HK_UPDATE_RECORD", nullptr);
        for (const wchar_t *variable : {L"HK_UPDATE_REGISTER", L"HK_UPDATE_EXIT"})
            Recorder_Setting(variable, nullptr);
        for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY})
            Remove_Entry(view);
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(Uninstall_List) + L"\\" + New_Entry_Name).c_str(),
                        KEY_WOW64_64KEY, 0);
        Remove_Install_Folder_Value();
        // The whole settings key goes, so that a setting of a test that broke off, such as
        // HK_UPDATE_SLEEP, does not steer the recorders of the next one.
        RegDeleteTreeW(HKEY_CURRENT_USER, Recorder_Settings_Key);
        RegDeleteKeyW(HKEY_CURRENT_USER, Recorder_Settings_Key);
        TestPaths::Remove_Tree(folder);
    }

    // Registers the installed copy in the 64-bit or the 32-bit list, depending on view. An entry
    // that is already there is opened and its values are overwritten, so planting again replaces
    // the command. A failed ASSERT leaves only this method; the test itself goes on.
    void Plant_Entry(REGSAM view, const wchar_t *display_name)
    {
        HKEY list = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, Uninstall_List, 0, nullptr, 0,
                                                 KEY_ALL_ACCESS | view, nullptr, &list, nullptr));
        HKEY entry = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(list, Entry_Name, 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr,
                                                 &entry, nullptr));
        // Sizes are in bytes and include the closing null: the 20 characters of "Quillmark
        // Hivekeeper" make (20 + 1) * 2 = 42.
        RegSetValueExW(entry, L"DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE *>(display_name),
                       static_cast<DWORD>((wcslen(display_name) + 1) * 2));
        // An empty uninstaller_command means the path of the uninstaller itself, without quotes
        // although its folder has a blank in its name.
        const std::wstring &command = uninstaller_command.empty() ? uninstaller : uninstaller_command;
        RegSetValueExW(entry, L"UninstallString", 0, REG_SZ, reinterpret_cast<const BYTE *>(command.c_str()),
                       static_cast<DWORD>((command.size() + 1) * 2));
        RegCloseKey(entry);
        RegCloseKey(list);
    }
    // Opens the list without creating it, and a list or entry that is not there is no error, so it
    // may be called for a view in which nothing was planted.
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
    // Returns an empty text when the value is absent, is no REG_SZ or does not fit the 512
    // characters, so a test for "nothing written" compares with an empty text.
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
    // A whole update whose stand-in programs are told, by the variable, where to write what they saw.
    Update_Result Run_Telling_Recorder(const wchar_t *variable, const std::wstring &file, std::wstring &package_path)
    {
        Recorder_Setting(variable, file.c_str());
        auto server = Serve(200);
        FakeVerifier verifier;
        RecordingUi ui;
        UpdateWorker worker(server->Url(L"/setup.exe"), install_folder, L"127.0.0.1", verifier, ui, Test_Update_Rules::Rules());
        Update_Result result = worker.Run();
        // Cleared before returning, so that recorders started later in the test do not add to the
        // file. The package's path is copied out because the worker ends with this method, while
        // the caller still needs the path to find the package's folder.
        Recorder_Setting(variable, nullptr);
        package_path = worker.Package_Path();
        return result;
    }
    // Answers each request alike, whatever its path. Without a body it sends the recorder for
    // status 200 and a short error page for any other status. The handler holds copies of its
    // values because it goes on running after this method has returned.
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
    // the UninstallString to plant, when not the uninstaller itself
    std::wstring uninstaller_command;
    std::string package_bytes;
};
}

// The kind is told from the file's content, not from its name. A file that holds only the first of
// the eight bytes is not taken for a Windows Installer package, and a short or absent file falls
// back to PACKAGE_NSIS instead of raising an error, so finding out whether a package is usable is
// left to the later steps.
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

// An NSIS installer takes everything behind /D= as the folder, blanks included, so that switch has
// to come last and stays without quotes. For the other two kinds only the value of INSTALLDIR is
// quoted, not the property's name. A wrapper gets the same switches as msiexec but no /package,
// since it is itself the program that is started.
TEST(UpdatePackage, CommandLinesQuoteThePackage)
{
    const std::wstring package = L"C:\\Users\\A User\\Temp\\WBTX1.tmp";
    const std::wstring target = L"C:\\Program Files\\Quillmark Hivekeeper";
    EXPECT_EQ(L"\"C:\\Users\\A User\\Temp\\WBTX1.tmp\" /S /D=C:\\Program Files\\Quillmark Hivekeeper",
              Package_Command_Line(PACKAGE_NSIS, package, target));
    // Windows Installer by its full path, never a msiexec.exe of the current folder
    wchar_t system[MAX_PATH] = {};
    ASSERT_NE(0u, GetSystemDirectoryW(system, MAX_PATH));
    EXPECT_EQ(L"\"" + std::wstring(system) + L"\\msiexec.exe\" /package \"C:\\Users\\A User\\Temp\\WBTX1.tmp\" "
              L"/quiet /norestart INSTALLDIR=\"C:\\Program Files\\Quillmark Hivekeeper\"",
              Package_Command_Line(PACKAGE_MSI, package, target));
    EXPECT_EQ(L"\"C:\\Users\\A User\\Temp\\WBTX1.tmp\" /quiet /norestart INSTALLDIR=\"C:\\Program Files\\Quillmark "
              L"Hivekeeper\"",
              Package_Command_Line(PACKAGE_MSI_WRAPPER, package, target));
}

TEST_F(UpdateWorkerTest, TheUninstallCommandRunsItsProgramByFullPath)
{
    wchar_t system[MAX_PATH] = {};
    ASSERT_NE(0u, GetSystemDirectoryW(system, MAX_PATH));
    // a program of a bare name that only the current folder has is never taken
    ASSERT_TRUE(CopyFileW(recorder.c_str(), (folder + L"\\hkplanted.exe").c_str(), FALSE));
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    // The current folder now holds hkplanted.exe, so a search that included the current folder
    // would find it and the last two cases would fail.
    ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
    const std::wstring tail = L" SHOWSURV=NO /quiet /norestart";
    struct Case {
        std::wstring registered;
        bool found;
        std::wstring command;
    } cases[] = {
        {uninstaller, true, L"\"" + uninstaller + L"\"" + tail},
        {uninstaller + L" /x now", true, L"\"" + uninstaller + L"\" /x now" + tail},
        {L"\"" + uninstaller + L"\" /x", true, L"\"" + uninstaller + L"\" /x" + tail},
        {L"MsiExec.exe /X{12345678-1234-1234-1234-123456789012}", true,
         L"\"" + std::wstring(system) + L"\\MsiExec.exe\" /X{12345678-1234-1234-1234-123456789012}" + tail},
        {L"hkplanted.exe /x", false, L""},
        {L"hkplanted /x", false, L""},
    };
    for (const Case &c : cases) {
        // Plant_Entry takes its UninstallString from this member. The entry is removed at the end
        // of each round, so exactly one command is there to be found.
        uninstaller_command = c.registered;
        Plant_Entry(KEY_WOW64_64KEY, L"Quillmark Hivekeeper");
        std::wstring command;
        EXPECT_EQ(c.found, Find_Installed_Uninstall_Command(command)) << std::string(c.registered.begin(), c.registered.end());
        if (c.found) {
            // Compared without regard to letter case, as Windows treats paths; the registered
            // spelling "MsiExec.exe" need not come back unchanged.
            EXPECT_EQ(CSTR_EQUAL, CompareStringOrdinal(c.command.c_str(), -1, command.c_str(), -1, TRUE))
                << std::string(command.begin(), command.end());
        }
        Remove_Entry(KEY_WOW64_64KEY);
    }
    // A folder that is some process's current folder cannot be removed on Windows, so this has to
    // come before TearDown deletes the scratch folder.
    SetCurrentDirectoryW(previous);
}

// The verifier gets both the open handle and the path of the same file. Besides the refusal it
// must give a reason, since the failure text is what the worker has to show the user.
TEST(UpdatePackage, AnUnsignedPackageIsRefused)
{
    std::wstring path = TestPaths::Executable_Folder() + L"\\update_recorder.exe";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    AuthenticodeVerifier verifier(L"Quillmark Software", L"");
    std::wstring failure;
    EXPECT_FALSE(verifier.Verify(file, path, failure));
    EXPECT_FALSE(failure.empty());
    CloseHandle(file);
}

// The recorder registers no entry of its own here, so the package counts as having taken the
// installed copy's place and the old uninstaller is not run: the record holds a single line. Both
// progress numbers have to end at the size of the package, the range as announced by the server
// and the position as received.
TEST_F(UpdateWorkerTest, AVerifiedPackageReplacesTheInstalledCopy)
{
    // the 32-bit list holds the installed copy; a copy of another letter case is not ours
    Plant_Entry(KEY_WOW64_32KEY, L"Quillmark Hivekeeper");
    // An entry in the other view whose name differs only in letter case: it must not be mistaken
    // for the installed copy.
    Plant_Entry(KEY_WOW64_64KEY, L"quillmark hivekeeper");
    auto server = Serve(200);
    FakeVerifier verifier;
    RecordingUi ui;
    UpdateWorker worker(server->Url(L"/files/setup.exe"), install_folder, L"127.0.0.1", verifier, ui, Test_Update_Rules::Rules());
    ASSERT_EQ(UPDATE_DONE, worker.Run());

    EXPECT_EQ(1, verifier.calls);
    EXPECT_TRUE(verifier.write_refused);
    EXPECT_EQ(package_bytes.size(), ui.range);
    EXPECT_EQ(package_bytes.size(), ui.position);
    EXPECT_TRUE(ui.marquee);
    EXPECT_TRUE(ui.warnings.empty());
    EXPECT_TRUE(ui.closed);
    EXPECT_EQ(install_folder + L"\\Quillmark Hivekeeper.exe", ui.started);
    // once the installer has ended its package and folder are gone
    const std::wstring package_folder = worker.Package_Path().substr(0, worker.Package_Path().find_last_of(L'\\'));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(package_folder.c_str()));
    std::vector<std::wstring> expected_status = {L"Connecting to the update server...",
                                                 L"Downloading updates. Please, wait...",
                                                 L"Applying updates. Please, wait...", L"All operation completed."};
    EXPECT_EQ(expected_status, ui.statuses);

    // the package took the installed copy's place: its uninstaller would remove the new one
    std::vector<std::wstring> lines = Recorded();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(L"\"" + worker.Package_Path() + L"\" /S /D=" + install_folder, lines[0]);
    // The folder is remembered for the user only after an update that succeeded; the tests of
    // failing steps check that the value stays absent.
    EXPECT_EQ(install_folder, Install_Folder_Value());
    DeleteFileW(worker.Package_Path().c_str());
}

// The product key, or the maker's key on the way to it, replaced by a link into another key:
// the update goes on, and the install folder is not written there.
TEST_F(UpdateWorkerTest, TheInstallFolderIsNeverWrittenThroughALinkInTheProductKeysPlaceOrOnTheWay)
{
    // Each round puts the link in a different place, once at the product key and once at its
    // parent. Either way a plain write to the product key would land below the victim key, so the
    // test looks for the value there, by the target's own path.
    const std::wstring product = Product_Key;
    const std::wstring victim = L"Software\\HivekeeperTest\\InstallFolderVictim";
    Plant_Entry(KEY_WOW64_32KEY, L"Quillmark Hivekeeper");
    for (const Registry_Link::Link_Case &c : Registry_Link::Key_And_Parent(product, victim)) {
        SCOPED_TRACE(std::string(c.link.begin(), c.link.end()));
        // Made first so that there is a key to move aside; the link can be planted only when its
        // name is free.
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, product.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &key, nullptr));
        RegCloseKey(key);
        Registry_Link::Key_Aside aside(c.link);
        ASSERT_TRUE(aside.Moved());
        ASSERT_TRUE(Registry_Link::Plant_Dword(c.target_key, L"kept", 1));
        ASSERT_TRUE(Registry_Link::Plant(c.link, victim));
        // Checks the trap itself: "kept" was written to the target and has to be readable through
        // the product's path. If the link led nowhere, the check after the update would pass
        // without proving anything.
        ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, product.c_str(), L"kept", RRF_RT_REG_DWORD, nullptr,
                                              nullptr, nullptr))
            << "the link does not lead";

        auto server = Serve(200);
        FakeVerifier verifier;
        RecordingUi ui;
        UpdateWorker worker(server->Url(L"/files/setup.exe"), install_folder, L"127.0.0.1", verifier, ui,
                            Test_Update_Rules::Rules());
        EXPECT_EQ(UPDATE_DONE, worker.Run());
        EXPECT_NE(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, c.target_key.c_str(), L"installfolder",
                                              RRF_RT_REG_SZ, nullptr, nullptr, nullptr))
            << "written through the link";
        DeleteFileW(worker.Package_Path().c_str());
        // The link goes first, while aside still exists, so that the key's name is free again by
        // the end of the round. Only then is the victim key cleared, for the next round to start
        // empty.
        Registry_Link::Remove(c.link);
        RegDeleteTreeW(HKEY_CURRENT_USER, victim.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, victim.c_str());
    }
    // Comes after both rounds because RegDeleteKeyW does not delete a key that still has subkeys.
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\HivekeeperTest");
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
        // Each round starts without a record, so a line found afterwards can only come from this
        // round.
        DeleteFileW(record.c_str());
        auto server = Serve(c.status);
        FakeVerifier verifier;
        verifier.answer = c.signed_ok;
        RecordingUi ui;
        ui.cancel_at = c.cancel_at;
        UpdateWorker worker(server->Url(L"/setup.exe"), install_folder,
                            c.foreign_host ? L"download.example.test" : L"127.0.0.1", verifier, ui, Test_Update_Rules::Rules());
        ui.worker = &worker;
        EXPECT_EQ(c.result, worker.Run()) << c.name;
        EXPECT_TRUE(Recorded().empty()) << c.name << ": something ran";
        EXPECT_TRUE(ui.started.empty()) << c.name;
        EXPECT_EQ(L"", Install_Folder_Value()) << c.name;
        if (c.result == UPDATE_CANCELLED) {
            // said, and that the installed version is kept
            ASSERT_EQ(1u, ui.warnings.size()) << c.name;
            EXPECT_NE(std::wstring::npos, ui.warnings[0].find(L"installed version is kept")) << c.name;
        } else {
            EXPECT_EQ(1u, ui.warnings.size()) << c.name;
            EXPECT_TRUE(ui.closed) << c.name;
        }
        // an error page never reaches the signature check
        EXPECT_EQ(c.status == 200 && !c.foreign_host && c.result != UPDATE_CANCELLED ? 1 : 0, verifier.calls) << c.name;
        // A worker that refuses the address has not made a file, and its path may be empty; asking
        // for the attributes of an empty path would say nothing about a package.
        bool exists = !worker.Package_Path().empty() &&
                      GetFileAttributesW(worker.Package_Path().c_str()) != INVALID_FILE_ATTRIBUTES;
        // A package that failed its check has to disappear together with the folder made for it.
        // After a cancelled download, by contrast, the part that arrived is expected to be still
        // there, and the test deletes it itself.
        if (c.result == UPDATE_SIGNATURE_FAILED) {
            EXPECT_FALSE(exists) << c.name << ": a refused package stays on disk";
            const std::wstring own_folder = worker.Package_Path().substr(0, worker.Package_Path().find_last_of(L'\\'));
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(own_folder.c_str())) << c.name << ": its folder stays";
        }
        if (c.file_kept) {
            EXPECT_TRUE(exists) << c.name;
        }
        if (exists)
            DeleteFileW(worker.Package_Path().c_str());
    }
}

// A French user reads the statuses and warnings in French.
TEST_F(UpdateWorkerTest, StatusesAndWarningsComeInTheUsersLanguage)
{
    // Starts in English and is switched afterwards, so the French texts are those of a changed
    // language, not of the one the object was made with.
    Test_Language language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    language.Set_Language(AsLanguage_Manager::LANGUAGE_FRENCH);
    auto server = Serve(404);
    {
        FakeVerifier verifier;
        RecordingUi ui;
        UpdateWorker worker(server->Url(L"/setup.exe"), install_folder, L"127.0.0.1", verifier, ui,
                            Test_Update_Rules::Rules(), &language);
        EXPECT_EQ(UPDATE_CONNECTION_FAILED, worker.Run());
        // One status only: the 404 ends the update before the status for downloading is due.
        ASSERT_EQ(1u, ui.statuses.size());
        // Without this line the comparison with string 1803 would also pass if the French table
        // still held the English text. The search for "HTTP 404" below does the same for the
        // warning.
        EXPECT_NE(L"Connecting to the update server...", ui.statuses[0]);
        EXPECT_EQ(language.Get_String(1803), ui.statuses[0]);
        ASSERT_EQ(1u, ui.warnings.size());
        EXPECT_EQ(AsLanguage_Manager::Filled(language.Get_String(1805), {L"404"}), ui.warnings[0]);
        EXPECT_NE(std::wstring::npos, ui.warnings[0].find(L"HTTP 404")) << "not the French text";
        EXPECT_EQ(language.Get_String(93), ui.captions[0]);
    }
    {
        // a refused install folder: the refusal and its reason both in French
        FakeVerifier verifier;
        RecordingUi ui;
        // An empty install folder is refused before the server is asked. The warning is put
        // together from two texts, the reason 1816 filled into the refusal 1802, and both have to
        // be in the user's language.
        UpdateWorker worker(server->Url(L"/setup.exe"), L"", L"127.0.0.1", verifier, ui, Test_Update_Rules::Rules(),
                            &language);
        EXPECT_EQ(UPDATE_FOLDER_REFUSED, worker.Run());
        ASSERT_EQ(1u, ui.warnings.size());
        EXPECT_EQ(AsLanguage_Manager::Filled(language.Get_String(1802), {language.Get_String(1816)}), ui.warnings[0]);
        EXPECT_EQ(std::wstring::npos, ui.warnings[0].find(L"not installed")) << "English";
    }
    language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
}

// The module carries the version block of the packages so that it gets past the version check. A
// file without a version would already be refused as a downgrade and would never reach the start
// of the installer, which is the step tested here.
TEST_F(UpdateWorkerTest, AnInstallerThatCannotStartIsReported)
{
    // verified and of a good version, yet no program: the user hears of it and no new
    // program is started
    auto server = Serve(200, true, TestPaths::Read_File(TestPaths::Executable_Folder() + L"\\update_no_program.dll"));
    FakeVerifier verifier;
    RecordingUi ui;
    UpdateWorker worker(server->Url(L"/setup.exe"), install_folder, L"127.0.0.1", verifier, ui, Test_Update_Rules::Rules());
    EXPECT_EQ(UPDATE_INSTALLER_NOT_STARTED, worker.Run());
    ASSERT_EQ(1u, ui.warnings.size());
    EXPECT_NE(std::wstring::npos, ui.warnings[0].find(L"did not start"));
    EXPECT_TRUE(ui.started.empty());
    DeleteFileW(worker.Package_Path().c_str());
}

// The installed copy stays until the new version is in: a package that fails is reported
// with its code, nothing is uninstalled and no program is started. One that installs beside
// the copy (an entry of its own) has the old copy's uninstaller run after it, and elevated
// only when the administrators alone can change that uninstaller (Wine keeps no access
// lists: the stand-in gives what Windows would show); else the user is told.
TEST_F(UpdateWorkerTest, TheInstalledCopyGoesOnlyAfterTheNewOneInstalled)
{
    Plant_Entry(KEY_WOW64_64KEY, L"Quillmark Hivekeeper");
    // Owner is the Administrators group; SYSTEM and Administrators have full access, and Users get
    // 0x1200a9, which is read and execute only.
    const std::wstring admin = L"O:BAD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)";
    // 0x1301bf gives Users in addition the rights to write data (0x2), append (0x4) and delete
    // (0x10000), among others, so they could swap the uninstaller before it is run elevated.
    const std::wstring users_write = L"O:BAD:(A;;FA;;;BA)(A;;0x1301bf;;;BU)";
    struct Case {
        const char *what;
        // Text, because the recorder reads it from a setting and turns it into a number itself.
        const wchar_t *exit_code;
        bool registers_beside;
        std::wstring uninstaller_sddl;
        Update_Result result;
        bool uninstalled, started;
        const wchar_t *warning; // a part of the one warning, or null for none
    } cases[] = {
        {"the package fails", L"1603", true, admin, UPDATE_INSTALLER_FAILED, false, false, L"1603"},
        {"it fails before it registers", L"2", false, admin, UPDATE_INSTALLER_FAILED, false, false, L"installed version is kept"},
        {"it installs beside the copy", L"0", true, admin, UPDATE_DONE, true, true, nullptr},
        {"a restart completes it", L"3010", true, admin, UPDATE_DONE, true, true, nullptr},
        {"users may change the old uninstaller", L"0", true, users_write, UPDATE_DONE, false, true,
         L"others than the administrators"},
    };
    // The first row registers its own entry and still fails with 1603: the exit code decides, not
    // the entry, so the old copy stays. 3010 is Windows Installer's code for a success that needs
    // a restart and is treated like 0. In the last row the update itself is done and the new
    // program starts, but the old uninstaller is left alone and the user is told.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(record.c_str());
        // Removed before each round: an entry that is already there when the package starts cannot
        // show that this package installed beside the old copy.
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(Uninstall_List) + L"\\" + New_Entry_Name).c_str(),
                        KEY_WOW64_64KEY, 0);
        Recorder_Setting(L"HK_UPDATE_EXIT", c.exit_code);
        Recorder_Setting(L"HK_UPDATE_REGISTER", c.registers_beside ? New_Entry_Name : nullptr);
        Stand_In_Protected_Folder lists;
        // Only the first descriptor changes from row to row; the other three stay with
        // administrators only, so the outcome depends on the uninstaller's own rights.
        lists.Set_Path_Descriptors(uninstaller, c.uninstaller_sddl, admin, admin, admin);
        Update_Rules rules = Test_Update_Rules::Rules();
        // The rules keep only a pointer, so lists has to live until the worker is done. It is
        // declared before the worker and therefore destroyed after it.
        rules.access_lists = &lists;
        auto server = Serve(200);
        FakeVerifier verifier;
        RecordingUi ui;
        UpdateWorker worker(server->Url(L"/setup.exe"), install_folder, L"127.0.0.1", verifier, ui, rules);
        EXPECT_EQ(c.result, worker.Run());
        Recorder_Setting(L"HK_UPDATE_EXIT", nullptr);
        Recorder_Setting(L"HK_UPDATE_REGISTER", nullptr);
        const std::vector<std::wstring> lines = Recorded();
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(std::wstring::npos, lines[0].find(L" /S /D=")) << "the package runs first";
        // An ASSERT, since the next check reads the second line. One line means the package alone,
        // two mean the package and then the old uninstaller; their order in the record is the
        // order in which they ran.
        ASSERT_EQ(c.uninstalled ? 2u : 1u, lines.size());
        if (c.uninstalled)
            EXPECT_EQ(L"\"" + uninstaller + L"\" SHOWSURV=NO /quiet /norestart", lines[1]);
        EXPECT_EQ(c.started, !ui.started.empty());
        EXPECT_TRUE(ui.closed);
        if (c.warning) {
            ASSERT_EQ(1u, ui.warnings.size());
            EXPECT_NE(std::wstring::npos, ui.warnings[0].find(c.warning))
                << std::string(ui.warnings[0].begin(), ui.warnings[0].end());
        } else {
            EXPECT_TRUE(ui.warnings.empty());
        }
        DeleteFileW(worker.Package_Path().c_str());
    }
}

// An earlier copy that Windows Installer installed is removed by its product code, elevated
// (the stand-in shows the system's msiexec as Windows would): the switches this program adds
// to the entry's command, its package's SHOWSURV among them, are its own, so they are not
// judged as a property the entry gave, and nobody is warned.
TEST_F(UpdateWorkerTest, AnEarlierCopyOfWindowsInstallerIsRemovedByItsProductCode)
{
    const std::wstring admin = L"O:BAD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)";
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring msiexec = std::wstring(system) + L"\\msiexec.exe";
    // The entry gives msiexec by its full path and in quotes, followed by the product code, so the
    // name does not have to be looked up. Plant_Entry takes this in place of the fixture's
    // uninstaller.
    uninstaller_command = L"\"" + msiexec + L"\" /x{1A2B3C4D-0000-4000-8000-0000000000C7}";
    Plant_Entry(KEY_WOW64_64KEY, L"Quillmark Hivekeeper");
    Recorder_Setting(L"HK_UPDATE_EXIT", L"0");
    // Makes the package register an entry of its own; without it the earlier copy would count as
    // replaced and its removal would not be tried.
    Recorder_Setting(L"HK_UPDATE_REGISTER", New_Entry_Name);
    Stand_In_Protected_Folder lists;
    lists.Set_Path_Descriptors(msiexec, admin, admin, admin, admin);
    Update_Rules rules = Test_Update_Rules::Rules();
    rules.access_lists = &lists;
    auto server = Serve(200);
    FakeVerifier verifier;
    RecordingUi ui;
    UpdateWorker worker(server->Url(L"/setup.exe"), install_folder, L"127.0.0.1", verifier, ui, rules);
    EXPECT_EQ(UPDATE_DONE, worker.Run());
    // The removal leaves no line in the record, because msiexec is not the recorder. That it was
    // accepted shows only in the absence of a warning and in the start of the new program.
    EXPECT_TRUE(ui.warnings.empty()) << (ui.warnings.empty() ? std::string()
                                                              : std::string(ui.warnings[0].begin(), ui.warnings[0].end()));
    EXPECT_FALSE(ui.started.empty());
    DeleteFileW(worker.Package_Path().c_str());
}

// The recorder writes its line and then sleeps for 30 seconds, long enough to be surely running
// when Cancel is called. Run needs a thread of its own here, since this one has to wait for the
// record and then cancel.
TEST_F(UpdateWorkerTest, CancelEndsARunningInstaller)
{
    Recorder_Setting(L"HK_UPDATE_SLEEP", L"30000");
    auto server = Serve(200);
    FakeVerifier verifier;
    RecordingUi ui;
    UpdateWorker worker(server->Url(L"/setup.exe"), install_folder, L"127.0.0.1", verifier, ui, Test_Update_Rules::Rules());
    // Holds what the thread needs and what it brings back, because a thread function gets a single
    // pointer. It lies on this stack, and result may be read only after the thread has ended.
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
    // The loop above waits up to 200 * 50 ms = 10 seconds. If nothing was recorded by then, the
    // installer was not running and cancelling would test something else.
    ASSERT_EQ(1u, Recorded().size());
    DWORD cancelled_at = GetTickCount();
    worker.Cancel();
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
    // Less than 5 seconds against a sleep of 30: the installer was ended and not merely waited
    // for.
    EXPECT_LT(GetTickCount() - cancelled_at, 5000u);
    CloseHandle(thread);
    Recorder_Setting(L"HK_UPDATE_SLEEP", nullptr);
    EXPECT_EQ(UPDATE_CANCELLED, job.result);
    EXPECT_TRUE(ui.started.empty());
    ASSERT_EQ(1u, ui.warnings.size());
    // Another text than for a cancelled download, which says that the installed version is kept.
    // Once the installer has run for a while that can no longer be promised.
    EXPECT_NE(std::wstring::npos, ui.warnings[0].find(L"may be incomplete"));
    DeleteFileW(worker.Package_Path().c_str());
}

namespace {
// A self-signed certificate made for the test, its key in a container of its own that goes
// with it.
class TestCertificate {
public:
    // Makes a key pair in a container of its own and signs a certificate for subject with it. A
    // step that fails returns early and leaves context null, without an exception, so a test has
    // to check Get() before it relies on the certificate. Objects must not be copied: the
    // destructor would release the same handles twice.
    explicit TestCertificate(const wchar_t *subject)
    {
        static int made = 0;
        // The process number keeps test programs running side by side apart, the counter the
        // certificates within one of them. CRYPT_NEWKEYSET fails if the container already exists.
        container = L"hk-update-signer-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++made);
        if (!CryptAcquireContextW(&provider, container.c_str(), nullptr, PROV_RSA_FULL, CRYPT_NEWKEYSET))
            return;
        HCRYPTKEY key = 0;
        if (!CryptGenKey(provider, AT_SIGNATURE, 0, &key))
            return;
        // Releases only the handle; the key pair stays in the container, where the certificate is
        // signed with it as AT_SIGNATURE.
        CryptDestroyKey(key);
        BYTE encoded[512];
        DWORD size = sizeof(encoded);
        if (!CertStrToNameW(X509_ASN_ENCODING, subject, CERT_X500_NAME_STR, nullptr, encoded, &size, nullptr))
            return;
        CERT_NAME_BLOB name = {size, encoded};
        CRYPT_KEY_PROV_INFO key_info = {};
        key_info.pwszContainerName = &container[0];
        key_info.dwProvType = PROV_RSA_FULL;
        key_info.dwKeySpec = AT_SIGNATURE;
        context = CertCreateSelfSignCertificate(provider, &name, 0, &key_info, nullptr, nullptr, nullptr, nullptr);
    }
    // The certificate and the provider are let go before the container is deleted by name.
    // Deleting gives back no usable handle, so gone is not released. The container would otherwise
    // stay in the user's profile after the test.
    ~TestCertificate()
    {
        if (context)
            CertFreeCertificateContext(context);
        if (provider)
            CryptReleaseContext(provider, 0);
        HCRYPTPROV gone = 0;
        CryptAcquireContextW(&gone, container.c_str(), nullptr, PROV_RSA_FULL, CRYPT_DELETEKEYSET);
    }
    PCCERT_CONTEXT Get() const { return context; }
    // The SHA-256 of the encoding, worked out here apart from the verifier's own.
    std::wstring Thumbprint() const
    {
        // Each of the 32 bytes becomes two small hex digits, 10 for example "0a", which makes 64
        // characters; pair has room for the two digits and the closing null. Without a
        // certificate, or when hashing fails, the text is empty.
        BYTE digest[32] = {};
        DWORD size = sizeof(digest);
        if (!context || !CryptHashCertificate2(BCRYPT_SHA256_ALGORITHM, 0, nullptr, context->pbCertEncoded,
                                               context->cbCertEncoded, digest, &size))
            return L"";
        std::wstring text;
        for (BYTE b : digest) {
            wchar_t pair[3];
            swprintf(pair, 3, L"%02x", b);
            text += pair;
        }
        return text;
    }

private:
    std::wstring container;
    HCRYPTPROV provider = 0;
    PCCERT_CONTEXT context = nullptr;
};
}

// Without pins the common name decides, letter for letter: another case, a longer name or the same
// name as organisation do not count. As soon as pins are given they decide alone. The right name
// with another pin is refused, a stranger with a matching pin is accepted, and a pin that is no
// thumbprint does not lead back to the name.
TEST(UpdatePackage, TheSignerIsThePublisherByItsExactNameOrByAPin)
{
    TestCertificate ours(L"CN=Quillmark Software, O=Quillmark");
    TestCertificate renewed(L"CN=Quillmark Software");
    TestCertificate other_case(L"CN=quillmark software");
    TestCertificate longer(L"CN=Quillmark Software Ltd");
    // no common name: only the organisation carries the name
    TestCertificate no_common_name(L"O=Quillmark Software");
    TestCertificate stranger(L"CN=Somebody Else");
    // The constructor reports failure only through a null certificate. Without this check the
    // refusals expected below would also come out right for certificates that were never made, as
    // the row "no certificate" shows.
    for (const TestCertificate *made : {&ours, &renewed, &other_case, &longer, &no_common_name, &stranger})
        ASSERT_NE(nullptr, made->Get());
    const std::wstring pin = ours.Thumbprint(), renewed_pin = renewed.Thumbprint();
    ASSERT_EQ(64u, pin.size());
    // Thumbprint writes small letters; this copy in capitals shows that a pin is compared without
    // regard to letter case, unlike the name. The rows also use both separators, the semicolon
    // with a blank and the comma.
    std::wstring upper_pin = pin;
    for (wchar_t &c : upper_pin)
        c = static_cast<wchar_t>(towupper(c));
    struct Case {
        const char *what;
        PCCERT_CONTEXT certificate;
        std::wstring pins;
        bool trusted;
    } cases[] = {
        {"the publisher's name, no pin", ours.Get(), L"", true},
        {"the name in another letter case", other_case.Get(), L"", false},
        {"a longer name", longer.Get(), L"", false},
        {"the name outside the common name", no_common_name.Get(), L"", false},
        {"another name", stranger.Get(), L"", false},
        {"no certificate", nullptr, L"", false},
        {"its pin", ours.Get(), pin, true},
        {"its pin in capitals, among others", ours.Get(), renewed_pin + L"; " + upper_pin, true},
        {"the renewed certificate's pin", renewed.Get(), renewed_pin + L"," + pin, true},
        {"the right name, another pin", renewed.Get(), pin, false},
        {"a pin that is no thumbprint", ours.Get(), L"not-a-thumbprint", false},
        {"a pin decides over the name", stranger.Get(), stranger.Thumbprint(), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.trusted, Is_Trusted_Signer(c.certificate, L"Quillmark Software", c.pins)) << c.what;
    // With neither publisher nor pin there is nothing to compare with, and the answer has to be
    // no, not yes to everybody.
    EXPECT_FALSE(Is_Trusted_Signer(ours.Get(), L"", L"")) << "no publisher set";
}

// Runs the same update twice and compares where the packages lay. Both folders have to be below
// the Windows folder's Temp and not below the user's, where any program of the user could get at a
// file that is later run elevated.
TEST_F(UpdateWorkerTest, ThePackageIsKeptInAFreshFolderOnlyAdministratorsCanWrite)
{
    wchar_t windows[MAX_PATH] = {}, user_temp[MAX_PATH + 1] = {};
    ASSERT_NE(0u, GetWindowsDirectoryW(windows, MAX_PATH));
    ASSERT_NE(0u, GetTempPathW(MAX_PATH + 1, user_temp));
    std::vector<std::wstring> folders;
    for (int run = 0; run < 2; ++run) {
        auto server = Serve(200);
        FakeVerifier verifier;
        RecordingUi ui;
        UpdateWorker worker(server->Url(L"/setup.exe"), install_folder, L"127.0.0.1", verifier, ui, Test_Update_Rules::Rules());
        ASSERT_EQ(UPDATE_DONE, worker.Run());
        const std::wstring path = worker.Package_Path();
        folders.push_back(path.substr(0, path.find_last_of(L'\\')));
        DeleteFileW(path.c_str());
    }
    EXPECT_NE(folders[0], folders[1]) << "a folder is never used twice";
    const std::wstring below = std::wstring(windows) + L"\\Temp\\";
    for (const std::wstring &made : folders) {
        std::string shown(made.begin(), made.end());
        // Compares just the first below.size() characters, that is the beginning of the path,
        // without regard to letter case. The same way is used below to show that the path does not
        // begin with the user's own temporary folder.
        EXPECT_EQ(CSTR_EQUAL, CompareStringOrdinal(made.c_str(), static_cast<int>(below.size()), below.c_str(),
                                                   static_cast<int>(below.size()), TRUE))
            << shown;
        EXPECT_NE(CSTR_EQUAL, CompareStringOrdinal(made.c_str(), static_cast<int>(wcslen(user_temp)), user_temp, -1, TRUE))
            << shown;
        RemoveDirectoryW(made.c_str());
    }
    // The DACL it is made with: its own, nothing inherited, SYSTEM and the Administrators
    // alone, for the folder and all below it. (Wine keeps no DACL of a file; it shows one
    // made from the Unix mode, so the folder's own cannot be read back here.)
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(Protected_Folder_Dacl, SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    // The protected flag keeps entries of the parent folder from being inherited; without it the
    // rights given on Windows\Temp would be added to the two entries checked below.
    EXPECT_NE(0, control & SE_DACL_PROTECTED);
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
    ASSERT_TRUE(present && dacl);
    std::vector<std::wstring> trustees;
    // Each entry has to allow, not deny, and carry both inheritance flags, so that files and
    // folders made inside get the same rights. SidStart is the first part of a SID stored in
    // place, so its address serves as the SID. An unreadable one is listed as "?" and makes the
    // comparison fail.
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE *ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void **>(&ace)));
        EXPECT_EQ(ACCESS_ALLOWED_ACE_TYPE, ace->Header.AceType);
        EXPECT_EQ(OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, ace->Header.AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE));
        wchar_t *text = nullptr;
        ConvertSidToStringSidW(&ace->SidStart, &text);
        trustees.push_back(text ? text : L"?");
        LocalFree(text);
    }
    // S-1-5-18 is SYSTEM and S-1-5-32-544 the Administrators group. The whole list is compared, so
    // an additional trustee fails the test as much as one that is gone.
    EXPECT_EQ((std::vector<std::wstring>{L"S-1-5-18", L"S-1-5-32-544"}), trustees);
    LocalFree(descriptor);
}

TEST_F(UpdateWorkerTest, TheRunningInstallerCannotChangeOrReplaceItsPackage)
{
    // the installer itself tries, while it runs: the package is held from its check on
    const std::wstring probe = folder + L"\\probe.txt";
    std::wstring package_path;
    ASSERT_EQ(UPDATE_DONE, Run_Telling_Recorder(L"HK_UPDATE_PROBE", probe, package_path));
    // The recorder allows all sharing when it opens its own file, so a refusal comes from others.
    // The rename is the most telling of the three: Windows ordinarily lets the file of a running
    // program be renamed, so that answer has to come from the worker's hold on the package.
    EXPECT_EQ(std::vector<std::wstring>{L"write=refused delete=refused rename=refused"}, Recorded_Lines(probe));
    // and once it has ended, the package is let go and removed with its folder
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(package_path.c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES,
              GetFileAttributesW(package_path.substr(0, package_path.find_last_of(L'\\')).c_str()));
}

TEST_F(UpdateWorkerTest, TheUninstallerAndTheInstallerUnpackBesideThePackage)
{
    // both run elevated: what they unpack must not land in the user's TEMP
    Plant_Entry(KEY_WOW64_32KEY, L"Quillmark Hivekeeper");
    // Makes the package register beside the installed copy, which is the condition for the old
    // uninstaller to run as well; otherwise only one program would report its folders.
    Recorder_Setting(L"HK_UPDATE_REGISTER", New_Entry_Name);
    const std::wstring temps = folder + L"\\temps.txt";
    std::wstring path;
    ASSERT_EQ(UPDATE_DONE, Run_Telling_Recorder(L"HK_UPDATE_TEMP", temps, path));
    ASSERT_EQ(2u, Recorded().size()) << "the installer and the uninstaller ran";
    const std::wstring package_folder = path.substr(0, path.find_last_of(L'\\'));
    const std::wstring expected = L"TEMP=" + package_folder + L" TMP=" + package_folder;
    // Both lines name the package's folder, also the one of the uninstaller, which itself lies
    // elsewhere. This folder is the one that administrators alone can write.
    EXPECT_EQ((std::vector<std::wstring>{expected, expected}), Recorded_Lines(temps));
    // and this process keeps its own
    wchar_t own[MAX_PATH] = L"";
    GetEnvironmentVariableW(L"TEMP", own, MAX_PATH);
    // The changed TEMP is handed to the started programs only. If the worker had set it in its own
    // environment, this process would now point to a folder that belongs to the package.
    EXPECT_NE(package_folder, own);
    DeleteFileW(path.c_str());
}

// An earlier copy's uninstaller in the folder the new copy went into would remove the new
// copy's files: it is not run. One elsewhere is; and when the program is not in the folder
// afterwards, whoever removed it, the update says so and starts nothing.
TEST_F(UpdateWorkerTest, TheNewProgramMustBeThereAfterTheUpdate)
{
    const std::wstring program = install_folder + L"\\Quillmark Hivekeeper.exe";
    struct Case {
        const char *what;
        bool uninstaller_inside;
        // A null clears the setting in the recorder's key, any other text switches it on. remove
        // serves as a switch only; the path that is really passed on is that of the new program.
        const wchar_t *no_program, *remove;
        Update_Result result;
        bool uninstalled;
    } cases[] = {
        {"the old uninstaller lies in the install folder", true, nullptr, nullptr, UPDATE_DONE, false},
        {"the old uninstaller lies elsewhere", false, nullptr, nullptr, UPDATE_DONE, true},
        {"the old uninstaller removes the new program", false, nullptr, L"yes", UPDATE_PROGRAM_MISSING, true},
        {"the package puts no program there", true, L"yes", nullptr, UPDATE_PROGRAM_MISSING, false},
    };
    // Has to exist before the rounds, because the first of them copies an uninstaller into it
    // before any package has run.
    ASSERT_TRUE(CreateDirectoryW(install_folder.c_str(), nullptr));
    // The member uninstaller is changed in each round, since Plant_Entry registers what it holds;
    // the original path is kept here to return to.
    const std::wstring outside = uninstaller;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(record.c_str());
        // The program of the round before would hide that this package put none there, so it is
        // deleted along with the record and the entry the package registered.
        DeleteFileW(program.c_str());
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(Uninstall_List) + L"\\" + New_Entry_Name).c_str(),
                        KEY_WOW64_64KEY, 0);
        uninstaller = c.uninstaller_inside ? install_folder + L"\\uninst.exe" : outside;
        ASSERT_TRUE(CopyFileW(recorder.c_str(), uninstaller.c_str(), FALSE));
        Plant_Entry(KEY_WOW64_64KEY, L"Quillmark Hivekeeper");
        Recorder_Setting(L"HK_UPDATE_REGISTER", New_Entry_Name);
        Recorder_Setting(L"HK_UPDATE_NO_PROGRAM", c.no_program);
        Recorder_Setting(L"HK_UPDATE_REMOVE", c.remove ? program.c_str() : nullptr);
        auto server = Serve(200);
        FakeVerifier verifier;
        RecordingUi ui;
        UpdateWorker worker(server->Url(L"/setup.exe"), install_folder, L"127.0.0.1", verifier, ui,
                            Test_Update_Rules::Rules());
        EXPECT_EQ(c.result, worker.Run());
        for (const wchar_t *name : {L"HK_UPDATE_REGISTER", L"HK_UPDATE_NO_PROGRAM", L"HK_UPDATE_REMOVE"})
            Recorder_Setting(name, nullptr);
        const std::vector<std::wstring> lines = Recorded();
        // In the last row the uninstaller lies inside the install folder and is not run, so the
        // program's absence comes from the package alone. In the row before it, both programs run
        // and the uninstaller deletes the new copy. Both end in UPDATE_PROGRAM_MISSING.
        ASSERT_EQ(c.uninstalled ? 2u : 1u, lines.size());
        EXPECT_TRUE(ui.closed);
        if (c.result == UPDATE_DONE) {
            EXPECT_EQ(program, ui.started);
            EXPECT_TRUE(ui.warnings.empty());
        } else {
            EXPECT_TRUE(ui.started.empty()) << "a program that is not there was started";
            ASSERT_EQ(1u, ui.warnings.size());
            EXPECT_NE(std::wstring::npos, ui.warnings[0].find(L"the program is not in " + install_folder))
                << std::string(ui.warnings[0].begin(), ui.warnings[0].end());
        }
        DeleteFileW(worker.Package_Path().c_str());
        Remove_Entry(KEY_WOW64_64KEY);
    }
}

// The installer and the uninstallers it replaces run in their own folder with the machine's
// PATH: neither the current folder nor a folder of the user's on this process's PATH is
// searched for a library they lack.
TEST_F(UpdateWorkerTest, TheInstallerAndTheUninstallerGetTheMachinesPathAndTheirOwnFolder)
{
    Plant_Entry(KEY_WOW64_64KEY, L"Quillmark Hivekeeper");
    Recorder_Setting(L"HK_UPDATE_REGISTER", New_Entry_Name);
    wchar_t path[32768] = L"", previous[MAX_PATH] = L"";
    GetEnvironmentVariableW(L"PATH", path, 32768);
    GetCurrentDirectoryW(MAX_PATH, previous);
    const std::wstring user_folder = folder + L"\\user-path";
    ASSERT_TRUE(CreateDirectoryW(user_folder.c_str(), nullptr));
    // The folder is put on the PATH and also made the current one, so either way of inheriting
    // from this process would show up in the recorded lines.
    ASSERT_TRUE(SetEnvironmentVariableW(L"PATH", (std::wstring(path) + L";" + user_folder).c_str()));
    ASSERT_TRUE(SetCurrentDirectoryW(user_folder.c_str()));
    const std::wstring places = folder + L"\\places.txt";
    std::wstring package_path;
    const Update_Result result = Run_Telling_Recorder(L"HK_UPDATE_PLACES", places, package_path);
    // Both are restored before the first ASSERT that follows the update, so a failure does not
    // leave later tests with a changed PATH or with a current folder that is about to be deleted.
    SetCurrentDirectoryW(previous);
    SetEnvironmentVariableW(L"PATH", path);
    ASSERT_EQ(UPDATE_DONE, result);
    const std::vector<std::wstring> lines = Recorded_Lines(places);
    ASSERT_EQ(2u, lines.size()) << "the installer and the uninstaller ran";
    const std::wstring package_folder = package_path.substr(0, package_path.find_last_of(L'\\'));
    // In the order of the record: the installer runs in the package's folder, the uninstaller in
    // the folder it was installed to. Only the TEMP of the two is shared.
    const std::wstring own_folders[] = {package_folder, uninstaller.substr(0, uninstaller.find_last_of(L'\\'))};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Found at position 0, which means the line begins with this text and the current folder
        // is exactly the expected one, not a folder below it.
        EXPECT_EQ(0u, lines[i].find(L"CWD=" + own_folders[i] + L" PATH="))
            << std::string(lines[i].begin(), lines[i].end());
        EXPECT_EQ(std::wstring::npos, lines[i].find(L"user-path")) << std::string(lines[i].begin(), lines[i].end());
    }
    DeleteFileW(package_path.c_str());
}

TEST_F(UpdateWorkerTest, ARedirectMustStayOnTheDownloadHost)
{
    struct Case {
        const char *what;
        const char *redirect_host;
        Update_Result result;
    } cases[] = {
        {"to another host", "localhost", UPDATE_ADDRESS_REFUSED},
        {"on the download host", "127.0.0.1", UPDATE_DONE},
    };
    for (const Case &c : cases) {
        DeleteFileW(record.c_str());
        // The redirect has to name the server's port, which is known only once the server exists,
        // while the handler is needed to create it. The handler therefore shares this text and
        // reads it at the time of the request, after it has been filled in below.
        auto target = std::make_shared<std::string>();
        std::string body = package_bytes;
        LoopbackHttpServer server([target, body](const LoopbackRequest &request) {
            LoopbackReply reply;
            reply.content_type = "application/octet-stream";
            if (request.path == "/setup.exe") {
                reply.status = 302;
                reply.location = *target;
            } else {
                reply.body = body;
            }
            return reply;
        });
        *target = std::string("http://") + c.redirect_host + ":" + std::to_string(server.Port()) + "/moved.exe";
        FakeVerifier verifier;
        RecordingUi ui;
        UpdateWorker worker(server.Url(L"/setup.exe"), install_folder, L"127.0.0.1", verifier, ui, Test_Update_Rules::Rules());
        EXPECT_EQ(c.result, worker.Run()) << c.what;
        // Two requests in both rows: /setup.exe and then /moved.exe. The foreign host is refused
        // only after the redirect was followed, but before the signature is checked or anything is
        // run.
        EXPECT_EQ(2u, server.Requests().size()) << c.what << ": the redirect was not followed";
        if (c.result != UPDATE_DONE) {
            EXPECT_EQ(0, verifier.calls) << c.what;
            EXPECT_TRUE(Recorded().empty()) << c.what;
            EXPECT_EQ(1u, ui.warnings.size()) << c.what;
        }
        if (!worker.Package_Path().empty())
            DeleteFileW(worker.Package_Path().c_str());
    }
}

TEST(UpdateSettings, TrustedValuesComeFromTheMachineNeverFromTheUser)
{
    struct Row {
        const wchar_t *name;
        // A pointer to a member, so that one loop can compare each setting with its own field of
        // the loaded object.
        std::wstring UpdateSettings::*field;
        const wchar_t *fallback;
        const wchar_t *machine;
    } rows[] = {
        {L"update_service", &UpdateSettings::service_url, L"https://update.quillmark.example/updateservice.asmx",
         L"https://u.example.test/s.asmx"},
        {L"update_namespace", &UpdateSettings::service_namespace, L"http://update.quillmark.example/updateservice/",
         L"urn:u/"},
        {L"update_download_host", &UpdateSettings::download_host, L"download.quillmark.example", L"d.example.test"},
        {L"update_publisher", &UpdateSettings::publisher, L"Quillmark Software", L"Some Signer"},
        {L"update_publisher_sha256", &UpdateSettings::publisher_pins, L"", L"AB12"},
    };
    // what any unelevated program of the user can write counts for nothing
    for (const Row &row : rows) {
        // The machine's value is taken away and a different one is planted for the user. If Load
        // read the user's hive, the planted address would show up in place of the built-in value.
        TestMachineSettings::Remove(row.name);
        TestMachineSettings::Set(HKEY_CURRENT_USER, row.name, L"https://planted.example.test/");
    }
    UpdateSettings defaults = UpdateSettings::Load();
    for (const Row &row : rows)
        EXPECT_EQ(row.fallback, defaults.*row.field) << std::string(row.name, row.name + wcslen(row.name));
    // the installer's values under HKLM count
    for (const Row &row : rows)
        TestMachineSettings::Set(row.name, row.machine);
    // The user's planted values are still there at this point, so this also shows that the
    // machine's value wins when both exist.
    UpdateSettings machine = UpdateSettings::Load();
    for (const Row &row : rows) {
        EXPECT_EQ(row.machine, machine.*row.field) << std::string(row.name, row.name + wcslen(row.name));
        TestMachineSettings::Remove(row.name);
    }
}

// The install folder comes on the command line and the elevated installer writes there:
// only the program's own folder, registered by the installation, no link, and writable by
// administrators alone.
TEST(InstallFolder, OnlyTheProgramsOwnRegisteredAdminOnlyFolderIsTaken)
{
    // Starts each case from facts under which the folder is accepted and changes one of them, so a
    // refusal can be traced to that change. Check returns the folder to use or an empty text, and
    // in the second case a reason other than 0.
    const std::wstring own = L"C:\\Program Files\\Quillmark Hivekeeper";
    struct Case {
        const char *what;
        std::wstring given;
        void (*change)(Install_Folder::Facts &);
        bool taken;
    } cases[] = {
        {"the program's own folder", own, nullptr, true},
        {"with a trailing backslash", own + L"\\", nullptr, true},
        {"in another letter case", L"c:\\program files\\QUILLMARK HIVEKEEPER", nullptr, true},
        {"a quote in it", own + L"\" /qn TRANSFORMS=\"x", nullptr, false},
        {"a line break in it", own + L"\r\nX", nullptr, false},
        {"a C1 control in it", own + L"\x85", nullptr, false},
        {"a quote even where the facts agree", own + L"\" /qn",
         [](Install_Folder::Facts &f) {
             // Here the folder given, the program's own and the registered one all hold the same
             // quote. Comparing them would find no difference, so the characters have to be judged
             // separately.
             f.own_folder = f.registered_location = L"C:\\Program Files\\Quillmark Hivekeeper\" /qn";
         },
         false},
        {"empty", L"", nullptr, false},
        {"another folder", L"C:\\Users\\Someone\\Hivekeeper", nullptr, false},
        {"not where the program runs", own,
         [](Install_Folder::Facts &f) { f.own_folder = L"C:\\Users\\Someone\\Hivekeeper"; }, false},
        {"nothing registered", own, [](Install_Folder::Facts &f) { f.registered_location.clear(); }, false},
        {"registered elsewhere", own, [](Install_Folder::Facts &f) { f.registered_location = L"D:\\Other"; }, false},
        {"registered with a trailing backslash", own,
         [](Install_Folder::Facts &f) { f.registered_location += L"\\"; }, true},
        {"a link", own, [](Install_Folder::Facts &f) { f.link_or_missing = true; }, false},
        {"users may write it", own,
         [](Install_Folder::Facts &f) { f.security = L"O:BAD:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;BU)"; },
         false},
        {"a user owns it", own,
         [](Install_Folder::Facts &f) { f.security = L"O:S-1-5-21-1-2-3-1001D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)"; },
         false},
        {"no DACL", own, [](Install_Folder::Facts &f) { f.security = L"O:BA"; }, false},
        {"its rights unreadable", own, [](Install_Folder::Facts &f) { f.security.clear(); }, false},
        {"everybody may change its rights", own,
         [](Install_Folder::Facts &f) { f.security = L"O:BAD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;WD;;;WD)"; }, false},
        {"only what users make later is theirs", own,
         [](Install_Folder::Facts &f) {
             // The entry for the creator is marked IO, inherit only: it does not apply to this
             // folder, only to what is made in it later. Users themselves have 0x1200a9, read and
             // execute, so the folder is accepted.
             f.security = L"O:BAD:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICIIO;GA;;;CO)(A;OICI;0x1200a9;;;BU)";
         },
         true},
        {"TrustedInstaller owns it", own,
         [](Install_Folder::Facts &f) {
             // The long SID is that of the TrustedInstaller service, which owns parts of Windows;
             // as owner and with full access it is accepted like the Administrators group.
             f.security = L"O:S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"
                          L"D:(A;;FA;;;S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464)(A;;0x1200a9;;;BU)";
         },
         true},
        {"users may take it from the folder above", own,
         [](Install_Folder::Facts &f) { f.parent_security = L"O:BAD:(A;;FA;;;BA)(A;;0x40;;;AU)"; }, false},
        {"users may add folders beside it", own,
         [](Install_Folder::Facts &f) { f.parent_security = L"O:BAD:(A;;FA;;;BA)(A;;0x4;;;AU)"; }, true},
        {"the folder above unreadable", own, [](Install_Folder::Facts &f) { f.parent_security = L"?"; }, false},
    };
    // The rights on the folder above matter too. 0x40 there is the right to delete children, with
    // which users could take the folder away and put their own in its place; 0x4 only lets them
    // add folders beside it and is accepted. A descriptor that cannot be parsed is refused.
    for (const Case &c : cases) {
        Install_Folder::Facts facts = Test_Update_Rules::Safe_Folder(own);
        if (c.change)
            c.change(facts);
        int why = 0;
        const std::wstring taken = Install_Folder::Check(c.given, facts, why);
        EXPECT_EQ(c.taken, !taken.empty()) << c.what;
        // The result equals the program's own folder except for letter case, so a trailing
        // backslash in the given path has been removed by then.
        if (c.taken)
            EXPECT_EQ(CSTR_EQUAL, CompareStringOrdinal(taken.c_str(), -1, own.c_str(), -1, TRUE)) << c.what;
        else
            EXPECT_NE(0, why) << c.what;
    }
}

// What the program reads of the machine: its own image's folder, the registered location,
// and links on the way.
TEST_F(UpdateWorkerTest, TheFolderFactsComeFromTheImageTheMachineAndTheFileSystem)
{
    const std::wstring location = folder + L"\\Registered";
    CreateDirectoryW(location.c_str(), nullptr);
    Plant_Entry(KEY_WOW64_64KEY, L"Quillmark Hivekeeper");
    // Plant_Entry writes no InstallLocation, so the entry is opened once more to add it, in the
    // same view in which it was planted.
    HKEY entry = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(Uninstall_List) + L"\\" + Entry_Name).c_str(),
                                           0, KEY_SET_VALUE | KEY_WOW64_64KEY, &entry));
    RegSetValueExW(entry, L"InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE *>(location.c_str()),
                   static_cast<DWORD>((location.size() + 1) * 2));
    RegCloseKey(entry);
    Install_Folder::Facts facts = Install_Folder::Read(location);
    // The program that runs is the test itself, so its folder is the one expected here, although
    // the folder asked about is another.
    EXPECT_EQ(TestPaths::Executable_Folder(), facts.own_folder);
    EXPECT_EQ(location, facts.registered_location);
    EXPECT_FALSE(facts.link_or_missing);
    EXPECT_FALSE(facts.security.empty());
    // A folder that does not exist is reported by the same flag as a link, so Check refuses both
    // on the same ground.
    EXPECT_TRUE(Install_Folder::Read(folder + L"\\missing").link_or_missing);
    const std::wstring links = TestPaths::Executable_Folder() + L"\\update_folder_links";
    ASSERT_NE(0u, GetFileAttributesW((links + L"\\linked").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    // A link anywhere in the path counts, not just at its end: "linked\inside" is itself an
    // ordinary folder but is reached through a link. The same name below "real" shows that the
    // flag is not simply set for this tree.
    EXPECT_TRUE(Install_Folder::Read(links + L"\\linked").link_or_missing);
    EXPECT_TRUE(Install_Folder::Read(links + L"\\linked\\inside").link_or_missing) << "a link on the way";
    EXPECT_FALSE(Install_Folder::Read(links + L"\\real\\inside").link_or_missing);
}

// A refused folder stops the update before anything is downloaded, uninstalled or run.
TEST_F(UpdateWorkerTest, ARefusedInstallFolderTouchesNothing)
{
    Plant_Entry(KEY_WOW64_64KEY, L"Quillmark Hivekeeper");
    auto server = Serve(200);
    Update_Rules rules = Test_Update_Rules::Rules();
    // Replaces only the reading of the facts. They are built from the folder given, so path and
    // registration agree with it, and the full access for Users written below is what makes the
    // first folder fail; the second one also has a quote in it.
    rules.read_folder = [](const std::wstring &given) {
        Install_Folder::Facts facts = Test_Update_Rules::Safe_Folder(given);
        facts.security = L"O:BAD:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;BU)";
        return facts;
    };
    for (const std::wstring &given : {install_folder, install_folder + L"\" /qn X=\"y"}) {
        FakeVerifier verifier;
        RecordingUi ui;
        UpdateWorker worker(server->Url(L"/setup.exe"), given, L"127.0.0.1", verifier, ui, rules);
        EXPECT_EQ(UPDATE_FOLDER_REFUSED, worker.Run());
        EXPECT_EQ(1u, ui.warnings.size());
        EXPECT_TRUE(ui.closed);
        EXPECT_TRUE(ui.started.empty());
    }
    // One server serves both rounds, so an empty list covers both: the folder is judged before the
    // first request is sent.
    EXPECT_TRUE(server->Requests().empty()) << "something was downloaded";
    EXPECT_TRUE(Recorded().empty()) << "something ran";
    EXPECT_EQ(L"", Install_Folder_Value());
}

// A package older than the running program, or of no version, is never installed: a
// signed older one would bring back what a newer one mended.
TEST_F(UpdateWorkerTest, AnOlderPackageIsRefused)
{
    Plant_Entry(KEY_WOW64_64KEY, L"Quillmark Hivekeeper");
    struct Case {
        const char *what;
        PackedVersion own;
        Update_Result result;
    } cases[] = {
        {"older than the running program", Pack_Version(2, 0, 1, 1), UPDATE_DOWNGRADE_REFUSED},
        {"older by its main number", Pack_Version(3, 0, 0, 0), UPDATE_DOWNGRADE_REFUSED},
        {"the running version again", Pack_Version(2, 0, 1, 0), UPDATE_DONE},
        {"newer", Pack_Version(1, 9, 9, 9), UPDATE_DONE},
    };
    for (const Case &c : cases) {
        DeleteFileW(record.c_str());
        auto server = Serve(200);
        FakeVerifier verifier;
        RecordingUi ui;
        UpdateWorker worker(server->Url(L"/setup.exe"), install_folder, L"127.0.0.1", verifier, ui,
                            Test_Update_Rules::Rules(c.own));
        EXPECT_EQ(c.result, worker.Run()) << c.what;
        const std::wstring package_folder = worker.Package_Path().substr(0, worker.Package_Path().find_last_of(L'\\'));
        // Holds for both outcomes: a refused package is removed along with its folder just as one
        // that has been installed.
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(package_folder.c_str())) << c.what;
        if (c.result == UPDATE_DOWNGRADE_REFUSED) {
            EXPECT_TRUE(Recorded().empty()) << c.what << ": something ran";
            EXPECT_EQ(1u, ui.warnings.size()) << c.what;
            EXPECT_TRUE(ui.started.empty()) << c.what;
        } else {
            // the package alone: it takes the installed copy's place
            EXPECT_EQ(1u, Recorded().size()) << c.what;
        }
    }
    // a package that names no version
    auto server = Serve(200, true, TestPaths::Read_File(TestPaths::Executable_Folder() + L"\\fake_unversioned.exe"));
    FakeVerifier verifier;
    RecordingUi ui;
    DeleteFileW(record.c_str());
    // The running program is given version 0, the value that a package without a version reads as.
    // The two are equal, and an equal version was accepted above, so the refusal has to come from
    // the absence of a version itself.
    UpdateWorker worker(server->Url(L"/setup.exe"), install_folder, L"127.0.0.1", verifier, ui,
                        Test_Update_Rules::Rules(0));
    EXPECT_EQ(UPDATE_DOWNGRADE_REFUSED, worker.Run());
    EXPECT_TRUE(Recorded().empty());
}

// The version of a Windows Installer package is its database's ProductVersion, read
// without running any of it.
TEST(UpdatePackage, AnInstallerPackagesVersionIsItsProductVersion)
{
    const std::wstring folder = TestPaths::Make_Scratch_Folder(L"update msi version");
    const std::wstring path = folder + L"\\package.msi";
    MSIHANDLE database = 0;
    // The cast matches the signedness of what the installer functions return, which keeps the
    // comparison inside the macro free of warnings.
    ASSERT_EQ(static_cast<UINT>(ERROR_SUCCESS), MsiOpenDatabaseW(path.c_str(), MSIDBOPEN_CREATE, &database));
    MSIHANDLE view = 0;
    // Builds the smallest database that will do: first the table, then its two rows, in this order
    // because a row needs its table. Each statement gets a view of its own, which is closed before
    // the next one is opened.
    for (const wchar_t *query :
         {L"CREATE TABLE `Property` (`Property` CHAR(72) NOT NULL, `Value` CHAR(0) NOT NULL PRIMARY KEY `Property`)",
          L"INSERT INTO `Property` (`Property`, `Value`) VALUES ('ProductName', 'Quillmark Hivekeeper')",
          L"INSERT INTO `Property` (`Property`, `Value`) VALUES ('ProductVersion', '2.0.3.4')"}) {
        ASSERT_EQ(static_cast<UINT>(ERROR_SUCCESS), MsiDatabaseOpenViewW(database, query, &view));
        ASSERT_EQ(static_cast<UINT>(ERROR_SUCCESS), MsiViewExecute(view, 0));
        MsiCloseHandle(view);
    }
    // Nothing is written to the file before the commit. The handle is closed as well, so that the
    // functions under test open a finished file that nobody holds.
    ASSERT_EQ(static_cast<UINT>(ERROR_SUCCESS), MsiDatabaseCommit(database));
    MsiCloseHandle(database);
    EXPECT_EQ(PACKAGE_MSI, Detect_Package_Kind(path));
    EXPECT_EQ(Pack_Version(2, 0, 3, 4), Package_Version(PACKAGE_MSI, path));
    // The other kinds are read from the version block of the file. This is the version that the
    // tests of older packages count on.
    EXPECT_EQ(Pack_Version(2, 0, 1, 0),
              Package_Version(PACKAGE_NSIS, TestPaths::Executable_Folder() + L"\\update_recorder.exe"));
    // An absent file gives version 0, not an error, and the worker refuses a package with that
    // version.
    EXPECT_EQ(0u, Package_Version(PACKAGE_MSI, folder + L"\\missing.msi"));
    TestPaths::Remove_Tree(folder);
}

// The program's own rule: a plain HTTP address is never downloaded from.
TEST_F(UpdateWorkerTest, APlainHttpAddressIsNeverDownloaded)
{
    Plant_Entry(KEY_WOW64_64KEY, L"Quillmark Hivekeeper");
    auto server = Serve(200);
    FakeVerifier verifier;
    RecordingUi ui;
    Update_Rules rules = Test_Update_Rules::Rules();
    // Puts the program's own address rule back in place of the one in the test rules, which has to
    // let plain HTTP through for the loopback server to be usable. The host is the right one here,
    // so the scheme alone is refused.
    rules.address_allowed = Update_Rules().address_allowed;
    UpdateWorker worker(server->Url(L"/setup.exe"), install_folder, L"127.0.0.1", verifier, ui, rules);
    EXPECT_EQ(UPDATE_ADDRESS_REFUSED, worker.Run());
    EXPECT_TRUE(server->Requests().empty());
    EXPECT_TRUE(Recorded().empty());
    EXPECT_EQ(0, verifier.calls);
}

// msiexec and the self-extracting packages read their line by the standard rules: the
// folder and the package come back as exactly one argument each.
TEST(UpdatePackage, ArgumentsAreQuotedByTheStandardRules)
{
    struct Case {
        std::wstring argument;
        std::wstring quoted;
    } cases[] = {
        {L"C:\\Program Files\\Q", L"\"C:\\Program Files\\Q\""},
        {L"C:\\", L"\"C:\\\\\""},
        {L"C:\\a b\\\\", L"\"C:\\a b\\\\\\\\\""},
        {L"a\\\"b", L"\"a\\\\\\\"b\""},
        {L"", L"\"\""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.quoted, Quoted_Argument(c.argument));
        // Puts the argument between two others and lets Windows split the line. Three parts mean
        // that it neither fell apart at a blank nor ran on into "next", as it would if its last
        // backslash escaped the closing quote.
        const std::wstring line = L"x.exe " + Quoted_Argument(c.argument) + L" next";
        int count = 0;
        wchar_t **argv = CommandLineToArgvW(line.c_str(), &count);
        ASSERT_NE(nullptr, argv);
        ASSERT_EQ(3, count) << std::string(line.begin(), line.end());
        EXPECT_EQ(c.argument, argv[1]);
        EXPECT_STREQ(L"next", argv[2]);
        // CommandLineToArgvW returns the array and its texts as one block, so this single call
        // frees them all.
        LocalFree(argv);
    }
    // a root folder's backslash does not swallow the closing quote
    const std::wstring msi = Package_Command_Line(PACKAGE_MSI_WRAPPER, L"C:\\T\\p.exe", L"D:\\");
    int count = 0;
    wchar_t **argv = CommandLineToArgvW(msi.c_str(), &count);
    ASSERT_NE(nullptr, argv);
    ASSERT_EQ(4, count);
    EXPECT_STREQ(L"INSTALLDIR=D:\\", argv[3]);
    LocalFree(argv);
    // a quote or a control character never reaches a command line
    for (const wchar_t *folder : {L"C:\\a\" /qn \"b", L"C:\\a\r\nb", L"C:\\a\tb"})
        for (Package_Kind kind : {PACKAGE_NSIS, PACKAGE_MSI, PACKAGE_MSI_WRAPPER})
            EXPECT_EQ(L"", Package_Command_Line(kind, L"C:\\T\\p.exe", folder));
}

// A signer of the right name or pin still counts only when its chain ends in a root of this
// computer's own store; a self-made certificate is in none.
TEST(UpdatePackage, TheSignerMustLeadToARootOfTheMachine)
{
    // This certificate has the right name and its pin is given as well, so neither can be the
    // cause of the refusal; only the chain remains, and the reason has to mention the root.
    TestCertificate ours(L"CN=Quillmark Software");
    ASSERT_NE(nullptr, ours.Get());
    std::wstring failure;
    EXPECT_FALSE(Accept_Signer(ours.Get(), nullptr, L"Quillmark Software", ours.Thumbprint(), failure));
    EXPECT_NE(std::wstring::npos, failure.find(L"root")) << std::string(failure.begin(), failure.end());
    EXPECT_FALSE(Chains_To_Machine_Root(ours.Get(), nullptr));
    EXPECT_FALSE(Chains_To_Machine_Root(nullptr, nullptr));
    // Emptied so that the next message can only come from the second call.
    failure.clear();
    // This certificate fails on both grounds, and the message names the signer: the name is judged
    // before the chain is.
    EXPECT_FALSE(Accept_Signer(ours.Get(), nullptr, L"Somebody Else", L"", failure));
    EXPECT_NE(std::wstring::npos, failure.find(L"not signed by")) << std::string(failure.begin(), failure.end());
}

// The signer check's refusals are told in the language given; a publisher's name is put in
// as it stands, never read as a format.
TEST(UpdatePackage, TheSignerRefusalsFollowTheLanguage)
{
    TestCertificate ours(L"CN=Quillmark Software");
    ASSERT_NE(nullptr, ours.Get());
    // The %s in the name is the test: a publisher used as part of a format would lose it or read
    // an argument that is not there, while the expected texts hold it unchanged.
    const std::wstring publisher = L"Somebody %s Else";
    struct Case {
        int language;
        const wchar_t *not_signed;
    } cases[] = {
        {AsLanguage_Manager::LANGUAGE_ENGLISH, L"The update package is not signed by Somebody %s Else."},
        {AsLanguage_Manager::LANGUAGE_FRENCH, L"Le package de mise \u00E0 jour n\u2019est pas sign\u00E9 par Somebody %s Else."},
        {AsLanguage_Manager::LANGUAGE_GERMAN, L"Das Update-Paket ist nicht von Somebody %s Else signiert."},
        {AsLanguage_Manager::LANGUAGE_ITALIAN, L"Il pacchetto di aggiornamento non \u00E8 firmato da Somebody %s Else."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        Test_Language language(c.language);
        std::wstring failure;
        EXPECT_FALSE(Accept_Signer(ours.Get(), nullptr, publisher, L"", failure, &language));
        EXPECT_EQ(failure, c.not_signed);
        failure.clear();
        // The right name and pin lead past the first refusal to the second one, so both messages
        // of the signer check are seen in each language.
        EXPECT_FALSE(Accept_Signer(ours.Get(), nullptr, L"Quillmark Software", ours.Thumbprint(), failure, &language));
        EXPECT_EQ(failure, language.Get_String(1843));
    }
    // without a language, English
    std::wstring failure;
    EXPECT_FALSE(Accept_Signer(ours.Get(), nullptr, L"Quillmark Software", ours.Thumbprint(), failure));
    EXPECT_EQ(failure, L"The update package's signature does not lead to a root certificate of this computer.");
}
