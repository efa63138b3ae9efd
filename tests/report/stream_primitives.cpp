#include "report/stream_primitives.h"

#include "report/engine.h"

#include <gtest/gtest.h>

namespace {

// Takes int so that character literals and values above 127 can stand in one braced list without a
// narrowing error.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<std::uint8_t> bytes;
    for (int v : values)
        bytes.push_back(static_cast<std::uint8_t>(v));
    return bytes;
}

template <typename Write>
std::vector<std::uint8_t> Written(Write write)
{
    MemoryStream stream;
    write(stream);
    return stream.Data();
}

} // namespace

TEST(StreamPrimitives, CurrentFormsAreWrittenByteForByte)
{
    const struct {
        StringList lines;
        std::vector<std::uint8_t> bytes;
    } lists[] = {
        {{}, Bytes({0, 0, 0})},
        {{"a", ""}, Bytes({2, 0, 1, 0, 'a', 13, 0, 0, 0})},
        {{"ab"}, Bytes({1, 0, 2, 0, 'a', 'b', 0})},
    };
    for (const auto& c : lists) {
        EXPECT_EQ(Written([&](Stream& s) { WriteLines(s, c.lines); }), c.bytes);
        MemoryStream stream(c.bytes);
        // Starts non-empty to show that the reader replaces the list instead of appending to it.
        StringList read{"stale"};
        ReadLines(stream, read);
        EXPECT_EQ(read, c.lines);
        EXPECT_EQ(stream.Remaining(), 0);
    }
    EXPECT_EQ(Written([](Stream& s) { WriteText(s, ""); }), Bytes({0, 0, 0}));
    EXPECT_EQ(Written([](Stream& s) { WriteText(s, "abc"); }), Bytes({3, 0, 'a', 'b', 'c', 0}));
    EXPECT_EQ(Written([](Stream& s) { WriteWord(s, 0x1234); WriteInteger(s, -2); }),
              Bytes({0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST(StreamPrimitives, ReadersOfCurrentForms)
{
    std::string text = "stale";
    // The terminator is consumed but its value is not checked: 7 passes here, and the position
    // ends at 2 + 3 + 1 = 6, before the 'x'.
    MemoryStream withOddTerminator(Bytes({3, 0, 'a', 'b', 'c', 7, 'x'}));
    ReadText(withOddTerminator, text);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(withOddTerminator.Position(), 6);
    // Any separator byte other than 13 or 0 still splits lines: damaged lists read on.
    MemoryStream oddSeparator(Bytes({2, 0, 1, 0, 'a', 5, 1, 0, 'b', 0}));
    StringList lines;
    ReadLines(oddSeparator, lines);
    EXPECT_EQ(lines, (StringList{"a", "b"}));
}

TEST(StreamPrimitives, OlderForms)
{
    // In this form 13 ends a line instead of separating two, so 'a' 13 0 is one line and a second
    // 13 is needed for an empty line after it. A 10 is ordinary text.
    const struct {
        std::vector<std::uint8_t> bytes;
        StringList lines;
    } cases[] = {
        {Bytes({'a', 13, 13, 0}), {"a", ""}},
        {Bytes({'a', 13, 0}), {"a"}},
        {Bytes({0}), {}},
        {Bytes({'a', 10, 'b', 0}), {"a\nb"}},
    };
    for (const auto& c : cases) {
        MemoryStream stream(c.bytes);
        StringList lines{"stale"};
        ReadLinesZ(stream, lines);
        EXPECT_EQ(lines, c.lines);
    }
    MemoryStream zText(Bytes({'h', 'i', 0, 'x'}));
    std::string text;
    ReadTextZ(zText, text);
    EXPECT_EQ(text, "hi");
}

TEST(StreamPrimitives, VersionChoosesTheForm)
{
    const auto bytes = Bytes({2, 0, 'o', 'k', 0});
    std::string text;
    MemoryStream current(bytes);
    ReadVersionedString(current, text, 23);
    EXPECT_EQ(text, "ok");
    MemoryStream older(bytes);
    ReadVersionedString(older, text, 22);
    EXPECT_EQ(text, "\x02");

    TfrGlobals engine;
    engine.LoadedFormatVersion = 22;
    MemoryStream lines(Bytes({'x', 13, 0}));
    StringList read;
    ReadVersionedLines(lines, read, engine.LoadedFormatVersion);
    EXPECT_EQ(read, (StringList{"x"}));
}

TEST(StreamPrimitives, ShortAndOversizedDataAreErrors)
{
    const std::vector<std::uint8_t> truncatedTexts[] = {
        Bytes({3, 0, 'a', 'b'}),      // bytes missing
        Bytes({3, 0, 'a', 'b', 'c'}), // terminator missing
        Bytes({5}),                   // length cut
    };
    for (const auto& bytes : truncatedTexts) {
        MemoryStream stream(bytes);
        std::string text;
        EXPECT_THROW(ReadText(stream, text), StreamError);
    }
    const std::vector<std::uint8_t> truncatedLists[] = {
        Bytes({2, 0, 1, 0, 'a', 13}), // second line missing
        Bytes({2, 0, 1, 0, 'a'}),     // separator missing
        Bytes({0, 0}),                // empty list without its zero byte
        Bytes({1, 0, 9, 0, 'a'}),     // line shorter than its length
    };
    for (const auto& bytes : truncatedLists) {
        MemoryStream stream(bytes);
        StringList lines;
        EXPECT_THROW(ReadLines(stream, lines), StreamError);
    }
    MemoryStream unterminated(Bytes({'a', 'b'}));
    std::string s;
    EXPECT_THROW(ReadTextZ(unterminated, s), StreamError);
    MemoryStream unterminatedList(Bytes({'a', 13}));
    StringList l;
    EXPECT_THROW(ReadLinesZ(unterminatedList, l), StreamError);

    MemoryStream out;
    // The length word holds at most 65535. In the list only the second line is too long, yet
    // nothing is written, so lengths have to be checked before the first byte goes out.
    EXPECT_THROW(WriteText(out, std::string(65536, 'x')), StreamError);
    EXPECT_THROW(WriteLines(out, StringList{"a", std::string(70000, 'x')}), StreamError);
    EXPECT_EQ(out.Size(), 0) << "a refused text writes nothing";
    WriteText(out, std::string(65535, 'x'));
    EXPECT_EQ(out.Size(), 65535 + 3);
}

TEST(StreamPrimitives, StyleWordExchangesBoldAndItalic)
{
    using namespace font_style;
    EXPECT_EQ(StyleWordToFontStyles(3), kBold | kItalic);
    EXPECT_EQ(StyleWordToFontStyles(1), kItalic);
    EXPECT_EQ(StyleWordToFontStyles(2), kBold);
    EXPECT_EQ(StyleWordToFontStyles(12), kUnderline | kStrikeOut);
    EXPECT_EQ(FontStylesToStyleWord(kBold), 2);
    // Sixteen values cover every combination of the four style bits, so the two conversions must
    // undo each other.
    for (std::uint16_t word = 0; word < 16; ++word)
        EXPECT_EQ(FontStylesToStyleWord(StyleWordToFontStyles(word)), word);
}
