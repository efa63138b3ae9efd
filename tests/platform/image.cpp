// Graphics of pictures: every BMP header form and depth, icons and JPEG images made by ImageMagick
// (tests/data/images), decoded to the same pixels and kept byte for byte; kinds found by signature
// or stated; damaged and oversized data turned down; drawing into a rectangle.
#include "platform/image.h"
#include "platform/stream.h"

extern "C" {
#include <uemf.h>
}

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// TALWICK_TEST_DATA is a string macro from the build, so the tests find their data whatever the
// working directory is.
std::vector<std::uint8_t> Fixture(const std::string& name)
{
    return ReadWholeFile(std::string(TALWICK_TEST_DATA) + "/images/" + name);
}

// The 6 × 4 source of the colour fixtures, top row first.
constexpr TColor kGray = 0x808080;
// Indexed [y][x]. The icon fixture is transparent exactly where this table is white, and the
// drawing test relies on red in both the top-left and the bottom-right corner, so a change here
// affects those tests as well as the image files.
const std::vector<std::vector<TColor>> kBase = {
    {clRed, clLime, clBlue, clWhite, clBlack, clYellow},
    {clBlack, clWhite, clRed, clLime, clBlue, kGray},
    {clYellow, clBlack, clWhite, clRed, clLime, clBlue},
    {clBlue, kGray, clYellow, clBlack, clWhite, clRed},
};
// The two-colour source of bmp1.bmp: 1 black.
const std::vector<std::vector<TColor>> kMono = {
    {clBlack, clWhite, clBlack, clWhite, clBlack, clBlack},
    {clWhite, clBlack, clWhite, clBlack, clWhite, clWhite},
    {clBlack, clBlack, clWhite, clWhite, clBlack, clBlack},
    {clWhite, clWhite, clBlack, clBlack, clWhite, clBlack},
};

// Returns the largest difference of the three channels, not their sum, so a tolerance bounds each
// channel separately. For 0x0000FF and 0x0410F0 the differences are 15, 16 and 4, and the result
// is 16.
int ChannelDistance(TColor a, TColor b)
{
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8)
        worst = std::max(worst, std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)));
    return worst;
}

// The size assertions come first because the loops run over the image and index the table with the
// same coordinates; a larger image would read past its end. A failed assertion leaves this
// function but not the calling test. Tolerance 0 asks for exact colours.
void ExpectPixels(const QImage& image, const std::vector<std::vector<TColor>>& expected, int tolerance,
                  const std::string& what)
{
    ASSERT_EQ(image.width(), static_cast<int>(expected.front().size())) << what;
    ASSERT_EQ(image.height(), static_cast<int>(expected.size())) << what;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const TColor want = expected[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            const TColor got = FromQColor(image.pixelColor(x, y));
            EXPECT_LE(ChannelDistance(got, want), tolerance) << what << " at " << x << "," << y;
        }
    }
}

TEST(GraphicLoading, EveryFormDecodesToItsSourceAndKeepsItsBytes)
{
    // A null pixels pointer skips the colour comparison: the icon has transparent pixels, which
    // the next test examines. JPEG is lossy, so each of its channels may be off by up to 24, while
    // the other forms must match exactly.
    struct Case {
        const char* file;
        GraphicKind kind;
        const std::vector<std::vector<TColor>>* pixels;
        int tolerance;
    };
    const Case cases[] = {
        {"bmp1.bmp", GraphicKind::Bitmap, &kMono, 0},      {"bmp4.bmp", GraphicKind::Bitmap, &kBase, 0},
        {"bmp8_rle.bmp", GraphicKind::Bitmap, &kBase, 0},  {"bmp24.bmp", GraphicKind::Bitmap, &kBase, 0},
        {"bmp24_core.bmp", GraphicKind::Bitmap, &kBase, 0}, {"bmp32_v5.bmp", GraphicKind::Bitmap, &kBase, 0},
        {"icon.ico", GraphicKind::Icon, nullptr, 0},       {"jpeg.jpg", GraphicKind::Jpeg, &kBase, 24},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes = Fixture(c.file);
        EXPECT_EQ(Graphic::DetectKind(bytes), c.kind) << c.file;
        const Graphic graphic = Graphic::Load(bytes, c.kind);
        EXPECT_EQ(graphic.Kind(), c.kind) << c.file;
        EXPECT_EQ(graphic.Width(), 6) << c.file;
        EXPECT_EQ(graphic.Height(), 4) << c.file;
        if (c.pixels)
            ExpectPixels(graphic.Image(), *c.pixels, c.tolerance, c.file);
        // With both end iterators given, std::equal also fails on different lengths. This and the
        // saved stream show that the graphic keeps its source bytes rather than encoding the
        // picture again.
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), graphic.Bytes().begin(), graphic.Bytes().end())) << c.file;
        MemoryStream written;
        graphic.SaveToStream(written);
        EXPECT_EQ(written.Data(), bytes) << c.file;
        // Loaded without a stated kind, so the signature found in the saved bytes has to lead back
        // to an equal graphic.
        EXPECT_EQ(Graphic::Load(written.Data()), graphic) << c.file;
    }
}

