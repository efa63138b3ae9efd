// The records of GDI's drawing model beyond plain lines and boxes, as the player hands them to a
// recording canvas: curves and polygon sets as the canvas's shapes, paths built and filled or
// stroked, clipped to, flattened and widened, the fill modes, the world transform with the
// mapping, the pens' ends and joins. Then gradients, blends and EMF+ files in pixels, and damaged
// or hostile paths and transforms, which must stay bounded. Then pixels, regions, mask,
// parallelogram and transparent blits, flood fills, small and poly text, the right-to-left layout
// and right-to-left text, text in paths, dashes of user styles and wide pens and inside-frame
// pens, with their hostile forms.
#include "tests/platform/metafile_writer.h"

#include "platform/metafile.h"
#include "platform/metafile_player.h"
#include "platform/recording_canvas.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <array>
#include <bit>
#include <functional>
#include <limits>
#include <set>
#include <tuple>
#include <gtest/gtest.h>

namespace {

using namespace metafile_fixtures;

using Records = std::function<void(EmfWriter&)>;

// With TALWICK_METAFILE_CORPUS set, every metafile written here is also kept there, for the fuzz
// target's corpus.
void KeepForFuzzing(const std::vector<std::uint8_t>& bytes)
{
    // An unset variable and an empty one both give an empty string here, so in an ordinary run
    // nothing is written.
    const QString corpus = qEnvironmentVariable("TALWICK_METAFILE_CORPUS");
    if (corpus.isEmpty())
        return;
    // The counter is shared by all tests of the process, so the files are numbered in the order
    // the tests write them: records_001.emf, records_002.emf and so on. It starts again with each
    // process, and a later run into the same directory writes over the earlier files. A file that
    // cannot be opened is skipped, but its number is used up.
    static int kept = 0;
    QFile file(QString("%1/records_%2.emf").arg(corpus).arg(++kept, 3, 10, QChar('0')));
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// Turns a list of records into the bytes of a finished enhanced metafile. The callback only adds
// records; the end of the file is written by Finish after it returns. Tests that use an EmfWriter
// of their own go past this function, so their files are not kept for the fuzz target.
std::vector<std::uint8_t> Written(const Records& records)
{
    EmfWriter emf;
    records(emf);
    std::vector<std::uint8_t> bytes = emf.Finish();
    KeepForFuzzing(bytes);
    return bytes;
}

// Plays the bytes into a canvas that notes the calls instead of painting them. With no mapping or
// transform set, positions come out as they were written: Box(10, 10, 20, 20) is expected back as
// the same rectangle, so the tests can state their expectations in the records' own units.
std::vector<CanvasRecord> Played(const std::vector<std::uint8_t>& bytes)
{
    RecordingCanvas canvas;
    Metafile::FromBytes(bytes).Play(canvas, TRect{0, 0, kWidth, kHeight});
    return canvas.Records();
}

// Rectangles, straight lines and images are recorded under kinds of their own and are dropped
// here. A test that must prove nothing else was drawn has to count the records of Played, not
// these.
std::vector<CanvasRecord> Shapes(const std::vector<CanvasRecord>& records)
{
    std::vector<CanvasRecord> shapes;
    for (const CanvasRecord& record : records)
        if (record.kind == CanvasRecord::Kind::Shape)
            shapes.push_back(record);
    return shapes;
}

// Plays into the same target rectangle as Played, but paints real pixels. The white ground matters
// to the tests: a pixel that still reads clWhite has not been covered, and the blends are worked
// out against it.
QImage Render(const std::vector<std::uint8_t>& bytes)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    Metafile::FromBytes(bytes).Play(canvas, TRect{0, 0, kWidth, kHeight});
    return image;
}

// A TColor holds red in its lowest byte, so the expected values in the tests read blue, green, red
// from left to right: 0xFC0003 is a blue of 252 with a red of 3.
TColor At(const QImage& image, int x, int y)
{
    return FromQColor(image.pixelColor(x, y));
}

// How many elements of each kind an outline has: moves, lines, curves (each curve counts once).
struct ElementCounts {
    int moves = 0;
    int lines = 0;
    int curves = 0;
    bool operator==(const ElementCounts&) const = default;
};

// Qt stores a cubic curve as one CurveToElement followed by two data elements for its other
// points. The default branch passes over the data elements, which is why a curve counts once and
// not three times.
ElementCounts CountElements(const QPainterPath& path)
{
    ElementCounts counts;
    for (int i = 0; i < path.elementCount(); ++i) {
        switch (path.elementAt(i).type) {
        case QPainterPath::MoveToElement: ++counts.moves; break;
        case QPainterPath::LineToElement: ++counts.lines; break;
        case QPainterPath::CurveToElement: ++counts.curves; break;
        default: break;
        }
    }
    return counts;
}

// GoogleTest prints the two sides of a failed comparison through this operator; without it a
// mismatch would show as raw bytes.
std::ostream& operator<<(std::ostream& out, const ElementCounts& c)
{
    return out << c.moves << " moves, " << c.lines << " lines, " << c.curves << " curves";
}

// An empty rectangle, its right and bottom lying before its left and top. It fills the bounds
// field of records for which the tests work out no bounds.
const U_RECTL kNoBounds = Box(0, 0, -1, -1);

// A poly-draw record, written here: libuemf's writer of it pads past the end of its own buffer.
char* PolyDraw(std::uint32_t count, const U_POINTL* points, const std::uint8_t* kinds)
{
    // 8 bytes of type and size, 16 of bounds, 4 of count, then 8 for each point and 1 for each
    // kind, rounded up to a multiple of four as metafile records must be. Six points give 28 + 48
    // + 6 = 82, rounded up to 84.
    const std::uint32_t size = (8 + 16 + 4 + 8 * count + count + 3) / 4 * 4;
    // Taken from the C heap, as libuemf's own record functions do, so the result can be handed to
    // the writer in the same way as theirs. The zero fill also gives the padding bytes after the
    // last kind a fixed value.
    char* record = static_cast<char*>(std::calloc(size, 1));
    // Seven words, 28 bytes, so the points begin right after the count. The four words in the
    // middle are the same empty bounds as kNoBounds.
    const std::uint32_t header[] = {U_EMR_POLYDRAW, size, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, count};
    std::memcpy(record, header, sizeof(header));
    std::memcpy(record + sizeof(header), points, 8 * count);
    std::memcpy(record + sizeof(header) + 8 * count, kinds, count);
    return record;
}

// Shapes.

TEST(MetafileRecords, CurvesAndPolygonSetsBecomeTheCanvasesShapes)
{
    using Kind = CanvasShape::Kind;
    // The same curve as curveTo below. This form carries its own first point, while the other
    // takes it from the current position, so both cases expect the same four points.
    const U_POINT16 curve[] = {P16(10, 60), P16(20, 20), P16(60, 20), P16(70, 60)};
    const U_POINTL curveTo[] = {point32_set(20, 20), point32_set(60, 20), point32_set(70, 60)};
    const U_POINT16 lineTo[] = {P16(30, 5), P16(30, 25)};
    // Two squares, the second inside the first and both the same way round, so the fill mode alone
    // decides whether the inner one is a hole.
    const U_POINT16 squares[] = {P16(10, 10), P16(50, 10), P16(50, 50), P16(10, 50),
                                 P16(20, 20), P16(40, 20), P16(40, 40), P16(20, 40)};
    const std::uint32_t counts[] = {4, 4};
    // Empty braces for the box or the points are an expectation too: the comparison below then
    // demands that the shape leaves that field at its default, as the polygon sets do with their
    // points.
    struct Case {
        const char* what;
        Records records;
        Kind kind;
        bool filled;
        TRect box;
        std::vector<QPoint> points;
        FillMode fillMode = fmAlternate;
    };
    // Right and bottom of a box lie one past the last pixel. The angle arc shows it: a radius of
    // 20 about (60, 60) reaches from 40 to 80 and is expected as {40, 40, 81, 81}.
    const Case cases[] = {
        {"ellipse", [](EmfWriter& e) { e.Add(U_EMRELLIPSE_set(Box(10, 20, 50, 40))); }, Kind::Ellipse, true,
         {10, 20, 50, 40}, {}},
        {"arc", [](EmfWriter& e) { e.Add(U_EMRARC_set(Box(10, 10, 50, 50), point32_set(50, 30), point32_set(30, 10))); },
         Kind::Arc, false, {10, 10, 50, 50}, {{50, 30}, {30, 10}}},
        {"arc from the current position", [](EmfWriter& e) {
             // The current position is not part of the expected points: an arc shape lists the
             // ends of its two rays and nothing else.
             e.Add(U_EMRMOVETOEX_set(point32_set(5, 5)));
             e.Add(U_EMRARCTO_set(Box(10, 10, 50, 50), point32_set(50, 30), point32_set(30, 10)));
         },
         Kind::ArcTo, false, {10, 10, 50, 50}, {{50, 30}, {30, 10}}},
        {"chord", [](EmfWriter& e) { e.Add(U_EMRCHORD_set(Box(10, 10, 50, 50), point32_set(50, 30), point32_set(10, 30))); },
         Kind::Chord, true, {10, 10, 50, 50}, {{50, 30}, {10, 30}}},
        {"pie", [](EmfWriter& e) { e.Add(U_EMRPIE_set(Box(10, 10, 50, 50), point32_set(50, 30), point32_set(30, 10))); },
         Kind::Pie, true, {10, 10, 50, 50}, {{50, 30}, {30, 10}}},
        {"round rectangle", [](EmfWriter& e) { e.Add(U_EMRROUNDRECT_set(Box(10, 10, 70, 50), sizel_set(20, 10))); },
         Kind::RoundRect, true, {10, 10, 70, 50}, {}},
        {"angle arc", [](EmfWriter& e) { e.Add(U_EMRANGLEARC_set(point32_set(60, 60), 20, 0, 90)); }, Kind::AngleArc,
         false, {40, 40, 81, 81}, {{60, 60}}},
        {"Béziers of 16 bits", [&](EmfWriter& e) { e.Add(U_EMRPOLYBEZIER16_set(kNoBounds, 4, curve)); }, Kind::PolyBezier,
         false, {}, {{10, 60}, {20, 20}, {60, 20}, {70, 60}}},
        {"Béziers from the current position", [&](EmfWriter& e) {
             // This move supplies the first of the four expected points; the record after it holds
             // the other three.
             e.Add(U_EMRMOVETOEX_set(point32_set(10, 60)));
             e.Add(U_EMRPOLYBEZIERTO_set(kNoBounds, 3, curveTo));
         },
         Kind::PolyBezier, false, {}, {{10, 60}, {20, 20}, {60, 20}, {70, 60}}},
        {"lines from the current position", [&](EmfWriter& e) {
             // The move becomes the first point of the expected polyline, so two points in the
             // record give three in the shape.
             e.Add(U_EMRMOVETOEX_set(point32_set(5, 5)));
             e.Add(U_EMRPOLYLINETO16_set(kNoBounds, 2, lineTo));
         },
         Kind::Polyline, false, {}, {{5, 5}, {30, 5}, {30, 25}}},
        {"polygon set, alternate", [&](EmfWriter& e) { e.Add(U_EMRPOLYPOLYGON16_set(kNoBounds, 2, counts, 8, squares)); },
         Kind::PolyPolygon, true, {}, {}},
        {"polygon set, winding", [&](EmfWriter& e) {
             // The mode has to come before the polygon set, because it is state that the later
             // record is drawn with. The case before this one sets none and expects the alternate
             // rule.
             e.Add(U_EMRSETPOLYFILLMODE_set(U_WINDING));
             e.Add(U_EMRPOLYPOLYGON16_set(kNoBounds, 2, counts, 8, squares));
         },
         Kind::PolyPolygon, true, {}, {}, fmWinding},
    };
    // Each case is a metafile of its own, so a mode or position set in one cannot leak into the
    // next.
    for (const Case& c : cases) {
        const std::vector<CanvasRecord> shapes = Shapes(Played(Written(c.records)));
        ASSERT_EQ(shapes.size(), 1u) << c.what;
        const CanvasShape& shape = *shapes[0].shape;
        EXPECT_EQ(shape.kind, c.kind) << c.what;
        EXPECT_EQ(shape.filled, c.filled) << c.what;
        // No case selects a pen, so the default pen strokes every shape, the closed ones included.
        // What tells open shapes from closed ones is the filled flag checked above.
        EXPECT_TRUE(shape.stroked) << c.what;
        EXPECT_EQ(shape.box, c.box) << c.what;
        EXPECT_EQ(shape.points, c.points) << c.what;
        EXPECT_EQ(shapes[0].fillMode, c.fillMode) << c.what;
        // The fill mode is held twice, in the record and as the fill rule of the Qt outline, and
        // the two must agree. A painter that fills the outline goes by the latter.
        EXPECT_EQ(shape.outline.fillRule(), c.fillMode == fmWinding ? Qt::WindingFill : Qt::OddEvenFill) << c.what;
    }
}

TEST(MetafileRecords, ArcsGoTheirDirectionAndMoveTheCurrentPosition)
{
    // From the ray to (50, 30) to the ray to (30, 10): a quarter counter-clockwise, three quarters
    // clockwise. The line after it starts where the arc ended.
    for (const bool clockwise : {false, true}) {
        // The box ends at 51, one past the last pixel, so the arc runs on a circle of radius 20
        // about (30, 30). Both directions use the same two rays and differ only in the way round.
        const std::vector<CanvasRecord> records = Played(Written([&](EmfWriter& e) {
            e.Add(U_EMRSETARCDIRECTION_set(clockwise ? U_AD_CLOCKWISE : U_AD_COUNTERCLOCKWISE));
            e.Add(U_EMRMOVETOEX_set(point32_set(100, 30)));
            e.Add(U_EMRARCTO_set(Box(10, 10, 51, 51), point32_set(50, 30), point32_set(30, 10)));
            e.Add(U_EMRLINETO_set(point32_set(100, 100)));
        }));
        ASSERT_EQ(records.size(), 2u);
        // The quarter from the right over the top spans 30 to 50 across and 10 to 30 down. The
        // other way round passes the bottom and the left, which moves the left edge to 10 and the
        // bottom to 50. The joining line from (100, 30) to the arc's start changes neither, so
        // these two edges are the ones compared.
        const QRectF drawn = records[0].shape->outline.boundingRect();
        EXPECT_NEAR(drawn.left(), clockwise ? 10 : 30, 0.5) << clockwise;
        EXPECT_NEAR(drawn.bottom(), clockwise ? 50 : 30, 0.5) << clockwise;
        EXPECT_EQ(records[1].kind, CanvasRecord::Kind::Line);
        // The end of the arc is the same for both directions, since the second ray fixes it. A
        // player that left the position at (100, 30) or at the arc's start would fail here.
        EXPECT_EQ(records[1].from, QPoint(30, 10)) << clockwise;
    }
    // An angle arc ends where its sweep does: from 0° over 90° on a circle of 20 about (60, 60).
    const std::vector<CanvasRecord> records = Played(Written([](EmfWriter& e) {
        e.Add(U_EMRMOVETOEX_set(point32_set(60, 60)));
        e.Add(U_EMRANGLEARC_set(point32_set(60, 60), 20, 0, 90));
        e.Add(U_EMRLINETO_set(point32_set(0, 0)));
    }));
    ASSERT_EQ(records.size(), 2u);
    // Angles run counter-clockwise on the page while y grows downwards, so 90° lies above the
    // centre: (60, 60 - 20) = (60, 40).
    EXPECT_EQ(records[1].from, QPoint(60, 40));
}

// Paths.

TEST(MetafileRecords, PathsAreBuiltThenFilledStrokedOrBoth)
{
    // Begins a path and closes its figure but does not end the path; each case adds the end
    // itself, along with the records it puts after it. Three lines are written, and closing the
    // figure adds the fourth back to (10, 10), hence the expected one move and four lines.
    const Records rectangle = [](EmfWriter& e) {
        e.Add(U_EMRBEGINPATH_set());
        e.Add(U_EMRMOVETOEX_set(point32_set(10, 10)));
        e.Add(U_EMRLINETO_set(point32_set(40, 10)));
        e.Add(U_EMRLINETO_set(point32_set(40, 30)));
        e.Add(U_EMRLINETO_set(point32_set(10, 30)));
        e.Add(U_EMRCLOSEFIGURE_set());
    };
    const U_POINT16 curve[] = {P16(20, 0), P16(40, 0), P16(50, 20)};
    // One move, one line, three points of a single curve and a last line. Closing the figure adds
    // a line from (60, 40) back to (10, 10), so the outline has one move, three lines and one
    // curve.
    const U_POINTL drawn[] = {point32_set(10, 10), point32_set(30, 10), point32_set(40, 0), point32_set(50, 0),
                              point32_set(60, 20), point32_set(60, 40)};
    // A curve takes three entries in a row, two control points and its end. Closing the figure is
    // not an entry of its own but a flag added to the kind of the last point.
    const std::uint8_t kinds[] = {U_PT_MOVETO, U_PT_LINETO, U_PT_BEZIERTO, U_PT_BEZIERTO, U_PT_BEZIERTO,
                                  U_PT_LINETO | U_PT_CLOSEFIGURE};
    // The bounds are left, top, width and height, unlike the boxes of the records, which give
    // right and bottom. Elements left at zero mean that their number is not fixed; the check below
    // then asks only that no curve is left.
    struct Case {
        const char* what;
        Records records;
        bool filled;
        bool stroked;
        QRectF bounds;
        ElementCounts elements;
        Qt::FillRule rule = Qt::OddEvenFill;
    };
    const Case cases[] = {
        {"filled", [&](EmfWriter& e) { rectangle(e); e.Add(U_EMRENDPATH_set()); e.Add(U_EMRFILLPATH_set(kNoBounds)); },
         true, false, {10, 10, 30, 20}, {1, 4, 0}},
        {"stroked", [&](EmfWriter& e) { rectangle(e); e.Add(U_EMRENDPATH_set()); e.Add(U_EMRSTROKEPATH_set(kNoBounds)); },
         false, true, {10, 10, 30, 20}, {1, 4, 0}},
        {"stroked and filled, winding", [&](EmfWriter& e) {
             e.Add(U_EMRSETPOLYFILLMODE_set(U_WINDING));
             rectangle(e);
             e.Add(U_EMRENDPATH_set());
             e.Add(U_EMRSTROKEANDFILLPATH_set(kNoBounds));
         },
         true, true, {10, 10, 30, 20}, {1, 4, 0}, Qt::WindingFill},
        {"curves from the current position", [&](EmfWriter& e) {
             // The figure runs from (10, 20) over the curve to (50, 20), and closing it adds one
             // straight line back. The expected top of 0 is that of the control points; the curve
             // itself rises no higher than y = 5.
             e.Add(U_EMRBEGINPATH_set());
             e.Add(U_EMRMOVETOEX_set(point32_set(10, 20)));
             e.Add(U_EMRPOLYBEZIERTO16_set(kNoBounds, 3, curve));
             e.Add(U_EMRCLOSEFIGURE_set());
             e.Add(U_EMRENDPATH_set());
             e.Add(U_EMRFILLPATH_set(kNoBounds));
         },
         true, false, {10, 0, 40, 20}, {1, 1, 1}},
        {"shapes as figures of their own", [](EmfWriter& e) {
             // A rectangle adds one move and four lines, an ellipse one move and four curves,
             // which makes {2, 4, 4}. Had the second shape been joined to the first, there would
             // be one move less and a line more.
             e.Add(U_EMRBEGINPATH_set());
             e.Add(U_EMRRECTANGLE_set(Box(10, 10, 20, 20)));
             e.Add(U_EMRELLIPSE_set(Box(30, 10, 50, 30)));
             e.Add(U_EMRENDPATH_set());
             e.Add(U_EMRFILLPATH_set(kNoBounds));
         },
         true, false, {10, 10, 40, 20}, {2, 4, 4}},
        {"flattened", [&](EmfWriter& e) {
             // The path is flattened after its end, since the record works on a finished path. How
             // many lines replace the four curves depends on the tolerance, so the case leaves the
             // number open.
             e.Add(U_EMRBEGINPATH_set());
             e.Add(U_EMRELLIPSE_set(Box(30, 10, 50, 30)));
             e.Add(U_EMRENDPATH_set());
             e.Add(U_EMRFLATTENPATH_set());
             e.Add(U_EMRFILLPATH_set(kNoBounds));
         },
         true, false, {30, 10, 20, 20}, {}},
        {"widened by the pen, then filled", [&](EmfWriter& e) {
             // Widening uses the pen selected at that time. A pen of 6 reaches 3 to each side of
             // the outline, so the 30 by 20 rectangle at (10, 10) becomes 36 by 26 at (7, 7).
             // Mitred joins keep its corners square.
             e.Select(e.ExtPen(U_PS_GEOMETRIC | U_PS_ENDCAP_FLAT | U_PS_JOIN_MITER, 6, clBlack));
             rectangle(e);
             e.Add(U_EMRENDPATH_set());
             e.Add(U_EMRWIDENPATH_set());
             e.Add(U_EMRFILLPATH_set(kNoBounds));
         },
         true, false, {7, 7, 36, 26}, {}},
        {"poly-draw", [&](EmfWriter& e) {
             e.Add(U_EMRBEGINPATH_set());
             e.Add(PolyDraw(6, drawn, kinds));
             e.Add(U_EMRENDPATH_set());
             e.Add(U_EMRSTROKEPATH_set(kNoBounds));
         },
         false, true, {10, 0, 50, 40}, {1, 3, 1}},
    };
    for (const Case& c : cases) {
        // The count is taken over all records and not just the shapes, so a line or rectangle that
        // slipped out while the path was being built would be noticed.
        const std::vector<CanvasRecord> records = Played(Written(c.records));
        ASSERT_EQ(records.size(), 1u) << c.what << ": nothing is drawn while the path is built";
        ASSERT_TRUE(records[0].shape) << c.what;
        const CanvasShape& shape = *records[0].shape;
        EXPECT_EQ(shape.kind, CanvasShape::Kind::Path) << c.what;
        EXPECT_EQ(shape.filled, c.filled) << c.what;
        EXPECT_EQ(shape.stroked, c.stroked) << c.what;
        // The rectangle around the control points can be known exactly from the records, whereas
        // the tight bounds of a curve would have to be computed.
        const QRectF bounds = shape.outline.controlPointRect();
        EXPECT_NEAR(bounds.left(), c.bounds.left(), 0.01) << c.what;
        EXPECT_NEAR(bounds.top(), c.bounds.top(), 0.01) << c.what;
        EXPECT_NEAR(bounds.width(), c.bounds.width(), 0.01) << c.what;
        EXPECT_NEAR(bounds.height(), c.bounds.height(), 0.01) << c.what;
        if (c.elements.moves > 0)
            EXPECT_EQ(CountElements(shape.outline), c.elements) << c.what;
        else
            EXPECT_EQ(CountElements(shape.outline).curves, 0) << c.what;
        EXPECT_EQ(shape.outline.fillRule(), c.rule) << c.what;
    }
}

TEST(MetafileRecords, PathsThatAreNotFinishedOrAreAbortedDrawNothing)
{
    const Records cases[] = {
        [](EmfWriter& e) { // filled before its end
            e.Add(U_EMRBEGINPATH_set());
            e.Add(U_EMRRECTANGLE_set(Box(10, 10, 20, 20)));
            e.Add(U_EMRFILLPATH_set(kNoBounds));
        },
        [](EmfWriter& e) { // aborted
            e.Add(U_EMRBEGINPATH_set());
            e.Add(U_EMRRECTANGLE_set(Box(10, 10, 20, 20)));
            e.Add(U_EMRENDPATH_set());
            e.Add(U_EMRABORTPATH_set());
            e.Add(U_EMRFILLPATH_set(kNoBounds));
        },
        [](EmfWriter& e) { // filled twice: the first fill ends it
            e.Add(U_EMRBEGINPATH_set());
            e.Add(U_EMRENDPATH_set());
            e.Add(U_EMRFILLPATH_set(kNoBounds));
            e.Add(U_EMRSTROKEPATH_set(kNoBounds));
        },
        [](EmfWriter& e) { // a figure that never ends
            e.Add(U_EMRBEGINPATH_set());
            e.Add(U_EMRMOVETOEX_set(point32_set(0, 0)));
            for (int i = 0; i < 1000; ++i)
                e.Add(U_EMRLINETO_set(point32_set(i % 100, i / 10)));
        },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(Played(Written(cases[i])).empty()) << i;
}

TEST(MetafileRecords, ClipPathsCutWhatFollows)
{
    // A square with a square hole, as the clip: the hole's pixels are not drawn.
    const std::vector<std::uint8_t> bytes = Written([](EmfWriter& e) {
        // Both rectangles go into one path. By the alternate rule, which is in force when no mode
        // is set, the inner one is cut out of the clip.
        e.Add(U_EMRBEGINPATH_set());
        e.Add(U_EMRRECTANGLE_set(Box(10, 10, 110, 110)));
        e.Add(U_EMRRECTANGLE_set(Box(40, 40, 80, 80)));
        e.Add(U_EMRENDPATH_set());
        // Copying replaces the clip with the path, and uses the path up. The rectangle that
        // follows is drawn directly again instead of being added to it.
        e.Add(U_EMRSELECTCLIPPATH_set(U_RGN_COPY));
        // Without a pen the pixels tested below can take their colour from the brush alone.
        e.Select(U_NULL_PEN);
        e.Select(e.Brush(U_BS_SOLID, clBlue));
        e.Add(U_EMRRECTANGLE_set(Box(0, 0, 200, 150)));
    });
    // The two rectangles of the path leave no record, so the one record is the big blue rectangle,
    // and it carries the clip it was drawn under.
    const std::vector<CanvasRecord> records = Played(bytes);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_TRUE(records[0].clip);
    EXPECT_EQ(records[0].clip->boundingRect(), QRect(10, 10, 100, 100));
    EXPECT_FALSE(records[0].clip->contains(QPoint(60, 60)));
    EXPECT_TRUE(records[0].clip->contains(QPoint(20, 60)));
    // The same bytes in pixels: (20, 60) lies in the ring, (60, 60) in the hole, and (150, 60)
    // inside the blue rectangle but outside the clip.
    const QImage image = Render(bytes);
    EXPECT_EQ(At(image, 20, 60), clBlue);
    EXPECT_EQ(At(image, 60, 60), clWhite);
    EXPECT_EQ(At(image, 150, 60), clWhite);
}

// World transforms.

TEST(MetafileRecords, WorldTransformsActBeforeTheMapping)
{
    using Kind = CanvasRecord::Kind;
    const Records square = [](EmfWriter& e) { e.Add(U_EMRRECTANGLE_set(Box(10, 10, 20, 20))); };
    // The transform is captured by value, because the returned function runs long after this call
    // has ended.
    auto world = [](U_XFORM transform) {
        return [=](EmfWriter& e) { e.Add(U_EMRSETWORLDTRANSFORM_set(transform)); };
    };
    struct Case {
        const char* what;
        Records setUp;
        // A rectangle that is only scaled or moved stays a rectangle; one that is turned arrives
        // as a shape with an outline, even when the turn is a full quarter.
        Kind kind;
        QRect bounds; // of the rectangle drawn, or of the outline drawn for it
    };
    // A point goes to (x * m11 + y * m21 + dx, x * m12 + y * m22 + dy). For the quarter turn that
    // is (100 - y, x), so the square from 10 to 20 lands at 80 to 90 across and 10 to 20 down.
    const Case cases[] = {
        {"none", [](EmfWriter&) {}, Kind::Rectangle, {10, 10, 10, 10}},
        {"scaled twice", world(xform_set(2, 0, 0, 2, 0, 0)), Kind::Rectangle, {20, 20, 20, 20}},
        {"turned a quarter and moved", world(xform_set(0, 1, -1, 0, 100, 0)), Kind::Shape, {80, 10, 10, 10}},
        {"a scale left of a move: scaled first", [](EmfWriter& e) {
             // The square's left edge is scaled and then moved: 10 * 2 + 5 = 25.
             e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 5, 0)));
             e.Add(U_EMRMODIFYWORLDTRANSFORM_set(xform_set(2, 0, 0, 2, 0, 0), U_MWT_LEFTMULTIPLY));
         },
         Kind::Rectangle, {25, 20, 20, 20}},
        {"a scale right of a move: moved first", [](EmfWriter& e) {
             // The same two transforms the other way about: (10 + 5) * 2 = 30. The pair of cases
             // would catch the two multiplications being swapped.
             e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 5, 0)));
             e.Add(U_EMRMODIFYWORLDTRANSFORM_set(xform_set(2, 0, 0, 2, 0, 0), U_MWT_RIGHTMULTIPLY));
         },
         Kind::Rectangle, {30, 20, 20, 20}},
        {"back to none", [](EmfWriter& e) {
             // The mode for the identity ignores the matrix that comes with it, so neither the
             // earlier factor of 2 nor the 3 given here remains.
             e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(2, 0, 0, 2, 5, 0)));
             e.Add(U_EMRMODIFYWORLDTRANSFORM_set(xform_set(3, 0, 0, 3, 0, 0), U_MWT_IDENTITY));
         },
         Kind::Rectangle, {10, 10, 10, 10}},
        {"with the window and viewport", [](EmfWriter& e) {
             // The mapping mode comes first, as the extents take effect only in a mode that lets
             // them be set. The world transform makes 10 into 40, the mapping halves it to 20, and
             // the viewport origin adds 7 across, which gives 27 and 20. The side of 10 becomes 40
             // and then 20.
             e.Add(U_EMRSETMAPMODE_set(U_MM_ANISOTROPIC));
             e.Add(U_EMRSETWINDOWEXTEX_set(sizel_set(100, 100)));
             e.Add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(50, 50)));
             e.Add(U_EMRSETVIEWPORTORGEX_set(point32_set(7, 0)));
             e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(4, 0, 0, 4, 0, 0)));
         },
         Kind::Rectangle, {27, 20, 20, 20}},
        {"kept and given back by the saved state", [](EmfWriter& e) {
             // The quarter turn is set between saving and restoring, and -1 restores the state
             // saved last, so the square is drawn at double size and still as a plain rectangle.
             e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(2, 0, 0, 2, 0, 0)));
             e.Add(U_EMRSAVEDC_set());
             e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(0, 1, -1, 0, 100, 0)));
             e.Add(U_EMRRESTOREDC_set(-1));
         },
         Kind::Rectangle, {20, 20, 20, 20}},
        {"one that is no number or overflows is refused", [](EmfWriter& e) {
             e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(2, 0, 0, 2, 0, 0)));
             // Eight of the products, up to 2e304, still fit a double and may well be taken. The
             // saved state brings the factor of 2 back after them.
             e.Add(U_EMRSAVEDC_set());
             for (int i = 0; i < 9; ++i) // 1e38 to the ninth is beyond any double
                 e.Add(U_EMRMODIFYWORLDTRANSFORM_set(xform_set(1e38f, 0, 0, 1e38f, 0, 0), U_MWT_LEFTMULTIPLY));
             e.Add(U_EMRRESTOREDC_set(-1));
             // Neither the infinity nor the NaN may replace or spoil the transform in force, so
             // the expected square is still the one scaled by 2.
             e.Add(U_EMRMODIFYWORLDTRANSFORM_set(xform_set(std::numeric_limits<float>::infinity(), 0, 0, 1, 0, 0),
                                                 U_MWT_LEFTMULTIPLY));
             e.Add(U_EMRMODIFYWORLDTRANSFORM_set(xform_set(std::numeric_limits<float>::quiet_NaN(), 0, 0, 1, 0, 0),
                                                 4 /* set */));
         },
         Kind::Rectangle, {20, 20, 20, 20}},
        {"one that flattens everything is refused", world(xform_set(0, 0, 0, 0, 5, 5)), Kind::Rectangle, {10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        // The set-up and the square share one metafile, as a transform would not last from one
        // file to the next.
        const std::vector<CanvasRecord> records = Played(Written([&](EmfWriter& e) {
            c.setUp(e);
            square(e);
        }));
        ASSERT_EQ(records.size(), 1u) << c.what;
        EXPECT_EQ(records[0].kind, c.kind) << c.what;
        // A rectangle record carries its place itself, while a turned one has it only in its
        // outline. Rounding to whole pixels takes away what the floating-point transform may have
        // left.
        const QRect bounds = c.kind == Kind::Rectangle ? ToQRect(records[0].rect)
                                                       : records[0].shape->outline.boundingRect().toRect();
        EXPECT_EQ(bounds, c.bounds) << c.what;
    }
}

