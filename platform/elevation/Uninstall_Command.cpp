#include "Uninstall_Command.h"

#include <windows.h>
#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <initializer_list>
#include <vector>

namespace {
bool Is_File(const std::wstring &path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Is_Absolute(const std::wstring &path)
{
    return (path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\') ||
           (path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\');
}

std::wstring Folder(UINT (WINAPI *query)(LPWSTR, UINT))
{
    wchar_t path[MAX_PATH] = {};
    UINT length = query(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::wstring();
    return path;
}

std::wstring Trim_Left(const std::wstring &text)
{
    size_t first = text.find_first_not_of(L" \t");
    return first == std::wstring::npos ? std::wstring() : text.substr(first);
}

// A bare name only from the two Windows folders: never from the current folder or PATH.
bool Find_Bare_Name(const std::wstring &name, std::wstring &program)
{
    if (name.find_first_of(L"\\/:") != std::wstring::npos || name.empty())
        return false;
    std::vector<std::wstring> names{name};
    if (Uninstall_Command::Lower_File_Name(name).find(L'.') == std::wstring::npos)
        names.push_back(name + L".exe");
    for (auto query : {&GetSystemDirectoryW, &GetSystemWindowsDirectoryW}) {
        std::wstring folder = Folder(query);
        if (folder.empty())
            continue;
        for (const std::wstring &candidate : names)
            if (Is_File(folder + L"\\" + candidate)) {
                program = folder + L"\\" + candidate;
                return true;
            }
    }
    return false;
}

bool Has_Extension(const std::wstring &path)
{
    size_t slash = path.find_last_of(L"\\/");
    size_t dot = path.find_last_of(L'.');
    return dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash) && dot + 1 < path.size();
}

// the long form of a path that is there: an 8.3 name never passes the checks that compare names
std::wstring Long_Path(const std::wstring &path)
{
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    DWORD length = GetLongPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length >= buffer.size()) {
        buffer.resize(length + 1);
        length = GetLongPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    }
    return length == 0 || length >= buffer.size() ? path : std::wstring(buffer.data(), length);
}

bool Accept(const std::wstring &candidate, std::wstring &program)
{
    if (Is_Absolute(candidate))
        if (Is_File(candidate)) {
            program = Long_Path(candidate);
            return true;
        }
    return !Is_Absolute(candidate) && Find_Bare_Name(candidate, program);
}

// The words of a command line as the C runtime reads them (quotes grouped, backslashes
// before a quote not weighed: no path holds a quote).
std::vector<std::wstring> Words(const std::wstring &arguments)
{
    std::vector<std::wstring> words;
    size_t at = 0;
    while (at < arguments.size()) {
        while (at < arguments.size() && (arguments[at] == L' ' || arguments[at] == L'\t'))
            ++at;
        if (at >= arguments.size())
            break;
        std::wstring word;
        bool quoted = false;
        for (; at < arguments.size() && (quoted || (arguments[at] != L' ' && arguments[at] != L'\t')); ++at) {
            if (arguments[at] == L'"')
                quoted = !quoted;
            else
                word += arguments[at];
        }
        words.push_back(word);
    }
    return words;
}

bool Same(const std::wstring &a, const wchar_t *b)
{
    return CompareStringOrdinal(a.c_str(), -1, b, -1, TRUE) == CSTR_EQUAL;
}

// A full path on a drive spelled the one way it is judged: "X:\" and names, never "/", a
// stream's ":", an empty, "." or ".." level (which the checks would weigh as another file than
// the one opened)
bool Is_Judged_Spelling(const std::wstring &path)
{
    if (path.size() <= 3 || !iswalpha(path[0]) || path[1] != L':' || path[2] != L'\\' ||
        path.find_first_of(L"/:", 2) != std::wstring::npos)
        return false;
    for (size_t at = 3; at <= path.size();) {
        size_t end = path.find(L'\\', at);
        if (end == std::wstring::npos)
            end = path.size();
        const std::wstring level = path.substr(at, end - at);
        if (level.empty() || level == L"." || level == L"..")
            return false;
        at = end + 1;
    }
    return true;
}

// what a word names: a file by a full path on a drive, in its long form; empty otherwise
std::wstring Named_File(std::wstring word)
{
    if (word.size() >= 2 && word.front() == L'"' && word.back() == L'"')
        word = word.substr(1, word.size() - 2);
    return Is_Judged_Spelling(word) && Is_File(word) ? Long_Path(word) : std::wstring();
}

std::wstring First_Not_Switch(const std::vector<std::wstring> &words, const wchar_t *prefix)
{
    for (const std::wstring &word : words)
        if (word.compare(0, wcslen(prefix), prefix) != 0)
            return word;
    return std::wstring();
}

const wchar_t NOT_NAMED[] = L"the file it runs is not named by a full path that is there";
const wchar_t NOT_UNDERSTOOD[] = L"its arguments take a form not known to run only the files they name";
const wchar_t CHAINED[] = L"its command line joins another command, redirects or expands a variable";
const wchar_t NOT_A_HOST[] = L"is one of Windows' own that runs what its arguments say, which are not read here";
const wchar_t ENTRY_NOT_KNOWN[] = L"runs an entry of a Windows library not known to run only the files it names";
const wchar_t PROPERTY_NOT_KNOWN[] = L"gives Windows Installer a property that may change what it runs, not only how it "
                                     L"shows its work and restarts (REINSTALLMODE, for one, can have it read the "
                                     L"package again from where it was first installed)";

bool Is_One_Of(const std::wstring &word, std::initializer_list<const wchar_t *> names)
{
    for (const wchar_t *name : names)
        if (Same(word, name))
            return true;
    return false;
}

bool Is_Switch(const std::wstring &word)
{
    return !word.empty() && (word[0] == L'/' || word[0] == L'-');
}

// "/x" or "-x" for each name given
bool Is_Switch_Named(const std::wstring &word, std::initializer_list<const wchar_t *> names)
{
    return Is_Switch(word) && Is_One_Of(word.substr(1), names);
}

bool Ends_With(const std::wstring &text, const wchar_t *end)
{
    const size_t length = wcslen(end);
    return text.size() >= length && CompareStringOrdinal(text.c_str() + text.size() - length, static_cast<int>(length),
                                                         end, static_cast<int>(length), TRUE) == CSTR_EQUAL;
}

// Every piece of a word (cut at any of marks) that names a file by a full path is added to
// files; a piece that looks like a file name (a path's marks, or a dot where dots count) but
// names none that way gives false.
bool Add_Named_Pieces(const std::wstring &word, const wchar_t *marks, const wchar_t *file_marks,
                      std::vector<std::wstring> &files)
{
    size_t at = 0;
    while (at <= word.size()) {
        size_t end = word.find_first_of(marks, at);
        if (end == std::wstring::npos)
            end = word.size();
        const std::wstring piece = word.substr(at, end - at);
        at = end + 1;
        if (piece.empty())
            continue;
        const std::wstring file = Named_File(piece);
        if (!file.empty())
            files.push_back(file);
        else if (piece.find_first_of(file_marks) != std::wstring::npos)
            return false;
    }
    return true;
}

bool Fail(std::wstring &why, const wchar_t *reason)
{
    why = reason;
    return false;
}

// One of the system's own programs (below the Windows folder)
bool Is_Windows_Program(const std::wstring &program)
{
    std::wstring windows = Folder(&GetSystemWindowsDirectoryW);
    if (windows.empty())
        return false;
    windows += L"\\";
    return program.size() > windows.size() &&
           CompareStringOrdinal(program.c_str(), static_cast<int>(windows.size()), windows.c_str(),
                                static_cast<int>(windows.size()), TRUE) == CSTR_EQUAL;
}

// The entries of Windows' own libraries that run an INF section of a file named to them, and
// nothing found by a name: any other (the shell's ShellExec_RunDLL, FileProtocolHandler and
// OpenURL look a bare name up where users register programs) is not read here.
bool Is_Known_Windows_Entry(const std::wstring &dll, const std::wstring &entry)
{
    const std::wstring name = Uninstall_Command::Lower_File_Name(dll);
    if (name == L"advpack.dll" || name == L"ieadvpack.dll")
        return Is_One_Of(entry, {L"LaunchINFSection", L"LaunchINFSectionEx"});
    if (name == L"setupapi.dll")
        return Is_One_Of(entry, {L"InstallHinfSection"});
    return false;
}

// "path,entry" and what the entry is given, in which an INF file or another DLL may be named
bool Rundll32_Files(const std::vector<std::wstring> &words, std::vector<std::wstring> &files, std::wstring &why)
{
    if (words.empty())
        return Fail(why, NOT_NAMED);
    const size_t comma = words[0].find(L',');
    const std::wstring dll = Named_File(words[0].substr(0, comma));
    if (dll.empty())
        return Fail(why, NOT_NAMED);
    files.push_back(dll);
    // an entry's name, never a file, and given with the library as "path,entry"
    if (comma == std::wstring::npos || words[0].find_first_of(L"\\/:,.", comma + 1) != std::wstring::npos)
        return Fail(why, NOT_UNDERSTOOD);
    if (Is_Windows_Program(dll) && !Is_Known_Windows_Entry(dll, words[0].substr(comma + 1)))
        return Fail(why, ENTRY_NOT_KNOWN);
    for (size_t i = 1; i < words.size(); ++i)
        if (!Add_Named_Pieces(words[i], L",;", L"\\/:.", files))
            return Fail(why, NOT_NAMED);
    return true;
}

// Files named one by one, each by its full path, among switches of the names given only:
// regsvr32's DLLs ("/i" hands a command line to the DLL, which may name a script anywhere)
// and the registry editor's files
bool Files_Among_Switches(const std::vector<std::wstring> &words, std::initializer_list<const wchar_t *> switches,
                          std::vector<std::wstring> &files, std::wstring &why)
{
    for (const std::wstring &word : words) {
        if (Is_Switch(word)) {
            if (!Is_Switch_Named(word, switches))
                return Fail(why, NOT_UNDERSTOOD);
            continue;
        }
        const std::wstring file = Named_File(word);
        if (file.empty())
            return Fail(why, NOT_NAMED);
        files.push_back(file);
    }
    return files.empty() ? Fail(why, NOT_NAMED) : true;
}

bool Is_Quiet_Switch(const std::wstring &word)
{
    return Is_Switch(word) && word.size() >= 2 && towlower(word[1]) == L'q' &&
           word.find_first_not_of(L"nbrfNBRF+-!", 2) == std::wstring::npos;
}

bool Is_Property_Name(const std::wstring &name)
{
    if (name.empty() || !(iswalpha(name[0]) || name[0] == L'_') || name[0] > 0x7F)
        return false;
    for (wchar_t c : name)
        if (c > 0x7F || !(iswalnum(c) || c == L'_' || c == L'.'))
            return false;
    return true;
}

// The public properties that change only how Windows Installer shows its work and restarts,
// each with a value of letters and digits (a name, a number). Every other one may change what
// it runs: REINSTALL with REINSTALLMODE "v" reads the package again from where it was first
// installed, which may be a user's folder; TRANSFORMS and PATCH apply more files; a
// product's own properties are read by its own actions.
bool Is_Display_Or_Restart_Property(const std::wstring &name, const std::wstring &value)
{
    // Windows Installer's names are its own spelling: "reboot" is another, private property
    static const wchar_t *const known[] = {L"REBOOT", L"REBOOTPROMPT", L"MSIRESTARTMANAGERCONTROL",
                                           L"MSIDISABLERMRESTART", L"MSIRMSHUTDOWN"};
    bool listed = false;
    for (const wchar_t *property : known)
        listed = listed || name == property;
    if (!listed || value.empty())
        return false;
    for (wchar_t c : value)
        if (c > 0x7F || !iswalnum(c))
            return false;
    return true;
}

// One install, uninstall or removal by package or product code, with the display and
// restart switches and properties. Any other action (/a, /p, /update, /f..., /j...), any other
// switch and any other property: not read here.
bool Msiexec_Files(const std::vector<std::wstring> &words, std::vector<std::wstring> &files, std::wstring &why)
{
    int actions = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::wstring &word = words[i];
        if (Is_Switch(word)) {
            bool action = false;
            std::wstring value;
            for (const wchar_t *name : {L"package", L"uninstall", L"i", L"x"}) {
                const size_t length = wcslen(name);
                if (word.size() < length + 1 || CompareStringOrdinal(word.c_str() + 1, static_cast<int>(length), name,
                                                                     static_cast<int>(length), TRUE) != CSTR_EQUAL)
                    continue;
                if (word.size() == length + 1) {
                    if (i + 1 >= words.size())
                        return Fail(why, NOT_NAMED);
                    value = words[++i];
                } else {
                    // "/x{code}" or "/IC:\x.msi", never "/index" for "/i"
                    const wchar_t next = word[length + 1];
                    if (next != L'{' && !(iswalpha(next) && word.size() > length + 2 && word[length + 2] == L':'))
                        continue;
                    value = word.substr(length + 1);
                }
                action = true;
                break;
            }
            if (action) {
                if (++actions > 1)
                    return Fail(why, NOT_UNDERSTOOD);
                // a product code names what Windows Installer has registered, no file
                if (Uninstall_Command::Is_Product_Code(value))
                    continue;
                const std::wstring package = Named_File(value);
                if (package.empty())
                    return Fail(why, NOT_NAMED);
                files.push_back(package);
                continue;
            }
            if (Is_Quiet_Switch(word) ||
                Is_Switch_Named(word, {L"passive", L"quiet", L"norestart", L"forcerestart", L"promptrestart"}))
                continue;
            return Fail(why, NOT_UNDERSTOOD);
        }
        const size_t equals = word.find(L'=');
        if (equals == std::wstring::npos || !Is_Property_Name(word.substr(0, equals)))
            return Fail(why, NOT_UNDERSTOOD);
        if (!Is_Display_Or_Restart_Property(word.substr(0, equals), word.substr(equals + 1)))
            return Fail(why, PROPERTY_NOT_KNOWN);
    }
    return actions == 1 ? true : Fail(why, NOT_UNDERSTOOD);
}

std::wstring Host_Name(const std::wstring &program)
{
    std::wstring name = Uninstall_Command::Lower_File_Name(program);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, L".exe") == 0)
        name.resize(name.size() - 4);
    return name;
}

