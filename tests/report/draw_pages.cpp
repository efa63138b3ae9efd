// Prepared pages drawn and hit-tested: objects built once while the page is in view and freed when it
// leaves it, culling on screens only, AutoWidth sizing when built, damaged streams, the hit
// rectangles of both margin modes; and the frprender utility.
#include "page_fixture.h"

#include "platform/recording_canvas.h"
#include "platform/rounding.h"
#include "report/engine.h"
#include "report/registry.h"
#include "report/report.h"
#include "report/stream_primitives.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace page_fixture;

namespace {

// Each test gets its own engine and report. Draw builds a page's objects from its stored stream
// into BuiltPage, so the tests look at those built copies, not at the design page the stream was
// made from.
class PageDrawing : public ::testing::Test {
protected:
    // Adds a prepared page with the design page's objects; returns its index.
    int AddPage(TfrPage& design) { return AddPreparedPage(*report.PreparedPages, design); }
    TfrEMFPages& Pages() { return *report.PreparedPages; }
    TfrPreparedPage& Page(int index) { return Pages().Items(index); }
    // Drawing into a rectangle of exactly the paper's size gives zoom 1 and no shift, so object
    // coordinates and canvas pixels coincide.
    TRect PaperRect(int index) const
    {
        const TfrPrinterGeometry& g = report.PreparedPages->Items(index).Geometry;
        return {0, 0, g.PaperW, g.PaperH};
    }

    // Declared before the report so that it is constructed first and destroyed last: the report
    // and its pages live wholly within the engine's lifetime.
    TfrGlobals engine;
    TfrReport report;
};

// Whether a line object was drawn: its first drawing turns it horizontal.
bool WasDrawn(const TfrView& line)
{
    // Holds only for lines that were added with a height other than 0 and have just been built.
    // Once drawn, the object keeps the height 0, so a second drawing can't be told from the first.
    return line.Height == 0;
}

} // namespace

TEST_F(PageDrawing, ObjectsAreBuiltOnceWhileShownAndFreedWhenHidden)
{
    auto design = NewPage();
    AddMemo(*design, 10, 10, 100, 20, {"text"});
    const int index = AddPage(*design);
    RecordingCanvas canvas;
    Pages().Draw(index, canvas, PaperRect(index));
    // The address is kept to show that the next drawing reuses these very objects and does not
    // build equal ones.
    const TfrPage* built = Page(index).BuiltPage.get();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(engine.ActivePage, built);
    EXPECT_EQ(engine.RenderMode, rmPrint);
    ASSERT_EQ(built->Objects.size(), 1u);
    EXPECT_EQ(built->Objects[0]->Memo, (StringList{"text"}));
    Pages().Draw(index, canvas, PaperRect(index));
    EXPECT_EQ(Page(index).BuiltPage.get(), built);
    // One text run from each of the two drawings: reusing the built objects must not skip drawing
    // them.
    EXPECT_EQ(canvas.TextRuns().size(), 2u);

    canvas.Clear();
    // Clearing the flag frees nothing by itself; the objects go when Draw next comes to this page.
    // The rectangle does not matter then, so an empty one is passed.
    Page(index).Shown = 0;
    Pages().Draw(index, canvas, TRect{});
    EXPECT_EQ(Page(index).BuiltPage, nullptr);
    // The engine pointed at the built page, so it has to be cleared along with it or it would
    // dangle.
    EXPECT_EQ(engine.ActivePage, nullptr);
    EXPECT_TRUE(canvas.Records().empty());
}