TEST(MetafileRecords, TurnedShapesAndTextFollowTheWorldTransform)
{
    // Fixed metrics make the text's layout independent of the fonts installed on the machine. They
    // are declared before the object that puts them in force, so they outlive it.
    const FixedWidthTextMetrics metrics(7, 12, 3);
    ScopedTextMetrics fixed(metrics);
    const std::vector<CanvasRecord> records = Played(Written([](EmfWriter& e) {
        // A quarter turn counter-clockwise on the page about (100, 100).
        e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(0, -1, 1, 0, 0, 200)));
        // The transform takes (x, y) to (y, 200 - x). The box of 100 to 140 by 90 to 110 therefore
        // becomes 90 to 110 across and 60 to 100 down: the 40 by 20 ellipse now stands upright.
        e.Add(U_EMRELLIPSE_set(Box(100, 90, 140, 110)));
        e.Select(e.Font(-16, "Arial"));
        e.Text(100, 100, "ab", {10, 10});
    }));
    ASSERT_EQ(records.size(), 2u);
    ASSERT_TRUE(records[0].shape);
    // A turned ellipse can no longer be given by its box, so it is handed over as a path.
    EXPECT_EQ(records[0].shape->kind, CanvasShape::Kind::Path);
    EXPECT_TRUE(records[0].shape->filled);
    EXPECT_EQ(records[0].shape->outline.boundingRect(), QRectF(90, 60, 20, 40));
    ASSERT_TRUE(records[1].text);
    // Escapement is in tenths of a degree, so 900 is the quarter turn. The font was made without
    // one; the angle comes from the transform.
    EXPECT_EQ(records[1].text->font.escapement, 900);
    // (100, 100) is the centre of the turn and stays where it is. The positions run along the
    // turned baseline, which is why they are still 0 and 10.
    EXPECT_EQ(records[1].text->origin, QPoint(100, 100));
    EXPECT_EQ(records[1].text->positions, (std::vector<int>{0, 10}));
}

