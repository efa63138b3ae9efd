// The report template stream: a written template read back field for field and byte for byte, the
// older versions (no version byte, zero-terminated texts, no names or bins), objects that fail or
// whose records end early, class names nobody registered, the password and its prompt, damaged
// templates that leave the previous one as it was, the report information's limits and the template
// kept in the form resource.
#include "objects_bytes.h"

#include "barcode/barcode_view.h"
#include "building/data/dictionary.h"
#include "report/band_view.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/line.h"
#include "report/memo.h"
#include "report/picture.h"
#include "report/registry.h"
#include "report/report.h"
#include "report/subreport.h"
#include "report/template_stream.h"
#include "report/viewer_services.h"
#include "start/start.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>

namespace {

// Saves a padding after the common part and does not read it back, so loading stops short of the stored end.
class PaddedView : public TfrView {
public:
    std::string ClassName() const override { return "TfrPaddedTestView"; }
    void SaveToStream(Stream& stream) override
    {
        // Loading is not overridden, so the inherited reader stops in front of the extra bytes.
        // Only the end position stored with the object lets the loader find the next item.
        TfrView::SaveToStream(stream);
        stream.WriteBytes("padding");
    }
};

// Its record always fails to load after the common part.
class FailingView : public TfrView {
public:
    std::string ClassName() const override { return "TfrFailingTestView"; }
    void LoadFromStream(Stream& stream) override
    {
        // Throws after part of the record has been consumed, leaving the stream in mid-record, so
        // the loader has to recover by moving to the stored end position.
        TfrView::LoadFromStream(stream);
        throw StreamError("this record never loads");
    }
};

const TfrObjectClass kPaddedClass{"TfrPaddedTestView", [](TfrGlobals*) { return std::unique_ptr<TfrView>(new PaddedView); }};
const TfrObjectClass kFailingClass{"TfrFailingTestView", [](TfrGlobals*) { return std::unique_ptr<TfrView>(new FailingView); }};

// Answers the password prompt as the test says and counts the prompts.
class PasswordViewer : public TfrViewerServices {
public:
    void ShowPreviewWindow(TfrReport&, const std::string&) override {}
    bool AskPrintChoice(TfrReport&, int, int, TfrPrintChoice&) override { return false; }
    void PrintPrepared(TfrReport&, const TfrPrintChoice&) override {}
    // Runs the job at once on the calling thread, so its work is finished when this returns.
    void RunInProgressWindow(TfrReport&, const std::string&, const std::string&,
                             const std::function<void()>& job) override
    {
        job();
    }
    bool AskTemplatePassword(std::string& typed) override
    {
        // Counted before the answer is looked at, so a cancelled prompt counts too; on Cancel the
        // typed text is left unchanged.
        ++prompts;
        if (!answer)
            return false;
        typed = *answer;
        return true;
    }

