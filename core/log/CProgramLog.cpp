#include "CProgramLog.h"
#include "ASystem_Info.h"
#include "Product_Settings.h"
#include "Registry_Key.h"
#include "Registry_Names.h"

#include <aclapi.h>
#include <sddl.h>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <mutex>
#include <cstring>
#include <string>
#include <vector>

namespace {
const wchar_t Sibling_Mutex_Name[] = L"Vornex Reg Cleaner Mutex";
const char *const Asterisks = CProgramLog::Entry_Start;

std::mutex instance_guard;
CProgramLog *instance = nullptr;

// The sibling product runs elevated, so its mutex is owned by the Administrators (or
// SYSTEM when a service made it). Any program of a standard user can make a mutex of that
// name first: one of another owner is not the sibling's and never silences the log.
bool Made_By_An_Administrator(HANDLE mutex)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(mutex, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return false;
    bool administrator = false;
    for (WELL_KNOWN_SID_TYPE type : {WinBuiltinAdministratorsSid, WinLocalSystemSid}) {
        BYTE known[SECURITY_MAX_SID_SIZE] = {};
        DWORD size = sizeof(known);
        if (owner && CreateWellKnownSid(type, nullptr, known, &size) && EqualSid(owner, known))
            administrator = true;
    }
    LocalFree(descriptor);
    return administrator;
}

AString Default_Log_Path()
{
    wchar_t module[MAX_PATH + 1] = {};
    DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    module[length < MAX_PATH ? length : MAX_PATH] = 0;
    wchar_t *slash = wcsrchr(module, L'\\');
    if (slash)
        *slash = 0;
    return AString(module) + L"\\program.log";
}

// Every copy of the program appends to the one file, so each write holds a lock that all
// copies take: an entry is never split by another copy's (the stream may write a long
// entry in pieces, and an append seeks to the end before each piece). The locked byte lies
// far past any log's end, so readers of the log are never kept out.
OVERLAPPED Lock_Place()
{
    OVERLAPPED place = {};
    place.OffsetHigh = 0x40000000u;
    return place;
}

HANDLE Handle_Of(FILE *file)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
}

bool Lock_File(FILE *file)
{
    OVERLAPPED place = Lock_Place();
    const HANDLE handle = Handle_Of(file);
    return handle != INVALID_HANDLE_VALUE && LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &place) != 0;
}

void Unlock_File(FILE *file)
{
    OVERLAPPED place = Lock_Place();
    UnlockFileEx(Handle_Of(file), 0, 1, 0, &place);
}
}

CProgramLog::CProgramLog(const wchar_t *log_path, UINT ansi_code_page)
    : enabled(false), file(nullptr), path(log_path ? AString(log_path) : Default_Log_Path()),
      sibling_mutex(nullptr), silenced(false), code_page(ansi_code_page ? ansi_code_page : GetACP())
{
    InitializeCriticalSection(&lock);

    // only looked at, never taken: no more access than that
    HANDLE found = OpenMutexW(SYNCHRONIZE | READ_CONTROL, FALSE, Sibling_Mutex_Name);
    const bool foreign = found && !Made_By_An_Administrator(found);
    if (found && !foreign) {
        sibling_mutex = found;
        silenced = true;
        return;
    }
    if (found)
        CloseHandle(found);

    // text stream: read and write, created when missing, never truncated; shared with
    // another copy of the program that runs meanwhile, every write under the file's lock
    file = _wfsopen(path.text, L"a+", _SH_DENYNO);
    if (!file)
        return;
    enabled = true;
    const bool held = Lock_File(file);
    fseek(file, 0, SEEK_END);
    long long size = _filelengthi64(_fileno(file));
    if (size > Max_Size) {
        _chsize(_fileno(file), 0);
        fseek(file, 0, SEEK_SET);
    }
    if (held)
        Unlock_File(file);
    if (foreign)
        WriteEntry(L"Log", L"A mutex of the sibling product's name that an administrator did not make was ignored");
}