// Pens.

TEST(MetafileRecords, GeometricPensKeepTheirEndsJoinsAndMiterLimit)
{
    struct Case {
        const char* what;
        std::uint32_t style;
        int endCap;
        int join;
    };
    // Round ends and round joins are the absence of any other bits in the style, so the first case
    // names neither.
    const Case cases[] = {
        {"round", U_PS_GEOMETRIC, pecRound, pjRound},
        {"flat and mitred", U_PS_GEOMETRIC | U_PS_ENDCAP_FLAT | U_PS_JOIN_MITER, pecFlat, pjMiter},
        {"square and bevelled", U_PS_GEOMETRIC | U_PS_ENDCAP_SQUARE | U_PS_JOIN_BEVEL, pecSquare, pjBevel},
    };
    for (const Case& c : cases) {
        const std::vector<CanvasRecord> records = Played(Written([&](EmfWriter& e) {
            e.Select(e.ExtPen(c.style, 8, clRed));
            // The miter limit is set after the pen has been selected. It belongs to the drawing
            // state and not to the pen object, and must still reach the pen that the line is drawn
            // with.
            e.Add(U_EMRSETMITERLIMIT_set(3));
            const U_POINT16 corner[] = {P16(10, 50), P16(30, 10), P16(50, 50)};
            e.Add(U_EMRPOLYLINE16_set(kNoBounds, 3, corner));
        }));
        ASSERT_EQ(records.size(), 1u) << c.what;
        const Pen& pen = records[0].pen;
        EXPECT_EQ(pen.width, 8) << c.what;
        EXPECT_EQ(pen.color, clRed) << c.what;
        EXPECT_EQ(pen.endCap, c.endCap) << c.what;
        EXPECT_EQ(pen.join, c.join) << c.what;
        EXPECT_EQ(pen.miterLimit, 3) << c.what;
    }
    // Windows metafiles carry the same bits in their pen style.
    WmfWriter wmf(1, 1, 96);
    wmf.Select(wmf.Pen(U_PS_ENDCAP_FLAT | U_PS_JOIN_BEVEL, 5, clBlue));
    wmf.Add(U_WMRLINETO_set(P16(50, 50)));
    RecordingCanvas canvas;
    Metafile::FromBytes(wmf.Finish()).Play(canvas, TRect{0, 0, 96, 96});
    ASSERT_EQ(canvas.Records().size(), 1u);
    EXPECT_EQ(canvas.Records()[0].pen.endCap, pecFlat);
    EXPECT_EQ(canvas.Records()[0].pen.join, pjBevel);
}

