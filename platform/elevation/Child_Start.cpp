/*
 * Builds a child process's environment and start folder, then creates the process with this
 * process's token or with a given one. Start takes its block from Machine_Environment, which fills
 * one case-blind map in layers: system folder names, a few values of this process, the machine's
 * registry values, and last the values that must win. Registry values are expanded against what
 * the map already holds, so the order of the layers matters. Admin_Path cuts down the PATH in that
 * map before it is flattened into a block. Start_As picks its start folder the same way but passes
 * no block.
 */
#include "Child_Start.h"

#include <cstring>
#include <cwchar>
#include <cwctype>
#include <map>
#include "Folder_Path.h"
#include "Known_Folder.h"
#include "Platform_Host.h"
#include "Protected_Folder.h"
#include "Registry_Key.h"
#include "Registry_Names.h"

namespace {
// Orders names without regard to case, so a value stored as "Path" is found by a lookup of "PATH".
// An environment block is expected to be sorted this way too, and the map's order gives that. An
// entry keeps the spelling it was first stored under, even when its value is replaced later.
struct No_Case {
    bool operator()(const std::wstring &a, const std::wstring &b) const
    {
        return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                    TRUE) == CSTR_LESS_THAN;
    }
};
using Values = std::map<std::wstring, std::wstring, No_Case>;

std::wstring Folder_Of(UINT(WINAPI *query)(LPWSTR, UINT))
{
    // The query returns the length without the NUL on success, 0 on failure, and the size it needs
    // when the buffer is too small. The last two both become an empty string, which callers test
    // for.
    wchar_t path[MAX_PATH] = {};
    const UINT length = query(path, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? std::wstring() : std::wstring(path, length);
}

// %NAME% from what is known so far; an unknown name stays as it stands, as the system leaves it
std::wstring Expanded(const std::wstring &text, const Values &known)
{
    std::wstring result;
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find(L'%', at);
        const size_t close = open == std::wstring::npos ? std::wstring::npos : text.find(L'%', open + 1);
        // A missing opening "%" leaves close at npos as well, so this one test ends the loop for
        // plain text and for a lone "%".
        if (close == std::wstring::npos) {
            result += text.substr(at);
            break;
        }
        result += text.substr(at, open - at);
        const auto found = known.find(text.substr(open + 1, close - open - 1));
        if (found != known.end() && close > open + 1) {
            result += found->second;
            at = close + 1;
        } else {
            // Only the opening "%" is passed over, so the closing one can still open the next
            // name. With SystemRoot known as C:\Windows and b unknown, "a%b%SystemRoot%" fails on
            // "b", goes on at index 2, finds the pair at 3 and 14, and gives "a%bC:\Windows".
            result += L'%';
            at = open + 1;
        }
    }
    return result;
}

// the text values of one key of the machine's, in its 64-bit view
void Read_Values(const wchar_t *path, const std::map<std::wstring, std::wstring> &names, Values &into,
                 bool all_of_them)
{
    Registry_Key key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.Receive()) !=
        ERROR_SUCCESS)
        return;
    std::vector<std::pair<std::wstring, std::wstring>> read;
    // a variable's name ends at its first NUL in the environment block: such a name is skipped
    Registry_Names values(key.Get(), Registry_Names::Values, true);
    while (values.Next_Readable()) {
        const DWORD type = values.Type(), size = values.Size();
        if ((type != REG_SZ && type != REG_EXPAND_SZ) || size > 0x10000)
            continue;
        // Registry text need not end in a NUL, so the buffer has one more zeroed character than
        // the data fills. It covers an odd size too: 5 bytes get 3 characters, which is 6 bytes.
        std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
        std::memcpy(data.data(), values.Data(), size);
        std::wstring value_name = values.Name();
        if (!all_of_them) {
            bool wanted = false;
            for (const auto &pair : names)
                if (CompareStringOrdinal(pair.first.c_str(), -1, value_name.c_str(), -1, TRUE) == CSTR_EQUAL) {
                    value_name = pair.second;
                    wanted = true;
                }
            if (!wanted)
                continue;
        }
        // a variable's name holds no "="; an empty name is none
        if (value_name.empty() || value_name.find(L'=') != std::wstring::npos)
            continue;
        read.emplace_back(value_name, std::wstring(data.data()));
    }
    // in two rounds, so a value may name one read after it
    for (int round = 0; round < 2; ++round)
        for (const auto &value : read)
            into[value.first] = Expanded(value.second, into);
}

