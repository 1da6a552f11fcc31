/*
 * Carries out the framework's string calls on a std::wstring. Positions are zero-based ints with
 * -1 for "not found", and the cutting calls clamp or reject bad positions before they reach the
 * standard library, which would throw. Left, Right, Mid and Tokenize return new strings, while the
 * replacing, trimming and case calls change the text in place. Format and AppendFormat share one
 * formatter. GetBuffer opens the text for direct writing, and ReleaseBuffer must follow to set the
 * true length.
 */
#include "CString.h"

#include "CWinApp.h"

#include <algorithm>
#include <cstdarg>
#include <cwctype>

namespace {
std::wstring Format_Arguments(const wchar_t *format, va_list arguments)
{
    va_list counting;
    // Measuring uses up an argument list, so it runs on a copy and leaves the original for the
    // real formatting.
    va_copy(counting, arguments);
    // the runtime's own formatter: %s means a wide string here
    int length = _vscwprintf(format, counting);
    va_end(counting);
    // Covers both an empty result (0) and a formatting error (-1).
    if (length <= 0)
        return std::wstring();
    // One extra place for the terminating null, cut off again by the resize below.
    std::wstring result(length + 1, L'\0');
    _vsnwprintf(&result[0], result.size(), format, arguments);
    result.resize(length);
    return result;
}

bool Is_Space(wchar_t character) { return std::iswspace(character) != 0; }
}

int CString::Find(wchar_t character, int start) const
{
    if (start < 0 || start > GetLength())
        return -1;
    size_t found = m_text.find(character, start);
    return found == std::wstring::npos ? -1 : static_cast<int>(found);
}

int CString::Find(const wchar_t *text, int start) const
{
    // A start equal to the length is let through, so an empty text is found at the very end.
    if (!text || start < 0 || start > GetLength())
        return -1;
    size_t found = m_text.find(text, start);
    return found == std::wstring::npos ? -1 : static_cast<int>(found);
}

int CString::ReverseFind(wchar_t character) const
{
    size_t found = m_text.rfind(character);
    return found == std::wstring::npos ? -1 : static_cast<int>(found);
}

CString CString::Left(int count) const
{
    count = std::max(0, std::min(count, GetLength()));
    return CString(m_text.substr(0, count));
}

CString CString::Right(int count) const
{
    // Asking for more than there is gives the whole text; a negative count gives none.
    count = std::max(0, std::min(count, GetLength()));
    return CString(m_text.substr(m_text.size() - count));
}

CString CString::Mid(int first) const
{
    first = std::max(0, first);
    if (first >= GetLength())
        return CString();
    return CString(m_text.substr(first));
}

CString CString::Mid(int first, int count) const
{
    // A negative first becomes 0 without shortening count: Mid(-2, 3) of "abcdef" is "abc". A
    // count past the end is clipped by substr.
    first = std::max(0, first);
    if (first >= GetLength() || count <= 0)
        return CString();
    return CString(m_text.substr(first, count));
}

int CString::Replace(const wchar_t *from, const wchar_t *to)
{
    // An empty target would match at any position and the loop below would not end.
    if (!from || !*from)
        return 0;
    std::wstring target(from), replacement(to ? to : L"");
    int count = 0;
    // The search goes on after the inserted text, so a replacement that contains the target isn't
    // replaced again: "a" to "aa" turns "aba" into "aabaa" with a count of 2.
    for (size_t at = m_text.find(target); at != std::wstring::npos; at = m_text.find(target, at + replacement.size())) {
        m_text.replace(at, target.size(), replacement);
        ++count;
    }
    return count;
}

int CString::Replace(wchar_t from, wchar_t to)
{
    int count = 0;
    for (wchar_t &character : m_text) {
        if (character == from) {
            character = to;
            ++count;
        }
    }
    return count;
}