TEST(MetafileRecords, WindowsPolygonSetsKeepTheirHolesByTheFillMode)
{
    // A square in a square, both the same way round: a hole by the alternate rule, none by the
    // winding rule. The escape that sets the miter limit reaches the pen.
    for (const std::uint16_t mode : {std::uint16_t{U_ALTERNATE}, std::uint16_t{U_WINDING}}) {
        // A new file is written for each mode, and a played mode lasts for its own file only.
        WmfWriter wmf(1, 1, 96);
        wmf.Select(wmf.Pen(U_PS_NULL, 0, clBlack));
        wmf.Select(wmf.Brush(U_BS_SOLID, clBlue));
        wmf.Add(U_WMRSETPOLYFILLMODE_set(mode));
        const std::int32_t limit = 3;
        // The escape carries four bytes of data, the limit as a 32-bit integer.
        wmf.Add(U_WMRESCAPE_set(23, 4, &limit));
        const U_POINT16 squares[] = {P16(10, 10), P16(80, 10), P16(80, 80), P16(10, 80),
                                     P16(30, 30), P16(60, 30), P16(60, 60), P16(30, 60)};
        const std::uint16_t counts[] = {4, 4};
        wmf.Add(U_WMRPOLYPOLYGON_set(2, counts, squares));
        // One metafile is played twice, first into pixels and then into a recording. Playing does
        // not change it, so both show the same drawing.
        const Metafile metafile = Metafile::FromBytes(wmf.Finish());
        QImage image(96, 96, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        metafile.Play(canvas, TRect{0, 0, 96, 96});
        EXPECT_EQ(At(image, 20, 45), clBlue) << mode;
        // The point lies inside both squares. Going the same way round, they give it a winding
        // number of 2, which fills it, while two crossings are an even number and leave it out by
        // the alternate rule.
        EXPECT_EQ(At(image, 45, 45), mode == U_WINDING ? clBlue : clWhite) << mode;
        RecordingCanvas recording;
        metafile.Play(recording, TRect{0, 0, 96, 96});
        ASSERT_EQ(recording.Records().size(), 1u);
        EXPECT_EQ(recording.Records()[0].shape->kind, CanvasShape::Kind::PolyPolygon);
        // The pen is a null pen here and draws nothing, yet the limit is still handed over with
        // it.
        EXPECT_EQ(recording.Records()[0].pen.miterLimit, 3);
    }
}

// Gradients and blends.

std::vector<std::uint8_t> Gradient(std::uint32_t mode, std::vector<U_TRIVERTEX> vertices, std::vector<std::uint32_t> objects)
{
    // A triangle names three vertices and a rectangle two opposite corners, so the number of
    // objects in the record is the number of indexes divided by this: {0, 1} is one rectangle, {0,
    // 1, 2} one triangle.
    const std::uint32_t perObject = mode == U_GRADIENT_FILL_TRIANGLE ? 3 : 2;
    return Written([&](EmfWriter& e) {
        e.Add(U_EMRGRADIENTFILL_set(kNoBounds, static_cast<std::uint32_t>(vertices.size()),
                                    static_cast<std::uint32_t>(objects.size() / perObject), mode, vertices.data(),
                                    objects.data()));
    });
}

U_TRIVERTEX Vertex(int x, int y, TColor color)
{
    // Vertex colours have 16 bits a channel, with the 8-bit value in the upper byte. Red moves up
    // from the lowest byte, green is already in place and blue moves down: each full channel
    // becomes 0xFF00.
    return U_TRIVERTEX{x, y, static_cast<std::uint16_t>((color & 0xFF) << 8), static_cast<std::uint16_t>(color & 0xFF00),
                       static_cast<std::uint16_t>((color >> 8) & 0xFF00), 0};
}

TEST(MetafileRecords, GradientsShadeBetweenTheirCorners)
{
    // Red to blue over 100 pixels: the first column red, the middle half and half, the last one
    // short of blue by a hundredth.
    const QImage across = Render(Gradient(U_GRADIENT_FILL_RECT_H, {Vertex(10, 10, clRed), Vertex(110, 30, clBlue)}, {0, 1}));
    EXPECT_EQ(At(across, 10, 20), clRed);
    // Column 60 is 50 of 100 steps along, so red and blue are both 127.5, rounded to 0x80. The
    // same value at rows 10 and 29 shows that the shade does not change down the rectangle.
    EXPECT_EQ(At(across, 60, 10), 0x800080);
    EXPECT_EQ(At(across, 60, 29), 0x800080);
    // 99 of 100 steps along: blue is 255 * 0.99 = 252 (0xFC) and red 255 * 0.01, rounded to 3.
    EXPECT_EQ(At(across, 109, 20), 0xFC0003);
    EXPECT_EQ(At(across, 60, 30), clWhite); // bottom and right edges left out, as rectangles leave them
    EXPECT_EQ(At(across, 110, 20), clWhite);

    const QImage down = Render(Gradient(U_GRADIENT_FILL_RECT_V, {Vertex(10, 10, clRed), Vertex(30, 110, clLime)}, {0, 1}));
    EXPECT_EQ(At(down, 20, 10), clRed);
    // Row 60 is halfway from 10 to 110, so red and green are at 0x80 each; this time the column
    // plays no part.
    EXPECT_EQ(At(down, 20, 60), 0x008080);

    const QImage triangle = Render(Gradient(U_GRADIENT_FILL_TRIANGLE,
                                            {Vertex(10, 10, clRed), Vertex(150, 10, clLime), Vertex(10, 150, clBlue)},
                                            {0, 1, 2}));
    EXPECT_EQ(At(triangle, 10, 10), clRed);
    // Both short edges are 140 long, so 70 along either of them is an even mix of its two ends,
    // with nothing of the third corner.
    EXPECT_EQ(At(triangle, 80, 10), 0x008080);
    EXPECT_EQ(At(triangle, 10, 80), 0x800080);
    const TColor nearLongEdge = At(triangle, 79, 79); // between lime and blue, red all but gone
    // 69 of 140 along both edges gives lime and blue about 126 each (255 * 69 / 140) and leaves
    // red 2 parts in 140, not quite 4. The margins leave room for where in the pixel the colour is
    // taken.
    EXPECT_LE(nearLongEdge & 0xFF, 4);
    EXPECT_NEAR((nearLongEdge >> 8) & 0xFF, 126, 1);
    EXPECT_NEAR((nearLongEdge >> 16) & 0xFF, 126, 1);
    EXPECT_EQ(At(triangle, 80, 80), clWhite); // its centre beyond the long edge
}

// A bottom-up 32-bit DIB of one colour and alpha.
std::vector<char> Pixels32(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
{
    std::vector<char> pixels;
    // Each pixel is stored as blue, green, red, alpha. Rows of four bytes a pixel need no padding,
    // and with a single colour the order of the rows makes no difference.
    for (int i = 0; i < width * height; ++i)
        for (std::uint8_t byte : {blue, green, red, alpha})
            pixels.push_back(static_cast<char>(byte));
    return pixels;
}

std::vector<std::uint8_t> Blended(std::vector<char> pixels, std::uint8_t constantAlpha, bool ownAlpha)
{
    return Written([&](EmfWriter& e) {
        // The header fixes the bitmap at 4 by 4 pixels of 32 bits, so the caller has to pass
        // exactly the 64 bytes that Pixels32(4, 4, ...) makes.
        U_BITMAPINFOHEADER header = bitmapinfoheader_set(4, 4, 1, 32, U_BI_RGB, static_cast<std::uint32_t>(pixels.size()), 0, 0, 0, 0);
        PU_BITMAPINFO info = bitmapinfo_set(header, nullptr);
        // Two separate means: the constant applies to the whole bitmap, while the flag makes each
        // pixel's own alpha count as well.
        const U_BLEND blend{0, 0, constantAlpha, static_cast<std::uint8_t>(ownAlpha ? U_AC_SRC_ALPHA : 0)};
        // The 4 by 4 bitmap is stretched over 40 by 40 pixels from (10, 10). The test can
        // therefore look at (30, 30) well inside it and at (5, 5) outside.
        e.Add(U_EMRALPHABLEND_set(kNoBounds, point32_set(10, 10), point32_set(40, 40), point32_set(0, 0), point32_set(4, 4),
                                  xform_set(1, 0, 0, 1, 0, 0), Rgb(clWhite), U_DIB_RGB_COLORS, blend, info,
                                  static_cast<std::uint32_t>(pixels.size()), pixels.data()));
        // The record holds its own copy of the bitmap header, so the one allocated above is
        // released here.
        std::free(info);
    });
}

TEST(MetafileRecords, BlendsMixTheBitmapWithWhatIsThere)
{
    struct Case {
        const char* what;
        std::vector<char> pixels;
        std::uint8_t constantAlpha;
        bool ownAlpha;
        TColor expected;
    };
    // Half of red over white leaves 127 of the white's green and blue, 0x7F7FFF. In the
    // premultiplied case the stored red of 128 is already halved, and 128 + 127 gives the full
    // 255; multiplying it by its alpha again would leave red at about 191.
    const Case cases[] = {
        {"opaque", Pixels32(4, 4, 255, 0, 0, 255), 255, false, clRed},
        {"half by the constant", Pixels32(4, 4, 255, 0, 0, 255), 128, false, 0x7F7FFF},
        {"half by its own alpha, premultiplied", Pixels32(4, 4, 128, 0, 0, 128), 255, true, 0x7F7FFF},
        {"its own alpha ignored without the flag", Pixels32(4, 4, 128, 0, 0, 128), 255, false, 0x000080},
        {"transparent", Pixels32(4, 4, 0, 0, 0, 0), 255, true, clWhite},
    };
    for (const Case& c : cases) {
        const QImage image = Render(Blended(c.pixels, c.constantAlpha, c.ownAlpha));
        EXPECT_EQ(At(image, 30, 30), c.expected) << c.what;
        EXPECT_EQ(At(image, 5, 5), clWhite) << c.what;
    }
}

// A comment of EMF+ records: each its type, flags and data.
void AddPlus(EmfWriter& emf, std::vector<std::tuple<std::uint16_t, std::uint16_t, std::vector<std::uint32_t>>> records)
{
    // The signature opens the comment once; the records then follow one another without gaps.
    std::vector<std::uint32_t> data{0x2B464D45}; // "EMF+"
    for (const auto& [type, flags, words] : records) {
        data.push_back(type | (flags << 16));
        // The first length counts the record's header of 12 bytes and the second does not: the
        // fill below has six words, so it writes 36 and then 24.
        data.push_back(static_cast<std::uint32_t>(12 + 4 * words.size()));
        data.push_back(static_cast<std::uint32_t>(4 * words.size()));
        data.insert(data.end(), words.begin(), words.end());
    }
    emf.Add(U_EMRCOMMENT_set(static_cast<std::uint32_t>(4 * data.size()), reinterpret_cast<const char*>(data.data())));
}

TEST(MetafileRecords, DualFilesDrawTheirGdiRecords)
{
    // The EMF+ part fills the square red; its GDI records, which systems without EMF+ draw, blue.
    const Records gdi = [](EmfWriter& e) {
        // Without a pen the square is plain blue, with no black outline to tell apart from the
        // EMF+ part.
        e.Select(U_NULL_PEN);
        e.Select(e.Brush(U_BS_SOLID, clBlue));
        e.Add(U_EMRRECTANGLE_set(Box(20, 20, 80, 80)));
    };
    constexpr std::uint16_t kHeader = 0x4001, kEndOfFile = 0x4002, kGetDc = 0x4004, kFillRects = 0x400A;
    constexpr std::uint16_t kDual = 1, kColourBrush = 0x8000;
    // The data of these records are 32-bit words, so a float goes in by its bit pattern and not by
    // its value.
    auto f = [](float value) { return std::bit_cast<std::uint32_t>(value); };
    const std::vector<std::uint8_t> dual = Written([&](EmfWriter& e) {
        // The dual flag in the header says that the file's GDI records hold the whole picture too,
        // so the red fill and the blue rectangle are two versions of one square.
        AddPlus(e, {{kHeader, kDual, {0xDBC01002, 0, 96, 96}},
                    {kFillRects, kColourBrush, {0xFFFF0000, 1, f(20), f(20), f(60), f(60)}},
                    {kGetDc, 0, {}}});
        gdi(e);
        AddPlus(e, {{kEndOfFile, 0, {}}});
    });
    const QImage image = Render(dual);
    EXPECT_EQ(At(image, 50, 50), clBlue);
    // The whole picture must equal that of the GDI records played alone, so red may not show
    // anywhere, the edges of the square included.
    EXPECT_EQ(image, Render(Written(gdi)));
}

// Damaged and hostile input.

TEST(MetafileRecords, HostilePathsAndTransformsStayBounded)
{
    // One clock runs over the whole test. Its generous limit at the end is there to catch work
    // that grows with the size of the coordinates, not to measure speed.
    QElapsedTimer timer;
    timer.start();
    // A path that outgrows the most a path may hold is dropped whole; what follows draws.
    EmfWriter huge;
    huge.Add(U_EMRBEGINPATH_set());
    // Six records of 200000 points make 1.2 million in a single path. The points themselves are
    // ordinary ones, so it is their number alone that is tried here.
    std::vector<U_POINT16> points(200000);
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = P16(static_cast<int>(i % 200), static_cast<int>(i % 150));
    for (int i = 0; i < 6; ++i)
        huge.Add(U_EMRPOLYLINETO16_set(kNoBounds, static_cast<std::uint32_t>(points.size()), points.data()));
    huge.Add(U_EMRENDPATH_set());
    huge.Add(U_EMRSTROKEANDFILLPATH_set(kNoBounds));
    huge.Add(U_EMRELLIPSE_set(Box(10, 10, 20, 20)));
    // The stroke and fill of the dropped path must leave no shape, and the ellipse must come out
    // as an ellipse and not as part of a path still thought to be open.
    const std::vector<CanvasRecord> shapes = Shapes(Played(huge.Finish()));
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].shape->kind, CanvasShape::Kind::Ellipse);

    // Points and transforms far beyond the page: drawn only where they show, at once.
    const std::vector<std::uint8_t> far = Written([](EmfWriter& e) {
        e.Select(e.ExtPen(U_PS_GEOMETRIC | U_PS_JOIN_MITER, 9, clRed));
        // With this limit a mitre may be as long as a thousand pen widths, so sharp corners can
        // reach thousands of units past their points.
        e.Add(U_EMRSETMITERLIMIT_set(1000));
        e.Select(e.Brush(U_BS_SOLID, clBlue));
        // Coordinates of 2e9 times 1e9 come to 2e18, far beyond what 32-bit positions can hold.
        // The small skew keeps the ellipse from being drawn as a simple box shape.
        e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(1e9f, 0.5f, 0.25f, 1e9f, -1e15f, 1e15f)));
        e.Add(U_EMRELLIPSE_set(Box(-2000000000, -2000000000, 2000000000, 2000000000)));
        // Back to the identity, so that the shapes below are extreme through their own coordinates
        // and not through the transform.
        e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 0, 0)));
        e.Add(U_EMRBEGINPATH_set());
        // A sliver 4e9 long and 20 high whose tip lies far to the right of the page. It crosses
        // the page, so it cannot just be thrown away as out of sight.
        const U_POINTL wedge[] = {point32_set(-2000000000, 50), point32_set(2000000000, 60), point32_set(-2000000000, 70)};
        e.Add(U_EMRPOLYLINETO_set(kNoBounds, 3, wedge));
        e.Add(U_EMRCLOSEFIGURE_set());
        e.Add(U_EMRENDPATH_set());
        e.Add(U_EMRWIDENPATH_set());
        e.Add(U_EMRSTROKEANDFILLPATH_set(kNoBounds));
        // A sweep of 1e30 degrees is more than 1e27 turns; following it turn by turn would never
        // end.
        e.Add(U_EMRANGLEARC_set(point32_set(0, 0), 2000000000u, 0, 1e30f));
        // The pie becomes the clip, so an enormous outline also has to be turned into a region
        // without the cost growing with its size.
        e.Add(U_EMRBEGINPATH_set());
        e.Add(U_EMRPIE_set(Box(-2000000000, -2000000000, 2000000000, 2000000000), point32_set(0, 0), point32_set(1, 1)));
        e.Add(U_EMRENDPATH_set());
        e.Add(U_EMRSELECTCLIPPATH_set(U_RGN_COPY));
        const U_TRIVERTEX corners[] = {Vertex(-2000000000, -2000000000, clRed), Vertex(2000000000, 2000000000, clLime)};
        // Four pairs of indexes: the corners in order, in reverse, in order again, and a last pair
        // naming vertex 7 where there are only two.
        const std::uint32_t rectangles[] = {0, 1, 1, 0, 0, 1, 7, 0};
        e.Add(U_EMRGRADIENTFILL_set(kNoBounds, 2, 4, U_GRADIENT_FILL_RECT_H, const_cast<PU_TRIVERTEX>(corners), rectangles));
    });
    // The pixels are not looked at. What counts is that painting comes to an end, within the time
    // checked below.
    Render(far);
    // What the player paints itself stays within where it can show, however wide the pen.
    for (const CanvasRecord& record : Played(far)) {
        if (record.kind != CanvasRecord::Kind::Image)
            continue;
        // The product is taken in double, as two large int sides could overflow before the
        // comparison.
        EXPECT_LE(static_cast<double>(record.image.width()) * record.image.height(), metafile::Player::kMaxDrawnPixels);
        EXPECT_GE(record.rect.Left, -4);
        EXPECT_LE(record.rect.Right, kWidth + 4);
    }
    EXPECT_LT(timer.elapsed(), 20000);
}

