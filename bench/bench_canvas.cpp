// A page of 60 texts at 100% into a 794 x 1123 image (A4 at 96 dpi) through the canvas (code-page bytes
// decoded by charset, integer advances, clipped glyph runs), against the same strings at the same
// positions in the same fonts in the same run: from QStaticText laid out beforehand (the fair limit),
// and by plain drawText, which lays each out again on every call. The ratios are printed last.
#include "platform/canvas.h"
#include "platform/codepage.h"

#include "bench/bench_plain_text.h"
#include "bench/bench_ratios.h"
#include "start/start.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

struct TextObject {
    Font font;
    std::string bytes;
    TRect rect;
};

std::vector<TextObject> PageOfText()
{
    const char* lines[] = {
        "\xC8\xF2\xEE\xE3\xEE \xEF\xEE \xF1\xF7\xE5\xF2\xF3: 12 345,67 \xF0\xF3\xE1.", // Итого по счету
        "Invoice number 2024-0157, dated 01.02.2024",
        "\xCF\xEE\xF1\xF2\xE0\xE2\xF9\xE8\xEA: \xCE\xCE\xCE \xAB\xD0\xEE\xEC\xE0\xF8\xEA\xE0\xBB", // Поставщик
        "Quantity   Price   Amount",
    };
    const Font fonts[] = {
        Font{"Arial", 10, 0, 0, clBlack, kRussianCharset},
        Font{"Times New Roman", 12, 0, fsBold, clBlack, kRussianCharset},
        Font{"Courier New", 9, 0, 0, clNavy, kRussianCharset},
    };
    std::vector<TextObject> objects;
    for (int i = 0; i < 60; ++i) {
        TextObject object;
        object.font = fonts[i % 3];
        object.font.height = -PointsToPixels(object.font.size, 96);
        object.bytes = lines[i % 4];
        const int x = 40 + (i % 2) * 370;
        const int y = 40 + (i / 2) * 34;
        object.rect = TRect{x, y, x + 360, y + 30};
        objects.push_back(object);
    }
    return objects;
}

// Draws the texts onto canvas.
void DrawTexts(Canvas& canvas, const std::vector<TextObject>& objects)
{
    canvas.SetBackgroundMode(bkTransparent);
    for (const TextObject& object : objects) {
        canvas.SetFont(object.font);
        canvas.ExtTextOut(object.rect.Left + 2, object.rect.Top + 1, kEtoClipped, object.rect, object.bytes);
    }
}

void CanvasText(benchmark::State& state)
{
    const std::vector<TextObject> objects = PageOfText();
    QImage image(794, 1123, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        DrawTexts(canvas, objects);
    }
    benchmark::DoNotOptimize(image.constBits());
}

void Baseline(benchmark::State& state, void (*draw)(QPainter&, const PlainPage&))
{
    RecordingCanvas recording(96);
    DrawTexts(recording, PageOfText());
    const PlainPage page = PlainPageOf(recording);
    QImage image(794, 1123, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&image);
        draw(painter, page);
    }
    benchmark::DoNotOptimize(image.constBits());
}

BENCHMARK_CAPTURE(Baseline, StaticText, DrawWithStaticText)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Baseline, DrawText, DrawWithDrawText)->Unit(benchmark::kMicrosecond);
BENCHMARK(CanvasText)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareProcessEnvironment();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.PrintRatio("canvas / QStaticText", "CanvasText", "Baseline/StaticText", "target at most 1.5");
    reporter.PrintRatio("canvas / drawText", "CanvasText", "Baseline/DrawText", "for comparison");
    benchmark::Shutdown();
    return 0;
}
