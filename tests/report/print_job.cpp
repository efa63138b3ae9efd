// The print job over a recording printer: which pages go onto which sheets of which documents, with
// what paper and copy count, for page lists, page sets, copies, paper changes, cancel and errors.
#include "report/print_job.h"

#include "platform/format.h"
#include "platform/printer_recording.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "start/start.h"
#include "tests/viewer/named_part.h"
#include "viewer/print_dialog.h"
#include "viewer/progress.h"

#include <QApplication>
#include <QRadioButton>

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <regex>

using preview_fixture::Named;

namespace {

// Checks what a print job sends to the printer, read from the log of a recording device. AddPages
// fills the report, StartPrinting runs the job, and Sheets shortens the log to one line that a
// test compares with the expected order of documents, sheets and pages. The fixture's OnProgress
// writes the page numbers into the same log and can cancel the job through cancelAfter. Tests that
// run several jobs clear the log in between, since it keeps growing. The last tests use the
// progress window and the print dialog, with timers pressing their buttons while the call under
// test is still running.
constexpr std::uint8_t kPortrait = 0;
constexpr std::uint8_t kLandscape = 1;

// Hands out a plain pointer to the device through the parameter, while the returned system owns
// it. The pointer is taken before the move, which leaves the local owner empty, and it is valid
// only as long as the system lives.
std::unique_ptr<PrinterSystem> RecordingSystem(RecordingPrinterDevice*& device)
{
    RecordingPrinterSetup setup;
    setup.Papers = {{9, "A4", 2100, 2970}, {11, "A5", 1480, 2100}};
    auto owned = std::make_unique<RecordingPrinterDevice>(setup);
    device = owned.get();
    std::vector<std::unique_ptr<PrinterDevice>> devices;
    devices.push_back(std::move(owned));
    return std::make_unique<PrinterSystem>(std::move(devices));
}

// A page's object stream that ends inside its first object record.
std::unique_ptr<MemoryStream> TruncatedObjectStream()
{
    auto stream = std::make_unique<MemoryStream>();
    stream->WriteU8(kPreparedFileVersion);
    stream->WriteU8(0);
    // Writing left the position at the end; a reader has to start at the version byte.
    stream->Seek(0);
    return stream;
}

class PrintJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        report.ShowProgress = false;
        report.Title = "Job";
        // The page reached goes into the device's log, so that the log says which page each sheet holds.
        report.OnProgress = [this](int n) {
            device->Log.push_back("#" + std::to_string(n));
            if (n == cancelAfter)
                report.Terminated = true;
        };
    }

    void AddPages(int count, std::uint8_t orientation = kPortrait)
    {
        for (int i = 0; i < count; ++i) {
            // Width and height stay those of upright A4 for landscape too; only the orientation
            // differs, and that alone counts as a change of paper.
            TfrPage page(9, 2100, 2970, kDefaultPaperBin, orientation);
            report.PreparedPages->Insert(report.PreparedPages->Count(), page);
        }
    }

    // The log in short: "B<copies>/<orientation>" for a document begun (with the orientation of the
    // settings last written), "#n" the page drawn, "P" a new sheet, "E" end, "A" abort.
    std::string Sheets() const
    {
        static const std::regex begin(R"(^begin ".*" copies=(\d+)$)");
        static const std::regex orientation(R"(orientation=(\d+))");
        std::string text;
        // Stays "?" until settings have been written, so a document begun without them shows as
        // "B1/?".
        std::string lastOrientation = "?";
        for (const std::string& line : device->Log) {
            std::smatch match;
            std::string item;
            // Only lines that start with "mode" count. The log numbers orientations from 1, so
            // kPortrait appears as 1 and kLandscape as 2.
            if (std::regex_search(line, match, orientation) && line.rfind("mode", 0) == 0)
                lastOrientation = match[1];
            else if (std::regex_match(line, match, begin))
                item = "B" + match[1].str() + "/" + lastOrientation;
            else if (line == "page")
                item = "P";
            else if (line == "end")
                item = "E";
            else if (line == "abort")
                item = "A";
            else if (line[0] == '#')
                item = line;
            // Log lines of other kinds leave item empty and are dropped, so expected strings hold
            // only the steps listed above.
            if (!item.empty())
                text += (text.empty() ? "" : " ") + item;
        }
        return text;
    }

    RecordingPrinterDevice* device = nullptr;
    StartedEngine engine{{.Printers = RecordingSystem(device), .ViewerServices = true, .BuildingEngine = false,
                          .Barcode = false}};
    TfrReport report;
    int cancelAfter = 0;
};

} // namespace

