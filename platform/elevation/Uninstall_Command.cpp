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

// what a word names: a file by a full path on a drive, in its long form; empty otherwise
std::wstring Named_File(std::wstring word)
{
    if (word.size() >= 2 && word.front() == L'"' && word.back() == L'"')
        word = word.substr(1, word.size() - 2);
    const bool drive = word.size() > 3 && iswalpha(word[0]) && word[1] == L':' && word[2] == L'\\';
    return drive && Is_File(word) ? Long_Path(word) : std::wstring();
}

// The text after the first word that is one of the switches, or after the switch where a
// value is fixed to it ("/IC:\x.msi"); false when none is there.
bool After_Switch(const std::vector<std::wstring> &words, std::initializer_list<const wchar_t *> switches,
                  std::wstring &value)
{
    for (size_t i = 0; i < words.size(); ++i)
        for (const wchar_t *name : switches) {
            const size_t length = wcslen(name);
            if (words[i].size() < length ||
                CompareStringOrdinal(words[i].c_str(), static_cast<int>(length), name, static_cast<int>(length),
                                     TRUE) != CSTR_EQUAL)
                continue;
            if (words[i].size() > length) {
                // "/x{code}" or "/IC:\x.msi", never "/index" for "/i"
                const wchar_t next = words[i][length];
                if (next != L'{' && !(iswalpha(next) && words[i].size() > length + 1 && words[i][length + 1] == L':'))
                    continue;
                value = words[i].substr(length);
            } else {
                value = i + 1 < words.size() ? words[i + 1] : std::wstring();
            }
            return true;
        }
    return false;
}

std::wstring First_Not_Switch(const std::vector<std::wstring> &words, const wchar_t *prefix)
{
    for (const std::wstring &word : words)
        if (word.compare(0, wcslen(prefix), prefix) != 0)
            return word;
    return std::wstring();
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

bool Hosted_File(const std::wstring &program, const std::wstring &arguments, std::wstring &file)
{
    file.clear();
    std::wstring name = Lower_File_Name(program);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, L".exe") == 0)
        name.resize(name.size() - 4);
    const std::vector<std::wstring> words = Words(arguments);
    std::wstring named;
    if (name == L"rundll32") {
        // "path,entry": the DLL ends at the comma
        named = words.empty() ? std::wstring() : words[0].substr(0, words[0].find(L','));
    } else if (name == L"regsvr32") {
        named = First_Not_Switch(words, L"/");
        if (named.empty())
            named = First_Not_Switch(words, L"-");
    } else if (name == L"msiexec") {
        if (!After_Switch(words, {L"/package", L"/i", L"/x", L"-package", L"-i", L"-x"}, named))
            return false;
        // a product code names what Windows Installer has registered, no file
        if (Is_Product_Code(named))
            return false;
    } else if (name == L"cmd") {
        if (!After_Switch(words, {L"/c", L"/k"}, named))
            return true;
    } else if (name == L"wscript" || name == L"cscript") {
        named = First_Not_Switch(words, L"//");
    } else if (name == L"powershell" || name == L"pwsh") {
        // a command text names nothing to check; only a script file is run from a file
        if (!After_Switch(words, {L"-file", L"/file", L"-f"}, named))
            return true;
    } else if (name == L"mshta") {
        named = words.empty() ? std::wstring() : words[0];
    } else {
        return false;
    }
    file = Named_File(named);
    return true;
}

bool Hold_Admin_Written(Protected_Folder &lists, const std::wstring &program, const std::wstring &arguments,
                        Kernel_Handle &held_program, Kernel_Handle &held_file, std::wstring &why)
{
    held_program.Reset(lists.Open_Admin_Written_File(program, why));
    if (!held_program)
        return false;
    std::wstring file;
    if (!Hosted_File(program, arguments, file))
        return true;
    // the host is the system's; what it runs or loads is named by its arguments
    if (file.empty()) {
        why = L"the file it runs is not named by a full path that is there";
        held_program.Close();
        return false;
    }
    held_file.Reset(lists.Open_Admin_Written_File(file, why));
    if (!held_file) {
        held_program.Close();
        return false;
    }
    return true;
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
