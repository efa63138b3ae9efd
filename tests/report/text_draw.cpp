// Where the text object puts its lines, on a recording canvas with the fixed-width backend (every
// character 10 pixels wide, Arial 10 is 13 pixels high, the pitch 15): alignment, vertical placement,
// justification, rotation, clipping to the bottom, ruling, export mode and zoom.
#include "platform/recording_canvas.h"
#include "report/engine.h"
#include "report/memo.h"

#include <gtest/gtest.h>

namespace {

const std::string kMark(1, ParagraphMark);

class TextDrawing : public ::testing::Test {
protected:
    TextDrawing()
    {
        engine.RenderMode = rmPrint;
        memo.SetBounds(0, 0, 100, 100);
        memo.Flags = 0;
    }

    std::vector<const TextRun*> Draw(StringList lines, std::int32_t alignment)
    {
        canvas.Clear();
        memo.Alignment = alignment;
        memo.Memo = std::move(lines);
        memo.Draw(canvas);
        return canvas.TextRuns();
    }

    std::vector<QPoint> Origins(StringList lines, std::int32_t alignment)
    {
        std::vector<QPoint> origins;
        for (const TextRun* run : Draw(std::move(lines), alignment))
            origins.push_back(run->origin);
        return origins;
    }

    int Lines() const
    {
        int count = 0;
        for (const CanvasRecord& record : canvas.Records())
            count += record.kind == CanvasRecord::Kind::Line;
        return count;
    }

    TfrGlobals engine;
    FixedWidthTextMetrics metrics{10, 10, 3};
    ScopedTextMetrics scoped{metrics};
    RecordingCanvas canvas{96};
    TfrMemoView memo;
};

} // namespace

