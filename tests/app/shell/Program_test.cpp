// The real program, started as its own processes: the command line's switches, the
// windowless scan over planted problems and the one running copy.

#include "ABackup_Digests.h"
#include "AsCore.h"
#include "CListDigests.h"
#include "CListFile.h"
#include "Test_Language.h"
#include "WindowPicture.h"
#include "ADate_Time.h"
#include "File_Digest.h"
#include "Planted_Backup.h"
#include "Planted_Registry.h"
#include "ProgramIdentity.h"
#include "Running_Copy.h"
#include "TestPaths.h"
#include "Process_Start.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

namespace {
const DWORD Wait_Ms = 120000;

std::wstring Program_Path()
{
    return TestPaths::Executable_Folder() + L"\\..\\..\\..\\app\\program\\Quillmark Hivekeeper.exe";
}

struct Started {
    HANDLE process = nullptr;
    DWORD Wait(DWORD ms)
    {
        DWORD code = STILL_ACTIVE;
        if (::WaitForSingleObject(process, ms) == WAIT_OBJECT_0)
            ::GetExitCodeProcess(process, &code);
        return code;
    }
    ~Started()
    {
        if (process) {
            if (::WaitForSingleObject(process, 0) != WAIT_OBJECT_0)
                ::TerminateProcess(process, 99);
            ::CloseHandle(process);
        }
    }
};

// from_desktop: with no standard handles, as the desktop starts it, so that it tells the
// user in a box rather than on the test's output
void Start(Started &started, const std::wstring &arguments, const std::wstring &program = Program_Path(),
           bool from_desktop = false)
{
    std::wstring line = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    if (from_desktop)
        startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(Process_Start::Tried([&] {
        return ::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    })) << ::GetLastError();
    ::CloseHandle(process.hThread);
    started.process = process.hProcess;
}

bool Read_Dword(const wchar_t *name, DWORD &value)
{
    DWORD size = sizeof(value);
    return ::RegGetValueW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, name, RRF_RT_REG_DWORD, nullptr, &value,
                          &size) == ERROR_SUCCESS;
}

void Delete_Value(const wchar_t *name)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        ::RegDeleteValueW(key, name);
        ::RegCloseKey(key);
    }
}

// every function the program file imports by name, read from its import table
std::vector<std::string> Imported_Names(const std::wstring &path)
{
    std::vector<std::string> names;
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return names;
    LARGE_INTEGER size = {};
    ::GetFileSizeEx(file, &size);
    std::vector<char> bytes(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    const bool whole = ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                       read == bytes.size();
    ::CloseHandle(file);
    auto at = [&bytes](size_t offset, size_t length) -> const char * {
        return offset + length <= bytes.size() ? bytes.data() + offset : nullptr;
    };
    auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(at(0, sizeof(IMAGE_DOS_HEADER)));
    if (!whole || !dos)
        return names;
    auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS64 *>(at(dos->e_lfanew, sizeof(IMAGE_NT_HEADERS64)));
    if (!nt || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
        return names;
    auto *sections = IMAGE_FIRST_SECTION(nt);
    auto offset_of = [&](DWORD rva) -> size_t {
        for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
            const IMAGE_SECTION_HEADER &section = sections[i];
            const DWORD extent = std::max(section.Misc.VirtualSize, section.SizeOfRawData);
            if (rva >= section.VirtualAddress && rva < section.VirtualAddress + extent)
                return rva - section.VirtualAddress + section.PointerToRawData;
        }
        return bytes.size();
    };
    const IMAGE_DATA_DIRECTORY &imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (size_t entry = offset_of(imports.VirtualAddress);; entry += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        auto *library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(at(entry, sizeof(IMAGE_IMPORT_DESCRIPTOR)));
        if (!library || library->Name == 0)
            break;
        DWORD thunks = library->OriginalFirstThunk ? library->OriginalFirstThunk : library->FirstThunk;
        for (size_t slot = offset_of(thunks);; slot += sizeof(ULONGLONG)) {
            auto *thunk = reinterpret_cast<const ULONGLONG *>(at(slot, sizeof(ULONGLONG)));
            if (!thunk || *thunk == 0)
                break;
            if (*thunk & IMAGE_ORDINAL_FLAG64)
                continue;
            const size_t name = offset_of(static_cast<DWORD>(*thunk) + 2);
            if (at(name, 1))
                names.emplace_back(bytes.data() + name, strnlen(bytes.data() + name, bytes.size() - name));
        }
    }
    return names;
}

// a top-level window of the process, visible or of the main window's class
HWND Window_Of(DWORD process_id)
{
    struct Search {
        DWORD process_id;
        HWND found;
    } search = {process_id, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto *search = reinterpret_cast<Search *>(data);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            wchar_t class_name[64] = {};
            ::GetClassNameW(window, class_name, 64);
            if (owner != search->process_id ||
                (!::IsWindowVisible(window) && std::wstring(class_name) != ProgramIdentity::Main_Window_Class))
                return TRUE;
            search->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND Wait_For_Main_Window(DWORD process_id)
{
    for (int i = 0; i < 600; ++i) {
        HWND window = nullptr;
        while ((window = ::FindWindowExW(nullptr, window, ProgramIdentity::Main_Window_Class, nullptr)) != nullptr) {
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner == process_id)
                return window;
        }
        ::Sleep(100);
    }
    return nullptr;
}

// The stored problem count, put back as it was when the test ends.
class Kept_Problem_Count {
public:
    Kept_Problem_Count() : had_value(Read_Dword(L"ProblemsFound", value)) {}
    ~Kept_Problem_Count()
    {
        HKEY key = nullptr;
        if (had_value && ::RegOpenKeyExW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, 0, KEY_SET_VALUE, &key) ==
                             ERROR_SUCCESS) {
            ::RegSetValueExW(key, L"ProblemsFound", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value),
                             sizeof(value));
            ::RegCloseKey(key);
        }
    }

private:
    DWORD value = 0;
    bool had_value;
};

// The count a windowless scan of the sandbox finds before the test plants anything.
void Detect_Baseline(DWORD &baseline)
{
    Started detect;
    Start(detect, L"-detect");
    ASSERT_EQ(0u, detect.Wait(Wait_Ms * 3));
    ASSERT_TRUE(Read_Dword(L"ProblemsFound", baseline));
}

class Program : public ::testing::Test {
protected:
    void TearDown() override
    {
        Delete_Value(L"hwnd");
        Delete_Value(L"silent");
        Delete_Value(L"Language");
    }
};

// The restart registration is looked up at run time: a system without it still loads the
// program, where an import of it would stop the start before any code ran.
TEST(Program_File, ImportsNoRestartRegistration)
{
    const std::vector<std::string> names = Imported_Names(Program_Path());
    ASSERT_NE(names.end(), std::find(names.begin(), names.end(), "GetProcAddress")) << "the import table was read";
    EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), "RegisterApplicationRestart"));
}

// The loader maps an image whose sections sit at page-aligned offsets of the file; any
// other it reads whole at every start, debug information and all.
TEST(Program_File, SectionsSitAtPageAlignedFileOffsets)
{
    HANDLE file = ::CreateFileW(Program_Path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    std::vector<char> head(64 * 1024);
    DWORD read = 0;
    const bool done = ::ReadFile(file, head.data(), static_cast<DWORD>(head.size()), &read, nullptr);
    ::CloseHandle(file);
    ASSERT_TRUE(done);
    head.resize(read);
    ASSERT_GE(head.size(), sizeof(IMAGE_DOS_HEADER));
    auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(head.data());
    ASSERT_LE(static_cast<size_t>(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS64), head.size());
    auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS64 *>(head.data() + dos->e_lfanew);
    EXPECT_EQ(0u, nt->OptionalHeader.FileAlignment % 4096);
    const IMAGE_SECTION_HEADER *sections = IMAGE_FIRST_SECTION(nt);
    ASSERT_LE(reinterpret_cast<const char *>(sections + nt->FileHeader.NumberOfSections), head.data() + head.size());
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i)
        EXPECT_EQ(0u, sections[i].PointerToRawData % 4096) << i;
}