TEST_F(PrintJob, PagesAndSheetsOfOneDocument)
{
    // Pages print in report order whatever the list says, so "9,1" gives 1 and then 9. An open end
    // runs to the last page, "1-3-5" acts as 3-5, and 0 copies print once. Collated copies are
    // left to the device (B3, each page once), while uncollated ones are repeated by the job
    // itself (B1, each page three times in a row).
    const struct {
        const char* list;
        TfrPageParity pageSet;
        int copies;
        bool collate;
        const char* sheets;
    } rows[] = {
        {"1,3,5-7", parAll, 1, true, "B1/1 #1 P #3 P #5 P #6 P #7 E"},
        {"8-", parAll, 1, true, "B1/1 #8 P #9 P #10 E"},
        {"2 , 4", parAll, 1, true, "B1/1 #2 P #4 E"},
        {"1-3-5", parAll, 1, true, "B1/1 #3 P #4 P #5 E"},
        {"", parOdd, 1, true, "B1/1 #1 P #3 P #5 P #7 P #9 E"},
        {"1-5", parEven, 1, true, "B1/1 #2 P #4 E"},
        {"1-2", parAll, 3, true, "B3/1 #1 P #2 E"},
        {"1-2", parAll, 3, false, "B1/1 #1 P #1 P #1 P #2 P #2 P #2 E"},
        {"10", parAll, 0, true, "B1/1 #10 E"},
        {"9,1", parAll, 1, true, "B1/1 #1 P #9 E"},
    };
    AddPages(10);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.list);
        device->Log.clear();
        StartPrinting(report, row.list, row.copies, row.collate, row.pageSet);
        EXPECT_EQ(Sheets(), row.sheets);
        EXPECT_FALSE(engine.ReportPrinter->PlatformPrinter->Printing());
    }
    // The report keeps the list of the last job as it was given, not in the order printed.
    EXPECT_EQ(report.PrintPageList, "9,1");
}

TEST_F(PrintJob, EveryChangeOfPaperBeginsADocumentWithTheCopies)
{
    // Page 3 has the same paper as page 1 but still gets its own document, because the landscape
    // page lies between them.
    AddPages(1, kPortrait);
    AddPages(1, kLandscape);
    AddPages(1, kPortrait);
    // Collated copies are repeated in each document, not over the whole job: two copies give B2
    // three times. Uncollated copies stay together within the document of their page.
    const struct {
        const char* list;
        int copies;
        bool collate;
        const char* sheets;
    } rows[] = {
        {"", 1, true, "B1/1 #1 E B1/2 #2 E B1/1 #3 E"},
        {"", 2, true, "B2/1 #1 E B2/2 #2 E B2/1 #3 E"},
        {"", 2, false, "B1/1 #1 P #1 E B1/2 #2 P #2 E B1/1 #3 P #3 E"},
        // No empty document for page 1's paper before the landscape page.
        {"2", 1, true, "B1/2 #2 E"},
        {"2-3", 1, true, "B1/2 #2 E B1/1 #3 E"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.list) + " copies " + std::to_string(row.copies));
        device->Log.clear();
        StartPrinting(report, row.list, row.copies, row.collate, parAll);
        EXPECT_EQ(Sheets(), row.sheets);
    }
    // The printer keeps the paper of the last page printed.
    EXPECT_EQ(engine.ReportPrinter->Orientation, kPortrait);
}

