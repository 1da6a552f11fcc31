/*
 * Checks a wide string that owns its buffer and tracks length and capacity apart. Ranges run from
 * a first index up to, but not including, the last one. Out-of-range input is clamped, refused
 * with an exception or answered with false, depending on the method, and the searches return their
 * hit through a position argument.
 */
#include <gtest/gtest.h>
#include "AString.h"

#include <cstring>

TEST(AString, NumberConstructor)
{
    EXPECT_TRUE(AString(0u) == L"0");
    EXPECT_TRUE(AString(4294967295u) == L"4294967295");
    EXPECT_TRUE(AString(1070u) == L"1070");
    // The capacity does not follow the digits here: one digit still gets 12, enough for the ten
    // digits of 4294967295 and a terminator.
    EXPECT_EQ(AString(7u).capacity, 12);
}

TEST(AString, RangeConstructorStaysInsideTheText)
{
    // Bad limits are clamped: -5 becomes 0 and 100 becomes 6, while a reversed range or one past
    // the end gives an empty string.
    struct Case { int first, last; const wchar_t *expected; } cases[] = {
        {0, 3, L"abc"}, {1, 2, L"b"}, {-5, 2, L"ab"}, {2, 1, L""}, {1, 100, L"bcdef"}, {9, 12, L""},
    };
    for (const Case &c : cases) {
        AString s(L"abcdef", c.first, c.last);
        EXPECT_TRUE(s == c.expected) << c.first << ".." << c.last;
        EXPECT_EQ(s.capacity, s.length + 1);
    }
}

TEST(AString, SubString)
{
    AString s(L"registry");
    EXPECT_TRUE(s.Sub_String(0, s.length) == L"registry");
    EXPECT_TRUE(s.Sub_String(3, 6) == L"ist");
    // Unlike the range constructor, Sub_String throws on a bad range instead of clamping it.
    EXPECT_THROW(s.Sub_String(2, 1), AException_AString);
    EXPECT_THROW(s.Sub_String(-1, 1), AException_AString);
    EXPECT_THROW(s.Sub_String(0, s.length + 1), AException_AString);
}

TEST(AString, Comparisons)
{
    EXPECT_FALSE(AString(L"Abc") == AString(L"abc"));
    EXPECT_TRUE(AString(L"Abc") != L"abc");
    EXPECT_TRUE(AString(L"Abc").Equals_No_Case(AString(L"aBC")));
    EXPECT_FALSE(AString(L"Abc").Equals_No_Case(AString(L"aBCd")));
    EXPECT_FALSE(AString(L"ab") == AString(L"abc"));
    EXPECT_TRUE(AString() == L"");
}

TEST(AString, AssignmentReallocatesOnlyWhenTheSizeChanges)
{
    AString s(L"abcd");
    const wchar_t *buffer = s.text;
    s = L"wxyz";
    // Four characters replace four, so the same buffer is reused; the 11 characters below need a
    // capacity of 12.
    EXPECT_EQ(s.text, buffer);
    s = AString(L"longer text");
    EXPECT_TRUE(s == L"longer text");
    EXPECT_EQ(s.capacity, 12);
    // Self-assignment must not free the text before it is copied.
    s = s;
    EXPECT_TRUE(s == L"longer text");
    AString joined = AString(L"C:\\") + L"Windows" + AString(L"\\notepad.exe");
    EXPECT_TRUE(joined == L"C:\\Windows\\notepad.exe");
    EXPECT_EQ(joined.capacity, joined.length + 1);
}

