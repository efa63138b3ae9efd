// Metafiles: reading one from a stream position by its own length, the checks of damaged headers,
// and the player's pixels for each kind of record, on fixtures written with libuemf's writer. The
// player's output is also compared with an independent renderer (emf2svg-conv, rasterised by
// rsvg-convert) where those tools are installed.
#include "tests/platform/metafile_writer.h"

#include "platform/metafile.h"
#include "platform/metafile_player.h"
#include "platform/recording_canvas.h"
#include "platform/stream.h"

#include <QFile>
#include <array>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace metafile_fixtures;

// The metafile played into rect on a white image of the given size.
QImage Render(const Metafile& metafile, QSize size, TRect rect)
{
    // The white fill is the page every pixel test counts on: Row shows untouched pixels as '.',
    // and exclusive-or drawing needs a known colour beneath it.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    metafile.Play(canvas, rect);
    return image;
}

QImage Render(const Metafile& metafile)
{
    // At the natural size one reference pixel of the metafile lands on one image pixel, so tests
    // can read coordinates straight from the records they wrote.
    return Render(metafile, QSize(metafile.Width(), metafile.Height()), TRect{0, 0, metafile.Width(), metafile.Height()});
}

TColor At(const QImage& image, int x, int y)
{
    return FromQColor(image.pixelColor(x, y));
}

// Row y of the image from x0 to x1 (exclusive), one character a pixel: '.' white, '#' black,
// 'r' red, 'b' blue, 'g' lime, '?' anything else.
std::string Row(const QImage& image, int y, int x0, int x1)
{
    // Colours must match exactly. A smoothed or blended pixel shows as '?', so any antialiasing
    // makes the comparison with an expected string fail.
    std::string row;
    for (int x = x0; x < x1; ++x) {
        switch (At(image, x, y)) {
        case clWhite: row += '.'; break;
        case clBlack: row += '#'; break;
        case clRed: row += 'r'; break;
        case clBlue: row += 'b'; break;
        case clLime: row += 'g'; break;
        default: row += '?'; break;
        }
    }
    return row;
}

std::string Column(const QImage& image, int x, int y0, int y1)
{
    // Built from rows one pixel wide, so it uses the same letters as Row; y1 is exclusive.
    std::string column;
    for (int y = y0; y < y1; ++y)
        column += Row(image, y, x, x + 1);
    return column;
}

int CountColor(const QImage& image, TColor color)
{
    // Adds the comparison's result as 0 or 1; as in Row, only the exact colour counts.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += At(image, x, y) == color;
    return count;
}

// A blue-filled red-outlined rectangle from (10, 20) to (30, 40), the shape most tests draw.
std::vector<std::uint8_t> FramedRectangle()
{
    // Both objects are created and selected before the rectangle record, because a shape is drawn
    // with the pen and brush selected when its record plays. DamagedMetafilesRaiseClearErrors also
    // patches these bytes at fixed offsets.
    EmfWriter emf;
    emf.Select(emf.Pen(U_PS_SOLID, 1, clRed));
    emf.Select(emf.Brush(U_BS_SOLID, clBlue));
    emf.Add(U_EMRRECTANGLE_set(Box(10, 20, 30, 40)));
    return emf.Finish();
}

// Reading.

TEST(MetafileReading, ReadsItsOwnLengthFromTheStreamPositionAndStopsAfterIt)
{
    WmfWriter wmf(1, 0.5f, 1440);
    wmf.Select(wmf.Brush(U_BS_SOLID, clBlue));
    wmf.Add(U_WMRRECTANGLE_set(Box16(0, 0, 720, 360)));
    const std::vector<std::uint8_t> windows = wmf.Finish();
    const std::vector<std::uint8_t> enhanced = FramedRectangle();

    for (const auto* bytes : {&windows, &enhanced}) {
        MemoryStream stream;
        // This text is 11 bytes long, which is where the Seek below puts the stream. The metafile
        // therefore starts at a position other than zero, and a reader that took offsets from the
        // start of the stream would fail.
        stream.WriteBytes("page header");
        stream.Write(bytes->data(), bytes->size());
        stream.WriteBytes("next");
        stream.Seek(11);
        const Metafile metafile = Metafile::ReadFromStream(stream);
        // The reader must stop at the metafile's own end, or the caller's data behind it is lost.
        // Reading "next" afterwards confirms the position with real content.
        EXPECT_EQ(stream.Position(), 11 + static_cast<std::int64_t>(bytes->size()));
        EXPECT_EQ(metafile.Bytes(), *bytes);
        EXPECT_EQ(stream.ReadString(4, "the rest"), "next");
    }
    EXPECT_EQ(Metafile::FromBytes(windows).Format(), MetafileFormat::Windows);
    EXPECT_EQ(Metafile::FromBytes(enhanced).Format(), MetafileFormat::Enhanced);
}

TEST(MetafileReading, NaturalSizeAtNinetySixPixelsAnInch)
{
    const Metafile enhanced = Metafile::FromBytes(FramedRectangle());
    EXPECT_EQ(enhanced.Width(), kWidth);
    EXPECT_EQ(enhanced.Height(), kHeight);
    // Two inches by half an inch: 2 * 96 = 192 and 0.5 * 96 = 48. The 1440 units an inch cancel
    // out of the natural size.
    WmfWriter wmf(2, 0.5f, 1440);
    const Metafile windows = Metafile::FromBytes(wmf.Finish());
    EXPECT_EQ(windows.Width(), 192);
    EXPECT_EQ(windows.Height(), 48);
}

// Bytes of a metafile with one 32-bit field changed.
std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> bytes, std::size_t offset, std::uint32_t value)
{
    // memcpy is used since the offset need not be aligned for a 32-bit access. The vector is taken
    // by value, so the caller's good bytes stay intact for the next case. The offset plus 4 must
    // lie within the bytes, and the value is stored in the machine's own byte order.
    std::memcpy(bytes.data() + offset, &value, 4);
    return bytes;
}

