// The prepared-report file: its byte form, the older page-header forms, and damaged files.
#include "report/prepared_pages.h"

#include "platform/printer_recording.h"
#include "report/engine.h"
#include "report/design_page.h"
#include "report/report.h"
#include "report/stream_primitives.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks how prepared pages are read from and written back to their byte form. MakeFile turns
// PageSpec values into a file by hand, a test passes the bytes to LoadFromStream, and Saved writes
// the loaded pages out again for comparison. Because the expected bytes come from MakeFile and not
// from SaveToStream, a mistake shared by reader and writer still shows. Loading can also change
// the selected printer, so some tests select the virtual printer first to make that visible. The
// damage tests demand that a failed load leaves the earlier pages, or the earlier printer, in
// place.
struct PageSpec {
    std::int16_t size = 9;
    std::int32_t width = 2100;
    std::int32_t height = 2970;
    std::uint8_t orientation = 0;
    std::int32_t bin = -1;
    std::uint8_t marginMode = 0;
    TRect margins;
    std::vector<std::uint8_t> objects{25};
};

// Writes a file by hand, in the form of the given version (0: no version byte).
std::vector<std::uint8_t> MakeFile(const std::string& printer, const std::vector<PageSpec>& pages,
                                   std::uint8_t version = 25, std::uint8_t infoMarker = 0)
{
    MemoryStream file;
    if (version != 0)
        file.WriteU8(version);
    file.WriteU8(0);
    WriteText(file, printer);
    file.WriteI32(static_cast<std::int32_t>(pages.size()));
    // Version 0 falls into the short form as well, so a file without a version byte gets neither
    // bin nor margins.
    const bool full = version > 23;
    for (const PageSpec& page : pages) {
        // The size includes the four bytes of the end offset itself: 4 + 2 + 4 + 4 + 1 + 4 + 1 +
        // 16 = 36, or 4 + 2 + 4 + 4 + 1 + 1 = 16 without bin and margins. A field added below must
        // be counted here too.
        const std::int32_t headerSize = full ? 36 : 16;
        // The end is counted from the start of the file, and Position is read before these four
        // bytes are written. For printer "P" and one object byte the first page starts at 10 and
        // ends at 10 + 36 + 1 = 47.
        file.WriteI32(static_cast<std::int32_t>(file.Position() + headerSize + page.objects.size()));
        file.WriteI16(page.size);
        file.WriteI32(page.width);
        file.WriteI32(page.height);
        file.WriteU8(page.orientation);
        if (full)
            file.WriteI32(page.bin);
        file.WriteU8(page.marginMode);
        if (full) {
            file.WriteI32(page.margins.Left);
            file.WriteI32(page.margins.Top);
            file.WriteI32(page.margins.Right);
            file.WriteI32(page.margins.Bottom);
        }
        file.Write(page.objects.data(), page.objects.size());
    }
    // One byte follows the last page, even when there are no pages; the reader hands it out as
    // report.InfoMarker.
    file.WriteU8(infoMarker);
    return file.Data();
}

std::unique_ptr<PrinterSystem> OnePrinterNamed(const std::string& name)
{
    RecordingPrinterSetup setup;
    setup.Name = name;
    setup.Papers = {{9, "A4", 2100, 2970}, {1, "Letter", 2159, 2794}};
    std::vector<std::unique_ptr<PrinterDevice>> devices;
    devices.push_back(std::make_unique<RecordingPrinterDevice>(setup));
    return std::make_unique<PrinterSystem>(std::move(devices));
}

std::vector<std::uint8_t> Saved(const TfrEMFPages& pages)
{
    MemoryStream out;
    pages.SaveToStream(&out);
    return out.Data();
}

class PreparedFile : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the engine exists before the
    // report and outlives it.
    TfrGlobals engine{OnePrinterNamed("P")};
    TfrReport report;
};

} // namespace

TEST_F(PreparedFile, SmallestFileIs48BytesAndReadsBackByteForByte)
{
    const auto bytes = MakeFile("P", {PageSpec{}});
    // Version 1, compression 1, printer text 4, page count 4, page header 36, object byte 1 and
    // info marker 1 make 48. The offsets patched in the damage test rest on the same sum.
    ASSERT_EQ(bytes.size(), 48u);
    MemoryStream in(bytes);
    report.PreparedPages->LoadFromStream(&in);
    ASSERT_EQ(report.PreparedPages->Count(), 1);
    const TfrPreparedPage& page = report.PreparedPages->Items(0);
    EXPECT_EQ(page.PaperSize, 9);
    EXPECT_EQ(page.PaperBin, -1);
    EXPECT_EQ(page.ObjectStream->Size(), 1);
    // The page takes the geometry of the printer that is current while the file is read.
    TfrPrinterGeometry expected;
    engine.ReportPrinter->GetGeometry(expected);
    EXPECT_EQ(page.Geometry, expected);
    // Two geometries left at zero would compare equal above, so this shows that the comparison had
    // something to compare.
    EXPECT_NE(expected.DevPaperW, 0) << "a real device's geometry";
    EXPECT_EQ(Saved(*report.PreparedPages), bytes);
}

