// The importer on its own: a name holding a NUL left out whole, never cut into another name;
// a hive's file writing only into its hive; a key kept as it is; a stop inside a file; the flush of
// every hive written, the user's classes included; a deletion deeper than any recursion could go.

#include <gtest/gtest.h>
#include <windows.h>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>
#include "CProgramLog.h"
#include "Child_Test.h"
#include "Counted_Registry.h"
#include "Reg_File_Importer.h"
#include "Reg_File_Reader.h"
#include "RegistryFixture.h"
#include "Registry_Link.h"
#include "Registry_Without_Links.h"
#include "Process_Start.h"

namespace {
const std::wstring Scratch = L"Software\\HkImporterTest";
const std::wstring Scratch_Name = L"HKEY_CURRENT_USER\\" + Scratch;
const std::wstring Machine_Scratch = L"SOFTWARE\\HkImporterTest";
const std::wstring Machine_Classes = L"SOFTWARE\\Classes\\HkImporterTest";
const std::wstring User_Class = L"Software\\Classes\\HkImporterTest";
const std::wstring Deep = L"Software\\HkImporterDeep";
const std::wstring Nul(1, L'\0');

std::string Unicode_File(const std::wstring &body)
{
    const std::wstring text = L"Windows Registry Editor Version 5.00\r\n\r\n" + body;
    std::string bytes = "\xff\xfe";
    bytes.append(reinterpret_cast<const char *>(text.data()), text.size() * sizeof(wchar_t));
    return bytes;
}

std::vector<BYTE> Sz(const std::wstring &text)
{
    const BYTE *start = reinterpret_cast<const BYTE *>(text.c_str());
    return std::vector<BYTE>(start, start + (text.size() + 1) * sizeof(wchar_t));
}

// The chain below Deep, however deep, removed without a recursion.
void Delete_Chain()
{
    std::vector<HKEY> keys(1);
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Deep.c_str(), 0, KEY_ALL_ACCESS, &keys[0]) != ERROR_SUCCESS)
        return;
    HKEY below = nullptr;
    while (RegOpenKeyExW(keys.back(), L"d", 0, KEY_ALL_ACCESS, &below) == ERROR_SUCCESS)
        keys.push_back(below);
    for (size_t i = keys.size(); i-- > 1;) {
        RegCloseKey(keys[i]);
        RegDeleteKeyW(keys[i - 1], L"d");
    }
    RegCloseKey(keys[0]);
    RegDeleteKeyW(HKEY_CURRENT_USER, Deep.c_str());
}

std::vector<HKEY> flushed;
LONG WINAPI Recorded_Flush(HKEY key)
{
    flushed.push_back(key);
    return RegFlushKey(key);
}
LONG WINAPI Failing_Flush(HKEY)
{
    return ERROR_WRITE_FAULT;
}

class Importer : public ::testing::Test {
protected:
    // the user's classes as Windows always has them (a Wine prefix may lack the key)
    void SetUp() override
    {
        Clean();
        classes_made = !RegistryFixture::Key_Exists(HKEY_CURRENT_USER, L"Software\\Classes");
        HKEY classes = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, nullptr, 0, KEY_READ,
                                                 nullptr, &classes, nullptr));
        RegCloseKey(classes);
    }
    void TearDown() override
    {
        Clean();
        if (classes_made)
            RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Classes");
        classes_made = false;
    }
    bool classes_made = false;
    void Clean()
    {
        Reg_File_Importer::Set_Flusher(nullptr);
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Scratch);
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, User_Class);
        RegDeleteValueW(HKEY_CURRENT_USER, L"T");
        HKEY classes = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, KEY_SET_VALUE, &classes) == ERROR_SUCCESS) {
            RegDeleteValueW(classes, L"planted");
            RegCloseKey(classes);
        }
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, Machine_Scratch.c_str());
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, Machine_Classes.c_str());
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ClassesHkImporterTest");
        RegDeleteTreeW(HKEY_USERS, L".DEFAULT\\Software\\HkImporterTest");
        Delete_Chain();
    }
};
}