TEST(MetafileReading, DamagedMetafilesRaiseClearErrors)
{
    const std::vector<std::uint8_t> good = FramedRectangle();
    WmfWriter wmf(1, 1, 1440);
    const std::vector<std::uint8_t> windows = wmf.Finish();
    const std::uint32_t length = static_cast<std::uint32_t>(good.size());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    // In the enhanced header the signature is at byte 40 and the total length at 48. The header
    // takes 108 bytes, and each record starts with a type and then its size, so 112 is the size
    // field of the first record after the header. In the Windows metafile a 22-byte placeable
    // header and an 18-byte header put the first record's size at byte 40; it counts 16-bit words,
    // so 0x7FFF claims 65534 bytes. The cut at 60 bytes keeps the signature and length but not the
    // whole header.
    const Case cases[] = {
        {"no header at all", {'B', 'M', 0, 0, 0, 0}, "neither an enhanced nor"},
        {"wrong signature", Patched(good, 40, 0x12345678), "neither an enhanced nor"},
        {"length shorter than the header", Patched(good, 48, 40), "enhanced header gives size"},
        {"length beyond the data", Patched(good, 48, length + 4), "ends early"},
        {"record running past the end", Patched(good, 4 + 108, 0x10000), "does not fit"},
        {"record of size zero", Patched(good, 108 + 4, 0), "does not fit"},
        {"cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 60), "ends early"},
        {"Windows record of size zero", Patched(windows, 40, 0), "record of 0 bytes"},
        {"Windows record past the end", Patched(windows, 40, 0x7FFF), "ends early"},
    };
    for (const Case& c : cases) {
        // ADD_FAILURE is reached only if FromBytes returns normally. An exception of another type
        // is not caught here and fails the test, so the cases also fix the error's type.
        try {
            Metafile::FromBytes(c.bytes);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const MetafileError& e) {
            // Only a part of the message is compared, which leaves its wording and numbers free to
            // change around that part.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
    // From a stream the metafile's end beyond the stream's is the stream's error, raised before
    // anything that large is allocated.
    MemoryStream stream(Patched(good, 48, 200u << 20));
    // The patched length claims 200 MiB, 209715200 bytes, while the stream holds only the small
    // fixture. The error type differs from the one FromBytes gives for the same kind of damage.
    EXPECT_THROW(Metafile::ReadFromStream(stream), StreamError);
}

TEST(MetafileReading, ZeroOrNegativeSizeDrawsNothing)
{
    // The frame is in hundredths of a millimetre. Its left and right are both 100, so the width is
    // zero while the height is 5080, or two inches.
    EmfWriter flat(kWidth, kHeight, Box(100, 0, 100, 5080));
    flat.Select(flat.Brush(U_BS_SOLID, clBlue));
    flat.Add(U_EMRRECTANGLE_set(Box(0, 0, 100, 100)));
    // Here right lies left of left and bottom above top, which gives negative extents: the
    // ordinary 6350 by 5080 frame turned round.
    EmfWriter inverted(kWidth, kHeight, Box(6350, 5080, 0, 0));
    inverted.Select(inverted.Brush(U_BS_SOLID, clBlue));
    inverted.Add(U_EMRRECTANGLE_set(Box(0, 0, 100, 100)));
    WmfWriter noInch(1, 1, 1440);
    noInch.Select(noInch.Brush(U_BS_SOLID, clBlue));
    noInch.Add(U_WMRRECTANGLE_set(Box16(0, 0, 1440, 1440)));
    std::vector<std::uint8_t> windows = noInch.Finish();
    // Set to zero after Finish, directly in the placeable header. The natural size is a division
    // by this field, so the player and the size methods have to handle zero before dividing.
    windows[14] = windows[15] = 0; // units an inch

    for (const std::vector<std::uint8_t>& bytes : {flat.Finish(), inverted.Finish(), windows}) {
        const Metafile metafile = Metafile::FromBytes(bytes);
        // These files are readable, so FromBytes must not throw. The product is zero only if at
        // least one side is reported as 0; two negative sides would multiply to a positive number
        // and fail.
        EXPECT_EQ(metafile.Width() * metafile.Height(), 0);
        EXPECT_EQ(CountColor(Render(metafile, QSize(64, 64), TRect{0, 0, 64, 64}), clBlue), 0);
    }
    // And an empty destination draws nothing either.
    EXPECT_EQ(CountColor(Render(Metafile::FromBytes(FramedRectangle()), QSize(64, 64), TRect{10, 10, 10, 50}), clBlue), 0);
}

// Playing.

// The smallest rectangle holding every pixel of colour, as left, top, right, bottom (exclusive).
TRect BoundsOf(const QImage& image, TColor color)
{
    // Starts inside out so that the first matching pixel sets all four sides. If the colour does
    // not occur the result stays {width, height, 0, 0}, which equals none of the expected
    // rectangles.
    TRect bounds{image.width(), image.height(), 0, 0};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (At(image, x, y) != color)
                continue;
            // Adding one turns the last matching pixel into an exclusive edge: a lone pixel at (5,
            // 7) gives {5, 7, 6, 8}.
            bounds = {std::min(bounds.Left, x), std::min(bounds.Top, y), std::max(bounds.Right, x + 1),
                      std::max(bounds.Bottom, y + 1)};
        }
    }
    return bounds;
}

TEST(MetafilePlayer, RectanglesLeaveOutTheirRightAndBottomEdge)
{
    const QImage image = Render(Metafile::FromBytes(FramedRectangle()));
    // The box runs from 10 to 30, so its pixels are 10 to 29: twenty red ones along the top, with
    // white at 9 and 30. Further down the outline takes 10 and 29 and leaves eighteen blue pixels
    // between them.
    EXPECT_EQ(Row(image, 20, 9, 31), "." + std::string(20, 'r') + ".");
    EXPECT_EQ(Row(image, 30, 9, 31), ".r" + std::string(18, 'b') + "r.");
    EXPECT_EQ(Column(image, 20, 19, 41), ".r" + std::string(18, 'b') + "r.");
}

// A blue rectangle without outline: GDI fills it one pixel short on the right and bottom.
std::vector<std::uint8_t> FilledBox(const std::function<void(EmfWriter&)>& setUp, U_RECTL box)
{
    EmfWriter emf;
    emf.Select(U_NULL_PEN);
    emf.Select(emf.Brush(U_BS_SOLID, clBlue));
    // Runs after the pen and brush are selected and before the rectangle is added, so the mapping
    // or clip it records acts on this rectangle alone.
    setUp(emf);
    emf.Add(U_EMRRECTANGLE_set(box));
    return emf.Finish();
}

TEST(MetafilePlayer, ScalesTheFrameIntoTheRectangle)
{
    const Metafile metafile = Metafile::FromBytes(FilledBox([](EmfWriter&) {}, Box(10, 20, 30, 40)));
    struct Case {
        TRect rect;
        TRect expected;
    };
    // The missing last pixel is one of the destination and does not scale with the frame. Twice as
    // large, x from 10 to 30 becomes 20 to 60 and ends at 59, not 58. In the half-size case the
    // scale is 120 / 240, so x runs from 100 + 5 to 100 + 15 - 1 = 114 and y from 50 + 10 to 50 +
    // 20 - 1 = 69.
    const Case cases[] = {
        {{0, 0, 240, 192}, {10, 20, 29, 39}},    // natural size
        {{0, 0, 480, 384}, {20, 40, 59, 79}},    // twice as large
        {{100, 50, 220, 146}, {105, 60, 114, 69}}, // half, moved
        {{0, 0, 480, 192}, {20, 20, 59, 39}},    // stretched across only
    };
    for (const Case& c : cases) {
        const QImage image = Render(metafile, QSize(500, 400), c.rect);
        EXPECT_EQ(BoundsOf(image, clBlue), c.expected) << c.rect.Left << "," << c.rect.Top << " " << c.rect.Right;
    }
}

TEST(MetafilePlayer, MappingModesWindowsAndViewports)
{
    struct Case {
        const char* what;
        std::function<void(EmfWriter&)> setUp;
        U_RECTL box;
    };
    // Every case is built to put its box on pixels 40 to 80 both ways, so one expected rectangle
    // serves them all. In text mode a unit is a pixel and the window origin is subtracted: 0 -
    // (-40) = 40 and 40 - (-40) = 80.
    const Case cases[] = {
        {"text mode, window origin moved", [](EmfWriter& e) { e.Add(U_EMRSETWINDOWORGEX_set(point32_set(-40, -40))); },
         Box(0, 0, 40, 40)},
        {"anisotropic", [](EmfWriter& e) {
             // The mode has to come first, because GDI ignores extents while a mode with fixed
             // scale is in force. The scale is then 40 / 100, so 100 units become 40 pixels, and
             // the viewport origin moves them to 40 to 80.
             e.Add(U_EMRSETMAPMODE_set(U_MM_ANISOTROPIC));
             e.Add(U_EMRSETWINDOWEXTEX_set(sizel_set(100, 100)));
             e.Add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(40, 40)));
             e.Add(U_EMRSETVIEWPORTORGEX_set(point32_set(40, 40)));
         },
         Box(0, 0, 100, 100)},
        {"isotropic keeps the smaller scale", [](EmfWriter& e) {
             e.Add(U_EMRSETMAPMODE_set(U_MM_ISOTROPIC));
             e.Add(U_EMRSETWINDOWEXTEX_set(sizel_set(100, 100)));
             // The viewport offers 0.4 pixels a unit across and 0.8 down. Isotropic mode uses 0.4
             // for both; with 0.8 down the box would end at 120 instead of 80.
             e.Add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(40, 80)));
             e.Add(U_EMRSETVIEWPORTORGEX_set(point32_set(40, 40)));
         },
         Box(0, 0, 100, 100)},
        {"twips, y upward", [](EmfWriter& e) { e.Add(U_EMRSETMAPMODE_set(U_MM_TWIPS)); }, Box(600, -600, 1200, -1200)},
        {"scaled extents", [](EmfWriter& e) {
             e.Add(U_EMRSETMAPMODE_set(U_MM_ANISOTROPIC));
             e.Add(U_EMRSETWINDOWEXTEX_set(sizel_set(100, 100)));
             e.Add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(80, 80)));
             // Multiplies each viewport extent by 1 / 2, from 80 to 40, for a scale of 0.4. With
             // the window origin at -100 the box maps to (0 + 100) * 0.4 = 40 and (100 + 100) *
             // 0.4 = 80.
             e.Add(U_EMRSCALEVIEWPORTEXTEX_set(1, 2, 1, 2));
             e.Add(U_EMRSETWINDOWORGEX_set(point32_set(-100, -100)));
         },
         Box(0, 0, 100, 100)},
        {"saved state comes back", [](EmfWriter& e) {
             e.Add(U_EMRSETWINDOWORGEX_set(point32_set(-40, -40)));
             e.Add(U_EMRSAVEDC_set());
             // Both the origin and the mode are changed after the save, so a restore that brought
             // back only one of them would move or resize the box.
             e.Add(U_EMRSETWINDOWORGEX_set(point32_set(10, 10)));
             e.Add(U_EMRSETMAPMODE_set(U_MM_TWIPS));
             // The argument -1 means the most recently saved state; positive numbers in this
             // record would name a saved level.
             e.Add(U_EMRRESTOREDC_set(-1));
         },
         Box(0, 0, 40, 40)},
        {"zero extents are refused", [](EmfWriter& e) {
             e.Add(U_EMRSETMAPMODE_set(U_MM_ANISOTROPIC));
             e.Add(U_EMRSETWINDOWEXTEX_set(sizel_set(1, 1)));
             e.Add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(1, 1)));
             // Must leave the extents of 1 by 1 in place. Taking the zeros over would make the
             // scale a division by zero; with them ignored a unit stays a pixel and the origin
             // below gives 40 to 80.
             e.Add(U_EMRSETWINDOWEXTEX_set(sizel_set(0, 0)));
             e.Add(U_EMRSETWINDOWORGEX_set(point32_set(-40, -40)));
         },
         Box(0, 0, 40, 40)},
    };
    for (const Case& c : cases) {
        const QImage image = Render(Metafile::FromBytes(FilledBox(c.setUp, c.box)));
        // Pixels 40 to 78 are filled, which makes the exclusive edge 79: without a pen the last
        // row and column stay empty, as in FilledBox.
        EXPECT_EQ(BoundsOf(image, clBlue), (TRect{40, 40, 79, 79})) << c.what;
    }
}

