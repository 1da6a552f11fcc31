/*
 * Judges command texts, as registry entries hold them, by whether the file they name exists, and
 * tests the simpler question of whether a text has the form of a file reference. The fixture lays
 * real files in a scratch folder, the Windows folders and the 32-bit program folders once for its
 * suite. Table rows then pass through Exists or Exists_In, which build a fresh AKey_Descr_Common
 * for each text and ask its Command_File_Exists. Several tables run once bare and then twice
 * inside a Scan_Memo::Scope, where the verdicts must stay the same. The tests change process-wide
 * and machine-wide state (environment variables, working folder, the machine's PATH), so they need
 * rights to write there and must not run side by side.
 */
#include <gtest/gtest.h>
#include "AKey_Descr.h"
#include "AKey_Descr_Common.h"
#include "Scan_Memo.h"
#include "TestPaths.h"

#include <shlobj.h>
#include <cwctype>
#include <string>
#include <vector>

namespace {

// The length GetWindowsDirectoryW returns leaves out the terminator, so it is exactly the number
// of characters to copy. A failed call returns 0 and gives an empty string.
std::wstring Windows_Folder()
{
    wchar_t folder[MAX_PATH];
    UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
    return std::wstring(folder, length);
}

// A small fixture of files: a folder with an executable, a DLL and a folder with a space,
// plus one DLL in the Windows folder and one in its system32 folder (the prefix is the
// test's own; both are removed again).
class CommandLine : public testing::Test {
protected:
    // googletest calls this once before the first test of the suite, so all its tests share these
    // files and must leave them in place. The scratch folder comes first because other paths are
    // built from it.
    static void SetUpTestSuite()
    {
        folder = TestPaths::Make_Scratch_Folder(L"cmdline");
        CreateDirectoryW((folder + L"\\dir with space").c_str(), nullptr);
        // Two letters are the whole content: the tests only ask about these files and never run or
        // load them.
        TestPaths::Write_File(folder + L"\\app.exe", "MZ");
        TestPaths::Write_File(folder + L"\\lib.dll", "MZ");
        TestPaths::Write_File(folder + L"\\dir with space\\tool.exe", "MZ");
        // The two DLLs have different names, so a row with a bare name shows which of the two
        // folders was searched: hkfixture.dll lies only in the Windows folder, hkfixture32.dll
        // only in system32.
        windows_dll = Windows_Folder() + L"\\hkfixture.dll";
        system_dll = Windows_Folder() + L"\\system32\\hkfixture32.dll";
        TestPaths::Write_File(windows_dll, "MZ");
        TestPaths::Write_File(system_dll, "MZ");
        // Set in this process's environment only. Rows such as %HKTESTDIR%\app.exe expand through
        // it, and so does the folder that a later test adds to the machine's PATH.
        SetEnvironmentVariableW(L"HKTESTDIR", folder.c_str());
        CreateDirectoryW((folder + L"\\Install Co (x86)").c_str(), nullptr);
        TestPaths::Write_File(folder + L"\\Install Co (x86)\\Ctor.dll", "MZ");
        TestPaths::Write_File(folder + L"\\dir with space\\run me.dll", "MZ");
        // what only a 32-bit program sees
        x86_folder = Expanded(L"%ProgramFiles(x86)%\\HkCmdTest");
        x86_common = Expanded(L"%CommonProgramFiles(x86)%\\HkCmdTest");
        // Unlike CreateDirectoryW, this call also creates missing parent folders. It needs a full
        // path, which the expanded variables provide.
        SHCreateDirectoryExW(nullptr, x86_folder.c_str(), nullptr);
        SHCreateDirectoryExW(nullptr, x86_common.c_str(), nullptr);
        TestPaths::Write_File(x86_folder + L"\\tool32.exe", "MZ");
        TestPaths::Write_File(x86_common + L"\\common32.dll", "MZ");
        // This DLL is put in SysWOW64 and not in system32. The rows that expect it to be missing
        // from the 64-bit view rest on that, and on the tests running as a 64-bit process, for
        // which Windows does not redirect system32.
        wow_dll = Windows_Folder() + L"\\SysWOW64\\hkwow32.dll";
        TestPaths::Write_File(wow_dll, "MZ");
    }
    // Expands variables as this process sees them, so %ProgramFiles% gives the 64-bit folder in a
    // 64-bit build. A variable that is not defined stays in the text as it was written. The result
    // has to fit into MAX_PATH characters with its terminator.
    static std::wstring Expanded(const wchar_t *text)
    {
        wchar_t buffer[MAX_PATH];
        ExpandEnvironmentStringsW(text, buffer, MAX_PATH);
        return buffer;
    }
    // Works on its own copy, one character at a time, so the length and the caller's string stay
    // unchanged.
    static std::wstring Lower(std::wstring text)
    {
        for (wchar_t &c : text)
            c = static_cast<wchar_t>(towlower(c));
        return text;
    }
    // Judges a text as an entry of the given key under HKEY_LOCAL_MACHINE. The key path decides
    // the view: with Wow6432Node as one of its parts, the text is tested as a 32-bit program would
    // see it.
    static bool Exists_In(const wchar_t *key_path, const std::wstring &text)
    {
        AKey_Descr_Common record(HKEY_LOCAL_MACHINE, AString(key_path), L"n", AString(), 0, 0);
        return record.Command_File_Exists(AString(text.c_str()));
    }
    // Runs once after the last test of the suite. Under the two shared program folders only the
    // HkCmdTest subfolders are removed. Passing nullptr deletes the variable instead of leaving it
    // empty.
    static void TearDownTestSuite()
    {
        DeleteFileW(windows_dll.c_str());
        DeleteFileW(system_dll.c_str());
        TestPaths::Remove_Tree(folder);
        TestPaths::Remove_Tree(x86_folder);
        TestPaths::Remove_Tree(x86_common);
        DeleteFileW(wow_dll.c_str());
        SetEnvironmentVariableW(L"HKTESTDIR", nullptr);
    }
    // Judges a text in the ordinary view, since the key path "k" has no Wow6432Node part. Each
    // call builds a new record, so nothing can pass from one row to the next inside the record
    // itself.
    static bool Exists(const std::wstring &text)
    {
        AKey_Descr_Common record(HKEY_CURRENT_USER, AString(L"k"), L"n", AString(), 0, 0);
        return record.Command_File_Exists(AString(text.c_str()));
    }
    // Static because googletest builds a new fixture object for each test, while these paths are
    // filled once and are needed until the suite is torn down.
    static std::wstring folder, windows_dll, system_dll, x86_folder, x86_common, wow_dll;
};
std::wstring CommandLine::folder, CommandLine::windows_dll, CommandLine::system_dll, CommandLine::x86_folder,
    CommandLine::x86_common, CommandLine::wow_dll;

// One case: the text, the expected verdict and the reason shown when it fails. In the
// FileReference table, exists holds the expected answer of Is_File_Reference and says nothing
// about a file on disk.
struct Row {
    std::wstring text;
    bool exists;
    const char *why;
};

} // namespace