// Each name the registry would cut at its NUL, handed to the importer as a reader hands it:
// nothing of it is written or deleted, and it is counted as not written.
TEST_F(Importer, ANameHoldingANulIsLeftOutWholeNeverCut)
{
    struct Row {
        const char *what;
        std::wstring section;
        bool deletion;
        std::wstring value;     // a value written into the section, "" for none
        std::wstring forgotten; // a value deleted there, "" for none
    };
    const Row rows[] = {
        {"a deletion cut above its key", Scratch_Name + L"\\Wide" + Nul + L"\\Target", true, L"", L""},
        {"a key cut into a root's", L"HKEY_CURRENT_USER\\" + Nul + Scratch + L"\\T", false, L"T", L""},
        {"a key cut into the system's link", L"HKEY_CURRENT_USER\\Software\\Classes" + Nul + L"x", false,
         L"planted", L""},
        {"a value cut short", Scratch_Name + L"\\Plain", false, L"Deb" + Nul + L"ugger", L""},
        {"a value deletion cut short", Scratch_Name + L"\\Plain", false, L"", L"Kept" + Nul + L"x"},
    };
    for (const Row &row : rows) {
        ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, Scratch + L"\\Wide\\Target", L"v", L"kept"));
        ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, Scratch + L"\\Plain", L"Kept", L"kept"));
        Reg_File_Importer importer;
        Reg_File_Reader::Sink &sink = importer;
        sink.Section(row.section, row.deletion);
        const std::vector<BYTE> data = Sz(L"written");
        if (!row.value.empty())
            sink.Value(row.value, REG_SZ, data.data(), static_cast<DWORD>(data.size()));
        if (!row.forgotten.empty())
            sink.Delete_Value(row.forgotten);
        EXPECT_EQ(1u, importer.Not_Written()) << row.what;
        EXPECT_EQ(0u, importer.Values_Written()) << row.what;
        EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Scratch + L"\\Wide\\Target", L"v")) << row.what;
        EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Scratch + L"\\Plain", L"Kept")) << row.what;
        EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Scratch + L"\\T")) << row.what;
        EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Scratch + L"\\Plain", L"Deb")) << row.what;
        EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, L"Software\\Classes", L"planted")) << row.what;
    }

    // the same deletion in a file's bytes, as a zeroed block of a damaged file gives it
    const std::string file =
        Unicode_File(L"[-" + Scratch_Name + L"\\Wide" + Nul + L"\\Target]\r\n\r\n[" + Scratch_Name + L"\\Plain]\r\n\"Deb" +
                     Nul + L"ugger\"=\"x\"\r\n\"ok\"=\"written\"\r\n");
    Reg_File_Importer importer;
    EXPECT_TRUE(importer.Import(file.data(), file.size()));
    EXPECT_EQ(2u, importer.Left_Out());
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Scratch + L"\\Wide\\Target", L"v"));
    EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Scratch + L"\\Plain", L"Deb"));
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Scratch + L"\\Plain", L"ok"));
}

// A key the system keeps closed to this token is in a hive backup by its name alone: that
// header asks nothing and is not left out; a value below it in the file is.
TEST_F(Importer, AClosedKeysHeaderAloneAsksNothingAndAValueBelowItIsLeftOut)
{
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, Scratch + L"\\Closed", L"kept", L"as it was"));
    RegistryFixture::Locked_Key lock(HKEY_CURRENT_USER, Scratch + L"\\Closed", L"D:P(D;;KA;;;WD)");
    ASSERT_TRUE(lock.locked);
    const std::string alone = Unicode_File(L"[" + Scratch_Name + L"\\Closed]\r\n\r\n[" + Scratch_Name +
                                           L"\\After]\r\n\"v\"=\"written\"\r\n");
    Reg_File_Importer importer;
    EXPECT_TRUE(importer.Import(alone.data(), alone.size()));
    EXPECT_EQ(0u, importer.Left_Out());
    EXPECT_EQ(1u, importer.Values_Written());
    const std::string asking = Unicode_File(L"[" + Scratch_Name + L"\\Closed]\r\n\"kept\"=\"changed\"\r\n\"more\"=-\r\n");
    Reg_File_Importer refused;
    EXPECT_TRUE(refused.Import(asking.data(), asking.size()));
    EXPECT_EQ(1u, refused.Not_Written()) << "the key is told once";
}

