// The preview over a large prepared report: one repaint of a 1920x1080 page canvas at page width after
// a scroll step (median over many steps; a frame is 16 ms), and what opening the file in a preview pane
// up to its first paint adds to reading the file alone (target under 50 ms), both measured in this run.
#include "report/design_page.h"
#include "report/engine.h"
#include "report/memo.h"
#include "report/object_stream.h"
#include "report/report.h"
#include "viewer/pbox.h"
#include "viewer/preview.h"
#include "viewer/preview_form.h"

#include "bench/bench_pages.h"

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPages = 10000;
constexpr int kObjectsPerPage = 60;
constexpr int kCanvasWidth = 1920;
constexpr int kCanvasHeight = 1080;
constexpr int kScrollSteps = 50;
constexpr int kScrollStep = 30; // pixels
constexpr int kOpenRuns = 5;

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The large file, written once into a directory that lives as long as the process.
const std::string& LargeFilePath()
{
    static QTemporaryDir directory;
    static const std::string path = [] {
        TfrReport report;
        TfrPage page(9, 2100, 2970, -1, 0);
        for (int i = 0; i < kObjectsPerPage; ++i) {
            auto memo = std::make_unique<TfrMemoView>();
            memo->SetBounds(20 + (i % 3) * 240, 20 + (i / 3) * 50, 230, 40);
            memo->Memo = {"Line " + std::to_string(i) + " of a prepared page", "1 234,56"};
            memo->Font.Charset = 204;
            page.Objects.push_back(std::move(memo));
        }
        AddPagesOf(*report.PreparedPages, page, kPages);
        const std::string file = directory.filePath("large.frp").toStdString();
        report.WritePreparedFile(file);
        return file;
    }();
    return path;
}

// A window holding a preview pane whose page canvas is 1920x1080, shown, at page width.
struct PreviewWindow {
    QWidget window;
    TfrPreview* pane = nullptr;

    PreviewWindow()
    {
        Engine().SharedFit = pvPageWidth;
        Engine().SharedZoom = 1.0;
        pane = new TfrPreview(&window);
        // The pane's frame takes a pixel on each side, the right strip 16 and the bottom strip 18.
        const QSize paneSize(kCanvasWidth + 16 + 2, kCanvasHeight + 18 + 2);
        window.resize(paneSize);
        pane->setGeometry(QRect(QPoint(0, 0), paneSize));
        window.show();
        QApplication::processEvents();
    }

    TfrPreviewForm& Form() { return *pane->HostedForm; }
};

void RepaintAfterScrollStep(benchmark::State& state)
{
    TfrReport report;
    PreviewWindow view;
    report.OpenPreparedFile(LargeFilePath());
    view.pane->AttachReport(&report);
    TfrPreviewForm& form = view.Form();
    if (form.PBox->size() != QSize(kCanvasWidth, kCanvasHeight)) {
        state.SkipWithError("the page canvas is not 1920x1080");
        return;
    }
    form.PBox->repaint();
    QApplication::processEvents();

    std::vector<double> repaints;
    for (auto _ : state) {
        repaints.clear();
        for (int step = 0; step < kScrollSteps; ++step) {
            form.VScrollBar->setValue(form.VScrollBar->value() + kScrollStep);
            const auto start = Clock::now();
            form.PBox->repaint();
            repaints.push_back(MillisecondsSince(start));
        }
        const double median = Median(repaints);
        state.SetIterationTime(median / 1000.0);
        state.counters["median_ms"] = median;
        state.counters["max_ms"] = *std::max_element(repaints.begin(), repaints.end());
        state.counters["frame_ms"] = 16.0;
        state.counters["pages"] = form.Pages->Count();
        state.counters["zoom"] = form.Zoom;
    }
}

// Opening to the first paint, against reading the file alone; each is the median of a few runs. The
// read dominates and swings by more than the overhead on a loaded machine, so each opening run also
// times its own read: the overhead is what follows the read up to the first paint.
void OpenToFirstPaint(benchmark::State& state)
{
    const std::string& path = LargeFilePath();
    for (auto _ : state) {
        std::vector<double> reads;
        std::vector<double> opens;
        std::vector<double> overheads;
        for (int run = 0; run < kOpenRuns; ++run) {
            {
                TfrReport report;
                const auto start = Clock::now();
                report.OpenPreparedFile(path);
                reads.push_back(MillisecondsSince(start));
                benchmark::DoNotOptimize(report.PreparedPages->Count());
            }
            {
                TfrReport report;
                PreviewWindow view;
                const auto start = Clock::now();
                report.OpenPreparedFile(path);
                const auto read = Clock::now();
                view.pane->AttachReport(&report);
                view.Form().PBox->repaint();
                opens.push_back(MillisecondsSince(start));
                overheads.push_back(MillisecondsSince(read));
            }
        }
        const double read = Median(reads);
        const double open = Median(opens);
        state.SetIterationTime(open / 1000.0);
        state.counters["read_ms"] = read;
        state.counters["open_to_paint_ms"] = open;
        state.counters["overhead_ms"] = Median(overheads);
        state.counters["open_minus_read_ms"] = open - read;
        state.counters["overhead_target_ms"] = 50.0;
    }
}

BENCHMARK(RepaintAfterScrollStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(OpenToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    TfrGlobals engine;
    LargeFilePath();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
