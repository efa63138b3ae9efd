// The recording canvas keeps every drawing call in order with its state, and every text output with
// its bytes, decoded text, font and bounds.
#include "platform/recording_canvas.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordingCanvas, KeepsEveryCallInOrderWithItsState)
{
    const FixedWidthTextMetrics fixed(6, 9, 3);
    RecordingCanvas canvas(96, &fixed);
    EXPECT_EQ(canvas.Kind(), CanvasKind::Metafile);
    // A recording has no edge: everything is visible until a clip says otherwise.
    EXPECT_TRUE(canvas.RectVisible(TRect{-5000, -5000, -4000, -4000}));

    canvas.SetBrushColor(clRed);
    canvas.FillRect(TRect{0, 0, 10, 10});
    canvas.SetPen(Pen{clBlue, 2, psDot});
    canvas.MoveTo(1, 2);
    canvas.LineTo(30, 2);
    canvas.IntersectClipRect(TRect{0, 0, 100, 50});
    canvas.Rectangle(TRect{40, 5, 20, 1}); // normalised
    const QPoint triangle[] = {{0, 0}, {5, 0}, {0, 5}};
    canvas.Polygon(triangle);
    QImage image(2, 2, QImage::Format_RGB32);
    canvas.StretchDraw(TRect{0, 0, 4, 4}, image);
    canvas.FillRect(TRect{5, 5, 5, 9}); // empty: not drawn, not kept
    canvas.TextOut(3, 4, "ab");

    const auto& records = canvas.Records();
    ASSERT_EQ(records.size(), 6u);
    using Kind = CanvasRecord::Kind;
    const Kind kinds[] = {Kind::FillRect, Kind::Line, Kind::Rectangle, Kind::Polygon, Kind::Image, Kind::Text};
    for (std::size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i].kind, kinds[i]) << i;
    EXPECT_EQ(records[0].brush.color, clRed);
    EXPECT_EQ(records[0].backgroundMode, bkOpaque);
    EXPECT_FALSE(records[0].clip.has_value());
    EXPECT_EQ(records[1].from, QPoint(1, 2));
    EXPECT_EQ(records[1].to, QPoint(30, 2));
    EXPECT_EQ(records[1].pen, (Pen{clBlue, 2, psDot}));
    EXPECT_EQ(records[2].rect, (TRect{20, 1, 40, 5}));
    EXPECT_EQ(records[2].clip, QRegion(0, 0, 100, 50));
    EXPECT_EQ(records[3].points.size(), 3u);
    EXPECT_EQ(records[4].image.size(), QSize(2, 2));
    EXPECT_EQ(records[5].rect, (TRect{3, 4, 15, 16}));
    EXPECT_FALSE(canvas.RectVisible(TRect{100, 0, 110, 10}));
}

TEST(RecordingCanvas, TextOutputsCarryBytesTextFontAndBounds)
{
    const FixedWidthTextMetrics fixed(6, 9, 3);
    RecordingCanvas canvas(96, &fixed);
    Font font{"Arial", 10, 0, fsBold, clNavy, kRussianCharset};
    canvas.SetFont(font);
    canvas.SetTextCharacterExtra(1);
    canvas.ExtTextOut(10, 20, kEtoClipped | kEtoRtlReading, TRect{0, 0, 22, 100}, "\xC4\xE0");
    font.escapement = 900;
    canvas.SetFont(font);
    canvas.SetTextCharacterExtra(0);
    canvas.SetTextJustification(5, 2);
    canvas.TextOut(50, 60, "a b c");
    canvas.SetTextJustification(0, 0);
    const int advances[] = {4, 8};
    canvas.ExtTextOut(0, 0, 0, std::nullopt, "xyz", advances);

    const auto runs = canvas.TextRuns();
    ASSERT_EQ(runs.size(), 3u);
    const TextRun& russian = *runs[0];
    EXPECT_EQ(russian.bytes, "\xC4\xE0");
    EXPECT_EQ(russian.text, QString::fromUtf8("Да"));
    EXPECT_EQ(russian.font.height, -13); // 10 points at 96 dpi
    EXPECT_EQ(russian.font.style, fsBold);
    EXPECT_EQ(russian.font.charset, kRussianCharset);
    EXPECT_EQ(russian.family, QStringLiteral("Liberation Mono"));
    EXPECT_EQ(russian.positions, (std::vector<int>{0, 7}));
    EXPECT_EQ(russian.width, 14);
    EXPECT_EQ(russian.options, kEtoClipped | kEtoRtlReading);
    EXPECT_EQ(russian.bounds, (TRect{10, 20, 22, 32})); // the cell (10, 20)-(24, 32), cut at 22

    // Rotated a quarter turn: the cell runs upward from the reference point; the justification
    // gives the first break 3 pixels and the second 2.
    const TextRun& rotated = *runs[1];
    EXPECT_EQ(rotated.positions, (std::vector<int>{0, 6, 15, 21, 29}));
    EXPECT_EQ(rotated.width, 35);
    EXPECT_EQ(rotated.bounds, (TRect{50, 60 - 35, 50 + 12, 60}));
    EXPECT_FALSE(rotated.rect.has_value());

    // Explicit advances replace the font's; missing ones keep it.
    EXPECT_EQ(runs[2]->positions, (std::vector<int>{0, 4, 12}));
    EXPECT_EQ(runs[2]->width, 18);
}

TEST(RecordingCanvas, SaveAndRestoreBringBackTheWholeState)
{
    RecordingCanvas canvas;
    canvas.SetPen(Pen{clRed, 3, psDash});
    canvas.SetFont(Font{"Courier New", 12});
    canvas.Save();
    canvas.SetPen(Pen{});
    canvas.SetBrushStyle(bsClear);
    canvas.SetFont(Font{"Arial", 8});
    canvas.IntersectClipRect(TRect{0, 0, 5, 5});
    canvas.MoveTo(7, 8);
    canvas.Restore();
    EXPECT_EQ(canvas.GetPen(), (Pen{clRed, 3, psDash}));
    EXPECT_EQ(canvas.GetBrush().style, bsSolid);
    EXPECT_EQ(canvas.GetBackgroundMode(), bkOpaque);
    EXPECT_EQ(canvas.GetFont().name, "Courier New");
    EXPECT_EQ(canvas.GetTextMetrics().emHeight, 16);
    EXPECT_FALSE(canvas.HasClipRegion());
    EXPECT_EQ(canvas.PenPos(), QPoint(0, 0));
    canvas.Restore(); // nothing saved: no change
    EXPECT_EQ(canvas.GetPen().width, 3);
}

} // namespace
