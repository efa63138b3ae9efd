// A prepared page of 60 text objects drawn at 100% into a 794 x 1123 image (A4 at 96 dpi) through the
// page's drawing (objects kept built while the page is shown, as in the preview; wrap at scale 1, scaled
// fonts, alignment, clipped code-page text), against two baselines in the same run: the same strings at
// the same positions in the same fonts from QStaticText laid out beforehand (the fair limit: the page
// too draws glyph runs it laid out once), and by plain drawText, which lays each out again on every
// call. The ratios are printed last.
#include "platform/canvas.h"
#include "platform/recording_canvas.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/memo.h"
#include "report/object_stream.h"
#include "report/report.h"

#include "bench/bench_plain_text.h"
#include "bench/bench_ratios.h"
#include "start/start.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

constexpr int kImageWidth = 794;
constexpr int kImageHeight = 1123;

struct Fixture {
    Fixture()
    {
        const char* lines[] = {
            "\xC8\xF2\xEE\xE3\xEE \xEF\xEE \xF1\xF7\xE5\xF2\xF3: 12 345,67 \xF0\xF3\xE1.", // Итого по счету
            "Invoice number 2024-0157, dated 01.02.2024",
            "\xCF\xEE\xF1\xF2\xE0\xE2\xF9\xE8\xEA: \xCE\xCE\xCE \xAB\xD0\xEE\xEC\xE0\xF8\xEA\xE0\xBB", // Поставщик
            "Quantity   Price   Amount",
        };
        const char* faces[] = {"Arial", "Times New Roman", "Courier New"};
        const int sizes[] = {10, 12, 9};
        TfrPage page(9, 2100, 2970, kDefaultPaperBin, 0);
        for (int i = 0; i < 60; ++i) {
            auto memo = std::make_unique<TfrMemoView>();
            memo->SetBounds(40 + (i % 2) * 350, 40 + (i / 2) * 32, 340, 28);
            memo->Font.Name = faces[i % 3];
            memo->Font.Size = sizes[i % 3];
            memo->Font.Style = i % 3 == 1 ? font_style::kBold : 0;
            memo->Alignment = i % 4 == 0 ? frtaRight : frtaLeft;
            memo->Memo = {lines[i % 4]};
            page.Objects.push_back(std::move(memo));
        }
        report.PreparedPages->Insert(0, page);
        TfrPreparedPage& prepared = report.PreparedPages->Items(0);
        auto stream = std::make_unique<MemoryStream>();
        WritePageObjects(*stream, page);
        prepared.ObjectStream = std::move(stream);
        prepared.Shown = 1;

        // Where the page puts each string, for the baselines.
        RecordingCanvas recording(96);
        report.PreparedPages->Draw(0, recording, Target());
        baseline = PlainPageOf(recording);
    }

    static TRect Target() { return TRect{0, 0, kImageWidth, kImageHeight}; }

    TfrGlobals engine;
    TfrReport report;
    PlainPage baseline;
};

Fixture* fixture = nullptr;

void PageDraw(benchmark::State& state)
{
    QImage image(kImageWidth, kImageHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        fixture->report.PreparedPages->Draw(0, canvas, Fixture::Target());
    }
    benchmark::DoNotOptimize(image.constBits());
}

void Baseline(benchmark::State& state, void (*draw)(QPainter&, const PlainPage&))
{
    QImage image(kImageWidth, kImageHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&image);
        draw(painter, fixture->baseline);
    }
    benchmark::DoNotOptimize(image.constBits());
}

BENCHMARK_CAPTURE(Baseline, StaticText, DrawWithStaticText)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Baseline, DrawText, DrawWithDrawText)->Unit(benchmark::kMicrosecond);
BENCHMARK(PageDraw)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareProcessEnvironment();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        Fixture page;
        fixture = &page;
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        std::printf("\n");
        reporter.PrintRatio("page drawing / QStaticText", "PageDraw", "Baseline/StaticText", "target at most 1.5");
        reporter.PrintRatio("page drawing / drawText", "PageDraw", "Baseline/DrawText", "for comparison");
        fixture = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