TEST_F(PageDrawing, ObjectsOutsideTheClipAreCulledOnScreensOnly)
{
    auto design = NewPage();
    // The canvas below shows x 0 to 99 at zoom 1: objects 11 units beyond its edge are culled; within
    // the 10-pixel margin they are drawn.
    Add<TfrLineView>(*design, 50, 10, 40, 1);
    Add<TfrLineView>(*design, 111, 10, 40, 1);
    Add<TfrLineView>(*design, 109, 10, 40, 1);
    const int index = AddPage(*design);
    const TRect rect = PaperRect(index);
    // Reads one flag per object, in stream order, from the page built last. BuiltPage must exist,
    // so call it only after a Draw with Shown set.
    auto drawn = [&] {
        std::vector<bool> result;
        for (const auto& view : Page(index).BuiltPage->Objects)
            result.push_back(WasDrawn(*view));
        return result;
    };

    // The image is as large as the paper, so the object at 111 is inside the image and only the
    // clip set below can cull it.
    QImage image(rect.Right, rect.Bottom, QImage::Format_RGB32);
    QPainter painter(&image);
    PainterCanvas screen(painter);
    screen.IntersectClipRect(TRect{0, 0, 100, 100});
    Pages().Draw(index, screen, rect);
    EXPECT_EQ(drawn(), (std::vector<bool>{true, false, true}));

    for (CanvasKind kind : {CanvasKind::Metafile, CanvasKind::Printer}) {
        // The first drawing left heights of 0 behind, which would count as drawn here whatever
        // happened. Hiding the page, drawing, and showing it again forces fresh objects from the
        // stream.
        Page(index).Shown = 0;
        Pages().Draw(index, screen, TRect{});
        Page(index).Shown = 1;
        // The painter and the clip are as before; only the kind of canvas differs, so it alone
        // decides about culling.
        PainterCanvas other(painter, kind);
        other.IntersectClipRect(TRect{0, 0, 100, 100});
        Pages().Draw(index, other, rect);
        EXPECT_EQ(drawn(), (std::vector<bool>{true, true, true}));
        // Objects learn the kind of canvas even when it makes no difference to culling: a metafile
        // is not culled either, yet leaves ToPrinter off.
        EXPECT_EQ(Page(index).BuiltPage->Objects[1]->ToPrinter, kind == CanvasKind::Printer);
    }
}

TEST_F(PageDrawing, ObjectsAreScaledIntoTheTargetRectangle)
{
    auto design = NewPage();
    TfrMemoView& fill = Add<TfrMemoView>(*design, 100, 40, 20, 10);
    fill.FillColor = clRed;
    const int index = AddPage(*design);
    const TfrPrinterGeometry& g = Page(index).Geometry;
    // Half the paper's size, at an offset of (7, 3).
    const int w = g.PaperW / 2, h = g.PaperH / 2;
    // The 20 spare pixels hold the offset of (7, 3) and leave some background beyond the page.
    QImage image(w + 20, h + 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter ends with this block, before the image's pixels are read.
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        Pages().Draw(index, canvas, TRect{7, 3, 7 + w, 3 + h});
    }
    // Not simply 0.5: the halves above are whole numbers, so an odd paper size gives slightly
    // less. The same division is repeated here, which lets the zoom be compared exactly.
    const double kx = double(w) / g.PaperW, ky = double(h) / g.PaperH;
    const TfrView& built = *Page(index).BuiltPage->Objects[0];
    EXPECT_EQ(built.ZoomX, kx);
    EXPECT_EQ(built.ShiftX, 7);
    // Two pixels inside the top left corner, clear of rounding at the edges. With a zoom near 0.5
    // that is about x = 7 + 50 + 2 = 59 and y = 3 + 20 + 2 = 25.
    const int x = 7 + static_cast<int>(100 * kx) + 2, y = 3 + static_cast<int>(40 * ky) + 2;
    EXPECT_EQ(image.pixelColor(x, y), QColor(Qt::red));
    // The object ends at 120 units, so a point at 130 units on the same row is past its right edge
    // and must keep the background.
    EXPECT_EQ(image.pixelColor(7 + static_cast<int>(130 * kx), y), QColor(Qt::white));
}

