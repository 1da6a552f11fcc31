#include "Uninstall_Command.h"

#include <windows.h>
#include <algorithm>
#include <cwctype>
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

bool Accept(const std::wstring &candidate, std::wstring &program)
{
    if (Is_Absolute(candidate))
        if (Is_File(candidate)) {
            program = candidate;
            return true;
        }
    return !Is_Absolute(candidate) && Find_Bare_Name(candidate, program);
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