TEST(MetafileRecords, DamagedRecordsArePassedOver)
{
    // Each record cut or bent within itself; the rectangle after it still draws.
    const U_POINTL points[] = {point32_set(10, 10), point32_set(20, 20), point32_set(30, 10)};
    // A curve needs three points but has one here, and 0x20 is neither a move, a line nor a curve.
    const std::uint8_t badKinds[] = {U_PT_MOVETO, U_PT_BEZIERTO, 0x20};
    const U_TRIVERTEX corners[] = {Vertex(0, 0, clRed), Vertex(10, 10, clBlue)};
    // The second index points past the two vertices. The case with gradient mode 7, which is not a
    // mode, uses it as well.
    const std::uint32_t outOfRange[] = {0, 5};
    const Records cases[] = {
        [&](EmfWriter& e) { e.Add(PolyDraw(3, points, badKinds)); },
        [&](EmfWriter& e) {
            e.Add(U_EMRGRADIENTFILL_set(kNoBounds, 2, 1, U_GRADIENT_FILL_RECT_H, const_cast<PU_TRIVERTEX>(corners), outOfRange));
        },
        [&](EmfWriter& e) {
            e.Add(U_EMRGRADIENTFILL_set(kNoBounds, 2, 1, 7, const_cast<PU_TRIVERTEX>(corners), outOfRange));
        },
        [](EmfWriter& e) { e.Add(U_EMRMODIFYWORLDTRANSFORM_set(xform_set(2, 0, 0, 2, 0, 0), 9)); },
        [](EmfWriter& e) { e.Add(U_EMRSETPOLYFILLMODE_set(7)); e.Add(U_EMRSETARCDIRECTION_set(0)); },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The good rectangle stands in the same file right after the damaged record, so it appears
        // only if the player has found its way to the next record.
        const std::vector<CanvasRecord> records = Played(Written([&](EmfWriter& e) {
            cases[i](e);
            e.Add(U_EMRRECTANGLE_set(Box(10, 10, 20, 20)));
        }));
        // Stops the test here, as back() on an empty list is undefined.
        ASSERT_FALSE(records.empty()) << i;
        // Only the last record is looked at, which leaves open whether the damaged one draws a
        // part of itself.
        EXPECT_EQ(records.back().kind, CanvasRecord::Kind::Rectangle) << i;
        // This also shows that a transform with an unknown mode was not applied: scaled by 2, the
        // rectangle would lie at 20 to 40.
        EXPECT_EQ(records.back().rect, (TRect{10, 10, 20, 20})) << i;
        // A fill mode that does not exist must leave the one in force, here the alternate rule of
        // a fresh drawing state.
        EXPECT_EQ(records.back().fillMode, fmAlternate) << i;
    }
}

} // namespace

// The records of pixels, regions, other blits and text forms.

namespace {

// A poly-text record of Unicode strings, written here (libuemf has no writer for it): each string
// at its reference point with its advances.
char* PolyTextW(const std::vector<std::tuple<int, int, std::u16string, std::vector<std::int32_t>>>& strings)
{
    constexpr std::uint32_t kHeader = 40, kEntry = 40;
    std::vector<std::uint32_t> words(kHeader / 4 + kEntry / 4 * strings.size());
    std::vector<std::uint8_t> tail;
    const std::uint32_t start = static_cast<std::uint32_t>(4 * words.size());
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const auto& [x, y, text, advances] = strings[i];
        std::uint32_t* entry = &words[kHeader / 4 + kEntry / 4 * i];
        entry[0] = static_cast<std::uint32_t>(x);
        entry[1] = static_cast<std::uint32_t>(y);
        entry[2] = static_cast<std::uint32_t>(text.size());
        entry[3] = start + static_cast<std::uint32_t>(tail.size());
        for (char16_t c : text)
            tail.insert(tail.end(), {static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>(c >> 8)});
        while (tail.size() % 4)
            tail.push_back(0);
        entry[4] = U_ETO_NO_RECT;
        entry[9] = start + static_cast<std::uint32_t>(tail.size());
        for (std::int32_t advance : advances)
            for (int b = 0; b < 4; ++b)
                tail.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(advance) >> (8 * b)));
    }
    const std::uint32_t size = start + static_cast<std::uint32_t>(tail.size());
    words[0] = U_EMR_POLYTEXTOUTW;
    words[1] = size;
    words[6] = U_GM_COMPATIBLE;
    words[9] = static_cast<std::uint32_t>(strings.size());
    char* record = static_cast<char*>(std::malloc(size));
    std::memcpy(record, words.data(), 4 * words.size());
    std::memcpy(record + 4 * words.size(), tail.data(), tail.size());
    return record;
}

std::vector<CanvasRecord> OfKind(const std::vector<CanvasRecord>& records, CanvasRecord::Kind kind)
{
    std::vector<CanvasRecord> result;
    for (const CanvasRecord& record : records)
        if (record.kind == kind)
            result.push_back(record);
    return result;
}

TEST(MetafileRecords, PixelsOfAScatterAreEachDrawn)
{
    // 10,000 points of a plot, one record each, some of them on the same pixel.
    std::vector<QPoint> points;
    for (int i = 0; i < 10000; ++i)
        points.emplace_back(10 + (i * 37) % 200, 10 + (i * 53) % 150);
    const std::vector<std::uint8_t> bytes = Written([&](EmfWriter& e) {
        for (std::size_t i = 0; i < points.size(); ++i)
            e.Add(U_EMRSETPIXELV_set(point32_set(points[i].x(), points[i].y()), Rgb(i % 2 ? clRed : clBlue)));
    });
    const std::vector<CanvasRecord> records = Played(bytes);
    ASSERT_EQ(records.size(), points.size());
    for (std::size_t i = 0; i < points.size(); i += 997) {
        EXPECT_EQ(records[i].kind, CanvasRecord::Kind::FillRect) << i;
        EXPECT_EQ(records[i].rect, (TRect{points[i].x(), points[i].y(), points[i].x() + 1, points[i].y() + 1})) << i;
        EXPECT_EQ(records[i].brush.color, i % 2 ? clRed : clBlue) << i;
    }
    const QImage image = Render(bytes);
    std::set<std::pair<int, int>> distinct;
    for (const QPoint& point : points)
        distinct.insert({point.x(), point.y()});
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            coloured += At(image, x, y) != clWhite;
    EXPECT_EQ(coloured, static_cast<int>(distinct.size()));
    EXPECT_EQ(At(image, points[1].x(), points[1].y()), clRed);
    // A picture drawn at twice its size draws each pixel as two by two.
    RecordingCanvas twice;
    Metafile::FromBytes(bytes).Play(twice, TRect{0, 0, 2 * kWidth, 2 * kHeight});
    EXPECT_EQ(twice.Records()[0].rect, (TRect{20, 20, 22, 22}));
}

TEST(MetafileRecords, SmallAndPolyTextDrawTheirStrings)
{
    const FixedWidthTextMetrics metrics(7, 12, 3);
    ScopedTextMetrics fixed(metrics);
    const std::vector<CanvasRecord> records = Played(Written([](EmfWriter& e) {
        e.Select(e.Font(-16, "Arial"));
        e.Add(U_EMRSMALLTEXTOUT_set(point32_set(10, 20), 3, U_ETO_SMALL_CHARS | U_ETO_NO_RECT, U_GM_COMPATIBLE, 1, 1,
                                    kNoBounds, "Ab\xE9"));
        const char16_t wide[] = {u'\u0416', u'x'};
        e.Add(U_EMRSMALLTEXTOUT_set(point32_set(10, 50), 2, U_ETO_NO_RECT, U_GM_COMPATIBLE, 1, 1, kNoBounds,
                                    reinterpret_cast<const char*>(wide)));
        e.Add(PolyTextW({{30, 80, u"one", {9, 9, 9}}, {30, 110, u"two", {5, 5, 5}}}));
    }));
    const std::vector<CanvasRecord> texts = OfKind(records, CanvasRecord::Kind::Text);
    ASSERT_EQ(texts.size(), 4u);
    struct Expected {
        QString text;
        QPoint origin;
        std::vector<int> positions;
    };
    const Expected expected[] = {{QString::fromUtf8("Ab\xC3\xA9"), {10, 20}, {0, 7, 14}},
                                 {QString::fromUtf8("\xD0\x96x"), {10, 50}, {0, 7}},
                                 {"one", {30, 80}, {0, 9, 18}},
                                 {"two", {30, 110}, {0, 5, 10}}};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].text->text, expected[i].text) << i;
        EXPECT_EQ(texts[i].text->origin, expected[i].origin) << i;
        EXPECT_EQ(texts[i].text->positions, expected[i].positions) << i;
    }
}

