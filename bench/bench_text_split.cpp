// One stretched, word-wrapped text in a stretched title band, built from its template into pages of
// 1,000 report units (about 66 lines a page): a text of 32,000 wrapped lines against the same text of
// 16,000 lines measured in the same run, which is the baseline. Each page part goes on from where the
// last one stopped, so twice the lines should cost about twice the time: the ratio of CPU times is
// printed last (target at most 2.2).
#include "building/engine_start.h"
#include "report/band_frame.h"
#include "report/band_view.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/memo.h"
#include "report/prepared_pages.h"
#include "report/report.h"

#include "bench/bench_ratios.h"
#include "start/start.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// A paragraph of some sixty words of different lengths.
std::string Paragraph()
{
    static const char* const words[] = {"report", "page", "of", "lines", "wrapped", "at", "the", "band's",
                                        "width", "and", "split", "over", "many", "sheets", "text"};
    std::string text;
    for (int i = 0; i < 60; ++i) {
        if (i > 0)
            text += ' ';
        text += words[(i * 7) % 15];
        text += std::to_string(i % 10);
    }
    return text;
}

// A report of one design page of 700 x 1000 report units whose stretched title band holds the one
// text, built from its template the way every report is.
class Build {
public:
    explicit Build(int lines)
    {
        report = new TfrReport(&owner);
        report->setObjectName("frReport1");
        report->ShowProgress = false;
        engine.ErrorBoxHandler = [](const std::string& text, const std::string&) {
            std::fprintf(stderr, "%s\n", text.c_str());
        };
        // 1940 x 2772 tenths of a millimetre are 700 x 1000 report units.
        TfrPage& page = report->DesignPages->Add(std::make_unique<TfrPage>(256, 1940, 2772, -1, 0));
        page.MarginMode = 0;
        auto band = std::make_unique<TfrBandView>();
        band->Name = "ReportTitle1";
        band->FrameTyp = bkReportTitle;
        band->SetBounds(0, 0, 700, 40);
        band->Flags = band_flag::kStretched;
        page.Objects.push_back(std::move(band));
        auto text = std::make_unique<TfrMemoView>();
        text->Name = "Memo1";
        text->SetBounds(10, 0, 680, 40);
        text->Flags = memo_flag::kStretched | memo_flag::kWordWrap;
        memo = text.get();
        page.Objects.push_back(std::move(text));
        // Whole paragraphs, then one-word lines up to the count asked for.
        memo->Memo = StringList{Paragraph()};
        const int perParagraph = WrappedLines();
        memo->Memo.assign(static_cast<std::size_t>(lines / perParagraph), Paragraph());
        for (int i = 0; i < lines % perParagraph; ++i)
            memo->Memo.push_back("end");
        wrapped = WrappedLines();
    }

    bool Run() { return report->BuildFromTemplate(); }
    int Pages() const { return report->PreparedPages->Count(); }

    StartedEngine engine{{.Barcode = false}};
    QObject owner;
    TfrReport* report = nullptr;
    TfrMemoView* memo = nullptr;
    int wrapped = 0;

private:
    // The lines the text wraps into at its width, measured as the build measures it.
    int WrappedLines()
    {
        engine.ActiveReport = report;
        memo->CalcHeight();
        engine.ActiveReport = nullptr;
        memo->PrintPhase = ppFull;
        return static_cast<int>(memo->ExpandedMemo.size());
    }
};

void BM_SplitText(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    Build build(lines);
    if (build.wrapped != lines) {
        state.SkipWithError(("the text wraps into " + std::to_string(build.wrapped) + " lines").c_str());
        return;
    }
    for (auto _ : state) {
        if (!build.Run()) {
            state.SkipWithError("the build failed");
            return;
        }
    }
    state.counters["pages"] = build.Pages();
    // About 66 lines a page: a count far off means the text did not split as meant.
    if (build.Pages() < lines / 100 || build.Pages() > lines / 50)
        state.SkipWithError("unexpected page count");
}
BENCHMARK(BM_SplitText)->Arg(16'000)->Arg(32'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareProcessEnvironment();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.PrintRatio("a text of 32,000 wrapped lines split over pages / of 16,000 lines", "BM_SplitText/32000",
                        "BM_SplitText/16000", "target at most 2.2");
    benchmark::Shutdown();
    return 0;
}