TEST_F(PreparedFile, PaperSettingsAndStreamsSurviveARoundTrip)
{
    PageSpec landscape;
    landscape.orientation = 1;
    landscape.bin = 3;
    landscape.margins = {10, 20, 30, 40};
    landscape.marginMode = 1;
    // Loading doesn't build the objects, so any bytes will do here; they only have to come back
    // unchanged.
    landscape.objects = {25, 4, 1, 2, 3};
    PageSpec letter;
    letter.size = 1;
    letter.width = 2159;
    letter.height = 2794;
    const auto bytes = MakeFile("P", {landscape, letter}, 25, 7);
    MemoryStream in(bytes);
    report.PreparedPages->LoadFromStream(&in);
    ASSERT_EQ(report.PreparedPages->Count(), 2);
    const TfrPreparedPage& first = report.PreparedPages->Items(0);
    EXPECT_EQ(first.PaperBin, 3);
    EXPECT_EQ(first.Margins, (TRect{10, 20, 30, 40}));
    EXPECT_EQ(first.Orientation, 1);
    EXPECT_EQ(first.ObjectStream->Data(), landscape.objects);
    // The file holds 2100 x 2970 for this page too. Only the orientation of 1 makes the geometry
    // wider than it is high.
    EXPECT_GT(first.Geometry.PaperW, first.Geometry.PaperH);
    EXPECT_EQ(report.InfoMarker, 7);
    EXPECT_EQ(Saved(*report.PreparedPages), bytes);
}

TEST_F(PreparedFile, OlderHeaderFormsHaveNoBinAndNoMargins)
{
    PageSpec page;
    // These values differ from the defaults on purpose: MakeFile leaves them out of the short
    // form, so the page must come back with bin -1 and an empty rectangle.
    page.bin = 3;
    page.margins = {10, 20, 30, 40};
    // Files before version 24 have no version byte: they start with the compression byte.
    const auto bytes = MakeFile("P", {page}, 0);
    MemoryStream in(bytes);
    report.PreparedPages->LoadFromStream(&in);
    ASSERT_EQ(report.PreparedPages->Count(), 1);
    EXPECT_EQ(report.PreparedPages->Items(0).PaperBin, -1);
    EXPECT_EQ(report.PreparedPages->Items(0).Margins, TRect{});
    EXPECT_EQ(report.PreparedPages->Items(0).ObjectStream->Data(), page.objects);
}

TEST_F(PreparedFile, EmptyFileAndPrinterSelection)
{
    // Starting away from printer 0 makes the selection by the file's name visible.
    engine.ReportPrinter->SelectPrinter(engine.ReportPrinter->VirtualPrinterIndex);
    const auto bytes = MakeFile("p", {}, 25, 9);
    MemoryStream in(bytes);
    report.PreparedPages->LoadFromStream(&in);
    EXPECT_EQ(report.PreparedPages->Count(), 0);
    EXPECT_EQ(report.InfoMarker, 9);
    EXPECT_EQ(engine.ReportPrinter->PrinterIndex, 0) << "names compare without regard to case";
    EXPECT_EQ(report.StoredPrinterName, "p");

    // Printer 0 is still selected from the first load, and the unknown name must leave it so,
    // while StoredPrinterName takes the new name all the same.
    MemoryStream unknown(MakeFile("Elsewhere", {}));
    report.PreparedPages->LoadFromStream(&unknown);
    EXPECT_EQ(engine.ReportPrinter->PrinterIndex, 0) << "an unknown printer changes nothing";
    EXPECT_EQ(report.StoredPrinterName, "Elsewhere");

    report.KeepDefaultPrinter = true;
    // The name "P" would match printer 0, so staying on the virtual printer shows that
    // KeepDefaultPrinter prevents the selection.
    engine.ReportPrinter->SelectPrinter(engine.ReportPrinter->VirtualPrinterIndex);
    MemoryStream kept(MakeFile("P", {}));
    report.PreparedPages->LoadFromStream(&kept);
    EXPECT_EQ(engine.ReportPrinter->PrinterIndex, engine.ReportPrinter->VirtualPrinterIndex);
}

