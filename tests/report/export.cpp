// Export of prepared pages through a filter: the order of the filter's calls, the file it writes
// (renamed, cancelled, failed), the registry of filters, the progress window and a pane's pages.
#include "report/export.h"

#include "report/engine.h"
#include "report/export_registry.h"
#include "report/report.h"
#include "report/viewer_services.h"
#include "tests/report/page_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Binary mode keeps line ends as written. A file that can't be opened gives an empty string, so a
// missing file looks like an empty one here.
std::string ReadFile(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Writes one line per call into its stream and keeps the same lines for the test.
class RecordingFilter : public TfrExportFilter {
public:
    std::vector<std::string> Calls;
    int FailOnEndPage = 0; // the page number whose end raises an error, 0 for none
    // Answered to ExportSetup before the document begins; a value other than kExportSetupOk makes
    // the run stop there.
    std::int16_t SetupResult = kExportSetupOk;

    std::int16_t ExportSetup() override { return SetupResult; }
    void ExportBeginDoc() override { Record("BeginDoc"); }
    void ExportEndDoc() override { Record("EndDoc"); }
    void ExportBeginPage() override { Record("BeginPage"); }
    void ExportEndPage() override
    {
        // Counted before the comparison, so pages are numbered from 1 and a FailOnEndPage of 0 can
        // never match.
        ++pagesEnded_;
        if (pagesEnded_ == FailOnEndPage)
            throw std::runtime_error("the filter failed");
        // Not reached when the page fails, so a failed page leaves its BeginPage but no EndPage.
        Record("EndPage");
    }
    void ExportObjectData(int x, int y, TfrView& view) override
    {
        Record("Object " + view.ClassName() + " " + std::to_string(x) + "," + std::to_string(y));
    }
    // Only the text and its frame edges are kept; the rectangle and the position are ignored.
    void ExportTextData(const TRect&, int, int, const std::string& text, int frame, TfrView&) override
    {
        Record("Text " + text + " " + std::to_string(frame));
    }

private:
    // Needs ExportStream to be open, so it works only for calls made between the start and the end
    // of a run.
    void Record(const std::string& call)
    {
        Calls.push_back(call);
        const std::string line = call + "\n";
        ExportStream->Write(line.data(), line.size());
    }
    // Never reset: a filter used for a second run goes on counting, so tests that need a failure
    // at a given page use a new filter.
    int pagesEnded_ = 0;
};

class ExportRun : public ::testing::Test {
protected:
    ExportRun()
    {
        // Runs the export directly. With the flag set, the run would go through the engine's
        // viewer services, which only one test provides.
        report.ShowProgress = false;
        for (int i = 0; i < 3; ++i) {
            auto page = page_fixture::NewPage();
            // The top is 20, 21 or 22 depending on the page, so the recorded calls show which page
            // they came from.
            TfrMemoView& memo = page_fixture::AddMemo(*page, 10, 20 + i, 300, 100, {"a", "b", "c"});
            memo.FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
            page_fixture::Add<TfrLineView>(*page, 5, 6, 100, 0);
            page_fixture::AddMemo(*page, 40, 50, 200, 30, {"x"});
            page_fixture::AddPreparedPage(*report.PreparedPages, *page);
        }
    }

    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // The engine comes first so that it outlives the report and the filter, which are destroyed
    // before it.
    TfrGlobals engine;
    TfrReport report;
    RecordingFilter filter;
    QTemporaryDir dir;
};

TEST_F(ExportRun, EachPageAndEachObjectInStreamOrderThenEachTextLineWithItsEdges)
{
    report.RunExport(filter, Path("out.txt").toStdString());
    std::vector<std::string> expected{"BeginDoc"};
    for (int page = 0; page < 3; ++page) {
        const std::vector<std::string> calls{
            "BeginPage",
            "Object TfrMemoView 10," + std::to_string(20 + page),
            // Three lines inside one frame: the first opens it, the last closes it.
            "Text a " + std::to_string(frftRight | frftLeft | frftTop),
            "Text b " + std::to_string(frftRight | frftLeft),
            "Text c " + std::to_string(frftRight | frftBottom | frftLeft),
            "Object TfrLineView 5,6",
            "Object TfrMemoView 40,50",
            "Text x 0",
            "EndPage"};
        // The whole sequence is compared, so an extra, missing or misplaced call fails the test as
        // surely as a wrong text.
        expected.insert(expected.end(), calls.begin(), calls.end());
    }
    expected.push_back("EndDoc");
    EXPECT_EQ(filter.Calls, expected);

    std::string written;
    for (const std::string& call : expected)
        written += call + "\n";
    // The file holds just what the filter wrote, with nothing added around it by the run.
    EXPECT_EQ(ReadFile(Path("out.txt")), written);
    EXPECT_EQ(filter.ExportFileName, Path("out.txt").toStdString());
    // The stream belongs to the run: it is closed and the pointer cleared, while the file name
    // stays readable.
    EXPECT_EQ(filter.ExportStream, nullptr);
    EXPECT_EQ(report.ExportFilter, nullptr);
    EXPECT_EQ(engine.TotalPageCount, 3);
    EXPECT_EQ(engine.RenderMode, rmPrint);
    EXPECT_EQ(report.PreparedPages->Count(), 3) << "the pages are the report's as before";
}

// A page stored through a compressor that gives nothing back holds no objects, as it shows none.
TEST_F(ExportRun, APageWithAnEmptyStreamExportsNoObject)
{
    // Empties the second of three pages, so the pages on both sides still have objects.
    report.PreparedPages->Items(1).ObjectStream->Clear();
    report.RunExport(filter, Path("out.txt").toStdString());
    // The first EndPage closes page one, so the next BeginPage after it opens page two.
    const auto secondPage = std::find(std::find(filter.Calls.begin(), filter.Calls.end(), "EndPage"),
                                      filter.Calls.end(), "BeginPage");
    ASSERT_NE(secondPage, filter.Calls.end());
    // The empty page is still begun and ended, which keeps the page count right for the filter.
    EXPECT_EQ(*(secondPage + 1), "EndPage");
    EXPECT_EQ(filter.Calls.back(), "EndDoc");
}

TEST_F(ExportRun, BeforeExportRenamesTheFileOrCancelsTheRunAndAfterExportSeesTheFile)
{
    std::string afterName;
    // The name is passed by reference, and what the handler leaves in it is used for the file and
    // given to AfterExport.
    filter.BeforeExport = [this](std::string& fileName, bool&) { fileName = Path("renamed.txt").toStdString(); };
    filter.AfterExport = [&](const std::string& fileName) {
        afterName = fileName;
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(fileName))) << "the file is in place by then";
    };
    report.RunExport(filter, Path("asked.txt").toStdString());
    EXPECT_TRUE(QFileInfo::exists(Path("renamed.txt")));
    EXPECT_FALSE(QFileInfo::exists(Path("asked.txt")));
    EXPECT_EQ(afterName, Path("renamed.txt").toStdString());

    RecordingFilter cancelled;
    cancelled.BeforeExport = [](std::string&, bool& continueExport) { continueExport = false; };
    report.RunExport(cancelled, Path("cancelled.txt").toStdString());
    RecordingFilter refused;
    // Stands for a setup dialog that was not confirmed.
    refused.SetupResult = 2;
    report.RunExport(refused, Path("refused.txt").toStdString());
    // Not even BeginDoc was called, so both runs stopped before the filter had anything to write.
    for (const RecordingFilter* f : {&cancelled, &refused})
        EXPECT_TRUE(f->Calls.empty());
    EXPECT_FALSE(QFileInfo::exists(Path("cancelled.txt")));
    EXPECT_FALSE(QFileInfo::exists(Path("refused.txt")));
    // Cancelled runs must also release the filter from the report, as finished ones do.
    EXPECT_EQ(report.ExportFilter, nullptr);
}