    std::optional<std::string> answer; // none: Cancel
    int prompts = 0;
};

// With TALWICK_TEMPLATE_CORPUS naming a folder, the templates made here are kept there as the fuzz
// target's seeds (fuzz/corpus/template).
void KeepAsSeed(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    // An unset variable gives an empty array, so an ordinary test run writes no files.
    const QByteArray folder = qgetenv("TALWICK_TEMPLATE_CORPUS");
    if (folder.isEmpty())
        return;
    const std::string path = QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct ErrorBox {
    std::string text;
    std::string caption;
};

// The text object's design record in the forms of versions 21 to 23.
RecordBytes OlderMemoRecord(int version, const std::string& name, const StringList& lines)
{
    RecordBytes record;
    // Only version 23 stores an object name; for the versions before it the loader has to make one
    // up, such as Memo1.
    if (version == 23)
        record.Text(name);
    record.I32(10).I32(20).I32(100).I32(18);           // position and size
    record.U16(3).U16(0).I32(1).I32(0).U16(0).I32(-1); // flags, frame, fill
    // The versioned helpers pick the counted form for 23 and the zero-terminated one below it, as
    // the readers do.
    record.I32(0).VersionedText(version, "").VersionedLines(version, lines);
    if (version == 23)
        record.Lines({}).U16(0xFFFF); // script, visible
    record.VersionedText(version, "Arial").I32(10).U16(0).I32(0).I32(0).U16(204);
    return record.U16(0).I32(0).I32(0).VersionedText(version, ""); // highlight
}

// A page record of an older version: without the marker it holds no page script.
RecordBytes OlderPageRecord(int version, bool withScript)
{
    RecordBytes page;
    page.U8(template_item::kPage);
    // The -1 stands where the paper size would otherwise come first, which is how a reader tells
    // the two layouts apart.
    if (withScript)
        page.I32(-1);
    page.I32(9).I32(2100).I32(2970).I32(10).I32(20).I32(30).I32(40).U8(0);
    // Versions before 23 have six more bytes here. They are filled with 7 instead of 0, so a
    // reader that did not step over them would take 0x0707 for the print-to-previous-page value,
    // and the test would notice.
    if (version < 23)
        page.Raw(std::string(6, '\x07'));
    page.U16(1).U16(0).I32(2).I32(5); // print to previous page, margin mode, columns, gap
    // The script is in the counted form for every version, unlike the texts of the objects, which
    // follow the version.
    if (withScript)
        page.Lines({"x := 1;"});
    return page;
}

// Two pages and a text object on the second; version 20 stands for a template without a version
// byte, whose first field is the keep-default-printer flag of 20.
std::vector<std::uint8_t> OlderTemplate(int version)
{
    // Without a version byte the records have the layout of 21, which is also the version the
    // loader then reports.
    const int form = std::max(version, 21);
    RecordBytes bytes;
    // For 20 the first word is stored as the bytes 20, 0. The loader sees 20 where a version would
    // be, goes back and reads the whole word as the flag; being non-zero, it means true.
    if (version >= 21)
        bytes.U8(version).U16(1);
    else
        bytes.U16(20);
    bytes.U16(1).VersionedText(form, "");
    bytes.Append(OlderPageRecord(form, true)).Append(OlderPageRecord(form, false));
    // The byte after the type is the index of the page that gets the object, so 1 puts it on the
    // second page.
    bytes.U8(tcMemoView).U8(1).Append(OlderMemoRecord(form, "Stored1", {"older", "text"}));
    return bytes.U8(template_item::kEndOfPages).Bytes();
}

class TemplateStream : public ::testing::Test {
protected:
    TemplateStream()
    {
        engine.ErrorBoxHandler = [this](const std::string& text, const std::string& caption) {
            boxes.push_back({text, caption});
        };
        RegisterAddInObject(&kPaddedClass, std::nullopt, "");
        RegisterAddInObject(&kFailingClass, std::nullopt, "");
    }

    // The engine owns the viewer; the returned reference is valid only until ViewerServices is
    // reset or replaced.
    PasswordViewer& InstallViewer()
    {
        auto viewer = std::make_unique<PasswordViewer>();
        PasswordViewer& installed = *viewer;
        engine.ViewerServices = std::move(viewer);
        return installed;
    }

    static std::vector<std::uint8_t> Written(TfrReport& report)
    {
        MemoryStream stream;
        report.SaveToStream(stream);
        return stream.Data();
    }

    // False covers several outcomes: a damaged template, an empty stream and, for streams outside
    // memory, a refused password. Tests tell them apart by the collected boxes and by what is left
    // in the report.
    static bool Read(TfrReport& report, const std::vector<std::uint8_t>& bytes)
    {
        MemoryStream stream(bytes);
        return report.LoadFromStream(stream);
    }

    // Read from a file, as a template that is not in memory.
    bool ReadFromFile(TfrReport& report, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = QDir(dir_.path()).filePath(QStringLiteral("report.frf")).toStdString();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is opened for reading below.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        FileStream file(path, FileStream::Mode::Read);
        return report.LoadFromStream(file);
    }

    // A template of one page named "Previous", a variable and a name, to see that it stays.
    std::vector<std::uint8_t> PreviousTemplate()
    {
        // Returns bytes instead of the report, so that a test can load the same starting state
        // again whenever a successful read has replaced it.
        TfrReport report;
        report.DesignPages->Add().Name = "Previous";
        report.DataDictionary->Variables.SetValueByName("Kept", Variant("1"));
        report.ReportName = "Old";
        return Written(report);
    }

    static void ExpectPrevious(const TfrReport& report)
    {
        // A failed ASSERT leaves only this helper, not the calling test; it is here to keep
        // Page(0) from being reached when the page count is wrong.
        ASSERT_EQ(report.DesignPages->Count(), 1u);
        EXPECT_EQ(report.DesignPages->Page(0).Name, "Previous");
        EXPECT_EQ(report.DataDictionary->Variables.Count(), 1);
        EXPECT_EQ(report.ReportName, "Old");
    }

    StartedEngine engine{{.Printers = nullptr, .BuildingEngine = false}};
    std::vector<ErrorBox> boxes;

private:
    // Removed together with the fixture. Each ReadFromFile overwrites the same file in it.
    QTemporaryDir dir_;
};

// A report with a page of every report-page field, a dialog page and objects of every kind.
void FillReport(TfrReport& report)
{
    TfrPage& page = report.DesignPages->Add(std::make_unique<TfrPage>(11, 1480, 2100, -1, 1));
    page.Name = "Invoice";
    page.Margins = {36, 18, 20, 40};
    page.PrintToPrevPage = 1;
    page.MarginMode = 0;
    page.Columns = 2;
    page.ColumnGap = 7;
    // Set to a non-zero value although the stream does not hold it, so that the 0 found after
    // reading proves it was left out.
    page.ColumnWidth = 55;
    page.PageScript = {"begin", "  Total := 0;", "end"};
    TfrPage& dialog = report.DesignPages->Add();
    dialog.PageKind = ptDialog;
    dialog.Name = "Ask";
    dialog.BorderStyle = 2;
    // Bytes above 127 check that the caption passes through the stream without any conversion.
    dialog.Caption = "\xC2\xEE\xEF\xF0\xEE\xF1"; // code page 1251
    dialog.Color = 0x00FF8040;
    dialog.Left = 1;
    dialog.Top = 2;
    dialog.Width = 333;
    dialog.Height = 222;
    dialog.Position = 0;

    auto memo = std::make_unique<TfrMemoView>();
    memo->Name = "Memo1";
    memo->SetBounds(10, 20, 300, 40);
    memo->Memo = {"[Total]", "line two"};
    memo->PrintScript = {"x := 2;"};
    page.Objects.push_back(std::move(memo));
    auto band = std::make_unique<TfrBandView>();
    band->Name = "MasterData1";
    band->FrameTyp = 5;
    band->FormatText = "Query1";
    page.Objects.push_back(std::move(band));
    auto picture = std::make_unique<TfrPictureView>();
    picture->Name = "Picture1";
    picture->Picture = {GraphicKind::Jpeg, {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}};
    page.Objects.push_back(std::move(picture));
    auto line = std::make_unique<TfrLineView>();
    line->Name = "Line1";
    page.Objects.push_back(std::move(line));
    auto subreport = std::make_unique<TfrSubReportView>();
    subreport->Name = "SubReport1";
    // Refers to the dialog page added above, by its place in DesignPages.
    subreport->PageIndex = 1;
    page.Objects.push_back(std::move(subreport));
    auto barcode = std::make_unique<TfrBarCodeView>();
    barcode->Name = "BarCode1";
    barcode->Memo = {"12345670"};
    dialog.Objects.push_back(std::move(barcode));
    // The only object of this class in the report. The damage test finds its record by searching
    // for the class name and relies on there being just one.
    auto padded = std::make_unique<PaddedView>();
    padded->Name = "Padded1";
    dialog.Objects.push_back(std::move(padded));

    report.DataDictionary->Variables.SetValueByName(" Totals", Variant(""));
    report.DataDictionary->Variables.SetValueByName("Total", Variant("Query1.\"Amount\""));
    report.KeepDefaultPrinter = true;
    report.DoublePassReport = true;
    report.ReportComment = "comment";
    report.ReportName = "name";
    report.ReportAuthor = "author";
    report.VersionMajor = "1";
    report.VersionMinor = "2";
    report.VersionRelease = "3";
    report.VersionBuild = "4";
    report.ReportPassword = "pw";
    // A half is exact in binary, so the value read back can be compared with plain equality.
    report.ReportCreated = 36000.5;
}

} // namespace

// Compares field by field first, to name the field that was lost, and then compares the bytes of a
// second save, which also covers object fields that are not listed here.
TEST_F(TemplateStream, EveryPageFieldAndTheWholeTemplateComeBack)
{
    TfrReport written;
    FillReport(written);
    const std::vector<std::uint8_t> bytes = Written(written);
    KeepAsSeed("every_kind.frf", bytes);
    ASSERT_GT(bytes.size(), 1u);
    EXPECT_EQ(bytes.front(), 25);
    // Saving itself sets the marker in the report that is written; FillReport does not touch it.
    EXPECT_EQ(written.InfoMarker, 88);

    TfrReport read;
    ASSERT_TRUE(Read(read, bytes));
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(read.DesignPages->Count(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const TfrPage& a = written.DesignPages->Page(i);
        const TfrPage& b = read.DesignPages->Page(i);
        EXPECT_EQ(b.PaperSize, a.PaperSize);
        EXPECT_EQ(b.PaperWidth, a.PaperWidth);
        EXPECT_EQ(b.PaperHeight, a.PaperHeight);
        EXPECT_EQ(b.Margins, a.Margins);
        EXPECT_EQ(b.Orientation, a.Orientation);
        EXPECT_EQ(b.PaperBin, a.PaperBin);
        EXPECT_EQ(b.PrintToPrevPage, a.PrintToPrevPage);
        EXPECT_EQ(b.MarginMode, a.MarginMode);
        EXPECT_EQ(b.Geometry, a.Geometry);
        EXPECT_EQ(b.Columns, a.Columns);
        EXPECT_EQ(b.ColumnWidth, 0) << "not stored";
        EXPECT_EQ(b.ColumnGap, a.ColumnGap);
        EXPECT_EQ(b.PageKind, a.PageKind);
        EXPECT_EQ(b.Name, a.Name);
        EXPECT_EQ(b.BorderStyle, a.BorderStyle);
        EXPECT_EQ(b.Caption, a.Caption);
        EXPECT_EQ(b.Color, a.Color);
        EXPECT_EQ(std::vector<int>({b.Left, b.Top, b.Width, b.Height}),
                  std::vector<int>({a.Left, a.Top, a.Width, a.Height}));
        EXPECT_EQ(b.Position, a.Position);
        EXPECT_EQ(b.PageScript, a.PageScript);
        EXPECT_EQ(b.Objects.size(), a.Objects.size());
    }
    EXPECT_EQ(read.DesignPages->Page(0).Orientation, 1) << "landscape A5 as the printer accepted it";
    EXPECT_EQ(read.DesignPages->Page(1).Objects[0]->ClassName(), "TfrBarCodeView");
    EXPECT_EQ(read.DataDictionary->Variables.GetValueByName("Total").ToString(), "Query1.\"Amount\"");
    EXPECT_TRUE(read.KeepDefaultPrinter);
    EXPECT_TRUE(read.DoublePassReport);
    EXPECT_EQ(read.ReportAuthor, "author");
    EXPECT_EQ(read.VersionBuild, "4");
    EXPECT_EQ(read.ReportPassword, "pw");
    EXPECT_EQ(read.ReportCreated, 36000.5);
    // Has to come before the second save below, which may give the report a new date.
    EXPECT_EQ(read.ReportLastChange, written.ReportLastChange);

    // Written again, only the date of the last change may differ: every object and field is back.
    std::vector<std::uint8_t> again = Written(read);
    // The sizes must agree first, because std::equal gets no end for the second range and would
    // read past a shorter one. The 8 bytes left out are the date of the last change, a double at
    // the very end.
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end() - 8, again.begin()));
}

