// What the fuzz targets found, each as the smallest file that shows it: replayed on the road
// fuzz_render takes (fuzz/render_road.h), where the sanitizer build fails at undefined behaviour, and
// checked for the sound result.
#include "page_fixture.h"

#include "barcode/barcode_view.h"
#include "fuzz/render_road.h"
#include "platform/recording_canvas.h"
#include "report/band_view.h"
#include "report/engine.h"
#include "report/picture.h"
#include "report/report.h"
#include "report/subreport.h"
#include "start/start.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <cstring>
#include <limits>

using namespace page_fixture;

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// A prepared-report file of one page holding the design page's objects.
std::vector<std::uint8_t> OnePageFile(TfrPage& design)
{
    TfrReport report;
    AddPreparedPage(*report.PreparedPages, design);
    return FileBytes(*report.PreparedPages);
}

// The page as a report whose objects are built, ready to draw.
class BuiltFile {
public:
    explicit BuiltFile(const std::vector<std::uint8_t>& bytes)
    {
        MemoryStream file(bytes);
        report_.PreparedPages->LoadFromStream(&file);
        report_.PreparedPages->LoadPageObjects(0);
    }
    TfrEMFPages& Pages() { return *report_.PreparedPages; }
    TfrPreparedPage& Page() { return report_.PreparedPages->Items(0); }
    TfrView& Object(std::size_t index) { return *Page().BuiltPage->Objects.at(index); }
    void Draw(Canvas& canvas)
    {
        const TfrPrinterGeometry& g = Page().Geometry;
        Page().Shown = 1;
        report_.PreparedPages->Draw(0, canvas, TRect{0, 0, g.PaperW / 4, g.PaperH / 4});
    }

private:
    TfrReport report_;
};

// One of the utilities on a file: its status, standard output and error.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

ToolRun RunTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(TALWICK_BIN_DIR "/") + tool, arguments);
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