TEST_F(ExportRun, AFailedRunKeepsTheFileItWouldReplaceAndLeavesNothingBehind)
{
    // An existing file under the target name, to show that the run replaces it only once it has
    // succeeded.
    page_fixture::WriteFile(Path("out.txt").toStdString(), {'o', 'l', 'd'});
    // Page one is complete by then, so output has already been written when the run fails.
    filter.FailOnEndPage = 2;
    EXPECT_THROW(report.RunExport(filter, Path("out.txt").toStdString()), std::runtime_error);
    EXPECT_EQ(ReadFile(Path("out.txt")), "old");
    // Lists all files in the folder, so a temporary file left under another name would show up
    // too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.txt")});
    EXPECT_EQ(filter.ExportStream, nullptr);
    EXPECT_EQ(report.ExportFilter, nullptr) << "no export counts as running afterwards";

    // A new filter without a planned failure: the error can only come from the folder that does
    // not exist.
    RecordingFilter intoNowhere;
    EXPECT_THROW(report.RunExport(intoNowhere, Path("missing/out.txt").toStdString()), StreamError);
}

// A pane that holds the report's pages while it shows them.
class HoldingPane : public TfrPreviewPane {
public:
    ~HoldingPane() override = default;
    // Takes ownership of the pages, which leaves the report with an empty set until ReturnPages.
    void AttachReport(TfrReport* report) override
    {
        ++Attached;
        Report = report;
        Pages = report->TakePreparedPages();
    }
    // Moves the pages back, leaving Pages null. The pane shows nothing until it is attached again.
    void ReturnPages() override { Report->SetPreparedPages(std::move(Pages)); }
    void Print() override {}
    void ReportRemoved(TfrReport*) override { Pages.reset(); }

