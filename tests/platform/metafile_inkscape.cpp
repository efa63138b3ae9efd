// Metafiles as a drawing program writes them: small drawings exported by Inkscape as enhanced and
// as Windows metafiles (tests/data/metafiles/inkscape, made by its make.sh), drawn through the
// picture object at their natural size and compared with Inkscape's own PNG of the same drawing.
// Paths with curves and holes, both fill modes, wide pens' joins and ends, and text as glyph
// outlines are all there. emf2svg's rendering of the enhanced metafiles is a second opinion where
// it is installed.
#include "tests/platform/metafile_compare.h"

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

using namespace metafile_compare;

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

// Inkscape's PNG on white, opaque.
QImage Reference(const std::string& name)
{
    QImage png(FixturePath(name + ".png"));
    EXPECT_FALSE(png.isNull()) << name;
    return OnWhite(png);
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
