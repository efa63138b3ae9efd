// A prepared page of 60 text objects drawn at 100% into a 794 x 1123 image (A4 at 96 dpi) through
// the page's drawing (wrap at scale 1, scaled fonts, alignment, clipped code-page text), against
// plain QPainter::drawText of the same strings at the same positions in the same fonts. The ratio
// is printed last.
#include "platform/canvas.h"
#include "platform/codepage.h"
#include "platform/recording_canvas.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/memo.h"
#include "report/object_stream.h"
#include "report/report.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

        // Where the page puts each string, for the baseline.
        RecordingCanvas recording(96);
        report.PreparedPages->Draw(0, recording, Target());
        for (const TextRun* run : recording.TextRuns()) {
            QFont font(run->family);
            font.setPixelSize(run->font.height < 0 ? -run->font.height : run->metrics.emHeight);
            font.setBold(run->font.style & fsBold);
            font.setKerning(false);
            baseline.push_back({font, QPointF(run->origin.x(), run->origin.y() + run->metrics.ascent), run->text});
        }
    }

    static TRect Target() { return TRect{0, 0, kImageWidth, kImageHeight}; }

    struct PlainText {
        QFont font;
        QPointF baselineOrigin;
        QString text;
    };

    TfrGlobals engine;
    TfrReport report;
    std::vector<PlainText> baseline;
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

void PlainDrawText(benchmark::State& state)
{
    QImage image(kImageWidth, kImageHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&image);
        for (const Fixture::PlainText& text : fixture->baseline) {
            painter.setFont(text.font);
            painter.setPen(Qt::black);
            painter.drawText(text.baselineOrigin, text.text);
        }
    }
    benchmark::DoNotOptimize(image.constBits());
}

BENCHMARK(PlainDrawText)->Unit(benchmark::kMicrosecond);
BENCHMARK(PageDraw)->Unit(benchmark::kMicrosecond);

// Prints as usual and keeps each benchmark's time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        Fixture page;
        fixture = &page;
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const auto drawn = reporter.times.find("PageDraw");
        const auto plain = reporter.times.find("PlainDrawText");
        if (drawn != reporter.times.end() && plain != reporter.times.end() && plain->second > 0)
            std::printf("page drawing / plain drawText: %.2f (target at most 1.5)\n", drawn->second / plain->second);
        fixture = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