void Copy_Own(const wchar_t *name, Values &into)
{
    wchar_t value[32768] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, 32768);
    // A length of 0 means unset or empty, and 32768 or more means the value did not fit; in each
    // case the map is left as it was.
    if (length > 0 && length < 32768)
        into[name] = value;
}

// Wine runs the child's Unix side from the environment it is given: without its own values
// the child's windows find no display
void Copy_Wine_Own(Values &into)
{
    if (!Platform_Host::Is_Wine())
        return;
    if (wchar_t *strings = GetEnvironmentStringsW()) {
        for (const wchar_t *entry = strings; *entry; entry += wcslen(entry) + 1) {
            // The search starts one character in because Windows keeps entries such as
            // "=C:=C:\Folder", whose names begin with "=". Their names match none of those below,
            // so they are passed over.
            const wchar_t *equals = wcschr(entry + 1, L'=');
            if (!equals)
                continue;
            const std::wstring name(entry, equals);
            if (name.compare(0, 4, L"WINE") == 0 || name == L"DISPLAY" || name == L"XAUTHORITY" ||
                name == L"WAYLAND_DISPLAY" || name == L"XDG_RUNTIME_DIR")
                into.emplace(name, equals + 1);
        }
        FreeEnvironmentStringsW(strings);
    }
}
}