TEST(MetafileRecords, RegionsAreFilledFramedPaintedAndInverted)
{
    const std::vector<U_RECTL> rects = {Box(10, 10, 50, 30), Box(30, 30, 50, 60)};
    auto withRegion = [&](auto make) {
        PU_RGNDATA region = RegionData(rects);
        char* record = make(region);
        std::free(region);
        return record;
    };
    const std::vector<std::uint8_t> bytes = Written([&](EmfWriter& e) {
        const std::uint32_t green = e.Brush(U_BS_SOLID, clLime);
        e.Add(withRegion([&](PU_RGNDATA r) { return U_EMRFILLRGN_set(kNoBounds, green, r); }));
        e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 100, 0)));
        e.Select(e.Brush(U_BS_SOLID, clBlue));
        e.Add(withRegion([&](PU_RGNDATA r) { return U_EMRPAINTRGN_set(r); }));
        e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 0, 100)));
        e.Add(withRegion([&](PU_RGNDATA r) { return U_EMRFRAMERGN_set(kNoBounds, green, sizel_set(3, 2), r); }));
        e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 100, 100)));
        e.Add(withRegion([&](PU_RGNDATA r) { return U_EMRFILLRGN_set(kNoBounds, U_BLACK_BRUSH, r); }));
        e.Add(withRegion([&](PU_RGNDATA r) { return U_EMRINVERTRGN_set(r); }));
        e.Add(withRegion([&](PU_RGNDATA r) { return U_EMRFILLRGN_set(kNoBounds, 99, r); })); // no such brush
    });
    const std::vector<CanvasRecord> records = Played(bytes);
    const std::vector<CanvasRecord> fills = OfKind(records, CanvasRecord::Kind::FillRect);
    ASSERT_GE(fills.size(), 4u);
    EXPECT_EQ(fills[0].rect, (TRect{10, 10, 50, 30}));
    EXPECT_EQ(fills[0].brush.color, clLime);
    EXPECT_EQ(fills[1].rect, (TRect{30, 30, 50, 60}));
    EXPECT_EQ(fills[2].rect, (TRect{110, 10, 150, 30}));
    EXPECT_EQ(fills[2].brush.color, clBlue);
    const std::vector<CanvasRecord> lines = OfKind(records, CanvasRecord::Kind::Line);
    ASSERT_EQ(lines.size(), 50u); // a row each of the inverted region's 20 + 30 rows
    EXPECT_EQ(lines[0].pen.mode, pmXor);
    EXPECT_EQ(lines[0].pen.color, clWhite);
    EXPECT_EQ(lines[0].from, QPoint(110, 110));
    EXPECT_EQ(lines[0].to, QPoint(150, 110));

    const QImage image = Render(bytes);
    EXPECT_EQ(At(image, 12, 12), clLime);
    EXPECT_EQ(At(image, 40, 55), clLime);
    EXPECT_EQ(At(image, 20, 40), clWhite);
    EXPECT_EQ(At(image, 140, 50), clBlue);
    // The frame: 3 pixels inside the left and right edges, 2 inside the top and bottom.
    EXPECT_EQ(At(image, 10, 120), clLime);
    EXPECT_EQ(At(image, 12, 120), clLime);
    EXPECT_EQ(At(image, 13, 120), clWhite);
    EXPECT_EQ(At(image, 20, 111), clLime);
    EXPECT_EQ(At(image, 20, 112), clWhite);
    EXPECT_EQ(At(image, 40, 135), clWhite); // where the two rectangles join there is no edge
    EXPECT_EQ(At(image, 47, 135), clLime);
    // Black, then inverted: white again.
    EXPECT_EQ(At(image, 120, 120), clWhite);
    EXPECT_EQ(At(image, 60, 160), clWhite);
}

// A mask blit with its mask: libuemf's writer puts the mask's header over the source's bits, so
// the mask is added here behind a record written without one.
char* MaskBlt(U_POINTL at, U_POINTL extent, std::uint32_t rop, Dib& source, Dib& mask)
{
    char* bare = U_EMRMASKBLT_set(kNoBounds, at, extent, point32_set(0, 0), xform_set(1, 0, 0, 1, 0, 0), Rgb(clWhite),
                                  U_DIB_RGB_COLORS, point32_set(0, 0), U_DIB_RGB_COLORS, rop, source.Info(), source.Size(),
                                  source.pixels.data(), nullptr, 0, nullptr);
    const std::uint32_t bareSize = reinterpret_cast<PU_EMR>(bare)->nSize;
    const std::uint32_t size = bareSize + static_cast<std::uint32_t>(mask.info.size() + mask.pixels.size());
    char* record = static_cast<char*>(std::calloc(size, 1));
    std::memcpy(record, bare, bareSize);
    std::memcpy(record + bareSize, mask.info.data(), mask.info.size());
    std::memcpy(record + bareSize + mask.info.size(), mask.pixels.data(), mask.pixels.size());
    std::free(bare);
    auto* fields = reinterpret_cast<PU_EMRMASKBLT>(record);
    fields->emr.nSize = size;
    fields->offBmiMask = bareSize;
    fields->cbBmiMask = static_cast<std::uint32_t>(mask.info.size());
    fields->offBitsMask = bareSize + static_cast<std::uint32_t>(mask.info.size());
    fields->cbBitsMask = mask.Size();
    return record;
}

TEST(MetafileRecords, MaskedTransparentAndParallelogramBlitsDrawTheirBitmaps)
{
    const TColor R = clRed, B = clBlue;
    Dib source = Dib24({{R, R, B, B}, {R, R, B, B}, {B, B, R, R}, {B, B, R, R}});
    Dib mask = Dib1({{true, false, false, true}, {true, false, false, true}, {true, true, true, true},
                     {false, false, false, false}});
    const std::vector<std::uint8_t> bytes = Written([&](EmfWriter& e) {
        // Source where the mask is set, the destination kept where it is clear.
        constexpr std::uint32_t kSourceWhereSet = 0xAACC0020;
        e.Add(MaskBlt(point32_set(10, 10), point32_set(4, 4), kSourceWhereSet, source, mask));
        // Blue left out, stretched four times.
        e.Add(U_EMRTRANSPARENTBLT_set(kNoBounds, point32_set(30, 10), point32_set(16, 16), point32_set(0, 0),
                                      point32_set(4, 4), xform_set(1, 0, 0, 1, 0, 0), Rgb(clWhite), U_DIB_RGB_COLORS,
                                      static_cast<std::uint32_t>(clBlue), source.Info(), source.Size(), source.pixels.data()));
        // Onto a parallelogram leaning right: top edge from (60, 10) to (100, 10), left edge down to (80, 50).
        const U_POINTL corners[] = {point32_set(60, 10), point32_set(100, 10), point32_set(80, 50)};
        e.Add(U_EMRPLGBLT_set(kNoBounds, const_cast<PU_POINTL>(corners), point32_set(0, 0), point32_set(4, 4),
                              xform_set(1, 0, 0, 1, 0, 0), Rgb(clWhite), U_DIB_RGB_COLORS, point32_set(0, 0),
                              U_DIB_RGB_COLORS, source.Info(), source.Size(), source.pixels.data(), nullptr, 0, nullptr));
    });
    const std::vector<CanvasRecord> images = OfKind(Played(bytes), CanvasRecord::Kind::Image);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0].rect, (TRect{10, 10, 14, 14}));
    EXPECT_EQ(images[1].rect, (TRect{30, 10, 46, 26}));
    EXPECT_EQ(images[2].rect, (TRect{60, 10, 120, 50}));
    EXPECT_EQ(qAlpha(images[0].image.pixel(1, 0)), 0);
    EXPECT_EQ(qAlpha(images[0].image.pixel(0, 0)), 255);

    const QImage image = Render(bytes);
    struct Pixel {
        int x, y;
        TColor expected;
    };
    const Pixel pixels[] = {
        {10, 10, clRed}, {11, 10, clWhite}, {13, 10, clBlue}, {10, 12, clBlue}, {12, 12, clRed}, {12, 13, clWhite},
        {32, 12, clRed}, {40, 12, clWhite}, {40, 20, clRed}, {32, 20, clWhite},
        {65, 12, clRed}, {95, 12, clBlue}, {85, 45, clBlue}, {112, 45, clRed}, {62, 45, clWhite}, {115, 12, clWhite},
    };
    for (const Pixel& p : pixels)
        EXPECT_EQ(At(image, p.x, p.y), p.expected) << p.x << ", " << p.y;
}

TEST(MetafileRecords, FloodFillsFillWhereTheCanvasCanBeRead)
{
    const std::vector<std::uint8_t> bytes = Written([](EmfWriter& e) {
        e.Select(e.Pen(U_PS_SOLID, 1, clBlack));
        e.Select(U_NULL_BRUSH);
        e.Add(U_EMRRECTANGLE_set(Box(10, 10, 60, 60)));
        e.Add(U_EMRRECTANGLE_set(Box(100, 10, 150, 60)));
        e.Select(e.Brush(U_BS_SOLID, clRed));
        e.Add(U_EMREXTFLOODFILL_set(point32_set(30, 30), Rgb(clBlack), U_FLOODFILLBORDER));
        e.Add(U_EMREXTFLOODFILL_set(point32_set(120, 30), Rgb(clWhite), U_FLOODFILLSURFACE));
        e.Select(e.Brush(U_BS_SOLID, clBlue));
        e.Add(U_EMREXTFLOODFILL_set(point32_set(200, 100), Rgb(clRed), U_FLOODFILLSURFACE)); // white there: nothing
    });
    const QImage image = Render(bytes);
    EXPECT_EQ(At(image, 11, 11), clRed);
    EXPECT_EQ(At(image, 58, 58), clRed);
    EXPECT_EQ(At(image, 10, 30), clBlack);
    EXPECT_EQ(At(image, 130, 50), clRed);
    EXPECT_EQ(At(image, 80, 30), clWhite);
    EXPECT_EQ(At(image, 200, 100), clWhite);
    // A recording keeps no pixels to look at: the fills draw nothing there.
    EXPECT_TRUE(OfKind(Played(bytes), CanvasRecord::Kind::FillRect).empty());
}

TEST(MetafileRecords, RightToLeftLayoutMirrorsThePicture)
{
    auto bitmap = [&](EmfWriter& e) { e.StretchDib(10, 100, 20, 10, {{clRed, clBlue}}); };
    for (const std::uint32_t layout : {0u, 1u, 9u}) {
        const std::vector<std::uint8_t> bytes = Written([&](EmfWriter& e) {
            e.Add(U_EMRSETLAYOUT_set(layout));
            e.Add(U_EMRRECTANGLE_set(Box(10, 10, 50, 30)));
            bitmap(e);
        });
        const std::vector<CanvasRecord> records = Played(bytes);
        ASSERT_EQ(records.size(), 2u) << layout;
        const bool mirrored = layout & 1;
        EXPECT_EQ(records[0].rect, mirrored ? (TRect{kWidth - 50, 10, kWidth - 10, 30}) : (TRect{10, 10, 50, 30})) << layout;
        const QImage image = Render(bytes);
        const int left = mirrored ? kWidth - 25 : 15;
        const bool flipped = layout == 1;
        EXPECT_EQ(At(image, left, 105), flipped ? clBlue : clRed) << layout;
    }
}

TEST(MetafileRecords, WindowsPixelsAndRegionsDraw)
{
    WmfWriter wmf(1, 1, 96);
    const std::uint32_t region = wmf.Region({QRect(10, 10, 40, 20), QRect(10, 30, 20, 30)});
    const std::uint32_t brush = wmf.Brush(U_BS_SOLID, clLime);
    wmf.Add(U_WMRFILLREGION_set(static_cast<std::uint16_t>(region), static_cast<std::uint16_t>(brush)));
    wmf.Add(U_WMRSETPIXEL_set(Rgb(clRed), P16(80, 80)));
    wmf.Select(wmf.Brush(U_BS_SOLID, clBlue));
    wmf.Add(U_WMRSETWINDOWORG_set(P16(-50, 0)));
    wmf.Add(U_WMRPAINTREGION_set(static_cast<std::uint16_t>(region)));
    wmf.Add(U_WMRSETWINDOWORG_set(P16(0, -50)));
    wmf.Add(U_WMRFRAMEREGION_set(static_cast<std::uint16_t>(region), static_cast<std::uint16_t>(brush), 1, 2));
    wmf.Add(U_WMRINVERTREGION_set(static_cast<std::uint16_t>(region)));
    wmf.Add(U_WMRSETWINDOWORG_set(P16(0, 0)));
    wmf.Select(wmf.Brush(U_BS_SOLID, clYellow));
    wmf.Add(U_WMREXTFLOODFILL_set(U_FLOODFILLSURFACE, Rgb(clWhite), P16(90, 90)));
    const std::vector<std::uint8_t> bytes = wmf.Finish();
    KeepForFuzzing(bytes);
    const Metafile metafile = Metafile::FromBytes(bytes);
    RecordingCanvas recording;
    metafile.Play(recording, TRect{0, 0, 96, 96});
    const std::vector<CanvasRecord> fills = OfKind(recording.Records(), CanvasRecord::Kind::FillRect);
    ASSERT_GE(fills.size(), 3u);
    EXPECT_EQ(fills[0].rect, (TRect{10, 10, 50, 30}));
    EXPECT_EQ(fills[0].brush.color, clLime);
    EXPECT_EQ(fills[2].rect, (TRect{80, 80, 81, 81}));
    EXPECT_EQ(fills[2].brush.color, clRed);

    QImage image(96, 96, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        metafile.Play(canvas, TRect{0, 0, 96, 96});
    }
    EXPECT_EQ(At(image, 80, 80), clRed);
    EXPECT_EQ(At(image, 62, 20), clBlue);
    // The frame, 2 pixels across and 1 down, inverted with the rest of the region: the frame's
    // pixels turn from lime to magenta, the inside from white to black.
    EXPECT_EQ(At(image, 10, 65), 0xFF00FF);
    EXPECT_EQ(At(image, 11, 65), 0xFF00FF);
    EXPECT_EQ(At(image, 12, 65), clBlack);
    EXPECT_EQ(At(image, 20, 60), 0xFF00FF);
    // The flood fill took the white around everything, in the brush's yellow.
    EXPECT_EQ(At(image, 90, 90), clYellow);
    EXPECT_EQ(At(image, 5, 5), clYellow);
}

} // namespace