    int Attached = 0;
    TfrReport* Report = nullptr;
    std::unique_ptr<TfrEMFPages> Pages;
};

TEST_F(ExportRun, APaneGivesThePagesForTheRunAndShowsThemAgainAfterItEvenWhenItFails)
{
    HoldingPane pane;
    report.SetPreview(&pane);
    pane.AttachReport(&report);
    report.RunExport(filter, Path("out.txt").toStdString());
    EXPECT_EQ(std::count(filter.Calls.begin(), filter.Calls.end(), "EndPage"), 3);
    // One attachment made above and one by the run: the export calls ReturnPages, writes the
    // pages, then attaches the pane again.
    EXPECT_EQ(pane.Attached, 2);
    ASSERT_TRUE(pane.Pages);
    EXPECT_EQ(pane.Pages->Count(), 3);
    // The report's own set is empty, not null, while the pane holds the pages.
    EXPECT_EQ(report.PreparedPages->Count(), 0);

    RecordingFilter failing;
    failing.FailOnEndPage = 1;
    EXPECT_THROW(report.RunExport(failing, Path("out.txt").toStdString()), std::runtime_error);
    // The pane is attached again although the run threw, so a failed export does not leave it
    // blank.
    EXPECT_EQ(pane.Attached, 3);
    ASSERT_TRUE(pane.Pages);
    EXPECT_EQ(pane.Pages->Count(), 3);
    // The pane is local and dies before the fixture's report, so the report must let go of it
    // first.
    report.SetPreview(nullptr);
}

// Runs the job at once and keeps what the window would have shown.
class ProgressViewer : public TfrViewerServices {
public:
    void ShowPreviewWindow(TfrReport&, const std::string&) override {}
    bool AskPrintChoice(TfrReport&, int, int, TfrPrintChoice&) override { return false; }
    void PrintPrepared(TfrReport&, const TfrPrintChoice&) override {}
    void RunInProgressWindow(TfrReport& report, const std::string& caption, const std::string& prefix,
                             const std::function<void()>& job) override
    {
        Caption = caption;
        Prefix = prefix;
        // Listens only while the job runs. The callback captures this viewer, so it is removed
        // again afterwards.
        report.OnProgressText = [this](const std::string& text) { Texts.push_back(text); };
        // The job is the export itself, run on the spot; a real window would show its texts
        // meanwhile.
        job();
        report.OnProgressText = nullptr;
    }

    std::string Caption;
    std::string Prefix;
    std::vector<std::string> Texts;
};