TEST(MetafilePlayer, ObjectTableAndStockObjects)
{
    EmfWriter emf;
    const std::uint32_t red = emf.Brush(U_BS_SOLID, clRed);
    const std::uint32_t blue = emf.Brush(U_BS_SOLID, clBlue);
    // Blue is deleted while it is selected. The player has to keep drawing with it, so the
    // selected brush cannot depend on its slot in the table still being filled.
    emf.Select(U_NULL_PEN).Select(red).Select(blue).Delete(blue);
    emf.Select(blue); // an empty slot: the brush selected before stays
    emf.Add(U_EMRRECTANGLE_set(Box(10, 10, 20, 20)));
    // Deleting blue must leave the other slots as they were: red is still found under its old
    // handle.
    emf.Select(red);
    emf.Add(U_EMRRECTANGLE_set(Box(30, 10, 40, 20)));
    // Stock objects are selected by reserved handles with no create record, so they never take a
    // slot in the table.
    emf.Select(U_BLACK_PEN).Select(U_NULL_BRUSH);
    emf.Add(U_EMRRECTANGLE_set(Box(50, 10, 60, 20)));
    const QImage image = Render(Metafile::FromBytes(emf.Finish()));
    EXPECT_EQ(At(image, 15, 15), clBlue);
    EXPECT_EQ(At(image, 35, 15), clRed);
    // Black at 50 and 59 with white between them: the null brush leaves the inside alone.
    EXPECT_EQ(Row(image, 15, 49, 61), ".#........#.");
}

