// Barcodes must be read by a real decoder: zbarimg scans each symbology it knows, painted at 0 and 90
// degrees on a 300-dpi image with a module of 3 pixels (0.25 mm) and the barcode object's ratio 2.
#include "barcode/barcode_encoder.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr double kDpi = 300;
constexpr int kModul = 3;
constexpr int kHeight = 150;
constexpr int kQuietZone = 10 * kModul;

QColor ToColor(BarcodeColor color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// QPainter on a QImage without antialiasing; an element's corner pixels belong to it, as they do on
// the report canvas. Elements at 0 and 90 degrees are rectangles.
class ImagePainter : public BarcodePainter {
public:
    explicit ImagePainter(QImage& image) : painter_(&image) { painter_.setRenderHint(QPainter::Antialiasing, false); }

    void SaveState() override { painter_.save(); }
    void RestoreState() override { painter_.restore(); }

    void FillPolygon(const std::array<BarcodePoint, 4>& corners, BarcodeColor color) override
    {
        const auto [minX, maxX] = std::minmax({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
        const auto [minY, maxY] = std::minmax({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
        painter_.fillRect(QRect(minX, minY, maxX - minX + 1, maxY - minY + 1), ToColor(color));
    }

    int TextWidth(std::string_view text) override { return 0; }
    void DrawText(BarcodePoint, std::string_view, int) override {}

private:
    QPainter painter_;
};

// The decoded texts, one a line, or the error of running the decoder.
std::string Scan(const QString& file)
{
    QProcess zbar;
    zbar.start("zbarimg", {"--raw", "-q", "-Supca.enable", "-Supce.enable", "-Sean2.enable", "-Sean5.enable", file});
    if (!zbar.waitForFinished(30000))
        return "<zbarimg did not finish>";
    std::string out = zbar.readAllStandardOutput().toStdString();
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

struct ScanCase {
    TfrBarcodeType type;
    const char* text;
    bool checksum;
    const char* decoded;
};

// zbarimg reads no POSTNET, MSI, Industrial or Matrix 2 of 5, and no UPC-E of number system 1.
const ScanCase kScanCases[] = {
    {bcCode_2_5_interleaved, "123456", false, "123456"},
    {bcCode_2_5_interleaved, "12345", false, "012345"}, // the leading zero keeps the last digit
    {bcCode39, "CODE-39 $/+%.", false, "CODE-39 $/+%."},
    {bcCode39, "CODE39", true, "CODE39W"},
    {bcCode39Extended, "Ab1", false, "A+B1"}, // the decoder does not undo full ASCII
    {bcCode128A, "HELLO-123", false, "HELLO-123"},
    {bcCode128B, "Hello, World", false, "Hello, World"},
    {bcCode128C, "12345678", false, "12345678"},
    {bcCode128C, "123", false, "0123"},
    {bcCode93, "TEST93", false, "TEST93"},
    {bcCode93, "THE QUICK BROWN FOX 0123456789", false, "THE QUICK BROWN FOX 0123456789"},
    {bcCode93Extended, "Hello", false, "Hello"},
    {bcCodeCodabar, "123456", false, "A123456B"},
    {bcCodeCodabar, "$-:/.+", false, "A$-:/.+B"},
    {bcCodeEAN8, "1234567", true, "12345670"},
    {bcCodeEAN13, "400638133393", true, "4006381333931"},
    {bcCodeUPC_A, "036000291450", true, "036000291452"},
    {bcCodeUPC_E0, "1234560", true, "01234565"},
    {bcCodeUPC_Supp2, "34", true, "34"}, // its check digit stays in the text only
    {bcCodeUPC_Supp5, "52495", true, "52495"},
    {bcCodeEAN128A, "ABC123", false, "ABC123"},
    {bcCodeEAN128C, "0101234567890", true, "01012345678904"},
};

} // namespace

TEST(BarcodeScan, ZbarReadsEverySymbologyItKnows)
{
    if (QStandardPaths::findExecutable("zbarimg").isEmpty())
        GTEST_SKIP() << "zbarimg is not installed";
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());

    for (const ScanCase& c : kScanCases) {
        for (const double angle : {0.0, 90.0}) {
            SCOPED_TRACE(std::string(c.text) + " as " + std::string(BarcodeTypeInfoOf(c.type).displayName) +
                         " at " + std::to_string(static_cast<int>(angle)));
            TfrBarcode barcode;
            barcode.SetTyp(c.type);
            barcode.SetText(c.text);
            barcode.SetChecksum(c.checksum);
            barcode.SetModul(kModul);
            barcode.SetHeight(kHeight);
            barcode.SetAngle(angle);
            barcode.SetLeft(kQuietZone);
            barcode.SetTop(kQuietZone);
            const int width = barcode.Width();
            const bool turned = angle == 90;
            const int boxWidth = (turned ? kHeight : width) + 2 * kQuietZone + 1;
            const int boxHeight = (turned ? width : kHeight) + 2 * kQuietZone + 1;

            QImage image(boxWidth, boxHeight, QImage::Format_RGB32);
            image.fill(Qt::white);
            image.setDotsPerMeterX(static_cast<int>(kDpi / 0.0254));
            image.setDotsPerMeterY(static_cast<int>(kDpi / 0.0254));
            {
                ImagePainter painter(image);
                barcode.Render(painter);
            }
            const QString file = directory.filePath(QString("barcode_%1.png").arg(static_cast<int>(angle)));
            ASSERT_TRUE(image.save(file));
            EXPECT_EQ(Scan(file), c.decoded);
        }
    }
}