TEST_F(PageDrawing, AutoWidthTextTakesItsWidthWhenThePageIsBuilt)
{
    FixedWidthTextMetrics metrics(10, 10, 3);
    // Fixed metrics replace the real ones while this object lives, so the expected width does not
    // depend on installed fonts.
    ScopedTextMetrics scoped(metrics);
    auto design = NewPage();
    TfrMemoView& memo = AddMemo(*design, 100, 10, 200, 20, {"abcdefg"});
    memo.Flags = memo_flag::kAutoWidth;
    memo.Alignment = frtaRight;
    const int index = AddPage(*design);
    // LoadPageObjects is called directly here, without the Draw that leaves this mode set in the
    // first test.
    engine.RenderMode = rmPrint;
    Pages().LoadPageObjects(index);
    const TfrView& built = *Page(index).BuiltPage->Objects[0];
    EXPECT_EQ(built.Width, 76);
    // Right-aligned text keeps its right edge: 100 + 200 = 300 before, and 300 - 76 = 224 is the
    // new left. Changing the width alone would move the text.
    EXPECT_EQ(built.Left, 224);
}

TEST_F(PageDrawing, StoringRewritesTheStreamFromTheBuiltObjects)
{
    auto design = NewPage();
    AddMemo(*design, 10, 10, 100, 20, {"before"});
    const int index = AddPage(*design);
    Pages().LoadPageObjects(index);
    // This changes the built copy only; the stream still says "before" until the objects are
    // stored.
    Page(index).BuiltPage->Objects[0]->Memo = {"after"};
    Pages().StorePageObjects(index);
    // Without dropping the built page, the text could come from the object just edited. Now it can
    // only come from the rewritten stream.
    Page(index).BuiltPage.reset();
    Pages().LoadPageObjects(index);
    EXPECT_EQ(Page(index).BuiltPage->Objects[0]->Memo, (StringList{"after"}));
}

TEST_F(PageDrawing, DamagedStreamsRaiseAndKeepWhatWasRead)
{
    auto design = NewPage();
    AddMemo(*design, 10, 10, 100, 20, {"first"});
    const int index = AddPage(*design);
    MemoryStream& stream = *Page(index).ObjectStream;
    // Appends a second object after the good one: a class marker followed by a name that no class
    // has.
    stream.Seek(stream.Size());
    stream.WriteU8(tcNamedClass);
    WriteText(stream, "TfrNoSuchView");
    RecordingCanvas canvas;
    // The error comes while the objects are built, before any of them is drawn, which is why only
    // one text run is counted after the second drawing.
    EXPECT_THROW(Pages().Draw(index, canvas, PaperRect(index)), EClassNotFound);
    ASSERT_NE(Page(index).BuiltPage, nullptr);
    EXPECT_EQ(Page(index).BuiltPage->Objects.size(), 1u);
    // The built objects are kept, so a second drawing reuses them and reports nothing again.
    EXPECT_NO_THROW(Pages().Draw(index, canvas, PaperRect(index)));
    EXPECT_EQ(canvas.TextRuns().size(), 1u);

    // A type code that names no class cannot be skipped: reading stops with an error.
    auto other = NewPage();
    const int second = AddPage(*other);
    // Byte 0 stays as it was stored; the 7 goes right behind it, where the reader expects a type
    // code.
    Page(second).ObjectStream->Seek(1);
    Page(second).ObjectStream->WriteU8(7);
    EXPECT_THROW(Pages().Draw(second, canvas, PaperRect(second)), StreamError);
}

TEST_F(PageDrawing, APageWithoutPaperSizeDrawsAndHitsNothing)
{
    auto design = NewPage();
    Add<TfrLineView>(*design, 0, 0, 40, 1);
    const int index = AddPage(*design);
    // The paper's width is the divisor of the zoom, so 0 must be caught before anything is scaled.
    Page(index).Geometry.PaperW = 0;
    // With a handler set, the click below is refused because of the paper size and not for want of
    // a handler.
    report.OnObjectClick = [](TfrView*) {};
    RecordingCanvas canvas;
    Pages().Draw(index, canvas, TRect{0, 0, 100, 100});
    EXPECT_TRUE(canvas.Records().empty());
    Qt::CursorShape cursor = Qt::ArrowCursor;
    Page(index).MarginMode = 0;
    EXPECT_FALSE(Pages().DispatchObjectMouse(index, QPoint(1, 0), true, cursor));
}