// On Windows the user's classes are behind a link of the system's in HKEY_USERS too
// (<SID>\Software\Classes), made so here: a section there is written into the classes hive,
// never taken for a link met.
TEST_F(Importer, TheUsersClassesBelowHkeyUsersAreWrittenThroughTheSystemsLink)
{
    Registry_Link::Windows_Classes_Layout layout;
    ASSERT_TRUE(layout.Made());
    const std::wstring in_hive = Registry_Link::Windows_Classes_Layout::Hive() + L"\\HkImporterTest";
    struct Gone {
        std::wstring path;
        ~Gone() { RegistryFixture::Delete_Tree(HKEY_USERS, path); }
    } gone{in_hive};
    const std::string file = Unicode_File(L"[HKEY_USERS\\" + Registry_Link::User_Sid() +
                                          L"\\Software\\Classes\\HkImporterTest]\r\n@=\"the user's class\"\r\n");
    Reg_File_Importer importer;
    EXPECT_TRUE(importer.Import(file.data(), file.size()));
    EXPECT_EQ(0u, importer.Links_Met());
    EXPECT_EQ(0u, importer.Left_Out());
    std::wstring text;
    EXPECT_TRUE(RegistryFixture::Read_Text(HKEY_USERS, in_hive, nullptr, text));
    EXPECT_EQ(L"the user's class", text);
}

// A file that may write one hive leaves every section of another out and counts it; the
// classes file writes the machine's classes alone.
TEST_F(Importer, AHivesFileWritesOnlyIntoItsHive)
{
    struct Row {
        const char *what;
        HKEY root;
        std::wstring below;
        bool view;
        std::wstring section;
        HKEY written_root;
        std::wstring written; // the key the section writes, if it is allowed
        bool allowed;
    };
    const Row rows[] = {
        {"the user's own", HKEY_CURRENT_USER, L"", false, Scratch_Name, HKEY_CURRENT_USER, Scratch, true},
        {"the user's classes", HKEY_CURRENT_USER, L"", false, L"HKEY_CURRENT_USER\\" + User_Class, HKEY_CURRENT_USER,
         User_Class, true},
        {"the machine's in the user's", HKEY_CURRENT_USER, L"", false, L"HKEY_LOCAL_MACHINE\\" + Machine_Scratch,
         HKEY_LOCAL_MACHINE, Machine_Scratch, false},
        {"short names alike", HKEY_CURRENT_USER, L"", false, L"HKLM\\" + Machine_Scratch, HKEY_LOCAL_MACHINE,
         Machine_Scratch, false},
        {"another user's in the user's", HKEY_CURRENT_USER, L"", false,
         L"HKEY_USERS\\.DEFAULT\\Software\\HkImporterTest", HKEY_USERS, L".DEFAULT\\Software\\HkImporterTest", false},
        {"the merged view in the user's", HKEY_CURRENT_USER, L"", false, L"HKEY_CLASSES_ROOT\\HkImporterTest",
         HKEY_CURRENT_USER, User_Class, false},
        {"the machine's classes", HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes", true,
         L"HKEY_LOCAL_MACHINE\\" + Machine_Classes, HKEY_LOCAL_MACHINE, Machine_Classes, true},
        {"a name that only begins like them", HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes", true,
         L"HKEY_LOCAL_MACHINE\\SOFTWARE\\ClassesHkImporterTest", HKEY_LOCAL_MACHINE,
         L"SOFTWARE\\ClassesHkImporterTest", false},
        {"the rest of the machine's in the classes file", HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes", true,
         L"HKEY_LOCAL_MACHINE\\" + Machine_Scratch, HKEY_LOCAL_MACHINE, Machine_Scratch, false},
    };
    for (const Row &row : rows) {
        ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_LOCAL_MACHINE, Machine_Scratch + L"\\Keep", L"v", L"kept"));
        Reg_File_Importer importer;
        importer.Restrict_To(row.root, row.below, row.view);
        const std::string file = Unicode_File(L"[" + row.section + L"]\r\n\"v\"=\"written\"\r\n\r\n[-HKEY_LOCAL_MACHINE\\" +
                                              Machine_Scratch + L"\\Keep]\r\n\r\n");
        EXPECT_TRUE(importer.Import(file.data(), file.size())) << row.what;
        EXPECT_EQ(row.allowed, RegistryFixture::Value_Exists(row.written_root, row.written, L"v")) << row.what;
        EXPECT_EQ(row.allowed ? 1u : 2u, importer.Other_Hive()) << row.what;
        EXPECT_EQ(importer.Other_Hive(), importer.Left_Out()) << row.what;
        EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_LOCAL_MACHINE, Machine_Scratch + L"\\Keep", L"v")) << row.what;
        RegDeleteTreeW(row.written_root, row.written.c_str());
    }
    // lifted, a file writes any root again
    Reg_File_Importer importer;
    importer.Restrict_To(HKEY_CURRENT_USER, L"", false);
    importer.Allow_All();
    const std::string file = Unicode_File(L"[HKEY_LOCAL_MACHINE\\" + Machine_Scratch + L"]\r\n\"v\"=\"written\"\r\n");
    EXPECT_TRUE(importer.Import(file.data(), file.size()));
    EXPECT_EQ(0u, importer.Left_Out());
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_LOCAL_MACHINE, Machine_Scratch, L"v"));
}