CProgramLog::~CProgramLog()
{
    EnterCriticalSection(&lock);
    if (file)
        fclose(file);
    file = nullptr;
    enabled = false;
    LeaveCriticalSection(&lock);
    if (sibling_mutex)
        CloseHandle(sibling_mutex);
    DeleteCriticalSection(&lock);
}

void CProgramLog::Write_Text(const wchar_t *text)
{
    // Converted here, not by the stream: characters the code page lacks become "?"
    // instead of cutting the entry short.
    // UTF-8 has every character and takes neither flag nor default character: with them
    // the call fails and the entry would lose its text.
    if (!text || !*text)
        return;
    bool utf = code_page == CP_UTF8 || code_page == CP_UTF7;
    DWORD flags = utf ? 0 : WC_NO_BEST_FIT_CHARS;
    const char *fallback = utf ? nullptr : "?";
    int bytes = WideCharToMultiByte(code_page, flags, text, -1, nullptr, 0, fallback, nullptr);
    if (bytes <= 1)
        return;
    std::vector<char> narrow(bytes);
    WideCharToMultiByte(code_page, flags, text, -1, narrow.data(), bytes, fallback, nullptr);
    fwrite(narrow.data(), 1, bytes - 1, file);
}

bool CProgramLog::WriteEntry(const wchar_t *title, const wchar_t *text)
{
    return WriteEntry_At(title, text, time(nullptr));
}

bool CProgramLog::WriteEntry_At(const wchar_t *title, const wchar_t *text, time_t when)
{
    if (!enabled)
        return false;
    char stamp[64] = "";
    struct tm utc;
    if (gmtime_s(&utc, &when) == 0) {
        if (strftime(stamp, sizeof stamp, "%H/%M/%S %d-%m-%Y", &utc) == 0)
            stamp[0] = 0;
    }
    EnterCriticalSection(&lock);
    if (file) {
        const bool held = Lock_File(file);
        fputs(Asterisks, file);
        fputs(stamp, file);
        fputs("\r\n", file);
        Write_Text(title);
        fputs("\r\n", file);
        Write_Text(text);
        fputs("\r\n", file);
        fflush(file);
        if (held)
            Unlock_File(file);
    }
    LeaveCriticalSection(&lock);
    return true;
}

bool CProgramLog::WriteLine(const wchar_t *text)
{
    if (!enabled)
        return false;
    EnterCriticalSection(&lock);
    if (file) {
        // flushed at once too: a line kept in the buffer would land after another copy's
        // later entries
        const bool held = Lock_File(file);
        Write_Text(text);
        fputs("\r\n", file);
        fflush(file);
        if (held)
            Unlock_File(file);
    }
    LeaveCriticalSection(&lock);
    return true;
}

std::string CProgramLog::Read_Bytes()
{
    std::string bytes;
    if (!enabled)
        return bytes;
    EnterCriticalSection(&lock);
    if (file) {
        // Read in binary: a text stream ends at the first Ctrl-Z byte, which a logged
        // path or value may hold.
        fflush(file);
        int descriptor = _fileno(file);
        int mode = _setmode(descriptor, _O_BINARY);
        fseek(file, 0, SEEK_SET);
        char block[4096];
        size_t count;
        while ((count = fread(block, 1, sizeof block, file)) > 0)
            bytes.append(block, count);
        clearerr(file);
        if (mode != -1)
            _setmode(descriptor, mode);
        fseek(file, 0, SEEK_END);
    }
    LeaveCriticalSection(&lock);
    return bytes;
}

std::wstring CProgramLog::Wide(const std::string &bytes) const
{
    if (bytes.empty())
        return std::wstring();
    int characters = MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(characters, L'\0');
    MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), &wide[0], characters);
    return wide;
}

AString CProgramLog::ReadAll()
{
    // The line ends come back as a text stream gives them: CR LF as LF, and every LF dropped.
    const std::string bytes = Read_Bytes();
    std::string all;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            continue;
        all.push_back(bytes[i]);
    }
    if (all.empty())
        return AString();
    return AString(Wide(all).c_str());
}

