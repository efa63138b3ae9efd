// A page of 60 text objects at 100% into a 794 x 1123 image (A4 at 96 dpi): through the canvas
// (code-page bytes decoded by charset, integer advances, clipped glyph runs) against plain
// QPainter::drawText of the same strings at the same positions. The ratio is printed last.
#include "platform/canvas.h"
#include "platform/codepage.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct TextObject {
    Font font;
    std::string bytes;
    QString text;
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
        object.text = DecodeCharset(object.bytes, object.font.charset);
        const int x = 40 + (i % 2) * 370;
        const int y = 40 + (i / 2) * 34;
        object.rect = TRect{x, y, x + 360, y + 30};
        objects.push_back(object);
    }
    return objects;
}

QFont QtFontOf(const Font& font)
{
    QFont qt(QString::fromLatin1(font.name.c_str()));
    qt.setPixelSize(-font.height);
    qt.setBold(font.style & fsBold);
    return qt;
}

void CanvasText(benchmark::State& state)
{
    const std::vector<TextObject> objects = PageOfText();
    QImage image(794, 1123, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        canvas.SetBackgroundMode(bkTransparent);
        for (const TextObject& object : objects) {
            canvas.SetFont(object.font);
            canvas.ExtTextOut(object.rect.Left + 2, object.rect.Top + 1, kEtoClipped, object.rect, object.bytes);
        }
    }
    benchmark::DoNotOptimize(image.constBits());
}

void PlainDrawText(benchmark::State& state)
{
    const std::vector<TextObject> objects = PageOfText();
    std::vector<QFont> fonts;
    std::vector<int> ascents;
    for (const TextObject& object : objects) {
        fonts.push_back(QtFontOf(object.font));
        ascents.push_back(QFontMetrics(fonts.back()).ascent());
    }
    QImage image(794, 1123, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&image);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            painter.setFont(fonts[i]);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(objects[i].rect.Left + 2, objects[i].rect.Top + 1 + ascents[i]), objects[i].text);
        }
    }
    benchmark::DoNotOptimize(image.constBits());
}

BENCHMARK(PlainDrawText)->Unit(benchmark::kMicrosecond);
BENCHMARK(CanvasText)->Unit(benchmark::kMicrosecond);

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
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto canvas = reporter.times.find("CanvasText");
    const auto plain = reporter.times.find("PlainDrawText");
    if (canvas != reporter.times.end() && plain != reporter.times.end() && plain->second > 0)
        std::printf("canvas / plain drawText: %.2f (target at most 1.5)\n", canvas->second / plain->second);
    benchmark::Shutdown();
    return 0;
}