TEST(GraphicLoading, IconsKeepTheirTransparency)
{
    const Graphic icon = Graphic::Load(Fixture("icon.ico"));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            const TColor want = kBase[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            const QColor got = icon.Image().pixelColor(x, y);
            // A transparent pixel is tested by its alpha alone, since its hidden colour means
            // nothing. The opaque ones must match exactly.
            if (want == clWhite)
                EXPECT_EQ(got.alpha(), 0) << x << "," << y;
            else
                EXPECT_EQ(FromQColor(got), want) << x << "," << y;
        }
    }
    // The form printers get: 24 bits, the transparent pixels white.
    const QImage bitmap = icon.ToBitmap24();
    // RGB888 has no alpha channel, so transparency must already be resolved to white. That is why
    // the whole table, white cells included, can be compared here.
    EXPECT_EQ(bitmap.format(), QImage::Format_RGB888);
    ExpectPixels(bitmap, kBase, 0, "icon on 24 bits");
}

// The size must not exceed that of bytes, since the end iterator is computed without a check.
std::vector<std::uint8_t> Cut(const std::vector<std::uint8_t>& bytes, std::size_t size)
{
    return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

// Works on its own copy, so calls can be nested to change several fields and the fixture stays
// intact. The value is stored in the machine's byte order, which matches BMP fields on a
// little-endian host; memcpy also permits unaligned offsets such as 18.
std::vector<std::uint8_t> WithU32(std::vector<std::uint8_t> bytes, std::size_t offset, std::uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
    return bytes;
}

TEST(GraphicLoading, DamagedOrWrongDataRaisesGraphicError)
{
    // Width and height lie at offsets 18 and 22, after the 14-byte file header and the 4-byte
    // header size. Patched to 40000 each they claim 1.6 billion pixels over the data of a 6 × 4
    // picture, which must be refused and not allocated. The cut at 30 bytes ends inside the
    // information header, which starts at byte 14.
    const std::vector<std::uint8_t> bitmap = Fixture("bmp24.bmp");
    const std::vector<std::uint8_t> jpeg = Fixture("jpeg.jpg");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        GraphicKind kind;
        const char* message;
    };
    const Case cases[] = {
        {"bitmap stated as JPEG", bitmap, GraphicKind::Jpeg, "JPEG image is not valid"},
        {"JPEG stated as icon", jpeg, GraphicKind::Icon, "Icon image is not valid"},
        {"bitmap cut inside its header", Cut(bitmap, 30), GraphicKind::Bitmap, "Bitmap image is not valid"},
        {"bitmap of 40000 × 40000 pixels", WithU32(WithU32(bitmap, 18, 40000), 22, 40000), GraphicKind::Bitmap,
         "Bitmap image is not valid"},
        {"JPEG cut after its header", Cut(jpeg, 20), GraphicKind::Jpeg, "JPEG image is not valid"},
        {"no picture at all", {'h', 'e', 'l', 'l', 'o'}, GraphicKind::Metafile, "Metafile is not valid"},
    };
    for (const Case& c : cases) {
        try {
            Graphic::Load(c.bytes, c.kind);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const GraphicError& e) {
            // A substring is enough, so the message may carry further detail around the expected
            // words.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
    // With no kind stated, bytes without a known signature are an error. Empty data stated as None
    // is the valid way to get an empty graphic.
    EXPECT_THROW(Graphic::Load(std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}), GraphicError);
    EXPECT_EQ(Graphic::Load({}, GraphicKind::None).Kind(), GraphicKind::None);
}

TEST(GraphicLoading, FilesByTheirExtension)
{
    QTemporaryDir directory;
    // The upper-case name shows that the extension is matched without regard to case.
    const std::string upper = directory.filePath("PICTURE.BMP").toStdString();
    const std::vector<std::uint8_t> bytes = Fixture("bmp24.bmp");
    SaveFileAtomically(upper, bytes);
    EXPECT_EQ(Graphic::LoadFromFile(upper).Kind(), GraphicKind::Bitmap);
    // The extension decides, not the content: a bitmap named .jpg is a damaged JPEG image.
    const std::string misnamed = directory.filePath("picture.jpeg").toStdString();
    SaveFileAtomically(misnamed, bytes);
    EXPECT_THROW(Graphic::LoadFromFile(misnamed), GraphicError);
    // The file scan.png is never created, so this message can only appear if the extension is
    // judged before the file is opened.
    try {
        Graphic::LoadFromFile(directory.filePath("scan.png").toStdString());
        ADD_FAILURE() << "no error";
    } catch (const GraphicError& e) {
        EXPECT_STREQ(e.what(), "Unknown picture file extension (.png)");
    }
    // The extension is passed without its dot, in any case of letters. An unknown one, here the
    // empty string, gives nullopt and not GraphicKind::None.
    EXPECT_EQ(Graphic::KindForExtension("Emf"), GraphicKind::Metafile);
    EXPECT_EQ(Graphic::KindForExtension("wmf"), GraphicKind::Metafile);
    EXPECT_EQ(Graphic::KindForExtension("ico"), GraphicKind::Icon);
    EXPECT_EQ(Graphic::KindForExtension("jpg"), GraphicKind::Jpeg);
    EXPECT_EQ(Graphic::KindForExtension(""), std::nullopt);
}

// A 96-dpi enhanced metafile of 48 × 24 pixels filled red on its left half, blue on its right.
std::vector<std::uint8_t> TwoColourMetafile()
{
    // The temporary folder lives until the function returns, so the file is read into memory
    // before it is removed.
    QTemporaryDir directory;
    const QString path = directory.filePath("two.emf");
    EMFTRACK* track = nullptr;
    EMFHANDLES* handles = nullptr;
    emf_start(path.toUtf8().constData(), 4096, 4096, &track);
    emf_htable_create(16, 16, &handles);
    // The last argument makes emf_append free the record once it is copied, so the records built
    // below need no cleanup of their own.
    auto add = [&](char* record) { emf_append(reinterpret_cast<PU_ENHMETARECORD>(record), track, 1); };
    auto box = [](int l, int t, int r, int b) { return rectl_set(point32_set(l, t), point32_set(r, b)); };
    // The first box is in pixels with inclusive edges, the second is the frame in hundredths of a
    // millimetre. The device of 960 pixels over 254 mm gives 96 dpi, so 1270 (12.7 mm, half an
    // inch) is 48 pixels and 635 is 24.
    add(U_EMRHEADER_set(box(0, 0, 47, 23), box(0, 0, 1270, 635), nullptr, 0, nullptr, sizel_set(960, 960),
                        sizel_set(254, 254), 0));
    // Each half outlined in its own colour: the outline reaches the frame's right and bottom edge.
    auto half = [&](int left, int right, U_COLORREF color) {
        // The create calls fill in the handle numbers, so each object has to be created before it
        // is selected, and both must be selected before the rectangle that uses them.
        std::uint32_t pen = 0;
        std::uint32_t brush = 0;
        add(createpen_set(&pen, handles, logpen_set(U_PS_SOLID, point32_set(1, 0), color)));
        add(selectobject_set(pen, handles));
        add(createbrushindirect_set(&brush, handles, logbrush_set(U_BS_SOLID, color, 0)));
        add(selectobject_set(brush, handles));
        add(U_EMRRECTANGLE_set(box(left, 0, right, 24)));
    };
    half(0, 24, U_RGB(255, 0, 0));
    half(24, 48, U_RGB(0, 0, 255));
    // The end record must be the last one appended. emf_finish then completes the file and still
    // needs the handle table, so the table is freed after it.
    add(U_EMREOF_set(0, nullptr, track));
    emf_finish(track, handles);
    emf_free(&track);
    emf_htable_free(&handles);
    return ReadWholeFile(path.toStdString());
}

TEST(GraphicLoading, MetafilesAreGraphicsToo)
{
    const std::vector<std::uint8_t> bytes = TwoColourMetafile();
    const Graphic graphic = Graphic::Load(bytes);
    EXPECT_EQ(graphic.Kind(), GraphicKind::Metafile);
    EXPECT_EQ(graphic.Width(), 48);
    EXPECT_EQ(graphic.Height(), 24);
    // A metafile is a list of drawing records, so there is no decoded image to return; callers
    // have to use AsMetafile instead.
    EXPECT_TRUE(graphic.Image().isNull());
    ASSERT_NE(graphic.AsMetafile(), nullptr);
    // The marker bytes 7 and 9 surround the metafile. Reading must begin at the current position
    // and stop at the metafile's own end, not the stream's, or the 9 could not be read next.
    MemoryStream stream;
    stream.WriteU8(7);
    stream.Write(bytes.data(), bytes.size());
    stream.WriteU8(9);
    stream.Seek(1);
    EXPECT_EQ(Graphic::ReadMetafile(stream), graphic);
    EXPECT_EQ(stream.ReadU8(), 9);
}

// Drawing: every kind fills exactly the rectangle it is drawn into, its corners in the source's
// corner colours.
TEST(GraphicDrawing, StretchesIntoTheRectangle)
{
    struct Case {
        const char* what;
        Graphic graphic;
        TColor topLeft;
        TColor bottomRight;
    };
    const Case cases[] = {
        {"bitmap", Graphic::Load(Fixture("bmp24.bmp")), clRed, clRed},
        {"icon", Graphic::Load(Fixture("icon.ico")), clRed, clRed},
        {"JPEG", Graphic::Load(Fixture("jpeg.jpg")), clRed, clRed},
        {"metafile", Graphic::Load(TwoColourMetafile()), clRed, clBlue},
    };
    // Right and Bottom are exclusive, so the area is 24 × 16 pixels: the 6 × 4 pictures grow four
    // times each way, while the 48 × 24 metafile shrinks by different factors across and down.
    const TRect rect{10, 5, 34, 21};
    for (const Case& c : cases) {
        QImage image(40, 30, QImage::Format_RGB32);
        // The green background reveals any drawing outside the rectangle: the pixels just left,
        // right and below must still be green afterwards.
        image.fill(Qt::green);
        // Declared after the image, so the painter is destroyed first; a QPainter must not outlive
        // the device it paints on.
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        c.graphic.Draw(canvas, rect);
        auto at = [&](int x, int y) { return FromQColor(image.pixelColor(x, y)); };
        // The tolerance covers the losses of JPEG and any blending of edge pixels while
        // stretching.
        EXPECT_LE(ChannelDistance(at(rect.Left, rect.Top), c.topLeft), 24) << c.what;
        EXPECT_LE(ChannelDistance(at(rect.Right - 1, rect.Bottom - 1), c.bottomRight), 24) << c.what;
        EXPECT_EQ(at(rect.Left - 1, rect.Top), FromQColor(Qt::green)) << c.what;
        EXPECT_EQ(at(rect.Right, rect.Bottom - 1), FromQColor(Qt::green)) << c.what;
        EXPECT_EQ(at(rect.Right - 1, rect.Bottom), FromQColor(Qt::green)) << c.what;
    }
    // Nothing, and no failure, for an empty graphic.
    QImage image(4, 4, QImage::Format_RGB32);
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    Graphic().Draw(canvas, TRect{0, 0, 4, 4});
    EXPECT_TRUE(Graphic().IsEmpty());
}

TEST(DeviceIndependentBitmaps, TopDownAndBottomUpRowsAndPackedSizes)
{
    // A 2 × 2 24-bit DIB, rows padded to four bytes; bottom-up lists the bottom row first.
    auto dib = [](int height) {
        std::vector<std::uint8_t> header(40, 0);
        auto put = [&](std::size_t offset, std::uint32_t value) { std::memcpy(header.data() + offset, &value, 4); };
        put(0, 40);
        put(4, 2);
        put(8, static_cast<std::uint32_t>(height));
        header[12] = 1;
        header[14] = 24;
        return header;
    };
    const std::vector<std::uint8_t> rows = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0};
    const QImage bottomUp = DecodeDib(dib(2), rows);
    const QImage topDown = DecodeDib(dib(-2), rows);
    EXPECT_EQ(FromQColor(bottomUp.pixelColor(0, 1)), clRed);
    EXPECT_EQ(FromQColor(bottomUp.pixelColor(0, 0)), clBlue);
    EXPECT_EQ(FromQColor(topDown.pixelColor(0, 0)), clRed);
    EXPECT_EQ(FromQColor(topDown.pixelColor(1, 0)), clLime);
    // A missing last row is black, never what the memory held; more missing is damage.
    const QImage cut = DecodeDib(dib(2), std::span(rows).first(8));
    EXPECT_EQ(FromQColor(cut.pixelColor(0, 0)), clBlack);
    EXPECT_EQ(FromQColor(cut.pixelColor(1, 0)), clBlack);
    EXPECT_EQ(FromQColor(cut.pixelColor(0, 1)), clRed);
    EXPECT_TRUE(DecodeDib(dib(2), std::span(rows).first(7)).isNull());

    // Run lengths of 4 and 8 bits; what the runs skip takes index 0 (black here).
    auto paletted = [](int bits, int compression) {
        std::vector<std::uint8_t> header(40 + 16 * 4, 0);
        const std::uint32_t fields[] = {40, 4, 2};
        std::memcpy(header.data(), fields, sizeof(fields));
        header[12] = 1;
        header[14] = static_cast<std::uint8_t>(bits);
        header[16] = static_cast<std::uint8_t>(compression);
        header[32] = 16;
        header[40 + 4 + 2] = 255; // index 1 red
        header[40 + 8 + 0] = 255; // index 2 blue
        return header;
    };
    struct RunCase {
        const char* what;
        int bits;
        int compression;
        std::vector<std::uint8_t> runs;
        std::vector<TColor> top;
        std::vector<TColor> bottom;
    };
    const RunCase runCases[] = {
        {"RLE4: a run, end of line, three pixels as they are", 4, 2, {4, 0x12, 0, 0, 0, 3, 0x21, 0x20, 0, 1},
         {clBlue, clRed, clBlue, clBlack}, {clRed, clBlue, clRed, clBlue}},
        {"RLE8: a pixel, a move up and right, a pixel", 8, 1, {1, 1, 0, 2, 2, 1, 1, 2, 0, 1},
         {clBlack, clBlack, clBlack, clBlue}, {clRed, clBlack, clBlack, clBlack}},
    };
    for (const RunCase& c : runCases) {
        const QImage image = DecodeDib(paletted(c.bits, c.compression), c.runs);
        ASSERT_FALSE(image.isNull()) << c.what;
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(FromQColor(image.pixelColor(x, 0)), c.top[static_cast<std::size_t>(x)]) << c.what << " top " << x;
            EXPECT_EQ(FromQColor(image.pixelColor(x, 1)), c.bottom[static_cast<std::size_t>(x)]) << c.what << " bottom " << x;
        }
    }

    // Header, masks and colour table before the rows.
    std::vector<std::uint8_t> packed = dib(2);
    packed[14] = 8;
    packed.resize(40 + 256 * 4 + 4);
    EXPECT_EQ(DibInfoSize(packed), 40u + 1024u);
    packed[32] = 3; // three colours used
    EXPECT_EQ(DibInfoSize(packed), 40u + 12u);
    EXPECT_EQ(DibInfoSize(std::vector<std::uint8_t>{12, 0, 0, 0, 2, 0, 2, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 18u);
    EXPECT_EQ(DibInfoSize(std::vector<std::uint8_t>{20, 0, 0, 0}), 0u);
    // A core header whose colour table the bytes do not hold.
    EXPECT_EQ(DibInfoSize(std::vector<std::uint8_t>{12, 0, 0, 0, 2, 0, 2, 0, 1, 0, 8, 0}), 0u);
}

// A header, masks or colour table cut short (by a BMP's pixel offset, or by the size a metafile record
// gives) is read with what is missing zero: missing colours are black, the rows stay where they are.
// Found as a write past a header of 20 to 23 bytes when run lengths were expanded.
TEST(DeviceIndependentBitmaps, HeadersCutShortReadTheirMissingFieldsAsZero)
{
    const std::vector<std::uint8_t> runLengths = Fixture("bmp8_rle.bmp");
    const std::vector<TColor> black(6, clBlack);
    for (std::uint32_t held = 20; held <= 23; ++held) {
        SCOPED_TRACE(held);
        const Graphic graphic = Graphic::Load(WithU32(runLengths, 10, 14 + held));
        ExpectPixels(graphic.Image(), {black, black, black, black}, 0, "header cut by the pixel offset");
        // The same header as a metafile record passes it, and the rows behind the full header.
        const std::span<const std::uint8_t> dib = std::span(runLengths).subspan(14);
        ExpectPixels(DecodeDib(dib.first(held), dib.subspan(0x436 - 14)), {black, black, black, black}, 0,
                     "header of a record");
    }

    // A 4 × 2 RLE4 picture whose table of 16 colours holds only two: index 2 (blue) is missing.
    std::vector<std::uint8_t> header(40 + 2 * 4, 0);
    const std::uint32_t fields[] = {40, 4, 2};
    std::memcpy(header.data(), fields, sizeof(fields));
    header[12] = 1;
    header[14] = 4;
    header[16] = 2;
    header[32] = 16;
    header[40 + 4 + 2] = 255; // index 1 red
    const std::vector<std::uint8_t> runs = {4, 0x12, 0, 0, 0, 3, 0x21, 0x20, 0, 1};
    const QImage image = DecodeDib(header, runs);
    ExpectPixels(image, {{clBlack, clRed, clBlack, clBlack}, {clRed, clBlack, clRed, clBlack}}, 0, "colours cut");

    // A table shorter than the indices reach: Qt read past it when drawing. Found by fuzz_image as a
    // crash converting a tall bitmap of one colour. Index 0 made white; every other index is black.
    std::vector<std::uint8_t> oneColour = WithU32(WithU32(runLengths, 14 + 32, 1), 14 + 40, 0xFFFFFF);
    for (std::uint32_t height : {4u, 9476u}) {
        SCOPED_TRACE(height);
        const Graphic graphic = Graphic::Load(WithU32(oneColour, 14 + 8, height));
        const QImage& decoded = graphic.Image();
        ASSERT_EQ(decoded.format(), QImage::Format_Indexed8);
        EXPECT_EQ(decoded.colorCount(), 256);
        QImage drawn(32, 32, QImage::Format_RGB32);
        QPainter painter(&drawn);
        PainterCanvas canvas(painter);
        graphic.Draw(canvas, TRect{0, 0, 32, 32});
        const QImage bitmap = graphic.ToBitmap24();
        const int top = decoded.height() - 4; // the runs paint the four bottom rows
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 6; ++x) {
                const TColor want = kBase[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == clBlack ? clWhite : clBlack;
                EXPECT_EQ(FromQColor(decoded.pixelColor(x, top + y)), want) << x << "," << y;
                EXPECT_EQ(FromQColor(bitmap.pixelColor(x, top + y)), want) << x << "," << y;
            }
        }
    }

    // Headers of a size Qt's reader takes none of, with the run lengths that wrote past them.
    for (std::uint32_t size : {20u, 24u, 39u, 125u}) {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> odd(header.begin(), header.begin() + 24);
        std::memcpy(odd.data(), &size, 4);
        EXPECT_TRUE(DecodeDib(odd, runs).isNull());
    }
}

} // namespace