TEST(MetafilePlayer, HatchedBrushesDashedPensAndExclusiveOr)
{
    EmfWriter emf;
    emf.Select(U_NULL_PEN);
    emf.Add(U_EMRSETBKMODE_set(U_TRANSPARENT));
    emf.Select(emf.Brush(U_BS_HATCHED, clRed, U_HS_CROSS));
    // Without a pen the box fills x from 0 to 31 and y from 0 to 15, which is why the row below is
    // read over 32 pixels.
    emf.Add(U_EMRRECTANGLE_set(Box(0, 0, 33, 17)));
    emf.Add(U_EMRSETBKMODE_set(U_OPAQUE));
    emf.Add(U_EMRSETBKCOLOR_set(Rgb(clLime)));
    // The same brush again, now with an opaque background: the gaps between the hatch lines take
    // the lime background colour instead of leaving the page. The box starts at 40, a multiple of
    // 8, so a hatch line falls on its first column.
    emf.Add(U_EMRRECTANGLE_set(Box(40, 0, 73, 17)));
    emf.Select(emf.Pen(U_PS_DASH, 1, clBlue));
    // Needed again before the dashed line, since in opaque mode GDI fills the gaps of a dashed pen
    // with the background colour.
    emf.Add(U_EMRSETBKMODE_set(U_TRANSPARENT));
    emf.Add(U_EMRMOVETOEX_set(point32_set(0, 30)));
    emf.Add(U_EMRLINETO_set(point32_set(30, 30)));
    emf.Select(U_WHITE_PEN);
    // Stays in force for everything drawn after it, so the exclusive-or line comes last.
    emf.Add(U_EMRSETROP2_set(U_R2_XORPEN));
    emf.Add(U_EMRMOVETOEX_set(point32_set(0, 40)));
    emf.Add(U_EMRLINETO_set(point32_set(8, 40)));
    const QImage image = Render(Metafile::FromBytes(emf.Finish()));
    // The hatch lies on the surface's grid of 8 pixels; between its lines the page or the background.
    EXPECT_EQ(Row(image, 0, 0, 32), std::string(32, 'r'));
    EXPECT_EQ(Row(image, 1, 0, 17), "r.......r.......r");
    EXPECT_EQ(Row(image, 1, 40, 57), "rgggggggrgggggggr");
    // A dash is 18 pixels and a gap 6, so 30 pixels hold one dash, one gap and the first 6 pixels
    // of the next dash.
    EXPECT_EQ(Row(image, 30, 0, 30), std::string(18, 'b') + std::string(6, '.') + std::string(6, 'b'));
    // The line to x = 8 paints pixels 0 to 7 and leaves out its end point, as GDI lines do.
    EXPECT_EQ(Row(image, 40, 0, 9), "########."); // white exclusive-or white paper
}

TEST(MetafilePlayer, ClippingWithinTheCanvasClip)
{
    // The pixel count goes with the bounds because a hole inside the clip does not change the
    // bounds: the first two cases differ only in their count.
    struct Case {
        const char* what;
        std::function<void(EmfWriter&)> setUp;
        TRect expected;
        int pixels;
    };
    U_RECTL region[] = {Box(50, 50, 70, 70)};
    PU_RGNDATA regionData = rgndata_set(rgndataheader_set(1, Box(50, 50, 70, 70)), region);
    // The box without a pen covers 99 by 99 pixels. Clipped to 20 to 60 it leaves 40 * 40 = 1600,
    // the hole takes 10 * 10 = 100 of them, and the copied region leaves 20 * 20 = 400. After the
    // restore all 9801 show again.
    const Case cases[] = {
        {"intersect", [](EmfWriter& e) { e.Add(U_EMRINTERSECTCLIPRECT_set(Box(20, 20, 60, 60))); }, {20, 20, 60, 60}, 1600},
        {"exclude a hole", [](EmfWriter& e) {
             e.Add(U_EMRINTERSECTCLIPRECT_set(Box(20, 20, 60, 60)));
             e.Add(U_EMREXCLUDECLIPRECT_set(Box(30, 30, 40, 40)));
         },
         {20, 20, 60, 60}, 1500},
        {"region copied", [&](EmfWriter& e) { e.Add(U_EMREXTSELECTCLIPRGN_set(U_RGN_COPY, regionData)); },
         {50, 50, 70, 70}, 400},
        {"restored with the state", [](EmfWriter& e) {
             e.Add(U_EMRSAVEDC_set());
             e.Add(U_EMRINTERSECTCLIPRECT_set(Box(20, 20, 60, 60)));
             e.Add(U_EMRRESTOREDC_set(-1));
         },
         {0, 0, 99, 99}, 99 * 99},
    };
    for (const Case& c : cases) {
        const Metafile metafile = Metafile::FromBytes(FilledBox(c.setUp, Box(0, 0, 100, 100)));
        const QImage image = Render(metafile);
        EXPECT_EQ(BoundsOf(image, clBlue), c.expected) << c.what;
        EXPECT_EQ(CountColor(image, clBlue), c.pixels) << c.what;
    }
    // The region case reads this block when its setUp runs inside the loop, so it may be freed
    // only after the last case. It comes from libuemf's C allocation, hence free rather than
    // delete.
    std::free(regionData);

    // The canvas's own clip bounds the metafile's, and the canvas gets its state back.
    const Metafile metafile = Metafile::FromBytes(FilledBox([](EmfWriter& e) { e.Add(U_EMRINTERSECTCLIPRECT_set(Box(20, 20, 60, 60))); },
                                                            Box(0, 0, 100, 100)));
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    // The overlap with the metafile's own clip of 20 to 60 is x from 20 to 40 and y from 20 to 60,
    // the blue bounds expected below.
    canvas.IntersectClipRect(TRect{0, 0, 40, 80});
    // A pen unlike the null pen the metafile selects, so that a Play which left its own pen behind
    // is noticed.
    canvas.SetPen(Pen{clLime, 3, psDash});
    metafile.Play(canvas, TRect{0, 0, kWidth, kHeight});
    EXPECT_EQ(BoundsOf(image, clBlue), (TRect{20, 20, 40, 60}));
    EXPECT_EQ(canvas.GetClipRegion(), QRegion(0, 0, 40, 80));
    EXPECT_EQ(canvas.GetPen(), (Pen{clLime, 3, psDash}));
}

TEST(MetafilePlayer, BitmapsStretchIntoTheirRectangle)
{
    EmfWriter emf;
    // Two by two source pixels on 30 by 30: each covers 15 by 15. The first row given is the top
    // one, so red fills 10 to 25 both ways and blue the quarter beneath it.
    emf.StretchDib(10, 10, 30, 30, {{clRed, clLime}, {clBlue, clBlack}});
    emf.Select(emf.Brush(U_BS_SOLID, clBlue));
    // A pattern copy needs no source, so the bitmap pointers are null and the selected brush fills
    // the target. Unlike a rectangle record it covers its full 20 by 20 pixels, x from 50 to 69.
    // The box 0, 0, -1, -1 is the empty bounds rectangle.
    emf.Add(U_EMRBITBLT_set(Box(0, 0, -1, -1), point32_set(50, 10), point32_set(20, 20), point32_set(0, 0),
                            xform_set(1, 0, 0, 1, 0, 0), Rgb(clWhite), U_DIB_RGB_COLORS, U_PATCOPY, nullptr, 0, nullptr));
    const QImage image = Render(Metafile::FromBytes(emf.Finish()));
    EXPECT_EQ(At(image, 12, 12), clRed);
    EXPECT_EQ(At(image, 37, 12), clLime);
    EXPECT_EQ(At(image, 12, 37), clBlue);
    EXPECT_EQ(At(image, 37, 37), clBlack);
    EXPECT_EQ(BoundsOf(image, clRed), (TRect{10, 10, 25, 25}));
    // The blue quarter spans x 10 to 25 and y 25 to 40, the fill x 50 to 70 and y 10 to 30;
    // together they reach from (10, 10) to (70, 40).
    EXPECT_EQ(BoundsOf(image, clBlue), (TRect{10, 10, 70, 40})); // the DIB's quarter and the pattern fill
    EXPECT_EQ(Row(image, 20, 48, 72), "..bbbbbbbbbbbbbbbbbbbb..");
}