TEST_F(ExportRun, WithShowProgressTheRunIsTheProgressWindowsJobCountingPagesOfTheTotal)
{
    auto viewer = std::make_unique<ProgressViewer>();
    // The engine takes ownership in the next step, so a plain reference is kept for reading the
    // results.
    ProgressViewer& shown = *viewer;
    engine.ViewerServices = std::move(viewer);
    report.ShowProgress = true;
    report.Title = "Q";
    report.RunExport(filter, Path("out.txt").toStdString());
    // "Подготовка отчета - Q", "Формируется страница:  1", then "... 3 из 3".
    EXPECT_EQ(shown.Caption, "\xCF\xEE\xE4\xE3\xEE\xF2\xEE\xE2\xEA\xE0 \xEE\xF2\xF7\xE5\xF2\xE0 - Q");
    const std::string prefix = "\xD4\xEE\xF0\xEC\xE8\xF0\xF3\xE5\xF2\xF1\xFF \xF1\xF2\xF0\xE0\xED\xE8\xF6\xE0:";
    // The page number is padded with spaces to three places: "  1" here, and "  3" in the last
    // text.
    EXPECT_EQ(shown.Prefix, prefix + "  1");
    // One text for each page, the last carrying the total as well.
    ASSERT_EQ(shown.Texts.size(), 3u);
    EXPECT_EQ(shown.Texts.back(), prefix + "  3 \xE8\xE7 3");
    EXPECT_EQ(filter.Calls.back(), "EndDoc");
}

TEST(ExportFilters, SixtyFourFiltersEachOnceAndAFreedFilterLeavesTheTable)
{
    TfrGlobals engine;
    TfrExportFilters& filters = engine.ExportFilters;
    EXPECT_EQ(filters.Count(), 0u);
    // The table stores plain pointers and the test owns the filters. They are declared after the
    // engine, so they are freed while its table still exists.
    std::vector<std::unique_ptr<RecordingFilter>> made;
    for (std::size_t i = 0; i < TfrExportFilters::kCapacity; ++i) {
        made.push_back(std::make_unique<RecordingFilter>());
        filters.Register(made.back().get(), "Type " + std::to_string(i), "*.t" + std::to_string(i));
    }
    // The table is full at this point, yet nothing is thrown: a known filter is recognised before
    // the capacity is checked.
    filters.Register(made.front().get(), "again", "*.again");
    EXPECT_EQ(filters.Count(), TfrExportFilters::kCapacity);
    EXPECT_EQ(filters.Entry(0).TypeDescription, "Type 0") << "a second registration is ignored";
    RecordingFilter extra;
    // A new filter does need a free place, so the full table refuses it.
    EXPECT_THROW(filters.Register(&extra, "extra", "*.x"), std::length_error);

    // Nobody unregisters the filter; its destruction takes it out of the table, so no dangling
    // pointer stays behind.
    made[1].reset();
    EXPECT_EQ(filters.Count(), TfrExportFilters::kCapacity - 1);
    // The entry with "*.t2" was at index 2 and has moved up into the gap.
    EXPECT_EQ(filters.Entry(1).TypeMask, "*.t2") << "the others keep their order";
    // The last index is within the capacity but now beyond the count, and the count is what
    // matters.
    EXPECT_THROW(filters.Entry(TfrExportFilters::kCapacity - 1), std::out_of_range);
    filters.Register(&extra, "extra", "*.x");
    // The freed place is usable again, and the new entry goes to the end, not where the old one
    // was.
    EXPECT_EQ(filters.Entry(TfrExportFilters::kCapacity - 1).FilterObject, &extra);
}

TEST(ExportFilters, AFilterLeavesTheTablesItIsInAndOutlivesOnesFreedBeforeIt)
{
    auto filter = std::make_unique<RecordingFilter>();
    {
        TfrGlobals first;
        first.ExportFilters.Register(filter.get(), "Text", "*.txt");
    }
    TfrGlobals engine;
    TfrExportFilters other;
    other.Register(filter.get(), "Text", "*.txt");
    filter.reset();
    EXPECT_EQ(other.Count(), 0u) << "a table outside the running engine is left too";
    EXPECT_EQ(engine.ExportFilters.Count(), 0u);
}

} // namespace