TEST_F(CommandLine, CommandFileExistsTable)
{
    const std::wstring f = folder, w = Windows_Folder();
    // Texts that cannot be judged count as existing: a network path, a missing closing quote, a
    // single character, or an extension as short as in a.b. An empty text is the exception and
    // counts as missing, while "/x", which has nothing left once it is cut at the slash, counts as
    // existing. A list exists as soon as one of its parts does.
    std::vector<Row> table = {
        {L"", false, "empty"},
        {L"x", true, "one character is not judged"},
        {L"\\\\server\\share\\missing.exe", true, "network path"},
        {w + L"\\notepad.exe %1", true, "direct hit with an argument"},
        {f + L"\\app.exe", true, "plain path"},
        {f + L"\\missing.exe", false, "plain path, missing"},
        {f, true, "a folder"},
        {L"\"" + f + L"\\app.exe\" /arg", true, "quoted with an argument"},
        {L"\"C:\\Program Files\\Missing Co\\missing.exe\" -run", false, "quoted, missing"},
        {L"\"" + f + L"\\dir with space\\tool.exe\" /x", true, "quoted path with a space"},
        {f + L"\\dir with space\\tool.exe /x", true, "unquoted path with a space, direct hit"},
        {L"C:\\nope dir\\tool.exe /x", false, "unquoted path with a space, missing"},
        {f + L"\\lib.dll,Entry", true, "DLL with an entry point"},
        {L"\"unterminated", true, "no closing quote"},
        {L"explorer C:\\nope\\x", true, "explorer"},
        {L"EXPLORER anything", true, "EXPLORER"},
        {L"rundll32.exe hkfixture.dll,Entry", true, "rundll32, DLL in the Windows folder"},
        {L"rundll32.exe hkfixture32.dll,Entry", true, "rundll32, DLL in system32"},
        {L"rundll32 hkfixture32.dll,Entry", true, "rundll32 without extension"},
        {L"RUNDLL32.EXE hkfixture.dll", true, "RUNDLL32.EXE, no comma"},
        {L"rundll32.exe hkmissing.dll,Entry", false, "rundll32, DLL missing"},
        {L"\"rundll32.exe\" hkfixture.dll,Entry", true, "quoted rundll32"},
        {L"\"rundll32.exe\" hkfixture32.dll,Entry", true, "quoted rundll32, system32"},
        {L"\"rundll32.exe\" hkmissing.dll,Entry", false, "quoted rundll32, DLL missing"},
        {L"rundll32.exe " + f + L"\\lib.dll,Entry", true, "rundll32 with a full DLL path"},
        {L"%SystemRoot%\\notepad.exe", true, "environment variable"},
        {L"%HKTESTDIR%\\app.exe", true, "environment variable of the fixture"},
        {L"%HKTESTDIR%\\missing.exe", false, "environment variable, missing"},
        {f + L"\\app.exe;C:\\nope\\x.exe", true, "list, first exists"},
        {L"C:\\nope\\x.exe;" + f + L"\\app.exe", true, "list, second exists"},
        {L"C:\\nope\\x.exe;C:\\nope\\y.exe", false, "list, neither exists"},
        {L"hkfixture.dll;C:\\nope\\x.exe", true, "list, bare name in the Windows folder"},
        {L"notepad.exe", true, "bare name in the Windows folder"},
        {L"hkfixture32.dll", true, "bare name in system32"},
        {L"hkmissing.dll", false, "bare name, missing"},
        {L"C:\\nope\\a.b", true, "fewer than three characters after the dot"},
        {L"/x", true, "cut at the first character"},
        {f + L"\\missing.exe /S", false, "missing with a switch"},
    };
    for (const Row &row : table)
        EXPECT_EQ(Exists(row.text), row.exists) << row.why << ": " << testing::PrintToString(row.text);
    // the same verdicts in one scan, each row after every row above it, twice over
    Scan_Memo::Scope scan;
    // The first round shows whether an earlier row changes a later verdict, as two rundll32 rows
    // with different DLLs could. The second asks for every text again in the same scope, so an
    // answer kept from the first round has to be the right one.
    for (int round = 0; round < 2; ++round) {
        for (const Row &row : table)
            EXPECT_EQ(Exists(row.text), row.exists) << "in a scan: " << row.why << ": " << testing::PrintToString(row.text);
    }
}

