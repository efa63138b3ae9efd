// What the fuzz targets found, each as the smallest file that shows it: replayed on the road
// fuzz_render takes (fuzz/render_road.h), where the sanitizer build fails at undefined behaviour, and
// checked for the sound result.
#include "page_fixture.h"

#include "barcode/barcode_registration.h"
#include "fuzz/render_road.h"
#include "platform/recording_canvas.h"
#include "report/engine.h"
#include "report/report.h"

#include <gtest/gtest.h>

#include <array>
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

class FuzzFindings : public ::testing::Test {
protected:
    void SetUp() override { RegisterBarcodeObject(); }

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
    TfrGlobals engine{render_road::RecordingPrinterSystem(printer)};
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