TEST_F(PrintJob, CancelAbortsTheDocumentAfterThePageReached)
{
    AddPages(5);
    cancelAfter = 2;
    StartPrinting(report, "", 1, true, parAll);
    // Page 2 is already on its sheet when the cancel is seen. The document is aborted instead of
    // ended, and no sheet is begun for page 3.
    EXPECT_EQ(Sheets(), "B1/1 #1 P #2 A");
    EXPECT_FALSE(engine.ReportPrinter->PlatformPrinter->Printing());

    // Uncollated copies stop inside the run of one page too.
    device->Log.clear();
    cancelAfter = 1;
    StartPrinting(report, "", 3, false, parAll);
    // Uncancelled, the first page alone would give "#1 P #1 P #1"; the cancel is seen after the
    // first of these copies.
    EXPECT_EQ(Sheets(), "B1/1 #1 A");
}

TEST_F(PrintJob, NothingIsSentForAListThatFailsOrSelectsNothing)
{
    AddPages(3);
    // A list that can't be read, such as "1,,2" or "-3", raises ConvertError. One that reads well
    // but leaves no page raises PrintJobError: "5-3" runs backwards, "4-9" lies beyond the three
    // pages, and page 1 isn't even.
    const struct {
        const char* list;
        TfrPageParity pageSet;
        bool conversion;
    } rows[] = {
        {"1,,2", parAll, true}, {"x", parAll, true}, {"-3", parAll, true},
        {"5-3", parAll, false}, {"4-9", parAll, false}, {"1", parEven, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.list);
        device->Log.clear();
        if (row.conversion)
            EXPECT_THROW(StartPrinting(report, row.list, 1, true, row.pageSet), ConvertError);
        else
            EXPECT_THROW(StartPrinting(report, row.list, 1, true, row.pageSet), PrintJobError);
        EXPECT_EQ(Sheets(), "");
        // The job loop itself checks too, before any document.
        EXPECT_ANY_THROW(PrintJobLoop(report, row.list, 1, true, row.pageSet));
        EXPECT_EQ(Sheets(), "");
    }
    // An empty list stands for all pages, so with no pages it fails like a list that selects
    // nothing.
    report.PreparedPages->Clear();
    EXPECT_THROW(StartPrinting(report, "", 1, true, parAll), PrintJobError);
}

TEST_F(PrintJob, AnErrorWhileDrawingAbortsTheDocumentAndReachesTheCaller)
{
    AddPages(3);
    report.PreparedPages->Items(1).ObjectStream = TruncatedObjectStream();
    report.PreparedPages->Items(1).Shown = 0;
    EXPECT_ANY_THROW(StartPrinting(report, "", 1, true, parAll));
    // The sheet for page 2 has begun when building its objects fails, hence the P; progress isn't
    // reported for it, hence no #2. The open document is aborted before the error leaves
    // StartPrinting.
    EXPECT_EQ(Sheets(), "B1/1 #1 P A");
    EXPECT_FALSE(engine.ReportPrinter->PlatformPrinter->Printing());
    // The failed build leaves no half-made page behind: Shown is still 0 and nothing is kept in
    // BuiltPage.
    EXPECT_EQ(report.PreparedPages->Items(1).Shown, 0);
    EXPECT_EQ(report.PreparedPages->Items(1).BuiltPage, nullptr);

    // The printer is free for the next job.
    report.PreparedPages->Delete(1);
    device->Log.clear();
    StartPrinting(report, "", 1, true, parAll);
    // With the damaged page deleted, the former page 3 moves up and is reported as #2.
    EXPECT_EQ(Sheets(), "B1/1 #1 P #2 E");
}