std::vector<std::wstring> CProgramLog::Read_Lines()
{
    const std::wstring text = Wide(Read_Bytes());
    std::vector<std::wstring> lines;
    size_t start = 0;
    // the file is written as a text stream: each "\r\n" of an entry lands as "\r\r\n"
    for (size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1) {
        size_t last = end;
        while (last > start && text[last - 1] == L'\r')
            --last;
        lines.push_back(text.substr(start, last - start));
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

CProgramLog *GetProgramLog()
{
    std::lock_guard<std::mutex> hold(instance_guard);
    if (!instance) {
        instance = new CProgramLog();
        // a registry name skipped as cut by a NUL, wherever it was listed
        Registry_Names::Tell_To([](const std::wstring &text) { GetProgramLog()->WriteEntry(L"Registry", text.c_str()); });
    }
    return instance;
}

void DestroyProgramLog()
{
    std::lock_guard<std::mutex> hold(instance_guard);
    Registry_Names::Tell_To(nullptr);
    delete instance;
    instance = nullptr;
}

AString CProgramLog::GetOsDescription()
{
    OSVERSIONINFOEXW version = {};
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    bool extended = GetVersionExW(reinterpret_cast<OSVERSIONINFOW *>(&version)) != 0;
    if (!extended) {
        version = OSVERSIONINFOEXW();
        version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
        if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW *>(&version)))
            return AString();
    }
    auto read_type = [](AString &type) {
        Registry_Key key;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\ProductOptions", 0,
                          KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS)
            return false;
        wchar_t buffer[81] = {};
        DWORD size = 160;
        LONG status = RegQueryValueExW(key.Get(), L"ProductType", nullptr, nullptr, reinterpret_cast<BYTE *>(buffer),
                                       &size);
        if (status != ERROR_SUCCESS || size > 160)
            return false;
        buffer[size / sizeof(wchar_t)] = 0;
        type = buffer;
        return true;
    };
    auto has_hotfix = []() {
        Registry_Key key;
        return RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009", 0,
                             KEY_QUERY_VALUE, key.Receive()) == ERROR_SUCCESS;
    };
    return System_Info::Format_Os_Description(version, extended, read_type, has_hotfix);
}

AString CProgramLog::GetProductVersion()
{
    AString version;
    std::vector<wchar_t> module(2048, 0);
    DWORD length = GetModuleFileNameW(nullptr, module.data(), 2048);
    if (length > 0 && length < 2048) {
        DWORD ignored = 0;
        DWORD size = GetFileVersionInfoSizeW(module.data(), &ignored);
        if (size > 0) {
            std::vector<BYTE> block(size);
            void *value = nullptr;
            UINT value_length = 0;
            if (GetFileVersionInfoW(module.data(), 0, size, block.data())
                && VerQueryValueW(block.data(), L"\\StringFileInfo\\040904e4\\ProductVersion", &value, &value_length)
                && value && value_length > 0) {
                const wchar_t *text = static_cast<const wchar_t *>(value);
                version = AString(std::wstring(text, wcsnlen(text, value_length)).c_str());
            }
        }
    }
    return System_Info::Product_Version_Text(version);
}

AString CProgramLog::GetLanguageText()
{
    // not through the registry accessor: it sits above the log and logs through it
    DWORD language = 0;
    bool present = Product_Settings::Read_Dword(Product_Settings::Language, language);
    return System_Info::Language_Text(present, language);
}

AString CProgramLog::GetModulePath()
{
    wchar_t module[MAX_PATH + 1] = {};
    DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    module[length < MAX_PATH ? length : MAX_PATH] = 0;
    return AString(module);
}

AString CProgramLog::GetProcessorArchitecture()
{
    SYSTEM_INFO info = {};
    GetNativeSystemInfo(&info);
    return System_Info::Architecture_Text(info.wProcessorArchitecture);
}

bool CProgramLog::Is_64_Bit_Windows()
{
#ifdef _WIN64
    return true;
#else
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
#endif
}
