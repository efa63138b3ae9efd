// Metafiles as a drawing program writes them: small drawings exported by Inkscape as enhanced and
// as Windows metafiles (tests/data/metafiles/inkscape, made by its make.sh), drawn through the
// picture object at their natural size and compared with Inkscape's own PNG of the same drawing.
// Paths with curves and holes, both fill modes, wide pens' joins and ends, and text as glyph
// outlines are all there. emf2svg's rendering of the enhanced metafiles is a second opinion where
// it is installed.
#include "platform/metafile.h"
#include "platform/stream.h"
#include "report/engine.h"
#include "report/picture.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <gtest/gtest.h>
#include <map>

namespace {

QString FixturePath(const std::string& file)
{
    return QString::fromStdString(std::string(TALWICK_TEST_DATA) + "/metafiles/inkscape/" + file);
}

std::vector<std::uint8_t> FixtureBytes(const std::string& file)
{
    QFile in(FixturePath(file));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << file;
    const QByteArray data = in.readAll();
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

// The metafile drawn by a picture object at its natural size from the top-left corner of a white
// image of the given size.
QImage DrawnByPictureObject(std::vector<std::uint8_t> bytes, QSize size)
{
    TfrGlobals engine;
    Engine().RenderMode = rmPrint;
    TfrPictureView picture;
    picture.SetBounds(0, 0, size.width(), size.height());
    picture.Picture = {GraphicKind::Metafile, std::move(bytes)};
    picture.Flags = 0;
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    picture.Draw(canvas);
    return image;
}

// The colours of a drawing: those that cover at least a thousandth of the reference image (its
// flat fills and strokes; the blends at their edges cover less).
std::vector<QRgb> Palette(const QImage& reference)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x)
            ++counts[reference.pixel(x, y) & 0xFFFFFF];
    std::vector<QRgb> palette;
    for (const auto& [color, count] : counts)
        if (count * 1000 >= reference.width() * reference.height())
            palette.push_back(color);
    return palette;
}

// The palette colour that covers most of the pixel: an edge pixel that blends two colours belongs
// to the one it holds more of, as a renderer that does not blend would paint it.
std::size_t ColourClass(QRgb pixel, const std::vector<QRgb>& palette)
{
    const double p[] = {double(qRed(pixel)), double(qGreen(pixel)), double(qBlue(pixel))};
    std::size_t best = 0;
    double bestDistance = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        for (std::size_t j = i; j < palette.size(); ++j) {
            const double a[] = {double(qRed(palette[i])), double(qGreen(palette[i])), double(qBlue(palette[i]))};
            const double b[] = {double(qRed(palette[j])), double(qGreen(palette[j])), double(qBlue(palette[j]))};
            // The nearest blend of a and b, t of the way from a to b.
            double along = 0;
            double length = 0;
            for (int c = 0; c < 3; ++c) {
                along += (p[c] - a[c]) * (b[c] - a[c]);
                length += (b[c] - a[c]) * (b[c] - a[c]);
            }
            const double t = length > 0 ? std::clamp(along / length, 0.0, 1.0) : 0.0;
            double distance = 0;
            for (int c = 0; c < 3; ++c)
                distance += (p[c] - a[c] - t * (b[c] - a[c])) * (p[c] - a[c] - t * (b[c] - a[c]));
            if (distance < bestDistance) {
                bestDistance = distance;
                best = t < 0.5 ? i : j;
            }
        }
    }
    return best;
}

// The share of the reference's pixels whose nearest palette colour differs in the image.
double OtherClassShare(const QImage& image, const QImage& reference)
{
    const std::vector<QRgb> palette = Palette(reference);
    int differing = 0;
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x)
            differing += ColourClass(image.pixel(x, y), palette) != ColourClass(reference.pixel(x, y), palette);
    return static_cast<double>(differing) / (reference.width() * reference.height());
}

// Inkscape's PNG on white, opaque.
QImage Reference(const std::string& name)
{
    QImage png(FixturePath(name + ".png"));
    EXPECT_FALSE(png.isNull()) << name;
    QImage opaque(png.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter(&opaque).drawImage(0, 0, png);
    return opaque;
}

void KeepForLooking(const QImage& image, const std::string& name)
{
    if (!qEnvironmentVariableIsEmpty("TALWICK_METAFILE_KEEP"))
        image.save(QString::fromStdString("/tmp/" + name + ".png"));
}

const char* const kDrawings[] = {"shapes", "strokes", "text"};

TEST(InkscapeMetafiles, DrawnAsInkscapeDrawsThem)
{
    for (const char* name : kDrawings) {
        const QImage reference = Reference(name);
        for (const char* form : {"emf", "wmf"}) {
            const std::string file = std::string(name) + "." + form;
            // Read as a picture record reads it: the metafile's own length from a stream.
            MemoryStream stream(FixtureBytes(file));
            const Metafile metafile = Metafile::ReadFromStream(stream);
            EXPECT_NEAR(metafile.Width(), reference.width(), 2) << file;
            EXPECT_NEAR(metafile.Height(), reference.height(), 2) << file;
            const QImage ours = DrawnByPictureObject(metafile.Bytes(), reference.size());
            KeepForLooking(ours, std::string(name) + "_" + form + "_ours");
            const double share = OtherClassShare(ours, reference);
            std::printf("%-12s %.2f%% of the pixels in another colour class than Inkscape's\n", file.c_str(), 100 * share);
            EXPECT_LE(share, 0.03) << file;
        }
    }
}

TEST(InkscapeMetafiles, AgreesWithEmf2svg)
{
    const QString converter = QStandardPaths::findExecutable("emf2svg-conv");
    const QString rasteriser = QStandardPaths::findExecutable("rsvg-convert");
    if (converter.isEmpty() || rasteriser.isEmpty())
        GTEST_SKIP() << "emf2svg-conv (emf2svg) or rsvg-convert (librsvg2-bin) is not installed";
    // emf2svg closes the open figures that a path stroke draws (the zigzag, the corners and the arc
    // here), which Inkscape, like the system the files were made for, leaves open: those pixels
    // are allowed.
    struct Drawing {
        const char* name;
        double allowed;
    };
    const Drawing drawings[] = {{"shapes", 0.09}, {"strokes", 0.13}, {"text", 0.04}};
    QTemporaryDir directory;
    for (const auto& [name, allowed] : drawings) {
        const QString svg = directory.filePath(QString(name) + ".svg");
        const QString png = directory.filePath(QString(name) + ".png");
        ASSERT_EQ(QProcess::execute(converter, {"-i", FixturePath(std::string(name) + ".emf"), "-o", svg}), 0) << name;
        // emf2svg draws at the reference device's size; the picture is compared at its natural one.
        const QImage reference = Reference(name);
        ASSERT_EQ(QProcess::execute(rasteriser, {"-b", "white", "-w", QString::number(reference.width()), "-h",
                                                 QString::number(reference.height()), "-o", png, svg}),
                  0)
            << name;
        QImage theirs(png);
        ASSERT_FALSE(theirs.isNull()) << name;
        theirs = theirs.convertToFormat(QImage::Format_RGB32);
        KeepForLooking(theirs, std::string(name) + "_emf2svg");
        const QImage ours = DrawnByPictureObject(FixtureBytes(std::string(name) + ".emf"), theirs.size());
        const double share = OtherClassShare(ours, theirs);
        std::printf("%-12s %.2f%% of the pixels in another colour class than emf2svg's\n", name, 100 * share);
        EXPECT_LE(share, allowed) << name;
    }
}

} // namespace