// Text laid out right to left, text in paths, dashes and inside-frame pens.

namespace {

TEST(MetafileRecords, RightToLeftTextShowsInTheOrderQtLaysItOut)
{
    const FixedWidthTextMetrics metrics(7, 12, 3);
    ScopedTextMetrics fixed(metrics);
    struct Case {
        const char* what;
        const char* utf8;
        std::uint32_t options;
        std::vector<std::uint32_t> advances;
        const char* shownUtf8;          // from the left
        std::vector<int> shownPositions; // each character placed by its own advance
    };
    const Case cases[] = {
        {"Hebrew, right to left", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", U_ETO_RTLREADING, {10, 11, 12, 13},
         "\xD7\x9D\xD7\x95\xD7\x9C\xD7\xA9", {0, 13, 25, 36}},
        {"Hebrew then Latin, right to left", "\xD7\xA9\xD7\x9C ab", U_ETO_RTLREADING, {10, 10, 5, 7, 8},
         "ab \xD7\x9C\xD7\xA9", {0, 7, 15, 20, 30}},
        {"a Hebrew word in Latin text", "a \xD7\xA9\xD7\x9C b", 0, {7, 7, 9, 10, 7, 7},
         "a \xD7\x9C\xD7\xA9 b", {0, 7, 14, 24, 33, 40}},
        {"brackets mirrored in a right-to-left run", "(\xD7\xA9)", U_ETO_RTLREADING, {5, 10, 6},
         "(\xD7\xA9)", {0, 6, 16}},
        {"Latin text alone stays", "abc", 0, {7, 7, 7}, "abc", {0, 7, 14}},
    };
    for (const Case& c : cases) {
        const std::vector<CanvasRecord> records = Played(Written([&](EmfWriter& e) {
            e.Select(e.Font(-16, "Arial"));
            e.Text(20, 30, c.utf8, c.advances, c.options | U_ETO_NO_RECT);
        }));
        ASSERT_EQ(records.size(), 1u) << c.what;
        ASSERT_TRUE(records[0].text) << c.what;
        EXPECT_EQ(records[0].text->text, QString::fromUtf8(c.shownUtf8)) << c.what;
        EXPECT_EQ(records[0].text->positions, c.shownPositions) << c.what;
        EXPECT_EQ(records[0].text->options & kEtoRtlReading, c.options & U_ETO_RTLREADING) << c.what;
    }
}

TEST(MetafileRecords, HebrewInAFontOfTheWesternSetDraws)
{
    // Written in a font whose character set is the Western one, as programs write Unicode text:
    // the Hebrew code page holds it, and its glyphs draw where Qt draws the same string.
    const std::vector<std::uint8_t> bytes = Written([](EmfWriter& e) {
        e.Select(e.Font(-40, "Arial"));
        e.Add(U_EMRSETBKMODE_set(U_TRANSPARENT));
        e.Text(20, 40, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", {30, 30, 30, 30}, U_ETO_RTLREADING | U_ETO_NO_RECT);
    });
    const std::vector<CanvasRecord> records = Played(bytes);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text->font.charset, 177);
    EXPECT_EQ(records[0].text->text, QString::fromUtf8("\xD7\x9D\xD7\x95\xD7\x9C\xD7\xA9"));
    const QImage image = Render(bytes);
    // Each letter's cell, from the left: final mem, vav, lamed, shin; each has ink, and the
    // lamed's ascender reaches above the others.
    int inkInCells[4] = {};
    int highestInk[4] = {1000, 1000, 1000, 1000};
    for (int cell = 0; cell < 4; ++cell)
        for (int x = 20 + 30 * cell; x < 50 + 30 * cell; ++x)
            for (int y = 30; y < 100; ++y)
                if (qGray(image.pixel(x, y)) < 128) {
                    ++inkInCells[cell];
                    highestInk[cell] = std::min(highestInk[cell], y);
                }
    for (int cell = 0; cell < 4; ++cell)
        EXPECT_GT(inkInCells[cell], 20) << cell;
    EXPECT_LT(highestInk[2], highestInk[0] - 3);
    EXPECT_LT(highestInk[2], highestInk[3] - 3);
}

TEST(MetafileRecords, TextInAPathAddsItsGlyphOutlines)
{
    const FixedWidthTextMetrics metrics(20, 30, 8);
    ScopedTextMetrics fixed(metrics);
    auto textPath = [](std::function<void(EmfWriter&)> after) {
        return Written([=](EmfWriter& e) {
            e.Select(e.Font(-38, "Courier New"));
            e.Add(U_EMRBEGINPATH_set());
            e.Text(20, 20, "HI", {60, 20}, U_ETO_NO_RECT);
            e.Add(U_EMRENDPATH_set());
            after(e);
        });
    };
    const std::vector<CanvasRecord> filled = Played(textPath([](EmfWriter& e) { e.Add(U_EMRFILLPATH_set(kNoBounds)); }));
    ASSERT_EQ(filled.size(), 1u);
    ASSERT_TRUE(filled[0].shape);
    EXPECT_EQ(filled[0].shape->kind, CanvasShape::Kind::Path);
    EXPECT_TRUE(filled[0].shape->filled);
    const QPainterPath& outline = filled[0].shape->outline;
    // The H in the cell from x 20, the I 60 further on; both stand on the baseline at y 50.
    const QRectF bounds = outline.boundingRect();
    EXPECT_GE(bounds.left(), 20);
    EXPECT_LE(bounds.left(), 26);
    EXPECT_GE(bounds.right(), 82);
    EXPECT_LE(bounds.right(), 100);
    EXPECT_NEAR(bounds.bottom(), 50, 1);
    EXPECT_TRUE(outline.contains(QPointF(23.5, 40)));  // the H's left stem
    EXPECT_FALSE(outline.contains(QPointF(60, 40)));    // the gap between the letters
    for (const auto& [after, filledToo, strokedToo] : {std::tuple<std::function<void(EmfWriter&)>, bool, bool>{
                                                           [](EmfWriter& e) { e.Add(U_EMRSTROKEPATH_set(kNoBounds)); }, false, true},
                                                       {[](EmfWriter& e) { e.Add(U_EMRSTROKEANDFILLPATH_set(kNoBounds)); }, true, true}}) {
        const std::vector<CanvasRecord> records = Played(textPath(after));
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].shape->filled, filledToo);
        EXPECT_EQ(records[0].shape->stroked, strokedToo);
        EXPECT_EQ(records[0].shape->outline.boundingRect(), bounds);
    }
    // As a clip: a blue box behind the letters shows only inside them.
    const QImage image = Render(textPath([](EmfWriter& e) {
        e.Add(U_EMRSELECTCLIPPATH_set(U_RGN_COPY));
        e.Select(U_NULL_PEN);
        e.Select(e.Brush(U_BS_SOLID, clBlue));
        e.Add(U_EMRRECTANGLE_set(Box(0, 0, 200, 100)));
    }));
    EXPECT_EQ(At(image, 23, 40), clBlue);
    EXPECT_EQ(At(image, 60, 40), clWhite);
    EXPECT_EQ(At(image, 150, 40), clWhite);
}

TEST(MetafileRecords, AMegabyteOfTextInAPathIsDropped)
{
    QElapsedTimer timer;
    timer.start();
    const std::string text(1 << 20, 'W');
    const std::vector<std::uint8_t> bytes = Written([&](EmfWriter& e) {
        e.Select(e.Font(-40, "Arial"));
        e.Add(U_EMRBEGINPATH_set());
        e.Text(0, 0, text.c_str(), {}, U_ETO_NO_RECT);
        e.Add(U_EMRENDPATH_set());
        e.Add(U_EMRFILLPATH_set(kNoBounds));
        e.Add(U_EMRELLIPSE_set(Box(10, 10, 20, 20)));
    });
    const std::vector<CanvasRecord> records = Played(bytes);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].shape->kind, CanvasShape::Kind::Ellipse);
    EXPECT_LT(timer.elapsed(), 20000);
}

// The dash pieces of a stroke: the start and end x of each figure of a horizontal outline.
std::vector<std::pair<double, double>> Pieces(const QPainterPath& outline)
{
    std::vector<std::pair<double, double>> pieces;
    for (const QPolygonF& figure : outline.toSubpathPolygons())
        pieces.emplace_back(figure.first().x(), figure.last().x());
    return pieces;
}

TEST(MetafileRecords, UserStylesAndWidePensDrawTheirDashes)
{
    using Runs = std::vector<std::pair<double, double>>;
    struct Case {
        const char* what;
        std::function<std::uint32_t(EmfWriter&)> pen;
        int width;         // of the pen that strokes the dashes
        int endCap;
        Runs pieces;       // of the line from x 10 to x 60
    };
    const Case cases[] = {
        {"dashed wide pen: 3 widths on, 1 off", [](EmfWriter& e) {
             return e.ExtPen(U_PS_GEOMETRIC | U_PS_DASH | U_PS_ENDCAP_FLAT, 4, clRed);
         },
         4, pecFlat, {{10, 22}, {26, 38}, {42, 54}, {58, 60}}},
        {"dotted wide pen, square ends", [](EmfWriter& e) {
             return e.ExtPen(U_PS_GEOMETRIC | U_PS_DOT | U_PS_ENDCAP_SQUARE, 5, clRed);
         },
         5, pecSquare, {{10, 15}, {20, 25}, {30, 35}, {40, 45}, {50, 55}}},
        {"dash-dot wide pen", [](EmfWriter& e) { return e.ExtPen(U_PS_GEOMETRIC | U_PS_DASHDOT, 3, clRed); },
         3, pecRound, {{10, 19}, {22, 25}, {28, 37}, {40, 43}, {46, 55}, {58, 60}}},
        {"user style of a geometric pen, in logical units", [](EmfWriter& e) {
             return e.ExtPen(U_PS_GEOMETRIC | U_PS_USERSTYLE | U_PS_ENDCAP_FLAT, 2, clRed, {10, 5, 2, 5});
         },
         2, pecFlat, {{10, 20}, {25, 27}, {32, 42}, {47, 49}, {54, 60}}},
        {"user style of a cosmetic pen, in pixels", [](EmfWriter& e) {
             return e.ExtPen(U_PS_COSMETIC | U_PS_USERSTYLE, 1, clRed, {20, 10});
         },
         0, pecRound, {{10, 30}, {40, 60}}},
    };
    for (const Case& c : cases) {
        const std::vector<CanvasRecord> records = Played(Written([&](EmfWriter& e) {
            e.Add(U_EMRSETBKMODE_set(U_TRANSPARENT));
            e.Select(c.pen(e));
            e.Add(U_EMRMOVETOEX_set(point32_set(10, 30)));
            e.Add(U_EMRLINETO_set(point32_set(60, 30)));
        }));
        ASSERT_EQ(records.size(), 1u) << c.what;
        ASSERT_TRUE(records[0].shape) << c.what;
        EXPECT_EQ(records[0].pen.style, psSolid) << c.what;
        EXPECT_EQ(records[0].pen.width, c.width) << c.what;
        EXPECT_EQ(records[0].pen.endCap, c.endCap) << c.what;
        const Runs pieces = Pieces(records[0].shape->outline);
        ASSERT_EQ(pieces.size(), c.pieces.size()) << c.what;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_NEAR(pieces[i].first, c.pieces[i].first, 1e-6) << c.what << " " << i;
            EXPECT_NEAR(pieces[i].second, c.pieces[i].second, 1e-6) << c.what << " " << i;
        }
    }
    // A cosmetic pen of a standard style keeps the canvas's one-pixel dashes.
    const std::vector<CanvasRecord> thin = Played(Written([](EmfWriter& e) {
        e.Select(e.Pen(U_PS_DASH, 1, clRed));
        e.Add(U_EMRMOVETOEX_set(point32_set(10, 30)));
        e.Add(U_EMRLINETO_set(point32_set(60, 30)));
    }));
    ASSERT_EQ(thin.size(), 1u);
    EXPECT_EQ(thin[0].kind, CanvasRecord::Kind::Line);
    EXPECT_EQ(thin[0].pen.style, psDash);
    // Dashes go on around corners and keep the pen's join there.
    const std::vector<CanvasRecord> corner = Played(Written([](EmfWriter& e) {
        e.Select(e.ExtPen(U_PS_GEOMETRIC | U_PS_USERSTYLE | U_PS_JOIN_MITER, 2, clRed, {30, 10}));
        const U_POINT16 points[] = {P16(10, 10), P16(30, 10), P16(30, 40)};
        e.Add(U_EMRPOLYLINE16_set(kNoBounds, 3, points));
    }));
    ASSERT_EQ(corner.size(), 1u);
    const QList<QPolygonF> figures = corner[0].shape->outline.toSubpathPolygons();
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_EQ(figures[0], QPolygonF({QPointF(10, 10), QPointF(30, 10), QPointF(30, 20)}));
    EXPECT_EQ(corner[0].pen.join, pjMiter);
}

