// Whether the file that a registry command line names exists
// (AKey_Descr::Command_File_Exists) and whether a text looks like a file reference at all
// (Is_File_Reference). Every doubt counts as "exists".

#include "AKey_Descr.h"
#include "File_Presence.h"
#include "File_Test_Clock.h"
#include "Scan_Memo.h"
#include "Registry_Key.h"

#include <cwctype>
#include <shlwapi.h>
#include <string>
#include <vector>

namespace {

// The expansion, or the text itself when it fails.
AString Expand(const AString &text)
{
    // no variable in it: the expansion is the text up to its first null
    if (!wcschr(text.c_str(), L'%'))
        return wcslen(text.c_str()) > 32767 ? text : AString(text.c_str());
    AString expanded;
    return Expand_Environment_Text(text.c_str(), expanded) ? expanded : text;
}

AString System_Root()
{
    return Expand(AString(L"%SystemRoot%\\"));
}

// the system folder as a program of the entry's view sees it
AString System32(bool wow)
{
    return Expand(AString(wow ? L"%SystemRoot%\\SysWOW64\\" : L"%SystemRoot%\\system32\\"));
}

bool Same_No_Case(const wchar_t *a, size_t a_length, const wchar_t *b)
{
    size_t b_length = wcslen(b);
    return a_length == b_length && _wcsnicmp(a, b, a_length) == 0;
}

// "rundll32" or "rundll32.exe", in any letter case, alone or as the last element of a path
bool Is_Named(const AString &word, const wchar_t *name)
{
    size_t length = static_cast<size_t>(word.length), last = length;
    while (last > 0 && word.text[last - 1] != L'\\' && word.text[last - 1] != L'/')
        --last;
    const wchar_t *element = word.text + last;
    size_t element_length = length - last, name_length = wcslen(name);
    if (Same_No_Case(element, element_length, name))
        return true;
    return element_length == name_length + 4 && _wcsnicmp(element, name, name_length) == 0 &&
           _wcsnicmp(element + name_length, L".exe", 4) == 0;
}

bool Is_Rundll32(const AString &word)
{
    return Is_Named(word, L"rundll32");
}

bool Is_Absolute(const wchar_t *path, size_t length)
{
    if (length >= 3 && iswalpha(path[0]) && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/'))
        return true;
    return length >= 3 && path[0] == L'\\' && path[1] == L'\\';
}

bool Is_Absolute(const std::wstring &path)
{
    return Is_Absolute(path.c_str(), path.size());
}

bool Exists(const AString &path);

// The DLL that a rundll32 command line names (what follows the program), tested where
// the loader looks for it: as it stands when it is a full path, else in the system
// folders. Quoted or not, and an unquoted path may hold blanks: it ends at ".dll"
// before a comma, blank or the end, else at the comma.
bool Rundll32_Target_Exists(const std::wstring &arguments, bool wow)
{
    size_t start = arguments.find_first_not_of(L" \t");
    if (start == std::wstring::npos)
        return false;
    std::wstring dll;
    if (arguments[start] == L'"') {
        size_t closing = arguments.find(L'"', start + 1);
        if (closing == std::wstring::npos)
            return true; // not a form this judges
        dll = arguments.substr(start + 1, closing - start - 1);
    } else {
        std::wstring rest = arguments.substr(start);
        std::wstring lower = rest;
        for (wchar_t &c : lower)
            c = static_cast<wchar_t>(towlower(c));
        size_t end = std::wstring::npos;
        for (size_t at = lower.find(L".dll"); at != std::wstring::npos; at = lower.find(L".dll", at + 1)) {
            size_t after = at + 4;
            if (after == lower.size() || lower[after] == L',' || lower[after] == L' ' || lower[after] == L'\t') {
                end = after;
                break;
            }
        }
        if (end == std::wstring::npos) {
            end = rest.find(L',');
            if (end == std::wstring::npos)
                end = rest.find(L' ');
        }
        dll = end == std::wstring::npos ? rest : rest.substr(0, end);
    }
    while (!dll.empty() && (dll.back() == L' ' || dll.back() == L'\t'))
        dll.pop_back();
    if (dll.empty())
        return false;
    if (Is_Absolute(dll))
        return Exists(AString(dll.c_str()));
    // never against the current folder: that would make the verdict depend on it
    if (dll.find(L':') != std::wstring::npos)
        return true;
    std::wstring root = Expand(AString(L"%SystemRoot%\\")).c_str();
    std::vector<std::wstring> candidates = {std::wstring(System32(wow).c_str()) + dll, root + dll};
    if (dll.find(L'.') == std::wstring::npos) {
        // the loader adds the extension to a name without one
        candidates.push_back(std::wstring(System32(wow).c_str()) + dll + L".dll");
        candidates.push_back(root + dll + L".dll");
    }
    for (const std::wstring &candidate : candidates) {
        if (Exists(AString(candidate.c_str())))
            return true;
    }
    return false;
}

// Whether the (expanded) text starts with a rundll32 program, quoted or not; arguments
// then gets what follows it.
bool Split_Rundll32(const AString &text, std::wstring &arguments)
{
    // the program is named nowhere in it: nothing to split
    bool named = false;
    for (int at = 0; at + 8 <= text.length && !named; ++at)
        named = _wcsnicmp(text.text + at, L"rundll32", 8) == 0;
    if (!named)
        return false;
    std::wstring line(text.c_str(), static_cast<size_t>(text.length));
    size_t start = line.find_first_not_of(L" \t");
    if (start == std::wstring::npos)
        return false;
    std::wstring program;
    size_t next;
    if (line[start] == L'"') {
        size_t closing = line.find(L'"', start + 1);
        if (closing == std::wstring::npos)
            return false;
        program = line.substr(start + 1, closing - start - 1);
        next = closing + 1;
    } else {
        // the program path may hold blanks: up to the first "rundll32[.exe]" that a blank ends
        std::wstring lower = line;
        for (wchar_t &c : lower)
            c = static_cast<wchar_t>(towlower(c));
        size_t at = lower.find(L"rundll32", start);
        if (at == std::wstring::npos)
            return false;
        size_t end = at + 8;
        if (lower.compare(end, 4, L".exe") == 0)
            end += 4;
        if (end < lower.size() && lower[end] != L' ' && lower[end] != L'\t' && lower[end] != L',')
            return false;
        program = line.substr(start, end - start);
        next = end;
    }
    if (!Is_Rundll32(AString(program.c_str())))
        return false;
    arguments = line.substr(next);
    if (!arguments.empty() && arguments[0] == L',')
        arguments.erase(0, 1);
    return true;
}

// The Windows folder as the system knows it, never a variable a user could set.
std::wstring Machine_Windows_Folder()
{
    wchar_t folder[MAX_PATH] = {};
    UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::wstring(Expand(AString(L"%SystemRoot%")).c_str());
    return std::wstring(folder, length);
}

// The folders of the machine's PATH (HKLM's Environment): the PATH a program started from
// the Run keys searches; this process's own PATH is the user's to set.
std::vector<std::wstring> Read_Machine_Path()
{
    std::vector<std::wstring> folders;
    Registry_Key environment;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", 0,
                      KEY_QUERY_VALUE, environment.Receive()) != ERROR_SUCCESS)
        return folders;
    DWORD type = 0, size = 0;
    std::vector<wchar_t> value;
    if (RegQueryValueExW(environment.Get(), L"Path", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0 && size < 65536) {
        value.assign(size / sizeof(wchar_t) + 1, 0);
        if (RegQueryValueExW(environment.Get(), L"Path", nullptr, &type, reinterpret_cast<BYTE *>(value.data()),
                             &size) != ERROR_SUCCESS)
            value.clear();
    }
    environment.Close();
    if (value.empty())
        return folders;
    value.back() = 0;
    std::wstring path = type == REG_EXPAND_SZ ? std::wstring(Expand(AString(value.data())).c_str()) : value.data();
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(L';', start);
        if (end == std::wstring::npos)
            end = path.size();
        std::wstring folder = path.substr(start, end - start);
        while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L' '))
            folder.pop_back();
        // only full folders: a relative one would depend on the current folder
        if (Is_Absolute(folder + L"\\"))
            folders.push_back(folder);
        start = end + 1;
    }
    return folders;
}

