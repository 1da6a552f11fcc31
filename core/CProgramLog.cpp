/*
 * Appends time-stamped entries and plain lines to a log file and reads the whole file back as one
 * string. A shared instance is made on the first request and lasts until it is destroyed; a mutex
 * guards that pointer, while a critical section inside each log guards its stream. Text arrives
 * wide, is stored in the ANSI code page and is widened again on reading. When the sibling's named
 * mutex can be opened, the file is not opened and the write calls return false.
 */
#include "CProgramLog.h"

#include <io.h>
#include <share.h>
#include <mutex>
#include <string>
#include <vector>

namespace {
const wchar_t Sibling_Mutex_Name[] = L"Vornex Reg Cleaner Mutex";
const char Asterisks[] = "****************************************************************";

std::mutex instance_guard;
CProgramLog *instance = nullptr;

AString Default_Log_Path()
{
    wchar_t module[MAX_PATH + 1] = {};
    DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    // A path that does not fit makes the call return MAX_PATH, so the terminator then goes into
    // the array's one spare element.
    module[length < MAX_PATH ? length : MAX_PATH] = 0;
    wchar_t *slash = wcsrchr(module, L'\\');
    if (slash)
        *slash = 0;
    return AString(module) + L"\\program.log";
}
}

CProgramLog::CProgramLog(const wchar_t *log_path)
    : enabled(false), file(nullptr), path(log_path ? AString(log_path) : Default_Log_Path()),
      sibling_mutex(nullptr), silenced(false)
{
    // Set up before the early returns, because the destructor enters and deletes the lock even
    // when no file was opened.
    InitializeCriticalSection(&lock);

    sibling_mutex = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, Sibling_Mutex_Name);
    if (sibling_mutex) {
        silenced = true;
        return;
    }

    // text stream: read and write, created when missing, never truncated, no other writer
    file = _wfsopen(path.text, L"a+", _SH_DENYWR);
    if (!file)
        return;
    enabled = true;
    fseek(file, 0, SEEK_END);
    long long size = _filelengthi64(_fileno(file));
    // The size is tested only on opening: a file over the limit is emptied whole, and one that
    // outgrows it later keeps growing until the next opening.
    if (size > Max_Size) {
        _chsize(_fileno(file), 0);
        fseek(file, 0, SEEK_SET);
    }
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
    if (!text || !*text)
        return;
    // The count includes the terminator, so 1 means no text; "abc" gives 4 and 3 bytes are
    // written. The caller must hold the lock and have checked the file.
    int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, "?", nullptr);
    if (bytes <= 1)
        return;
    std::vector<char> narrow(bytes);
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), bytes, "?", nullptr);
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
        fputs(Asterisks, file);
        fputs(stamp, file);
        fputs("\r\n", file);
        Write_Text(title);
        fputs("\r\n", file);
        Write_Text(text);
        fputs("\r\n", file);
        fflush(file);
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
        Write_Text(text);
        fputs("\r\n", file);
    }
    LeaveCriticalSection(&lock);
    return true;
}

AString CProgramLog::ReadAll()
{
    if (!enabled)
        return AString();
    std::string all;
    EnterCriticalSection(&lock);
    if (file) {
        fflush(file);
        fseek(file, 0, SEEK_SET);
        // A line longer than 4095 bytes arrives in pieces without a newline, and appending them
        // joins it again.
        char line[4096];
        while (fgets(line, sizeof line, file)) {
            size_t length = strlen(line);
            if (length > 0 && line[length - 1] == '\n')
                --length;
            all.append(line, length);
        }
        clearerr(file);
        // A stream open for both reading and writing needs a seek before it changes from one to
        // the other.
        fseek(file, 0, SEEK_END);
    }
    LeaveCriticalSection(&lock);
    if (all.empty())
        return AString();
    int characters = MultiByteToWideChar(CP_ACP, 0, all.data(), static_cast<int>(all.size()), nullptr, 0);
    std::wstring wide(characters, L'\0');
    MultiByteToWideChar(CP_ACP, 0, all.data(), static_cast<int>(all.size()), &wide[0], characters);
    return AString(wide.c_str());
}

// The pointer stays owned here and must not be used after DestroyProgramLog; a later call makes a
// new log.
CProgramLog *GetProgramLog()
{
    std::lock_guard<std::mutex> hold(instance_guard);
    if (!instance)
        instance = new CProgramLog();
    return instance;
}

void DestroyProgramLog()
{
    std::lock_guard<std::mutex> hold(instance_guard);
    delete instance;
    instance = nullptr;
}
