// Rounding, code pages and line lists: the small rules every subsystem leans on.
#include "platform/codepage.h"
#include "platform/rounding.h"
#include "platform/string_list.h"
#include "platform/symbol_fonts.h"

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

// A few bytes of each symbol face and the character the face shows there (the names are Unicode's).
TEST(SymbolFonts, BytesReadAsTheCharactersTheFacesShow)
{
    const struct {
        SymbolFont font;
        unsigned char byte;
        char32_t expected;
        const char* name;
    } rows[] = {
        {SymbolFont::Symbol, 0x61, 0x03B1, "GREEK SMALL LETTER ALPHA"},
        {SymbolFont::Symbol, 0x57, 0x03A9, "GREEK CAPITAL LETTER OMEGA"},
        {SymbolFont::Symbol, 0xA5, 0x221E, "INFINITY"},
        {SymbolFont::Symbol, 0xB3, 0x2265, "GREATER-THAN OR EQUAL TO"},
        {SymbolFont::Symbol, 0xB9, 0x2260, "NOT EQUAL TO"},
        {SymbolFont::Symbol, 0xF2, 0x222B, "INTEGRAL"},
        {SymbolFont::Symbol, 0xEC, 0x23A7, "LEFT CURLY BRACKET UPPER HOOK"},
        {SymbolFont::Symbol, 0x80, 0, "no character"},
        {SymbolFont::Wingdings, 0xFE, 0x1F5F9, "BALLOT BOX WITH BOLD CHECK"},
        {SymbolFont::Wingdings, 0xFD, 0x1F5F7, "BALLOT BOX WITH BOLD SCRIPT X"},
        {SymbolFont::Wingdings, 0xFC, 0x2714, "HEAVY CHECK MARK"},
        {SymbolFont::Wingdings, 0xA8, 0x25FB, "WHITE MEDIUM SQUARE"},
        {SymbolFont::Wingdings, 0x4A, 0x263A, "WHITE SMILING FACE"},
        {SymbolFont::Wingdings, 0x8C, 0x2776, "DINGBAT NEGATIVE CIRCLED DIGIT ONE"},
        {SymbolFont::Wingdings, 0xE8, 0x1F872, "WIDE-HEADED RIGHTWARDS MEDIUM BARB ARROW"},
        {SymbolFont::Wingdings, 0xFF, 0, "no character (a maker's logo)"},
        {SymbolFont::Wingdings2, 0x50, 0x1F5F8, "LIGHT CHECK MARK"},
        {SymbolFont::Wingdings2, 0x52, 0x2611, "BALLOT BOX WITH CHECK"},
        {SymbolFont::Wingdings2, 0x54, 0x2612, "BALLOT BOX WITH X"},
        {SymbolFont::Wingdings2, 0x6A, 0x2460, "CIRCLED DIGIT ONE"},
        {SymbolFont::Wingdings3, 0x21, 0x2B60, "LEFTWARDS TRIANGLE-HEADED ARROW"},
        {SymbolFont::Wingdings3, 0x70, 0x25B2, "BLACK UP-POINTING TRIANGLE"},
        {SymbolFont::Wingdings3, 0x75, 0x25B6, "BLACK RIGHT-POINTING TRIANGLE"},
        {SymbolFont::Webdings, 0x61, 0x2714, "HEAVY CHECK MARK"},
        {SymbolFont::Webdings, 0x21, 0x1F577, "SPIDER"},
        {SymbolFont::Webdings, 0xFC, 0x1F30D, "EARTH GLOBE EUROPE-AFRICA"},
        {SymbolFont::Webdings, 0x20, 0x0020, "SPACE"},
        {SymbolFont::Webdings, 0x0D, 0x000D, "control characters are themselves"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SymbolFontCharacter(row.font, row.byte), row.expected)
            << int(row.font) << " byte " << int(row.byte) << ": " << row.name;
}

TEST(SymbolFonts, TheFaceNameOrTheSymbolCharsetChoosesTheTable)
{
    const struct {
        const char* face;
        int charset;
        SymbolFont expected;
    } rows[] = {
        {"Wingdings", kSymbolCharset, SymbolFont::Wingdings},
        {"WINGDINGS", kAnsiCharset, SymbolFont::Wingdings}, // the name alone, in any case
        {"Wingdings 2", kDefaultCharset, SymbolFont::Wingdings2},
        {"wingdings 3", kRussianCharset, SymbolFont::Wingdings3},
        {"Webdings", kSymbolCharset, SymbolFont::Webdings},
        {"Symbol", kAnsiCharset, SymbolFont::Symbol},
        {"Marlett", kSymbolCharset, SymbolFont::Symbol}, // another face in the symbol set
        {"Arial", kRussianCharset, SymbolFont::None},
        {"Wingdings 4", kRussianCharset, SymbolFont::None},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SymbolFontOf(row.face, row.charset), row.expected) << row.face << " " << row.charset;
}

TEST(SymbolFonts, DecodingGivesOneCharacterPerByteAndEncodingTakesTheUnicodeForms)
{
    // The check boxes of a report: beyond the basic plane, a surrogate pair each.
    const QString boxes = DecodeFontText("\xFE\xFD\xFC\xA8", kSymbolCharset, "Wingdings");
    EXPECT_EQ(boxes, QString::fromUcs4(U"\U0001F5F9\U0001F5F7\u2714\u25FB"));
    EXPECT_EQ(boxes.size(), 6);
    // Not the code page's letters, whatever character set the font was left at.
    EXPECT_EQ(DecodeFontText("\xFE", kRussianCharset, "Wingdings"), boxes.left(2));
    EXPECT_EQ(DecodeFontText("\xFE", kRussianCharset, "Arial"), QString::fromUtf8("ю"));
    // The symbol charset on its own reads as Symbol; an empty byte is the replacement character.
    EXPECT_EQ(DecodeCharset("a\xB3\xB9\xA5\x80", kSymbolCharset), QString::fromUtf8("α≥≠∞\uFFFD"));
    EXPECT_EQ(DecodeFontText("\r\n", kSymbolCharset, "Webdings"), QStringLiteral("\r\n"));

    // Programs write symbol text in Unicode as the private-use forms, as the bytes, or as the
    // characters themselves: each comes back to the byte.
    const struct {
        QString text;
        const char* face;
        std::string bytes;
    } rows[] = {
        {QString::fromUcs4(U"\uF0FE\uF0A8"), "Wingdings", "\xFE\xA8"},
        {QStringLiteral("\u00FE"), "Wingdings", "\xFE"},
        {boxes, "Wingdings", "\xFE\xFD\xFC\xA8"},
        {QString::fromUtf8("α≥∞"), "Symbol", "a\xB3\xA5"},
        {QString::fromUtf8("中"), "Symbol", "?"},
        {QString::fromUtf8("Да"), "Arial", "\xC4\xE0"}, // another face keeps its code page
    };
    for (const auto& row : rows)
        EXPECT_EQ(EncodeFontText(row.text, kRussianCharset, row.face), row.bytes) << row.face;
    EXPECT_EQ(EncodeCharset(QString::fromUcs4(U"\uF0B3"), kSymbolCharset), "\xB3");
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