namespace Child_Start {
std::wstring Admin_Path(const std::wstring &path, Protected_Folder &lists)
{
    using Known_Folder::Source;
    // These folders are accepted by name alone, without asking the access lists; all other folders
    // must pass the check further down.
    std::vector<std::wstring> system;
    const std::wstring windows = Known_Folder::Path_Of(Source::Windows);
    if (!windows.empty())
        for (const wchar_t *below :
             {L"", L"\\System32", L"\\System32\\Wbem", L"\\System32\\WindowsPowerShell\\v1.0"})
            system.push_back(windows + below);
    // Where the system keeps no access lists the check cannot see whose a folder is: a
    // profile's is its user's on either
    std::vector<std::wstring> profiles;
    for (Source source : {Source::Profiles_Root, Source::Own_Profile}) {
        const std::wstring folder = Known_Folder::Path_Of(source);
        if (!folder.empty())
            profiles.push_back(folder);
    }
    std::wstring kept;
    // The bound includes path.size() so that the text after the last ";" is handled like the rest.
    // There end becomes path.size() and at moves one past it, which ends the loop; an empty path
    // makes one pass and keeps nothing.
    for (size_t at = 0; at <= path.size();) {
        size_t end = path.find(L';', at);
        if (end == std::wstring::npos)
            end = path.size();
        const std::wstring folder = Folder_Path::Normalize(path.substr(at, end - at));
        at = end + 1;
        if (folder.empty())
            continue;
        bool admin_written = false;
        for (const std::wstring &own : system)
            admin_written = admin_written || Folder_Path::Same(folder, own);
        if (!admin_written) {
            bool in_profile = false;
            for (const std::wstring &profile : profiles)
                in_profile = in_profile || Folder_Path::Is_Inside(folder, profile);
            std::wstring why;
            admin_written = !in_profile && lists.Is_Admin_Written_Folder(folder, why);
        }
        if (!admin_written)
            continue;
        // The separator goes in only between kept folders, so dropped ones leave no empty entry
        // behind.
        if (!kept.empty())
            kept += L';';
        kept += folder;
    }
    return kept;
}

std::vector<wchar_t> Machine_Environment(const std::wstring &temp_folder)
{
    Values values;
    // Stored before any registry value is read, since those often refer to %SystemRoot%. For
    // C:\Windows the drive is the first two characters, "C:".
    const std::wstring windows = Folder_Of(&GetSystemWindowsDirectoryW);
    if (!windows.empty()) {
        values[L"SystemRoot"] = windows;
        values[L"SystemDrive"] = windows.substr(0, 2);
    }
    wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD computer_length = MAX_COMPUTERNAME_LENGTH + 1;
    if (GetComputerNameW(computer, &computer_length))
        values[L"COMPUTERNAME"] = computer;
    // the folders the system gives every process, from where it takes them
    Read_Values(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                {{L"ProgramFilesDir", L"ProgramFiles"},
                 {L"ProgramFilesDir (x86)", L"ProgramFiles(x86)"},
                 {L"ProgramW6432Dir", L"ProgramW6432"},
                 {L"CommonFilesDir", L"CommonProgramFiles"},
                 {L"CommonFilesDir (x86)", L"CommonProgramFiles(x86)"},
                 {L"CommonW6432Dir", L"CommonProgramW6432"}},
                values, false);
    Read_Values(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList",
                {{L"ProgramData", L"ProgramData"}, {L"ProgramData", L"ALLUSERSPROFILE"}, {L"Public", L"PUBLIC"}},
                values, false);
    for (const wchar_t *name : {L"USERNAME", L"USERDOMAIN", L"USERPROFILE", L"APPDATA", L"LOCALAPPDATA",
                                L"HOMEDRIVE", L"HOMEPATH"})
        Copy_Own(name, values);
    // Takes every usable text value of the key and replaces entries of the same name stored above.
    // It comes after them so that its values can refer to them.
    Read_Values(L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", {}, values, true);
    const auto path = values.find(L"PATH");
    if (path != values.end())
        path->second = Admin_Path(path->second, Protected_Folder::System());
    // Set a second time because the key just read may hold a SystemRoot of its own, which would
    // have replaced the system's answer.
    if (!windows.empty())
        values[L"SystemRoot"] = windows;
    Copy_Wine_Own(values);
    // Done after the registry values so that the caller's folder wins over the machine's TEMP. TMP
    // is then copied from whichever TEMP stands, so the two agree.
    if (!temp_folder.empty())
        values[L"TEMP"] = temp_folder;
    const auto machine_temp = values.find(L"TEMP");
    if (machine_temp != values.end())
        values[L"TMP"] = machine_temp->second;
    std::vector<wchar_t> block;
    for (const auto &value : values) {
        // The size plus one takes in the NUL that ends each entry, and one more NUL after the last
        // closes the block: A=1 and B=2 become "A=1\0B=2\0\0".
        const std::wstring entry = value.first + L"=" + value.second;
        block.insert(block.end(), entry.c_str(), entry.c_str() + entry.size() + 1);
    }
    // With no entries the block still needs two NULs, this one and the closing one.
    if (block.empty())
        block.push_back(L'\0');
    block.push_back(L'\0');
    return block;
}

std::wstring Start_Folder(const std::wstring &program)
{
    const size_t slash = program.find_last_of(L'\\');
    // C:\Tools\a.exe gives C:\Tools. For C:\a.exe the slash is at index 2 and the backslash is
    // kept, because "C:" alone means the current folder of that drive.
    if (program.size() > 3 && std::iswalpha(program[0]) && program[1] == L':' && program[2] == L'\\' &&
        slash != std::wstring::npos)
        return slash == 2 ? program.substr(0, 3) : program.substr(0, slash);
    return Folder_Of(&GetSystemDirectoryW);
}

bool Start(const std::wstring &program, const std::wstring &command_line, DWORD flags,
           const std::wstring &temp_folder, STARTUPINFOW &startup, PROCESS_INFORMATION &process)
{
    // CreateProcessW may write to its command line, so it gets a copy of its own, with the NUL the
    // vector would otherwise lack.
    std::vector<wchar_t> line(command_line.begin(), command_line.end());
    line.push_back(L'\0');
    std::vector<wchar_t> environment = Machine_Environment(temp_folder);
    const std::wstring folder = Start_Folder(program);
    return Tried([&] {
        return CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, flags | CREATE_UNICODE_ENVIRONMENT,
                              environment.data(), folder.empty() ? nullptr : folder.c_str(), &startup, &process);
    });
}

bool Start_As(HANDLE token, const std::wstring &program, const std::wstring &command_line, DWORD flags,
              STARTUPINFOW &startup, PROCESS_INFORMATION &process)
{
    std::vector<wchar_t> line(command_line.begin(), command_line.end());
    line.push_back(L'\0');
    const std::wstring folder = Start_Folder(program);
    return Tried([&] {
        return CreateProcessWithTokenW(token, 0, program.c_str(), line.data(), flags | CREATE_UNICODE_ENVIRONMENT,
                                       nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &process);
    });
}
}
