// Printing 1,000 prepared pages to a PDF file through the print loop (page selection, paper settings,
// geometry, object building, drawing and release per page), against the fair limit in the same run:
// the same strings drawn from QStaticText laid out beforehand and the same lines by drawLine onto a
// QPdfWriter, one page recorded at the printer's resolution and drawn 1,000 times. The same page by
// plain drawText, which lays every string out again, is measured beside it. Times are CPU times of the benchmark
// thread; the ratio is printed last.
#include "platform/printer_device.h"
#include "platform/recording_canvas.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/line.h"
#include "report/memo.h"
#include "report/print_job.h"
#include "report/printer.h"
#include "report/report.h"

#include "bench/bench_pages.h"
#include "bench/bench_plain_text.h"
#include "bench/bench_ratios.h"
#include "start/start.h"

#include <QApplication>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPages = 1000;
constexpr int kMemosPerPage = 40;
constexpr int kLinesPerPage = 4;
constexpr int kResolution = 300;
// Unprintable margin on every side, in device pixels (about 4 mm at 300 dpi).
constexpr int kMargin = 50;
constexpr std::int16_t kA4Code = 9;

QTemporaryDir& OutputDirectory()
{
    static QTemporaryDir directory;
    return directory;
}

// A4 as a 300 dpi printer sees it, with the same small margin on every side.
PrinterSheet A4Sheet()
{
    PrinterSheet sheet;
    sheet.PhysicalWidth = 2480;
    sheet.PhysicalHeight = 3508;
    sheet.PhysicalOffsetX = kMargin;
    sheet.PhysicalOffsetY = kMargin;
    sheet.PixelsPerInchX = kResolution;
    sheet.PixelsPerInchY = kResolution;
    sheet.PageWidth = sheet.PhysicalWidth - 2 * kMargin;
    sheet.PageHeight = sheet.PhysicalHeight - 2 * kMargin;
    return sheet;
}

// A PDF writer set up like the sheet: A4 at 300 dpi, its painter's origin at the printable area.
std::unique_ptr<QPdfWriter> OpenPdf(const QString& path, const std::string& title)
{
    auto writer = std::make_unique<QPdfWriter>(path);
    writer->setResolution(kResolution);
    const double marginMm = kMargin * 25.4 / kResolution;
    writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(marginMm, marginMm, marginMm, marginMm), QPageLayout::Millimeter));
    writer->setTitle(QString::fromStdString(title));
    return writer;
}

// One printer that writes every document into a PDF file: A4 only, portrait or landscape.
class PdfPrinterDevice final : public PrinterDevice {
public:
    explicit PdfPrinterDevice(QString path) : path_(std::move(path))
    {
        mode_.Fields = kModeOrientation | kModePaperSize | kModeCopies;
        mode_.PaperSize = kA4Code;
    }

    std::string Name() const override { return "PDF file"; }
    std::string DriverName() const override { return "PDF writer"; }
    std::string PortName() const override { return "file:"; }
    std::optional<PrinterDeviceMode> DeviceMode() override { return mode_; }
    void SetDeviceMode(const PrinterDeviceMode& mode) override
    {
        if (mode.Orientation == kPortraitMode || mode.Orientation == kLandscapeMode)
            mode_.Orientation = mode.Orientation;
        mode_.Copies = std::max<std::int16_t>(mode.Copies, 1);
    }
    PrinterSheet Sheet() override
    {
        PrinterSheet sheet = A4Sheet();
        if (mode_.Orientation == kLandscapeMode) {
            std::swap(sheet.PhysicalWidth, sheet.PhysicalHeight);
            std::swap(sheet.PageWidth, sheet.PageHeight);
        }
        return sheet;
    }
    std::vector<PrinterPaper> Papers() override { return {{static_cast<std::uint16_t>(kA4Code), "A4", 2100, 2970}}; }
    std::vector<PrinterBin> Bins() override { return {{kDefaultBinCode, "Automatic"}}; }

    void BeginDocument(const std::string& title, int) override
    {
        writer_ = OpenPdf(path_, title);
        if (mode_.Orientation == kLandscapeMode)
            writer_->setPageOrientation(QPageLayout::Landscape);
        if (!painter_.begin(writer_.get()))
            throw PrinterError("Cannot write " + path_.toStdString());
        Pages = 1;
    }
    void NewPage() override
    {
        writer_->newPage();
        ++Pages;
    }
    void EndDocument() override
    {
        painter_.end();
        writer_.reset();
    }
    void Abort() override
    {
        EndDocument();
        QFile::remove(path_);
    }
    QPainter* Painter() override { return painter_.isActive() ? &painter_ : nullptr; }

    int Pages = 0;

private:
    QString path_;
    PrinterDeviceMode mode_;
    std::unique_ptr<QPdfWriter> writer_;
    QPainter painter_;
};

PdfPrinterDevice* pdfDevice = nullptr;

