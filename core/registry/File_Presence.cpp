#include "File_Presence.h"

#include <windows.h>
#include <shlwapi.h>
#include <atomic>
#include <cwctype>
#include <initializer_list>
#include <string>
#include "Scan_Memo.h"
#include "Thread_Owned.h"

namespace {
std::atomic<long> calls{0};

bool Is_Separator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

bool Starts_With_No_Case(const std::wstring &text, const wchar_t *prefix)
{
    size_t length = wcslen(prefix);
    return text.size() >= length && _wcsnicmp(text.c_str(), prefix, length) == 0;
}

// A drive letter that the object manager links to a redirector or a share. The lookup
// reads the link only: no file call, nothing sent to the network.
bool Looks_Up_Remote_Drive(wchar_t letter)
{
    wchar_t drive[3] = {letter, L':', 0};
    wchar_t target[1024] = {};
    if (!QueryDosDeviceW(drive, target, 1024))
        return false;
    std::wstring link = target;
    return Starts_With_No_Case(link, L"\\??\\UNC\\") || Starts_With_No_Case(link, L"\\Device\\Mup") ||
           Starts_With_No_Case(link, L"\\Device\\LanmanRedirector") ||
           Starts_With_No_Case(link, L"\\Device\\WebDavRedirector") || link.find(L"\\;") != std::wstring::npos;
}

// A scan asks for every path: the answer per letter is kept for a few seconds, so a drive
// mapped or removed meanwhile is seen soon without a look-up per file test.
const ULONGLONG Drive_Answer_Ms = 5000;
struct Drive_Answer {
    std::atomic<ULONGLONG> until{0};
    std::atomic<bool> remote{false};
};
Drive_Answer drive_answers[26];

bool Is_Remote_Drive(wchar_t letter)
{
    wchar_t upper = static_cast<wchar_t>(towupper(letter));
    if (upper < L'A' || upper > L'Z')
        return false;
    Drive_Answer &answer = drive_answers[upper - L'A'];
    ULONGLONG now = GetTickCount64();
    if (now < answer.until)
        return answer.remote;
    bool remote = Looks_Up_Remote_Drive(upper);
    answer.remote = remote;
    answer.until = now + Drive_Answer_Ms;
    return remote;
}

bool Is_Drive_Path(const std::wstring &path, size_t at)
{
    return path.size() >= at + 2 && iswalpha(path[at]) && path[at + 1] == L':';
}

bool Is_Device_Name(const wchar_t *name, size_t length)
{
    // a device is known by the name before its extension, blanks before that dropped
    size_t base = 0;
    while (base < length && name[base] != L'.')
        ++base;
    while (base > 0 && name[base - 1] == L' ')
        --base;
    if (base == 3) {
        for (const wchar_t *device : {L"CON", L"PRN", L"AUX", L"NUL"}) {
            if (_wcsnicmp(name, device, 3) == 0)
                return true;
        }
        return false;
    }
    // COM and LPT with any digit (the superscript ones too), CONIN$, CONOUT$
    return (base == 4 && (_wcsnicmp(name, L"COM", 3) == 0 || _wcsnicmp(name, L"LPT", 3) == 0)) ||
           (base == 6 && _wcsnicmp(name, L"CONIN$", 6) == 0) || (base == 7 && _wcsnicmp(name, L"CONOUT$", 7) == 0);
}

// True for a path that the system's full-path resolution gives back as it stands: an
// upper-case drive letter, a backslash, and names that are neither "." nor "..", nor
// empty, nor ended by a dot or blank, nor a device, with no "/", ":" or wildcard in them.
// Anything else is left to the system to resolve.
bool Is_Plain_Full_Path(const wchar_t *path, size_t length)
{
    if (length < 4 || path[0] < L'A' || path[0] > L'Z' || path[1] != L':' || path[2] != L'\\')
        return false;
    size_t start = 3;
    for (size_t at = 3; at <= length; ++at) {
        wchar_t c = at < length ? path[at] : L'\\';
        if (c == L'\\') {
            size_t size = at - start;
            if (size == 0 || path[at - 1] == L'.' || path[at - 1] == L' ' || Is_Device_Name(path + start, size))
                return false;
            start = at + 1;
            continue;
        }
        if (c < 0x20 || c == L'/' || c == L':' || c == L'*' || c == L'?' || c == L'"' || c == L'<' || c == L'>' ||
            c == L'|')
            return false;
    }
    return true;
}

// The path as the system itself resolves it before the test ("..", ".", "/", the blanks
// and dots that end a name): the memo's name for it, into name. False for any other form
// (a device, "\\?\", a path too long for a plain test), which the memo does not keep.
bool Memo_Name(const wchar_t *path, std::wstring &name)
{
    size_t length = wcslen(path);
    if (length >= MAX_PATH)
        return false;
    // a command's path is mostly in that form already
    if (Is_Plain_Full_Path(path, length)) {
        name.assign(path, length);
        return true;
    }
    wchar_t buffer[MAX_PATH];
    DWORD written = GetFullPathNameW(path, MAX_PATH, buffer, nullptr);
    if (written == 0 || written >= MAX_PATH || written < 3 || !iswalpha(buffer[0]) || buffer[1] != L':' ||
        buffer[2] != L'\\')
        return false;
    name.assign(buffer, written);
    return true;
}

// What GetFileAttributesW answers for the path, from the scan's memo when it knows it.
Scan_Memo::File_Answer Test(Scan_Memo &memo, const wchar_t *path)
{
    // one name buffer per thread: a scan asks for every candidate of every entry
    static Thread_Owned<std::wstring> name_of_thread;
    std::wstring &name = name_of_thread.Get();
    bool named = Memo_Name(path, name);
    Scan_Memo::File_Answer answer;
    if (named && memo.Find_File(name, answer))
        return answer;
    ++calls;
    // as PathFileExistsW does: no "insert a disk" box for an empty drive
    DWORD mode = 0;
    BOOL mode_set = SetThreadErrorMode(SEM_FAILCRITICALERRORS, &mode);
    answer.attributes = GetFileAttributesW(path);
    answer.error = answer.attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_SUCCESS;
    if (mode_set)
        SetThreadErrorMode(mode, nullptr);
    if (named)
        memo.Keep_File(name, answer);
    return answer;
}
} // namespace

