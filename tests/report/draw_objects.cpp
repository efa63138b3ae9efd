// The pixels of report objects: scaling, fills, frame edges at zoom 1 and 1.5, dashed and double
// edges, line objects, subreport boxes, dialog controls, text clipping; and band alignment.
#include "platform/canvas.h"
#include "report/band_view.h"
#include "report/control_view.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/line.h"
#include "report/memo.h"
#include "report/subreport.h"

#include <QPainter>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr TColor kGrey = 0x808080;

class ObjectPixels : public ::testing::Test {
protected:
    ObjectPixels() : image_(80, 60, QImage::Format_RGB32)
    {
        engine.RenderMode = rmPrint;
        Paper(clWhite);
    }

    void Paper(TColor colour)
    {
        canvas_.reset();
        painter_.reset();
        image_.fill(ToQColor(colour));
        painter_ = std::make_unique<QPainter>(&image_);
        canvas_ = std::make_unique<PainterCanvas>(*painter_);
    }

    void Draw(TfrView& view, double zoom = 1)
    {
        view.ZoomX = zoom;
        view.ZoomY = zoom;
        view.Draw(*canvas_);
    }

    // '.' white, '#' black, 'r' red, 'b' blue, 'g' grey, '?' anything else.
    std::string Row(int y, int x0, int x1) const
    {
        std::string row;
        for (int x = x0; x < x1; ++x)
            row += Symbol(x, y);
        return row;
    }
    std::string Column(int x, int y0, int y1) const
    {
        std::string column;
        for (int y = y0; y < y1; ++y)
            column += Symbol(x, y);
        return column;
    }
    char Symbol(int x, int y) const
    {
        switch (FromQColor(image_.pixelColor(x, y))) {
        case clWhite: return '.';
        case clBlack: return '#';
        case clRed: return 'r';
        case clBlue: return 'b';
        case kGrey: return 'g';
        default: return '?';
        }
    }

    TfrGlobals engine;
    QImage image_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<PainterCanvas> canvas_;
};

constexpr std::uint16_t kAllEdges = frftLeft | frftTop | frftRight | frftBottom;

} // namespace

TEST(ObjectScaling, ApplyScaleRoundsHalvesToEvenAndKeepsEdgesFromUnscaledSums)
{
    TfrGlobals engine;
    engine.RenderMode = rmPrint;
    TfrView view;
    view.SetBounds(3, 2, 3, 4);
    view.FrameTyp = kAllEdges;
    view.ZoomX = 1.5;
    view.ZoomY = 1.5;
    view.ShiftX = 10;
    view.ShiftY = 20;
    view.ApplyScale();
    EXPECT_EQ(view.Left, 14); // Round(4.5) = 4, plus 10
    EXPECT_EQ(view.Width, 4);
    EXPECT_EQ(view.ScaledRight, 19); // Round(9 + 10)
    EXPECT_EQ(view.Top, 23);
    EXPECT_EQ(view.ScaledBottom, 29);
    EXPECT_EQ(view.DrawRect, (TRect{14, 23, 19, 29})); // A1 = Round(0.25) = 0, B1 = Round(0.75) = 1
    EXPECT_EQ(view.GapX, 3 + 1);
    EXPECT_EQ(view.GapY, 2 + 0);
    EXPECT_FLOAT_EQ(view.FrameWidth, 1.5f);
    view.RestoreGeometry();
    EXPECT_EQ(view.Left, 3);
    EXPECT_EQ(view.GapX, 2);
    EXPECT_FLOAT_EQ(view.FrameWidth, 1.0f);
    EXPECT_EQ(view.ZoomX, 1.5); // zoom and shift are the caller's

    // A designer draws unscaled.
    engine.RenderMode = rmDesign;
    view.ApplyScale();
    EXPECT_EQ(view.Left, 3);
    EXPECT_EQ(view.ShiftX, 0);
}