// Runs one template through three layouts and expects the same report each time, apart from the
// reported version and the memo's name. What the old records lack has to be filled in: page names
// by position, the default paper bin and, below 23, the object names.
TEST_F(TemplateStream, OlderVersions)
{
    const struct {
        int version;
        std::uint8_t loadedAs;
        const char* memoName;
    } cases[] = {
        {20, 21, "Memo1"},   // no version byte: the first byte is read again as the flag
        {22, 22, "Memo1"},   // zero-terminated texts, unnamed objects
        {23, 23, "Stored1"}, // current texts, named objects, still no page names or bins
    };
    for (const auto& c : cases) {
        // Adds the version to every failure message inside the loop, since the checks are the same
        // for all three cases.
        SCOPED_TRACE(c.version);
        TfrReport report;
        KeepAsSeed("version" + std::to_string(c.version) + ".frf", OlderTemplate(c.version));
        ASSERT_TRUE(Read(report, OlderTemplate(c.version)));
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(engine.LoadedFormatVersion, c.loadedAs);
        EXPECT_TRUE(report.KeepDefaultPrinter);
        EXPECT_TRUE(report.DoublePassReport);
        ASSERT_EQ(report.DesignPages->Count(), 2u);
        const TfrPage& first = report.DesignPages->Page(0);
        const TfrPage& second = report.DesignPages->Page(1);
        EXPECT_EQ(first.Name, "Page1");
        EXPECT_EQ(second.Name, "Page2");
        EXPECT_EQ(first.PaperBin, kDefaultPaperBin);
        EXPECT_EQ(second.PaperBin, kDefaultPaperBin);
        EXPECT_EQ(first.Margins, (std::array<std::int32_t, 4>{10, 20, 30, 40}));
        EXPECT_EQ(first.PrintToPrevPage, 1);
        EXPECT_EQ(first.Columns, 2);
        EXPECT_EQ(first.ColumnGap, 5);
        EXPECT_EQ(first.PageScript, StringList({"x := 1;"}));
        EXPECT_TRUE(second.PageScript.empty()) << "a record without the marker holds no script";
        ASSERT_EQ(second.Objects.size(), 1u);
        EXPECT_EQ(second.Objects[0]->Name, c.memoName);
        EXPECT_EQ(second.Objects[0]->Memo, StringList({"older", "text"}));
        EXPECT_EQ(report.InfoMarker, 88) << "no report information: it is reset";
    }
}