// Whether a program named without a folder is found where CreateProcess looks for it: the
// system folder, the Windows folder and the machine's PATH, with ".exe" added to a name
// without an extension. A name with a relative folder is looked for in the first two only.
bool Bare_Name_Exists(const std::wstring &name, bool wow)
{
    if (name.empty())
        return false;
    const std::wstring windows = Machine_Windows_Folder();
    std::vector<std::wstring> folders = {windows + (wow ? L"\\SysWOW64" : L"\\system32"), windows};
    if (name.find_first_of(L"\\/") == std::wstring::npos) {
        std::vector<std::wstring> fresh;
        Scan_Memo *memo = Scan_Memo::Current();
        if (memo && !memo->Path_Folders_Read()) {
            memo->Path_Folders() = Read_Machine_Path();
            memo->Path_Folders_Read() = true;
        }
        if (!memo)
            fresh = Read_Machine_Path();
        const std::vector<std::wstring> &path = memo ? memo->Path_Folders() : fresh;
        folders.insert(folders.end(), path.begin(), path.end());
    }
    size_t last = name.find_last_of(L"\\/");
    bool has_extension = name.find(L'.', last == std::wstring::npos ? 0 : last + 1) != std::wstring::npos;
    for (const std::wstring &folder : folders) {
        if (Exists(AString((folder + L"\\" + name).c_str())))
            return true;
        if (!has_extension && Exists(AString((folder + L"\\" + name + L".exe").c_str())))
            return true;
    }
    return false;
}