TEST(AString, Searches)
{
    AString s(L"a\\b\\c");
    int position = -1;
    EXPECT_TRUE(s.Find_First(position, L'\\'));
    EXPECT_EQ(position, 1);
    EXPECT_TRUE(s.Find_Last(position, L'\\'));
    EXPECT_EQ(position, 3);
    EXPECT_TRUE(s.Find_From(2, position, L'\\'));
    EXPECT_EQ(position, 3);
    EXPECT_FALSE(s.Find_From(4, position, L'\\'));
    EXPECT_FALSE(s.Find_From(99, position, L'\\'));
    EXPECT_FALSE(AString().Find_First(position, L'x'));

    // Find starts from the position passed in and writes the hit back to it. The flag picks the
    // direction: from 2, false goes back to 1 and true goes on to 3.
    position = 4;
    EXPECT_TRUE(s.Find(position, L'\\', false));
    EXPECT_EQ(position, 3);
    position = 2;
    EXPECT_TRUE(s.Find(position, L'\\', false));
    EXPECT_EQ(position, 1);
    position = 0;
    EXPECT_FALSE(s.Find(position, L'\\', false));
    position = 2;
    EXPECT_TRUE(s.Find(position, L'\\', true));
    EXPECT_EQ(position, 3);

    wchar_t c = 0;
    EXPECT_TRUE(s.Char_At(4, c));
    EXPECT_EQ(c, L'c');
    EXPECT_FALSE(s.Char_At(5, c));
    EXPECT_FALSE(s.Char_At(-1, c));
}

TEST(AString, ReplaceChar)
{
    AString s(L"C:\\a\\b");
    EXPECT_EQ(s.Replace_Char(L'\\', L'^'), 2);
    EXPECT_TRUE(s == L"C:^a^b");
}

TEST(AString, NextTokenKeepsTheWholeLastToken)
{
    AString s(L"ab,cd");
    int position = 0;
    EXPECT_TRUE(s.Next_Token(position, L',') == L"ab");
    // The position stops on the separator, so the caller has to step over it, here from 2 to 3,
    // before asking for the next token. At the end the token is empty and the position stays put.
    EXPECT_EQ(position, 2);
    position = 3;
    EXPECT_TRUE(s.Next_Token(position, L',') == L"cd");
    EXPECT_EQ(position, 5);
    EXPECT_TRUE(s.Next_Token(position, L',') == L"");
    EXPECT_EQ(position, 5);
}

TEST(AString, ToInt)
{
    // Leading blanks and a sign are accepted, reading stops at the first other character, and a
    // number too large is held at 2147483647.
    struct Case { const wchar_t *text; int value; } cases[] = {
        {L"42", 42}, {L"  -17x", -17}, {L"+8", 8}, {L"abc", 0}, {L"", 0}, {L"2147483647", 2147483647},
        {L"99999999999", 2147483647},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AString(c.text).To_Int(), c.value) << static_cast<const void *>(c.text);
}

TEST(AString, CopyToNeverWritesPastTheBuffer)
{
    AString s(L"abcd");
    unsigned char buffer[16];

    memset(buffer, 0x55, sizeof buffer);
    int offset = 0;
    // Sizes and offsets are in bytes, two per character. Six bytes take "abc" with no room for a
    // terminator, and the offset moves to the end of what was written.
    s.Copy_To(buffer, 6, offset, true);
    EXPECT_EQ(offset, 6);
    EXPECT_EQ(0, memcmp(buffer, L"abc", 6));
    EXPECT_EQ(buffer[6], 0x55);

    memset(buffer, 0x55, sizeof buffer);
    offset = 0;
    // All four characters and the terminator fit: 5 * 2 = 10 bytes.
    s.Copy_To(buffer, 10, offset, true);
    EXPECT_EQ(offset, 10);
    EXPECT_EQ(0, memcmp(buffer, L"abcd", 10));

    offset = 8;
    // With false no terminator is added, so the offset moves by 8 bytes.
    s.Copy_To(buffer, 16, offset, false);
    EXPECT_EQ(offset, 16);

    memset(buffer, 0x55, sizeof buffer);
    offset = 12;
    s.Copy_To(buffer, 10, offset, true);  // offset already past the end
    EXPECT_EQ(offset, 12);
    EXPECT_EQ(buffer[10], 0x55);
}
