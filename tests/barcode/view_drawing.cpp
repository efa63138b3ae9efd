// Drawing of the barcode object: barcodes read from a prepared-report file, drawn on a page and read
// back by zbarimg; what is drawn for data that cannot be encoded; the picture's layout.
#include "barcode/barcode_registration.h"
#include "barcode/barcode_view.h"
#include "platform/recording_canvas.h"
#include "report/engine.h"
#include "tests/report/page_fixture.h"

#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Report units to image pixels: whole pixels per module keep every symbology readable.
constexpr int kPixelsPerUnit = 3;
// Becomes 60 pixels on each side, the quiet zone a decoder needs to find the first and last bar.
constexpr int kMargin = 20; // report units of white around the object
constexpr int kAcross = 60; // the object's size across the bars, caption included

// Runs the decoder on an image file and returns what it read. UPC-A is switched on explicitly so
// that it is reported with its own twelve digits and not as an EAN-13 number with a zero in front.
std::string Scan(const QString& file)
{
    QProcess zbar;
    zbar.start("zbarimg", {"--raw", "-q", "-Supca.enable", "-Sean2.enable", "-Sean5.enable", file});
    if (!zbar.waitForFinished(30000))
        return "<zbarimg did not finish>";
    std::string out = zbar.readAllStandardOutput().toStdString();
    // Only line ends are removed; blanks stay, since they can belong to the decoded text.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// The barcode's natural length in report units, as the object will measure it.
int NaturalLength(TfrBarcodeType type, const std::string& code, bool checksum)
{
    // Checksum and ratio must be those the object will use, because both change the length. A
    // different length would make the object scale its picture, and the modules would no longer be
    // whole pixels.
    TfrBarcode barcode;
    barcode.SetTyp(type);
    barcode.SetChecksum(checksum);
    barcode.SetRatio(2.0);
    barcode.SetText(code);
    return barcode.Width();
}

// A page holding one barcode object, saved as a prepared-report file, read back and drawn at
// kPixelsPerUnit onto a white image just large enough for the object and its margin.
QImage DrawFromPreparedFile(const TfrBarcodeParams& params, const std::string& code)
{
    const int length = NaturalLength(params.BarType, code, params.CalcCheckSum);
    // A quarter turn makes the bars follow each other down the page, so the natural length becomes
    // the height and kAcross the width.
    const bool turned = params.Rotation == 90 || params.Rotation == 270;
    const int width = turned ? kAcross : length;
    const int height = turned ? length : kAcross;

    std::unique_ptr<TfrPage> page = page_fixture::NewPage();
    TfrBarCodeView& view = page_fixture::Add<TfrBarCodeView>(*page, kMargin, kMargin, width, height);
    view.Memo = {code};
    view.Params = params;
    TfrEMFPages written(nullptr);
    page_fixture::AddPreparedPage(written, *page);

    TfrEMFPages pages(nullptr);
    // The page goes through the bytes of a file, so what is drawn comes from the loaded records
    // and not from the view set up above.
    MemoryStream file(page_fixture::FileBytes(written));
    pages.LoadFromStream(&file);
    TfrPreparedPage& prepared = pages.Items(0);
    // The paper is 800 by 1100 units and the target rectangle below is kPixelsPerUnit times that,
    // which makes the scale exactly 3. The two must be changed together.
    prepared.Geometry.PaperW = prepared.Geometry.PrintW = 800;
    prepared.Geometry.PaperH = prepared.Geometry.PrintH = 1100;
    prepared.Shown = 1;

    // Much smaller than the page rectangle; the painter clips the rest. A code 100 units long at
    // rotation 0 gives (100 + 40) * 3 = 420 by (60 + 40) * 3 = 300 pixels.
    QImage image((width + 2 * kMargin) * kPixelsPerUnit, (height + 2 * kMargin) * kPixelsPerUnit,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    pages.Draw(0, canvas, TRect{0, 0, 800 * kPixelsPerUnit, 1100 * kPixelsPerUnit});
    return image;
}

// The object drawn alone at scale 1 onto a white image.
QImage DrawAtScaleOne(TfrBarCodeView& view, QSize size)
{
    // The render mode belongs to the shared engine, so a TfrGlobals must be alive, and the mode
    // stays set after the call.
    Engine().RenderMode = rmPrint;
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    view.Draw(canvas);
    return image;
}

// How many runs of dark pixels a row of the image holds left of xEnd.
int DarkRuns(const QImage& image, int y, int xEnd = -1)
{
    // A run is counted where a light pixel, or the left edge, is followed by a dark one: dark,
    // dark, light, dark gives 2. The column xEnd itself is not looked at, and a negative xEnd
    // means the full width.
    int runs = 0;
    bool dark = false;
    for (int x = 0; x < (xEnd < 0 ? image.width() : xEnd); ++x) {
        const bool now = qGray(image.pixel(x, y)) < 128;
        runs += now && !dark;
        dark = now;
    }
    return runs;
}

struct Fixture {
    Fixture() { RegisterBarcodeObject(engine); }
    TfrGlobals engine;
};

} // namespace

TEST(BarcodeObjectDrawing, BarcodesFromAPreparedFileScan)
{
    if (QStandardPaths::findExecutable("zbarimg").isEmpty())
        GTEST_SKIP() << "zbarimg is not installed";
    Fixture fixture;
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const struct {
        TfrBarcodeType type;
        const char* code;
        bool checksum;
        const char* decoded;
    } cases[] = {
        {bcCode39, "CODE39", true, "CODE39W"},
        {bcCode128B, "Talwick 128", false, "Talwick 128"},
        {bcCodeEAN13, "400638133393", true, "4006381333931"},
        {bcCode_2_5_interleaved, "12345", false, "012345"},
        {bcCode93, "TEST93", false, "TEST93"},
        {bcCodeCodabar, "123456", false, "A123456B"},
        {bcCodeUPC_A, "036000291450", true, "036000291452"},
    };
    for (const auto& c : cases) {
        for (const double rotation : {0.0, 90.0}) {
            SCOPED_TRACE(std::string(c.code) + " as " + std::string(BarcodeTypeInfoOf(c.type).displayName) + " at " +
                         std::to_string(static_cast<int>(rotation)));
            // The caption is switched on, so the decoder has to read the bars with text printed
            // next to them.
            const QImage image = DrawFromPreparedFile({c.checksum, true, c.type, 1.0, rotation}, c.code);
            // The same file is overwritten for each case, so it must be saved again before each
            // scan.
            const QString path = directory.filePath("page.png");
            ASSERT_TRUE(image.save(path));
            EXPECT_EQ(Scan(path), c.decoded);
        }
    }
}

TEST(BarcodeObjectDrawing, WhatIsDrawnForEachKindOfCode)
{
    Fixture fixture;
    Engine().RenderMode = rmPrint;
    enum class Drawn { Barcode, FrameOnly, Nothing };
    // The rows separate three outcomes. Text the symbology cannot take leaves fill and frame but
    // no bars, while a design expression or an empty list is replaced by a sample. A text that is
    // 0 after trimming counts as a failed evaluation and draws nothing, even for EAN-13, which
    // would otherwise pad it to thirteen digits.
    const struct {
        const char* comment;
        TfrBarcodeType type;
        StringList memo;
        std::int32_t width;
        Drawn drawn;
    } cases[] = {
        {"digits for a digits-only symbology", bcCodeEAN13, {"123"}, 120, Drawn::Barcode},
        {"letters for a digits-only symbology: no sample code", bcCodeEAN13, {"ABC"}, 120, Drawn::FrameOnly},
        {"a number that is no digit string", bcCodeEAN8, {"1.5"}, 120, Drawn::FrameOnly},
        {"letters for Code 39", bcCode39, {"ABC"}, 120, Drawn::Barcode},
        {"a design expression shows the sample", bcCodeEAN13, {"[Code]"}, 120, Drawn::Barcode},
        {"no lines show the sample", bcCode39, {}, 120, Drawn::Barcode},
        {"a failed evaluation", bcCode39, {" 0 "}, 120, Drawn::Nothing},
        {"a failed evaluation for a symbology that pads", bcCodeEAN13, {"0"}, 120, Drawn::Nothing},
        {"one empty line", bcCode39, {""}, 120, Drawn::Nothing},
        {"a negative width", bcCode39, {"ABC"}, -5, Drawn::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        TfrBarCodeView view;
        view.SetBounds(10, 10, c.width, 60);
        // All four sides and a fill colour are set, so a drawn object leaves exactly four lines
        // and one filled rectangle to count, with or without a barcode.
        view.FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
        view.FillColor = 0x00FFFF;
        view.Memo = c.memo;
        view.Params.BarType = c.type;
        RecordingCanvas canvas;
        view.Draw(canvas);
        const auto count = [&](CanvasRecord::Kind kind) {
            return std::count_if(canvas.Records().begin(), canvas.Records().end(),
                                 [&](const CanvasRecord& r) { return r.kind == kind; });
        };
        EXPECT_EQ(count(CanvasRecord::Kind::Image), c.drawn == Drawn::Barcode ? 1 : 0);
        EXPECT_EQ(count(CanvasRecord::Kind::FillRect), c.drawn == Drawn::Nothing ? 0 : 1);
        EXPECT_EQ(count(CanvasRecord::Kind::Line), c.drawn == Drawn::Nothing ? 0 : 4);
        // Drawing must leave the object's own geometry as it found it, the negative width
        // included.
        EXPECT_EQ(view.Left, 10);
        EXPECT_EQ(view.Width, c.width);
    }
}

TEST(BarcodeObjectDrawing, EncoderErrorsPropagateWithTheGeometryKept)
{
    Fixture fixture;
    TfrBarCodeView view;
    view.SetBounds(10, 10, 120, 60);
    // '#' is not in the Codabar table. Codabar accepts more than digits, so the text gets as far
    // as the encoder, and the encoder raises the error.
    view.Memo = {"12#4"};
    view.Params.BarType = bcCodeCodabar;
    RecordingCanvas canvas;
    Engine().RenderMode = rmPrint;
    EXPECT_THROW(view.Draw(canvas), BarcodeError);
    // The bounds must be intact although Draw was left by an exception; a caller that goes on
    // would otherwise keep a changed object.
    EXPECT_EQ(view.Left, 10);
    EXPECT_EQ(view.Width, 120);
    EXPECT_EQ(view.Height, 60);
}

TEST(BarcodeObjectDrawing, DamagedSizesDrawABoundedPicture)
{
    Fixture fixture;
    Engine().RenderMode = rmPrint;
    for (const double rotation : {0.0, 90.0}) {
        TfrBarCodeView view;
        // Close to the 32-bit limit of 2,147,483,647, so a size that is scaled or multiplied in 32
        // bits would overflow. The text is that of a new object, which encodes without error.
        view.SetBounds(0, 0, 2'000'000'000, 2'000'000'000);
        view.Params.Rotation = rotation;
        RecordingCanvas canvas;
        view.Draw(canvas);
        const auto image = std::find_if(canvas.Records().begin(), canvas.Records().end(),
                                        [](const CanvasRecord& r) { return r.kind == CanvasRecord::Kind::Image; });
        ASSERT_NE(image, canvas.Records().end());
        // Widened to 64 bits before multiplying, so that a picture that is too large cannot wrap
        // round to a small product and pass. The limit is 16,777,216 pixels.
        EXPECT_LE(std::int64_t{image->image.width()} * image->image.height(), 16 * 1024 * 1024);
        EXPECT_GT(image->rect.Width(), 1'000'000'000) << "stretched over the whole object";
    }
}

TEST(BarcodeObjectDrawing, ZoomChangesNoPixel)
{
    Fixture fixture;
    TfrBarCodeView view;
    view.SetBounds(5, 5, 150, 60);
    view.Memo = {"ZOOM"};
    // Drawn with the default Zoom of 1.0. The image leaves 15 pixels free right of and below the
    // object, so a picture that grew with Zoom would show there.
    const QImage plain = DrawAtScaleOne(view, {170, 80});
    view.Params.Zoom = 3.0;
    EXPECT_EQ(DrawAtScaleOne(view, {170, 80}), plain);
}

TEST(BarcodeObjectDrawing, PostnetBarsStandOnTheBottomOfTheBarArea)
{
    Fixture fixture;
    TfrBarCodeView view;
    view.Memo = {"12345"};
    view.Params.BarType = bcCodePostNet;
    // Without the caption the bars reach down to the bottom, so row 37 of 40 crosses bars and not
    // text.
    view.Params.ShowText = false;
    const int length = NaturalLength(bcCodePostNet, "12345", true);
    view.SetBounds(0, 0, length, 40);
    const QImage image = DrawAtScaleOne(view, {length + 10, 50});
    // Row 37 lies near the bottom, where half and full bars both stand; row 3 lies near the top,
    // where only full bars reach.
    const int allBars = DarkRuns(image, 37);
    const int fullBars = DarkRuns(image, 3);
    // Needed beside the comparison below, which would also hold if no bar reached row 3.
    EXPECT_GT(fullBars, 0);
    EXPECT_GT(allBars, fullBars) << "the half-height bars reach up from the baseline";
}

TEST(BarcodeObjectDrawing, CaptionUnderTheBarsAtRotationZero)
{
    Fixture fixture;
    TfrBarCodeView view;
    view.Memo = {"CAPTION"};
    // The checksum is on in a new object, so it has to be counted in the length as well.
    const int length = NaturalLength(bcCode39, "CAPTION", true);
    // A right and bottom frame 2 wide takes the extra pixel off DrawRect, so that at scale 1 the
    // picture's pixels are the image's.
    view.SetBounds(0, 0, length, kAcross);
    view.FrameTyp = frftRight | frftBottom;
    view.FrameWidth = 2;
    const QImage image = DrawAtScaleOne(view, {length + 10, kAcross + 10});
    // Stops short of the right frame, which would otherwise add a dark run to each row and make
    // the free row 47 fail.
    const int inside = length - 1;
    // Bars of length 60 - 14 = 46 from row 0, their end row 46 included as the encoder's corner
    // pixels are; then a free row and the caption's cell from 12 rows above the picture's bottom.
    EXPECT_GT(DarkRuns(image, 0, inside), 10);
    EXPECT_GT(DarkRuns(image, 46, inside), 10);
    EXPECT_EQ(DarkRuns(image, 47, inside), 0);
    int captionRows = 0;
    // Rows 48 to 58, eleven in all; the bottom frame is left out because it would count as a row
    // of text. The threshold below is well under eleven, since the height of the glyphs depends on
    // the font.
    for (int y = 48; y < kAcross - 1; ++y)
        captionRows += DarkRuns(image, y, inside) > 0;
    EXPECT_GT(captionRows, 4);
}