// On a session host an image without the terminal-server bit is given a Windows folder in
// the user's profile: the admin-only folders the program makes there would be the user's.
TEST(Program_File, IsTerminalServerAware)
{
    HANDLE file = ::CreateFileW(Program_Path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    std::vector<char> head(4096);
    DWORD read = 0;
    const bool done = ::ReadFile(file, head.data(), static_cast<DWORD>(head.size()), &read, nullptr);
    ::CloseHandle(file);
    ASSERT_TRUE(done);
    ASSERT_GE(read, sizeof(IMAGE_DOS_HEADER));
    auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(head.data());
    ASSERT_LE(static_cast<size_t>(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS64), static_cast<size_t>(read));
    auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS64 *>(head.data() + dos->e_lfanew);
    EXPECT_NE(0, nt->OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE);
}

namespace {
// the libraries the window does not need before it shows
const char *const Delayed_Libraries[] = {"wininet.dll", "wintrust.dll", "crypt32.dll", "msi.dll",  "dbghelp.dll",
                                         "pdh.dll",     "secur32.dll",  "userenv.dll", "comdlg32.dll"};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char letter) {
        return static_cast<char>(letter >= 'A' && letter <= 'Z' ? letter - 'A' + 'a' : letter);
    });
    return text;
}

// The program as the loader maps it: the library names of its import table, and every
// library name its image holds (a delay-loaded library is named by its descriptor alone; the
// linker leaves the header's delay-import entry empty).
struct Program_Image {
    std::vector<std::string> imported;
    std::string bytes;
    Program_Image()
    {
        HANDLE file = ::CreateFileW(Program_Path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return;
        HANDLE mapping = ::CreateFileMappingW(file, nullptr, PAGE_READONLY | SEC_IMAGE, 0, 0, nullptr);
        ::CloseHandle(file);
        if (!mapping)
            return;
        const char *base = static_cast<const char *>(::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
        ::CloseHandle(mapping);
        if (!base)
            return;
        auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
        auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS64 *>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY &directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        if (directory.VirtualAddress)
            for (auto *entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(base + directory.VirtualAddress);
                 entry->Name; ++entry)
                imported.push_back(Lower(base + entry->Name));
        // the sections the loader maps, without the debug information after them
        bytes = Lower(std::string(base, nt->OptionalHeader.SizeOfImage));
        ::UnmapViewOfFile(base);
    }
    bool Imports(const char *name) const { return std::find(imported.begin(), imported.end(), name) != imported.end(); }
    bool Names(const char *name) const { return bytes.find(std::string(name) + '\0') != std::string::npos; }
};
}

// The libraries nothing calls before the window shows load at their first call: the loader
// no longer maps and starts each of them at every start.
TEST(Program_File, LoadsTheLibrariesTheWindowDoesNotNeedAtTheirFirstCall)
{
    const Program_Image image;
    ASSERT_TRUE(image.Imports("kernel32.dll"));
    for (const char *name : Delayed_Libraries) {
        EXPECT_FALSE(image.Imports(name)) << name;
        EXPECT_TRUE(image.Names(name)) << name;
    }
}

TEST_F(Program, ExportWritesTheWorkbookOrFailsWithACode)
{
    std::wstring file = TestPaths::Executable_Folder() + L"\\program_export.xls";
    ::DeleteFileW(file.c_str());
    {
        Started exported;
        Start(exported, L"-export \"" + file + L"\"");
        EXPECT_EQ(0u, exported.Wait(Wait_Ms));
    }
    std::string bytes = TestPaths::Read_File(file);
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(std::string("\xD0\xCF\x11\xE0", 4), bytes.substr(0, 4));
    ::DeleteFileW(file.c_str());
    Started failed;
    Start(failed, L"-export \"C:\\no such folder\\x.xls\"");
    DWORD code = failed.Wait(Wait_Ms);
    EXPECT_NE(0u, code);
    EXPECT_NE(STILL_ACTIVE, code);

    // names the ANSI code page has no exact form for are written where they say, never at
    // their best fit ("L" for the Polish letter), which would name another file
    const std::wstring folder = TestPaths::Executable_Folder();
    const std::wstring best_fit = folder + L"\\program_export_L.xls";
    for (const wchar_t *name : {L"program_export_\u0141.xls", L"program_export_\u0395\u03bb\u03bb\u03ac\u03b4\u03b1.xls",
                                L"\u65e5\u672c\u8a9e\\program_export_\u6587\u5b57.xls"}) {
        const std::wstring exact = folder + L"\\" + name;
        const std::wstring parent = exact.substr(0, exact.rfind(L'\\'));
        ::CreateDirectoryW(parent.c_str(), nullptr);
        ::DeleteFileW(best_fit.c_str());
        ::DeleteFileW(exact.c_str());
        Started foreign;
        Start(foreign, L"-export \"" + exact + L"\"");
        EXPECT_EQ(0u, foreign.Wait(Wait_Ms));
        std::string written = TestPaths::Read_File(exact);
        ASSERT_GE(written.size(), 8u);
        EXPECT_EQ(std::string("\xD0\xCF\x11\xE0", 4), written.substr(0, 4));
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(best_fit.c_str())) << "another file was written";
        ::DeleteFileW(exact.c_str());
        if (parent != folder)
            ::RemoveDirectoryW(parent.c_str());
    }
}

// Whoever starts the program chooses the "-export" name, and the program runs elevated: it
// writes only a new file. One that is there stays byte for byte, and the export fails with its
// error; a relative name is a new file in the folder the program was started in.
TEST_F(Program, ExportWritesOnlyANewFile)
{
    const std::wstring folder = TestPaths::Make_Scratch_Folder(L"program-export-new");
    const std::wstring kept = folder + L"\\keep.txt";
    ASSERT_TRUE(TestPaths::Write_File(kept, "keep this!"));
    {
        Started exported;
        Start(exported, L"-export \"" + kept + L"\"");
        const DWORD code = exported.Wait(Wait_Ms);
        EXPECT_NE(0u, code);
        EXPECT_NE(STILL_ACTIVE, code);
    }
    EXPECT_EQ("keep this!", TestPaths::Read_File(kept));

    std::wstring line = L"\"" + Program_Path() + L"\" -export relative.xls";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(Process_Start::Tried([&] {
        return ::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                                &process);
    }));
    ::CloseHandle(process.hThread);
    Started relative;
    relative.process = process.hProcess;
    EXPECT_EQ(0u, relative.Wait(Wait_Ms));
    const std::string written = TestPaths::Read_File(folder + L"\\relative.xls");
    ASSERT_GE(written.size(), 8u);
    EXPECT_EQ(std::string("\xD0\xCF\x11\xE0", 4), written.substr(0, 4));
    TestPaths::Remove_Tree(folder);
}

namespace {
// What a failed export writes on the error stream it was given.
std::string Told_By_Failed_Export(const std::wstring &file)
{
    SECURITY_ATTRIBUTES inherited = {sizeof(inherited), nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!::CreatePipe(&read, &write, &inherited, 0))
        return "(no pipe)";
    ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    std::wstring line = L"\"" + Program_Path() + L"\" -export \"" + file + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = write;
    startup.hStdOutput = write;
    PROCESS_INFORMATION process = {};
    const BOOL started = Process_Start::Tried([&] {
        return ::CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    });
    ::CloseHandle(write);
    std::string told = started ? "" : "(not started)";
    if (started) {
        ::CloseHandle(process.hThread);
        char buffer[512];
        DWORD got = 0;
        while (::ReadFile(read, buffer, sizeof(buffer), &got, nullptr) && got > 0)
            told.append(buffer, got);
        ::WaitForSingleObject(process.hProcess, Wait_Ms);
        ::CloseHandle(process.hProcess);
    }
    ::CloseHandle(read);
    return told;
}

std::string Narrow_Ansi(const std::wstring &text)
{
    std::string narrow(
        static_cast<size_t>(::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr)), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &narrow[0], static_cast<int>(narrow.size()), nullptr,
                          nullptr);
    narrow.resize(narrow.size() - 1);
    return narrow;
}
}

