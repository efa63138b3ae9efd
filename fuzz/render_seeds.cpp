// render_seeds OUTDIR FILE...: writes the seed inputs of fuzz_render into OUTDIR, each a file behind
// a few sets of drawing choices (fuzz/render_road.h says how the choices are laid out). Every
// prepared-report file given (.frp) is taken as it is; every Windows metafile (.wmf) becomes the page
// of a file in the older form; every picture file (.bmp, .jpg, .ico) a picture object. Files made here
// through the program's own object model add what the samples lack: automatic widths, band
// alignment, rotated, justified, placed and ruled text, every frame style, pages stretched to the
// printable area, custom and landscape papers, and a damaged page after a sound one.
#include "barcode/barcode_registration.h"
#include "barcode/barcode_view.h"
#include "report/band_view.h"
#include "report/engine.h"
#include "report/picture.h"
#include "report/report.h"
#include "report/stream_primitives.h"
#include "report/subreport.h"
#include "start/start.h"
#include "tests/report/page_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <functional>
#include <iostream>

using namespace page_fixture;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Zoom word, view byte, point byte: the page at 100 % from its corner, at 25 % from a quarter of the
// way in, and at 400 % near its bottom right.
constexpr std::array<std::array<std::uint8_t, 4>, 3> kChoices{{
    {0x14, 0x3B, 0x00, 0x88},
    {0xD9, 0x09, 0x44, 0x2C},
    {0xFF, 0xFF, 0xDB, 0xE3},
}};

TfrMemoView& AddText(TfrPage& page, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                     const std::string& text, std::int32_t alignment = frtaLeft,
                     std::uint16_t flags = memo_flag::kWordWrap)
{
    TfrMemoView& memo = AddMemo(page, x, y, w, h, {text});
    memo.Font.Charset = 204;
    memo.Alignment = alignment;
    memo.Flags = flags;
    return memo;
}

// Text placed and shaped every way a page can hold it.
void TextObjects(TfrPage& page)
{
    AddText(page, 40, 20, 100, 20, "Auto width", frtaLeft, memo_flag::kAutoWidth);
    AddText(page, 500, 20, 100, 20, "Auto right", frtaRight, memo_flag::kAutoWidth);
    AddText(page, 40, 50, 20, 100, "Auto up", frtaVertical, memo_flag::kAutoWidth);
    AddText(page, 80, 50, 300, 90, "Justified words that wrap over several lines of the box, with rules",
            3 | frtaMiddle, memo_flag::kWordWrap | memo_flag::kUnderlines);
    AddText(page, 400, 50, 40, 200, "Rotated and placed at the bottom", frtaVertical | frtaDown | frtaCenter);
    AddText(page, 460, 50, 200, 60, "\xCF\xE5\xF0\xE2\xE0\xFF\x01", frtaCenter | frtaDown)
        .Memo.push_back("\xE2\xF2\xEE\xF0\xE0\x01");
    TfrMemoView& rtl = AddText(page, 460, 120, 200, 30, "Right to left", frtaRight, memo_flag::kRTLReading);
    rtl.CharSpacing = 3;
    rtl.LineSpacing = -4;
    const std::uint8_t aligns[] = {baLeft, baRight, baCenter, baWidth, baRest, baLeft, baRight};
    std::int32_t x = 60;
    for (std::uint8_t align : aligns) {
        TfrMemoView& memo = AddText(page, x, 300, 80, 20, "Band " + std::to_string(align));
        memo.BandAlign = align;
        memo.FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
        x += 90;
    }
}

// Frames of every style and width, fills and the other kinds of object.
void FramedObjects(TfrPage& page)
{
    for (std::uint16_t style = frame_style::kSolid; style <= frame_style::kDouble; ++style) {
        TfrMemoView& memo = AddText(page, 40 + style * 110, 360, 100, 40, "Frame");
        memo.FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
        memo.FrameStyle = style;
        memo.FrameWidth = 0.5f + style * 1.5f;
        memo.FillColor = 0x00E0F0 + style;
        memo.FrameColor = 0x800000 >> style;
    }
    Add<TfrLineView>(page, 40, 420, 600, 0).FrameWidth = 3;
    Add<TfrLineView>(page, 660, 20, 0, 400).FrameStyle = frame_style::kDashDot;
    Add<TfrSubReportView>(page, 40, 440, 200, 40).PageIndex = 1;
    Add<TfrBandView>(page, 0, 500, 700, 40).BandAlign = baWidth;
    TfrBarCodeView& barcode = Add<TfrBarCodeView>(page, 260, 440, 200, 60);
    barcode.Memo = {"4601234567893"};
    barcode.Params.BarType = bcCodeEAN13;
}

// A prepared-report file of the pages; a change to the report's pages is made before it is written.
Bytes File(const std::vector<TfrPage*>& pages, const std::function<void(TfrEMFPages&)>& change = {})
{
    TfrReport report;
    for (TfrPage* page : pages)
        AddPreparedPage(*report.PreparedPages, *page);
    if (change)
        change(*report.PreparedPages);
    return FileBytes(*report.PreparedPages);
}