TEST(MetafileRecords, DashesOfWidePensInPixels)
{
    // A dashed pen 6 pixels wide with flat ends: 18 on, 6 off along y 30, filled boxes behind
    // dashes that were drawn as the outlines of their pieces.
    const QImage image = Render(Written([](EmfWriter& e) {
        e.Select(e.ExtPen(U_PS_GEOMETRIC | U_PS_DASH | U_PS_ENDCAP_FLAT, 6, clRed));
        e.Add(U_EMRMOVETOEX_set(point32_set(10, 30)));
        e.Add(U_EMRLINETO_set(point32_set(106, 30)));
        e.Select(e.ExtPen(U_PS_GEOMETRIC | U_PS_DOT | U_PS_ENDCAP_FLAT, 4, clBlue));
        e.Select(U_NULL_BRUSH);
        e.Add(U_EMRRECTANGLE_set(Box(20, 60, 120, 120)));
    }));
    for (const int x : {12, 20, 26, 36, 50, 95})
        EXPECT_EQ(At(image, x, 30), clRed) << x;
    for (const int x : {30, 32, 53, 77})
        EXPECT_EQ(At(image, x, 30), clWhite) << x;
    EXPECT_EQ(At(image, 50, 27), clRed);
    EXPECT_EQ(At(image, 50, 33), clWhite); // 6 pixels: 27 to 32
    // Dots of 4 along the rectangle's top: on from x 20 to 24, off to 28.
    EXPECT_EQ(At(image, 21, 60), clBlue);
    EXPECT_EQ(At(image, 26, 60), clWhite);
    EXPECT_EQ(At(image, 29, 60), clBlue);
}

TEST(MetafileRecords, UserStylesWithoutSoundEntriesMakeNoPen)
{
    // Red solid is selected first; a pen that cannot be made leaves its slot empty, and selecting
    // it keeps the red one.
    struct Case {
        const char* what;
        std::vector<std::uint32_t> entries;
        std::optional<std::uint32_t> statedCount;
    };
    const Case cases[] = {
        {"no entries", {}, std::nullopt},
        {"an entry below zero", {5, 0xFFFFFFF6u}, std::nullopt},
        {"all entries zero", {0, 0}, std::nullopt},
        {"2^31 entries stated", {5, 5}, 0x80000000u},
        {"more than sixteen", std::vector<std::uint32_t>(17, 3), std::nullopt},
        {"more stated than the record holds", {5, 5}, 9},
    };
    for (const Case& c : cases) {
        const std::vector<CanvasRecord> records = Played(Written([&](EmfWriter& e) {
            e.Select(e.ExtPen(U_PS_GEOMETRIC | U_PS_SOLID, 3, clRed));
            e.Select(e.ExtPen(U_PS_GEOMETRIC | U_PS_USERSTYLE, 3, clBlue, c.entries, c.statedCount));
            e.Add(U_EMRMOVETOEX_set(point32_set(10, 30)));
            e.Add(U_EMRLINETO_set(point32_set(60, 30)));
        }));
        ASSERT_EQ(records.size(), 1u) << c.what;
        EXPECT_EQ(records[0].kind, CanvasRecord::Kind::Line) << c.what;
        EXPECT_EQ(records[0].pen.color, clRed) << c.what;
    }
}

TEST(MetafileRecords, InsideFramePensKeepTheirStrokeInTheBox)
{
    struct Case {
        const char* what;
        Records shape;
        bool closedArc;
    };
    const Case cases[] = {
        {"ellipse", [](EmfWriter& e) { e.Add(U_EMRELLIPSE_set(Box(20, 20, 120, 100))); }, false},
        {"rectangle", [](EmfWriter& e) { e.Add(U_EMRRECTANGLE_set(Box(20, 20, 120, 100))); }, false},
        {"round rectangle", [](EmfWriter& e) { e.Add(U_EMRROUNDRECT_set(Box(20, 20, 120, 100), sizel_set(30, 30))); }, false},
        {"chord", [](EmfWriter& e) {
             e.Add(U_EMRCHORD_set(Box(20, 20, 120, 100), point32_set(120, 60), point32_set(20, 60)));
         },
         true},
        {"pie", [](EmfWriter& e) {
             e.Add(U_EMRPIE_set(Box(20, 20, 120, 100), point32_set(120, 60), point32_set(70, 20)));
         },
         true},
    };
    for (const Case& c : cases) {
        for (const bool insideFrame : {false, true}) {
            const QImage image = Render(Written([&](EmfWriter& e) {
                e.Select(e.ExtPen(U_PS_GEOMETRIC | (insideFrame ? U_PS_INSIDEFRAME : U_PS_SOLID), 12, clRed));
                e.Select(U_NULL_BRUSH);
                c.shape(e);
            }));
            int outside = 0;
            int onTheEdge = 0;
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    const bool red = At(image, x, y) == clRed;
                    outside += red && (x < 20 || x >= 120 || y < 20 || y >= 100);
                    onTheEdge += red && (x == 20 || x == 119 || y == 20 || y == 99);
                }
            }
            if (insideFrame) {
                EXPECT_EQ(outside, 0) << c.what;
                EXPECT_GT(onTheEdge, 0) << c.what;
            } else {
                EXPECT_GT(outside, 0) << c.what << ": a centred pen passes the box";
            }
        }
    }
    // On the recording: the ellipse drawn in the box shrunk by half the pen's width.
    const std::vector<CanvasRecord> records = Played(Written([](EmfWriter& e) {
        e.Select(e.ExtPen(U_PS_GEOMETRIC | U_PS_INSIDEFRAME, 12, clRed));
        e.Add(U_EMRELLIPSE_set(Box(20, 20, 120, 100)));
    }));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].shape->box, (TRect{26, 26, 114, 94}));
}

} // namespace

namespace {

TEST(MetafileRecords, HostileRegionsBlitsAndFillsStayBounded)
{
    QElapsedTimer timer;
    timer.start();
    Dib tiny = Dib24({{clRed, clBlue}, {clBlue, clRed}});
    // 16,384 thin rectangles that cross each other: joined they would be millions of pieces.
    std::vector<U_RECTL> crossing;
    for (int i = 0; i < 8192; ++i) {
        crossing.push_back(Box(i % 240, -100000, i % 240 + 1, 100000));
        crossing.push_back(Box(-100000, i % 192, 100000, i % 192 + 1));
    }
    const std::vector<std::uint8_t> bytes = Written([&](EmfWriter& e) {
        PU_RGNDATA region = RegionData(crossing);
        e.Add(U_EMRFILLRGN_set(kNoBounds, U_BLACK_BRUSH, region));
        e.Add(U_EMRFRAMERGN_set(kNoBounds, U_GRAY_BRUSH, sizel_set(2000000000, 2000000000), region));
        e.Add(U_EMRINVERTRGN_set(region));
        // A count of 2^30 rectangles in a record that holds 16,384.
        char* lying = U_EMRPAINTRGN_set(region);
        reinterpret_cast<PU_EMRPAINTRGN>(lying)->RgnData[0].rdh.nCount = 1u << 30;
        e.Add(lying);
        std::free(region);
        // Blits of 2^30 pixels, one without its bitmap.
        e.Add(U_EMRTRANSPARENTBLT_set(kNoBounds, point32_set(-(1 << 29), -(1 << 29)), point32_set(1 << 30, 1 << 30),
                                      point32_set(0, 0), point32_set(2, 2), xform_set(1, 0, 0, 1, 0, 0), Rgb(clWhite),
                                      U_DIB_RGB_COLORS, static_cast<std::uint32_t>(clBlue), tiny.Info(), tiny.Size(),
                                      tiny.pixels.data()));
        const U_POINTL corners[] = {point32_set(0, 0), point32_set(1 << 30, 7), point32_set(-7, 1 << 30)};
        e.Add(U_EMRPLGBLT_set(kNoBounds, const_cast<PU_POINTL>(corners), point32_set(0, 0), point32_set(1 << 30, 1 << 30),
                              xform_set(1, 0, 0, 1, 0, 0), Rgb(clWhite), U_DIB_RGB_COLORS, point32_set(0, 0),
                              U_DIB_RGB_COLORS, tiny.Info(), tiny.Size(), tiny.pixels.data(), nullptr, 0, nullptr));
        e.Add(U_EMRMASKBLT_set(kNoBounds, point32_set(0, 0), point32_set(1 << 30, 1 << 30), point32_set(0, 0),
                               xform_set(1, 0, 0, 1, 0, 0), Rgb(clWhite), U_DIB_RGB_COLORS, point32_set(0, 0),
                               U_DIB_RGB_COLORS, 0xAACC0020, nullptr, 0, nullptr, nullptr, 0, nullptr));
        e.Add(U_EMRSETPIXELV_set(point32_set(2000000000, -2000000000), Rgb(clRed)));
        // Flood fills, many of them, each of the whole picture.
        for (int i = 0; i < 2000; ++i)
            e.Add(U_EMREXTFLOODFILL_set(point32_set(5, 5), Rgb(i % 2 ? clRed : clWhite), U_FLOODFILLBORDER));
        e.Add(U_EMRRECTANGLE_set(Box(10, 10, 20, 20)));
    });
    const std::vector<CanvasRecord> records = Played(bytes);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().kind, CanvasRecord::Kind::Rectangle);
    for (const CanvasRecord& record : records) {
        if (record.kind == CanvasRecord::Kind::Image) {
            EXPECT_LE(static_cast<double>(record.image.width()) * record.image.height(), metafile::Player::kMaxDrawnPixels);
        }
    }
    // On an image of a page the flood fills look at no more than their budget.
    QImage page(2480, 3508, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    PainterCanvas canvas(painter);
    Metafile::FromBytes(bytes).Play(canvas, TRect{0, 0, 2480, 3508});
    EXPECT_LT(timer.elapsed(), 30000);
}

} // namespace

namespace {

TEST(MetafileRecords, WidePensOfCreatePenDrawTheirDashedStylesSolid)
{
    // As GDI makes them: a dashed style is one pixel wide or solid.
    const std::vector<CanvasRecord> emf = Played(Written([](EmfWriter& e) {
        e.Select(e.Pen(U_PS_DASH, 5, clRed));
        e.Add(U_EMRMOVETOEX_set(point32_set(10, 30)));
        e.Add(U_EMRLINETO_set(point32_set(60, 30)));
    }));
    ASSERT_EQ(emf.size(), 1u);
    EXPECT_EQ(emf[0].kind, CanvasRecord::Kind::Line);
    EXPECT_EQ(emf[0].pen.width, 5);
    WmfWriter wmf(1, 1, 96);
    wmf.Select(wmf.Pen(U_PS_DOT, 4, clBlue));
    wmf.Add(U_WMRLINETO_set(P16(50, 50)));
    RecordingCanvas canvas;
    Metafile::FromBytes(wmf.Finish()).Play(canvas, TRect{0, 0, 96, 96});
    ASSERT_EQ(canvas.Records().size(), 1u);
    EXPECT_EQ(canvas.Records()[0].kind, CanvasRecord::Kind::Line);
}

} // namespace