// A failed start says so in the stored language, on the error stream it was given; the
// language may be stored as a DWORD or, as a setup package's table stores it, as its digit
TEST_F(Program, AFailedExportIsToldInTheStoredLanguage)
{
    const DWORD german = 3;
    const std::wstring file = L"C:\\no such folder\\%s.xls";
    const std::wstring in_german = L"Die Texte der Oberfl\u00e4che konnten nicht in " + file + L" geschrieben werden";
    const std::wstring in_english = L"The UI texts could not be written to " + file;
    struct Case {
        const char *what;
        DWORD type;
        std::vector<BYTE> data;
        const std::wstring &expected;
    };
    auto bytes = [](const void *data, size_t size) {
        const BYTE *first = static_cast<const BYTE *>(data);
        return std::vector<BYTE>(first, first + size);
    };
    const Case cases[] = {
        {"the DWORD 3", REG_DWORD, bytes(&german, sizeof(german)), in_german},
        {"the text 3", REG_SZ, bytes(L"3", 4), in_german},
        {"the text 3 without terminator", REG_SZ, bytes(L"3", 2), in_german},
        {"the text 33", REG_SZ, bytes(L"33", 6), in_english},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, 0, nullptr, 0,
                                                   KEY_SET_VALUE, nullptr, &key, nullptr));
        ::RegSetValueExW(key, L"Language", 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
        ::RegCloseKey(key);
        const std::string told = Told_By_Failed_Export(file);
        Delete_Value(L"Language");
        EXPECT_NE(std::string::npos, told.find(Narrow_Ansi(c.expected))) << told;
    }
}

TEST_F(Program, AProgramOfOurNameAndClassElsewhereIsNoRunningCopy)
{
    // a stand-in of our image name and window class in another folder, as any user could
    // start one; the mutex says a copy runs
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, ProgramIdentity::Mutex_Name);
    ASSERT_NE(nullptr, mutex);
    HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, L"hk-program-impostor-ready");
    HANDLE stop = ::CreateEventW(nullptr, TRUE, FALSE, L"hk-program-impostor-stop");
    std::wstring impostor = TestPaths::Executable_Folder() + L"\\..\\..\\setupmate\\dll\\Quillmark Hivekeeper.exe";
    std::wstring line = L"\"" + impostor + L"\" ours hk-program-impostor-ready hk-program-impostor-stop";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(Process_Start::Tried([&] {
        return ::CreateProcessW(impostor.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                &process);
    }));
    ::CloseHandle(process.hThread);
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(ready, 20000));

    // a switch closes a running copy first: the stand-in must not be asked
    std::wstring file = TestPaths::Executable_Folder() + L"\\program_export_impostor.xls";
    Started exported;
    Start(exported, L"-export \"" + file + L"\"");
    EXPECT_EQ(0u, exported.Wait(Wait_Ms));
    ::SetEvent(stop);
    DWORD code = 1;
    if (::WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(process.hProcess, &code);
    else
        ::TerminateProcess(process.hProcess, 1);
    EXPECT_EQ(0u, code) << "7: the stand-in was asked to exit";
    ::CloseHandle(process.hProcess);
    ::CloseHandle(ready);
    ::CloseHandle(stop);
    ::CloseHandle(mutex);
    ::DeleteFileW(file.c_str());
}

TEST_F(Program, DetectCountsThePlantedProblemsWithoutAWindow)
{
    Kept_Problem_Count kept;
    DWORD baseline = 0;
    ASSERT_NO_FATAL_FAILURE(Detect_Baseline(baseline));
    {
        Planted_Registry planted;
        const std::wstring missing = L"C:\\hk-program-test-missing\\";
        ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE,
                                 L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\HkProgramTestBad.exe",
                                 nullptr, missing + L"bad.exe"));
        ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts",
                                 L"HkProgramTest Bad (TrueType)", missing + L"bad.ttf"));
        ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                                 L"HkProgramTestBad", missing + L"run.exe"));
        Delete_Value(L"hwnd");
        Started detect;
        Start(detect, L"-detect");
        // no window is made for the scan: looked for while it runs, when one would exist
        DWORD code = STILL_ACTIVE;
        HWND window = nullptr;
        for (DWORD waited = 0; waited < Wait_Ms * 3 && code == STILL_ACTIVE && !window; waited += 20) {
            window = Window_Of(::GetProcessId(detect.process));
            code = detect.Wait(20);
        }
        EXPECT_EQ(nullptr, window);
        ASSERT_EQ(0u, detect.Wait(Wait_Ms * 3));
        DWORD stored = 0;
        EXPECT_FALSE(Read_Dword(L"hwnd", stored)) << "a main window told the registry its handle";
    }
    DWORD found = 0;
    ASSERT_TRUE(Read_Dword(L"ProblemsFound", found));
    EXPECT_EQ(baseline + 3, found);
}

// Start-up values that anyone can write: thousands of list separators and a variable that
// expands to itself and a list. The scan ends, tells its end and counts them as it should.
TEST_F(Program, DetectEndsAndCountsWithHostileStartupValues)
{
    Kept_Problem_Count kept;
    DWORD baseline = 0;
    ASSERT_NO_FATAL_FAILURE(Detect_Baseline(baseline));
    {
        Planted_Registry planted;
        const std::wstring run = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
        ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, run, L"HkProgramTestSeparators",
                                 std::wstring(4000, L';') + L"C:\\hk-program-test-missing\\separators.exe"));
        ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, run, L"HkProgramTestLoop", L"%HKPROGRAMLOOP%"));
        ::SetEnvironmentVariableW(L"HKPROGRAMLOOP", L"%HKPROGRAMLOOP%;C:\\hk-program-test-missing\\loop.exe");
        Delete_Value(L"ProblemsFound");
        Started detect;
        Start(detect, L"-detect");
        DWORD code = detect.Wait(Wait_Ms * 3);
        ::SetEnvironmentVariableW(L"HKPROGRAMLOOP", nullptr);
        ASSERT_EQ(0u, code);
    }
    DWORD found = 0;
    ASSERT_TRUE(Read_Dword(L"ProblemsFound", found));
    // the list names one missing file; the growing variable is not judged
    EXPECT_EQ(baseline + 1, found);
}

// the main window of the process once it shows, or null after the bound
HWND Wait_For_Visible_Main_Window(DWORD process_id, DWORD bound_ms = Wait_Ms)
{
    for (DWORD waited = 0;; waited += 20) {
        HWND window = nullptr;
        while ((window = ::FindWindowExW(nullptr, window, ProgramIdentity::Main_Window_Class, nullptr)) != nullptr) {
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner == process_id && ::IsWindowVisible(window))
                return window;
        }
        if (waited >= bound_ms)
            return nullptr;
        ::Sleep(20);
    }
}

// whether the product key's value is, or within 10 s becomes, the one given: the program
// writes it on its own thread, after what the test saw last
bool Stored_Dword_Is(const wchar_t *name, DWORD value)
{
    DWORD stored = 0;
    for (int i = 0; i < 100; ++i) {
        if (Read_Dword(name, stored) && stored == value)
            return true;
        ::Sleep(100);
    }
    return false;
}

bool Stored_Handle_Is(HWND window)
{
    return Stored_Dword_Is(L"hwnd", Running_Copy::Handle_To_Dword(window));
}

// true once the window's thread takes messages again (a copy that just showed may still be
// busy with its first paint)
bool Answers(HWND window)
{
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, Wait_Ms, &result) != 0;
}

// Watches a second start until its window shows: the first copy must be gone before.
struct Takeover {
    DWORD first_code = STILL_ACTIVE;
    bool shown_beside_the_first = false;
    HWND second_window = nullptr;
};

Takeover Watch_Takeover(Started &first, Started &second)
{
    Takeover seen;
    const DWORD second_id = ::GetProcessId(second.process);
    const ULONGLONG start = ::GetTickCount64();
    while (::GetTickCount64() - start < Wait_Ms && !seen.second_window) {
        HWND window = Wait_For_Visible_Main_Window(second_id, 0);
        if (window) {
            seen.second_window = window;
            if (first.Wait(0) == STILL_ACTIVE)
                seen.shown_beside_the_first = true;
        }
        if (second.Wait(0) != STILL_ACTIVE)
            break;
        ::Sleep(5);
    }
    seen.first_code = first.Wait(Wait_Ms);
    return seen;
}