bool Second_Is_Colon(const AString &text)
{
    wchar_t c;
    return text.Char_At(1, c) && c == L':';
}

// AString::File_Exists with its failure taken as "exists", as a caught
// file-system error is
bool Exists(const AString &path)
{
    // a relative leftover would be looked for in the current folder
    if (!Is_Absolute(path.c_str(), static_cast<size_t>(path.length)))
        return false;
    bool failed = false;
    bool found = File_Presence::Exists(path, failed);
    return found || failed;
}

// A list of paths is judged part by part, in a loop: a text of thousands of ";" (or a
// variable that expands to itself and a ";") must not grow the stack. Past this many
// parts the text is not judged.
const int Most_Parts = 64;

enum Steps_Result { STEPS_MISSING, STEPS_EXISTS, STEPS_SPLIT };

// The view a text is judged in, and whether the judgement looked at it (the system folder
// a program of the view sees): one that did not comes out the same for the same text in
// the other view.
struct Judged_View {
    explicit Judged_View(bool wow) : wow(wow) {}
    bool Wow()
    {
        asked = true;
        return wow;
    }
    bool Asked() const { return asked; }

private:
    bool wow;
    bool asked = false;
};

// One text without its list: STEPS_SPLIT when it holds a ";", with the two sides in
// before and after, for the caller to judge in that order.
Steps_Result Command_File_Exists_Steps(AString text, Judged_View &view, AString &before, AString &after)
{
    // 1, 2
    if (text.length == 0)
        return STEPS_MISSING;
    if (text.length >= 2 && text.text[0] == L'\\' && text.text[1] == L'\\')
        return STEPS_EXISTS;
    if (text.length == 1)
        return STEPS_EXISTS;
    // 3
    text = Expand(text);
    if (text.length < 2)
        return STEPS_EXISTS;
    // a share that a variable named, or a device: not judged, as in step 2
    if (File_Presence::Is_Not_Judged(text))
        return STEPS_EXISTS;
    std::wstring rundll32_arguments;
    if (Split_Rundll32(text, rundll32_arguments))
        return Rundll32_Target_Exists(rundll32_arguments, view.Wow()) ? STEPS_EXISTS : STEPS_MISSING;
    // 4: direct hit (throws, and so counts as existing, when fewer than three characters follow the dot)
    int backslash, dot;
    if (text.Find_Last(backslash, L'\\') && text.Find_From(backslash + 1, dot, L'.')) {
        AString direct = text.Sub_String(0, dot + 4);
        if (Is_Absolute(direct.c_str(), wcslen(direct.c_str())) && File_Presence::Path_Exists(direct))
            return STEPS_EXISTS;
    }
    AString a, b;
    bool to_final_test = false;
    // 5: quoted text
    if (text.text[0] == L'"') {
        int closing;
        if (!text.Find_From(1, closing, L'"'))
            return STEPS_EXISTS;
        a = text.Sub_String(1, closing);
        if (Is_Rundll32(a)) {
            int start = closing + 2, comma;
            a = text.Find_From(start, comma, L',') ? text.Sub_String(start, comma) : text.Sub_String(start, text.length);
            if (!Second_Is_Colon(a)) {
                b = System32(view.Wow()) + a;
                a = System_Root() + a;
                to_final_test = true;
            }
            // with a drive letter: on with the whole text
        } else {
            text = a;
            if (File_Presence::Is_Not_Judged(text))
                return STEPS_EXISTS;
        }
    }
    if (!to_final_test) {
        // 6: a list of paths
        int semicolon;
        if (text.Find_First(semicolon, L';')) {
            before = text.Sub_String(0, semicolon);
            // the empty parts between separators that follow each other name nothing
            int next = semicolon + 1;
            while (next < text.length && text.text[next] == L';')
                ++next;
            after = text.Sub_String(next, text.length);
            return STEPS_SPLIT;
        }
        int space;
        if (text.Find_First(space, L' ')) {
            // 7
            a = text.Sub_String(0, space);
            b = text;
            if (Is_Named(a, L"explorer"))
                return STEPS_EXISTS;
            if (Is_Rundll32(a)) {
                int comma;
                a = text.Find_From(space + 1, comma, L',') ? text.Sub_String(space + 1, comma)
                                                            : text.Sub_String(space + 1, text.length);
            }
            if (a.length > 0 && a.text[0] == L'%') {
                a = Expand(a);
            } else if (!Second_Is_Colon(a)) {
                // a program named alone, with its arguments after it
                if (!Is_Rundll32(text.Sub_String(0, space)) && Bare_Name_Exists(a.c_str(), view.Wow()))
                    return STEPS_EXISTS;
                b = System32(view.Wow()) + a;
                a = System_Root() + a;
            }
        } else if (Second_Is_Colon(text)) {
            // 8
            a = text;
            int comma;
            b = text.Find_First(comma, L',') ? text.Sub_String(0, comma) : AString();
        } else {
            if (Bare_Name_Exists(text.c_str(), view.Wow()))
                return STEPS_EXISTS;
            a = System_Root() + text;
            b = System32(view.Wow()) + text;
        }
        // 9
        if (Exists(a) || Exists(b))
            return STEPS_EXISTS;
        a = text;
        static const wchar_t cuts[] = {L'/', L'"', L'%', L',', L'*'};
        for (wchar_t cut : cuts) {
            int k;
            if (!a.Find_First(k, cut))
                continue;
            a = a.Sub_String(0, k);
            if (cut == L'%') {
                if (k != 0)
                    b = a.Sub_String(0, k - 1);
            } else {
                b = a.Sub_String(0, k - 1); // k = 0 throws: the text counts as existing
            }
        }
        int k;
        if (a.length > 4 && a.Find_Last(k, L'\\') && k >= 4) {
            wchar_t before = 0, after = 0;
            a.Char_At(k - 4, before);
            a.Char_At(k + 1, after);
            if (before == L'.' || after == L' ') {
                AString extension = a.Sub_String(k - 3, k);
                if (extension == L"dll" || extension == L"exe" || extension == L"ocx")
                    a = a.Sub_String(0, k);
            }
        }
        if (a.Find_First(k, L'-') && k > 0)
            b = a.Sub_String(0, k - 1);
    }
    // 10
    if (Exists(a))
        return STEPS_EXISTS;
    return b.length > 0 && Exists(b) ? STEPS_EXISTS : STEPS_MISSING;
}

} // namespace

