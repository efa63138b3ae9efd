// The canvas's pixels: rectangles and lines without their end, pen widths and dashes as the stored
// frames expect them, the two frame techniques of report objects, clipping, images, and text at its
// reference point.
#include "platform/canvas.h"
#include "platform/rounding.h"

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <limits>

namespace {

constexpr TColor kPaper = clWhite;

// A small white image with a canvas on it; rows of it read back as text, one character a pixel.
class CanvasPixels : public ::testing::Test {
protected:
    explicit CanvasPixels(int width = 64, int height = 48) : image_(width, height, QImage::Format_RGB32)
    {
        image_.fill(Qt::white);
        painter_ = std::make_unique<QPainter>(&image_);
        canvas_ = std::make_unique<PainterCanvas>(*painter_);
    }

    TColor At(int x, int y) const { return FromQColor(image_.pixelColor(x, y)); }

    // Row y from x0 to x1 (exclusive): '.' paper, '#' black, 'r' red, 'b' blue, '?' anything else.
    std::string Row(int y, int x0, int x1) const
    {
        std::string row;
        for (int x = x0; x < x1; ++x)
            row += Symbol(At(x, y));
        return row;
    }
    std::string Column(int x, int y0, int y1) const
    {
        std::string column;
        for (int y = y0; y < y1; ++y)
            column += Symbol(At(x, y));
        return column;
    }

    static char Symbol(TColor color)
    {
        switch (color) {
        case kPaper: return '.';
        case clBlack: return '#';
        case clRed: return 'r';
        case clBlue: return 'b';
        default: return '?';
        }
    }

    void UsePen(TColor color, int width, int style = psSolid) { canvas_->SetPen(Pen{color, width, style}); }
    void Line(int x1, int y1, int x2, int y2)
    {
        canvas_->MoveTo(x1, y1);
        canvas_->LineTo(x2, y2);
    }