// Coordinates far outside the surface are cut before they reach the canvas: no line is walked
// pixel by pixel over billions of pixels.
TEST(MetafilePlayer, FarAwayCoordinatesDrawOnlyWhatShows)
{
    EmfWriter emf;
    emf.Select(emf.Pen(U_PS_DASH, 1, clRed));
    emf.Select(emf.Brush(U_BS_SOLID, clBlue));
    // The width is 4000000000, more than a signed 32-bit integer holds, so even right minus left
    // must be computed in a wider type.
    emf.Add(U_EMRRECTANGLE_set(Box(-2000000000, 10, 2000000000, 30)));
    // Both ends satisfy y = x + 1000, so the dashed line passes below the surface and shows
    // nowhere, though its bounding box contains the whole surface.
    emf.Add(U_EMRMOVETOEX_set(point32_set(-2000000000, -1999999000)));
    emf.Add(U_EMRLINETO_set(point32_set(2000000000, 2000001000)));
    const U_POINTL polygon[] = {point32_set(-2000000000, 50), point32_set(2000000000, 50), point32_set(0, 2000000000)};
    emf.Add(U_EMRPOLYGON_set(Box(0, 0, -1, -1), 3, polygon));
    // A circle of radius 2000000000 around the origin. It encloses the whole surface and is drawn
    // last, so its fill is what the finished image shows.
    emf.Add(U_EMRELLIPSE_set(Box(-2000000000, -2000000000, 2000000000, 2000000000)));
    const QImage image = Render(Metafile::FromBytes(emf.Finish()));
    EXPECT_EQ(At(image, 100, 20), clBlue);
    EXPECT_EQ(At(image, 100, 11), clBlue);
}

// Text.

const TextRun& OnlyText(const RecordingCanvas& canvas)
{
    const std::vector<const TextRun*> runs = canvas.TextRuns();
    EXPECT_EQ(runs.size(), 1u);
    // The count check above reports a failure but does not stop the test. The run belongs to the
    // canvas's recording, so the canvas has to outlive the reference.
    return *runs.front();
}

TEST(MetafilePlayer, TextGoesToTheCanvasWithItsAdvancesAndAlignment)
{
    // Fixed metrics make the expected origins independent of installed fonts. The cases below show
    // 12 as the ascent and 3 as the descent.
    const FixedWidthTextMetrics metrics(7, 12, 3);
    ScopedTextMetrics fixed(metrics);
    struct Case {
        const char* what;
        unsigned align;
        int charset;
        TRect rect;
        QPoint origin;
        std::vector<int> positions;
        int height;
    };
    // The canvas is given the top left corner of the text whatever the alignment. For the baseline
    // that is 50 - 12 = 38, for the bottom 50 - 12 - 3 = 35. Centring takes half of the seven
    // advances of 10 from x: 20 - 35 = -15. The last case has another character set in the font
    // and still expects the same letters.
    const Case cases[] = {
        {"top left", 0, 204, {0, 0, kWidth, kHeight}, {20, 50}, {0, 10, 20, 30, 40, 50, 60}, -16},
        {"baseline", U_TA_BASELINE, 204, {0, 0, kWidth, kHeight}, {20, 38}, {0, 10, 20, 30, 40, 50, 60}, -16},
        {"centred on the bottom", U_TA_CENTER | U_TA_BOTTOM, 204, {0, 0, kWidth, kHeight}, {-15, 35},
         {0, 10, 20, 30, 40, 50, 60}, -16},
        {"scaled twice", 0, 204, {0, 0, 2 * kWidth, 2 * kHeight}, {40, 100}, {0, 20, 40, 60, 80, 100, 120}, -32},
        {"Cyrillic in a font of another character set", 0, 0, {0, 0, kWidth, kHeight}, {20, 50},
         {0, 10, 20, 30, 40, 50, 60}, -16},
    };
    for (const Case& c : cases) {
        EmfWriter emf;
        emf.Select(emf.Font(-16, "Arial", 700, 0, c.charset));
        emf.Add(U_EMRSETTEXTALIGN_set(c.align));
        emf.Add(U_EMRSETBKMODE_set(U_TRANSPARENT));
        emf.Add(U_EMRSETTEXTCOLOR_set(Rgb(clRed)));
        // Seven characters with an advance of 10 each. The canvas receives running positions
        // instead, 0, 10, 20 and so on, and the advance after the last character shows only in the
        // centring.
        emf.Text(20, 50, "Итог 12", std::vector<std::uint32_t>(7, 10));
        RecordingCanvas canvas;
        Metafile::FromBytes(emf.Finish()).Play(canvas, c.rect);
        const TextRun& run = OnlyText(canvas);
        EXPECT_EQ(run.text, QStringLiteral("Итог 12")) << c.what;
        EXPECT_EQ(run.origin, c.origin) << c.what;
        EXPECT_EQ(run.positions, c.positions) << c.what;
        // Font height and positions scale with the destination: twice the size gives -32 and steps
        // of 20. The sign must survive, since a negative height means the character height and a
        // positive one the cell height.
        EXPECT_EQ(run.font.height, c.height) << c.what;
        EXPECT_EQ(run.font.color, clRed) << c.what;
        EXPECT_EQ(run.font.style, fsBold) << c.what;
        EXPECT_EQ(run.font.name, "Arial") << c.what;
    }
}

TEST(MetafilePlayer, OpaqueTextRectangleFillsWithTheBackground)
{
    EmfWriter emf;
    emf.Add(U_EMRSETBKCOLOR_set(Rgb(clLime)));
    // A space has no ink, so the image shows only the background rectangle. It is filled up to its
    // exclusive edges, 30 and 20, without the pixel a rectangle record leaves out.
    emf.Text(10, 10, " ", {}, U_ETO_OPAQUE | U_ETO_CLIPPED, Box(10, 10, 30, 20));
    const QImage image = Render(Metafile::FromBytes(emf.Finish()));
    EXPECT_EQ(BoundsOf(image, clLime), (TRect{10, 10, 30, 20}));
}