namespace {
// Replaces each occurrence of the folder from (letter case ignored) that ends at a path
// boundary by the folder to.
std::wstring Replace_Folder(const std::wstring &text, const std::wstring &from, const std::wstring &to)
{
    if (from.empty() || to.empty())
        return text;
    // a place whose first letter differs cannot start the folder, in any letter case
    const wint_t first = towlower(from[0]);
    std::wstring result;
    size_t position = 0;
    while (position < text.size()) {
        if (towlower(text[position]) == first && text.size() - position >= from.size() &&
            _wcsnicmp(text.c_str() + position, from.c_str(), from.size()) == 0) {
            size_t after = position + from.size();
            wchar_t next = after < text.size() ? text[after] : L'\0';
            if (next == L'\0' || next == L'\\' || next == L'"' || next == L';' || next == L',') {
                result += to;
                position = after;
                continue;
            }
        }
        result.push_back(text[position++]);
    }
    return result;
}

// Whether the name occurs in the text, letter case ignored; whole: only as a whole part of
// a path. A scan asks for every entry, so the text is compared as it is, letter by letter,
// and only where the name's first letter stands.
bool Holds_Name(const wchar_t *text, size_t length, const wchar_t *name, size_t size, bool whole)
{
    if (size == 0 || size > length)
        return false;
    const wchar_t lower = static_cast<wchar_t>(towlower(name[0])), upper = static_cast<wchar_t>(towupper(name[0]));
    for (size_t position = 0; position + size <= length; ++position) {
        if ((text[position] != lower && text[position] != upper) || _wcsnicmp(text + position, name, size) != 0)
            continue;
        if (!whole || ((position == 0 || text[position - 1] == L'\\') &&
                       (position + size == length || text[position + size] == L'\\')))
            return true;
    }
    return false;
}

std::wstring Expanded(const wchar_t *text)
{
    std::wstring folder = Expand(AString(text)).c_str();
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    // a variable that is not set stays as it was: nothing to replace then
    return folder.find(L'%') == std::wstring::npos ? folder : std::wstring();
}
}