    QImage image_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<PainterCanvas> canvas_;
};

TEST_F(CanvasPixels, RectanglesLeaveOutTheirRightAndBottomEdge)
{
    canvas_->SetBrushColor(clRed);
    canvas_->FillRect(TRect{2, 1, 6, 3});
    EXPECT_EQ(Row(1, 0, 8), "..rrrr..");
    EXPECT_EQ(Column(2, 0, 4), ".rr.");

    // Outline in the pen, inside in the brush, both within (left, top)-(right, bottom).
    UsePen(clBlack, 1);
    canvas_->Rectangle(TRect{2, 10, 8, 14});
    EXPECT_EQ(Row(10, 0, 10), "..######..");
    EXPECT_EQ(Row(11, 0, 10), "..#rrrr#..");
    EXPECT_EQ(Row(13, 0, 10), "..######..");
    EXPECT_EQ(Row(14, 0, 10), "..........");

    // Without a pen the inside is one pixel smaller on the right and bottom.
    UsePen(clBlack, 1, psClear);
    canvas_->Rectangle(TRect{2, 20, 8, 24});
    EXPECT_EQ(Row(20, 0, 10), "..rrrrr...");
    EXPECT_EQ(Column(2, 19, 25), ".rrr..");

    // FrameRect is a one-pixel border in the brush.
    canvas_->SetBrushColor(clBlue);
    canvas_->FrameRect(TRect{2, 30, 7, 34});
    EXPECT_EQ(Row(30, 0, 8), "..bbbbb.");
    EXPECT_EQ(Row(31, 0, 8), "..b...b.");
    EXPECT_EQ(Row(33, 0, 8), "..bbbbb.");

    // A wide psInsideFrame pen stays inside the rectangle.
    canvas_->SetBrushStyle(bsClear);
    UsePen(clBlack, 2, psInsideFrame);
    canvas_->Rectangle(TRect{20, 2, 27, 8});
    EXPECT_EQ(Row(1, 18, 29), "...........");
    EXPECT_EQ(Row(2, 18, 29), "..#######..");
    EXPECT_EQ(Row(4, 18, 29), "..##...##..");
    EXPECT_EQ(Row(7, 18, 29), "..#######..");
}

TEST_F(CanvasPixels, LinesLeaveOutTheirEndPoint)
{
    UsePen(clBlack, 1);
    Line(2, 1, 7, 1);
    EXPECT_EQ(Row(1, 0, 9), "..#####..");
    Line(7, 3, 2, 3); // drawn backwards: the start is painted, the end left out
    EXPECT_EQ(Row(3, 0, 9), "...#####.");
    Line(4, 5, 4, 9);
    EXPECT_EQ(Column(4, 4, 10), ".####.");
    Line(10, 10, 13, 13);
    EXPECT_EQ(At(10, 10), clBlack);
    EXPECT_EQ(At(12, 12), clBlack);
    EXPECT_EQ(At(13, 13), kPaper);
    Line(20, 20, 20, 20);
    EXPECT_EQ(At(20, 20), kPaper);
    EXPECT_EQ(canvas_->PenPos(), QPoint(20, 20));

    // Lines far longer than the image (coordinates of a damaged file) paint only what shows, at once;
    // a dashed one keeps its pattern where it enters.
    const int far = std::numeric_limits<int>::max();
    UsePen(clBlack, 1, psDot);
    canvas_->SetBrushColor(clRed);
    Line(-far, 30, far, 30);
    Line(-1200000000, -1200000001, 1200000000, 1200000000);
    Line(-far, 40, 60, 40);
    // Column 0 is step 2147483647 of the first line: phase 1 of the 3-on, 3-off dots.
    EXPECT_EQ(Row(30, 0, 12), "##rrr###rrr#");
    EXPECT_EQ(Row(40, 0, 60).find('.'), std::string::npos);
    EXPECT_EQ(At(60, 40), kPaper); // the end point
    const std::string diagonal = Row(20, 14, 27); // the long diagonal crosses row 20 once, near column 20
    EXPECT_EQ(std::count_if(diagonal.begin(), diagonal.end(), [](char c) { return c != '.'; }), 1) << diagonal;
    UsePen(clBlack, 3);
    Line(-far, 45, far, 45);
    EXPECT_EQ(Row(44, 0, 64), std::string(64, '#'));
    canvas_->Rectangle(TRect{-far, -far, far, far});
    const QPoint huge[] = {{-far, -far}, {far, -far}, {far, far}};
    canvas_->Polygon(huge);
    canvas_->TextOut(far - 5, far - 5, "overflow");
}

TEST_F(CanvasPixels, WidePensAreCentredWithTheOddPixelAboveAndRoundEnds)
{
    // One row per width: the rows a horizontal line at y = 20 covers, and its columns at that row.
    const struct {
        int width;
        int firstRow;
        int lastRow;
        std::string row; // columns 8..22 of row 20 for a line from 10 to 20
    } cases[] = {
        {0, 20, 20, "..##########..."},
        {1, 20, 20, "..##########..."},
        {2, 19, 20, ".############.."},
        {3, 19, 21, ".#############."},
        {4, 18, 21, "##############."},
    };
    for (const auto& c : cases) {
        image_.fill(Qt::white);
        UsePen(clBlack, c.width, psDash); // wider than 1 draws solid whatever the style
        Line(10, 20, 20, 20);
        EXPECT_EQ(Row(20, 8, 23), c.row) << c.width;
        for (int y = 15; y < 26; ++y)
            EXPECT_EQ(At(15, y) == clBlack, y >= c.firstRow && y <= c.lastRow) << c.width << " row " << y;
    }
}

TEST_F(CanvasPixels, AnExclusiveOrPenDrawnTwiceLeavesNoTrace)
{
    canvas_->SetBrushColor(clRed);
    canvas_->FillRect(TRect{0, 0, 4, 2});
    canvas_->SetPen(Pen{clWhite, 1, psSolid, pmXor});
    Line(0, 1, 8, 1);
    // White exclusive-or red is cyan, exclusive-or white is black.
    EXPECT_EQ(At(0, 1), clAqua);
    EXPECT_EQ(At(6, 1), clBlack);
    Line(0, 1, 8, 1);
    EXPECT_EQ(Row(1, 0, 9), "rrrr.....");
}

TEST_F(CanvasPixels, DashPatternsOfOnePixelPensAndTheirGaps)
{
    const struct {
        int style;
        std::string first30;
    } cases[] = {
        {psSolid, "##############################"},
        {psDash, "##################------######"},
        {psDot, "###---###---###---###---###---"},
        {psDashDot, "#########------###------######"},
        {psDashDotDot, "#########---###---###---######"},
        {psClear, "------------------------------"},
    };
    for (const auto& c : cases) {
        image_.fill(Qt::white);
        UsePen(clBlack, 1, c.style);
        // Opaque background: the gaps take the background colour, set with the brush.
        canvas_->SetBrushColor(clRed);
        Line(0, 2, 40, 2);
        // Transparent background: the gaps keep what was there.
        canvas_->SetBackgroundMode(bkTransparent);
        Line(0, 4, 40, 4);
        std::string opaque = c.first30;
        std::string transparent = c.first30;
        for (char& ch : opaque)
            ch = ch == '-' ? (c.style == psClear ? '.' : 'r') : ch;
        for (char& ch : transparent)
            ch = ch == '-' ? '.' : ch;
        EXPECT_EQ(Row(2, 0, 30), opaque) << c.style;
        EXPECT_EQ(Row(4, 0, 30), transparent) << c.style;
    }
    // Vertical lines dash the same way.
    image_.fill(Qt::white);
    UsePen(clBlack, 1, psDot);
    canvas_->SetBrushColor(clRed);
    Line(5, 0, 5, 12);
    EXPECT_EQ(Column(5, 0, 13), "###rrr###rrr.");
}

// Frame edges as report objects draw them: at a zoom the pen width is the rounded scaled frame
// width, dashed frames are several one-pixel lines, double frames three lines D pixels apart.
TEST_F(CanvasPixels, FrameEdgesAtZoomOneAndOneAndAHalf)
{
    for (const double zoom : {1.0, 1.5}) {
        image_.fill(Qt::white);
        const int width = RoundHalfEven32(1 * zoom);
        // Two objects side by side, Left 0 and 10, Width 10, shifted by 2: edges at the scaled lefts.
        const int rightOfFirst = 2 + RoundHalfEven32(10 * zoom);
        canvas_->SetBrushColor(clRed);
        canvas_->FillRect(TRect{2, 4, rightOfFirst, 10});
        UsePen(clBlack, width);
        Line(rightOfFirst, 4, rightOfFirst, 10); // first object's right edge
        Line(rightOfFirst, 4, rightOfFirst, 10); // second object's left edge, the same column
        if (zoom == 1.0) {
            EXPECT_EQ(Row(6, 9, 15), "rrr#..");
        } else {
            // Width 2 covers the edge's column and the one to its left: the fill's last column.
            EXPECT_EQ(rightOfFirst, 17);
            EXPECT_EQ(Row(6, 12, 20), "rrrr##..");
        }
    }
}

TEST_F(CanvasPixels, DashedAndDoubleEdgesAsObjectsDrawThem)
{
    // A three-pixel dashed frame comes out as three thin dashed lines side by side (-1, 0, +1), and
    // the gaps between dashes show the brush colour, i.e. the object's fill.
    canvas_->SetBrushColor(clRed);
    UsePen(clBlack, 1, psDash);
    for (int i = 0; i < 3; ++i)
        Line(0, 10 - 3 / 2 + i, 30, 10 - 3 / 2 + i);
    for (int y : {9, 10, 11})
        EXPECT_EQ(Row(y, 16, 26), "##rrrrrr##") << y;
    EXPECT_EQ(Row(8, 16, 26), "..........");

    // psDouble with frame width 2: strokes of width 2 at Y - 2, Y and Y + 2, the middle one in the
    // fill colour.
    const int d = 2;
    const int y = 30;
    const TColor colours[] = {clBlack, clRed, clBlack};
    for (int i = 0; i < 3; ++i) {
        UsePen(colours[i], d);
        Line(5, y - d + i * d, 25, y - d + i * d);
    }
    EXPECT_EQ(Column(15, 26, 34), ".##rr##.");
}

TEST_F(CanvasPixels, ClipRegionsIntersectExcludeAndRestore)
{
    canvas_->Save();
    canvas_->IntersectClipRect(TRect{4, 0, 12, 48});
    canvas_->IntersectClipRect(TRect{0, 2, 64, 6});
    EXPECT_TRUE(canvas_->RectVisible(TRect{10, 5, 20, 9}));
    EXPECT_FALSE(canvas_->RectVisible(TRect{12, 2, 20, 6}));
    canvas_->SetBrushColor(clRed);
    canvas_->FillRect(TRect{0, 0, 64, 48});
    EXPECT_EQ(Row(3, 0, 14), "....rrrrrrrr..");
    EXPECT_EQ(Column(5, 0, 8), "..rrrr..");
    canvas_->Restore();
    EXPECT_FALSE(canvas_->HasClipRegion());

    canvas_->ExcludeClipRect(TRect{2, 10, 5, 20});
    canvas_->SetBrushColor(clBlue);
    canvas_->FillRect(TRect{0, 12, 8, 13});
    EXPECT_EQ(Row(12, 0, 9), "bb...bbb.");
    canvas_->ResetClipRegion();
    // Outside the image nothing is visible.
    EXPECT_FALSE(canvas_->RectVisible(TRect{64, 0, 80, 10}));
    EXPECT_FALSE(canvas_->RectVisible(TRect{5, 5, 5, 10}));
}

TEST_F(CanvasPixels, PolygonsBrushesAndImages)
{
    // The polygon a barcode bar is drawn as (right edge at x + d - 1, same pen and brush colour) must
    // cover exactly d columns and h + 1 rows, or neighbouring bars would merge or leave gaps.
    UsePen(clBlack, 1);
    canvas_->SetBrushColor(clBlack);
    const QPoint bar[] = {{4, 2}, {4, 8}, {6, 8}, {6, 2}};
    canvas_->Polygon(bar);
    EXPECT_EQ(Row(5, 2, 9), "..###..");
    EXPECT_EQ(Column(5, 0, 10), "..#######.");

    // A pattern brush tiles its image from the surface's origin.
    QImage checker(2, 2, QImage::Format_RGB32);
    checker.setPixelColor(0, 0, Qt::white);
    checker.setPixelColor(1, 1, Qt::white);
    checker.setPixelColor(1, 0, Qt::red);
    checker.setPixelColor(0, 1, Qt::red);
    canvas_->SetBrush(Brush{clWhite, bsSolid, checker});
    canvas_->FillRect(TRect{11, 20, 16, 22});
    EXPECT_EQ(Row(20, 10, 17), ".r.r.r.");
    EXPECT_EQ(Row(21, 10, 17), "..r.r..");

    // StretchDraw takes the nearest source pixel.
    canvas_->StretchDraw(TRect{30, 30, 34, 34}, checker);
    EXPECT_EQ(Row(30, 30, 34), "..rr");
    EXPECT_EQ(Row(33, 30, 34), "rr..");
    canvas_->Draw(40, 30, checker);
    EXPECT_EQ(Row(30, 40, 42), ".r");

    // clNone paints nothing, system colours paint their fixed values.
    UsePen(clNone, 1);
    Line(0, 40, 20, 40);
    EXPECT_EQ(Row(40, 0, 20), std::string(20, '.'));
    canvas_->SetBrush(Brush{clBtnFace});
    canvas_->FillRect(TRect{0, 42, 2, 43});
    EXPECT_EQ(At(0, 42), 0xF0F0F0);
}

TEST_F(CanvasPixels, EllipsesChordsAndPiesStayInTheirBox)
{
    // An 13 × 9 box: the outline on its first and last columns and rows, the inside in the brush,
    // the same both ways from the middle.
    UsePen(clBlack, 1);
    canvas_->SetBrushColor(clRed);
    canvas_->Ellipse(TRect{2, 2, 15, 11});
    const char* const ellipse[] = {
        "......#####......", "....##rrrrr##....", "..##rrrrrrrrr##..", "..#rrrrrrrrrrr#..", "..#rrrrrrrrrrr#..",
        "..#rrrrrrrrrrr#..", "..#rrrrrrrrrrr#..", "...##rrrrrrr##...", ".....#######.....",
    };
    for (int y = 0; y < 9; ++y)
        EXPECT_EQ(Row(2 + y, 0, 17), ellipse[y]) << "row " << 2 + y;
    EXPECT_EQ(Row(1, 0, 17), std::string(17, '.'));
    EXPECT_EQ(Row(11, 0, 17), std::string(17, '.'));

    // From the ray to the east to the one to the north: a quarter counter-clockwise, three
    // quarters clockwise; a chord from east to west is the upper half.
    canvas_->Pie(TRect{20, 2, 33, 15}, QPoint(33, 8), QPoint(26, 2));
    EXPECT_EQ(Row(6, 20, 33), "......#rrrrr#");
    EXPECT_EQ(Row(10, 20, 33), ".............");
    canvas_->SetArcsClockwise(true);
    canvas_->Pie(TRect{40, 2, 53, 15}, QPoint(53, 8), QPoint(46, 2));
    EXPECT_EQ(Row(6, 40, 53), "#rrrrr#......");
    EXPECT_EQ(Row(10, 40, 53), "#rrrrrrrrrrr#");
    canvas_->SetArcsClockwise(false);
    canvas_->Chord(TRect{24, 20, 36, 32}, QPoint(36, 26), QPoint(24, 26));
    EXPECT_EQ(Row(24, 24, 36), "#rrrrrrrrrr#");
    EXPECT_EQ(Row(26, 24, 36), "############");
    EXPECT_EQ(Row(27, 24, 36), "............");

    // A round rectangle keeps its straight edges between corners of the corner ellipse's size.
    canvas_->RoundRect(TRect{2, 20, 20, 30}, 8, 6);
    EXPECT_EQ(Row(20, 0, 22), "....##############....");
    EXPECT_EQ(Row(25, 0, 22), "..#rrrrrrrrrrrrrrrr#..");
    EXPECT_EQ(Row(29, 0, 22), "....##############....");
}

TEST_F(CanvasPixels, PolygonSetsMakeHolesByTheFillMode)
{
    // The inner square runs the same way round as the outer one: a hole by the alternate rule,
    // filled by the winding rule; run the other way round it is a hole by both.
    UsePen(clBlack, 1, psClear);
    canvas_->SetBrushColor(clRed);
    const std::vector<QPoint> outer = {{2, 2}, {20, 2}, {20, 20}, {2, 20}};
    const std::vector<QPoint> inner = {{8, 8}, {14, 8}, {14, 14}, {8, 14}};
    const std::vector<QPoint> reversed(inner.rbegin(), inner.rend());
    const struct {
        FillMode mode;
        std::vector<QPoint> inner;
        char middle;
    } cases[] = {
        {fmAlternate, inner, '.'},
        {fmWinding, inner, 'r'},
        {fmAlternate, reversed, '.'},
        {fmWinding, reversed, '.'},
    };
    for (const auto& c : cases) {
        image_.fill(Qt::white);
        canvas_->SetFillMode(c.mode);
        const std::vector<std::vector<QPoint>> squares = {outer, c.inner};
        canvas_->PolyPolygon(squares);
        EXPECT_EQ(Row(11, 0, 22), std::string("..rrrrrr") + std::string(6, c.middle) + "rrrrrr..") << c.mode;
    }
    // A polygon on its own takes the fill mode too: a star's middle.
    const QPoint star[] = {{20, 2}, {28, 26}, {8, 11}, {32, 11}, {12, 26}};
    for (const FillMode mode : {fmAlternate, fmWinding}) {
        image_.fill(Qt::white);
        canvas_->SetFillMode(mode);
        canvas_->Polygon(star);
        EXPECT_EQ(At(20, 15), mode == fmWinding ? clRed : kPaper) << mode;
    }
}

TEST_F(CanvasPixels, WidePensJoinAndEndAsTheirStyleSays)
{
    // The same corner three times: a miter reaches farthest past it, a bevel least.
    int highest[3] = {};
    for (const int join : {pjMiter, pjRound, pjBevel}) {
        image_.fill(Qt::white);
        Pen pen{clBlack, 8};
        pen.join = join;
        canvas_->SetPen(pen);
        const QPoint corner[] = {{10, 40}, {30, 20}, {50, 40}};
        canvas_->Polyline(corner);
        highest[join] = 20;
        while (highest[join] > 0 && At(30, highest[join] - 1) == clBlack)
            --highest[join];
    }
    EXPECT_LT(highest[pjMiter], highest[pjRound]);
    EXPECT_LT(highest[pjRound], highest[pjBevel]);
    EXPECT_EQ(highest[pjMiter], 15); // 4 × √2 above the corner's point, as far as the limit allows
    // Beyond its limit a miter is bevelled.
    image_.fill(Qt::white);
    Pen limited{clBlack, 8};
    limited.join = pjMiter;
    limited.miterLimit = 1;
    canvas_->SetPen(limited);
    const QPoint corner[] = {{10, 40}, {30, 20}, {50, 40}};
    canvas_->Polyline(corner);
    EXPECT_EQ(At(30, highest[pjBevel]), clBlack);
    EXPECT_EQ(At(30, highest[pjBevel] - 1), kPaper);

    // A line from 10 to 20 five pixels wide: flat ends where the line does (its end left out),
    // square and round ends go on by half the width.
    const struct {
        int cap;
        std::string row;
    } ends[] = {
        {pecFlat, ".........##########..........."},
        {pecSquare, ".......###############........"},
        {pecRound, ".......###############........"},
    };
    for (const auto& c : ends) {
        image_.fill(Qt::white);
        Pen pen{clBlack, 5};
        pen.endCap = c.cap;
        canvas_->SetPen(pen);
        Line(10, 10, 20, 10);
        EXPECT_EQ(Row(10, 1, 31), c.row) << c.cap;
        EXPECT_EQ(At(8, 8) == clBlack, c.cap == pecSquare) << c.cap; // only a square end has corners
    }
}

TEST_F(CanvasPixels, CurvesPathsAndTheArcsThatMoveThePen)
{
    // A Bézier through its first point towards its last, which it leaves out as lines do.
    UsePen(clBlack, 1);
    const QPoint curve[] = {{2, 20}, {2, 4}, {30, 4}, {30, 20}};
    canvas_->PolyBezier(curve);
    EXPECT_EQ(At(2, 20), clBlack);
    EXPECT_EQ(At(16, 8), clBlack); // three quarters of the way up at the middle
    EXPECT_EQ(At(16, 7), kPaper);
    EXPECT_EQ(Row(20, 0, 33), "..#..............................");
    EXPECT_EQ(At(30, 19), clBlack);

    // An angle arc draws the line from the pen to its start, then the arc, and leaves the pen at its
    // end; PolyBezierTo starts at the pen.
    canvas_->MoveTo(40, 40);
    canvas_->AngleArc(QPoint(50, 30), 6, 0, 90);
    EXPECT_EQ(canvas_->PenPos(), QPoint(50, 24));
    EXPECT_EQ(At(40, 40), clBlack);
    EXPECT_EQ(At(56, 30), clBlack);
    const QPoint onward[] = {{55, 20}, {60, 20}, {62, 24}};
    canvas_->PolyBezierTo(onward);
    EXPECT_EQ(canvas_->PenPos(), QPoint(62, 24));

    // A path's points are positions: a square from 40.5 to 50.5 fills the pixels whose middles it
    // holds, 41 to 50.
    image_.fill(Qt::white);
    UsePen(clBlack, 1, psClear);
    canvas_->SetBrushColor(clRed);
    QPainterPath square;
    square.addRect(QRectF(40.5, 2.5, 10, 10));
    canvas_->FillPath(square);
    EXPECT_EQ(Row(5, 39, 53), "..rrrrrrrrrr..");
    EXPECT_EQ(Column(45, 1, 15), "..rrrrrrrrrr..");
}

TEST_F(CanvasPixels, ShapesFarOutsideDrawOnlyWhatShows)
{
    // Outlines a billion pixels across are cut to the surface before they are painted.
    UsePen(clBlack, 9);
    canvas_->SetBrushColor(clRed);
    constexpr int kFar = 1 << 30;
    canvas_->Ellipse(TRect{-kFar, -kFar, kFar, kFar});
    EXPECT_EQ(At(30, 20), clRed);
    const QPoint wedge[] = {{-kFar, 10}, {kFar, 12}, {-kFar, 14}};
    canvas_->Polyline(wedge);
    EXPECT_EQ(At(30, 12), clBlack);
    QPainterPath far;
    far.moveTo(-1e15, 30);
    far.cubicTo(0, -1e15, 1e15, 1e15, 1e15, 30);
    canvas_->StrokeAndFillPath(far);
}

// Rectangles reaching past the coordinates' range (a picture scrolled in the preview, fills of damaged
// sizes) paint what shows of them, the picture at its own scale. Found as an overflow of QRect::width()
// for a picture spanning -444..2147483645.
TEST_F(CanvasPixels, RectanglesBeyondTheCoordinatesRangePaintWhatShows)
{
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    QImage halves(2, 1, QImage::Format_RGB32);
    halves.setPixelColor(0, 0, Qt::red);
    halves.setPixelColor(1, 0, Qt::blue);
    canvas_->StretchDraw(TRect{-444, 0, 2147483645, 4}, halves);
    EXPECT_EQ(Row(2, 0, 64), std::string(64, 'r'));
    // Its middle at x = 29.5: red up to there, blue after.
    canvas_->StretchDraw(TRect{kMin + 60, 10, kMax, 14}, halves);
    EXPECT_EQ(Row(12, 0, 29), std::string(29, 'r'));
    EXPECT_EQ(Row(12, 30, 64), std::string(34, 'b'));
    EXPECT_EQ(Row(9, 0, 64), std::string(64, '.'));
    EXPECT_EQ(Row(14, 0, 64), std::string(64, '.'));

    canvas_->SetBrushColor(clBlue);
    canvas_->FillRect(TRect{kMin, 20, kMax, 22});
    EXPECT_EQ(Row(21, 0, 64), std::string(64, 'b'));
    canvas_->FrameRect(TRect{kMin, 24, kMax, kMax});
    EXPECT_EQ(Row(24, 0, 64), std::string(64, 'b'));
    EXPECT_EQ(Row(25, 0, 64), std::string(64, '.'));
    UsePen(clRed, 3, psInsideFrame);
    canvas_->Rectangle(TRect{kMin, 30, kMax, kMax});
    EXPECT_EQ(Column(10, 29, 35), ".rrrbb");
    EXPECT_EQ(Row(31, 0, 64), std::string(64, 'r'));
    image_.fill(Qt::white);
    UsePen(clBlack, 1, psClear);
    canvas_->Rectangle(TRect{kMin, kMin, kMax, 40});
    EXPECT_EQ(Column(10, 0, 41), std::string(39, 'b') + "..");
}

// A painter that scales (as a barcode's picture is drawn) cuts lines and shapes to what shows in its
// own coordinates, not in the surface's pixels.
TEST_F(CanvasPixels, AScalingPainterCutsToWhatShowsInItsCoordinates)
{
    painter_->scale(0.5, 0.5);
    UsePen(clBlack, 1);
    canvas_->SetBrushColor(clBlack);
    const QPoint bar[] = {{80, 10}, {80, 40}, {90, 40}, {90, 10}};
    canvas_->Polygon(bar);
    EXPECT_EQ(At(42, 12), clBlack);
    Line(100, 50, 120, 50);
    EXPECT_EQ(At(55, 25), clBlack);
    UsePen(clBlack, 5);
    Line(100, 70, 120, 70);
    EXPECT_EQ(At(55, 35), clBlack);
}

// The box of the pixels that differ from the paper.
QRect InkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != Qt::white)
                box |= QRect(x, y, 1, 1);
    return box;
}