TEST_F(Program, ASecondStartClosesTheFirstAndScanwaitEndsAtOnce)
{
    Started first;
    Start(first, L"");
    HWND window = Wait_For_Main_Window(::GetProcessId(first.process));
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(Stored_Handle_Is(window));
    EXPECT_TRUE(Running_Copy::Is_Our_Window(window, Program_Path()));
    {
        Started waiting;
        Start(waiting, L"-scanwait");
        EXPECT_EQ(0u, waiting.Wait(Wait_Ms));
    }
    EXPECT_EQ(STILL_ACTIVE, first.Wait(0));

    // a plain second start: the first copy closes without a question, then the second shows
    Started second;
    Start(second, L"");
    const Takeover seen = Watch_Takeover(first, second);
    EXPECT_EQ(0u, seen.first_code);
    ASSERT_NE(nullptr, seen.second_window) << "the second copy did not show its window";
    EXPECT_FALSE(seen.shown_beside_the_first) << "the second window showed while the first copy still ran";
    EXPECT_TRUE(Stored_Handle_Is(seen.second_window));
    EXPECT_EQ(STILL_ACTIVE, second.Wait(0));
    ASSERT_TRUE(Answers(seen.second_window));
    // the close request of Setupmate and later starts: no question, the copy ends
    EXPECT_TRUE(Running_Copy::Send(seen.second_window, WM_USER + 210));
    EXPECT_EQ(0u, second.Wait(Wait_Ms));
}

// A restore of a backup made in an earlier run writes that run's window into "hwnd": a
// second start finds the running copy all the same, by its window there, and asks it to
// close; no second window comes up beside it.
TEST_F(Program, ASecondStartFindsTheRunningCopyWhateverHandleIsStored)
{
    Started first;
    Start(first, L"");
    HWND window = Wait_For_Visible_Main_Window(::GetProcessId(first.process));
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(Stored_Handle_Is(window));
    ASSERT_TRUE(Answers(window));
    // the handle of a window of an earlier run, gone since
    HWND gone = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, gone);
    ::DestroyWindow(gone);
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              ::RegOpenKeyExW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, 0, KEY_SET_VALUE, &key));
    const DWORD stale = Running_Copy::Handle_To_Dword(gone);
    ::RegSetValueExW(key, L"hwnd", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&stale), sizeof(stale));
    ::RegCloseKey(key);

    Started second;
    Start(second, L"");
    const Takeover seen = Watch_Takeover(first, second);
    EXPECT_EQ(0u, seen.first_code) << "the running copy was not asked to close";
    ASSERT_NE(nullptr, seen.second_window) << "the second copy did not show its window";
    EXPECT_FALSE(seen.shown_beside_the_first) << "two windows at once";
    ASSERT_TRUE(Answers(seen.second_window));
    EXPECT_TRUE(Running_Copy::Send(seen.second_window, WM_USER + 210));
    EXPECT_EQ(0u, second.Wait(Wait_Ms));
}

// the scan progress page of a main window: the child holding the progress bar
HWND Progress_Page(HWND main)
{
    for (HWND page = ::GetWindow(main, GW_CHILD); page; page = ::GetWindow(page, GW_HWNDNEXT))
        if (::GetDlgItem(page, 364))
            return page;
    return nullptr;
}

bool Shows(HWND page, int id)
{
    HWND control = ::GetDlgItem(page, id);
    return control && ::IsWindowVisible(control);
}

TEST_F(Program, ASecondStartStopsTheRunningRepairAtARecordBoundary)
{
    // many program paths naming missing files: a repair long enough to be caught in progress
    const int Count = 3000;
    Planted_Registry planted;
    const std::wstring App_Paths = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\HkProgramTestRepair";
    auto entry = [&App_Paths](int i) { return App_Paths + std::to_wstring(i) + L".exe"; };
    const std::wstring missing = L"C:\\hk-program-test-missing\\";
    for (int i = 0; i < Count; ++i) {
        ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, entry(i), nullptr, missing + std::to_wstring(i) + L".exe"));
        ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, entry(i), L"Path", missing + std::to_wstring(i)));
    }
    Started first;
    Start(first, L"-scan");
    HWND window = Wait_For_Visible_Main_Window(::GetProcessId(first.process));
    ASSERT_NE(nullptr, window);
    HWND page = Progress_Page(window);
    ASSERT_NE(nullptr, page);
    // the scheduled scan ends with its Fix button; a click repairs every found record
    const int Fix = 363, Progress = 364;
    for (DWORD waited = 0; waited < Wait_Ms * 3 && !Shows(page, Fix); waited += 50)
        ::Sleep(50);
    ASSERT_TRUE(Shows(page, Fix)) << "the scan did not end";
    ::PostMessageW(page, WM_COMMAND, MAKEWPARAM(Fix, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(page, Fix)));
    for (DWORD waited = 0; waited < Wait_Ms && !Shows(page, Progress); waited += 20)
        ::Sleep(20);
    ASSERT_TRUE(Shows(page, Progress)) << "the repair did not start";

    Started second;
    Start(second, L"");
    const Takeover seen = Watch_Takeover(first, second);
    EXPECT_EQ(0u, seen.first_code);
    ASSERT_NE(nullptr, seen.second_window);
    EXPECT_FALSE(seen.shown_beside_the_first);

    // each record was repaired whole or not at all, and the repair ended before its end
    auto has_value = [](const std::wstring &path, const wchar_t *name) {
        return ::RegGetValueW(HKEY_LOCAL_MACHINE, path.c_str(), name, RRF_RT_ANY, nullptr, nullptr, nullptr) ==
               ERROR_SUCCESS;
    };
    int removed = 0;
    for (int i = 0; i < Count; ++i) {
        const bool program = has_value(entry(i), nullptr);
        const bool folder = has_value(entry(i), L"Path");
        EXPECT_EQ(program, folder) << "half a record is left of entry " << i;
        if (!program)
            ++removed;
    }
    EXPECT_LT(removed, Count) << "the repair was not stopped";
    ASSERT_TRUE(Answers(seen.second_window));
    EXPECT_TRUE(Running_Copy::Send(seen.second_window, WM_USER + 210));
    EXPECT_EQ(0u, second.Wait(Wait_Ms));
}

TEST_F(Program, AStaleHandleInTheRegistryNeverReachesAForeignWindow)
{
    // a window of this test process stands for whatever reused the stored handle
    HWND foreign = ::CreateWindowExW(0, L"STATIC", L"foreign", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, foreign);
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, 0, nullptr, 0,
                                               KEY_SET_VALUE, nullptr, &key, nullptr));
    DWORD value = Running_Copy::Handle_To_Dword(foreign);
    ::RegSetValueExW(key, L"hwnd", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof(value));
    ::RegCloseKey(key);
    EXPECT_EQ(nullptr, Running_Copy::Find());
    ::DestroyWindow(foreign);
}

struct Found_Box {
    DWORD process_id;
    const wchar_t *text;
    HWND box;
};

BOOL CALLBACK Find_Box(HWND window, LPARAM data)
{
    auto *found = reinterpret_cast<Found_Box *>(data);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    wchar_t class_name[16] = {};
    ::GetClassNameW(window, class_name, 16);
    if (owner != found->process_id || std::wstring(class_name) != L"#32770" || !::IsWindowVisible(window))
        return TRUE;
    // the text stands in one of the box's controls (the program's own box paints its message
    // itself: its OK button names it)
    bool holds = false;
    for (HWND child = ::GetWindow(window, GW_CHILD); child && !holds; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t text[512] = {};
        ::GetWindowTextW(child, text, 512);
        holds = std::wstring(text).find(found->text) != std::wstring::npos;
    }
    if (!holds)
        return TRUE;
    found->box = window;
    return FALSE;
}