namespace File_Presence {

bool Is_Not_Judged(const AString &text)
{
    // a path that starts with no separator is judged unless a drive letter names a share
    if (!text.text || text.length == 0 || !Is_Separator(text.text[0]))
        return text.text && text.length >= 2 && iswalpha(text.text[0]) && text.text[1] == L':' &&
               Is_Remote_Drive(text.text[0]);
    std::wstring path(text.text, static_cast<size_t>(text.length));
    size_t rest = 0;
    bool device_space = false;
    if (path.size() >= 4 && Is_Separator(path[0]) && Is_Separator(path[1]) && (path[2] == L'?' || path[2] == L'.') &&
        Is_Separator(path[3])) {
        // "\?\..." and "\.\...": the name after it says what answers
        rest = 4;
        device_space = path[2] == L'.';
    } else if (path.size() >= 2 && Is_Separator(path[0]) && Is_Separator(path[1])) {
        return true; // a share
    } else if (Starts_With_No_Case(path, L"\\??\\")) {
        rest = 4; // the system's own name space, passed on as it stands
    }
    if (Is_Drive_Path(path, rest))
        return Is_Remote_Drive(path[rest]);
    if (rest == 0)
        return false;
    // below "\." only devices; below "\?" a share, the whole object name space or a
    // pipe leave the disks of this machine; a volume name (or Wine's own "unix") does not
    if (device_space)
        return true;
    size_t end = path.find_first_of(L"\\/", rest);
    std::wstring first = path.substr(rest, end == std::wstring::npos ? std::wstring::npos : end - rest);
    for (const wchar_t *away : {L"UNC", L"GLOBALROOT", L"pipe", L"mailslot"}) {
        if (_wcsicmp(first.c_str(), away) == 0)
            return true;
    }
    return false;
}

bool Exists(const AString &path, bool &failed)
{
    failed = false;
    if (Is_Not_Judged(path))
        return true;
    Scan_Memo *memo = Scan_Memo::Current();
    if (memo && path.length > 0) {
        Scan_Memo::File_Answer answer = Test(*memo, path.c_str());
        return AString::Attributes_Say_Exists(answer.attributes, answer.error, failed);
    }
    ++calls;
    return path.File_Exists(failed);
}

bool Exists(const AString &path)
{
    bool failed;
    return Exists(path, failed);
}

bool Path_Exists(const AString &path)
{
    if (Is_Not_Judged(path))
        return true;
    Scan_Memo *memo = Scan_Memo::Current();
    if (memo && path.length > 0)
        return Test(*memo, path.c_str()).attributes != INVALID_FILE_ATTRIBUTES;
    ++calls;
    return PathFileExistsW(path.c_str()) != FALSE;
}

long Calls()
{
    return calls;
}
} // namespace File_Presence