// A key kept stays as it is, whichever name of the user's hive the file gives it; the keys
// beside it, and one whose name only begins like it, are written.
TEST_F(Importer, AKeyKeptStaysAsItIsAndTheRestIsWritten)
{
    const std::wstring kept = Scratch + L"\\Kept";
    const std::wstring users = L"HKEY_USERS\\" + Registry_Link::User_Sid() + L"\\";
    struct Row {
        const char *what;
        std::wstring section;
    } rows[] = {
        {"the key", Scratch_Name + L"\\Kept"},
        {"its name in other letters", L"HKEY_CURRENT_USER\\" + Scratch + L"\\KEPT"},
        {"a key below it", Scratch_Name + L"\\Kept\\Below"},
        {"the key below the user's SID", users + kept},
    };
    for (const Row &row : rows) {
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Scratch);
        ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, kept, L"v", L"now"));
        Reg_File_Importer importer;
        importer.Keep(HKEY_CURRENT_USER, kept);
        importer.Keep(HKEY_USERS, Registry_Link::User_Sid() + L"\\" + kept);
        const std::string file =
            Unicode_File(L"[" + row.section + L"]\r\n\"v\"=\"then\"\r\n\r\n[-" + row.section + L"]\r\n\r\n[" +
                         Scratch_Name + L"\\Beside]\r\n\"v\"=\"then\"\r\n\r\n[" + Scratch_Name +
                         L"\\KeptNot]\r\n\"v\"=\"then\"\r\n\r\n");
        EXPECT_TRUE(importer.Import(file.data(), file.size())) << row.what;
        std::wstring text;
        EXPECT_TRUE(RegistryFixture::Read_Text(HKEY_CURRENT_USER, kept, L"v", text)) << row.what;
        EXPECT_EQ(L"now", text) << row.what;
        EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, kept + L"\\Below")) << row.what;
        EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Scratch + L"\\Beside", L"v")) << row.what;
        EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Scratch + L"\\KeptNot", L"v")) << row.what;
        EXPECT_EQ(2u, importer.Kept()) << row.what;
        EXPECT_EQ(0u, importer.Left_Out()) << row.what;
    }
    RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Scratch);
}

