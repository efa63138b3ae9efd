// Rounding, code pages and line lists: the small rules every subsystem leans on.
#include "platform/codepage.h"
#include "platform/rounding.h"
#include "platform/string_list.h"

#include <gtest/gtest.h>

TEST(Rounding, HalvesGoToTheEvenNeighbour)
{
    const struct {
        double value;
        std::int64_t expected;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
                 {2.4999, 2}, {2.5001, 3}, {1035.5, 1036}, {722.5, 722}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.value), c.expected) << c.value;
    EXPECT_EQ(RoundHalfEven32(1e12), 2147483647);
    EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
}

TEST(CodePage, DecodesAndEncodesByCharset)
{
    const std::string cp1251 = "\xC2\xE8\xF0\xF2\xF3\xE0\xEB\xFC\xED\xFB\xE9";
    EXPECT_EQ(DecodeCharset(cp1251, kRussianCharset), QString::fromUtf8("Виртуальный"));
    EXPECT_EQ(EncodeCharset(QString::fromUtf8("Виртуальный"), kRussianCharset), cp1251);
    // The same byte means another letter in another charset.
    EXPECT_EQ(DecodeCharset("\xE9", kAnsiCharset), QString::fromUtf8("é"));
    EXPECT_EQ(DecodeCharset("\xB9", kEastEuropeCharset), QString::fromUtf8("ą"));
    // A character the code page lacks becomes one question mark.
    EXPECT_EQ(EncodeCharset(QString::fromUtf8("a€中b"), kRussianCharset), "a\x88?b");
}

TEST(CodePage, CaseRulesOfCodePage1251)
{
    EXPECT_EQ(UpperCase1251(ToProgramText(QString::fromUtf8("абвёя abc"))),
              ToProgramText(QString::fromUtf8("АБВЁЯ ABC")));
    EXPECT_EQ(LowerCase1251(ToProgramText(QString::fromUtf8("ЖЁЛТЫЙ Q"))),
              ToProgramText(QString::fromUtf8("жёлтый q")));
    EXPECT_TRUE(SameText1251(ToProgramText(QString::fromUtf8("Сумма")), ToProgramText(QString::fromUtf8("СУММА"))));
    EXPECT_LT(CompareText1251("abc", "ABD"), 0);
    EXPECT_LT(CompareText1251("Z", ToProgramText(QString::fromUtf8("а"))), 0);
    EXPECT_GT(CompareText1251("abc", "ab"), 0);
}

TEST(StringList, TextFormAndSplitting)
{
    EXPECT_EQ(StringListText({"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(SplitStringListText("a\r\n\r\nb\r\n"), (StringList{"a", "", "b"}));
    EXPECT_EQ(SplitStringListText("a\rb\nc"), (StringList{"a", "b", "c"}));
    EXPECT_TRUE(SplitStringListText("").empty());
}