bool Files_Of(const std::wstring &program, const std::wstring &arguments, std::vector<std::wstring> &files,
              std::wstring &why);

// cmd /c and one command (/k would leave an elevated prompt open after it). Joining, piping,
// redirecting and expanding are cmd's own and never read here. cmd keeps a quoted program's
// quotes in one shape only (exactly two quotes, no special mark between, the name of a
// program); otherwise it drops the first and the last quote and would run a shorter path than
// the one read here.
bool Cmd_Files(const std::wstring &arguments, std::vector<std::wstring> &files, std::wstring &why)
{
    if (arguments.find_first_of(L"&|<>^%!\r\n") != std::wstring::npos)
        return Fail(why, CHAINED);
    size_t at = 0;
    for (;;) {
        at = arguments.find_first_not_of(L" \t", at);
        if (at == std::wstring::npos)
            return Fail(why, NOT_NAMED);
        size_t end = arguments.find_first_of(L" \t", at);
        if (end == std::wstring::npos)
            end = arguments.size();
        const std::wstring word = arguments.substr(at, end - at);
        at = end;
        if (Is_One_Of(word, {L"/c"}))
            break;
        if (!Is_One_Of(word, {L"/d", L"/q", L"/a", L"/u"}))
            return Fail(why, NOT_UNDERSTOOD);
    }
    const std::wstring command = Trim_Left(arguments.substr(at));
    std::wstring program, rest;
    if (!command.empty() && command[0] == L'"') {
        const size_t close = command.find(L'"', 1);
        if (close == std::wstring::npos || command.find(L'"', close + 1) != std::wstring::npos ||
            (close + 1 < command.size() && command[close + 1] != L' ' && command[close + 1] != L'\t'))
            return Fail(why, NOT_UNDERSTOOD);
        program = command.substr(1, close - 1);
        rest = Trim_Left(command.substr(close + 1));
        if (program.find_first_of(L" \t") != std::wstring::npos &&
            (program.find_first_of(L"()@") != std::wstring::npos ||
             !(Ends_With(program, L".exe") || Ends_With(program, L".com") || Ends_With(program, L".bat") ||
               Ends_With(program, L".cmd"))))
            return Fail(why, NOT_UNDERSTOOD);
    } else {
        const size_t end = command.find_first_of(L" \t");
        program = command.substr(0, end);
        rest = end == std::wstring::npos ? std::wstring() : Trim_Left(command.substr(end));
        if (program.find(L'"') != std::wstring::npos)
            return Fail(why, NOT_UNDERSTOOD);
    }
    // cmd ends a program's name at these as well
    if (program.find_first_of(L",;=") != std::wstring::npos)
        return Fail(why, NOT_UNDERSTOOD);
    const std::wstring file = Named_File(program);
    if (file.empty())
        return Fail(why, NOT_NAMED);
    files.push_back(file);
    // what it runs may be a host itself, though never one more shell, which would be started
    // without the switch that keeps the user's start-up commands out
    const std::wstring inner = Host_Name(file);
    if (inner == L"cmd" || inner == L"powershell" || inner == L"pwsh")
        return Fail(why, NOT_UNDERSTOOD);
    return Files_Of(file, rest, files, why);
}