// The framed class is stored by name but loads as a plain text object, although the class itself
// is not registered here. Its record starts like a text object's, so the ordinary fields survive
// and only its own are passed over.
TEST_F(TemplateStream, FramedTextObjectOfVersion23BecomesATextObject)
{
    RecordBytes bytes;
    bytes.U8(23).U16(0).U16(0).Text("").Append(OlderPageRecord(23, true));
    // In version 23 no end position follows the page index; the record starts right after it. The
    // loader therefore has to know how long the framed object's extra fields are.
    bytes.U8(tcNamedClass).Text("TfrFramedMemoView").U8(0).Append(OlderMemoRecord(23, "Framed1", {"framed"}));
    bytes.Raw(std::string(8, '\xEE')); // the framed object's own fields, skipped
    bytes.U8(tcMemoView).U8(0).Append(OlderMemoRecord(23, "Plain1", {"plain"}));
    bytes.U8(template_item::kEndOfPages);
    KeepAsSeed("framed_memo_version23.frf", bytes.Bytes());
    TfrReport report;
    ASSERT_TRUE(Read(report, bytes.Bytes()));
    EXPECT_TRUE(boxes.empty());
    const TfrPage& page = report.DesignPages->Page(0);
    ASSERT_EQ(page.Objects.size(), 2u);
    EXPECT_EQ(page.Objects[0]->ClassName(), "TfrMemoView");
    EXPECT_EQ(page.Objects[0]->ObjectType, tcMemoView);
    EXPECT_EQ(page.Objects[0]->Name, "Framed1");
    // The second object proves the skip was exactly eight bytes: one fewer and 0xEE would be taken
    // for the next item's type, one more and the type byte itself would be lost.
    EXPECT_EQ(page.Objects[1]->Name, "Plain1");
    EXPECT_EQ(page.Objects[1]->Memo, StringList({"plain"}));
}