class CanvasText : public CanvasPixels {
protected:
    CanvasText() : CanvasPixels(200, 120) {}
};

TEST_F(CanvasText, TextStandsAtItsTopLeftReferencePoint)
{
    canvas_->SetFont(Font{"Arial", 10, -13});
    canvas_->SetBackgroundMode(bkTransparent);
    canvas_->TextOut(20, 30, "Hg");
    const FontMetrics& metrics = canvas_->GetTextMetrics();
    const QRect ink = InkBox(image_);
    // H's top reaches close to the em square's top, g's tail stays in the descent.
    EXPECT_GE(ink.left(), 20);
    EXPECT_LE(ink.left(), 22);
    EXPECT_GE(ink.top(), 30 + metrics.internalLeading - 1);
    EXPECT_LE(ink.top(), 30 + metrics.internalLeading + 2);
    EXPECT_LE(ink.bottom(), 30 + metrics.height - 1);
    EXPECT_GT(ink.bottom(), 30 + metrics.ascent);
    EXPECT_LE(ink.right(), 20 + canvas_->TextWidth("Hg"));
    EXPECT_EQ(canvas_->PenPos(), QPoint(20 + canvas_->TextWidth("Hg"), 30));

    // An opaque background fills exactly the text cell.
    image_.fill(Qt::white);
    canvas_->SetBackgroundMode(bkOpaque);
    canvas_->SetBackgroundColor(clRed);
    canvas_->TextOut(20, 30, "Hg");
    EXPECT_EQ(InkBox(image_), QRect(20, 30, canvas_->TextWidth("Hg"), metrics.height));
}