// Joins the piece to itself without a separator, so a list part must bring its own semicolon. Zero
// times gives an empty string.
std::wstring Repeated(const std::wstring &piece, int times)
{
    std::wstring text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// A list is judged part by part without growing the stack; a list too long to judge, or
// one that a variable keeps growing, counts as existing.
TEST_F(CommandLine, LongListsAreJudgedWithoutRecursion)
{
    const std::wstring f = folder;
    // The closing semicolon lets repeated pieces form a list, and lets a further path be appended
    // directly. One piece has 14 characters, so 3000 of them make a text of 42000.
    const std::wstring missing = L"C:\\nope\\x.exe;";
    // The expected values show what the limit on parts counts: 3000 missing files go past it and
    // give true, yet 5000 empty parts alone still give false. Empty parts must therefore not be
    // counted as judged ones.
    std::vector<Row> table = {
        {Repeated(L";", 5000), false, "only empty parts"},
        {Repeated(L";", 5000) + f + L"\\app.exe", true, "empty parts, then an existing file"},
        {f + L"\\app.exe" + Repeated(L";", 5000), true, "an existing file, then empty parts"},
        {Repeated(L";", 5000) + L"C:\\nope\\x.exe", false, "empty parts, then a missing file"},
        {Repeated(L";", 200000) + f + L"\\app.exe", true, "a long run of empty parts"},
        {Repeated(missing, 10) + f + L"\\app.exe", true, "missing files, then an existing one"},
        {Repeated(missing, 10), false, "missing files only"},
        {Repeated(missing, 3000), true, "more parts than are judged"},
        {Repeated(L"C:\\nope\\x.exe;;;", 3000), true, "more parts than are judged, empty ones between"},
        {L"%HKLOOP%", true, "a variable that holds itself and a list"},
        {L"C:\\nope\\x.exe;%HKLOOP%", true, "the same behind a missing file"},
    };
    // Each expansion brings %HKLOOP% back and adds a part: the first gives
    // "%HKLOOP%;C:\nope\x.exe", the second "%HKLOOP%;C:\nope\x.exe;C:\nope\x.exe". Without a bound
    // the judging would never end. The table holds only the unexpanded name, so setting the
    // variable after building it is early enough.
    SetEnvironmentVariableW(L"HKLOOP", L"%HKLOOP%;C:\\nope\\x.exe");
    // A failure reports the length and not the text, which can run to more than 200000 characters.
    for (const Row &row : table)
        EXPECT_EQ(Exists(row.text), row.exists) << row.why << ": " << row.text.size() << " characters";
    SetEnvironmentVariableW(L"HKLOOP", nullptr);
    // the 32-bit view judges each part in both views, once
    const wchar_t *run32 = L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
    // False also shows that 40 parts looked at in two views stay within the limit, because going
    // past it would give true.
    EXPECT_FALSE(Exists_In(run32, Repeated(missing, 40)));
    // The only file that exists comes last and is written with %ProgramFiles%, although it lies in
    // the x86 folder. True needs all 40 missing parts passed and the last one read in the 32-bit
    // view.
    EXPECT_TRUE(Exists_In(run32, Repeated(missing, 40) + L"%ProgramFiles%\\HkCmdTest\\tool32.exe"));
}

TEST_F(CommandLine, Rundll32IsJudgedByItsDllInEveryForm)
{
    // the working folder must not decide: run from the DLL's own folder, a relative
    // leftover would be found there
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    // Stops the test if the folder cannot be entered, since the rows about relative names would
    // then prove nothing.
    ASSERT_TRUE(SetCurrentDirectoryW((folder + L"\\dir with space").c_str()));
    const std::wstring f = folder;
    // In the row with Gone.dll the argument names app.exe, which does exist, so a verdict taken
    // from the argument would wrongly be true. The folder "Install Co (x86)" has blanks, so
    // cutting the unquoted DLL path at the first blank would miss Ctor.dll. "hkfixture32,Entry"
    // has to become hkfixture32.dll before it is found in system32.
    std::vector<Row> table = {
        {L"rundll32.exe \"" + f + L"\\dir with space\\run me.dll\",Start", true, "quoted DLL path with blanks"},
        {L"rundll32.exe \"" + f + L"\\dir with space\\gone.dll\",Start", false, "quoted DLL path, missing"},
        {L"rundll32.exe " + f + L"\\dir with space\\run me.dll,Start", true, "unquoted DLL path with blanks"},
        {L"RunDll32 " + f + L"\\Install Co (x86)\\Ctor.dll,LaunchSetup \"C:\\Program Files\\Install Co\\setup.exe\" "
         L"-l0x9 -removeonly",
         true, "the installer's uninstall form"},
        {L"RunDll32 " + f + L"\\Install Co (x86)\\Gone.dll,LaunchSetup \"" + f + L"\\app.exe\" -l0x9 -removeonly", false,
         "the installer's uninstall form, DLL missing"},
        {L"Rundll32.exe hkmissing.dll,Entry", false, "mixed case, missing"},
        {L"rUnDlL32.ExE hkfixture32.dll,Entry", true, "mixed case, in system32"},
        {L"Rundll32 hkfixture32,Entry", true, "no extension on the DLL: the loader adds it"},
        {L"rundll32.exe run me.dll,Start", false, "a relative DLL is not looked for in the working folder"},
        {L"\"" + Windows_Folder() + L"\\System32\\rundll32.exe\" \"" + f + L"\\dir with space\\run me.dll\",Start", true,
         "full rundll32 path, quoted"},
        {Windows_Folder() + L"\\System32\\RUNDLL32.EXE hkmissing.dll,Entry", false, "full rundll32 path, missing DLL"},
        {L"run me.dll", false, "a relative file is not looked for in the working folder"},
        {L"EXPLORER.EXE anything", true, "explorer in any case"},
    };
    for (const Row &row : table)
        EXPECT_EQ(Exists(row.text), row.exists) << row.why << ": " << testing::PrintToString(row.text);
    // The working folder belongs to the whole process. Windows also refuses to delete a folder
    // that is some process's working folder, so the scratch tree could not be removed without this
    // step.
    SetCurrentDirectoryW(previous);
}

// The machine's PATH for as long as a test runs, given back as it was.
class Machine_Path {
public:
    // Keeps the old value and its type, then writes the old text with the added folder behind it.
    // The key stays open until the destructor, which writes through the same handle.
    explicit Machine_Path(const std::wstring &added)
    {
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, Key, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key);
        // The registry counts in bytes: 8192 characters of two bytes each make 16384.
        DWORD size = sizeof(old);
        had = key && RegQueryValueExW(key, L"Path", nullptr, &type, reinterpret_cast<BYTE *>(old), &size) == ERROR_SUCCESS;
        // The semicolon is added only behind an existing value, so a new value does not begin with
        // an empty part.
        std::wstring path = (had ? std::wstring(old) + L";" : std::wstring()) + added;
        // REG_EXPAND_SZ marks the value as one whose variables are to be expanded, which the added
        // %HKTESTDIR% needs. The size in bytes includes the terminator: a path of 10 characters is
        // written as 22 bytes.
        if (key)
            RegSetValueExW(key, L"Path", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE *>(path.c_str()),
                           static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
    }
    // Writes the old text back with the type it had, or deletes the value if there was none
    // before. The handle is closed last because both ways still use it.
    ~Machine_Path()
    {
        if (!key)
            return;
        if (had)
            RegSetValueExW(key, L"Path", 0, type, reinterpret_cast<const BYTE *>(old),
                           static_cast<DWORD>((wcslen(old) + 1) * sizeof(wchar_t)));
        else
            RegDeleteValueW(key, L"Path");
        RegCloseKey(key);
    }
    // Tells whether the key could be opened for reading and writing. Tests must check it before
    // relying on the added folder.
    bool Set() const { return key != nullptr; }

private:
    // Windows keeps the system-wide environment variables here. Writing to the key does not change
    // the environment of a process already running, so this process's own PATH stays apart from
    // it.
    static constexpr const wchar_t *Key = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
    HKEY key = nullptr;
    bool had = false;
    // The default is replaced by the type read from the registry, and the destructor hands that
    // type back.
    DWORD type = REG_EXPAND_SZ;
    wchar_t old[8192] = {};
};

// A program named alone is looked for as CreateProcess looks for it: ".exe" added to a
// name without an extension, in the system and Windows folders and the machine's PATH;
// never in this process's own PATH, which the user sets.
TEST_F(CommandLine, ABareNameIsFoundWhereCreateProcessLooks)
{
    // Each folder gets a tool with its own name, so a verdict tells which PATH was searched:
    // hkpathtool must be found, hkusertool must not.
    const std::wstring machine = folder + L"\\on machine path", user = folder + L"\\on user path";
    CreateDirectoryW(machine.c_str(), nullptr);
    CreateDirectoryW(user.c_str(), nullptr);
    TestPaths::Write_File(machine + L"\\hkpathtool.exe", "MZ");
    TestPaths::Write_File(user + L"\\hkusertool.exe", "MZ");
    TestPaths::Write_File(Windows_Folder() + L"\\system32\\hkbare32.exe", "MZ");
    // 32767 characters is the most an environment variable can hold. The zeros keep the buffer a
    // valid empty string if PATH is not set.
    std::vector<wchar_t> own_path(32767, 0);
    GetEnvironmentVariableW(L"PATH", own_path.data(), 32767);
    SetEnvironmentVariableW(L"PATH", (std::wstring(own_path.data()) + L";" + user).c_str());
    {
        // the machine's PATH names the folder through a variable, as it does its own
        Machine_Path path(L"%HKTESTDIR%\\on machine path");
        // The added folder takes effect only if the key was opened. The enclosing block ends the
        // change to the machine's PATH before the clean-up below it.
        ASSERT_TRUE(path.Set());
        // For "hkpathtool", .exe is added, the machine's PATH entry expands through HKTESTDIR to
        // the scratch folder, and hkpathtool.exe is found there. "hkpathtool.dll" already has an
        // extension, so the .exe beside it must not count.
        std::vector<Row> table = {
            {L"notepad", true, "no extension: .exe is added"},
            {L"NOTEPAD /s", true, "no extension, with an argument"},
            {L"hkbare32", true, "no extension, in system32"},
            {L"hkbare32 -run now", true, "in system32, with arguments"},
            {L"hkpathtool", true, "on the machine's PATH"},
            {L"hkpathtool.exe /x", true, "on the machine's PATH, with its extension and an argument"},
            {L"hkusertool", false, "only on this process's PATH"},
            {L"hkusertool.exe /x", false, "only on this process's PATH, with an argument"},
            {L"hkmissingprog", false, "nowhere"},
            {L"hkmissingprog /x", false, "nowhere, with an argument"},
            {L"hkpathtool.dll", false, "another extension is not replaced"},
        };
        for (const Row &row : table)
            EXPECT_EQ(Exists(row.text), row.exists) << row.why << ": " << testing::PrintToString(row.text);
        // Declared after the path object, so it is destroyed before it: the whole scan sees one
        // and the same PATH.
        Scan_Memo::Scope scan;
        for (int round = 0; round < 2; ++round)
            for (const Row &row : table)
                EXPECT_EQ(Exists(row.text), row.exists) << "in a scan: " << row.why;
    }
    // Gives the process its own PATH back, without the user folder.
    SetEnvironmentVariableW(L"PATH", own_path.data());
    DeleteFileW((Windows_Folder() + L"\\system32\\hkbare32.exe").c_str());
}

TEST_F(CommandLine, EntriesOfThe32BitViewAreTestedAsA32BitProgramSeesThem)
{
    const wchar_t *run32 = L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
    const wchar_t *run64 = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    // Holds one expected verdict for each view. %ProgramFiles%\HkCmdTest\tool32.exe shows the
    // difference: the 32-bit view reads the variable as the x86 folder, where the file lies, and
    // the 64-bit view as the ordinary one, where it does not. Rows made with Expanded already
    // spell out the 64-bit folder, so replacing the variable alone would not find their file.
    struct View_Row {
        std::wstring text;
        bool in_32_bit_view;
        bool in_64_bit_view;
        const char *why;
    } table[] = {
        {L"%ProgramFiles%\\HkCmdTest\\tool32.exe", true, false, "program folder"},
        {L"\"%ProgramFiles%\\HkCmdTest\\tool32.exe\" /background", true, false, "program folder, quoted"},
        {Expanded(L"%ProgramFiles%") + L"\\HkCmdTest\\tool32.exe -x", true, false, "program folder, expanded"},
        {Lower(Expanded(L"%ProgramFiles%")) + L"\\hkcmdtest\\TOOL32.EXE", true, false,
         "program folder, expanded, other letter case"},
        {L"%CommonProgramFiles%\\HkCmdTest\\common32.dll", true, false, "common files"},
        {L"%SystemRoot%\\System32\\hkwow32.dll", true, false, "system folder"},
        {L"rundll32.exe hkwow32.dll,Entry", true, false, "rundll32 of a DLL in the 32-bit system folder"},
        {L"rundll32.exe %SystemRoot%\\system32\\hkwow32.dll,Entry", true, false, "rundll32, full system path"},
        // the text is the same in both views; what the system folder holds is not
        {L"hkwow32.dll", true, false, "a bare name in the 32-bit system folder"},
        {L"hkwow32.dll /register", true, false, "a bare name in the 32-bit system folder, with an argument"},
        {L"%ProgramFiles%\\HkCmdTest\\gone.exe", false, false, "missing in both"},
        {L"%SystemRoot%\\notepad.exe", true, true, "in both"},
    };
    for (const View_Row &row : table) {
        EXPECT_EQ(Exists_In(run32, row.text), row.in_32_bit_view) << row.why << ": " << testing::PrintToString(row.text);
        EXPECT_EQ(Exists_In(run64, row.text), row.in_64_bit_view) << row.why << ": " << testing::PrintToString(row.text);
    }
    // the same in a scan, which expands the view's folders once for all its entries
    {
        // The same text is asked in both views in turn within one scan. For "hkwow32.dll" the
        // answers differ, so one kept for the first view must not be given for the second.
        Scan_Memo::Scope scan;
        for (int round = 0; round < 2; ++round) {
            for (const View_Row &row : table) {
                EXPECT_EQ(Exists_In(run32, row.text), row.in_32_bit_view) << "in a scan: " << row.why;
                EXPECT_EQ(Exists_In(run64, row.text), row.in_64_bit_view) << "in a scan: " << row.why;
            }
        }
    }
    // Under HKEY_CLASSES_ROOT the view's key is the first part of the path, not behind SOFTWARE as
    // in the Run keys above.
    AKey_Descr_Common clsid(HKEY_CLASSES_ROOT, AString(L"Wow6432Node\\CLSID\\{x}"), L"", AString(), 0, 0);
    EXPECT_TRUE(clsid.Is_32_Bit_View());
    AKey_Descr_Common plain(HKEY_CLASSES_ROOT, AString(L"CLSID\\{x}"), L"", AString(), 0, 0);
    EXPECT_FALSE(plain.Is_32_Bit_View());
    // the view's key is a whole part of the path, in any letter case
    const std::pair<const wchar_t *, bool> paths[] = {
        {L"SOFTWARE\\WOW6432NODE\\Microsoft\\Windows\\CurrentVersion\\Run", true},
        {L"SOFTWARE\\Wow6432Node", true},
        {L"wow6432node", true},
        {L"SOFTWARE\\Wow6432NodeX\\Run", false},
        {L"SOFTWARE\\MyWow6432Node\\Run", false},
        {L"SOFTWARE\\Wow6432", false},
    };
    // Wow6432NodeX and MyWow6432Node both contain the name, so a plain search for it would answer
    // true for them; only a comparison of whole path parts gives false.
    for (const auto &path : paths) {
        AKey_Descr_Common entry(HKEY_LOCAL_MACHINE, AString(path.first), L"", AString(), 0, 0);
        EXPECT_EQ(path.second, entry.Is_32_Bit_View()) << testing::PrintToString(std::wstring(path.first));
    }
}

// Uses TEST and not the fixture, because only the form of the text is judged: C:\x.exe must pass
// without such a file having been made.
TEST(FileReference, Table)
{
    // The first-character rows sit at the edges of the range A to z in character codes. '[' comes
    // right after 'Z' and so lies inside it, '{' comes right after 'z' and '1' lies below 'A'. The
    // program names count only with .exe and something behind them: "explorer.exe /n" passes,
    // "explorer.exe" and "explorer /n" do not.
    std::vector<Row> table = {
        {L"C:\\x.exe", true, "drive, colon, backslash"},
        {L"C:/x.exe", true, "drive, colon, slash"},
        {L"C:x.exe", false, "no slash or backslash"},
        {L"rundll32.exe shell32.dll,Control_RunDLL", true, "rundll32.exe command"},
        {L"RunDll32.EXE shell32.dll", true, "lower-cased before the test"},
        {L"rundll32 shell32.dll,Control_RunDLL", false, "rundll32 without extension"},
        {L"explorer.exe /n", true, "explorer.exe command"},
        {L"explorer.exe", false, "no space"},
        {L"explorer /n", false, "explorer without extension"},
        {L"ab", false, "two characters"},
        {L"", false, "empty"},
        {L"\"C:\\x y\\z.exe\" -a", true, "quoted path"},
        {L"\"unterminated C:\\x", false, "no closing quote"},
        {L"\"ab\"", false, "quoted, too short"},
        {L"%SystemRoot%\\notepad.exe", true, "environment variable"},
        {L"1:\\x", false, "first character below A"},
        {L"[:\\x", true, "first character between A and z"},
        {L"{:\\x", false, "first character above z"},
        {L".\\relative\\x.exe", false, "relative path"},
    };
    for (const Row &row : table)
        EXPECT_EQ(Is_File_Reference(AString(row.text.c_str())), row.exists)
            << row.why << ": " << testing::PrintToString(row.text);
    // long texts and long expansions raise nothing
    EXPECT_TRUE(Is_File_Reference(AString((L"C:\\" + std::wstring(5000, L'a')).c_str())));
    // The text asked about has 10 characters, but expands to 3 + 3000 + 2 = 3005, far more than a
    // buffer of MAX_PATH characters could take.
    SetEnvironmentVariableW(L"HKLONG", (L"C:\\" + std::wstring(3000, L'b')).c_str());
    EXPECT_TRUE(Is_File_Reference(AString(L"%HKLONG%\\x")));
    SetEnvironmentVariableW(L"HKLONG", nullptr);
}