Bytes Objects()
{
    auto page = NewPage();
    TextObjects(*page);
    FramedObjects(*page);
    return File({page.get()});
}

// Stretched to the printable area with margins, on a landscape, a custom and a small paper.
Bytes Papers()
{
    std::vector<std::unique_ptr<TfrPage>> pages;
    pages.push_back(NewPage(kA4, 2100, 2970, 1));
    pages.push_back(NewPage(256, 1000, 1500));
    pages.push_back(NewPage(11, 1480, 2100));
    for (const std::unique_ptr<TfrPage>& page : pages) {
        page->MarginMode = 0;
        page->Margins = {10, 20, 30, 40};
        TextObjects(*page);
    }
    return File({pages[0].get(), pages[1].get(), pages[2].get()});
}

// A picture object of each graphic given, in every placement.
Bytes Pictures(const std::vector<StoredPicture>& graphics)
{
    auto page = NewPage();
    std::int32_t y = 20;
    for (const StoredPicture& graphic : graphics) {
        std::int32_t x = 20;
        for (std::uint16_t flags : {0, 1, 2, 5, 7}) {
            TfrPictureView& picture = Add<TfrPictureView>(*page, x, y, 120, 80);
            picture.Picture = graphic;
            picture.Flags = flags;
            picture.FrameTyp = frftLeft | frftBottom;
            x += 130;
        }
        y += 90;
    }
    return File({page.get()});
}

// A sound page, then one whose stream names an unknown class after its first object.
Bytes DamagedSecondPage()
{
    auto page = NewPage();
    AddText(*page, 40, 40, 300, 40, "Sound");
    return File({page.get(), page.get()}, [](TfrEMFPages& pages) {
        MemoryStream& stream = *pages.Items(1).ObjectStream;
        stream.Seek(stream.Size());
        stream.WriteU8(tcNamedClass);
        WriteText(stream, "TfrNoSuchView");
    });
}

// The older form: one page holding the metafile.
Bytes OlderForm(const Bytes& metafile)
{
    MemoryStream file;
    const std::string printer = "Recorder";
    file.Write(printer.data(), printer.size());
    file.WriteU8(0);
    file.WriteI32(1);
    file.WriteI32(0);
    file.WriteI16(9);
    file.WriteI32(2100);
    file.WriteI32(2970);
    file.WriteU8(0);
    file.WriteU8(1);
    file.Write(metafile.data(), metafile.size());
    const std::int64_t end = file.Position();
    file.Seek(4 + printer.size() + 1);
    file.WriteI32(static_cast<std::int32_t>(end));
    return file.Data();
}

Bytes Read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot read " + path.toStdString());
    const QByteArray data = file.readAll();
    return Bytes(data.begin(), data.end());
}

void WriteSeeds(const QDir& out, const QString& name, const Bytes& file)
{
    for (std::size_t i = 0; i < kChoices.size(); ++i) {
        QFile seed(out.filePath(QStringLiteral("%1-%2").arg(name).arg(i + 1)));
        if (!seed.open(QIODevice::WriteOnly))
            throw std::runtime_error("Cannot write " + seed.fileName().toStdString());
        seed.write(reinterpret_cast<const char*>(kChoices[i].data()), kChoices[i].size());
        seed.write(reinterpret_cast<const char*>(file.data()), static_cast<qint64>(file.size()));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: render_seeds OUTDIR FILE...\n";
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareProcessEnvironment();
    QApplication application(argc, argv);
    try {
        StartedEngine engine({.BuildingEngine = false});
        const QDir out(QString::fromLocal8Bit(argv[1]));
        if (!out.mkpath(QStringLiteral(".")))
            throw std::runtime_error(std::string("Cannot create ") + argv[1]);
        std::vector<StoredPicture> graphics;
        for (int i = 2; i < argc; ++i) {
            const QFileInfo info(QString::fromLocal8Bit(argv[i]));
            const QString suffix = info.suffix().toLower();
            const Bytes bytes = Read(info.filePath());
            if (suffix == QLatin1String("frp"))
                WriteSeeds(out, info.completeBaseName(), bytes);
            else if (suffix == QLatin1String("wmf"))
                WriteSeeds(out, QStringLiteral("older_") + info.completeBaseName(), OlderForm(bytes));
            else if (suffix == QLatin1String("bmp") || suffix == QLatin1String("dib"))
                graphics.push_back({GraphicKind::Bitmap, bytes});
            else if (suffix == QLatin1String("jpg"))
                graphics.push_back({GraphicKind::Jpeg, bytes});
            else if (suffix == QLatin1String("ico"))
                graphics.push_back({GraphicKind::Icon, bytes});
            else if (suffix == QLatin1String("emf"))
                graphics.push_back({GraphicKind::Metafile, bytes});
        }
        WriteSeeds(out, QStringLiteral("objects"), Objects());
        WriteSeeds(out, QStringLiteral("papers"), Papers());
        WriteSeeds(out, QStringLiteral("damaged_second_page"), DamagedSecondPage());
        if (!graphics.empty())
            WriteSeeds(out, QStringLiteral("pictures"), Pictures(graphics));
    } catch (const std::exception& error) {
        std::cerr << "render_seeds: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