// A script run from a file, after the switches that change no more than how; a command text
// names nothing to judge
bool Powershell_Files(const std::vector<std::wstring> &words, std::vector<std::wstring> &files, std::wstring &why)
{
    for (size_t i = 0; i < words.size(); ++i) {
        const std::wstring &word = words[i];
        if (Is_One_Of(word, {L"-file", L"/file", L"-f"})) {
            const std::wstring script = i + 1 < words.size() ? Named_File(words[i + 1]) : std::wstring();
            if (script.empty())
                return Fail(why, NOT_NAMED);
            files.push_back(script);
            return true;
        }
        if (Is_One_Of(word, {L"-executionpolicy", L"-ep", L"-ex", L"-windowstyle", L"-w"}) && i + 1 < words.size())
            ++i;
        else if (!Is_One_Of(word, {L"-noprofile", L"-nop", L"-nologo", L"-nol", L"-noninteractive", L"-noni"}))
            return Fail(why, NOT_UNDERSTOOD);
    }
    return Fail(why, NOT_NAMED);
}

// One control panel item, "path[,@page[,tab]]"
bool Control_Files(const std::vector<std::wstring> &words, std::vector<std::wstring> &files, std::wstring &why)
{
    if (words.size() > 1)
        return Fail(why, NOT_UNDERSTOOD);
    const std::wstring item = words.empty() ? std::wstring() : Named_File(words[0].substr(0, words[0].find(L',')));
    if (item.empty())
        return Fail(why, NOT_NAMED);
    files.push_back(item);
    return true;
}