TEST_F(ObjectPixels, FillUnderTheWholeObjectAndFrameEdgesAtZoomOne)
{
    TfrView view;
    view.SetBounds(10, 10, 20, 10);
    view.FillColor = clRed;
    view.FrameTyp = kAllEdges;
    Draw(view);
    EXPECT_EQ(Row(10, 9, 32), "." + std::string(21, '#') + ".");     // top edge, and the right edge's first pixel
    EXPECT_EQ(Row(15, 9, 32), ".#" + std::string(19, 'r') + "#."); // left and right edges on columns 10 and 30
    EXPECT_EQ(Row(20, 9, 32), "." + std::string(20, '#') + "..");   // bottom edge ends before column 30
    EXPECT_EQ(Row(21, 9, 32), std::string(23, '.'));

    // Without edge bits nothing is framed whatever the width; without fill nothing is filled.
    Paper(clWhite);
    view.FrameTyp = frftNone;
    view.FrameWidth = 5;
    view.FillColor = clNone;
    Draw(view);
    EXPECT_EQ(Row(15, 0, 40), std::string(40, '.'));
}

TEST_F(ObjectPixels, AnObjectWithoutFillIsWhiteOnlyInADesigner)
{
    Paper(kGrey);
    TfrView view;
    view.SetBounds(10, 10, 5, 5);
    Draw(view);
    EXPECT_EQ(Row(12, 9, 17), "gggggggg");
    engine.RenderMode = rmDesign;
    Draw(view);
    // DrawRect (10..15 inclusive: right and bottom one beyond the object) turns white, with the
    // designer's corner marks on columns 10 and 15.
    EXPECT_EQ(Row(12, 9, 17), "g#....#g");
    EXPECT_EQ(Row(15, 9, 17), "g######g");
}

TEST_F(ObjectPixels, NeighboursMeetWithoutGapsAtZoomOneAndAHalf)
{
    TfrView first;
    first.SetBounds(0, 4, 10, 6);
    first.FillColor = clRed;
    TfrView second;
    second.SetBounds(10, 4, 10, 6);
    second.FillColor = clBlue;
    second.FrameTyp = frftLeft;
    Draw(first, 1.5);
    Draw(second, 1.5);
    EXPECT_EQ(first.ScaledRight, 15);
    // The first's fill ends at column 14; the second's left edge lies on column 15 with the pen of
    // width Round(1.5) = 2 covering the column to its left too.
    EXPECT_EQ(Row(10, 12, 19), "rr##bbb");
    Paper(clWhite);
    first.FrameTyp = frftRight;
    Draw(first, 1.5);
    EXPECT_EQ(Row(10, 12, 18), "rr##..");
}

TEST_F(ObjectPixels, DashedEdgesAreOnePixelLinesAcrossTheWidthWithFilledGaps)
{
    TfrView view;
    view.SetBounds(2, 10, 60, 20);
    view.FrameTyp = frftTop;
    view.FrameStyle = frame_style::kDash;
    view.FrameWidth = 3;
    view.FillColor = clRed;
    Draw(view);
    // Offsets -1, 0 and +1 from the edge: 18 on, 6 off in the fill colour.
    const std::string dashes = std::string(18, '#') + std::string(6, 'r') + std::string(4, '#');
    for (int y : {9, 10, 11})
        EXPECT_EQ(Row(y, 2, 30), dashes) << y;
    EXPECT_EQ(Row(8, 2, 30), std::string(28, '.'));
    EXPECT_EQ(Row(12, 2, 30), std::string(28, 'r'));
}

TEST_F(ObjectPixels, DoubleEdgesAreThreeStrokesWithTheFillBetween)
{
    TfrView view;
    view.SetBounds(20, 10, 20, 20);
    view.FrameTyp = frftLeft;
    view.FrameStyle = frame_style::kDouble;
    view.FrameWidth = 2;
    view.FillColor = clBlue;
    Draw(view);
    // Strokes of width 2 at 18, 20 and 22, each covering its column and the one to its left.
    EXPECT_EQ(Row(20, 15, 26), "..##bb##bbb");
}