// Windows metafiles.

TEST(WindowsMetafilePlayer, WindowMapsOntoTheRectangle)
{
    WmfWriter wmf(1, 1, 1440); // 96 × 96 pixels
    wmf.Add(U_WMRSETWINDOWORG_set(P16(0, 0)));
    // 1440 units fall on 96 pixels, 15 units a pixel: 360 / 15 = 24 and 1080 / 15 = 72, less the
    // last pixel 71. On the rectangle 192 wide only x doubles, to 48 and 143.
    wmf.Add(U_WMRSETWINDOWEXT_set(P16(1440, 1440)));
    wmf.Select(wmf.Pen(U_PS_NULL, 0, clBlack));
    wmf.Select(wmf.Brush(U_BS_SOLID, clBlue));
    wmf.Add(U_WMRRECTANGLE_set(Box16(360, 360, 1080, 1080)));
    const Metafile metafile = Metafile::FromBytes(wmf.Finish());
    EXPECT_EQ(BoundsOf(Render(metafile), clBlue), (TRect{24, 24, 71, 71}));
    EXPECT_EQ(BoundsOf(Render(metafile, QSize(200, 200), TRect{0, 0, 192, 96}), clBlue), (TRect{48, 24, 143, 71}));
}

TEST(WindowsMetafilePlayer, ShapesTextAndRegionClip)
{
    const FixedWidthTextMetrics metrics(7, 12, 3);
    ScopedTextMetrics fixed(metrics);
    WmfWriter wmf(1, 1, 96); // one unit a pixel
    wmf.Select(wmf.Pen(U_PS_SOLID, 1, clRed));
    wmf.Select(wmf.Brush(U_BS_SOLID, clBlue));
    const std::uint32_t region = wmf.Region({QRect(0, 0, 50, 50)});
    // In a Windows metafile a region lives in the same object table as pens and brushes, and
    // handles in its records are 16 bits wide, hence the cast.
    wmf.Add(U_WMRSELECTCLIPREGION_set(static_cast<std::uint16_t>(region)));
    // A right angle at (10, 10) with the long side on x + y = 70. Unclipped, the blue would reach
    // nearly to x = 60, so a right bound of exactly 50 can only come from the region.
    const U_POINT16 triangle[] = {P16(10, 10), P16(60, 10), P16(10, 60)};
    wmf.Add(U_WMRPOLYGON_set(3, triangle));
    // Text in these records is single bytes, so the font's character set has to tell the player
    // which code page turns them into letters.
    wmf.Select(wmf.Font(-12, "Arial", 204));
    wmf.Add(U_WMRSETTEXTCOLOR_set(Rgb(clRed)));
    const char text[] = "\xC8\xF2\xEE\xE3"; // Итог in code page 1251
    // The text starts at y = 70, below the region that ends at 50. The recording canvas still has
    // to receive the run, so the player must not drop text because a clip hides it.
    wmf.Add(U_WMRTEXTOUT_set(P16(5, 70), const_cast<char*>(text)));
    const Metafile metafile = Metafile::FromBytes(wmf.Finish());

    const QImage image = Render(metafile);
    EXPECT_EQ(At(image, 20, 20), clBlue);
    EXPECT_EQ(At(image, 10, 30), clRed);
    EXPECT_EQ(BoundsOf(image, clBlue).Right, 50); // the region cuts the triangle
    RecordingCanvas canvas;
    metafile.Play(canvas, TRect{0, 0, 96, 96});
    const TextRun& run = OnlyText(canvas);
    EXPECT_EQ(run.text, QStringLiteral("Итог"));
    EXPECT_EQ(run.origin, QPoint(5, 70));
    EXPECT_EQ(run.font.height, -12);
}

// Inputs the fuzz target found, kept as they were found.
TEST(MetafileFuzzFindings, PlayWithoutFault)
{
    struct Case {
        const char* file;
        const char* what;
    };
    const Case cases[] = {
        {"fuzz_escapement_min.emf", "a font turned by -2^31 tenths of a degree"},
        {"fuzz_gradient_under_wide_pen.emf", "a gradient shaded over all a pen 65536 pixels wide could reach"},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes =
            ReadWholeFile(std::string(TALWICK_TEST_DATA) + "/metafiles/" + c.file);
        const Metafile metafile = Metafile::FromBytes(bytes);
        // Played twice: once into a recording, where the values handed to the canvas can be
        // checked, and once through the painter, which does the real drawing.
        RecordingCanvas recording;
        metafile.Play(recording, TRect{0, 0, 300, 200});
        // 3600 tenths of a degree are a full turn, so the player has to reduce the angle before
        // passing it on. The magnitude of -2^31 does not even fit in an int. A file without text
        // passes through this loop zero times.
        for (const TextRun* run : recording.TextRuns())
            EXPECT_LT(std::abs(run->font.escapement), 3600) << c.what;
        // The destination hangs over all four sides of the 48 by 40 image. The pixels are
        // discarded; what counts is that drawing ends without a fault.
        Render(metafile, QSize(48, 40), TRect{-20, -10, 60, 50});
    }
}

// Comparison with emf2svg-conv, rasterised by rsvg-convert.

struct ComparisonFixture {
    // Also serves as the base name of the files the comparison writes, so it must be unique among
    // the fixtures and valid in a path.
    const char* name;
    std::vector<std::uint8_t> bytes;
    double allowed; // share of pixels that may disagree
};

