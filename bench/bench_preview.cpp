// The preview over long prepared reports: a scroll step (the scroll bar moved 30 pixels, then the whole
// 1920x1080 page canvas repainted at page width) in the middle of a report of 1,000 pages against the
// same in one of 100,000 pages, in this run: with the pages in view found by their rows, the step costs
// what those pages cost, so the two must come within 10% (the median of 50 steps each, CPU time of the
// GUI thread; a frame is 16 ms). And what opening a 10,000-page file in a preview pane up to its first
// paint adds to reading the file alone (target under 50 ms).
#include "report/design_page.h"
#include "report/engine.h"
#include "report/memo.h"
#include "report/object_stream.h"
#include "report/report.h"
#include "start/start.h"
#include "viewer/pbox.h"
#include "viewer/preview.h"
#include "viewer/preview_form.h"
#include "viewer/viewer_services.h"

#include "bench/bench_pages.h"
#include "bench/bench_ratios.h"

#include <QApplication>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

// Fewer objects on the pages scrolled through, so that 100,000 of them stay small in memory.
constexpr int kScrolledObjectsPerPage = 20;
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

// CPU time of this thread, in milliseconds.
double ThreadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A window holding a preview pane whose page canvas is 1920x1080, shown, at page width.
struct PreviewWindow {
    QWidget window;
    TfrPreview* pane = nullptr;

    explicit PreviewWindow(const TfrReport& report)
    {
        report.Globals().ViewerServices->SharedView = {1.0, pvPageWidth};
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

void ScrollStep(benchmark::State& state)
{
    const auto pages = static_cast<int>(state.range(0));
    TfrReport report;
    TfrPage page(9, 2100, 2970, -1, 0);
    AddTextObjects(page, kScrolledObjectsPerPage);
    AddPagesOf(*report.PreparedPages, page, pages);
    PreviewWindow view(report);
    view.pane->AttachReport(&report);
    TfrPreviewForm& form = view.Form();
    if (form.PageCanvas()->size() != QSize(kCanvasWidth, kCanvasHeight)) {
        state.SkipWithError("the page canvas is not 1920x1080");
        return;
    }
    // From the middle of the report.
    form.VerticalScrollBar()->setValue(form.Pages->Items(pages / 2).ScreenRect.Top);
    form.PageCanvas()->repaint();
    QApplication::processEvents();

    std::vector<double> steps;
    for (auto _ : state) {
        steps.clear();
        for (int step = 0; step < kScrollSteps; ++step) {
            const double start = ThreadMilliseconds();
            form.VerticalScrollBar()->setValue(form.VerticalScrollBar()->value() + kScrollStep);
            form.PageCanvas()->repaint();
            steps.push_back(ThreadMilliseconds() - start);
        }
        const double median = Median(steps);
        state.SetIterationTime(median / 1000.0);
        state.counters["median_ms"] = median;
        state.counters["max_ms"] = *std::max_element(steps.begin(), steps.end());
        state.counters["frame_ms"] = 16.0;
        state.counters["current_page"] = form.CurrentPage;
        state.counters["zoom"] = form.Zoom;
    }
}

// Opening to the first paint, against reading the file alone; each is the median of a few runs. The
// read dominates and swings by more than the overhead on a loaded machine, so each opening run also
// times its own read: the overhead is what follows the read up to the first paint.
void OpenToFirstPaint(benchmark::State& state)
{
    const std::string& path = LargeTextFilePath();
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
                PreviewWindow view(report);
                const auto start = Clock::now();
                report.OpenPreparedFile(path);
                const auto read = Clock::now();
                view.pane->AttachReport(&report);
                view.Form().PageCanvas()->repaint();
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

BENCHMARK(ScrollStep)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(OpenToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareProcessEnvironment();
    QApplication application(argc, argv);
    TfrGlobals engine;
    // The viewer's services hold the zoom the panes start from.
    engine.ViewerServices = std::make_unique<ViewerServices>();
    LargeTextFilePath();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    // Manual times: the medians of the steps.
    const double small = reporter.Real("ScrollStep/1000/iterations:1/manual_time");
    const double large = reporter.Real("ScrollStep/100000/iterations:1/manual_time");
    if (small > 0 && large > 0)
        std::printf("scroll step and repaint, 100,000 pages / 1,000 pages: %.2f (target at most 1.1; %.2f ms a step)\n",
                    large / small, large * 1e3);
    benchmark::Shutdown();
    return 0;
}