std::vector<std::uint8_t> TestFile(const char* name)
{
    QFile file(QStringLiteral(TALWICK_TEST_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

class FuzzFindings : public ::testing::Test {
protected:
    // The road at the smallest, a usual and the largest zoom; every page reaches the printer.
    void Replay(const std::vector<std::uint8_t>& file, int pages = 1)
    {
        for (double zoom : {0.1, 0.25, 1.0, 4.0}) {
            SCOPED_TRACE(zoom);
            EXPECT_EQ(render_road::Travel(render_road::Choices{zoom}, file), pages);
        }
    }

    // The printer the road prints on, so that pages have its device geometry here too.
    RecordingPrinterDevice* printer = nullptr;
    StartedEngine engine{{.Printers = render_road::RecordingPrinterSystem(printer), .BuildingEngine = false}};
};

} // namespace

// Found as `758 - -2147483648` in TfrPage::ContentRight: a right margin of INT_MIN from the file. The
// edges are bounded, and objects aligned to them are placed against the bound.
TEST_F(FuzzFindings, ContentEdgesOfExtremeMarginsAreBounded)
{
    auto design = NewPage();
    const TfrPrinterGeometry& g = design->Geometry;
    design->MarginMode = 0xFFFF;
    const struct {
        std::int32_t margin;
        std::int64_t right, bottom;
    } rows[] = {
        {kMin, kMax, kMax},
        {kMax, std::int64_t{g.PaperW} - kMax, std::int64_t{g.PaperH} - kMax},
        {-1, std::int64_t{g.PaperW} + 1, std::int64_t{g.PaperH} + 1},
        {0, std::int64_t{g.OffsetX} + g.PrintW, std::int64_t{g.OffsetY} + g.PrintH},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.margin);
        design->Margins = {kMin, kMin, row.margin, row.margin};
        EXPECT_EQ(design->ContentRight(), row.right);
        EXPECT_EQ(design->ContentBottom(), row.bottom);
        EXPECT_EQ(design->ContentLeft(), kMin);
    }

    design->Margins = {0, 0, kMin, kMin};
    const std::uint8_t aligns[] = {baRight, baCenter, baWidth, baRest};
    for (std::uint8_t align : aligns)
        AddMemo(*design, 100, 100, 80, 20, {"aligned"}).BandAlign = align;
    const std::vector<std::uint8_t> file = OnePageFile(*design);
    Replay(file);

    BuiltFile built(file);
    RecordingCanvas canvas;
    engine.RenderMode = rmPrint;
    built.Draw(canvas);
    EXPECT_EQ(built.Object(0).Left, kMax - 80) << "right-aligned against the bounded edge";
    EXPECT_EQ(built.Object(2).Width, kMax - g.OffsetX - 1) << "as wide as the bounded content";
}

// Found as `2147483647 + 100` in TfrMemoView::Draw: a rotated automatic-width text of width INT_MAX,
// widened before wrapping. It wraps as one line, takes its text's width as its height and keeps its width.
TEST_F(FuzzFindings, AutoWidthTextOfTheLargestWidthIsDrawn)
{
    auto design = NewPage();
    TfrMemoView& memo = AddMemo(*design, 100, 100, kMax, 20, {"rotated words"});
    memo.Flags = memo_flag::kAutoWidth | memo_flag::kWordWrap;
    memo.Alignment = frtaVertical;
    const std::vector<std::uint8_t> file = OnePageFile(*design);
    Replay(file);

    engine.RenderMode = rmPrint;
    BuiltFile built(file);
    const TfrView& view = built.Object(0);
    EXPECT_EQ(view.Width, kMax);
    EXPECT_GT(view.Height, 20) << "as high as its text is wide";
    RecordingCanvas canvas;
    built.Draw(canvas);
    ASSERT_EQ(canvas.TextRuns().size(), 1u);
    EXPECT_EQ(canvas.TextRuns()[0]->bytes, "rotated words");
    EXPECT_EQ(view.Width, kMax);
}

// Found as `2147483647 + 2` in TfrSubReportView::Draw, where the caption goes: a subreport at the far
// corner of the coordinates. Every kind of object at the corners and at the largest sizes is drawn for
// the preview, the search, the printer and a designer, and keeps its place.
TEST_F(FuzzFindings, ObjectsAtTheEdgesOfTheCoordinatesKeepTheirPlace)
{
    QFile bitmap(TALWICK_TEST_DATA "/images/bmp24.bmp");
    ASSERT_TRUE(bitmap.open(QIODevice::ReadOnly));
    const QByteArray bitmapBytes = bitmap.readAll();
    const struct {
        std::int32_t left, top, width, height;
    } places[] = {
        {kMax, kMax, kMax, kMax}, {kMax - 1, kMax - 1, 1, 1}, {kMin, kMin, kMax, kMax},
        {kMin, kMin, kMin, kMin}, {0, 0, kMax, kMax},         {kMax, 0, kMin, kMax},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(testing::Message() << place.left << ", " << place.top << ", " << place.width << ", "
                                        << place.height);
        auto design = NewPage();
        const auto at = [&](TfrView& view) -> TfrView& {
            view.SetBounds(place.left, place.top, place.width, place.height);
            view.FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
            view.FillColor = 0xC0FFC0;
            return view;
        };
        TfrMemoView& memo = AddMemo(*design, 0, 0, 0, 0, {"far away words", "and more"});
        at(memo);
        // Justified and placed; rules would only add 65,536 lines to draw.
        memo.Flags = memo_flag::kWordWrap;
        memo.Alignment = 3 | frtaMiddle;
        at(Add<TfrSubReportView>(*design, 0, 0, 0, 0)).Name = "SubReport1";
        at(Add<TfrLineView>(*design, 0, 0, 0, 0)).FrameStyle = frame_style::kDouble;
        TfrPictureView& picture = Add<TfrPictureView>(*design, 0, 0, 0, 0);
        at(picture);
        picture.Picture = {GraphicKind::Bitmap, std::vector<std::uint8_t>(bitmapBytes.begin(), bitmapBytes.end())};
        picture.Flags = picture_flag::kCenter;
        at(Add<TfrBandView>(*design, 0, 0, 0, 0));
        // At its usual size: a larger one only draws a larger bounded picture.
        TfrBarCodeView& barcode = Add<TfrBarCodeView>(*design, place.left, place.top, 300, 90);
        barcode.Memo = {"4601234567893"};
        barcode.Params.BarType = bcCodeEAN13;
        const std::vector<std::uint8_t> file = OnePageFile(*design);
        Replay(file);

        BuiltFile built(file);
        for (TfrRenderMode mode : {rmPrint, rmDesign}) {
            engine.RenderMode = mode;
            RecordingCanvas canvas;
            for (const std::unique_ptr<TfrView>& view : built.Page().BuiltPage->Objects) {
                SCOPED_TRACE(view->ClassName());
                view->Draw(canvas);
                EXPECT_EQ(view->Left, place.left);
                EXPECT_EQ(view->Top, place.top);
            }
        }
    }
}

// Found as `-1 * -2147483648` in TfrView::DrawEdgeLine: a double frame whose width from the file
// rounds to INT_MIN; and as `2147483647 + 4` in PainterCanvas::WideLine, where the painter cuts a line
// of a pen INT_MAX wide. Frames of damaged widths draw a bounded number of strokes, none wrapped, and
// paint.
TEST_F(FuzzFindings, FramesOfDamagedWidthsDrawABoundedNumberOfStrokes)
{
    const float widths[] = {-2147483648.0f, -1e9f, 1e9f, 2147483648.0f, std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(), 0.0f};
    engine.RenderMode = rmPrint;
    for (float width : widths) {
        for (std::uint16_t style : {frame_style::kSolid, frame_style::kDash, frame_style::kDouble}) {
            SCOPED_TRACE(testing::Message() << width << " style " << style);
            TfrView view;
            view.SetBounds(10, 10, 100, 50);
            view.FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
            view.FrameStyle = style;
            view.FrameWidth = width;
            view.ZoomX = view.ZoomY = 2;
            RecordingCanvas canvas;
            view.Draw(canvas);
            const std::size_t perEdge = style == frame_style::kDouble ? 3 : style == frame_style::kDash ? 4096 : 1;
            EXPECT_LE(canvas.Records().size(), 4 * perEdge);
            EXPECT_GE(canvas.Records().size(), 4u);
            EXPECT_EQ(view.Left, 10);

            QImage image(96, 128, QImage::Format_RGB32);
            QPainter painter(&image);
            PainterCanvas painted(painter);
            view.Draw(painted);
            EXPECT_EQ(view.Left, 10);
        }
    }
}

// Found as a page taking minutes to draw: ruled text whose frame width and height from the file
// make 65,536 rules of a pen millions of pixels wide. Rules the canvas does not show are left out,
// and no rule is drawn wider than 4,096 pixels.
TEST_F(FuzzFindings, RulesOfDamagedSizesDrawOnlyWhatTheCanvasShows)
{
    engine.RenderMode = rmPrint;
    TfrMemoView memo;
    // The frame width widens the gap above the text by a quarter of it: the rules then run from
    // about y = -100,000 down past the view.
    memo.SetBounds(0, -2600000, 96, kMax);
    memo.Memo = {"ruled"};
    memo.Flags = memo_flag::kUnderlines;
    memo.FrameWidth = 1e7f;
    RecordingCanvas canvas;
    canvas.SetClipRegion(QRegion(0, 0, 96, 128));
    memo.Draw(canvas);
    std::size_t rules = 0;
    for (const CanvasRecord& record : canvas.Records()) {
        if (record.kind != CanvasRecord::Kind::Line)
            continue;
        ++rules;
        EXPECT_EQ(record.pen.width, 4096);
        EXPECT_LE(record.from.y(), 128 + 2048 + 1);
        EXPECT_GE(record.from.y(), -2048 - 1);
    }
    EXPECT_GT(rules, 0u);
    EXPECT_LT(rules, 65536u);
}

// Found as `2380 - -2147483648` in PrintedPageRect: a page stretched to the printable area whose
// margins from the file are INT_MIN. The printed area is bounded as the preview's is.
TEST_F(FuzzFindings, PrintedAreaOfExtremeMarginsIsBounded)
{
    for (std::int32_t margin : {kMin, kMax}) {
        SCOPED_TRACE(margin);
        auto design = NewPage();
        design->MarginMode = 0;
        design->Margins = {margin, margin, margin, margin};
        AddMemo(*design, 100, 100, 80, 20, {"stretched"});
        const std::vector<std::uint8_t> file = OnePageFile(*design);
        Replay(file);

        BuiltFile built(file);
        const TfrPrinterGeometry& g = built.Page().Geometry;
        const TRect printed = PrintedPageRect(built.Page());
        const std::int64_t far = margin == kMin ? kMax : -std::int64_t{kMax};
        EXPECT_EQ(printed, (TRect{margin, margin, ClampToInt(g.DevPrintW + far), ClampToInt(g.DevPrintH + far)}));
    }
}

// Found as a write of four bytes past a bitmap header of 20 bytes in DecodeDib: a run-length bitmap
// whose pixel offset cuts its header short, in a prepared file of 1,251 bytes. The picture keeps its
// size, black for the colour table it lacks, on the road, in frprender and in frpdump.
TEST_F(FuzzFindings, BitmapWhosePixelOffsetCutsItsHeaderShortIsDrawn)
{
    std::vector<std::uint8_t> bitmap = TestFile("images/bmp8_rle.bmp");
    ASSERT_EQ(bitmap.size(), 1144u);
    const std::uint32_t rowsOffset = 14 + 20;
    std::memcpy(bitmap.data() + 10, &rowsOffset, 4);
    auto design = NewPage();
    TfrPictureView& picture = Add<TfrPictureView>(*design, 100, 100, 60, 40);
    picture.Picture = {GraphicKind::Bitmap, bitmap};
    picture.Flags = picture_flag::kStretched;
    const std::vector<std::uint8_t> file = OnePageFile(*design);
    Replay(file);

    QTemporaryDir folder;
    const QString path = folder.filePath("short_header.frp");
    WriteFile(path.toStdString(), file);
    const ToolRun rendered = RunTool("frprender", {path, folder.path()});
    ASSERT_EQ(rendered.status, 0) << rendered.err;
    EXPECT_EQ(rendered.err.find("runtime error"), std::string::npos) << rendered.err;
    const QImage page(folder.filePath("page-1.png"));
    ASSERT_FALSE(page.isNull());
    int black = 0;
    QRect box;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (page.pixelColor(x, y) == QColor(Qt::black)) {
                ++black;
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    // The object's drawing rectangle takes its right and bottom edge in.
    EXPECT_EQ(box.size(), QSize(61, 41));
    EXPECT_EQ(black, 61 * 41) << "the picture, black, and nothing else";
    EXPECT_EQ(RunTool("frpdump", {path}).status, 0);
}

// Found as an overflow in QRect(x, y, w, h), from PainterCanvas::DoText: frpdump measures an
// automatic-width text on a bitmap canvas, here underlined at x = INT_MIN (its gap takes it there) and
// of a width below one (its characters pulled together). Texts there paint nothing and are measured as
// anywhere else.
TEST_F(FuzzFindings, AutoWidthTextAtTheLeastCoordinateIsMeasured)
{
    auto design = NewPage();
    for (std::int32_t spacing : {0, -100}) {
        TfrMemoView& memo = AddMemo(*design, kMin, 100, 10, 20, {"measured words"});
        memo.Flags = memo_flag::kAutoWidth;
        memo.Font.Style = font_style::kUnderline | font_style::kStrikeOut;
        memo.FillColor = clRed;
        memo.GapX = -10;
        memo.CharSpacing = spacing;
    }
    const std::vector<std::uint8_t> file = OnePageFile(*design);
    Replay(file);

    QTemporaryDir folder;
    const QString path = folder.filePath("far_text.frp");
    WriteFile(path.toStdString(), file);
    const ToolRun dumped = RunTool("frpdump", {path});
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    EXPECT_EQ(dumped.err.find("runtime error"), std::string::npos) << dumped.err;
    EXPECT_NE(dumped.out.find("TfrMemoView x=-2147483648 y=100"), std::string::npos) << dumped.out;
    EXPECT_NE(dumped.out.find("text=measured words"), std::string::npos) << dumped.out;
}

// Found as an overflow of QRect::width() in PainterCanvas::DoImage: a picture stretched over the whole
// coordinate range, drawn in the preview scrolled so that it spans -444..2147483645. Scrolled anywhere
// on the page, the view shows its picture.
TEST_F(FuzzFindings, PictureAsWideAsTheCoordinatesIsDrawnScrolled)
{
    auto design = NewPage();
    TfrPictureView& picture = Add<TfrPictureView>(*design, 0, 0, kMax, kMax);
    picture.Picture = {GraphicKind::Bitmap, TestFile("images/bmp24.bmp")};
    picture.Flags = picture_flag::kStretched;
    // A metafile as wide under it, on the same road.
    TfrPictureView& metafile = Add<TfrPictureView>(*design, 0, 0, kMax, kMax);
    metafile.Picture = {GraphicKind::Metafile, TestFile("metafiles/inkscape/shapes.emf")};
    metafile.Flags = picture_flag::kStretched;
    std::swap(design->Objects[0], design->Objects[1]);
    const std::vector<std::uint8_t> file = OnePageFile(*design);
    for (double zoom : {0.25, 1.0, 4.0}) {
        for (int across : {0, 1, 9, 15}) {
            SCOPED_TRACE(testing::Message() << zoom << " scrolled " << across);
            EXPECT_EQ(render_road::Travel(render_road::Choices{zoom, across, across / 2}, file), 1);
        }
    }

    // The top-left pixel of the picture (red) fills the view wherever it is scrolled.
    BuiltFile built(file);
    const TfrPrinterGeometry& g = built.Page().Geometry;
    QImage view(96, 128, QImage::Format_RGB32);
    view.fill(Qt::white);
    {
        QPainter painter(&view);
        PainterCanvas canvas(painter);
        built.Page().Shown = 1;
        built.Pages().Draw(0, canvas,
                           PageObjectsRect(built.Page(), TRect{-444, -300, -444 + g.PaperW, -300 + g.PaperH}, 1.0));
    }
    EXPECT_EQ(view.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(view.pixelColor(95, 127), QColor(Qt::red));
}