bool Files_Of(const std::wstring &program, const std::wstring &arguments, std::vector<std::wstring> &files,
              std::wstring &why)
{
    const std::wstring name = Host_Name(program);
    const std::vector<std::wstring> words = Words(arguments);
    if (name == L"rundll32")
        return Rundll32_Files(words, files, why);
    if (name == L"regsvr32") {
        // removing a server's registration only
        bool removal = false;
        for (const std::wstring &word : words)
            removal = removal || Is_Switch_Named(word, {L"u"});
        if (!removal)
            return Fail(why, NOT_UNDERSTOOD);
        return Files_Among_Switches(words, {L"u", L"s", L"n", L"c"}, files, why);
    }
    if (name == L"msiexec")
        return Msiexec_Files(words, files, why);
    if (name == L"cmd")
        return Cmd_Files(arguments, files, why);
    if (name == L"powershell" || name == L"pwsh")
        return Powershell_Files(words, files, why);
    if (name == L"regedit" || name == L"regedt32")
        return Files_Among_Switches(words, {L"s"}, files, why);
    if (name == L"control")
        return Control_Files(words, files, why);
    if (name == L"wscript" || name == L"cscript" || name == L"mshta") {
        const std::wstring script = Named_File(name == L"mshta" ? (words.empty() ? std::wstring() : words[0])
                                                                : First_Not_Switch(words, L"//"));
        if (script.empty())
            return Fail(why, NOT_NAMED);
        files.push_back(script);
        return true;
    }
    // Any other program of the system's runs as its arguments say (reg, net, sc, schtasks, a
    // console host, a shell that runs the user's profile...): only the hosts above are known.
    // A program of nobody's but the administrators' runs as they wrote it.
    if (Is_Windows_Program(program))
        return Fail(why, NOT_A_HOST);
    return true;
}
}
namespace Uninstall_Command {

bool Resolve(const std::wstring &command, std::wstring &program, std::wstring &arguments)
{
    std::wstring text = Trim_Left(command);
    if (text.empty())
        return false;
    if (text[0] == L'"') {
        size_t close = text.find(L'"', 1);
        if (close == std::wstring::npos)
            return false;
        std::wstring quoted = text.substr(1, close - 1);
        if (!Accept(quoted, program) && !Accept(quoted + L".exe", program))
            return false;
        arguments = Trim_Left(text.substr(close + 1));
        return true;
    }
    // Each blank is a place the program could end, longest first. A start that ends at a
    // blank counts only with an extension of its own (or as a bare name of the Windows
    // folders), so "C:\Program" of
    // "C:\Program Files\app\uninst.exe" is never run, even when the real one is gone.
    std::vector<size_t> ends;
    for (size_t at = text.find(L' '); at != std::wstring::npos; at = text.find(L' ', at + 1))
        ends.push_back(at);
    for (auto end = ends.rbegin(); end != ends.rend(); ++end) {
        std::wstring candidate = text.substr(0, *end);
        bool bare = candidate.find_first_of(L"\\/:") == std::wstring::npos;
        if (candidate.empty() || candidate.back() == L' ' || (!Has_Extension(candidate) && !bare))
            continue;
        if (Accept(candidate, program)) {
            arguments = Trim_Left(text.substr(*end));
            return true;
        }
    }
    arguments.clear();
    return Accept(text, program) || (!Has_Extension(text) && Accept(text + L".exe", program));
}

bool Hosted_Files(const std::wstring &program, const std::wstring &arguments, std::vector<std::wstring> &files,
                  std::wstring &why)
{
    files.clear();
    if (Files_Of(program, arguments, files, why))
        return true;
    files.clear();
    return false;
}

bool Hold_Admin_Written(Protected_Folder &lists, const std::wstring &program, const std::wstring &arguments,
                        Kernel_Handle &held_program, std::vector<Kernel_Handle> &held_files, std::wstring &why)
{
    held_files.clear();
    if (!Is_Judged_Spelling(program)) {
        why = L"is not named by a full path spelled the one way it is judged";
        return false;
    }
    held_program.Reset(lists.Open_Admin_Written_File(program, why));
    if (!held_program)
        return false;
    // the host is the system's; what it runs or loads is named by its arguments, read only
    // in the shapes known
    std::vector<std::wstring> files;
    if (!Hosted_Files(program, arguments, files, why)) {
        held_program.Close();
        return false;
    }
    for (const std::wstring &file : files) {
        Kernel_Handle held(lists.Open_Admin_Written_File(file, why));
        if (!held) {
            held_program.Close();
            held_files.clear();
            return false;
        }
        held_files.push_back(std::move(held));
    }
    return true;
}

std::wstring Elevated_Arguments(const std::wstring &program, const std::wstring &arguments)
{
    // cmd runs the AutoRun commands of the user's own key first, powershell the profile
    // scripts of the user's documents
    const std::wstring name = Host_Name(program);
    if (name == L"cmd")
        return L"/d " + arguments;
    if (name == L"powershell" || name == L"pwsh")
        return L"-NoProfile " + arguments;
    return arguments;
}

std::wstring Command_Line(const std::wstring &program, const std::wstring &arguments)
{
    std::wstring line = L"\"" + program + L"\"";
    if (!arguments.empty())
        line += L" " + arguments;
    return line;
}

bool Is_Product_Code(const std::wstring &text)
{
    static const wchar_t pattern[] = L"{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
    if (text.size() != 38)
        return false;
    for (size_t i = 0; i < 38; ++i) {
        if (pattern[i] == L'X') {
            if (!iswxdigit(text[i]) || text[i] > 0x7F)
                return false;
        } else if (text[i] != pattern[i]) {
            return false;
        }
    }
    return true;
}

std::wstring Installer_Program()
{
    std::wstring folder = Folder(&GetSystemDirectoryW);
    // never the bare name, which the current folder could answer
    return folder.empty() ? std::wstring() : folder + L"\\msiexec.exe";
}

std::wstring Lower_File_Name(const std::wstring &path)
{
    size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    std::transform(name.begin(), name.end(), name.begin(), ::towlower);
    return name;
}
}
