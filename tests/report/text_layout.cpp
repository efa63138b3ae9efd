// Text layout of the text object on the fixed-width backend (every character 10 pixels wide, the
// em height as requested): wrapping, line breaks, hyphenation, rotated wrapping, the wrapped height
// and the AutoWidth measure.
#include "platform/codepage.h"
#include "platform/recording_canvas.h"
#include "report/engine.h"
#include "report/memo.h"

#include <gtest/gtest.h>

namespace {

constexpr char kMark = ParagraphMark;

std::string Cyrillic(const char* utf8)
{
    return ToProgramText(QString::fromUtf8(utf8));
}

class TextLayout : public ::testing::Test {
protected:
    TextLayout() { engine.RenderMode = rmPrint; }

    // Draws a text object of the given width (height 100 unless given) at zoom 1 and returns its
    // wrapped lines.
    StringList Wrap(StringList lines, std::int32_t width, std::uint16_t flags, std::int32_t alignment = frtaLeft,
                    std::int32_t height = 100)
    {
        memo.SetBounds(0, 0, width, height);
        memo.Flags = flags;
        memo.Alignment = alignment;
        memo.Memo = std::move(lines);
        memo.Draw(canvas);
        return memo.ExpandedMemo;
    }

    TfrGlobals engine;
    FixedWidthTextMetrics metrics{10, 10, 3};
    ScopedTextMetrics scoped{metrics};
    RecordingCanvas canvas{96};
    TfrMemoView memo;
};

} // namespace

TEST(Hyphenation, RussianSyllablePoints)
{
    struct Row {
        const char* word;
        std::vector<int> points;
    };
    const Row rows[] = {
        {"КОЛОКОЛА", {2, 4, 6}}, // КО-ЛО-КО-ЛА
        {"колокола", {2, 4, 6}}, // upper-cased first
        {"КОТ", {}},             // fewer than four letters
        {"ОЛОКОЛА", {3, 5}},
        {"СОЛНЦЕ", {4}},          // between two consonants before a vowel
        {"ОБЪЕМ", {3}},          // after the hard sign
        {"HELLOWORLD", {}},      // Latin text is never hyphenated
    };
    for (const Row& row : rows)
        EXPECT_EQ(HyphenPoints(Cyrillic(row.word)), row.points) << row.word;
}

