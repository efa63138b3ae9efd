// Rounding, code pages and line lists: the small rules every subsystem leans on.
#include "platform/codepage.h"
#include "platform/rounding.h"
#include "platform/string_list.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <gtest/gtest.h>

TEST(Rounding, HalvesGoToTheEvenNeighbour)
{
    // Values ending in .5 are exact in binary, so these are true halves: 1035.5 goes up to the
    // even 1036, 722.5 down to the even 722. 2.4999 and 2.5001 are no halves and go to the nearer
    // number.
    const struct {
        double value;
        std::int64_t expected;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
                 {2.4999, 2}, {2.5001, 3}, {1035.5, 1036}, {722.5, 722}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.value), c.expected) << c.value;
    // The 32-bit form stops at the largest value instead of wrapping.
    EXPECT_EQ(RoundHalfEven32(1e12), 2147483647);
    // Converting a NaN to an integer is undefined in C++, so it needs an answer of its own, 0.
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

// The converters kept for the run give what a converter opened afresh for each text gives.
TEST(CodePage, KeptConvertersAgreeWithFreshOnesAndAreOpenedOnce)
{
    auto codec = [](int codePage) { return "windows-" + std::to_string(codePage); };
    // Includes byte 0, which would end a C string. That is why the view given to the fresh decoder
    // has an explicit length of 256.
    std::string everyByte(256, '\0');
    for (int byte = 0; byte < 256; ++byte)
        everyByte[static_cast<std::size_t>(byte)] = static_cast<char>(byte);
    for (int codePage : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
        QStringDecoder fresh(codec(codePage).c_str());
        EXPECT_EQ(DecodeCodePage(everyByte, codePage), fresh.decode(QByteArrayView(everyByte.data(), 256)))
            << codePage;
    }
    // Every character of the basic plane but the surrogates, alone and within a text.
    for (int codePage : {1251, 1252}) {
        std::string expected;
        QString text;
        int mismatches = 0;
        // The counter is wider than 16 bits so that it can reach 0x10000 and end the loop.
        for (char32_t c = 1; c < 0x10000; ++c) {
            if (c >= 0xD800 && c < 0xE000)
                continue;
            const QChar character(static_cast<char16_t>(c));
            QStringEncoder fresh(codec(codePage).c_str(), QStringConverter::Flag::Stateless);
            const QByteArray bytes = fresh.encode(QStringView(&character, 1));
            // The expected result for a character the code page lacks: the fresh encoder reports
            // an error or gives nothing, and a question mark takes its place.
            const std::string one = fresh.hasError() || bytes.isEmpty() ? std::string("?") : bytes.toStdString();
            // The count goes up only on a mismatch, and only the first one is reported; a broken
            // table could otherwise print tens of thousands of failures.
            if (EncodeCodePage(QString(character), codePage) != one && mismatches++ == 0)
                ADD_FAILURE() << "U+" << std::hex << static_cast<int>(c) << " in " << std::dec << codePage;
            expected += one;
            text += character;
        }
        EXPECT_EQ(mismatches, 0) << codePage;
        // Compared inside EXPECT_TRUE so that a failure does not print both texts, each over
        // 60,000 characters long.
        EXPECT_TRUE(EncodeCodePage(text, codePage) == expected) << codePage;
    }
    EXPECT_EQ(EncodeCodePage(QString::fromUtf8("a\U0001F600b"), 1252), "a?b") << "a pair of surrogates is one character";

    // Taken after the loops above have used 1251 and 1252. Taken earlier, converters opened on
    // first use would count against the rounds below.
    const int made = CodePageConvertersMade();
    for (int i = 0; i < 100; ++i) {
        DecodeCharset("\xC8\xF2\xEE\xE3\xEE", kRussianCharset);
        EncodeCharset(QString::fromUtf8("Итого"), kRussianCharset);
        DecodeCharset("Total", kAnsiCharset);
    }
    EXPECT_EQ(CodePageConvertersMade(), made) << "no converter opened for code pages already in use";
    // The first use of 1259 in this test. One decoding call is enough to open both converters,
    // hence the two added below.
    DecodeCodePage("x", 1259);
    EXPECT_EQ(CodePageConvertersMade(), made + 2) << "a decoder and an encoder for a code page met first";
    EXPECT_EQ(DecodeCodePage("\xE9", 1259), QString::fromLatin1("\xE9")) << "one ICU lacks reads as Latin-1";
}

TEST(CodePage, CaseRulesOfCodePage1251)
{
    // The literals are UTF-8, so Cyrillic goes through QString and ToProgramText first. The letter
    // ё matters here: in code page 1251 it lies outside the run of the other letters, so shifting
    // that run alone would miss it.
    EXPECT_EQ(UpperCase1251(ToProgramText(QString::fromUtf8("абвёя abc"))),
              ToProgramText(QString::fromUtf8("АБВЁЯ ABC")));
    EXPECT_EQ(LowerCase1251(ToProgramText(QString::fromUtf8("ЖЁЛТЫЙ Q"))),
              ToProgramText(QString::fromUtf8("жёлтый q")));
    EXPECT_TRUE(SameText1251(ToProgramText(QString::fromUtf8("Сумма")), ToProgramText(QString::fromUtf8("СУММА"))));
    // Case is ignored: by plain bytes "a" would come after "A" and the result would be positive.
    EXPECT_LT(CompareText1251("abc", "ABD"), 0);
    // The Cyrillic letter is byte 0xE0, negative as a signed char; compared that way it would sort
    // before Z.
    EXPECT_LT(CompareText1251("Z", ToProgramText(QString::fromUtf8("а"))), 0);
    EXPECT_GT(CompareText1251("abc", "ab"), 0);
}

TEST(StringList, TextFormAndSplitting)
{
    // Each line ends in CR LF, the last one too, so an empty line is a bare CR LF. Splitting
    // therefore adds no empty line after the final break.
    EXPECT_EQ(StringListText({"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(SplitStringListText("a\r\n\r\nb\r\n"), (StringList{"a", "", "b"}));
    EXPECT_EQ(SplitStringListText("a\rb\nc"), (StringList{"a", "b", "c"}));
    // Empty text means no lines, not one empty line.
    EXPECT_TRUE(SplitStringListText("").empty());
}