// A message that waits for the user keeps nobody: the Cleaner page tells of a list file that
// it did not save once it shows, and a second start then closes the copy all the same and
// shows its own window.
TEST_F(Program, ASecondStartClosesACopyWhoseMessageWaitsForTheUser)
{
    wchar_t application_data[MAX_PATH] = {};
    ASSERT_EQ(S_OK, ::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, application_data));
    const std::wstring folder = std::wstring(application_data) + L"\\Quillmark\\Quillmark Hivekeeper";
    ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    const std::wstring masks = folder + L"\\Mask.xml", kept = folder + L"\\Mask.damaged.xml";
    const std::wstring unrecorded = CListFile::Unrecorded_Path(masks);
    const std::string before = TestPaths::Read_File(masks);
    const bool had_masks = ::GetFileAttributesW(masks.c_str()) != INVALID_FILE_ATTRIBUTES;
    // whether the masks there were the program's, to be put back so
    File_Digest::Digest digest_before{};
    bool recorded_before = false;
    if (had_masks) {
        HANDLE file = ::CreateFileW(masks.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        recorded_before = file != INVALID_HANDLE_VALUE && File_Digest::Sha256(file, digest_before) &&
                          CListDigests::Is_Recorded(masks, digest_before);
        if (file != INVALID_HANDLE_VALUE)
            ::CloseHandle(file);
    }
    ::DeleteFileW(kept.c_str());
    ::DeleteFileW(unrecorded.c_str());
    ASSERT_TRUE(TestPaths::Write_File(masks, "<?xml version=\"1.0\"?><list count=\"3\"><row"));

    Started first;
    Start(first, L"");
    const DWORD first_id = ::GetProcessId(first.process);
    HWND window = Wait_For_Visible_Main_Window(first_id);
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(Stored_Handle_Is(window));
    ASSERT_TRUE(Answers(window));
    // the Cleaner tab's page (WM_GO_TO_PAGE, page 3)
    ::PostMessageW(window, WM_USER + 250, 3, 0);
    Found_Box found = {first_id, L"OK", nullptr};
    for (int i = 0; i < 600 && !found.box && first.Wait(0) == STILL_ACTIVE; ++i) {
        ::EnumWindows(Find_Box, reinterpret_cast<LPARAM>(&found));
        if (!found.box)
            ::Sleep(100);
    }
    ASSERT_NE(nullptr, found.box) << "the damaged list was not told";

    Started second;
    Start(second, L"");
    const Takeover seen = Watch_Takeover(first, second);
    EXPECT_EQ(0u, seen.first_code) << "the copy stayed while its message waited";
    ASSERT_NE(nullptr, seen.second_window) << "the second copy did not show its window";
    EXPECT_FALSE(seen.shown_beside_the_first);
    ASSERT_TRUE(Answers(seen.second_window));
    EXPECT_TRUE(Running_Copy::Send(seen.second_window, WM_USER + 210));
    EXPECT_EQ(0u, second.Wait(Wait_Ms));

    ::DeleteFileW(kept.c_str());
    ::DeleteFileW(unrecorded.c_str());
    // the close saved the defaults with their digest
    CListDigests::Forget(masks);
    if (had_masks) {
        TestPaths::Write_File(masks, before);
        if (recorded_before)
            CListDigests::Record(masks, digest_before);
    } else {
        ::DeleteFileW(masks.c_str());
    }
}

// A listed backup with its digest record and the record of a restore from it that the
// program was ended in, as a kill during the restore leaves them (in the machine's product
// key, or planted in the user's alone); put back as they were when the test ends.
class Interrupted_Restore {
public:
    explicit Interrupted_Restore(HKEY record_root = HKEY_LOCAL_MACHINE) : root(record_root)
    {
        wchar_t application_data[MAX_PATH] = {};
        ::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, application_data);
        folder = std::wstring(application_data) + L"\\Quillmark\\Quillmark Hivekeeper\\Backups\\12.16.2026,23-59-00";
        ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
        const std::wstring file = folder + L"\\HKEY_CURRENT_USER.reg";
        made = TestPaths::Write_File(file, "Windows Registry Editor Version 5.00\r\n\r\n");
        File_Digest::Digest digest{};
        HANDLE held = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        made = made && held != INVALID_HANDLE_VALUE && File_Digest::Sha256(held, digest);
        if (held != INVALID_HANDLE_VALUE)
            ::CloseHandle(held);
        made = made && ABackup_Digests::Record(folder, {{L"HKEY_CURRENT_USER.reg", digest}});
        SYSTEMTIME now = {};
        ::GetLocalTime(&now);
        made = made && Planted_Backup::Entry(planted, Planted_Backup::Entry_Key(Entry),
                                             static_cast<DWORD>(ADate_Time(now).Get_Value()), 2 * 65536 + 2, folder);
        made = made && Write_Record();
    }
    ~Interrupted_Restore()
    {
        for (HKEY product : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
            ::RegDeleteKeyValueW(product, ProgramIdentity::Product_Key, L"Restore Under Way");
        ABackup_Digests::Forget(folder);
        TestPaths::Remove_Tree(folder);
    }
    bool Write_Record()
    {
        HKEY product = nullptr;
        if (::RegCreateKeyExW(root, ProgramIdentity::Product_Key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &product,
                              nullptr) != ERROR_SUCCESS)
            return false;
        const std::wstring record =
            std::wstring(L"restore of ") + Entry + L", hives 2, record " + ABackup_Digests::Name_Of(folder);
        const bool written = Set(product, L"Restore Under Way", REG_SZ, record.c_str(),
                                 static_cast<DWORD>((record.size() + 1) * 2));
        ::RegCloseKey(product);
        return written;
    }
    bool Recorded() const
    {
        HKEY product = nullptr;
        if (::RegOpenKeyExW(root, ProgramIdentity::Product_Key, 0, KEY_QUERY_VALUE, &product) != ERROR_SUCCESS)
            return false;
        const bool there = ::RegQueryValueExW(product, L"Restore Under Way", nullptr, nullptr, nullptr, nullptr) ==
                           ERROR_SUCCESS;
        ::RegCloseKey(product);
        return there;
    }

    bool made = false;

private:
    static constexpr const wchar_t *Entry = L"12.16.2026,23:59";
    Planted_Registry planted; // the backup's entry
    static bool Set(HKEY key, const wchar_t *name, DWORD type, const void *data, DWORD size)
    {
        return ::RegSetValueExW(key, name, 0, type, static_cast<const BYTE *>(data), size) == ERROR_SUCCESS;
    }
    HKEY root;
    std::wstring folder;
};

// the program's question box of the process, found by its button, and its No (and Yes) button
HWND Wait_For_Question(Started &started, HWND &no_button, HWND *yes_button = nullptr, const std::wstring &yes = L"Yes",
                       const std::wstring &no = L"No")
{
    Found_Box found = {::GetProcessId(started.process), yes.c_str(), nullptr};
    for (int i = 0; i < 600 && !found.box && started.Wait(0) == STILL_ACTIVE; ++i) {
        ::EnumWindows(Find_Box, reinterpret_cast<LPARAM>(&found));
        if (!found.box)
            ::Sleep(100);
    }
    no_button = nullptr;
    for (HWND child = found.box ? ::GetWindow(found.box, GW_CHILD) : nullptr; child && !no_button;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t text[16] = {};
        ::GetWindowTextW(child, text, 16);
        if (std::wstring(text) == no)
            no_button = child;
    }
    for (HWND child = found.box && yes_button ? ::GetWindow(found.box, GW_CHILD) : nullptr; child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t text[16] = {};
        ::GetWindowTextW(child, text, 16);
        if (std::wstring(text) == yes)
            *yes_button = child;
    }
    return found.box;
}

