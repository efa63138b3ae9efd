// A prepared page holding a barcode prints: the sheet the printer receives scans as the barcode's text.
#include "barcode/barcode_registration.h"
#include "barcode/barcode_view.h"
#include "platform/printer_recording.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/object_stream.h"
#include "report/print_job.h"
#include "report/report.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Prints one prepared page with a Code 128 barcode through a recording printer and checks that a
// real decoder reads the sheet. RecordingSystem builds a printer system around one recording
// device, and the test gives that system to the engine before it prints. The recorded picture is
// then painted onto a white image, saved as a PNG and passed to zbarimg by Scan. The device
// pointer handed back owns nothing, so it may be used only while the engine that holds the printer
// system lives.
std::unique_ptr<PrinterSystem> RecordingSystem(RecordingPrinterDevice*& device)
{
    RecordingPrinterSetup setup;
    setup.Papers = {{9, "A4", 2100, 2970}};
    setup.Resolution = 300;
    auto owned = std::make_unique<RecordingPrinterDevice>(setup);
    // Taken before the move below, which leaves owned empty.
    device = owned.get();
    std::vector<std::unique_ptr<PrinterDevice>> devices;
    devices.push_back(std::move(owned));
    return std::make_unique<PrinterSystem>(std::move(devices));
}

std::string Scan(const QString& file)
{
    QProcess zbar;
    zbar.start("zbarimg", {"--raw", "-q", file});
    // The text returned on a timeout matches no barcode, so the comparison fails and shows the
    // reason.
    if (!zbar.waitForFinished(30000))
        return "<zbarimg did not finish>";
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed().toStdString();
}

} // namespace

TEST(BarcodeObjectPrinting, APageHoldingABarcodePrintsReadably)
{
    if (QStandardPaths::findExecutable("zbarimg").isEmpty())
        GTEST_SKIP() << "zbarimg is not installed";
    RecordingPrinterDevice* device = nullptr;
    TfrGlobals engine(RecordingSystem(device));
    RegisterBarcodeObject(engine);
    TfrReport report;
    report.ShowProgress = false;

    TfrPage page(9, 2100, 2970, -1, 0);
    auto barcode = std::make_unique<TfrBarCodeView>();
    barcode->SetBounds(100, 100, 300, 90);
    barcode->Memo = {"TALWICK 42"};
    barcode->Params.BarType = bcCode128B;
    page.Objects.push_back(std::move(barcode));
    report.PreparedPages->Add(page);
    MemoryStream& stream = *report.PreparedPages->Items(0).ObjectStream;
    stream.Clear();
    WritePageObjects(stream, page);

    StartPrinting(report, "", 1, true, parAll);
    ASSERT_EQ(device->Pages().size(), 1u);
    const QPicture& sheet = device->Pages().front();
    const QRect bounds = sheet.boundingRect();
    ASSERT_FALSE(bounds.isEmpty()) << "the sheet holds drawing";

    QImage image(bounds.right() + 40, bounds.bottom() + 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.drawPicture(0, 0, sheet);
    }
    QTemporaryDir directory;
    const QString path = directory.filePath("sheet.png");
    ASSERT_TRUE(image.save(path));
    EXPECT_EQ(Scan(path), "TALWICK 42");
}