AString Command_Line_For_32_Bit_View(const AString &text)
{
    // the program folders and the system folder that WOW64 shows a 32-bit program, in the
    // order they are replaced; a scan expands them once, for every entry it judges
    static const wchar_t *const Folders[] = {L"%CommonProgramFiles%", L"%CommonProgramFiles(x86)%",
                                             L"%ProgramFiles%",       L"%ProgramFiles(x86)%",
                                             L"%SystemRoot%\\System32", L"%SystemRoot%\\SysWOW64"};
    const size_t count = sizeof(Folders) / sizeof(Folders[0]);
    std::vector<std::wstring> fresh;
    Scan_Memo *memo = Scan_Memo::Current();
    std::vector<std::wstring> &folders = memo ? memo->View_Folders() : fresh;
    if (folders.size() != count) {
        std::vector<std::wstring> made;
        for (const wchar_t *folder : Folders)
            made.push_back(Expanded(folder));
        folders.swap(made);
    }
    // most commands hold no variable and none of the folders: they stay as they are
    const wchar_t *raw = text.c_str();
    const size_t length = wcslen(raw);
    if (length == static_cast<size_t>(text.length) && !wcschr(raw, L'%')) {
        bool holds = false;
        for (size_t pair = 0; pair + 1 < count && !holds; pair += 2)
            holds = Holds_Name(raw, length, folders[pair].c_str(), folders[pair].size(), false);
        if (!holds)
            return text;
    }
    std::wstring line = Expand(text).c_str();
    for (size_t pair = 0; pair + 1 < count; pair += 2)
        line = Replace_Folder(line, folders[pair], folders[pair + 1]);
    return AString(line.c_str());
}