void Press_Button(HWND box, HWND button)
{
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// The program with a hold on its restores (Held_Restore_Program.cpp).
std::wstring Held_Program_Path()
{
    return TestPaths::Executable_Folder() + L"\\held\\Quillmark Hivekeeper.exe";
}

// the Backups entry whose Path is the folder
std::wstring Backup_Entry_Of(const std::wstring &folder)
{
    const std::wstring backups = std::wstring(ProgramIdentity::Product_Key) + L"\\Backups";
    HKEY key = nullptr;
    std::wstring found;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, backups.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return found;
    wchar_t name[256];
    for (DWORD index = 0; found.empty(); ++index) {
        DWORD length = 256;
        if (::RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        wchar_t path[MAX_PATH] = {};
        DWORD size = sizeof(path);
        if (::RegGetValueW(key, name, L"Path", RRF_RT_REG_SZ, nullptr, path, &size) == ERROR_SUCCESS &&
            ::lstrcmpiW(path, folder.c_str()) == 0)
            found = name;
    }
    ::RegCloseKey(key);
    return found;
}

// A backup of the user's hive made as an earlier run made it, with a value that has changed
// since; a copy of the held program restores it when its start offers the restore the
// program was ended in. Backup and value go with the object.
class Held_Restore_Of_Earlier_Backup {
public:
    // the program speaks language, the one chosen since the backup
    explicit Held_Restore_Of_Earlier_Backup(int language = AsLanguage_Manager::LANGUAGE_ENGLISH)
        : language(language), hold(::CreateEventW(nullptr, TRUE, FALSE, L"hk-held-restore")),
          reached(::CreateEventW(nullptr, TRUE, FALSE, L"hk-held-restore-reached"))
    {
        made = Make();
    }
    ~Held_Restore_Of_Earlier_Backup()
    {
        Release();
        ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, ProgramIdentity::Product_Key, L"Restore Under Way");
        if (!entry.empty())
            ::RegDeleteKeyW(HKEY_CURRENT_USER,
                            (std::wstring(ProgramIdentity::Product_Key) + L"\\Backups\\" + entry).c_str());
        if (!folder.empty()) {
            ABackup_Digests::Forget(folder);
            TestPaths::Remove_Tree(folder);
        }
        ::RegDeleteTreeW(HKEY_CURRENT_USER, Value_Key);
        ::CloseHandle(hold);
        ::CloseHandle(reached);
    }
    // the restore has reached its hold
    bool Wait_Held() { return ::WaitForSingleObject(reached, Wait_Ms) == WAIT_OBJECT_0; }
    void Release() { ::SetEvent(hold); }
    static std::wstring Value()
    {
        wchar_t text[64] = {};
        DWORD size = sizeof(text);
        ::RegGetValueW(HKEY_CURRENT_USER, Value_Key, L"v", RRF_RT_REG_SZ, nullptr, text, &size);
        return text;
    }
    // a start of the held program that offers the restore and is answered Yes; its
    // window, once the restore waits at its hold
    HWND Start_Restoring(Started &first)
    {
        Start(first, L"", Held_Program_Path());
        HWND window = Wait_For_Visible_Main_Window(::GetProcessId(first.process));
        HWND no_button = nullptr, yes_button = nullptr;
        HWND box = window ? Wait_For_Question(first, no_button, &yes_button, Text(15), Text(16)) : nullptr;
        if (!box || !yes_button)
            return nullptr;
        Press_Button(box, yes_button);
        return Wait_Held() ? window : nullptr;
    }

    // a text of the program in its language
    std::wstring Text(int id) const
    {
        Test_Language texts(language);
        return texts.Get_String(id);
    }

    bool made = false;
    const int language;
    static constexpr const wchar_t *Value_Key = L"Software\\HkProgramTestHeldRestore";

private:
    static bool Set_Product_Dword(const wchar_t *name, DWORD value)
    {
        return ::RegSetKeyValueW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, name, REG_DWORD, &value,
                                 sizeof(value)) == ERROR_SUCCESS;
    }
    static bool Set_Value(const wchar_t *text)
    {
        return ::RegSetKeyValueW(HKEY_CURRENT_USER, Value_Key, L"v", REG_SZ, text,
                                 static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    bool Make()
    {
        if (!hold || !reached || !Set_Value(L"as backed up"))
            return false;
        {
            Test_Language texts(AsLanguage_Manager::LANGUAGE_ENGLISH);
            AsCore engine(&texts);
            engine.Set_Window(nullptr);
            // what the product key held in that run: its window, gone since, and its language
            HWND gone = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                          ::GetModuleHandleW(nullptr), nullptr);
            ::DestroyWindow(gone);
            if (!Set_Product_Dword(L"hwnd", Running_Copy::Handle_To_Dword(gone)) ||
                !Set_Product_Dword(L"Language", AsLanguage_Manager::LANGUAGE_GERMAN))
                return false;
            ADate_Time date;
            AString made_folder, name;
            engine.Create_Backup_Folder(date, made_folder, name);
            folder = made_folder.c_str();
            if (!engine.Start_Backup(made_folder, date, 2, 2, 2, nullptr) || !engine.Wait_Idle(Wait_Ms) ||
                engine.Get_Last_Outcome() != JOB_OUTCOME_DONE)
                return false;
        }
        entry = Backup_Entry_Of(folder);
        // the language chosen since, which the copy that restores speaks
        if (entry.empty() || !Set_Value(L"changed since") || !Set_Product_Dword(L"Language", language))
            return false;
        // the record a kill during the restore leaves: in the machine's product key, tied to the
        // backup's digest record
        HKEY product = nullptr;
        if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, ProgramIdentity::Product_Key, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &product, nullptr) != ERROR_SUCCESS)
            return false;
        const std::wstring record = L"restore of " + entry + L", hives 2, record " + ABackup_Digests::Name_Of(folder);
        const bool written = ::RegSetValueExW(product, L"Restore Under Way", 0, REG_SZ,
                                              reinterpret_cast<const BYTE *>(record.c_str()),
                                              static_cast<DWORD>((record.size() + 1) * 2)) == ERROR_SUCCESS;
        ::RegCloseKey(product);
        return written;
    }
    HANDLE hold;
    HANDLE reached;
    std::wstring folder, entry;
};

std::wstring Caption_Of(HWND window)
{
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, ARRAYSIZE(text));
    return text;
}

// a box of another process stands on the window, its centre on the window's (the screen
// holds both whole)
void Expect_Centred_On(HWND box, HWND window)
{
    RECT placed = {}, under = {};
    ASSERT_TRUE(::GetWindowRect(box, &placed));
    ASSERT_TRUE(::GetWindowRect(window, &under));
    EXPECT_NEAR((placed.left + placed.right) / 2, (under.left + under.right) / 2, 1)
        << "box " << placed.left << "," << placed.top << " on window " << under.left << "," << under.top;
    EXPECT_NEAR((placed.top + placed.bottom) / 2, (under.top + under.bottom) / 2, 1)
        << "box " << placed.left << "," << placed.top << " on window " << under.left << "," << under.top;
}

void Second_Start_During_Held_Restore(int language)
{
    Held_Restore_Of_Earlier_Backup restore(language);
    ASSERT_TRUE(restore.made);
    Started first;
    HWND running = restore.Start_Restoring(first);
    ASSERT_NE(nullptr, running) << "the restore did not start";

    Started second;
    Start(second, L"", Held_Program_Path());
    HWND no_button = nullptr, yes_button = nullptr;
    HWND question = Wait_For_Question(first, no_button, &yes_button, restore.Text(15), restore.Text(16));
    ASSERT_NE(nullptr, question) << "the running copy did not ask";
    ASSERT_NE(nullptr, yes_button);
    Press_Button(question, yes_button);
    // the new start says why it waits, in a box of its own, and shows no main window yet
    HWND waiting = nullptr;
    for (int i = 0; i < 600 && !waiting; ++i) {
        waiting = Window_Of(::GetProcessId(second.process));
        if (!waiting)
            ::Sleep(50);
    }
    ASSERT_NE(nullptr, waiting) << "the new start shows nothing while it waits";
    EXPECT_EQ(nullptr, Wait_For_Visible_Main_Window(::GetProcessId(second.process), 0));
    Expect_Centred_On(waiting, running);
    EXPECT_EQ(restore.Text(100), Caption_Of(waiting)) << "the note has not the program's caption";
    // a picture of what the user reads meanwhile, beside the test
    ::Sleep(500);
    WindowPicture(::GetDesktopWindow(), false)
        .Save(language == AsLanguage_Manager::LANGUAGE_ENGLISH ? L"second_start_waiting_en.png"
                                                                : L"second_start_waiting_fr.png");
    ::Sleep(Running_Copy::Close_Wait_Ms + 1000);
    ASSERT_EQ(STILL_ACTIVE, second.Wait(0)) << "the new start gave up while the restore ran";
    EXPECT_EQ(STILL_ACTIVE, first.Wait(0));

    restore.Release();
    const Takeover seen = Watch_Takeover(first, second);
    EXPECT_EQ(0u, seen.first_code);
    ASSERT_NE(nullptr, seen.second_window) << "the new start told a failure, or ended";
    EXPECT_FALSE(seen.shown_beside_the_first);
    EXPECT_EQ(L"as backed up", Held_Restore_Of_Earlier_Backup::Value()) << "the restore did not end whole";
    ASSERT_TRUE(Answers(seen.second_window));
    EXPECT_TRUE(Running_Copy::Send(seen.second_window, WM_USER + 210));
    EXPECT_EQ(0u, second.Wait(Wait_Ms));
}