std::vector<ComparisonFixture> ComparisonFixtures()
{
    std::vector<ComparisonFixture> fixtures;
    {
        EmfWriter emf;
        emf.Select(emf.Pen(U_PS_SOLID, 1, clBlack));
        emf.Select(emf.Brush(U_BS_SOLID, clBlue));
        emf.Add(U_EMRRECTANGLE_set(Box(10, 10, 60, 50)));
        emf.Select(emf.Pen(U_PS_SOLID, 1, clRed));
        emf.Select(emf.Brush(U_BS_SOLID, clLime));
        emf.Add(U_EMRELLIPSE_set(Box(70, 10, 130, 60)));
        emf.Select(emf.Pen(U_PS_SOLID, 1, clBlack));
        emf.Select(U_GRAY_BRUSH);
        const U_POINTL pentagon[] = {point32_set(30, 70), point32_set(55, 90), point32_set(45, 128), point32_set(15, 128),
                                     point32_set(5, 90)};
        emf.Add(U_EMRPOLYGON_set(Box(0, 0, -1, -1), 5, pentagon));
        const U_POINTL cross[] = {point32_set(150, 10), point32_set(220, 60), point32_set(220, 10), point32_set(150, 60)};
        // One polyline of four points. The temporary array lives until the end of the full
        // expression, so its data stays valid while the record is built.
        emf.Add(U_EMRPOLYPOLYLINE_set(Box(0, 0, -1, -1), 1, std::array<std::uint32_t, 1>{4}.data(), 4, cross));
        // The two points give directions from the centre (100, 100): right and up. Arcs run
        // counterclockwise by default, so this is the upper right quarter; a player going
        // clockwise would draw the other three.
        emf.Add(U_EMRPIE_set(Box(70, 70, 130, 130), point32_set(130, 100), point32_set(100, 70)));
        // From the left point counterclockwise to the right one, which is the lower half. The arc
        // further down starts at its right end and so takes the upper half.
        emf.Add(U_EMRCHORD_set(Box(140, 70, 200, 130), point32_set(140, 100), point32_set(200, 100)));
        emf.Select(emf.Pen(U_PS_SOLID, 1, clBlue));
        emf.Add(U_EMRARC_set(Box(10, 140, 60, 190), point32_set(60, 165), point32_set(10, 165)));
        const U_POINTL line[] = {point32_set(70, 150), point32_set(100, 185), point32_set(130, 145), point32_set(160, 185)};
        emf.Add(U_EMRPOLYLINE_set(Box(0, 0, -1, -1), 4, line));
        const U_POINTL curve[] = {point32_set(170, 185), point32_set(180, 130), point32_set(220, 200), point32_set(230, 140)};
        // Four points make one cubic curve: start, two control points and end.
        emf.Add(U_EMRPOLYBEZIER_set(Box(0, 0, -1, -1), 4, curve));
        emf.Add(U_EMRMOVETOEX_set(point32_set(5, 135)));
        emf.Add(U_EMRLINETO_set(point32_set(235, 135)));
        fixtures.push_back({"shapes", emf.Finish(), 0.03});
    }
    {
        EmfWriter emf;
        emf.Select(U_NULL_PEN);
        emf.Add(U_EMRSETMAPMODE_set(U_MM_ANISOTROPIC));
        emf.Add(U_EMRSETWINDOWEXTEX_set(sizel_set(1000, 1000)));
        // Unequal scales, 0.24 pixels a unit across and 0.192 down, so mixed-up axes show: the red
        // box from 100 to 500 covers x 24 to 120 but y only 19 to 96.
        emf.Add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(240, 192)));
        emf.Select(emf.Brush(U_BS_SOLID, clRed));
        emf.Add(U_EMRRECTANGLE_set(Box(100, 100, 500, 500)));
        emf.Add(U_EMRSAVEDC_set());
        // Moves what follows to the right by 500 * 0.24 = 120 pixels. The restore below takes this
        // back before the zigzag.
        emf.Add(U_EMRSETWINDOWORGEX_set(point32_set(-500, 0)));
        emf.Select(emf.Brush(U_BS_SOLID, clBlue));
        const U_POINT16 triangle[] = {point16_set(0, 600), point16_set(400, 600), point16_set(200, 950)};
        emf.Add(U_EMRPOLYGON16_set(Box(0, 0, -1, -1), 3, triangle));
        emf.Add(U_EMRRESTOREDC_set(-1));
        // Width 0 means one pixel at any scale. Until here the null pen is selected, and a
        // polyline drawn with that would be invisible.
        emf.Select(emf.Pen(U_PS_SOLID, 0, clBlack));
        const U_POINT16 zigzag[] = {point16_set(50, 900), point16_set(150, 700), point16_set(250, 900), point16_set(350, 700)};
        emf.Add(U_EMRPOLYLINE16_set(Box(0, 0, -1, -1), 4, zigzag));
        fixtures.push_back({"mapping", emf.Finish(), 0.02});
    }
    {
        EmfWriter emf;
        emf.Select(U_NULL_PEN);
        emf.Select(emf.Brush(U_BS_SOLID, clBlue));
        emf.Add(U_EMRINTERSECTCLIPRECT_set(Box(20, 20, 200, 170)));
        emf.Add(U_EMRRECTANGLE_set(Box(0, 0, 240, 100)));
        emf.Add(U_EMRSAVEDC_set());
        emf.Add(U_EMRINTERSECTCLIPRECT_set(Box(40, 120, 120, 160)));
        emf.Select(emf.Brush(U_BS_SOLID, clRed));
        emf.Add(U_EMRRECTANGLE_set(Box(0, 100, 240, 192)));
        emf.Add(U_EMRRESTOREDC_set(-1));
        emf.Select(emf.Brush(U_BS_SOLID, clLime));
        // Covers the red box and goes on to the outer clip, x 20 to 200 and y 100 to 170. If the
        // inner clip outlived the restore, only its 80 by 40 pixels would turn lime.
        emf.Add(U_EMRRECTANGLE_set(Box(0, 100, 240, 192)));
        fixtures.push_back({"clipping", emf.Finish(), 0.02});
    }
    {
        EmfWriter emf;
        // Blocks of 8 × 8 pixels: the SVG rasteriser smooths what it scales, only at the blocks' edges.
        const TColor blocks[2][3] = {{clRed, clLime, clBlue}, {clBlack, clWhite, clYellow}};
        std::vector<std::vector<TColor>> rows(16, std::vector<TColor>(24));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x)
                rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = blocks[y / 8][x / 8];
        emf.StretchDib(10, 10, 24, 16, rows);
        // Four times as large both ways. The last one is stretched twice across and ten times
        // down, which a renderer that keeps the aspect gets wrong.
        emf.StretchDib(60, 40, 96, 64, rows);
        emf.StretchDib(170, 20, 48, 160, rows);
        fixtures.push_back({"bitmaps", emf.Finish(), 0.02});
    }
    {
        EmfWriter emf;
        emf.Select(emf.Font(-24, "Arial"));
        emf.Add(U_EMRSETBKMODE_set(U_TRANSPARENT));
        emf.Add(U_EMRSETTEXTCOLOR_set(Rgb(clBlue)));
        // The advances of Arial at 24 pixels, as a writer on Windows records them.
        emf.Text(20, 40, "Total 1250", {15, 13, 7, 13, 5, 7, 13, 13, 13, 13});
        emf.Add(U_EMRSETTEXTCOLOR_set(Rgb(clRed)));
        // From here the y given is the baseline, so "Sum" stands on 140, while the first string
        // hangs down from 40.
        emf.Add(U_EMRSETTEXTALIGN_set(U_TA_BASELINE));
        emf.Text(20, 140, "Sum", {16, 13, 20});
        fixtures.push_back({"text", emf.Finish(), 0.06});
    }
    {
        // The world transform: shapes turned and sheared, combined with the window and viewport.
        EmfWriter emf;
        emf.Select(emf.Pen(U_PS_SOLID, 1, clBlack));
        emf.Add(U_EMRSETMAPMODE_set(U_MM_ANISOTROPIC));
        emf.Add(U_EMRSETWINDOWEXTEX_set(sizel_set(480, 384)));
        emf.Add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(240, 192)));
        emf.Select(emf.Brush(U_BS_SOLID, clBlue));
        // A turn of 30 degrees with a move of 120, applied before the window and viewport halve
        // everything. The corner (20, 20) becomes (127.3, 27.3) and then pixel (63.7, 13.7); in
        // the other order the move would count as 120 pixels instead of 60.
        emf.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(0.866f, 0.5f, -0.5f, 0.866f, 120, 0)));
        emf.Add(U_EMRRECTANGLE_set(Box(20, 20, 180, 100)));
        emf.Select(emf.Brush(U_BS_SOLID, clRed));
        emf.Add(U_EMRSAVEDC_set());
        // Left multiplication applies the new matrix before the existing one: the ellipse is
        // sheared first, x + 0.5 * y, and then turned. The other order gives a different shape.
        emf.Add(U_EMRMODIFYWORLDTRANSFORM_set(xform_set(1, 0, 0.5f, 1, 0, 0), U_MWT_LEFTMULTIPLY));
        emf.Add(U_EMRELLIPSE_set(Box(40, 160, 200, 260)));
        emf.Add(U_EMRRESTOREDC_set(-1));
        // The restore removed only the shear and left the turn from before the save. Setting the
        // identity clears that too, so the pie is only halved in size.
        emf.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 0, 0)));
        emf.Select(emf.Brush(U_BS_SOLID, clLime));
        emf.Add(U_EMRPIE_set(Box(300, 200, 460, 360), point32_set(460, 280), point32_set(380, 200)));
        fixtures.push_back({"world", emf.Finish(), 0.03});
    }
    return fixtures;
}