TEST_F(ObjectPixels, LineObjectsTakeTheirOrientationOnTheFirstDrawing)
{
    Paper(kGrey);
    TfrLineView horizontal;
    horizontal.SetBounds(5, 30, 60, 1);
    Draw(horizontal);
    EXPECT_EQ(horizontal.Height, 0);
    EXPECT_EQ(horizontal.FrameTyp, frftTop);
    EXPECT_EQ(Row(30, 4, 66), "g" + std::string(60, '#') + "g");
    EXPECT_EQ(Row(31, 4, 66), std::string(62, 'g')); // no fill

    TfrLineView vertical;
    vertical.SetBounds(70, 5, 1, 40);
    Draw(vertical);
    EXPECT_EQ(vertical.Width, 0);
    EXPECT_EQ(vertical.FrameTyp, frftLeft);
    EXPECT_EQ(Column(70, 4, 46), "g" + std::string(40, '#') + "g");

    TfrLineView square;
    square.SetBounds(0, 0, 20, 20);
    Draw(square);
    EXPECT_EQ(square.FrameTyp, frftLeft);

    // psDouble of width 2: strokes at rows 48, 50 and 52, each covering its row and the one above;
    // the middle stroke takes the line's white fill colour.
    TfrLineView doubled;
    doubled.SetBounds(5, 50, 30, 2);
    doubled.FrameStyle = frame_style::kDouble;
    doubled.FrameWidth = 2;
    Draw(doubled);
    EXPECT_EQ(Column(10, 45, 54), "gg##..##g");

    // A dashed line of width 3 is three one-pixel dashed lines; the gaps take the white fill.
    TfrLineView dashed;
    dashed.SetBounds(5, 40, 40, 0);
    dashed.FrameStyle = frame_style::kDot;
    dashed.FrameWidth = 3;
    Draw(dashed);
    for (int y : {39, 40, 41})
        EXPECT_EQ(Row(y, 5, 17), "###...###...") << y;
}

TEST_F(ObjectPixels, SubreportIsAWhiteBoxWithAThinOutline)
{
    Paper(kGrey);
    TfrSubReportView view;
    view.SetBounds(10, 10, 50, 30);
    view.FillColor = clRed;
    view.FrameTyp = kAllEdges;
    view.FrameWidth = 4;
    view.Name = "SubReport1";
    Draw(view);
    EXPECT_FLOAT_EQ(view.FrameWidth, 1.0f);
    EXPECT_EQ(Row(38, 9, 62), "g#" + std::string(49, '.') + "#g");
    EXPECT_EQ(Row(40, 9, 62), "g" + std::string(51, '#') + "g");
    // The name is written inside.
    bool written = false;
    for (int y = 12; y < 24; ++y)
        written = written || Row(y, 12, 40) != std::string(28, '.');
    EXPECT_TRUE(written);
}

TEST_F(ObjectPixels, DialogControlsPaintThemselves)
{
    const TColor face = ColorToRGB(clBtnFace);
    TfrNonVisualControl component;
    component.SetBounds(5, 5, 100, 100);
    Draw(component);
    EXPECT_EQ(component.Width, TfrNonVisualControl::kTileSize);
    EXPECT_EQ(component.FillColor, kObjectButtonFace);
    EXPECT_EQ(FromQColor(image_.pixelColor(31, 20)), face);
    EXPECT_EQ(FromQColor(image_.pixelColor(5, 5)), ColorToRGB(cl3DLight));
    EXPECT_EQ(FromQColor(image_.pixelColor(33, 33)), ColorToRGB(cl3DDkShadow));
    EXPECT_EQ(image_.pixelColor(40, 40), QColor(Qt::white));

    Paper(clWhite);
    QPushButton button(QStringLiteral("OK"));
    TfrControl control;
    control.Control = &button;
    control.SetBounds(10, 10, 50, 24);
    Draw(control);
    EXPECT_EQ(button.size(), QSize(50, 24));
    // The button's picture covers its place and nothing beyond the object.
    EXPECT_NE(image_.pixelColor(30, 20), QColor(Qt::white));
    EXPECT_EQ(image_.pixelColor(62, 20), QColor(Qt::white));
}