// An object that cannot be loaded costs only itself, whether its record is too long, its loader
// throws or its class is unknown. Failing and padded objects are mixed with plain ones, so that a
// wrong position after any of them would spoil a neighbour that is checked by name.
TEST_F(TemplateStream, ObjectsThatFailOrEndEarlyAndClassesNobodyRegistered)
{
    TfrReport written;
    TfrPage& page = written.DesignPages->Add();
    auto add = [&page](std::unique_ptr<TfrView> view, const char* name) {
        view->Name = name;
        page.Objects.push_back(std::move(view));
    };
    add(std::make_unique<PaddedView>(), "Padded1");
    add(std::make_unique<TfrMemoView>(), "Memo1");
    add(std::make_unique<FailingView>(), "Failing1");
    add(std::make_unique<TfrLineView>(), "Line1");
    add(std::make_unique<PaddedView>(), "Padded2");
    add(std::make_unique<TfrLineView>(), "Line2");
    // Stored behind all pages, so it comes back correctly only if the reader is still in step
    // after the last object.
    written.ReportName = "with missing classes";
    std::vector<std::uint8_t> bytes = Written(written);
    KeepAsSeed("failing_and_padded_objects.frf", bytes);

    // The padded record ends 7 bytes before its end position: the next object is read after them.
    TfrReport read;
    ASSERT_TRUE(Read(read, bytes));
    EXPECT_TRUE(boxes.empty());
    std::vector<std::string> names;
    for (const auto& view : read.DesignPages->Page(0).Objects)
        names.push_back(view->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Padded1", "Memo1", "Line1", "Padded2", "Line2"}))
        << "the failing object is dropped, the rest is read";

    // Renamed to classes nobody registered (same lengths): everything else loads, then the names.
    const std::string padded = "TfrPaddedTestView";
    // Both names have 17 characters, so the length word in front of the name and every stored end
    // position stay right.
    const std::string missing = "TfrMissingTestVie";
    // copy returns the place behind the replaced name, so each search goes on from there and the
    // loop ends once nothing is found.
    for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), padded.begin(), padded.end())) != bytes.end();)
        at = std::copy(missing.begin(), missing.end(), at);
    TfrReport partial;
    EXPECT_TRUE(Read(partial, bytes));
    // Memo1, Line1 and Line2 remain: both renamed objects are left out, and the failing one is
    // dropped as before.
    EXPECT_EQ(partial.DesignPages->Page(0).Objects.size(), 3u);
    EXPECT_EQ(partial.ReportName, "with missing classes") << "the report information is read after the pages";
    ASSERT_EQ(boxes.size(), 1u);
    // The class appears once for each object that needed it, hence twice. Loading still counts as
    // successful although the box is shown.
    EXPECT_EQ(boxes[0].text, "Report contains the following non-plugged components:\nTfrMissingTestVie\n"
                             "TfrMissingTestVie\nYou must include these components into your project.");
    EXPECT_EQ(boxes[0].caption, "\xCE\xF8\xE8\xE1\xEA\xE0"); // "Ошибка"
}