// The share of pixels of a that no pixel of b within one pixel matches, and the other way round.
double Disagreement(const QImage& a, const QImage& b)
{
    // The renderers may round the size differently; only the part both images share, from the top
    // left corner, is compared.
    const int width = std::min(a.width(), b.width());
    const int height = std::min(a.height(), b.height());
    auto near = [](TColor x, TColor y) {
        for (int shift = 0; shift < 24; shift += 8) {
            // Each channel may differ by up to 96 of 255, so a lightly smoothed edge pixel passes
            // while two different pure colours do not.
            if (std::abs(((x >> shift) & 0xFF) - ((y >> shift) & 0xFF)) > 96)
                return false;
        }
        return true;
    };
    auto unmatched = [&](const QImage& from, const QImage& to) {
        int count = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const TColor color = FromQColor(from.pixelColor(x, y));
                bool found = false;
                // Searches the 3 by 3 neighbourhood and stops at the first match, so an edge
                // placed one pixel away is no disagreement.
                for (int dy = -1; dy <= 1 && !found; ++dy)
                    for (int dx = -1; dx <= 1 && !found; ++dx) {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        // The range tests come first, so pixelColor is never asked for a pixel
                        // outside the shared part.
                        found = nx >= 0 && ny >= 0 && nx < width && ny < height && near(color, FromQColor(to.pixelColor(nx, ny)));
                    }
                count += !found;
            }
        }
        return count;
    };
    // Both directions are needed. A thin line that only b has goes unnoticed from a, whose white
    // pixels find white beside the line, but every line pixel of b finds no match in a. Dividing
    // by twice the area averages the two shares: at 240 by 192 an allowance of 0.03 is 2764 pixels
    // over both counts.
    return static_cast<double>(unmatched(a, b) + unmatched(b, a)) / (2.0 * width * height);
}

TEST(MetafileComparison, AgreesWithAnIndependentRenderer)
{
    const QString converter = QStandardPaths::findExecutable("emf2svg-conv");
    const QString rasteriser = QStandardPaths::findExecutable("rsvg-convert");
    if (converter.isEmpty() || rasteriser.isEmpty())
        GTEST_SKIP() << "emf2svg-conv (emf2svg) or rsvg-convert (librsvg2-bin) is not installed";
    // Deletes itself with everything in it when the test ends, also when an ASSERT leaves early.
    QTemporaryDir directory;
    const QString corpus = qEnvironmentVariable("TALWICK_METAFILE_CORPUS");
    for (const ComparisonFixture& fixture : ComparisonFixtures()) {
        const QString base = directory.filePath(fixture.name);
        QFile file(base + ".emf");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(fixture.bytes.data()), static_cast<qint64>(fixture.bytes.size()));
        // Closing flushes the bytes to disk; the converter is another process and would otherwise
        // read an incomplete file.
        file.close();
        if (!corpus.isEmpty())
            QFile::copy(base + ".emf", corpus + "/" + fixture.name + ".emf");
        // execute waits for the program and returns its exit code, or a negative number if it
        // crashed or could not start, so comparing with 0 covers all three.
        ASSERT_EQ(QProcess::execute(converter, {"-i", base + ".emf", "-o", base + ".svg"}), 0) << fixture.name;
        // GDI stretches bitmaps to their rectangle, pixel by pixel; SVG keeps the aspect and smooths
        // unless told otherwise.
        QFile svg(base + ".svg");
        ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
        QByteArray text = svg.readAll();
        svg.close();
        text.replace("<image ", "<image preserveAspectRatio=\"none\" image-rendering=\"optimizeSpeed\" ");
        ASSERT_TRUE(svg.open(QIODevice::WriteOnly | QIODevice::Truncate));
        svg.write(text);
        svg.close();
        // The white background matches the page Render starts from; otherwise every undrawn pixel
        // would be transparent in the PNG.
        ASSERT_EQ(QProcess::execute(rasteriser, {"-b", "white", "-o", base + ".png", base + ".svg"}), 0) << fixture.name;
        QImage theirs(base + ".png");
        ASSERT_FALSE(theirs.isNull()) << fixture.name;
        theirs = theirs.convertToFormat(QImage::Format_RGB32);
        const QImage ours = Render(Metafile::FromBytes(fixture.bytes));
        // Any value that is not empty keeps both images. They are saved before the comparison, so
        // they are there to look at when it fails.
        if (!qEnvironmentVariableIsEmpty("TALWICK_METAFILE_KEEP")) {
            ours.save(QString("/tmp/%1_ours.png").arg(fixture.name));
            theirs.save(QString("/tmp/%1_theirs.png").arg(fixture.name));
        }
        const double disagreement = Disagreement(ours, theirs);
        // Printed for passing fixtures as well, so a slow drift towards the limit can be seen. The
        // sizes matter because Disagreement ignores whatever lies outside the shared part.
        std::printf("%-10s %dx%d against %dx%d: %.2f%% of pixels disagree\n", fixture.name, ours.width(), ours.height(),
                    theirs.width(), theirs.height(), 100 * disagreement);
        // Does not stop the loop, so one fixture over its limit still lets the others be measured.
        EXPECT_LE(disagreement, fixture.allowed) << fixture.name;
    }
}

} // namespace