TEST_F(ObjectPixels, TextStaysInsideItsClipRectangle)
{
    TfrMemoView memo;
    memo.SetBounds(10, 10, 30, 20);
    memo.Flags = 0;
    memo.Memo = {"WWWWWWWWWWWWWWWWWWWWWW"};
    Draw(memo);
    // DrawRect ends at 41; the clip at 39.
    bool inked = false;
    for (int y = 10; y < 31; ++y) {
        EXPECT_EQ(Row(y, 39, 80), std::string(41, '.')) << y;
        inked = inked || Row(y, 12, 39) != std::string(27, '.');
    }
    EXPECT_TRUE(inked);
}

TEST(BandAlignment, PlacesObjectsAgainstThePageAndTheirNeighbours)
{
    TfrGlobals engine;
    engine.RenderMode = rmPrint;
    TfrPage page(9, 2100, 2970, kDefaultPaperBin, 0);
    page.MarginMode = 0xFFFF;
    page.Margins = {20, 0, page.Geometry.PaperW - 700, 0};
    ASSERT_EQ(page.ContentLeft(), 20);
    ASSERT_EQ(page.ContentRight(), 700);
    engine.ActivePage = &page;
    auto add = [&](std::int32_t left, std::int32_t width, std::uint8_t align) -> TfrView& {
        page.Objects.push_back(std::make_unique<TfrView>());
        TfrView& view = *page.Objects.back();
        view.SetBounds(left, 100, width, 20);
        view.BandAlign = align;
        return view;
    };
    QImage image(4, 4, QImage::Format_RGB32);
    QPainter painter(&image);
    PainterCanvas canvas(painter);

    TfrView& right = add(300, 100, baRight);
    right.PrepareDraw(canvas);
    EXPECT_EQ(right.Left, 600); // no right neighbour: against the content's right edge
    TfrView& neighbour = add(650, 40, baRight);
    right.Left = 300;
    right.PrepareDraw(canvas);
    EXPECT_EQ(right.Left, 549); // against the neighbour, one unit apart
    neighbour.Top = 50;         // another row

    TfrView& left = add(100, 100, baLeft); // no left neighbour: the content's left edge
    left.PrepareDraw(canvas);
    EXPECT_EQ(left.Left, 20);
    left.Left = 100;
    add(500, 20, baRight);
    TfrView& rest = add(300, 10, baRest);
    rest.PrepareDraw(canvas);
    EXPECT_EQ(rest.Left, 200); // after the baLeft object ending at 200
    EXPECT_EQ(rest.Width, 300); // up to the baRight object at 500

    TfrView& width = add(300, 10, baWidth);
    width.PrepareDraw(canvas);
    EXPECT_EQ(width.Left, 20);
    EXPECT_EQ(width.Width, 700 - 20 - 1);

    TfrView& centre = add(0, 100, baCenter);
    centre.PrepareDraw(canvas);
    EXPECT_EQ(centre.Left, 20 + (680 - 100) / 2);

    // Objects of other rows and band objects never count as neighbours.
    TfrView& lone = add(650, 10, baRight);
    lone.Top = 400;
    page.Objects.push_back(std::make_unique<TfrBandView>());
    page.Objects.back()->SetBounds(660, 400, 10, 10);
    page.Objects.back()->BandAlign = baRight;
    lone.PrepareDraw(canvas);
    EXPECT_EQ(lone.Left, 690);
    engine.ActivePage = nullptr;
}