std::unique_ptr<PrinterSystem> MakePdfPrinter()
{
    auto device = std::make_unique<PdfPrinterDevice>(OutputDirectory().filePath("printed.pdf"));
    pdfDevice = device.get();
    std::vector<std::unique_ptr<PrinterDevice>> devices;
    devices.push_back(std::move(device));
    return std::make_unique<PrinterSystem>(std::move(devices));
}

// An invoice-like page: 40 text objects in two columns, Cyrillic and Latin, with ruled lines.
void FillReport(TfrReport& report)
{
    const char* lines[] = {
        "\xC8\xF2\xEE\xE3\xEE \xEF\xEE \xF1\xF7\xE5\xF2\xF3: 12 345,67 \xF0\xF3\xE1.",
        "Invoice number 2024-0157, dated 01.02.2024",
        "\xCF\xEE\xF1\xF2\xE0\xE2\xF9\xE8\xEA: \xCE\xCE\xCE \xAB\xD0\xEE\xEC\xE0\xF8\xEA\xE0\xBB",
        "Quantity   Price   Amount",
    };
    TfrPage page(9, 2100, 2970, -1, 0);
    for (int i = 0; i < kMemosPerPage; ++i) {
        auto memo = std::make_unique<TfrMemoView>();
        memo->SetBounds(40 + (i % 2) * 350, 60 + (i / 2) * 48, 340, 40);
        memo->Font.Charset = 204;
        memo->Memo = {lines[i % 4], std::to_string(1000 + i * 37) + ",00"};
        page.Objects.push_back(std::move(memo));
    }
    for (int i = 0; i < kLinesPerPage; ++i) {
        auto line = std::make_unique<TfrLineView>();
        line->SetBounds(40, 50 + i * 250, 690, 0);
        page.Objects.push_back(std::move(line));
    }
    AddPagesOf(*report.PreparedPages, page, kPages);
    report.ShowProgress = false;
    report.Title = "Invoices";
}

// Made in main, after the engine, so that it goes before the engine does.
TfrReport* sharedReport = nullptr;

TfrReport& Report()
{
    return *sharedReport;
}

double FileKilobytes(const QString& path)
{
    return static_cast<double>(QFile(path).size()) / 1024.0;
}

// The strings and lines of the first page as the printer's page draws them, at its resolution.
PlainPage RecordedPage(TfrReport& report)
{
    TfrEMFPages& pages = *report.PreparedPages;
    TfrPreparedPage& page = pages.Items(0);
    const TfrPrinterGeometry kept = page.Geometry;
    report.Globals().ReportPrinter->GetGeometry(page.Geometry);
    RecordingCanvas recording(kResolution);
    page.Shown = 1;
    pages.Draw(0, recording, PrintedPageRect(page));
    page.Shown = 0;
    pages.Draw(0, recording, TRect{});
    page.Geometry = kept;
    return PlainPageOf(recording);
}

// The recorded page drawn kPages times into a PDF file by draw(painter, page).
template <typename Draw>
void PlainPagesToPdf(benchmark::State& state, const QString& name, Draw draw)
{
    const PlainPage page = RecordedPage(Report());
    const QString path = OutputDirectory().filePath(name);
    for (auto _ : state) {
        auto writer = OpenPdf(path, Report().Title);
        QPainter painter(writer.get());
        for (int i = 0; i < kPages; ++i) {
            if (i > 0)
                writer->newPage();
            draw(painter, page);
        }
        painter.end();
        writer.reset();
    }
    state.counters["pdf_kb"] = FileKilobytes(path);
    state.counters["texts_a_page"] = static_cast<double>(page.texts.size());
}

void StaticTextToPdf(benchmark::State& state)
{
    PlainPagesToPdf(state, "static.pdf", DrawWithStaticText);
}

void PlainDrawTextToPdf(benchmark::State& state)
{
    PlainPagesToPdf(state, "plain.pdf", DrawWithDrawText);
}

void PrintPagesToPdf(benchmark::State& state)
{
    TfrReport& report = Report();
    for (auto _ : state)
        StartPrinting(report, "", 1, false, parAll);
    state.counters["pdf_kb"] = FileKilobytes(OutputDirectory().filePath("printed.pdf"));
    state.counters["pages"] = pdfDevice ? pdfDevice->Pages : 0;
}

BENCHMARK(StaticTextToPdf)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainDrawTextToPdf)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintPagesToPdf)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareProcessEnvironment();
    QApplication application(argc, argv);
    TfrGlobals engine(MakePdfPrinter());
    TfrReport report;
    FillReport(report);
    sharedReport = &report;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.PrintRatio("1,000 pages to PDF, print loop / QStaticText", "PrintPagesToPdf/iterations:1",
                        "StaticTextToPdf/iterations:1", "target at most 1.3");
    reporter.PrintRatio("1,000 pages to PDF, print loop / plain drawText", "PrintPagesToPdf/iterations:1",
                        "PlainDrawTextToPdf/iterations:1", "for information");
    benchmark::Shutdown();
    return 0;
}
