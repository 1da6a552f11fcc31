/*
 * Wraps one std::wstring, so a copy is independent of its source. The inline members read a null
 * pointer argument as empty text, which lets callers pass on system results unchecked. Reading
 * goes through the implicit conversion or GetString. Calls that fill an array write between
 * GetBuffer and ReleaseBuffer, as CWnd::GetWindowText does.
 */
#pragma once
// The framework's wide string: a value type that converts to a C string where the
// system's calls want one.

#include <windows.h>

#include <string>

class CString {
public:
    CString() = default;
    CString(const wchar_t *text) : m_text(text ? text : L"") {}
    // Copies exactly length characters without looking for a terminator, so text must have that
    // many to read, and nulls among them are kept.
    CString(const wchar_t *text, int length) : m_text(text ? std::wstring(text, length) : std::wstring()) {}
    // A repeat of zero or less gives an empty string; CString(L'-', 3) gives three dashes.
    CString(wchar_t character, int repeat = 1) : m_text(repeat > 0 ? repeat : 0, character) {}
    CString(const std::wstring &text) : m_text(text) {}

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    // at() throws std::out_of_range when index equals the length, and for a negative index too,
    // which turns into a huge unsigned value.
    wchar_t GetAt(int index) const { return m_text.at(index); }
    wchar_t operator[](int index) const { return m_text.at(index); }
    void SetAt(int index, wchar_t character) { m_text.at(index) = character; }
    // The pointer belongs to m_text: it holds until the string is next changed or destroyed.
    operator const wchar_t *() const { return m_text.c_str(); }
    const wchar_t *GetString() const { return m_text.c_str(); }
    const std::wstring &str() const { return m_text; }

    CString &operator=(const wchar_t *text) { m_text = text ? text : L""; return *this; }
    CString &operator+=(const wchar_t *text) { m_text += text ? text : L""; return *this; }
    CString &operator+=(const CString &other) { m_text += other.m_text; return *this; }
    CString &operator+=(wchar_t character) { m_text += character; return *this; }
    friend CString operator+(const CString &a, const CString &b) { return CString(a.m_text + b.m_text); }
    friend CString operator+(const CString &a, const wchar_t *b) { return CString(a.m_text + (b ? b : L"")); }
    friend CString operator+(const wchar_t *a, const CString &b) { return CString((a ? a : L"") + b.m_text); }
    friend CString operator+(const CString &a, wchar_t b) { return CString(a.m_text + b); }
    // Compares the full stored length, nulls included, and respects case.
    friend bool operator==(const CString &a, const CString &b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString &a, const wchar_t *b) { return a.m_text == (b ? b : L""); }
    friend bool operator!=(const CString &a, const CString &b) { return !(a == b); }
    friend bool operator!=(const CString &a, const wchar_t *b) { return !(a == b); }
    friend bool operator<(const CString &a, const CString &b) { return a.m_text < b.m_text; }

    // Stops at the first null, unlike == between two CStrings: texts that differ only after an
    // embedded null compare as 0 here.
    int Compare(const wchar_t *other) const { return wcscmp(m_text.c_str(), other ? other : L""); }
    int CompareNoCase(const wchar_t *other) const { return _wcsicmp(m_text.c_str(), other ? other : L""); }
    int Find(wchar_t character, int start = 0) const;
    int Find(const wchar_t *text, int start = 0) const;
    int ReverseFind(wchar_t character) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    int Replace(const wchar_t *from, const wchar_t *to);
    int Replace(wchar_t from, wchar_t to);
    int Remove(wchar_t character);
    int Delete(int index, int count = 1);
    int Insert(int index, const wchar_t *text);
    CString &Trim();
    CString &TrimLeft();
    CString &TrimRight();
    CString &MakeLower();
    CString &MakeUpper();
    CString Tokenize(const wchar_t *delimiters, int &start) const;
    void Format(const wchar_t *format, ...);
    void AppendFormat(const wchar_t *format, ...);
    // the string table of the application's resource module
    bool LoadString(UINT id);

    // direct writing into the buffer, for calls that fill a caller's array
    wchar_t *GetBuffer(int minimum);
    void ReleaseBuffer(int newLength = -1);

private:
    std::wstring m_text;
};