TEST_F(PreparedFile, DamagedFilesRaiseAndKeepThePreviousPages)
{
    // Two pages give 10 + 37 + 37 + 1 = 85 bytes, with the first page ending at 47. The count of 2
    // is what each failed load below must leave behind.
    const auto good = MakeFile("P", {PageSpec{}, PageSpec{}});
    MemoryStream in(good);
    report.PreparedPages->LoadFromStream(&in);
    ASSERT_EQ(report.PreparedPages->Count(), 2);

    // Overwrites four bytes in a fresh copy, lowest byte first, so each case has a single fault:
    // -5 becomes FB FF FF FF.
    auto patched = [&](std::size_t offset, std::int32_t value) {
        auto bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
        return bytes;
    };
    // Version, compression and the four bytes of the text "P" come before the count. The first
    // page's end offset follows it at 6 + 4 = 10, and its objects start at 46, so an end of 20
    // lies inside the header.
    const std::size_t countOffset = 6;
    const std::size_t firstEndOffset = 10;
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } damaged[] = {
        {"end before the page's data", patched(firstEndOffset, 20)},
        {"end past the file", patched(firstEndOffset, 100000)},
        {"negative end", patched(firstEndOffset, -5)},
        {"page count the file cannot hold", patched(countOffset, 0x7FFFFFFF)},
        {"compressed pages", [&] { auto b = good; b[1] = 1; return b; }()},
        {"compressed pages (255)", [&] { auto b = good; b[1] = 255; return b; }()},
    };
    for (const auto& c : damaged) {
        MemoryStream stream(c.bytes);
        EXPECT_THROW(report.PreparedPages->LoadFromStream(&stream), StreamError) << c.what;
        EXPECT_EQ(report.PreparedPages->Count(), 2) << c.what;
    }
    // Cuts run from the empty file to 84 of 85 bytes. The longest one lacks only the info marker,
    // so a file with all its pages but no marker must fail as well.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        MemoryStream stream(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)));
        EXPECT_THROW(report.PreparedPages->LoadFromStream(&stream), StreamError) << "cut at " << cut;
        ASSERT_EQ(report.PreparedPages->Count(), 2);
    }
}

TEST_F(PreparedFile, FailedReadPutsThePrinterBack)
{
    engine.ReportPrinter->SelectPrinter(engine.ReportPrinter->VirtualPrinterIndex);
    auto bytes = MakeFile("P", {PageSpec{}});
    // Without its last byte the file fails only after the printer name and the whole page, when
    // "P" may already be selected for the page's geometry. The selection made before the load has
    // to return.
    bytes.pop_back();
    MemoryStream stream(bytes);
    EXPECT_THROW(report.PreparedPages->LoadFromStream(&stream), StreamError);
    EXPECT_EQ(engine.ReportPrinter->PrinterIndex, engine.ReportPrinter->VirtualPrinterIndex);
}

TEST_F(PreparedFile, ReplacingOrClearingThePagesLetsGoOfTheirObjects)
{
    MemoryStream first(MakeFile("P", {PageSpec{}, PageSpec{}}));
    report.PreparedPages->LoadFromStream(&first);
    report.PreparedPages->LoadPageObjects(1);
    // ActivePage is a plain pointer to a page that BuiltPage owns. It would dangle if the prepared
    // pages were replaced without resetting it, which the checks for null below cover.
    ASSERT_EQ(engine.ActivePage, report.PreparedPages->Items(1).BuiltPage.get());

    MemoryStream second(MakeFile("P", {PageSpec{}}));
    report.PreparedPages->LoadFromStream(&second);
    EXPECT_EQ(report.PreparedPages->Count(), 1);
    EXPECT_EQ(engine.ActivePage, nullptr) << "the objects went with the pages they were built on";

    // Objects are built again first, so that Clear has an active page to let go of.
    report.PreparedPages->LoadPageObjects(0);
    report.PreparedPages->Clear();
    EXPECT_EQ(report.PreparedPages->Count(), 0);
    EXPECT_EQ(engine.ActivePage, nullptr);
}

TEST_F(PreparedFile, FinishedPagesHoldExactlyTheirBytesAndTheFileIsTheirSavedForm)
{
    TfrPage design(9, 2100, 2970, -1, 0);
    for (int p = 0; p < 3; ++p) {
        report.PreparedPages->Add(design);
        MemoryStream& objects = *report.PreparedPages->Items(p).ObjectStream;
        for (int i = 0; i < 1000 + p; ++i)
            objects.WriteU32(static_cast<std::uint32_t>(i));
    }
    for (int p = 0; p < 2; ++p) {
        const std::vector<std::uint8_t>& bytes = report.PreparedPages->Items(p).ObjectStream->Data();
        EXPECT_EQ(bytes.size(), 1u + 4 * (1000 + p));
        EXPECT_EQ(bytes.capacity(), bytes.size()) << "page " << p << " was finished";
    }
    QTemporaryDir folder;
    const std::string path = folder.filePath("pages.frp").toStdString();
    report.WritePreparedFile(path);
    const std::vector<std::uint8_t> written = ReadWholeFile(path);
    EXPECT_EQ(written, Saved(*report.PreparedPages));
    MemoryStream in(written);
    TfrReport reread;
    reread.PreparedPages->LoadFromStream(&in);
    ASSERT_EQ(reread.PreparedPages->Count(), 3);
    EXPECT_EQ(reread.PreparedPages->Items(2).ObjectStream->Data(), report.PreparedPages->Items(2).ObjectStream->Data());
}