TEST_F(PageDrawing, HitTestingFindsTheTopmostObjectUnderThePoint)
{
    auto design = NewPage();
    // Lower covers x 100 to 299 and y 50 to 69, Upper x 250 to 349 and y 65 to 94. They share x
    // 250 to 299, y 65 to 69, where Upper, added later, lies on top.
    TfrMemoView& lower = Add<TfrMemoView>(*design, 100, 50, 200, 20);
    lower.Name = "Lower";
    TfrMemoView& upper = Add<TfrMemoView>(*design, 250, 65, 100, 30);
    upper.Name = "Upper";
    const int index = AddPage(*design);
    // In this mode the points below are compared with the objects' own coordinates, with no
    // scaling or offset.
    Page(index).MarginMode = 1;
    std::vector<std::string> clicked;
    report.OnObjectClick = [&](TfrView* view) { clicked.push_back(view->Name); };
    Qt::CursorShape cursor = Qt::ArrowCursor;
    struct Row {
        QPoint point;
        bool hit;
        const char* name;
    };
    const Row rows[] = {
        {{100, 50}, true, "Lower"}, // left and top edges are inside
        {{299, 60}, true, "Lower"},
        {{300, 60}, false, ""},     // right edge is outside
        {{200, 70}, false, ""},     // bottom edge is outside
        {{99, 60}, false, ""},
        {{299, 66}, true, "Upper"}, // both objects: only the later one is reached
        {{349, 94}, true, "Upper"},
    };
    for (const Row& row : rows) {
        // Each row starts empty, so a second call for the same click or one left from the row
        // before would show.
        clicked.clear();
        EXPECT_EQ(Pages().DispatchObjectMouse(index, row.point, true, cursor), row.hit) << row.point.x();
        EXPECT_EQ(clicked, row.hit ? std::vector<std::string>{row.name} : std::vector<std::string>{});
    }
    // A move without a move handler runs nothing and leaves the cursor.
    EXPECT_FALSE(Pages().DispatchObjectMouse(index, QPoint(120, 60), false, cursor));
    EXPECT_EQ(cursor, Qt::ArrowCursor);
    report.OnMouseOverObject = [](TfrView*, Qt::CursorShape& shape) { shape = Qt::PointingHandCursor; };
    // True reports that a handler ran. The same point gave false a moment ago, when only the click
    // handler was set.
    EXPECT_TRUE(Pages().DispatchObjectMouse(index, QPoint(120, 60), false, cursor));
    EXPECT_EQ(cursor, Qt::PointingHandCursor);
    // Without a click handler a click runs nothing.
    report.OnObjectClick = nullptr;
    // The move handler is still set, so this also shows that a click does not fall back on it.
    EXPECT_FALSE(Pages().DispatchObjectMouse(index, QPoint(120, 60), true, cursor));
}