// The prompt depends on the kind of stream: the same bytes open silently from a MemoryStream and
// ask when they come from a file. A refusal is no error, so it shows no box, but it leaves an
// emptied report instead of the previous template.
TEST_F(TemplateStream, ThePasswordIsStoredInHexAndAskedForOnlyOutsideMemory)
{
    EXPECT_EQ(BytesToHex("a\xFF"), "61FF");
    // Either letter case is accepted, an odd last digit is dropped ("616" gives only "a"), and G0
    // still yields one byte, 0. That byte needs the counted string constructor, as a literal would
    // end at it.
    const std::pair<const char*, std::string> hex[] = {
        {"61FF", "a\xFF"}, {"61ff", "a\xFF"}, {"616", "a"}, {"G0", std::string(1, '\0')}, {"", ""},
    };
    for (const auto& [text, bytes] : hex)
        EXPECT_EQ(HexToBytes(text), bytes) << text;

    TfrReport written;
    written.DesignPages->Add().Name = "Secret";
    written.DataDictionary->Variables.SetValueByName("V", Variant("1"));
    written.KeepDefaultPrinter = true;
    written.ReportName = "protected";
    written.ReportPassword = "a\xFF";
    written.PasswordProtected = 1;
    const std::vector<std::uint8_t> bytes = Written(written);
    KeepAsSeed("protected.frf", bytes);
    // Marker, flag and two dates close the template; the password is just before them.
    const std::vector<std::uint8_t> stored(bytes.end() - 18 - 6, bytes.end() - 18);
    // The 18 bytes behind it are 2 for marker and flag and 2 x 8 for the dates. The 6 are a length
    // word of 4 and the four hex digits of 61 FF; unlike WriteText's form, no terminator follows.
    EXPECT_EQ(stored, (std::vector<std::uint8_t>{4, 0, '6', '1', 'F', 'F'}));

    PasswordViewer& viewer = InstallViewer();
    TfrReport inMemory;
    EXPECT_TRUE(Read(inMemory, bytes));
    EXPECT_EQ(viewer.prompts, 0) << "a template in memory never asks";
    EXPECT_EQ(inMemory.DesignPages->Page(0).Name, "Secret");

    viewer.answer = "a\xFF";
    TfrReport opened;
    EXPECT_TRUE(ReadFromFile(opened, bytes));
    EXPECT_EQ(viewer.prompts, 1);
    EXPECT_EQ(opened.DesignPages->Page(0).Name, "Secret");
    EXPECT_EQ(opened.ReportName, "protected");

    // A different letter case, a trailing space and Cancel are all refused: the typed text must
    // match byte for byte.
    for (const std::optional<std::string>& answer : {std::optional<std::string>("A\xFF"),
                                                      std::optional<std::string>("a\xFF "), std::optional<std::string>()}) {
        viewer.answer = answer;
        TfrReport refused;
        // Given a name first, to see that the refusal resets it.
        refused.FileName = "report.frf";
        EXPECT_FALSE(ReadFromFile(refused, bytes));
        ASSERT_EQ(refused.DesignPages->Count(), 1u);
        EXPECT_TRUE(refused.DesignPages->Page(0).Name.empty()) << "one new empty page";
        EXPECT_TRUE(refused.DesignPages->Page(0).Objects.empty());
        EXPECT_EQ(refused.DataDictionary->Variables.Count(), 0) << "the dictionary goes with the template";
        EXPECT_TRUE(refused.ReportName.empty());
        EXPECT_TRUE(refused.ReportPassword.empty());
        EXPECT_EQ(refused.PasswordProtected, 0);
        EXPECT_EQ(refused.FileName, "Untitled");
        EXPECT_TRUE(refused.KeepDefaultPrinter) << "the pages section's settings stay";
    }
    EXPECT_TRUE(boxes.empty());

    // Destroys the object that the viewer reference points to, so it must not be used from here
    // on. With nobody to ask, the protected template is refused just as after Cancel.
    engine.ViewerServices.reset();
    TfrReport withoutViewer;
    EXPECT_FALSE(ReadFromFile(withoutViewer, bytes));
    EXPECT_TRUE(withoutViewer.ReportName.empty());
}