// A second start during a restore: the running copy asks its user, who lets the restore
// end first; the new start waits for it, saying so, and then starts. Nothing is told as
// failed, and the restore ended whole.
TEST_F(Program, ASecondStartDuringARestoreTheUserLetsEndWaitsAndStarts)
{
    for (const int language : {AsLanguage_Manager::LANGUAGE_ENGLISH, AsLanguage_Manager::LANGUAGE_FRENCH}) {
        SCOPED_TRACE(language);
        Second_Start_During_Held_Restore(language);
    }
}

// A second start during a restore whose user keeps the running copy: the new start tells
// why it ends in a box that stands on the running window, with the program's caption, and
// ends once it is read.
TEST_F(Program, ASecondStartTheUserKeepsTheRunningCopyForIsToldOverItsWindow)
{
    Held_Restore_Of_Earlier_Backup restore;
    ASSERT_TRUE(restore.made);
    Started first;
    HWND running = restore.Start_Restoring(first);
    ASSERT_NE(nullptr, running) << "the restore did not start";

    Started second;
    Start(second, L"", Held_Program_Path(), true);
    HWND no_button = nullptr, yes_button = nullptr;
    HWND question = Wait_For_Question(first, no_button, &yes_button, restore.Text(15), restore.Text(16));
    ASSERT_NE(nullptr, question) << "the running copy did not ask";
    ASSERT_NE(nullptr, no_button);
    Press_Button(question, no_button);
    HWND ok_button = nullptr;
    HWND told = Wait_For_Question(second, ok_button, nullptr, L"OK", L"OK");
    ASSERT_NE(nullptr, told) << "the new start told nothing";
    ASSERT_NE(nullptr, ok_button);
    Expect_Centred_On(told, running);
    EXPECT_NE(std::wstring::npos, Caption_Of(told).find(restore.Text(100))) << "the box has not the program's caption";
    // the screen as the user sees it, once the box has painted: the box on the running window
    ::Sleep(500);
    WindowPicture(::GetDesktopWindow(), false).Save(L"second_start_told_en.png");
    Press_Button(told, ok_button);
    EXPECT_EQ(1u, second.Wait(Wait_Ms)) << "a start that gave way ends as failed";

    restore.Release();
    for (int i = 0; i < 1200 && Held_Restore_Of_Earlier_Backup::Value() != L"as backed up"; ++i)
        ::Sleep(100);
    EXPECT_EQ(L"as backed up", Held_Restore_Of_Earlier_Backup::Value()) << "the restore did not end whole";
    EXPECT_EQ(STILL_ACTIVE, first.Wait(0)) << "the program ended though its user chose to stay";
}

// Setupmate's close during a restore: the answer says that the program still runs (a
// Windows error code, never "closed"); the user chooses to stay, and the restore ends whole.
TEST_F(Program, SetupmatesCloseDuringARestoreIsToldThatTheProgramStillRuns)
{
    Held_Restore_Of_Earlier_Backup restore;
    ASSERT_TRUE(restore.made);
    const std::wstring library =
        TestPaths::Executable_Folder() + L"\\..\\..\\..\\setupmate\\dll\\Setupmate.dll";
    HMODULE setupmate = ::LoadLibraryW(library.c_str());
    ASSERT_NE(nullptr, setupmate);
    using Export = UINT(WINAPI *)(ULONG_PTR);
    auto close = reinterpret_cast<Export>(::GetProcAddress(setupmate, "CLOSERC"));
    ASSERT_NE(nullptr, close);
    Started first;
    HWND window = restore.Start_Restoring(first);
    ASSERT_NE(nullptr, window) << "the restore did not start";

    const UINT answer = close(0);
    EXPECT_NE(0u, answer) << "told as closed while the restore runs";
    EXPECT_EQ(static_cast<UINT>(ERROR_IO_PENDING), answer);
    HWND no_button = nullptr;
    HWND question = Wait_For_Question(first, no_button);
    ASSERT_NE(nullptr, question);
    ASSERT_NE(nullptr, no_button);
    Press_Button(question, no_button);
    restore.Release();
    for (int i = 0; i < 1200 && Held_Restore_Of_Earlier_Backup::Value() != L"as backed up"; ++i)
        ::Sleep(100);
    EXPECT_EQ(L"as backed up", Held_Restore_Of_Earlier_Backup::Value()) << "the restore did not end whole";
    EXPECT_EQ(STILL_ACTIVE, first.Wait(0)) << "the program ended though its user chose to stay";
    // the restore wrote back the window and language of the backup's run; the running copy's
    // own are there again once it has ended
    EXPECT_TRUE(Stored_Handle_Is(window));
    EXPECT_TRUE(Stored_Dword_Is(L"Language", AsLanguage_Manager::LANGUAGE_ENGLISH))
        << "the language of the backup's run stayed";
    ::FreeLibrary(setupmate);
    // the copy goes with the test (Started ends it)
}

// The next start after a restore the program was ended in asks, once its window shows and
// with the backup page it makes for it, whether to run the restore again. The record stays
// while the question waits, so a program ended then asks again at the next start; a "No"
// is the user's knowing answer, and the record goes.
TEST_F(Program, TheStartAfterAnInterruptedRestoreOffersItUntilTheUserAnswers)
{
    Interrupted_Restore left;
    ASSERT_TRUE(left.made);
    {
        Started first;
        Start(first, L"");
        ASSERT_NE(nullptr, Wait_For_Visible_Main_Window(::GetProcessId(first.process)));
        HWND no_button = nullptr;
        ASSERT_NE(nullptr, Wait_For_Question(first, no_button)) << "the interrupted restore was not offered";
        ::TerminateProcess(first.process, 9);
        first.Wait(Wait_Ms);
    }
    EXPECT_TRUE(left.Recorded()) << "the record went before the user answered";

    Started second;
    Start(second, L"");
    HWND window = Wait_For_Visible_Main_Window(::GetProcessId(second.process));
    ASSERT_NE(nullptr, window);
    HWND no_button = nullptr;
    HWND box = Wait_For_Question(second, no_button);
    ASSERT_NE(nullptr, box) << "not offered again";
    ASSERT_NE(nullptr, no_button);
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(no_button), BN_CLICKED),
                   reinterpret_cast<LPARAM>(no_button));
    for (int i = 0; i < 100 && left.Recorded(); ++i)
        ::Sleep(100);
    EXPECT_FALSE(left.Recorded()) << "a no kept the record";
    ASSERT_TRUE(Answers(window));
    EXPECT_TRUE(Running_Copy::Send(window, WM_USER + 210));
    EXPECT_EQ(0u, second.Wait(Wait_Ms));
}

// Any program of the user writes the user's product key: a record of a restore under way
// planted there alone, naming a real backup, is never offered. The window is minimised and
// then restored by messages posted once it shows: the start's offer, and the backup page's
// question that it posts, have had their turns when it is back.
TEST_F(Program, ARestoreRecordPlantedInTheUsersKeyIsNeverOffered)
{
    Interrupted_Restore planted(HKEY_CURRENT_USER);
    ASSERT_TRUE(planted.made);
    Started program;
    Start(program, L"");
    HWND window = Wait_For_Visible_Main_Window(::GetProcessId(program.process));
    ASSERT_NE(nullptr, window);
    ::PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    for (int i = 0; i < 300 && !::IsIconic(window); ++i)
        ::Sleep(100);
    ASSERT_TRUE(::IsIconic(window));
    ::PostMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    for (int i = 0; i < 300 && ::IsIconic(window); ++i)
        ::Sleep(100);
    EXPECT_FALSE(::IsIconic(window));
    Found_Box found = {::GetProcessId(program.process), L"Yes", nullptr};
    ::EnumWindows(Find_Box, reinterpret_cast<LPARAM>(&found));
    EXPECT_EQ(nullptr, found.box) << "the planted record was offered";
    ASSERT_TRUE(Answers(window));
    EXPECT_TRUE(Running_Copy::Send(window, WM_USER + 210));
    EXPECT_EQ(0u, program.Wait(Wait_Ms));
}