TEST_F(PageDrawing, HitRectanglesFollowThePrintableAreaWhenThePageIsStretched)
{
    auto design = NewPage();
    Add<TfrMemoView>(*design, 100, 50, 200, 20);
    const int index = AddPage(*design);
    TfrPreparedPage& page = Page(index);
    page.MarginMode = 0;
    page.Geometry.PaperW = 1000;
    page.Geometry.PaperH = 1000;
    page.Geometry.PrintW = 540;
    page.Geometry.PrintH = 520;
    page.Geometry.OffsetX = 10;
    page.Geometry.OffsetY = 20;
    // Left, top, right, bottom. The width left is 540 - 20 - 20 = 500 of 1000, so kx = 0.5; the
    // height left is 520 - 10 - 20 = 490, so ky = 0.49. The offsets are 10 + 20 and 20 + 10.
    page.Margins = {20, 10, 20, 20};
    // kx = 0.5, ky = 0.49; offsets 30 and 30: the object maps onto (80, 54.5)-(180, 64.3).
    int clicks = 0;
    report.OnObjectClick = [&](TfrView*) { ++clicks; };
    Qt::CursorShape cursor = Qt::ArrowCursor;
    // The top edge is 30 + 50 * 0.49 = 54.5. Rounding halves up would give 55 and this point would
    // miss.
    EXPECT_TRUE(Pages().DispatchObjectMouse(index, QPoint(80, 54), true, cursor)); // Round(54.5) = 54
    EXPECT_TRUE(Pages().DispatchObjectMouse(index, QPoint(179, 63), true, cursor));
    EXPECT_FALSE(Pages().DispatchObjectMouse(index, QPoint(180, 60), true, cursor));
    EXPECT_FALSE(Pages().DispatchObjectMouse(index, QPoint(79, 60), true, cursor));
    EXPECT_FALSE(Pages().DispatchObjectMouse(index, QPoint(100, 64), true, cursor)); // Round(64.3) = 64
    EXPECT_EQ(clicks, 2);
}

