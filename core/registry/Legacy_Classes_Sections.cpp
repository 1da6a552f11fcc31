#include "Legacy_Classes_Sections.h"

#include <windows.h>
#include "Classes_Root.h"

namespace {
const wchar_t *const Merged_Names[] = {L"HKEY_CLASSES_ROOT", L"HKCR"};

// The path below the merged view that a header line names ("" for the view itself); false
// for any other line. deletion tells a "[-...]" header.
bool Merged_Header(const std::wstring &line, std::wstring &path, bool &deletion)
{
    if (line.size() < 2 || line[0] != L'[')
        return false;
    size_t close = line.rfind(L']');
    if (close == std::wstring::npos || close < 1)
        return false;
    size_t start = line[1] == L'-' ? 2 : 1;
    std::wstring name = line.substr(start, close - start);
    for (const wchar_t *merged : Merged_Names) {
        size_t length = wcslen(merged);
        if (name.size() < length ||
            CompareStringOrdinal(name.c_str(), static_cast<int>(length), merged, static_cast<int>(length), TRUE) !=
                CSTR_EQUAL)
            continue;
        if (name.size() != length && name[length] != L'\\')
            continue;
        path = name.size() == length ? std::wstring() : name.substr(length + 1);
        deletion = start == 2;
        return true;
    }
    return false;
}

// What a line leaves open for the next: a quoted text, or a byte list continued with "\".
void Follow_Line(const std::wstring &line, bool &in_text, bool &continued)
{
    continued = false;
    bool escaped = false;
    size_t last = line.find_last_not_of(L" \t");
    for (size_t i = 0; i < line.size(); ++i) {
        wchar_t c = line[i];
        if (in_text) {
            if (escaped)
                escaped = false;
            else if (c == L'\\')
                escaped = true;
            else if (c == L'"')
                in_text = false;
        } else if (c == L'"') {
            in_text = true;
        } else if (c == L';' && line.find_first_not_of(L" \t") == i) {
            return; // a comment line
        } else if (c == L'\\' && i == last) {
            continued = true;
        }
    }
}
}

bool Legacy_Classes_Sections::Present(const std::wstring &text)
{
    bool found = false;
    Walk(text, [&](std::wstring &line, bool header) {
        std::wstring path;
        bool deletion = false;
        found = found || (header && Merged_Header(line, path, deletion));
        return true;
    });
    return found;
}

Legacy_Classes_Sections::Holder Legacy_Classes_Sections::Nearest(const std::wstring &path)
{
    std::wstring name = path;
    if (!name.empty())
        CharUpperBuffW(&name[0], static_cast<DWORD>(name.size()));
    auto found = known.find(name);
    if (found != known.end())
        return found->second;
    Holder holder = Holder::None;
    if (Classes_Root::Exists(Classes_Root::User(path))) {
        holder = Holder::User;
    } else if (Classes_Root::Exists(Classes_Root::Machine(path))) {
        holder = Holder::Machine;
    } else if (!path.empty()) {
        size_t slash = path.rfind(L'\\');
        holder = Nearest(slash == std::wstring::npos ? std::wstring() : path.substr(0, slash));
    }
    known[name] = holder;
    return holder;
}

std::wstring Legacy_Classes_Sections::Rewrite(const std::wstring &text, std::vector<std::wstring> &left_out)
{
    bool skipping = false;
    return Walk(text, [&](std::wstring &line, bool header) {
        std::wstring path;
        bool deletion = false;
        if (!header)
            return !skipping;
        skipping = false;
        if (!Merged_Header(line, path, deletion))
            return true;
        // a deletion through the view never came from a backup of ours
        if (deletion || Nearest(path) == Holder::Machine) {
            skipping = true;
            size_t start = deletion ? 2 : 1;
            left_out.push_back(line.substr(start, line.rfind(L']') - start));
            return false;
        }
        line = L"[HKEY_CURRENT_USER\\" + Classes_Root::User(path).path + L"]";
        return true;
    });
}

std::wstring Legacy_Classes_Sections::Walk(const std::wstring &text,
                                           const std::function<bool(std::wstring &, bool)> &keep)
{
    std::wstring result;
    result.reserve(text.size() + text.size() / 16);
    bool in_text = false, continued = false;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find(L'\n', begin);
        size_t next = end == std::wstring::npos ? text.size() : end + 1;
        size_t length = (end == std::wstring::npos ? text.size() : end) - begin;
        if (length > 0 && text[begin + length - 1] == L'\r')
            --length;
        std::wstring line = text.substr(begin, length);
        // a key's name may hold quotes: a header line leaves nothing open
        const bool header = !in_text && !continued && !line.empty() && line[0] == L'[';
        if (header)
            in_text = continued = false;
        else
            Follow_Line(line, in_text, continued);
        if (keep(line, header))
            result.append(line).append(text, begin + length, next - begin - length);
        begin = next;
    }
    return result;
}