// The registry went back to before a backup's entry while its files stayed: the program's
// start lists the backup again, whole by its digest record, rather than delete it; and so
// one whose record an earlier version was ended while writing (it names the first file
// only), whose restore then checks what the record holds and asks for the rest, and an
// earlier version's backup without a record, which the machine's earlier-backups list names.
TEST_F(Program, TheStartListsAgainABackupWholeByItsRecordWhoseEntryWasLost)
{
    enum Kind { Whole, Cut, Earlier };
    for (const Kind kind : {Whole, Cut, Earlier}) {
        SCOPED_TRACE(kind == Cut ? "a record cut" : kind == Whole ? "a whole record" : "an earlier version's");
        const bool cut = kind == Cut;
        wchar_t application_data[MAX_PATH] = {};
        ASSERT_EQ(S_OK, ::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, application_data));
        const std::wstring folder =
            std::wstring(application_data) + L"\\Quillmark\\Quillmark Hivekeeper\\Backups\\12.16.2026,22-58-07";
        ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
        const std::wstring file = folder + L"\\HKEY_CURRENT_USER.reg";
        const std::string text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Hk]\r\n\r\n";
        ASSERT_TRUE(TestPaths::Write_File(file, text));
        File_Digest::Digest digest{};
        HANDLE held = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
        ASSERT_TRUE(File_Digest::Sha256(held, digest));
        ::CloseHandle(held);
        const std::wstring backups = std::wstring(ProgramIdentity::Product_Key) + L"\\Backups";
        bool listed_earlier = false, list_made = false;
        auto entry_of_folder = [&folder]() { return Backup_Entry_Of(folder); };
        // what an earlier run left goes first, and whatever this one leaves goes at its end
        struct Cleanup {
            std::function<void()> clean;
            ~Cleanup() { clean(); }
        } cleanup{[&]() {
            for (std::wstring entry = entry_of_folder(); !entry.empty(); entry = entry_of_folder())
                if (::RegDeleteKeyW(HKEY_CURRENT_USER, (backups + L"\\" + entry).c_str()) != ERROR_SUCCESS)
                    break;
            ABackup_Digests::Forget(folder);
            if (listed_earlier)
                ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, ABackup_Digests::Earlier_Key_Path().c_str(),
                                     ABackup_Digests::Name_Of(folder).c_str());
            if (list_made)
                ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, ABackup_Digests::Earlier_Key_Path().c_str(), KEY_WOW64_64KEY, 0);
            TestPaths::Remove_Tree(folder);
        }};
        cleanup.clean();
        ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
        ASSERT_TRUE(TestPaths::Write_File(file, text));
        if (cut) {
            // as the earlier version left it: one value a file, no mark of a whole record
            const std::wstring second = folder + L"\\HKEY_CURRENT_CONFIG.reg";
            ASSERT_TRUE(TestPaths::Write_File(second, "Windows Registry Editor Version 5.00\r\n\r\n"));
            HKEY record = nullptr;
            const std::wstring record_path = ABackup_Digests::Key_Path() + L"\\" + ABackup_Digests::Name_Of(folder);
            ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, record_path.c_str(), 0, nullptr, 0,
                                                       KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &record, nullptr));
            ::RegSetValueExW(record, L"HKEY_CURRENT_USER.reg", 0, REG_BINARY, digest.data(),
                             static_cast<DWORD>(digest.size()));
            ::RegCloseKey(record);
        } else if (kind == Whole) {
            ASSERT_TRUE(ABackup_Digests::Record(folder, {{L"HKEY_CURRENT_USER.reg", digest}}));
        } else {
            // on the machine's list, as the first start of this version wrote it
            HKEY list = nullptr;
            DWORD made = 0;
            ASSERT_EQ(ERROR_SUCCESS,
                      ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, ABackup_Digests::Earlier_Key_Path().c_str(), 0, nullptr, 0,
                                        KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &list, &made));
            list_made = made == REG_CREATED_NEW_KEY;
            std::wstring upper = folder;
            for (wchar_t &c : upper)
                c = static_cast<wchar_t>(::towupper(c));
            listed_earlier = ::RegSetValueExW(list, ABackup_Digests::Name_Of(folder).c_str(), 0, REG_SZ,
                                              reinterpret_cast<const BYTE *>(upper.c_str()),
                                              static_cast<DWORD>((upper.size() + 1) * 2)) == ERROR_SUCCESS;
            ::RegCloseKey(list);
            ASSERT_TRUE(listed_earlier);
            ASSERT_TRUE(ABackup_Digests::Is_Earlier(folder));
        }
        ASSERT_TRUE(entry_of_folder().empty());

        Started program;
        Start(program, L"");
        HWND window = Wait_For_Visible_Main_Window(::GetProcessId(program.process));
        ASSERT_NE(nullptr, window);
        const std::wstring entry = entry_of_folder();
        EXPECT_EQ(L"12.16.2026,22:58", entry) << "the backup was not listed again";
        EXPECT_TRUE(TestPaths::Exists(file));
        if (cut)
            EXPECT_TRUE(TestPaths::Exists(folder + L"\\HKEY_CURRENT_CONFIG.reg")) << "a file the record never names";
        ASSERT_TRUE(Answers(window));
        EXPECT_TRUE(Running_Copy::Send(window, WM_USER + 210));
        EXPECT_EQ(0u, program.Wait(Wait_Ms));
    }
}

TEST_F(Program, UpdateRunsTheDownloadDialogWithTheAddressOfTheCommandLine)
{
    // an address of no update server: the dialog refuses it before any connection
    Started update;
    Start(update, L"-update http://127.0.0.1:9/QuillmarkSetup.exe C:\\hk_update_target");
    Found_Box found = {::GetProcessId(update.process), L"OK", nullptr};
    for (int i = 0; i < 600 && !found.box && update.Wait(0) == STILL_ACTIVE; ++i) {
        ::EnumWindows(Find_Box, reinterpret_cast<LPARAM>(&found));
        if (!found.box)
            ::Sleep(100);
    }
    ASSERT_NE(nullptr, found.box);
    // a click on its OK button, as the user makes it
    HWND ok = nullptr;
    for (HWND child = ::GetWindow(found.box, GW_CHILD); child && !ok; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t text[16] = {};
        ::GetWindowTextW(child, text, 16);
        if (::IsWindowVisible(child) && std::wstring(text) == L"OK")
            ok = child;
    }
    ASSERT_NE(nullptr, ok);
    ::PostMessageW(ok, BM_CLICK, 0, 0);
    EXPECT_EQ(0u, update.Wait(Wait_Ms));
}
}

// The program always runs elevated: a copy of its image that a user started without
// elevation is not the running copy, and a start sends it nothing.
TEST(RunningCopyCheck, AnUnelevatedCopyOfTheImageIsNotTheRunningCopy)
{
    // Setupmate's stand-in: a window of the main window's class that stores itself in "hwnd"
    const std::wstring image = TestPaths::Executable_Folder() + L"\\..\\..\\setupmate\\dll\\Quillmark Hivekeeper.exe";
    for (bool unelevated : {false, true}) {
        SCOPED_TRACE(unelevated ? "unelevated" : "elevated");
        HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, L"hk-shell-standin-ready");
        HANDLE stop = ::CreateEventW(nullptr, TRUE, FALSE, L"hk-shell-standin-stop");
        std::wstring line = L"\"" + image + L"\" ours hk-shell-standin-ready hk-shell-standin-stop";
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        const BOOL started = Process_Start::Image(image, line, unelevated, startup, process);
        ASSERT_TRUE(started) << ::GetLastError();
        ::CloseHandle(process.hThread);
        ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(ready, 20000));
        DWORD stored = 0;
        ASSERT_TRUE(Read_Dword(L"hwnd", stored));
        HWND window = Running_Copy::Dword_To_Handle(stored);
        EXPECT_EQ(!unelevated, Running_Copy::Is_Our_Window(window, image));
        ::SetEvent(stop);
        ::WaitForSingleObject(process.hProcess, 30000);
        ::CloseHandle(process.hProcess);
        ::CloseHandle(ready);
        ::CloseHandle(stop);
    }
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        ::RegDeleteValueW(key, L"hwnd");
        ::RegCloseKey(key);
    }
}