TEST_F(CanvasText, GlyphsStandWhereTheyWereMeasured)
{
    // A string drawn at once paints the same pixels as its characters drawn one by one at the
    // positions the canvas measured: no kerning, no fractional pen, no re-positioning by Qt.
    canvas_->SetFont(Font{"Times New Roman", 11, 0, 0, clBlack, kRussianCharset});
    canvas_->SetBackgroundMode(bkTransparent);
    const std::string text = "AVATAR To \xCF\xF0\xE8\xE2\xE5\xF2 fi";
    canvas_->TextOut(7, 20, text);
    const QImage whole = image_.copy();
    image_.fill(Qt::white);
    int x = 7;
    for (char c : text) {
        const std::string one(1, c);
        canvas_->TextOut(x, 20, one);
        x += canvas_->TextWidth(one);
    }
    EXPECT_EQ(x, 7 + canvas_->TextWidth(text));
    EXPECT_TRUE(image_ == whole);
}

TEST_F(CanvasText, ClippedOutputStaysInItsRectangle)
{
    canvas_->SetFont(Font{"Arial", 20});
    canvas_->SetBrushStyle(bsClear);
    canvas_->ExtTextOut(10, 10, kEtoClipped, TRect{15, 15, 40, 25}, "WWWW");
    const QRect ink = InkBox(image_);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(QRect(15, 15, 25, 10).contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();

    // TextRect with a brush fills its rectangle with the background first.
    image_.fill(Qt::white);
    canvas_->SetBrushColor(clBlue);
    canvas_->TextRect(TRect{50, 50, 60, 55}, 50, 50, "W");
    EXPECT_EQ(InkBox(image_), QRect(50, 50, 10, 5));
}

TEST_F(CanvasText, ATextsClipHoldsOnlyForItself)
{
    // The painter keeps a text's clip for the next text with the same rectangle; whatever else
    // comes next draws under the canvas's own clip again.
    canvas_->SetFont(Font{"Arial", 20});
    canvas_->SetBrushStyle(bsClear);
    const TRect first{15, 15, 40, 25};
    canvas_->ExtTextOut(10, 10, kEtoClipped, first, "WWWW");
    UsePen(clRed, 1);
    canvas_->MoveTo(0, 100);
    canvas_->LineTo(50, 100);
    EXPECT_EQ(Row(100, 0, 50), std::string(50, 'r'));
    canvas_->SetBrushColor(clBlue);
    canvas_->FillRect(TRect{100, 100, 110, 110});
    EXPECT_EQ(At(105, 105), clBlue);

    image_.fill(Qt::white);
    canvas_->SetBrushStyle(bsClear);
    canvas_->ExtTextOut(10, 10, kEtoClipped, first, "WWWW");
    canvas_->TextOut(100, 60, "W");
    EXPECT_FALSE(InkBox(image_.copy(100, 60, 100, 60)).isEmpty()) << "an unclipped text";
    image_.fill(Qt::white);
    canvas_->ExtTextOut(10, 10, kEtoClipped, first, "WWWW");
    canvas_->ExtTextOut(10, 10, kEtoClipped, TRect{60, 10, 90, 40}, "WWWWWWWW");
    EXPECT_FALSE(InkBox(image_.copy(60, 10, 30, 30)).isEmpty()) << "a text with a rectangle of its own";

    // A clip set between two texts with the same rectangle narrows the second.
    image_.fill(Qt::white);
    canvas_->ExtTextOut(10, 10, kEtoClipped, first, "WWWW");
    image_.fill(Qt::white);
    canvas_->IntersectClipRect(TRect{15, 15, 25, 25});
    canvas_->ExtTextOut(10, 10, kEtoClipped, first, "WWWW");
    const QRect ink = InkBox(image_);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(QRect(15, 15, 10, 10).contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
}

// Texts at the ends of the coordinates, their cells, underlines and clip rectangles reaching past
// them, paint only what shows. Found as an overflow in QRect(x, y, w, h) for an empty text at
// x = INT_MIN, which measuring an automatic-width text draws.
TEST_F(CanvasText, TextsAtTheEndsOfTheCoordinatesPaintWhatShows)
{
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    Font font{"Arial", 10, -13};
    font.style = fsUnderline | fsStrikeOut;
    canvas_->SetFont(font);
    canvas_->SetBackgroundMode(bkOpaque);
    canvas_->SetBackgroundColor(clRed);
    for (int x : {kMin, kMax - 1, kMax}) {
        for (int y : {kMin, 30, kMax}) {
            for (const char* text : {"", "W"}) {
                SCOPED_TRACE(testing::Message() << x << ", " << y << " '" << text << "'");
                canvas_->TextOut(x, y, text);
                EXPECT_TRUE(InkBox(image_).isEmpty());
                canvas_->ExtTextOut(x, y, kEtoClipped, TRect{x, y, kMax, kMax}, text);
                EXPECT_TRUE(InkBox(image_).isEmpty()) << "clipped";
                image_.fill(Qt::white);
            }
        }
    }
    canvas_->ExtTextOut(kMin, 50, kEtoClipped | kEtoOpaque, TRect{kMin, 50, kMax, 60}, "W");
    EXPECT_EQ(Row(49, 0, 200), std::string(200, '.'));
    EXPECT_EQ(Row(50, 0, 200), std::string(200, 'r'));
    EXPECT_EQ(Row(59, 0, 200), std::string(200, 'r'));
    EXPECT_EQ(Row(60, 0, 200), std::string(200, '.'));
}

TEST_F(CanvasText, RotatedTextRunsUpwardFromItsReferencePoint)
{
    Font font{"Arial", 10, -13};
    font.escapement = 900;
    canvas_->SetFont(font);
    canvas_->SetBackgroundMode(bkTransparent);
    canvas_->TextOut(50, 100, "Text");
    const int width = canvas_->TextWidth("Text");
    const QRect ink = InkBox(image_);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 50);
    EXPECT_LE(ink.right(), 50 + canvas_->GetTextMetrics().height);
    EXPECT_LE(ink.bottom(), 100);
    EXPECT_GE(ink.top(), 100 - width);
    EXPECT_GT(ink.height(), ink.width());
}

TEST_F(CanvasText, CharacterExtraAndJustificationMoveTheGlyphs)
{
    canvas_->SetFont(Font{"Arial", 10, -13});
    canvas_->SetBackgroundMode(bkTransparent);
    const int plain = canvas_->TextWidth("a b");
    canvas_->SetTextCharacterExtra(3);
    EXPECT_EQ(canvas_->TextWidth("a b"), plain + 9);
    canvas_->SetTextCharacterExtra(0);
    canvas_->SetTextJustification(20, 1);
    EXPECT_EQ(canvas_->TextWidth("a b"), plain + 20);
    canvas_->TextOut(10, 10, "a b");
    canvas_->SetTextJustification(0, 0);
    // The b moved by the justification: its ink ends near the justified width.
    const QRect ink = InkBox(image_);
    EXPECT_GT(ink.right(), 10 + plain + 15);
    EXPECT_LE(ink.right(), 10 + plain + 20);
}

TEST(CanvasPrinter, FontsKeepTheirPointSizeAtThePrintersResolution)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pdf = folder.filePath("page.pdf");
    {
        QPdfWriter writer(pdf);
        writer.setResolution(600);
        QPainter painter(&writer);
        PainterCanvas canvas(painter, CanvasKind::Printer);
        EXPECT_EQ(canvas.Kind(), CanvasKind::Printer);
        EXPECT_EQ(canvas.DpiY(), 600);
        canvas.SetFont(Font{"Arial", 12, 0, 0, clBlack, kRussianCharset});
        EXPECT_EQ(canvas.GetTextMetrics().emHeight, 100);
        canvas.SetBackgroundMode(bkTransparent);
        canvas.TextOut(600, 600, "\xCF\xF0\xE8\xE2\xE5\xF2 world"); // Привет
    }
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QProcess process;
    process.start(pdftotext, {pdf, "-"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardOutput()).contains(QString::fromUtf8("Привет world")));
}

