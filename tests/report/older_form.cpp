// The older prepared-report form, each page one metafile: files built here with Windows metafiles
// written by libuemf open as pages holding one picture object, and those pages draw; damaged files
// raise StreamError.
#include "report/design_page.h"
#include "report/engine.h"
#include "report/object_stream.h"
#include "report/older_prepared_form.h"
#include "report/picture.h"
#include "report/printer.h"
#include "report/report.h"

extern "C" {
#include <uemf.h>
#include <uwmf.h>
}

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <optional>
#include <gtest/gtest.h>

namespace {

// Builds prepared-report files of the older form in memory and checks how they open, draw and
// fail. RedBlueWindowsMetafile makes the page content, OlderFile puts header lines, a page count
// and page headers around it, and the fixture's Read hands the bytes to ReadOlderPreparedForm. An
// opened page carries an object stream with one picture, which DrawPage loads into a design page
// and paints. A page header starts with the position where the page ends, and several of the
// damage cases turn on that field. The fixture's engine and report are shared by all reads within
// one test.
U_RECT16 Box16(int left, int top, int right, int bottom)
{
    return U_RECT16_set(point16_set(static_cast<std::int16_t>(left), static_cast<std::int16_t>(top)),
                        point16_set(static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)));
}

// A placeable Windows metafile written with libuemf: a bounding box of 210 × 297 units at 100 units an
// inch, its left half red and its right half blue.
std::vector<std::uint8_t> RedBlueWindowsMetafile()
{
    QTemporaryDir directory;
    const QString path = directory.filePath("page.wmf");
    WMFTRACK* track = nullptr;
    WMFHANDLES* handles = nullptr;
    wmf_start(path.toUtf8().constData(), 1 << 16, 1 << 16, &track);
    wmf_htable_create(128, 128, &handles);
    // The last argument lets wmf_append free the record, so the records made below need no release
    // of their own.
    const auto add = [&](char* record) { wmf_append(reinterpret_cast<U_METARECORD*>(record), track, 1); };
    U_PAIRF size{2.10f, 2.97f};
    // The header is not laid out like the other records and has its own append call. The size is
    // in inches: 2.10 × 100 units gives the 210 units of the box.
    wmf_header_append(reinterpret_cast<U_METARECORD*>(U_WMRHEADER_set(&size, 100)), track, 1);
    for (const auto& [colour, left, right] : {std::tuple{U_RGB(255, 0, 0), 0, 105}, std::tuple{U_RGB(0, 0, 255), 105, 210}}) {
        std::uint32_t brush = 0;
        add(wcreatebrushindirect_set(&brush, handles, U_WLOGBRUSH_set(U_BS_SOLID, colour, 0)));
        add(wselectobject_set(brush, handles));
        std::uint32_t pen = 0;
        // The pen has the brush's colour, so the rectangle's outline does not show as an edge of
        // another colour.
        add(wcreatepenindirect_set(&pen, handles, U_PEN_set(U_PS_SOLID, 1, colour)));
        add(wselectobject_set(pen, handles));
        add(U_WMRRECTANGLE_set(Box16(left, 0, right, 297)));
    }
    add(U_WMREOF_set());
    // This writes the file out, so it has to come before the track is freed and before the file is
    // read back.
    wmf_finish(track);
    wmf_free(&track);
    wmf_htable_free(&handles);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes are copied out before the function returns, because the temporary directory and
    // its file go away with the local object.
    const QByteArray data = file.readAll();
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

// One page as OlderFile writes it. The fields before the metafile go out in this order after the
// four-byte end position: 2 + 4 + 4 + 1 + 1 = 12 bytes, so a page header takes 16 in all.
struct OlderPage {
    std::int16_t paperSize = 9; // A4
    std::int32_t width = 2100;
    std::int32_t height = 2970;
    std::uint8_t orientation = 0;
    std::uint8_t marginMode = 0;
    std::vector<std::uint8_t> metafile;
    int padding = 0;                    // bytes between the metafile and the end position
    std::optional<std::int64_t> end;    // the end position written, when not the true one
};

// An older-form file: the header lines, the page count (the number of pages unless given) and pages.
std::vector<std::uint8_t> OlderFile(const std::string& headerLines, const std::vector<OlderPage>& pages,
                                    std::optional<std::int32_t> count = std::nullopt)
{
    MemoryStream file;
    file.Write(headerLines.data(), headerLines.size());
    file.WriteU8(0);
    file.WriteI32(count.value_or(static_cast<std::int32_t>(pages.size())));
    for (const OlderPage& page : pages) {
        // The end position comes first in the page but is known only after the data is written, so
        // its place is remembered and a zero holds it until then.
        const std::int64_t endField = file.Position();
        file.WriteI32(0);
        file.WriteI16(page.paperSize);
        file.WriteI32(page.width);
        file.WriteI32(page.height);
        file.WriteU8(page.orientation);
        file.WriteU8(page.marginMode);
        file.Write(page.metafile.data(), page.metafile.size());
        for (int i = 0; i < page.padding; ++i)
            file.WriteU8(0xEE);
        // Positions count from the start of the file, not of the page. A given value replaces the
        // true one to make a damaged file.
        const std::int64_t end = page.end.value_or(file.Position());
        file.Seek(endField);
        file.WriteI32(static_cast<std::int32_t>(end));
        // Back to the end after the end position is filled in, or the next page would overwrite
        // this one from its paper size on.
        file.Seek(file.Size());
    }
    return file.Data();
}

class OlderForm : public ::testing::Test {
protected:
    std::vector<std::unique_ptr<TfrPreparedPage>> Read(const std::vector<std::uint8_t>& bytes)
    {
        MemoryStream stream(bytes);
        return ReadOlderPreparedForm(engine_, stream, &report_);
    }

    // The page's objects drawn at zoom on a white image of the page's paper size.
    QImage DrawPage(const TfrPreparedPage& page, double zoom)
    {
        TfrPage built(page.PaperSize, page.PaperWidth, page.PaperHeight, page.PaperBin, page.Orientation);
        // The stream may have been read to its end by an earlier check, so it is rewound before
        // the objects are loaded.
        page.ObjectStream->Seek(0);
        ReadPageObjects(*page.ObjectStream, built);
        // One pixel is added because an object covers its right and bottom edge too: a width of
        // 100 paints 101 columns.
        QImage image(static_cast<int>(page.Geometry.PaperW * zoom) + 1, static_cast<int>(page.Geometry.PaperH * zoom) + 1,
                     QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        Engine().RenderMode = rmPrint;
        for (const std::unique_ptr<TfrView>& view : built.Objects) {
            view->ZoomX = zoom;
            view->ZoomY = zoom;
            view->Draw(canvas);
        }
        return image;
    }

    // Declared before the report, so the engine is built first and outlives it.
    TfrGlobals engine_;
    TfrReport report_;
};

TEST_F(OlderForm, PagesOpenAsOnePictureEachAndDraw)
{
    const std::vector<std::uint8_t> metafile = RedBlueWindowsMetafile();
    OlderPage first;
    first.metafile = metafile;
    first.padding = 5; // the next page starts at the end position, not where the metafile ended
    OlderPage second;
    // The fields set here differ from the defaults used by the first page, so values carried over
    // from that page would be noticed.
    second.paperSize = 256;
    second.width = 1000;
    second.height = 1500;
    second.orientation = 1;
    second.marginMode = 1;
    second.metafile = metafile;
    // A carriage return parts the header lines. The first line becomes the stored printer name,
    // and both lines end up in WrapBuffer.
    const std::vector<std::unique_ptr<TfrPreparedPage>> pages = Read(OlderFile("Office printer\rsecond line", {first, second}));

    EXPECT_EQ(report_.StoredPrinterName, "Office printer");
    EXPECT_EQ(*Engine().WrapBuffer, (StringList{"Office printer", "second line"}));
    ASSERT_EQ(pages.size(), 2u);
    const TfrPreparedPage& a4 = *pages[0];
    EXPECT_EQ(a4.PaperSize, 9);
    EXPECT_EQ(a4.PaperWidth, 2100);
    EXPECT_EQ(a4.PaperBin, -1);
    EXPECT_EQ(a4.MarginMode, 0);
    const TfrPreparedPage& custom = *pages[1];
    EXPECT_EQ(custom.PaperSize, 256);
    EXPECT_EQ(custom.PaperHeight, 1500);
    EXPECT_EQ(custom.Orientation, 1);
    EXPECT_EQ(custom.MarginMode, 1);

    for (const auto& page : pages) {
        // Version 25, one picture of the paper's size holding the metafile unchanged.
        TfrPage built(page->PaperSize, page->PaperWidth, page->PaperHeight, page->PaperBin, page->Orientation);
        ReadPageObjects(*page->ObjectStream, built);
        EXPECT_EQ(page->ObjectStream->Data().at(0), 25);
        ASSERT_EQ(built.Objects.size(), 1u);
        const auto* picture = dynamic_cast<const TfrPictureView*>(built.Objects[0].get());
        ASSERT_NE(picture, nullptr);
        EXPECT_GT(page->Geometry.PaperW, 0);
        EXPECT_EQ(picture->Width, page->Geometry.PaperW);
        EXPECT_EQ(picture->Height, page->Geometry.PaperH);
        // Equality also shows that the first page's five padding bytes did not get into its
        // picture.
        EXPECT_EQ(picture->Picture, (StoredPicture{GraphicKind::Metafile, metafile}));
    }

    // The A4 page is almost exactly the metafile's shape: red on the left, blue on the right, from
    // the page's top-left corner.
    const QImage image = DrawPage(a4, 0.25);
    const int w = image.width(), h = image.height();
    // The probes at a quarter and three quarters of the width lie in the middle of each half,
    // clear of the seam where scaling may blend the colours.
    EXPECT_EQ(image.pixel(w / 4, h / 2), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(3 * w / 4, h / 2), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(w - 8, h - 8), qRgb(0, 0, 255));
}

TEST_F(OlderForm, NoPages)
{
    // A count of zero or below gives no pages and no error, and the header lines are still taken.
    for (const std::int32_t count : {0, -3}) {
        EXPECT_TRUE(Read(OlderFile("P", {}, count)).empty()) << count;
        EXPECT_EQ(report_.StoredPrinterName, "P");
    }
}

TEST_F(OlderForm, DamagedFilesRaise)
{
    const std::vector<std::uint8_t> metafile = RedBlueWindowsMetafile();
    const auto page = [&](std::optional<std::int64_t> end = std::nullopt) {
        OlderPage p;
        p.metafile = metafile;
        p.end = end;
        return p;
    };
    const std::vector<std::uint8_t> good = OlderFile("P", {page()});
    const auto cut = [](std::vector<std::uint8_t> bytes, std::size_t size) {
        bytes.resize(size);
        return bytes;
    };
    std::vector<std::uint8_t> damagedMetafile = good;
    damagedMetafile[2 + 4 + 16] ^= 0xFF; // the placeable header's key
    // Two bytes of header lines, four of count and sixteen of page header put the start of the
    // metafile at offset 22. The end position one lower, 21, therefore falls inside the page
    // header.
    const std::int64_t headerEnd = 2 + 4 + 16;
    struct Case {
        const char* comment;
        std::vector<std::uint8_t> bytes;
    };
    // The cuts are chosen by this layout: 3 bytes keep one of the count's four, and 2 + 4 + 9
    // bytes keep nine of the page header's sixteen.
    const Case cases[] = {
        {"header lines without their end", {'P', 13, 'Q'}},
        {"no page count", cut(good, 3)},
        {"a count the file cannot hold", OlderFile("P", {page()}, 1000000)},
        {"a file cut inside a page header", cut(good, 2 + 4 + 9)},
        {"a file cut inside the metafile", cut(good, good.size() - 10)},
        {"a damaged metafile", damagedMetafile},
        {"an end position before the page's data", OlderFile("P", {page(headerEnd - 1)})},
        {"an end position of zero", OlderFile("P", {page(0)})},
        {"a negative end position", OlderFile("P", {page(-1)})},
        {"an end position beyond the file", OlderFile("P", {page(static_cast<std::int64_t>(good.size()) + 1)})},
        {"a second page that is missing", OlderFile("P", {page()}, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        EXPECT_THROW(Read(c.bytes), StreamError);
    }
    // Read last, to show that the errors come from the changes to these bytes and that a failed
    // read does not spoil the next one.
    EXPECT_EQ(Read(good).size(), 1u) << "the undamaged file reads";
}

} // namespace

TEST_F(OlderForm, TheFileReaderTakesTheOlderFormAndKeepsPagesOnDamage)
{
    OlderPage page;
    page.metafile = RedBlueWindowsMetafile();
    const std::vector<std::uint8_t> bytes = OlderFile("P", {page, page});
    MemoryStream file(bytes);
    report_.PreparedPages->LoadFromStream(&file);
    ASSERT_EQ(report_.PreparedPages->Count(), 2);
    EXPECT_EQ(report_.PreparedPages->Items(1).ObjectStream->Data().at(1), 1) << "a picture object";

    // Ten bytes fewer cut into the second page's metafile while the first page stays whole. The
    // count of 2 afterwards is that of the pages loaded earlier, not of the one page that could
    // still be read.
    MemoryStream cut(std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 10));
    EXPECT_THROW(report_.PreparedPages->LoadFromStream(&cut), StreamError);
    EXPECT_EQ(report_.PreparedPages->Count(), 2);
}
