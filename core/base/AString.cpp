/*
 * Implements a wide string that owns its buffer and keeps length and terminator in step.
 * Construction from text and copy assignment go through Assign, which sizes the buffer exactly,
 * while moves hand buffers over. The text pointer is never left null, so the other members use it
 * unchecked. Searches report through a position argument that changes only on a hit, and
 * Next_Token uses the same kind of argument as its cursor.
 */
#include "AString.h"

#include <cwchar>
#include <cwctype>
#include <cstring>
#include <utility>

namespace {
int Bounded_Length(const wchar_t *source)
{
    return source ? static_cast<int>(wcslen(source)) : 0;
}
}

AString::AString() : text(new wchar_t[1]), capacity(1), length(0)
{
    text[0] = 0;
}

AString::AString(const wchar_t *source) : text(nullptr), capacity(0), length(0)
{
    Assign(source, Bounded_Length(source));
}

AString::AString(const AString &other) : text(nullptr), capacity(0), length(0)
{
    Assign(other.text, other.length);
}

AString::AString(AString &&other) noexcept : text(other.text), capacity(other.capacity), length(other.length)
{
    // The source gets a fresh empty buffer, so it stays usable and its destructor does not free
    // the one taken over.
    other.text = new wchar_t[1];
    other.text[0] = 0;
    other.capacity = 1;
    other.length = 0;
}

// Digits come out lowest first and are then copied in reverse: 407 is collected as 7, 0, 4. The do
// loop runs once even for 0, giving "0", and the largest 32-bit value needs only 10 digits of the
// 12 places.
AString::AString(unsigned number) : text(new wchar_t[12]), capacity(12), length(0)
{
    wchar_t digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + number % 10);
        number /= 10;
    } while (number != 0);
    while (count > 0)
        text[length++] = digits[--count];
    text[length] = 0;
}

AString::AString(const wchar_t *source, int first, int last) : text(nullptr), capacity(0), length(0)
{
    // Clamp to the text so a range past its end never reads beyond the terminator.
    int source_length = Bounded_Length(source);
    // The range is half open and is clamped, not refused: "abc" with 1 and 9 gives "bc", and a
    // last below first gives an empty string.
    if (first < 0)
        first = 0;
    if (last > source_length)
        last = source_length;
    if (last < first)
        last = first;
    Assign(source ? source + first : nullptr, last - first);
}

AString::~AString()
{
    delete[] text;
}

void AString::Assign(const wchar_t *source, int source_length)
{
    // The buffer is reused only when it fits exactly, so a shorter text also causes a new
    // allocation. A null source is allowed only with length 0.
    if (!text || capacity != source_length + 1) {
        wchar_t *buffer = new wchar_t[source_length + 1];
        // copy before freeing: source may point into our own buffer
        if (source_length > 0)
            std::memcpy(buffer, source, sizeof(wchar_t) * source_length);
        delete[] text;
        text = buffer;
        capacity = source_length + 1;
    } else if (source_length > 0 && source != text) {
        std::memmove(text, source, sizeof(wchar_t) * source_length);
    }
    length = source_length;
    text[length] = 0;
}

AString &AString::operator=(const wchar_t *source)
{
    Assign(source, Bounded_Length(source));
    return *this;
}

AString &AString::operator=(const AString &other)
{
    if (this != &other)
        Assign(other.text, other.length);
    return *this;
}

AString &AString::operator=(AString &&other) noexcept
{
    if (this != &other) {
        std::swap(text, other.text);
        std::swap(capacity, other.capacity);
        std::swap(length, other.length);
    }
    return *this;
}

AString AString::operator+(const wchar_t *other) const
{
    int other_length = Bounded_Length(other);
    AString result;
    // Swaps the one-character buffer of the default constructor for one that holds both texts.
    delete[] result.text;
    result.capacity = length + other_length + 1;
    result.length = length + other_length;
    result.text = new wchar_t[result.capacity];
    std::memcpy(result.text, text, sizeof(wchar_t) * length);
    if (other_length > 0)
        std::memcpy(result.text + length, other, sizeof(wchar_t) * other_length);
    result.text[result.length] = 0;
    return result;
}

AString AString::operator+(const AString &other) const
{
    return *this + other.text;
}

bool AString::operator==(const wchar_t *other) const
{
    // A null pointer compares equal to the empty string.
    return wcscmp(text, other ? other : L"") == 0;
}

bool AString::operator==(const AString &other) const
{
    return length == other.length && std::wmemcmp(text, other.text, length) == 0;
}

bool AString::operator!=(const wchar_t *other) const
{
    return !(*this == other);
}

bool AString::operator!=(const AString &other) const
{
    return !(*this == other);
}