int CString::Remove(wchar_t character)
{
    size_t before = m_text.size();
    // std::remove only moves the kept characters forward; erase then drops the leftover tail.
    m_text.erase(std::remove(m_text.begin(), m_text.end(), character), m_text.end());
    return static_cast<int>(before - m_text.size());
}

int CString::Delete(int index, int count)
{
    if (index >= 0 && index < GetLength() && count > 0)
        m_text.erase(index, count);
    // Returns the resulting length, also when a bad index or count changed nothing.
    return GetLength();
}

int CString::Insert(int index, const wchar_t *text)
{
    // A negative index inserts at the front, one past the end appends.
    index = std::max(0, std::min(index, GetLength()));
    m_text.insert(index, text ? text : L"");
    return GetLength();
}

CString &CString::Trim() { return TrimRight().TrimLeft(); }

CString &CString::TrimLeft()
{
    m_text.erase(m_text.begin(), std::find_if_not(m_text.begin(), m_text.end(), Is_Space));
    return *this;
}

CString &CString::TrimRight()
{
    // base() points just after the last character that isn't a space. In a text of spaces alone
    // that is the beginning, so all of it goes.
    m_text.erase(std::find_if_not(m_text.rbegin(), m_text.rend(), Is_Space).base(), m_text.end());
    return *this;
}

CString &CString::MakeLower()
{
    for (wchar_t &character : m_text)
        character = static_cast<wchar_t>(std::towlower(character));
    return *this;
}

CString &CString::MakeUpper()
{
    for (wchar_t &character : m_text)
        character = static_cast<wchar_t>(std::towupper(character));
    return *this;
}

// Walks the text by start, skipping runs of delimiters, so no empty tokens come out. For "a,,b"
// split at ",": start 0 gives "a" and sets start to 2, then "b" sets it to 5, and the third call
// sets it to -1 and returns an empty string. Loop until start is -1.
CString CString::Tokenize(const wchar_t *delimiters, int &start) const
{
    if (start < 0 || start >= GetLength()) {
        start = -1;
        return CString();
    }
    size_t first = m_text.find_first_not_of(delimiters, start);
    if (first == std::wstring::npos) {
        start = -1;
        return CString();
    }
    size_t last = m_text.find_first_of(delimiters, first);
    if (last == std::wstring::npos)
        last = m_text.size();
    start = static_cast<int>(last + 1);
    return CString(m_text.substr(first, last - first));
}

void CString::Format(const wchar_t *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // The result is built apart before it replaces the text, so the arguments may point into this
    // same string.
    m_text = Format_Arguments(format, arguments);
    va_end(arguments);
}

void CString::AppendFormat(const wchar_t *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    m_text += Format_Arguments(format, arguments);
    va_end(arguments);
}

bool CString::LoadString(UINT id)
{
    const wchar_t *resource = nullptr;
    // With a size of 0, LoadStringW stores a pointer to the resource itself instead of copying.
    // That text needn't end in a null, so the returned length is used for the copy.
    int length = ::LoadStringW(AfxGetResourceHandle(), id, reinterpret_cast<wchar_t *>(&resource), 0);
    // On failure the old text stays.
    if (length <= 0 || !resource)
        return false;
    m_text.assign(resource, length);
    return true;
}

// Grows the text itself, so GetLength reports at least minimum until ReleaseBuffer is called. A
// smaller minimum cuts nothing, and the pointer holds only until the string next changes.
wchar_t *CString::GetBuffer(int minimum)
{
    if (minimum > GetLength())
        m_text.resize(minimum);
    return &m_text[0];
}

void CString::ReleaseBuffer(int newLength)
{
    // A negative length means the text ends at its first null, or fills the buffer if there is
    // none.
    if (newLength < 0)
        newLength = static_cast<int>(wcsnlen(m_text.c_str(), m_text.size()));
    // Can only shorten: a length beyond the buffer is held to its size.
    m_text.resize(std::min<size_t>(newLength, m_text.size()));
}
