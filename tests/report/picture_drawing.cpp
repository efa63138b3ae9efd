// The picture object drawn: where the graphic lands for each combination of stretched, aspect kept
// and centred, with a bitmap, a JPEG image and an enhanced metafile; what a printer gets; blob
// fields; the blob-type constants.
#include "building/script/variables.h"
#include "platform/stream.h"
#include "report/engine.h"
#include "report/picture.h"

extern "C" {
#include <uemf.h>
}

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

// Rectangles in failure messages.
static std::ostream& operator<<(std::ostream& out, const TRect& r)
{
    return out << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

namespace {

std::vector<std::uint8_t> FileBytes(const QString& path)
{
    QFile file(path);
    // A check that ends the function is not possible in one that returns a value, so a file that
    // does not open is reported and the caller goes on with empty bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray data = file.readAll();
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

std::vector<std::uint8_t> Fixture(const char* name)
{
    return FileBytes(QString(TALWICK_TEST_DATA) + "/images/" + name);
}

// The image in the given file form, written by Qt.
std::vector<std::uint8_t> Encoded(const QImage& image, const char* format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

// width × height pixels, the left half red and the right half blue.
QImage RedBlue(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The painter is a temporary that ends with this statement, so it no longer holds the image
    // when the image is returned.
    QPainter(&image).fillRect(0, 0, width / 2, height, Qt::red);
    return image;
}

U_RECTL Box(int left, int top, int right, int bottom)
{
    return rectl_set(point32_set(left, top), point32_set(right, bottom));
}

// An enhanced metafile written with libuemf on a 96-dpi reference device: a frame of width × height
// pixels (frameWidth and frameHeight in 0.01 mm when given) filled with one red rectangle.
std::vector<std::uint8_t> RedMetafile(int width, int height, int frameWidth = -1, int frameHeight = -1)
{
    QTemporaryDir directory;
    const QString path = directory.filePath("picture.emf");
    EMFTRACK* track = nullptr;
    EMFHANDLES* handles = nullptr;
    emf_start(path.toUtf8().constData(), 1 << 16, 1 << 16, &track);
    emf_htable_create(128, 128, &handles);
    // The last argument lets emf_append free the record once it is in the track.
    const auto add = [&](char* record) { emf_append(reinterpret_cast<PU_ENHMETARECORD>(record), track, 1); };
    // Only a negative width asks for the computed frame, so a frame of 0 × 0 can be requested. At
    // 96 dpi, 240 pixels become 240 × 2540 / 96 = 6350 hundredths of a millimetre.
    if (frameWidth < 0) {
        frameWidth = width * 2540 / 96;
        frameHeight = height * 2540 / 96;
    }
    // The bounds include their last pixel, hence the minus one. The reference device is 960 pixels
    // over 254 mm, which is ten inches and so 96 dpi.
    add(U_EMRHEADER_set(Box(0, 0, width - 1, height - 1), Box(0, 0, frameWidth, frameHeight), nullptr, 0, nullptr,
                        sizel_set(960, 960), sizel_set(254, 254), 0));
    std::uint32_t brush = 0;
    add(createbrushindirect_set(&brush, handles, logbrush_set(U_BS_SOLID, U_RGB(255, 0, 0), 0)));
    add(selectobject_set(brush, handles));
    // The stock null pen leaves the rectangle without an outline, so only the red fill is painted.
    add(selectobject_set(U_NULL_PEN | U_STOCK_OBJECT, handles));
    add(U_EMRRECTANGLE_set(Box(0, 0, width, height)));
    add(U_EMREOF_set(0, nullptr, track));
    // The file is written here, so this must come before the track is freed and before the file is
    // read back, which in turn must happen while the temporary directory exists.
    emf_finish(track, handles);
    emf_free(&track);
    emf_htable_free(&handles);
    return FileBytes(path);
}

// The box of the pixels that are not white; empty for none.
QRect PaintedBox(const QImage& image)
{
    // Starts out empty, and joining an empty box with a pixel gives just that pixel. White pixels
    // of a picture are not counted, so the result fits only pictures whose edges are not white.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

TRect ToTRect(const QRect& box)
{
    // QRect names the last pixel inside the box, while TRect names the first one beyond it.
    // Painted columns 100 to 200 therefore give a Right of 201.
    return box.isEmpty() ? TRect{} : TRect{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
}

class PictureDrawing : public ::testing::Test {
protected:
    // The engine member is already built when this body runs, so Engine() can be used here.
    PictureDrawing() { Engine().RenderMode = rmPrint; }

    // The picture drawn on a white 400 × 300 canvas; the object has no fill and no frame.
    QImage Draw(TfrPictureView& picture, double zoom = 1, bool toPrinter = false)
    {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // The canvas kind and the object's ToPrinter flag are set from the same argument and must
        // agree, since a caller asks for one kind of target.
        PainterCanvas canvas(painter, toPrinter ? CanvasKind::Printer : CanvasKind::Raster);
        picture.ZoomX = zoom;
        picture.ZoomY = zoom;
        picture.ToPrinter = toPrinter;
        picture.Draw(canvas);
        return image;
    }

    // The object gets the position and size that the expected rectangles in the tables are worked
    // out from, and its flags are replaced as a whole. The bytes are stored as given and are not
    // checked here.
    static TfrPictureView& Place(TfrPictureView& picture, GraphicKind kind, std::vector<std::uint8_t> bytes,
                                 std::uint16_t flags)
    {
        picture.SetBounds(100, 100, 100, 100);
        picture.Picture = {kind, std::move(bytes)};
        picture.Flags = flags;
        return picture;
    }

    TfrGlobals engine_;
};

constexpr std::uint16_t kStretched = picture_flag::kStretched;
constexpr std::uint16_t kCenter = picture_flag::kCenter;
constexpr std::uint16_t kKeepAspect = picture_flag::kKeepAspect;

TEST_F(PictureDrawing, PlacementByFlags)
{
    // A 100 × 100 object at (100, 100) without frame edges: DrawRect is (100, 100, 201, 201).
    struct Case {
        const char* comment;
        int pictureWidth, pictureHeight;
        std::uint16_t flags;
        double zoom;
        TRect expected;
    };
    // DrawRect is 101 pixels wide and high. Centring a width of 200 gives (101 − 200) div 2 = −49,
    // so the picture starts at 51, where rounding down would give 50. With aspect kept, 50 rows
    // leave (101 − 50) div 2 = 25 above them.
    const Case cases[] = {
        {"stretched fills DrawRect", 200, 100, kStretched, 1, {100, 100, 201, 201}},
        {"centred without aspect: no effect when stretched", 200, 100, kStretched | kCenter, 1, {100, 100, 201, 201}},
        {"wide picture, aspect kept: the top 50 rows", 200, 100, kStretched | kKeepAspect, 1, {100, 100, 201, 150}},
        {"wide picture, aspect kept and centred: 25 lower", 200, 100, kStretched | kKeepAspect | kCenter, 1,
         {100, 125, 201, 175}},
        {"tall picture, aspect kept: the left 50 columns", 100, 200, kStretched | kKeepAspect, 1, {100, 100, 150, 201}},
        {"tall picture, aspect kept and centred: 25 to the right", 100, 200, kStretched | kKeepAspect | kCenter, 1,
         {125, 100, 175, 201}},
        {"natural size from the corner, beyond the object", 200, 100, 0, 1, {100, 100, 300, 200}},
        {"natural size centred: sticks out on both sides (div truncates)", 200, 100, kCenter, 1, {51, 100, 251, 200}},
        {"aspect kept at zoom 0.5", 200, 100, kStretched | kKeepAspect, 0.5, {50, 50, 101, 75}},
        {"natural size at zoom 0.5", 200, 100, 0, 0.5, {50, 50, 150, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        TfrPictureView picture;
        // BMP stores the pixels without loss, so the colours can be compared exactly.
        Place(picture, GraphicKind::Bitmap, Encoded(RedBlue(c.pictureWidth, c.pictureHeight), "BMP"), c.flags);
        const QImage image = Draw(picture, c.zoom);
        const TRect drawn = ToTRect(PaintedBox(image));
        EXPECT_EQ(drawn, c.expected) << drawn;
        // Not mirrored: red on the left, blue on the right.
        const int middle = (c.expected.Top + c.expected.Bottom) / 2;
        // The probes lie one pixel inside the left and right edges. Right itself is the first
        // column beyond the picture, so Right − 2 is the last but one inside.
        EXPECT_EQ(image.pixel(c.expected.Left + 1, middle), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(c.expected.Right - 2, middle), qRgb(0, 0, 255));
        // At zoom 0.5 the object is drawn from 50, so finding 100 here shows that drawing does not
        // leave scaled values in the object.
        EXPECT_EQ(picture.Left, 100) << "the geometry is given back";
    }
}

TEST_F(PictureDrawing, EachKindAspectKeptAndCentred)
{
    // 6 × 4 fixtures in a 100 × 100 object: 67 rows high (Round(4 × 100 / 6)), moved down by
    // (101 − 67) div 2. The metafile's 240 × 192 frame gives 80 rows, moved down by 10.
    struct Case {
        const char* comment;
        GraphicKind kind;
        std::vector<std::uint8_t> bytes;
        TRect expected;
        int tolerance; // per colour channel
    };
    const Case cases[] = {
        {"BMP file, 24 bits", GraphicKind::Bitmap, Fixture("bmp24.bmp"), {100, 117, 201, 184}, 0},
        {"BMP file, 8 bits RLE", GraphicKind::Bitmap, Fixture("bmp8_rle.bmp"), {100, 117, 201, 184}, 0},
        {"JPEG image", GraphicKind::Jpeg, Fixture("jpeg.jpg"), {100, 117, 201, 184}, 48},
        {"enhanced metafile", GraphicKind::Metafile, RedMetafile(240, 192), {100, 110, 201, 190}, 0},
    };
    // The fixtures' top row: red, lime, blue, white, black, yellow.
    const QRgb topRow[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                           qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 255, 0)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        TfrPictureView picture;
        Place(picture, c.kind, c.bytes, kStretched | kKeepAspect | kCenter);
        const QImage image = Draw(picture);
        const TRect& r = c.expected;
        // The metafile is one plain red area, so its painted box can be measured. The fixtures
        // have a white cell and are sampled at chosen points.
        if (c.kind == GraphicKind::Metafile) {
            // The player's own rounding may leave the rectangle's last row and column out.
            const TRect drawn = ToTRect(PaintedBox(image));
            EXPECT_EQ(drawn.Left, r.Left) << drawn;
            EXPECT_EQ(drawn.Top, r.Top) << drawn;
            EXPECT_NEAR(drawn.Right, r.Right, 1) << drawn;
            EXPECT_NEAR(drawn.Bottom, r.Bottom, 1) << drawn;
            EXPECT_EQ(image.pixel((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), qRgb(255, 0, 0));
            continue;
        }
        // The white cell of the top row is part of the picture, so compare cell by cell.
        EXPECT_EQ(image.pixel(r.Left, r.Top - 1), qRgb(255, 255, 255));
        // Bottom is the first row below the picture. With the check above the top row, this fixes
        // the height at the 67 rows from 117 to 183.
        EXPECT_EQ(image.pixel(r.Left, r.Bottom), qRgb(255, 255, 255));
        for (int column = 0; column < 6; ++column) {
            // This is the middle of each of the six cells, about 17 pixels wide: column 0 is
            // sampled at x = 108 and column 5 at x = 192, away from the borders between cells.
            const int x = r.Left + (2 * column + 1) * (r.Right - r.Left) / 12;
            // Two rows down is still well inside the first of the four source rows, which are
            // about 17 pixels high each.
            const QColor drawn = image.pixelColor(x, r.Top + 2);
            const QColor wanted(topRow[column]);
            EXPECT_NEAR(drawn.red(), wanted.red(), c.tolerance) << "column " << column;
            EXPECT_NEAR(drawn.green(), wanted.green(), c.tolerance) << "column " << column;
            EXPECT_NEAR(drawn.blue(), wanted.blue(), c.tolerance) << "column " << column;
        }
    }
}

TEST_F(PictureDrawing, WhatDrawsNothingButFillAndFrame)
{
    // Green fill and a black frame on all edges; the graphic would be red or blue.
    struct Case {
        const char* comment;
        GraphicKind kind;
        std::vector<std::uint8_t> bytes;
        bool toPrinter;
        bool graphicShows;
    };
    const Case cases[] = {
        {"an icon on the screen", GraphicKind::Icon, Fixture("icon.ico"), false, true},
        {"an icon on a printer", GraphicKind::Icon, Fixture("icon.ico"), true, false},
        {"a bitmap on a printer", GraphicKind::Bitmap, Fixture("bmp24.bmp"), true, true},
        {"a metafile on a printer", GraphicKind::Metafile, RedMetafile(240, 192), true, true},
        {"no graphic", GraphicKind::None, {}, false, false},
        {"a metafile of zero size", GraphicKind::Metafile, RedMetafile(240, 192, 0, 0), false, false},
        {"bytes that hold no bitmap", GraphicKind::Bitmap, {'B', 'M', 'x', 'x'}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        TfrPictureView picture;
        // Stretched pictures fill the whole object, so a graphic that is drawn shows inside the
        // frame whatever its own size.
        Place(picture, c.kind, c.bytes, kStretched);
        picture.FillColor = 0x00FF00;
        picture.FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
        const QImage image = Draw(picture, 1, c.toPrinter);
        bool other = false;
        // The range leaves out rows and columns 100 and 200, where the frame is drawn, so a pixel
        // that is not green can only come from the graphic.
        for (int y = 101; y < 200; ++y) {
            for (int x = 101; x < 200; ++x)
                other = other || image.pixel(x, y) != qRgb(0, 255, 0);
        }
        EXPECT_EQ(other, c.graphicShows);
        // The frame has to appear in all cases, also when the graphic is missing, cannot be
        // decoded or is left out for a printer.
        EXPECT_EQ(image.pixel(100, 150), qRgb(0, 0, 0)) << "the frame";
        EXPECT_EQ(image.pixel(150, 200), qRgb(0, 0, 0)) << "the frame";
    }
}

TEST_F(PictureDrawing, RecordKeepsTheGraphic)
{
    // Each graphic written into a record and read back decodes to the same pixels or metafile.
    const std::pair<GraphicKind, std::vector<std::uint8_t>> graphics[] = {
        {GraphicKind::Bitmap, Fixture("bmp32_v5.bmp")},
        {GraphicKind::Jpeg, Fixture("jpeg.jpg")},
        {GraphicKind::Metafile, RedMetafile(240, 192)},
    };
    for (const auto& [kind, bytes] : graphics) {
        SCOPED_TRACE(static_cast<int>(kind));
        TfrPictureView written;
        written.Picture = {kind, bytes};
        // The writer and the reader must be in the same mode, because prepared and design records
        // hold different fields.
        written.PreparedMode = 1;
        MemoryStream stream;
        written.SaveToStream(stream);
        stream.Seek(0);
        TfrPictureView read;
        read.PreparedMode = 1;
        // SaveToStream puts no version in front of a single object, so the version is set here
        // before the record is read.
        Engine().LoadedFormatVersion = 25;
        read.LoadFromStream(stream);
        const Graphic& decoded = read.DecodedPicture();
        ASSERT_EQ(decoded.Kind(), kind);
        // Compared with a graphic decoded straight from the source bytes, so a difference can only
        // come from the trip through the record.
        EXPECT_EQ(decoded, Graphic::Load(bytes, kind));
        EXPECT_EQ(decoded.Image(), Graphic::Load(bytes, kind).Image());
    }
}

TEST_F(PictureDrawing, LoadFromBlob)
{
    const std::vector<std::uint8_t> bmp = Fixture("bmp24.bmp");
    // Puts eight bytes before the BMP file: four fixed ones and the length, lowest byte first. A
    // length of 310 is written as 54, 1, 0, 0.
    const auto withHeader = [&](std::uint32_t length) {
        std::vector<std::uint8_t> bytes = {1, 0, 0, 1, static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                                           static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
        bytes.insert(bytes.end(), bmp.begin(), bmp.end());
        return bytes;
    };
    const std::uint32_t size = static_cast<std::uint32_t>(bmp.size());
    struct Case {
        const char* comment;
        std::uint8_t blobType;
        std::optional<std::vector<std::uint8_t>> field;
        GraphicKind kind;
        bool decodes;
    };
    const Case cases[] = {
        {"a BMP file", btBMP, bmp, GraphicKind::Bitmap, true},
        {"a BMP file behind the blob header", btBMP, withHeader(size), GraphicKind::Bitmap, true},
        {"a header whose length is wrong stays", btBMP, withHeader(size + 1), GraphicKind::Bitmap, false},
        {"a JPEG image", btJPG, Fixture("jpeg.jpg"), GraphicKind::Jpeg, true},
        {"an icon", btICO, Fixture("icon.ico"), GraphicKind::Icon, true},
        {"a metafile", btWMF, RedMetafile(240, 192), GraphicKind::Metafile, true},
        {"a null field", btJPG, std::nullopt, GraphicKind::None, false},
        {"a blob type above 3", 4, bmp, GraphicKind::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        TfrPictureView picture;
        // An older picture is put in first, so that a null field or an unknown blob type must
        // clear it and not just leave it alone.
        picture.Picture = {GraphicKind::Jpeg, {1, 2, 3}};
        picture.BlobType = c.blobType;
        picture.LoadFromBlob(c.field);
        EXPECT_EQ(picture.Picture.Kind, c.kind);
        // The kind alone does not tell whether the bytes are usable, so the decoded picture is
        // checked as well.
        EXPECT_EQ(picture.DecodedPicture().IsEmpty(), !c.decodes);
    }
}

TEST_F(PictureDrawing, CreationSetsTheBlobTypeConstants)
{
    TfrVariables& constants = *Engine().BuiltInConstants;
    // A wrong value is set first, so the check passes only if creating the object writes the
    // constant again.
    constants.SetValueByName("btWMF", Variant(99));
    // Creating the object is the whole action under test, and nothing else is done with it.
    TfrPictureView picture;
    const std::pair<const char*, int> expected[] = {{"btBMP", 0}, {"btJPG", 1}, {"btICO", 2}, {"btWMF", 3}};
    for (const auto& [name, value] : expected)
        EXPECT_TRUE(constants.GetValueByName(name).Identical(Variant(value))) << name;
}

TEST(PictureHandles, APictureLeavesTheTableOfItsOwnEngineAndOutlivesAFreedOne)
{
    auto outer = std::make_unique<TfrGlobals>();
    auto picture = std::make_unique<TfrPictureView>();
    ASSERT_EQ(outer->LivePictures.size(), 1u);
    {
        TfrGlobals nested;
        picture.reset();
    }
    EXPECT_TRUE(outer->LivePictures.empty()) << "freed while another engine ran";

    picture = std::make_unique<TfrPictureView>();
    outer.reset();
    picture.reset(); // its engine is gone: nothing is reached

    TfrPictureView orphan;
    EXPECT_THROW(orphan.Globals(), std::logic_error) << "made with no engine running";
}

} // namespace
