/*
 * Holds MaskExpression to two things: the regular expression text it builds from file masks, and
 * its own Matches, which must answer as that text does when the standard library compiles it. The
 * text is pinned first, then both answers are compared on chosen names, and last on every short
 * name over a small alphabet. A change to either side alone therefore shows up as a disagreement.
 */
#include "MaskExpression.h"

#include <gtest/gtest.h>
#include <regex>

namespace {

struct Mask_Case {
    std::list<std::wstring> masks;
    std::vector<std::wstring> matching;
    std::vector<std::wstring> other;
};

// The answer the expression itself gives, compiled as a POSIX extended, case-blind
// expression and matched against the whole name.
bool Expression_Matches(const MaskExpression &expression, const std::wstring &name)
{
    std::wregex compiled(expression.Expression(), std::regex::extended | std::regex::icase);
    return std::regex_match(name, compiled);
}

}

TEST(MaskExpression, BuildsTheExpressionTextFromTheMasks)
{
    EXPECT_EQ(MaskExpression({L"*.log", L"*.db$"}).Expression(), L".*\\.log|.*\\.db\\$");
    // A question mark becomes ".?", so it stands for one character or none. The closing ] and }
    // stay bare, as they are ordinary characters in an extended expression when nothing opened
    // them.
    EXPECT_EQ(MaskExpression({L"a\\b?[{()}]+|^"}).Expression(), L"a\\\\b.?\\[\\{\\(\\)}]\\+\\|\\^");
    // an empty mask would leave an empty alternative
    EXPECT_EQ(MaskExpression({L"", L"*.log", L""}).Expression(), L".*\\.log");
    // With its empty masks dropped the list has nothing left, and such an expression matches no
    // name instead of every name.
    MaskExpression only_empty({L""});
    EXPECT_TRUE(only_empty.Empty());
    EXPECT_FALSE(only_empty.Matches(L"a.log"));
}

TEST(MaskExpression, MatchesWholeNamesAsTheCompiledExpressionDoes)
{
    const Mask_Case cases[] = {
        {{L"*.tmp", L"?.log"}, {L"a.tmp", L"X.TMP", L"a.log", L".log", L".tmp"}, {L"ab.log", L"a.tmp.bak", L"atmp", L"a.tm"}},
        {{L"*.log"}, {L"REPORT.LOG", L"x.y.log"}, {L"a.logx", L"log", L"a.lo"}},
        {{L"*.$$$"}, {L"setup.$$$", L".$$$"}, {L"setup.$$", L"setup.a$$"}},
        {{L"*.(1)"}, {L"copy.(1)"}, {L"copy.1", L"copy.(1", L"copyx(1)"}},
        {{L"a+b.txt"}, {L"a+b.txt", L"A+B.TXT"}, {L"aab.txt", L"ab.txt", L"a+bbtxt"}},
        {{L"[x]*"}, {L"[x]", L"[x]yz"}, {L"x", L"xyz", L"[y]"}},
        {{L"^a"}, {L"^a"}, {L"a"}},
        {{L"a]b", L"c}d"}, {L"a]b", L"c}d"}, {L"ab", L"cd"}},
        {{L"a|b"}, {L"a|b"}, {L"a", L"b"}},
        {{L"x\\"}, {}, {L"x", L"x\\y"}},
        {{L"*"}, {L"anything", L".x", L"a.b.c"}, {}},
        {{L"*.*"}, {L"a.b", L".x", L"a."}, {L"abc"}},
        {{L"~*.??"}, {L"~x.ab", L"~x.a", L"~x."}, {L"~x.abc", L"x.ab"}},
        {{L"a**b"}, {L"ab", L"axxb"}, {L"a", L"ba"}},
        {{L"*a*b*"}, {L"ab", L"xaybz", L"AB"}, {L"ba", L"a"}},
    };
    for (const Mask_Case &entry : cases) {
        MaskExpression expression(entry.masks);
        for (const std::wstring &name : entry.matching) {
            EXPECT_TRUE(expression.Matches(name)) << expression.Expression() << " " << name;
            EXPECT_TRUE(Expression_Matches(expression, name)) << expression.Expression() << " " << name;
        }
        for (const std::wstring &name : entry.other) {
            EXPECT_FALSE(expression.Matches(name)) << expression.Expression() << " " << name;
            EXPECT_FALSE(Expression_Matches(expression, name)) << expression.Expression() << " " << name;
        }
    }
}

TEST(MaskExpression, AgreesWithTheCompiledExpressionOnEveryShortName)
{
    // every name of up to four letters from a small alphabet, against masks that mix
    // every kind of wildcard
    const std::list<std::list<std::wstring>> mask_sets = {
        {L"a?b"}, {L"?*?"}, {L"a*.b?"}, {L"*.a", L"b??"}, {L"??"}, {L"a?*b*"}, {L"A.?B"}};
    // The capital B against masks with a small b, and the small a against "A.?B", bring case
    // folding into the comparison.
    const std::wstring alphabet = L"aB.x";
    std::vector<std::wstring> names = {L""};
    for (std::size_t length = 1; length <= 4; ++length) {
        // Collected aside because adding to names would invalidate the loop running over it. The
        // size test extends only the previous round's names, so none is made twice: 1 + 4 + 16 +
        // 64 + 256 = 341 names.
        std::vector<std::wstring> longer;
        for (const std::wstring &name : names)
            if (name.size() == length - 1)
                for (wchar_t letter : alphabet)
                    longer.push_back(name + letter);
        names.insert(names.end(), longer.begin(), longer.end());
    }
    for (const std::list<std::wstring> &masks : mask_sets) {
        MaskExpression expression(masks);
        for (const std::wstring &name : names)
            ASSERT_EQ(expression.Matches(name), Expression_Matches(expression, name))
                << expression.Expression() << " '" << name << "'";
    }
}