TEST_F(TextLayout, WrapsParagraphsAsTheStoredLayoutsDid)
{
    using namespace memo_flag;
    struct Row {
        const char* comment;
        StringList lines;
        std::int32_t width; // the line holds width - 4 pixels (gap 2 on each side)
        std::uint16_t flags;
        StringList expected;
    };
    const std::string m(1, kMark);
    const Row rows[] = {
        {"an empty line is a paragraph", {""}, 100, kWordWrap, {m}},
        {"without WordWrap nothing breaks", {"a line far wider than the object"}, 50, 0,
         {"a line far wider than the object" + m}},
        {"breaks at the last space, which is dropped", {"hello world foo"}, 120, kWordWrap,
         {"hello world", "foo" + m}},
        {"a word too wide is cut at the overflowing character", {"abcdefghijkl"}, 60, kWordWrap,
         {"abcde", "fghij", "kl" + m}},
        {"hyphenated at the last syllable that fits",
         {Cyrillic("А КОЛОКОЛА")}, 84, kWordWrap | kWordBreak,
         {Cyrillic("А КОЛО-"), Cyrillic("КОЛА") + m}},
        {"a word whose first syllable never fits is cut and the wrap ends",
         {Cyrillic("КОЛОКОЛА")}, 29, kWordWrap | kWordBreak,
         {Cyrillic("КО"), Cyrillic("ЛО"), Cyrillic("КО"), Cyrillic("ЛА") + m}},
        {"consecutive line breaks count as one", {"a\r\n\r\nb"}, 100, kWordWrap, {"a" + m, "b" + m}},
        {"a final line break adds no line", {"text\r\n"}, 100, kWordWrap, {"text" + m}},
        {"lines that carry marks are kept as they are", {"abc def ghi jkl" + m, "x"}, 50, kWordWrap,
         {"abc def ghi jkl" + m, "x"}},
        {"a last line holding the mark alone is dropped", {"a", "b" + m, m}, 100, kWordWrap, {"a", "b" + m}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Wrap(row.lines, row.width, row.flags), row.expected) << row.comment;
}

TEST_F(TextLayout, RotatedTextWrapsAgainstTheHeight)
{
    // Unwrapped rotated lines get no mark.
    EXPECT_EQ(Wrap({"one line", "two"}, 20, 0, frtaVertical, 40), (StringList{"one line", "two"}));
    // The height 60 less twice the vertical gap of 1 holds 58 pixels.
    EXPECT_EQ(Wrap({"hello world"}, 20, memo_flag::kWordWrap, frtaVertical, 60),
              (StringList{"hello", std::string("world") + kMark}));
    // The wrapped extent across the object: lines × pitch (13 + 2) + twice the horizontal gap of 2.
    EXPECT_EQ(memo.TextHeight, 2 * 15 + 4);
}

TEST_F(TextLayout, WrappedHeightAndPitch)
{
    Wrap({"hello world foo"}, 120, memo_flag::kWordWrap);
    // Arial 10 is 13 pixels at 96 dpi; with the default spacing of 2 the pitch is 15.
    EXPECT_EQ(memo.LinePitch, 15);
    EXPECT_EQ(memo.TextHeight, 2 * 15 + 2);
    memo.LineSpacing = 5;
    memo.Font.Size = 12; // 16 pixels
    Wrap({"a", "b", "c"}, 120, memo_flag::kWordWrap);
    EXPECT_EQ(memo.LinePitch, 21);
    EXPECT_EQ(memo.TextHeight, 3 * 21 + 2);
}

TEST_F(TextLayout, CharacterSpacingWidensEveryCharacter)
{
    memo.CharSpacing = 5; // 15 pixels a character: "abc def" is 105 pixels
    EXPECT_EQ(Wrap({"abc def"}, 109, memo_flag::kWordWrap), (StringList{"abc def" + std::string(1, kMark)}));
    EXPECT_EQ(Wrap({"abc def"}, 100, memo_flag::kWordWrap), (StringList{"abc", "def" + std::string(1, kMark)}));
}

TEST_F(TextLayout, LongExpressionStaysUnbrokenInATemplate)
{
    engine.RenderMode = rmDesign;
    EXPECT_EQ(Wrap({"[a long expression]"}, 60, memo_flag::kWordWrap), (StringList{"[a long expression]"}));
    engine.RenderMode = rmPrint;
    EXPECT_GT(Wrap({"[a long expression]"}, 60, memo_flag::kWordWrap).size(), 1u);
}

TEST_F(TextLayout, AutoWidthMeasuresTheWidestLine)
{
    memo.DrawCanvas = &canvas;
    memo.FrameWidth = 1;
    memo.GapX = 2;
    // The widest line (40 pixels) plus the frame width, both gaps and one.
    EXPECT_EQ(memo.MeasureWidth({std::string("ab") + kMark, "abcd"}), 40 + 6);
    // "&" marks a prefix, as the platform measures drawn text.
    EXPECT_EQ(memo.MeasureWidth({"a&bc"}), 30 + 6);

    // Right-aligned: the right edge stays; drawn again it keeps its place.
    memo.SetBounds(100, 10, 200, 20);
    memo.Flags = memo_flag::kAutoWidth;
    memo.Alignment = frtaRight;
    memo.Memo = {"abcdefg"};
    memo.Draw(canvas);
    EXPECT_EQ(memo.Width, 76);
    EXPECT_EQ(memo.Left, 224);
    memo.Draw(canvas);
    EXPECT_EQ(memo.Width, 76);
    EXPECT_EQ(memo.Left, 224);
    // Not wrapped although the text fills the new width.
    EXPECT_EQ(memo.ExpandedMemo, (StringList{"abcdefg" + std::string(1, kMark)}));

    // Rotated: the height takes the measure; in a template nothing changes.
    TfrMemoView rotated;
    rotated.SetBounds(0, 0, 20, 300);
    rotated.Flags = memo_flag::kAutoWidth;
    rotated.Alignment = frtaVertical;
    rotated.Memo = {"abc"};
    rotated.Draw(canvas);
    EXPECT_EQ(rotated.Height, 36);
    EXPECT_EQ(rotated.Width, 20);
    engine.RenderMode = rmDesign;
    memo.Memo = {"a"};
    memo.Draw(canvas);
    EXPECT_EQ(memo.Width, 76);
}