bool AString::Equals_No_Case(const AString &other) const
{
    if (length != other.length)
        return false;
    // Compares character by character, with case folding that follows the current C locale.
    for (int i = 0; i < length; ++i)
        if (towlower(text[i]) != towlower(other.text[i]))
            return false;
    return true;
}

AString AString::Sub_String(int first, int last) const
{
    // Unlike the range constructor, which clamps, this throws on a range outside the text. The
    // last index is excluded, so 0 and 3 of "window" give "win".
    if (first < 0 || last > length || last < first)
        throw AException_AString();
    return AString(text, first, last);
}

bool AString::Char_At(int index, wchar_t &character) const
{
    if (index < 0 || index >= length)
        return false;
    character = text[index];
    return true;
}

bool AString::Find_First(int &position, wchar_t character) const
{
    return Find_From(0, position, character);
}

bool AString::Find_From(int start, int &position, wchar_t character) const
{
    if (start < 0)
        start = 0;
    for (int i = start; i < length; ++i)
        if (text[i] == character) {
            position = i;
            return true;
        }
    return false;
}

bool AString::Find_Last(int &position, wchar_t character) const
{
    for (int i = length - 1; i >= 0; --i)
        if (text[i] == character) {
            position = i;
            return true;
        }
    return false;
}

// Position is both the starting index and the result, and the character at the start is tested
// too. To go on after a hit, the caller must first step past it, or the same index is found again.
bool AString::Find(int &position, wchar_t character, bool forward) const
{
    int start = position < 0 ? 0 : position;
    if (forward)
        return Find_From(start, position, character);
    // A backward search from beyond the end begins at the last character; for an empty text the
    // start becomes -1 and the loop does not run.
    if (start >= length)
        start = length - 1;
    for (int i = start; i >= 0; --i)
        if (text[i] == character) {
            position = i;
            return true;
        }
    return false;
}

int AString::Replace_Char(wchar_t from, wchar_t to)
{
    int replaced = 0;
    for (int i = 0; i < length; ++i)
        if (text[i] == from) {
            text[i] = to;
            ++replaced;
        }
    return replaced;
}

// Leaves position on the delimiter, not after it, so the caller must add 1 before the next call.
// With "a;b" the first call gives "a" and position 1; from 2 the next gives "b" and position 3,
// the length. An empty result can also be an empty token, so the end has to be judged by position.
AString AString::Next_Token(int &position, wchar_t delimiter) const
{
    if (position < 0)
        position = 0;
    if (position >= length)
        return AString();
    int start = position;
    int found;
    if (Find_From(start, found, delimiter)) {
        position = found;
        return AString(text, start, found);
    }
    // The last token runs to the end of the text.
    position = length;
    return AString(text, start, length);
}

int AString::To_Int() const
{
    const wchar_t *p = text;
    while (*p == L' ' || *p == L'\t' || *p == L'\n' || *p == L'\r' || *p == L'\v' || *p == L'\f')
        ++p;
    bool negative = false;
    if (*p == L'+' || *p == L'-') {
        negative = *p == L'-';
        ++p;
    }
    long long value = 0;
    while (*p >= L'0' && *p <= L'9') {
        // Digits stop being added once the value passes the int range, which keeps the 64-bit sum
        // from overflowing however long the number is. The clamps below then turn "99999999999"
        // into 2147483647. Reading ends at the first non-digit, so "12x" gives 12 and a text
        // without digits gives 0.
        if (value < 0x80000000LL)
            value = value * 10 + (*p - L'0');
        ++p;
    }
    if (negative)
        value = -value;
    if (value > 0x7FFFFFFFLL)
        value = 0x7FFFFFFFLL;
    if (value < -0x80000000LL)
        value = -0x80000000LL;
    return static_cast<int>(value);
}

// Size and offset count bytes, and offset moves on by what was written, so calls can be chained to
// fill one buffer.
void AString::Copy_To(unsigned char *buffer, int size, int &offset, bool terminator) const
{
    if (offset < 0 || offset >= size)
        return;
    int room = size - offset;
    int bytes = static_cast<int>(sizeof(wchar_t)) * length;
    if (room < bytes) {
        // Only whole characters are copied when room is short: with two-byte characters, 5 bytes
        // of room take 2 characters, offset grows by 4 and no terminator follows.
        int characters = room / static_cast<int>(sizeof(wchar_t));
        std::memcpy(buffer + offset, text, sizeof(wchar_t) * characters);
        offset += static_cast<int>(sizeof(wchar_t)) * characters;
        return;
    }
    std::memcpy(buffer + offset, text, bytes);
    offset += bytes;
    // The terminator is left out without notice when the text just fills the buffer, so a reader
    // cannot rely on finding one.
    if (terminator && size - offset >= static_cast<int>(sizeof(wchar_t))) {
        std::memset(buffer + offset, 0, sizeof(wchar_t));
        offset += sizeof(wchar_t);
    }
}