TEST_F(TextDrawing, HorizontalAndVerticalPlacement)
{
    // The object is 100 × 100 at the origin with no frame edges: DrawRect is 101 × 101, gap-x 2,
    // gap-y 1. Three lines of pitch 15 make a block 47 high.
    struct Row {
        const char* comment;
        std::int32_t alignment;
        std::vector<QPoint> origins;
    };
    const Row rows[] = {
        {"left, top", frtaLeft, {{2, 1}, {2, 16}, {2, 31}}},
        {"right: 101 - 1 - 2 - width", frtaRight, {{68, 1}, {78, 16}, {88, 31}}},
        {"centre: (101 - 4 - width) div 2 + 2", frtaCenter, {{35, 1}, {40, 16}, {45, 31}}},
        {"middle: (101 - 47) div 2, then the gap", frtaMiddle, {{2, 28}, {2, 43}, {2, 58}}},
        {"bottom: 101 - 47 - 1, then the gap", frtaDown, {{2, 54}, {2, 69}, {2, 84}}},
        {"both bits: the block stays", frtaMiddle | frtaDown, {{2, 1}, {2, 16}, {2, 31}}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Origins({"abc", "ab", "a"}, row.alignment), row.origins) << row.comment;
    // Centred text taller than its box overflows at both ends: the offset goes negative.
    memo.Height = 20;
    EXPECT_EQ(Origins({"abc", "ab", "a"}, frtaMiddle).front(), QPoint(2, (21 - 47) / 2 + 1));
}

TEST_F(TextDrawing, JustifiedLinesFillTheWidthExceptParagraphEnds)
{
    const auto runs = Draw({"aa bb", "cc dd" + kMark, "ee", "nospaces", "ff gg" + kMark}, 3);
    ASSERT_EQ(runs.size(), 5u);
    // 101 - 4 = 97 pixels between the gaps.
    EXPECT_EQ(runs[0]->width, 97);
    EXPECT_EQ(runs[0]->positions.back(), 97 - 10);
    EXPECT_EQ(runs[1]->width, 50); // the paragraph's last line stays left-aligned
    EXPECT_EQ(runs[2]->width, 20);
    EXPECT_EQ(runs[3]->width, 80); // no spaces: nothing to stretch
    EXPECT_EQ(runs[4]->width, 50);
    for (const TextRun* run : runs)
        EXPECT_EQ(run->origin.x(), 2);
    // Marks are never drawn.
    EXPECT_EQ(runs[1]->bytes, "cc dd");
}

TEST_F(TextDrawing, RotatedLinesRunUpwardAcrossTheObject)
{
    memo.SetBounds(0, 0, 60, 100);
    struct Row {
        const char* comment;
        std::int32_t alignment;
        std::vector<QPoint> origins;
    };
    // Lines stand side by side from x = gap-x 2, 15 apart; "abc" is 30 long, "a" 10.
    const Row rows[] = {
        {"start at the bottom", frtaVertical, {{2, 100}, {17, 100}}},
        {"end at the top", frtaVertical | frtaRight, {{2, 31}, {17, 11}}},
        {"centred along the height", frtaVertical | frtaCenter, {{2, 65}, {17, 55}}},
        {"block at the right edge: 61 - 34, then the gap", frtaVertical | frtaDown, {{29, 100}, {44, 100}}},
        {"block centred: (61 - 34) div 2", frtaVertical | frtaMiddle, {{15, 100}, {30, 100}}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Origins({"abc", "a"}, row.alignment), row.origins) << row.comment;
    const auto runs = Draw({"abc"}, frtaVertical);
    EXPECT_EQ(runs.front()->font.escapement, 900);

    // Justified: the paragraph's first line fills the height, its last starts at the bottom.
    const auto justified = Draw({"aa bb", "cc dd" + kMark}, frtaVertical | 3);
    ASSERT_EQ(justified.size(), 2u);
    EXPECT_EQ(justified[0]->width, 101 - 2);
    EXPECT_EQ(justified[0]->origin.y(), 100);
    EXPECT_EQ(justified[1]->width, 50);
    EXPECT_EQ(justified[1]->origin.y(), 100);
}

TEST_F(TextDrawing, LinesAreClippedInsideTheFrame)
{
    memo.FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
    memo.FrameWidth = 3;
    const auto runs = Draw({"far too long for the object"}, frtaLeft);
    ASSERT_EQ(runs.size(), 1u);
    // DrawRect runs from 1 (Left + Round(1)) to 99 (101 - Round(1.5)): the clip is (2, 1)-(97, 98).
    ASSERT_TRUE(runs[0]->rect.has_value());
    EXPECT_EQ(*runs[0]->rect, (TRect{2, 1, 97, 98}));
    EXPECT_EQ(runs[0]->bounds.Right, 97);
    // The gaps grew by the frame: 2 + Round(1.5) across, 1 + 2 div 2 down.
    EXPECT_EQ(runs[0]->origin, QPoint(4, 2));
    EXPECT_NE(runs[0]->options & kEtoClipped, 0u);
}

TEST_F(TextDrawing, ClipToBottomCountsTheLinesThatFit)
{
    memo.SetBounds(0, 0, 100, 40); // lines at 1 and 16 end by 31; the third would end at 46
    memo.Memo = {"1", "2", "3", "4", "5"};
    memo.ExpandedMemo = memo.Memo;
    memo.PrepareDraw(canvas);
    memo.ApplyScale();
    memo.ClipToBottom = true;
    memo.PaintLines();
    memo.RestoreGeometry();
    EXPECT_EQ(memo.LinesDone, 2);
    EXPECT_EQ(canvas.TextRuns().size(), 2u);
}

TEST_F(TextDrawing, RulingFollowsThePitchOverTheWholeHeight)
{
    memo.Flags = memo_flag::kUnderlines;
    Draw({"a"}, frtaLeft);
    EXPECT_EQ(Lines(), 100 / 15);
    const CanvasRecord& first = canvas.Records().front();
    // y + gap-y + font height + Round(2): 1 + 13 + 2.
    EXPECT_EQ(first.from, QPoint(0, 16));
    EXPECT_EQ(first.to, QPoint(99, 16));

    // A spacing that leaves no pitch draws no rules and does not divide by zero.
    memo.LineSpacing = -13;
    Draw({"a", "b"}, frtaLeft);
    EXPECT_EQ(Lines(), 0);
    EXPECT_EQ(canvas.TextRuns().size(), 2u);
}

TEST_F(TextDrawing, ExportModeSendsLinesWithTheirEdgesAndPaintsNothing)
{
    memo.FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
    memo.FillColor = clRed;
    memo.ExportMode = true;
    std::vector<std::uint16_t> edges;
    std::vector<std::string> texts;
    memo.ExportTextLine = [&](const TfrExportedTextLine& line) {
        edges.push_back(line.FrameTyp);
        texts.push_back(line.Text);
    };
    Draw({"a", "b", "c" + kMark}, frtaLeft);
    EXPECT_TRUE(canvas.Records().empty());
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(edges, (std::vector<std::uint16_t>{frftRight | frftLeft | frftTop, frftRight | frftLeft,
                                                 frftRight | frftBottom | frftLeft}));
    edges.clear();
    Draw({"only"}, frtaLeft);
    EXPECT_EQ(edges, (std::vector<std::uint16_t>{frftLeft | frftTop | frftRight | frftBottom}));
}

TEST_F(TextDrawing, ZoomScalesFontAndPlacementButNotTheBreaks)
{
    memo.SetBounds(10, 20, 120, 100);
    memo.Flags = memo_flag::kWordWrap | memo_flag::kRTLReading;
    memo.ZoomX = 2;
    memo.ZoomY = 2;
    memo.ShiftX = 5;
    memo.ShiftY = 7;
    const auto runs = Draw({"hello world foo"}, frtaLeft);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0]->bytes, "hello world");
    // Left 10 × 2 + 5 plus gap-x 2 × 2 + Round(1) = 5; Top 20 × 2 + 7 plus gap-y 1 × 2 + 0.
    EXPECT_EQ(runs[0]->origin, QPoint(30, 49));
    // Font 26 pixels (13.33 × 2 cut), pitch 26 + 2 × 2.
    EXPECT_EQ(runs[0]->font.height, -26);
    EXPECT_EQ(runs[1]->origin.y(), 49 + 30);
    for (const TextRun* run : runs)
        EXPECT_NE(run->options & kEtoRtlReading, 0u);

    // On a printer the font keeps its point size.
    memo.ToPrinter = true;
    Draw({"a"}, frtaLeft);
    EXPECT_EQ(canvas.GetFont().height, 0);
    EXPECT_EQ(canvas.GetFont().size, 10);
}
