// Whether the file that a registry command line names exists
// (AKey_Descr::Command_File_Exists) and whether a text looks like a file reference at all
// (Is_File_Reference). Every doubt counts as "exists".

#include "AKey_Descr.h"

#include <cwctype>
#include <shlwapi.h>
#include <vector>

namespace {

// The expansion, or the text itself when it fails.
AString Expand(const AString &text)
{
    AString expanded;
    return Expand_Environment_Text(text.c_str(), expanded) ? expanded : text;
}

AString System_Root()
{
    return Expand(AString(L"%SystemRoot%\\"));
}

AString System32()
{
    return Expand(AString(L"%SystemRoot%\\system32\\"));
}

bool Is_Rundll32(const AString &word)
{
    return word == L"RUNDLL32.EXE" || word == L"rundll32.exe" || word == L"rundll32";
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
    bool failed = false;
    bool found = path.File_Exists(failed);
    return found || failed;
}

bool Command_File_Exists_Steps(AKey_Descr &record, AString text)
{
    // 1, 2
    if (text.length == 0)
        return false;
    if (text.length >= 2 && text.text[0] == L'\\' && text.text[1] == L'\\')
        return true;
    if (text.length == 1)
        return true;
    // 3
    text = Expand(text);
    if (text.length < 2)
        return true;
    // 4: direct hit (throws, and so counts as existing, when fewer than three characters follow the dot)
    int backslash, dot;
    if (text.Find_Last(backslash, L'\\') && text.Find_From(backslash + 1, dot, L'.')) {
        AString direct = text.Sub_String(0, dot + 4);
        if (PathFileExistsW(direct.c_str()))
            return true;
    }
    AString a, b;
    bool to_final_test = false;
    // 5: quoted text
    if (text.text[0] == L'"') {
        int closing;
        if (!text.Find_From(1, closing, L'"'))
            return true;
        a = text.Sub_String(1, closing);
        if (Is_Rundll32(a)) {
            int start = closing + 2, comma;
            a = text.Find_From(start, comma, L',') ? text.Sub_String(start, comma) : text.Sub_String(start, text.length);
            if (!Second_Is_Colon(a)) {
                b = System32() + a;
                a = System_Root() + a;
                to_final_test = true;
            }
            // with a drive letter: on with the whole text
        } else {
            text = a;
        }
    }
    if (!to_final_test) {
        // 6: a list of paths
        int semicolon;
        if (text.Find_First(semicolon, L';')) {
            if (record.Command_File_Exists(text.Sub_String(0, semicolon)))
                return true;
            return record.Command_File_Exists(text.Sub_String(semicolon + 1, text.length));
        }
        int space;
        if (text.Find_First(space, L' ')) {
            // 7
            a = text.Sub_String(0, space);
            b = text;
            if (a == L"EXPLORER" || a == L"explorer")
                return true;
            if (Is_Rundll32(a)) {
                int comma;
                a = text.Find_From(space + 1, comma, L',') ? text.Sub_String(space + 1, comma)
                                                            : text.Sub_String(space + 1, text.length);
            }
            if (a.length > 0 && a.text[0] == L'%') {
                a = Expand(a);
            } else if (!Second_Is_Colon(a)) {
                b = System32() + a;
                a = System_Root() + a;
            }
        } else if (Second_Is_Colon(text)) {
            // 8
            a = text;
            int comma;
            b = text.Find_First(comma, L',') ? text.Sub_String(0, comma) : AString();
        } else {
            a = System_Root() + text;
            b = System32() + text;
        }
        // 9
        if (Exists(a) || Exists(b))
            return true;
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
        return true;
    return b.length > 0 && Exists(b);
}

} // namespace

bool AKey_Descr::Command_File_Exists(AString text)
{
    try {
        return Command_File_Exists_Steps(*this, text);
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