// A stop asked for is seen inside the file: what follows is not written, and the file is
// not told imported.
TEST_F(Importer, AStopInsideAFileLeavesTheRestOfItUnwritten)
{
    std::wstring body;
    for (int i = 0; i < 6000; ++i)
        body += L"[" + Scratch_Name + L"\\k" + std::to_wstring(i) + L"]\r\n\"v\"=\"x\"\r\n\r\n";
    const std::string file = Unicode_File(body);
    for (bool stopped : {false, true}) {
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Scratch);
        std::atomic<bool> run(!stopped);
        Reg_File_Importer importer;
        EXPECT_EQ(!stopped, importer.Import(file.data(), file.size(), &run)) << stopped;
        EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Scratch + L"\\k0", L"v")) << stopped;
        EXPECT_EQ(!stopped, RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Scratch + L"\\k5999")) << stopped;
        // the reader asks every few thousand lines
        if (stopped)
            EXPECT_LT(importer.Sections_Written(), 6000u);
        else
            EXPECT_EQ(6000u, importer.Sections_Written());
    }
}

// The flush reaches a key of each hive written: the user's classes are a hive of their own
// behind the system's link (on Windows), which a flush of HKEY_CURRENT_USER leaves alone.
TEST_F(Importer, TheFlushReachesEveryHiveWrittenTheUsersClassesIncluded)
{
    struct Row {
        const char *what;
        std::wstring body;
        size_t keys_of_their_own; // flushed keys that are no root
    };
    const Row rows[] = {
        {"the user's hive", L"[" + Scratch_Name + L"]\r\n\"v\"=\"1\"\r\n", 0},
        {"the user's classes", L"[HKEY_CURRENT_USER\\" + User_Class + L"]\r\n\"v\"=\"1\"\r\n", 1},
        {"a deletion in them", L"[-HKEY_CURRENT_USER\\" + User_Class + L"\\gone]\r\n", 1},
    };
    for (const Row &row : rows) {
        ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, User_Class + L"\\gone", L"v", L"there"));
        Reg_File_Importer::Set_Flusher(&Recorded_Flush);
        flushed.clear();
        Reg_File_Importer importer;
        const std::string file = Unicode_File(row.body);
        ASSERT_TRUE(importer.Import(file.data(), file.size())) << row.what;
        EXPECT_TRUE(importer.Flush()) << row.what;
        size_t own = 0, user_root = 0;
        for (HKEY key : flushed) {
            own += Registry_Key::Is_Predefined(key) ? 0 : 1;
            user_root += key == HKEY_CURRENT_USER ? 1 : 0;
        }
        EXPECT_EQ(row.keys_of_their_own, own) << row.what;
        EXPECT_EQ(1u, user_root) << row.what;

        Reg_File_Importer::Set_Flusher(&Failing_Flush);
        EXPECT_FALSE(importer.Flush()) << row.what;
    }
}

// The deletion of the test below in a process of its own: a stack overflow there ends the
// process, which the test sees, where in the test's own process it could end it as a pass.
TEST(Importer_Child, DISABLED_DeletesTheDeepChain)
{
    const std::string file = Unicode_File(L"[-HKEY_CURRENT_USER\\" + Deep + L"]\r\n");
    Reg_File_Importer importer;
    ASSERT_TRUE(importer.Import(file.data(), file.size()));
    EXPECT_EQ(0u, importer.Left_Out());
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Deep));
    std::printf("hk-deep-deletion-whole\n");
}