TEST_F(PageDrawing, FrprenderWritesOnePngAPageAndRefusesDamagedFiles)
{
    auto first = NewPage();
    AddMemo(*first, 20, 20, 300, 20, {"Page one"});
    // The other orientation, so that each picture has to take its size from its own page and not
    // from the first.
    auto second = NewPage(kA4, 2100, 2970, 1);
    TfrMemoView& fill = Add<TfrMemoView>(*second, 0, 0, 50, 50);
    fill.FillColor = clBlue;
    AddPage(*first);
    AddPage(*second);
    QTemporaryDir dir;
    const std::string file = dir.filePath("report.frp").toStdString();
    WriteFile(file, FileBytes(Pages()));
    const TfrPrinterGeometry portrait = Page(0).Geometry;
    const TfrPrinterGeometry landscape = Page(1).Geometry;

    const QString tool = QStringLiteral(TALWICK_BIN_DIR "/frprender");
    QProcess process;
    // The arguments are the file, the output folder and the zoom. The folder "out" does not exist
    // yet; the tool has to make it.
    process.start(tool, {QString::fromStdString(file), dir.filePath("out"), QStringLiteral("1.5")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QImage one(dir.filePath("out/page-1.png"));
    const QImage two(dir.filePath("out/page-2.png"));
    ASSERT_FALSE(one.isNull());
    ASSERT_FALSE(two.isNull());
    EXPECT_FALSE(QFile::exists(dir.filePath("out/page-3.png")));
    // Halves go to the even neighbour: a paper 795 wide would give 1192.5 and a picture 1192 wide.
    EXPECT_EQ(one.size(), QSize(RoundHalfEven32(portrait.PaperW * 1.5), RoundHalfEven32(portrait.PaperH * 1.5)));
    EXPECT_EQ(two.size(), QSize(RoundHalfEven32(landscape.PaperW * 1.5), RoundHalfEven32(landscape.PaperH * 1.5)));
    // The far corner is white, so the background is filled over the whole picture and not only
    // where objects lie.
    EXPECT_EQ(one.pixelColor(one.width() - 1, one.height() - 1), QColor(Qt::white));
    // At zoom 1.5 the fill of 50 units is 75 pixels wide and high, so (40, 40) is well inside it.
    EXPECT_EQ(two.pixelColor(40, 40), QColor(Qt::blue));

    // The default zoom is 1.
    process.start(tool, {QString::fromStdString(file), dir.filePath("plain")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(QImage(dir.filePath("plain/page-1.png")).size(), QSize(portrait.PaperW, portrait.PaperH));

    // A damaged file: its error on standard error, status 1.
    std::vector<std::uint8_t> bytes = FileBytes(Pages());
    // Half the bytes are cut off, so reading runs out of data partway.
    bytes.resize(bytes.size() / 2);
    const std::string damaged = dir.filePath("damaged.frp").toStdString();
    WriteFile(damaged, bytes);
    process.start(tool, {QString::fromStdString(damaged), dir.filePath("bad")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_FALSE(process.readAllStandardError().trimmed().isEmpty());
    // Not even the first page's picture may appear when the file as a whole can't be read.
    EXPECT_FALSE(QFile::exists(dir.filePath("bad/page-1.png")));
}

TEST_F(PageDrawing, ValuesFromDamagedFilesDrawWithoutOverflowOrHang)
{
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // Each entry spoils one memo in its own way, with values at the ends of the 32-bit range, very
    // thick frames or flag and alignment bits in odd combinations. They end up on one page, so one
    // drawing meets them all.
    const std::function<void(TfrMemoView&)> damages[] = {
        [](TfrMemoView& m) { m.Font.Size = kMax; },
        [](TfrMemoView& m) { m.Font.Size = kMin; },
        [](TfrMemoView& m) { m.LineSpacing = kMin; m.Flags |= memo_flag::kUnderlines; },
        [](TfrMemoView& m) { m.LineSpacing = kMax; },
        [](TfrMemoView& m) { m.CharSpacing = kMax; m.Flags |= memo_flag::kAutoWidth; },
        [](TfrMemoView& m) { m.GapX = kMax; m.GapY = kMin; m.Alignment = frtaRight | frtaDown; },
        [](TfrMemoView& m) { m.Left = kMax; m.Width = kMax; m.Alignment = 3; },
        [](TfrMemoView& m) { m.Top = kMin; m.Height = kMax; m.Flags |= memo_flag::kUnderlines; },
        [](TfrMemoView& m) { m.FrameWidth = 2000000; m.FrameStyle = frame_style::kDash; m.FrameTyp = 15; },
        [](TfrMemoView& m) { m.FrameWidth = 2000000; m.FrameStyle = frame_style::kDouble; m.FrameTyp = 15; },
        [](TfrMemoView& m) { m.Alignment = -1; m.Flags = 0xFFFF; },
        [](TfrMemoView& m) { m.Width = 1; m.Flags |= memo_flag::kWordBreak; },
        [](TfrMemoView& m) { m.Alignment = frtaVertical | frtaMiddle | 3; m.Left = kMin; m.Height = kMax; },
    };
    auto design = NewPage();
    for (const auto& damage : damages) {
        // The texts are chosen for the wrapping code: several words, a line break inside one
        // string, and 300 letters with no place to break, which matters most for the memo of width
        // 1.
        TfrMemoView& memo = AddMemo(*design, 10, 10, 100, 40,
                                    {"Колокола звонили над городом", "abc def\r\nghi", std::string(300, 'W')});
        // The damage is done before the page is stored, so the values pass through the stream as
        // they would from a file.
        damage(memo);
    }
    // Left plus Width is about twice the largest 32-bit value, so the right edge can't be computed
    // in 32 bits.
    TfrLineView& line = Add<TfrLineView>(*design, kMax, kMin, kMax, 5);
    line.FrameWidth = 2000000;
    line.FrameStyle = frame_style::kDot;
    const int index = AddPage(*design);
    QImage image(200, 280, QImage::Format_RGB32);
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    EXPECT_NO_THROW(Pages().Draw(index, canvas, TRect{0, 0, 200, 280}));
    RecordingCanvas recording;
    // The same built objects again, now at ten times the scale, which pushes the extreme
    // coordinates further still.
    EXPECT_NO_THROW(Pages().Draw(index, recording, TRect{0, 0, 2000, 2800}));
    Qt::CursorShape cursor = Qt::ArrowCursor;
    report.OnObjectClick = [](TfrView*) {};
    // Hit testing computes the same extreme edges, and must still find an object under an ordinary
    // point.
    EXPECT_TRUE(Pages().DispatchObjectMouse(index, QPoint(20, 20), true, cursor));
}