// A sample page to look at: frames, dashes, a double edge, Cyrillic in code page 1251, Central
// European text in a font of charset 238, rotated and clipped text. Written to the temp folder.
TEST(CanvasSample, RendersAPageToLookAt)
{
    QImage image(400, 260, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    {
        PainterCanvas canvas(painter);
        canvas.SetBrushColor(0xE0F0FF);
        canvas.SetPen(Pen{clBlack, 1});
        canvas.Rectangle(TRect{10, 10, 390, 60});
        canvas.SetBackgroundMode(bkTransparent);
        canvas.SetFont(Font{"Arial", 12, 0, fsBold, clNavy, kRussianCharset});
        canvas.TextOut(16, 16, "\xCE\xF2\xF7\xE5\xF2 \xEE \xEF\xF0\xEE\xE4\xE0\xE6\xE0\xF5"); // Отчет о продажах
        canvas.SetFont(Font{"Times New Roman", 11, 0, fsItalic, clMaroon, kEastEuropeCharset});
        canvas.TextOut(16, 38, "\xA3\xF3\x64\xBF \xB9\x9C\x63\x69\x65"); // Łódź ąście
        canvas.SetPen(Pen{clBlack, 1, psDash});
        canvas.SetBrushColor(clYellow);
        for (int i = 0; i < 3; ++i) {
            canvas.MoveTo(10, 80 - 1 + i);
            canvas.LineTo(390, 80 - 1 + i);
        }
        const TColor doubleColours[] = {clBlack, clWhite, clBlack};
        for (int i = 0; i < 3; ++i) {
            canvas.SetPen(Pen{doubleColours[i], 2});
            canvas.MoveTo(10, 100 - 2 + 2 * i);
            canvas.LineTo(390, 100 - 2 + 2 * i);
        }
        canvas.SetPen(Pen{clRed, 3});
        canvas.SetBrushStyle(bsClear);
        canvas.Rectangle(TRect{20, 120, 120, 240});
        Font rotated{"Courier New", 10};
        rotated.escapement = 900;
        canvas.SetFont(rotated);
        canvas.TextOut(30, 230, "12345678");
        canvas.SetFont(Font{"Arial", 10, 0, fsUnderline});
        canvas.ExtTextOut(140, 130, kEtoClipped, TRect{140, 130, 220, 150}, "Clipped to eighty pixels wide");
        canvas.SetFont(Font{"Arial", 10, 0, fsStrikeOut, clGreen});
        canvas.SetTextJustification(60, 2);
        canvas.TextOut(140, 160, "justified by sixty");
        canvas.SetTextJustification(0, 0);
    }
    painter.end();
    const QString path = QDir::temp().filePath("talwick-canvas-sample.png");
    ASSERT_TRUE(image.save(path));
    EXPECT_FALSE(InkBox(image).isEmpty());
}

} // namespace
