// Metafiles of records GDI draws and simpler players skip, compared with LibreOffice Draw's
// rendering of them: each fixture in tests/data/metafiles/libreoffice was written by the writer
// here and converted to PNG by LibreOffice (that folder's make.sh), and what the picture object
// draws of it must fall in the same colour classes as LibreOffice's pixels but for a share each
// fixture states: a scatter of pixels, dashed wide pens, filled and painted regions.
#include "tests/platform/metafile_compare.h"
#include "tests/platform/metafile_writer.h"

#include "platform/metafile.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace metafile_fixtures;
using namespace metafile_compare;

const U_RECTL kNoBounds = Box(0, 0, -1, -1);

void Scatter(EmfWriter& e)
{
    // A plot of 3,000 points in two colours, along two curves.
    for (int i = 0; i < 3000; ++i) {
        const int x = 10 + i % 220;
        const int y = 20 + (i * i / 7 + i / 3) % 150;
        e.Add(U_EMRSETPIXELV_set(point32_set(x, y), Rgb(i % 3 ? clNavy : clRed)));
    }
}

void Dashes(EmfWriter& e)
{
    e.Add(U_EMRSETBKMODE_set(U_TRANSPARENT));
    const std::uint32_t styles[] = {U_PS_DASH, U_PS_DOT, U_PS_DASHDOT, U_PS_DASHDOTDOT};
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t pen = e.ExtPen(U_PS_GEOMETRIC | styles[i] | U_PS_ENDCAP_FLAT, 6, clBlue);
        e.Select(pen);
        e.Add(U_EMRMOVETOEX_set(point32_set(15, 20 + 25 * i)));
        e.Add(U_EMRLINETO_set(point32_set(225, 20 + 25 * i)));
        e.Select(U_BLACK_PEN);
        e.Delete(pen);
    }
}

void Regions(EmfWriter& e)
{
    const std::vector<U_RECTL> rects = {Box(20, 20, 120, 60), Box(20, 60, 60, 170), Box(140, 30, 220, 90)};
    PU_RGNDATA region = RegionData(rects);
    e.Add(U_EMRFILLRGN_set(kNoBounds, e.Brush(U_BS_SOLID, clAqua), region));
    std::free(region);
    PU_RGNDATA other = RegionData({Box(140, 110, 220, 170)});
    e.Select(e.Brush(U_BS_SOLID, clOlive));
    e.Add(U_EMRPAINTRGN_set(other));
    std::free(other);
}

struct Fixture {
    const char* name;
    std::function<void(EmfWriter&)> records;
    double allowed; // the share of pixels that may fall in another colour class than LibreOffice's
};

// The allowances hold what the two renderers do differently: LibreOffice smooths the edges of
// shapes, places them a half pixel apart from GDI's rules and outlines filled regions with the pen. It draws the other new records otherwise than GDI or not at all (user-style dashes
// solid, inside-frame pens centred, round rectangles' corners as radii, framed regions as
// hairlines, transparent and parallelogram blits and text in paths not at all, right-to-left text
// with advances misplaced): those are shown by the recording and pixel tests alone.
// Its dash unit comes out 7 pixels for the 6-pixel pens here, so that its dashes, in the same
// proportions, drift apart from these along each line.
const Fixture kFixtures[] = {
    {"scatter", Scatter, 0.005},
    {"dashes", Dashes, 0.08},
    {"regions", Regions, 0.04},
};

// The top-left corner of the box of an image's pixels that are not white.
QPoint InkCorner(const QImage& image)
{
    int left = image.width();
    int top = image.height();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
    return QPoint(left, top);
}

QString FixturePath(const std::string& file)
{
    return QString::fromStdString(std::string(TALWICK_TEST_DATA) + "/metafiles/libreoffice/" + file);
}

// With TALWICK_LIBREOFFICE_FIXTURES set to a folder, the fixtures are written there, for make.sh.
TEST(LibreOfficeMetafiles, FixturesAreWrittenWhenAsked)
{
    const QString folder = qEnvironmentVariable("TALWICK_LIBREOFFICE_FIXTURES");
    if (folder.isEmpty())
        GTEST_SKIP() << "TALWICK_LIBREOFFICE_FIXTURES is not set";
    for (const Fixture& fixture : kFixtures) {
        EmfWriter emf;
        fixture.records(emf);
        const std::vector<std::uint8_t> bytes = emf.Finish();
        QFile file(QDir(folder).filePath(QString(fixture.name) + ".emf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << fixture.name;
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }
}

TEST(LibreOfficeMetafiles, DrawnAsLibreOfficeDrawsThem)
{
    for (const Fixture& fixture : kFixtures) {
        QFile file(FixturePath(std::string(fixture.name) + ".emf"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << fixture.name;
        const QByteArray data = file.readAll();
        const std::vector<std::uint8_t> bytes(data.begin(), data.end());
        const QImage png(FixturePath(std::string(fixture.name) + ".png"));
        ASSERT_FALSE(png.isNull()) << fixture.name;
        // LibreOffice puts the picture on an A4 page, near its middle: it is found there by the
        // top-left corner of what is drawn.
        const QImage page = OnWhite(png);
        const Metafile metafile = Metafile::FromBytes(bytes);
        const QImage ours = DrawnByPictureObject(bytes, QSize(metafile.Width(), metafile.Height()));
        const QPoint offset = InkCorner(page) - InkCorner(ours);
        const QImage theirs = page.copy(QRect(offset, ours.size()));
        const double share = OtherClassShare(ours, theirs);
        if (!qEnvironmentVariableIsEmpty("TALWICK_METAFILE_KEEP")) {
            ours.save(QString("/tmp/%1_ours.png").arg(fixture.name));
            theirs.save(QString("/tmp/%1_libreoffice.png").arg(fixture.name));
        }
        std::printf("%-14s %.2f%% of the pixels in another colour class than LibreOffice's\n", fixture.name, 100 * share);
        EXPECT_LE(share, fixture.allowed) << fixture.name;
    }
}

} // namespace
