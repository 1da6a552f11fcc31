// The framework's value types: strings, containers and point-size fonts.
#include <gtest/gtest.h>

#include "Framework.h"

TEST(CStringTest, EditingCalls)
{
    // One sample text, "abc-42", serves the calls below: six characters, with the dash at index 3.
    CString text;
    text.Format(L"%s-%d", L"abc", 42);
    EXPECT_EQ(text, CString(L"abc-42"));
    EXPECT_EQ(text.Mid(1, 2), CString(L"bc"));
    // Positions and counts beyond the text are cut to it instead of failing: with six characters,
    // Mid(10) is empty and Left(99) is the whole text.
    EXPECT_EQ(text.Mid(10), CString(L""));
    EXPECT_EQ(text.Left(99), text);
    EXPECT_EQ(text.Right(2), CString(L"42"));
    EXPECT_EQ(text.Find(L'-'), 3);
    EXPECT_EQ(text.Find(L"zz"), -1);
    // A start index past the end counts as not found, although the text does hold an a at index 0.
    EXPECT_EQ(text.Find(L'a', 99), -1);

    CString padded(L"  a b \r\n");
    EXPECT_EQ(padded.Trim(), CString(L"a b"));
    CString list(L"x;;y;z");
    int position = 0;
    std::vector<std::wstring> parts;
    // Tokenize moves position past each token and sets it to -1 once none is left, so the loop
    // tests position and not the returned string. Delimiters in a row are skipped as one: "x;;y;z"
    // gives three parts and no empty one.
    for (CString part = list.Tokenize(L";", position); position != -1; part = list.Tokenize(L";", position))
        parts.push_back(part.GetString());
    EXPECT_EQ(parts, (std::vector<std::wstring>{L"x", L"y", L"z"}));
    CString replaced(L"aXbXc");
    EXPECT_EQ(replaced.Replace(L"X", L"--"), 2);
    EXPECT_EQ(replaced, CString(L"a--b--c"));
}

TEST(Containers, ArrayBoundsAndMapWalk)
{
    CArray<int> numbers;
    numbers.Add(1);
    numbers.Add(3);
    numbers.InsertAt(1, 2);
    EXPECT_EQ(numbers.GetSize(), 3);
    EXPECT_EQ(numbers[1], 2);
    EXPECT_THROW(numbers.GetAt(3), CInvalidArgException);
    EXPECT_THROW(numbers.RemoveAt(-1), CInvalidArgException);

    CMap<unsigned, unsigned, int, int> map;
    map.InitHashTable(17);
    map.SetAt(5, 50);
    map[1] = 10;
    int value = 0;
    EXPECT_TRUE(map.Lookup(5, value));
    EXPECT_EQ(value, 50);
    EXPECT_FALSE(map.Lookup(9, value));
    int seen = 0, sum = 0;
    // GetNextAssoc steps position on and leaves it null after the last entry, which ends the loop.
    // A hash map promises no order, so the walk is checked by its count and its sum, 50 + 10 = 60.
    for (POSITION position = map.GetStartPosition(); position;) {
        unsigned key;
        map.GetNextAssoc(position, key, value);
        ++seen;
        sum += value;
    }
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(sum, 60);

    CStringList strings;
    strings.AddTail(L"b");
    strings.AddHead(L"a");
    POSITION position = strings.GetHeadPosition();
    EXPECT_EQ(strings.GetNext(position), CString(L"a"));
    EXPECT_EQ(strings.GetNext(position), CString(L"b"));
    EXPECT_EQ(position, nullptr);
}

TEST(Fonts, PointFontHasTheFrameworksLogicalHeight)
{
    HDC screen = ::GetDC(nullptr);
    int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    for (int tenths : {80, 90, 120, 160}) {
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(tenths, L"Tahoma"));
        LOGFONTW logFont = {};
        font.GetLogFont(&logFont);
        // Sizes are in tenths of a point, 720 to the inch: at 96 dpi, 90 gives MulDiv(96, 90, 720)
        // = 12. The minus sign asks for a character height rather than a cell height.
        EXPECT_EQ(logFont.lfHeight, -::MulDiv(dpi, tenths, 720)) << tenths;
        EXPECT_STREQ(logFont.lfFaceName, L"Tahoma");
    }
    // a device with its own mapping: the height follows the mapping
    HDC memory = ::CreateCompatibleDC(nullptr);
    ::SetMapMode(memory, MM_ANISOTROPIC);
    ::SetWindowExtEx(memory, 2, 2, nullptr);
    ::SetViewportExtEx(memory, 1, 1, nullptr);
    CFont doubled;
    ASSERT_TRUE(doubled.CreatePointFont(90, L"Tahoma", CDC::FromHandle(memory)));
    LOGFONTW logFont = {};
    doubled.GetLogFont(&logFont);
    // Two logical units make one device pixel here, so the same 9 points need twice the logical
    // height: at 96 dpi, -24 instead of -12.
    EXPECT_EQ(logFont.lfHeight, -2 * ::MulDiv(::GetDeviceCaps(memory, LOGPIXELSY), 90, 720));
    ::DeleteDC(memory);
}

TEST(RuntimeClass, KindOfFollowsTheBases)
{
    CButton button;
    CDialog dialog;
    EXPECT_TRUE(button.IsKindOf(RUNTIME_CLASS(CButton)));
    EXPECT_TRUE(button.IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_TRUE(button.IsKindOf(RUNTIME_CLASS(CObject)));
    // Both classes have CWnd as a base, but sharing it does not make one a kind of the other.
    EXPECT_FALSE(button.IsKindOf(RUNTIME_CLASS(CDialog)));
    EXPECT_TRUE(dialog.IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_STREQ(dialog.GetRuntimeClass()->m_lpszClassName, "CDialog");
    CInvalidArgException error;
    EXPECT_TRUE(error.IsKindOf(RUNTIME_CLASS(CException)));
}