// Deeper than any recursion on the thread's stack could go (Windows stops at 512 levels, Wine
// does not): the deletion line removes the whole chain.
TEST_F(Importer, ADeletionOfAChainDeeperThanAnyRecursionRemovesItWhole)
{
    const int depth = 12000;
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, Deep.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &key, nullptr));
    key = RegistryFixture::Make_Chain(key, L"d", depth);
    ASSERT_NE(nullptr, key);
    RegCloseKey(key);

    wchar_t self[MAX_PATH] = {}, temp[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    GetTempPathW(MAX_PATH, temp);
    const std::wstring output = std::wstring(temp) + L"hk-importer-child.txt";
    SECURITY_ATTRIBUTES inherited = {sizeof(inherited), nullptr, TRUE};
    HANDLE out = CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, out);
    std::wstring line = L"\"" + std::wstring(self) +
                        L"\" --gtest_filter=Importer_Child.DISABLED_DeletesTheDeepChain --gtest_also_run_disabled_tests";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = out;
    PROCESS_INFORMATION child = {};
    const BOOL started = Process_Start::Tried([&] {
        return CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
    });
    CloseHandle(out);
    ASSERT_TRUE(started);
    const bool ended = WaitForSingleObject(child.hProcess, 120000) == WAIT_OBJECT_0;
    if (!ended)
        TerminateProcess(child.hProcess, 99);
    DWORD code = 99;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    std::string said;
    HANDLE in = CreateFileW(output.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (in != INVALID_HANDLE_VALUE) {
        char buffer[4096];
        DWORD read = 0;
        while (ReadFile(in, buffer, sizeof(buffer), &read, nullptr) && read > 0 && said.size() < (1u << 20))
            said.append(buffer, read);
        CloseHandle(in);
    }
    DeleteFileW(output.c_str());
    ASSERT_TRUE(ended);
    EXPECT_EQ(0u, code) << said;
    // the child's own words, which a process ended by an overflow never writes
    EXPECT_NE(std::string::npos, said.find("hk-deep-deletion-whole")) << said;
    EXPECT_NE(std::string::npos, said.find("[  PASSED  ] 1 test.")) << said;
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Deep));
}

// A restore's deletion of a key holding a subkey whose name begins with a NUL (which, read as
// the name cut there, is the key itself again) ends: everything else below goes, that subkey
// stays with the key, and the log tells both, with the reason, not access denied. In a child,
// so a deletion that never ends fails by its time.
TEST_F(Importer, ADeletionOverANameCutByANulEndsAndTellsWhatStayed)
{
    const std::wstring victim = Scratch + L"\\Victim", cut = Nul + L"X";
    if (Child_Test::Ran_In_Child(90000)) {
        Counted_Registry::Delete_Key(HKEY_CURRENT_USER, victim, cut);
        return;
    }
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, victim + L"\\plain", L"v", L"goes"));
    HKEY made = Counted_Registry::Make_Key(HKEY_CURRENT_USER, victim, cut);
    ASSERT_NE(nullptr, made);
    RegCloseKey(made);
    const size_t logged = GetProgramLog()->Read_Lines().size();

    const std::string file = Unicode_File(L"[-" + Scratch_Name + L"\\Victim]\r\n\r\n");
    Reg_File_Importer importer;
    EXPECT_TRUE(importer.Import(file.data(), file.size()));
    EXPECT_EQ(1u, importer.Not_Written());
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, victim + L"\\plain"));
    Registry_Key left;
    EXPECT_EQ(ERROR_SUCCESS, Registry_Without_Links::Open(HKEY_CURRENT_USER, victim, KEY_READ, left));
    DWORD subkeys = 0;
    RegQueryInfoKeyW(left.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr);
    left.Close();
    EXPECT_EQ(1u, subkeys);

    std::wstring told;
    const std::vector<std::wstring> lines = GetProgramLog()->Read_Lines();
    for (size_t i = logged < lines.size() ? logged : lines.size(); i < lines.size(); ++i)
        told += lines[i] + L"\n";
    EXPECT_NE(std::wstring::npos, told.find(L"A name holding a NUL is left out: "));
    EXPECT_NE(std::wstring::npos, told.find(L"\\Victim\\\\0X")) << std::string(told.begin(), told.end());
    EXPECT_NE(std::wstring::npos,
              told.find(L"could not be written, error " + std::to_wstring(ERROR_BADKEY) + L": " + Scratch_Name))
        << std::string(told.begin(), told.end());
    Counted_Registry::Delete_Key(HKEY_CURRENT_USER, victim, cut);
}