// Loading is all or nothing: when it fails, pages, dictionary, report information and the chosen
// printer must be those from before the call. One report is used throughout, so anything a failed
// read left behind would show in the next check.
TEST_F(TemplateStream, ADamagedTemplateLeavesThePreviousOneAsItWas)
{
    TfrReport source;
    FillReport(source);
    source.ReportPassword.clear();
    const std::vector<std::uint8_t> good = Written(source);
    const std::vector<std::uint8_t> previous = PreviousTemplate();

    TfrReport report;
    ASSERT_TRUE(Read(report, previous));
    const std::int32_t printer = engine.ReportPrinter->PrinterIndex;
    // Every cut of the template either is a whole template (it ends after a whole item) or is
    // refused with the error box, the previous template untouched.
    int refused = 0;
    // Begins at 1 because an empty stream behaves differently and is tested at the end; the full
    // size is left out as it is no cut.
    for (std::size_t size = 1; size < good.size(); ++size) {
        boxes.clear();
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        if (Read(report, cut)) {
            EXPECT_TRUE(boxes.empty()) << size;
            // The cut loaded and replaced the report's contents, so the earlier template is put
            // back for the next round.
            ASSERT_TRUE(Read(report, previous));
            continue;
        }
        ++refused;
        ASSERT_EQ(boxes.size(), 1u) << size;
        // rfind with position 0 can match only at the start, so this checks the beginning of the
        // text and leaves the detail after it open.
        EXPECT_EQ(boxes[0].text.rfind("\xCD\xE5\xE2\xE5\xF0\xED\xFB\xE9 FRF \xF4\xEE\xF0\xEC\xE0\xF2\n", 0), 0u)
            << boxes[0].text; // "Неверный FRF формат", then the detail
        ExpectPrevious(report);
        EXPECT_EQ(engine.ReportPrinter->PrinterIndex, printer);
        EXPECT_EQ(engine.ActivePage, nullptr) << "no pointer into the pages that were freed";
    }
    // Keeps the loop from passing without having tested much: if most cuts were accepted, the
    // checks for a refused template would hardly run.
    EXPECT_GT(refused, static_cast<int>(good.size()) / 2);

    // Damage that no object guard may pass over: an unknown item, end positions that lead backwards
    // or out of the stream (for an object that fails, one that leads back to itself would be read
    // again and again), a version this program does not know.
    const std::string name = "TfrPaddedTestView";
    // Indexes into the vector equal stream positions, because Read starts at 0. They can therefore
    // be compared with, and written as, the end positions stored in the template.
    const std::ptrdiff_t nameAt = std::search(good.begin(), good.end(), name.begin(), name.end()) - good.begin();
    // In front of the name lie its 2-byte length and, before that, the item's type byte, hence 3
    // back.
    const std::ptrdiff_t typeAt = nameAt - 3;
    // The name is followed by its terminator and the page index, 2 bytes, and then by the 4-byte
    // end position.
    const std::ptrdiff_t endField = nameAt + static_cast<std::ptrdiff_t>(name.size()) + 2;
    // Works on a fresh copy and writes the value with its lowest byte first, so 0xFFFF over 4
    // bytes becomes FF FF 00 00. The last argument changes the class name to TfrXaddedTestView,
    // which no class is registered under, and keeps its length.
    const auto patched = [&](std::ptrdiff_t at, std::int64_t value, int size = 4, bool unregistered = false) {
        std::vector<std::uint8_t> bytes = good;
        for (int i = 0; i < size; ++i)
            bytes[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>(value >> (8 * i));
        if (unregistered)
            bytes[static_cast<std::size_t>(nameAt + 3)] = 'X';
        return bytes;
    };
    const std::vector<std::uint8_t> damaged[] = {
        patched(endField, 0),
        patched(endField, endField),
        patched(endField, typeAt, 4, true),
        patched(endField, 0xFFFF),
        patched(typeAt, 0x20, 1),
        patched(0, 26, 1),
    };
    for (const std::vector<std::uint8_t>& bytes : damaged) {
        boxes.clear();
        EXPECT_FALSE(Read(report, bytes));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "\xCE\xF8\xE8\xE1\xEA\xE0");
        ExpectPrevious(report);
    }

    // An empty stream reads nothing and only empties the dictionary.
    EXPECT_FALSE(Read(report, {}));
    EXPECT_EQ(report.DesignPages->Page(0).Name, "Previous");
    EXPECT_EQ(report.DataDictionary->Variables.Count(), 0);
}