bool AKey_Descr::Is_32_Bit_View() const
{
    const wchar_t *path = key_path.c_str();
    return Holds_Name(path, wcslen(path), L"wow6432node", 11, true);
}

bool AKey_Descr::Command_File_Exists(AString text)
{
    File_Test_Clock::Scope timed;
    try {
        // the parts still to judge, the next one last; each is judged as this whole text is
        std::vector<AString> pending{text};
        int judged = 0, splits = 0;
        const int views = Is_32_Bit_View() ? 2 : 1;
        while (!pending.empty()) {
            AString part = pending.back();
            pending.pop_back();
            if (part.length == 0)
                continue; // an empty part names nothing
            if (judged >= Most_Parts || splits >= Most_Parts)
                return true;
            // as the entry's view sees it, then what a 32-bit program of this entry sees
            bool view_asked = false;
            for (int view = 0; view < views; ++view) {
                AString before, after;
                Steps_Result result;
                if (view == 0) {
                    Judged_View own(false);
                    result = Command_File_Exists_Steps(part, own, before, after);
                    view_asked = own.Asked();
                } else {
                    const AString seen = Command_Line_For_32_Bit_View(part);
                    // the same text judged without a look at the view: missing there as well
                    if (!view_asked && seen == part)
                        break;
                    Judged_View wow(true);
                    result = Command_File_Exists_Steps(seen, wow, before, after);
                }
                if (result == STEPS_EXISTS)
                    return true;
                if (result == STEPS_SPLIT) {
                    // each side gets both views of its own
                    ++splits;
                    pending.push_back(after);
                    pending.push_back(before);
                    break;
                }
                if (view == 0)
                    ++judged;
            }
        }
        return false;
    } catch (...) {
        return true;
    }
}

bool Is_File_Reference(const AString &text)
{
    try {
        AString copy = text;
        if (copy.length < 3)
            return false;
        if (copy.text[0] == L'"') {
            int closing;
            copy = copy.Find_From(1, closing, L'"') ? copy.Sub_String(1, closing) : AString();
        }
        if (copy.length > 0 && copy.text[0] == L'%')
            copy = Expand(copy);
        if (copy.length < 3)
            return false;
        if (copy.text[1] == L':') {
            wchar_t first = copy.text[0];
            int position;
            return first >= 0x41 && first <= 0x7A && (copy.Find_First(position, L'\\') || copy.Find_First(position, L'/'));
        }
        int space;
        if (!copy.Find_First(space, L' '))
            return false;
        AString word = copy.Sub_String(0, space);
        for (int i = 0; i < word.length; ++i)
            word.text[i] = static_cast<wchar_t>(towlower(word.text[i]));
        return word == L"rundll32.exe" || word == L"explorer.exe";
    } catch (...) {
        return false;
    }
}

bool Expand_Environment_Text(const wchar_t *text, AString &expanded)
{
    // the system expands no text longer than this: the result would be cut off
    if (wcslen(text) > 32767)
        return false;
    DWORD needed = ExpandEnvironmentStringsW(text, nullptr, 0);
    if (needed == 0)
        return false;
    // the size can grow between the two calls; never use a cut-off result
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::vector<wchar_t> buffer(needed + 1, 0);
        DWORD written = ExpandEnvironmentStringsW(text, buffer.data(), needed + 1);
        if (written == 0)
            return false;
        if (written <= needed + 1) {
            expanded = buffer.data();
            return true;
        }
        needed = written;
    }
    return false;
}