TEST_F(PrintJob, PagesGoOntoThePrintableAreaAsTheirMarginsSay)
{
    AddPages(1);
    // The sheet is 4960 x 7016 dots with an unprintable edge of 100 on each side, which leaves
    // 4760 x 6816.
    device->FixedSheet = PrinterSheet{4960, 7016, 100, 100, 600, 600, 4760, 6816};
    TfrPreparedPage& page = report.PreparedPages->Items(0);
    // The page was added before FixedSheet was set, so its geometry is fetched again.
    engine.ReportPrinter->GetGeometry(page.Geometry);
    const TfrPrinterGeometry& g = page.Geometry;
    page.MarginMode = 1;
    // Coordinates count from the corner of the printable area. In this mode the page covers the
    // whole sheet, so it starts at -100 and ends at 4960 - 100 = 4860 and 7016 - 100 = 6916.
    EXPECT_EQ(PrintedPageRect(page), (TRect{-100, -100, g.DevPaperW - 100, g.DevPaperH - 100}));
    page.MarginMode = 0;
    page.Margins = {0, 0, 0, 0};
    EXPECT_EQ(PrintedPageRect(page), (TRect{0, 0, g.DevPrintW, g.DevPrintH}));
    // The figures worked out below hold only for these four sizes, so the test stops here if they
    // change.
    ASSERT_EQ(g.DevPrintW, 4760);
    ASSERT_EQ(g.PrintW, 727);
    ASSERT_EQ(g.DevPrintH, 6816);
    ASSERT_EQ(g.PrintH, 1041);
    // 100 x 4760 / 727 = 654.7; 50 x 6816 / 1041 = 327.4; 37 x 4760 / 727 = 242.3; 20 x 6816 / 1041 = 131.0
    page.Margins = {100, 50, 37, 20};
    // Margins are in report units, scaled to dots and rounded separately: 654.7 gives 655 and
    // 327.4 gives 327. Right and bottom are taken off the far edges, giving 4518 and 6685.
    EXPECT_EQ(PrintedPageRect(page), (TRect{655, 327, 4760 - 242, 6816 - 131}));
}

TEST_F(PrintJob, InTheProgressWindowCancelStopsTheJobAndErrorsCloseTheWindow)
{
    report.OnProgress = nullptr;
    report.ShowProgress = true;
    AddPages(5);
    TfrProgressForm& window = ProgressWindow(engine);
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (report.ProgressText.ends_with("  2"))
            Named<QPushButton>(&window, "Button1")->click();
    });
    cancel.start(0);
    StartPrinting(report, "", 1, true, parAll);
    cancel.stop();
    EXPECT_TRUE(report.Terminated);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(device->Log.back(), "abort");
    EXPECT_EQ(std::count(device->Log.begin(), device->Log.end(), "page"), 1);
    EXPECT_EQ(window.windowTitle().toStdString(), "Подготовка отчета - Job");
    EXPECT_EQ(Named<QLabel>(&window, "Label1")->text().toStdString(), "Печатается страница:  2");

    report.PreparedPages->Items(2).ObjectStream = TruncatedObjectStream();
    device->Log.clear();
    EXPECT_ANY_THROW(StartPrinting(report, "", 1, true, parAll));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(device->Log.back(), "abort");
}

TEST_F(PrintJob, PrintWithDialogTakesTheReportsDefaults)
{
    AddPages(2);
    report.DefaultCopies = 2;
    report.DefaultCollate = false;
    report.ShowPrintDialog = false;
    report.PrintWithDialog();
    EXPECT_EQ(Sheets(), "B1/1 #1 P #1 P #2 P #2 E");

    // Shown, the dialog offers no current page; cancelled, it prints nothing.
    device->Log.clear();
    report.ShowPrintDialog = true;
    bool currentPageOffered = true;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrPrintForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        currentPageOffered = Named<QRadioButton>(dialog, "RB2")->isEnabled();
        Named<QPushButton>(dialog, "Button2")->click();
    });
    report.PrintWithDialog();
    EXPECT_FALSE(currentPageOffered);
    EXPECT_EQ(Sheets(), "");
}