// Two limits are handled in different ways: a long comment is cut to the 65535 characters its
// length word can express, while a password that does not fit makes the save fail.
TEST_F(TemplateStream, ReportInformationTextsKeepWhatTheirLengthHolds)
{
    TfrReport written;
    written.DesignPages->Add();
    written.ReportComment = std::string(70000, 'c');
    written.ReportName = "after";
    TfrReport read;
    ASSERT_TRUE(Read(read, Written(written)));
    EXPECT_EQ(read.ReportComment, std::string(65535, 'c'));
    // The next field comes back whole, so the length written for the comment and the bytes written
    // after it agree.
    EXPECT_EQ(read.ReportName, "after");

    // Each character becomes two hex digits, so 40000 of them need 80000, more than a 16-bit
    // length can hold. The check must come before the first byte is written.
    written.ReportPassword = std::string(40000, 'p');
    MemoryStream out;
    EXPECT_THROW(written.SaveToStream(out), StreamError);
    EXPECT_EQ(out.Size(), 0) << "nothing is written for a password the stream cannot hold";
}

// Reading the form only sets the template's bytes aside; Loaded() turns them into pages and then
// releases them. A caller that looks at the pages between the two calls finds none.
TEST_F(TemplateStream, TheFormResourceKeepsTheTemplateUntilLoadingEnds)
{
    TfrReport written;
    written.DesignPages->Add().Name = "Stored";
    MemoryStream versionOnly;
    written.WriteReportForm(versionOnly);
    // With StoreInDFM off, the form holds just the version as a 4-byte integer, without a size or
    // a template.
    EXPECT_EQ(versionOnly.Data(), (std::vector<std::uint8_t>{25, 0, 0, 0}));

    written.StoreInDFM = true;
    MemoryStream form;
    written.WriteReportForm(form);
    TfrReport read;
    read.StoreInDFM = true;
    // Writing left the position at the end, so the form must be rewound before it is read.
    form.Seek(0);
    read.ReadReportForm(form);
    ASSERT_TRUE(read.PendingTemplate);
    // The 8 bytes are the version and the template's size, 4 each; only what follows them is kept.
    EXPECT_EQ(read.PendingTemplate->Size(), form.Size() - 8);
    EXPECT_EQ(read.DesignPages->Count(), 0u) << "nothing is read before loading ends";
    read.Loaded();
    EXPECT_FALSE(read.PendingTemplate);
    ASSERT_EQ(read.DesignPages->Count(), 1u);
    EXPECT_EQ(read.DesignPages->Page(0).Name, "Stored");

    std::vector<std::uint8_t> bytes = form.Data();
    // Index 4 is the lowest byte of the size, right behind the four version bytes.
    bytes[4] = 0xFF; // a size beyond what follows
    MemoryStream damaged(bytes);
    EXPECT_THROW(read.ReadReportForm(damaged), StreamError);
}

TEST_F(TemplateStream, BandAlignmentIsSettledOnTheMeasuringBitmap)
{
    TfrReport report;
    TfrPage& page = report.DesignPages->Add();
    auto memo = std::make_unique<TfrMemoView>();
    memo->SetBounds(10, 10, 100, 20);
    memo->BandAlign = baRight;
    // Taken before the move below: the page then owns the object, but it stays at the same
    // address, so the reference remains valid.
    TfrView& aligned = *memo;
    page.Objects.push_back(std::move(memo));
    page.Objects.push_back(std::make_unique<TfrLineView>());
    page.Objects.back()->SetBounds(5, 500, 30, 0);
    // As a build does it, while objects are placed for printing.
    engine.RenderMode = rmPrint;
    report.DesignPages->ApplyBandAlignment();
    // Right alignment puts the object's right edge on the content's right edge, so Left is that
    // edge minus the width of 100, whatever Left was before.
    EXPECT_EQ(aligned.Left, page.ContentRight() - 100);
    EXPECT_EQ(page.Objects.back()->Left, 5) << "objects without an alignment stay";
}
