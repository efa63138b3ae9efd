#pragma once
// A report built the whole way from a template the test puts together in code: a started engine,
// the report and its datasets as components of one owner (a SQLite file the test fills, read through
// a query and a report dataset), design pages of 700 x 1000 report units with their bands and text
// objects, and what the build wrote onto each prepared page.
#include "building/data/report_dataset.h"
#include "building/engine_start.h"
#include "report/band_frame.h"
#include "report/band_view.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/memo.h"
#include "report/prepared_pages.h"
#include "report/report.h"
#include "tests/platform/dataset_fixture.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// A text object's place and first line on a prepared page.
struct WrittenText {
    std::int32_t Y = 0;
    std::string Text;
    std::int32_t X = 0;
    bool operator==(const WrittenText&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const WrittenText& text)
{
    return out << text.X << "," << text.Y << ":" << text.Text;
}

class FormingReport : public ::testing::Test {
protected:
    // 1940 x 2772 tenths of a millimetre are 700 x 1000 report units.
    static constexpr std::int32_t kPaperWidth = 1940;
    static constexpr std::int32_t kPaperHeight = 2772;

    FormingReport()
    {
        StartBuildingEngine(engine);
        report->setObjectName("frReport1");
        report->ShowProgress = false;
        engine.ErrorBoxHandler = [this](const std::string& text, const std::string&) { errors.push_back(text); };
    }
    ~FormingReport() override { delete report; }

    // A report page of 700 x 1000 units whose content fills the sheet.
    TfrPage& AddPage(TfrReport& to, std::uint8_t orientation = 0, std::int32_t paperSize = 256)
    {
        TfrPage& page =
            to.DesignPages->Add(std::make_unique<TfrPage>(paperSize, kPaperWidth, kPaperHeight, -1, orientation));
        page.MarginMode = 0;
        return page;
    }
    TfrPage& AddPage() { return AddPage(*report); }

    // A table rows(id, grp, amount) of count rows: amount = 10 x id, grp = the id's group of groupSize.
    void FillRows(int count, int groupSize = 1000)
    {
        database.Run("CREATE TABLE rows(id INTEGER, grp INTEGER, amount INTEGER);");
        if (count > 0)
            database.Run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                         std::to_string(count) + ") INSERT INTO rows SELECT i, (i - 1) / " +
                         std::to_string(groupSize) + ", 10 * i FROM n;");
    }
    // A report dataset named name over a query running sql on the test's database.
    TfrDBDataSet& AddDataset(const std::string& name, const std::string& sql)
    {
        auto* query = new TSqliteQuery(&owner);
        query->setObjectName(QString::fromStdString(name + "Query"));
        database.Configure(*query, sql);
        auto* dataset = new TfrDBDataSet(&owner);
        dataset->setObjectName(QString::fromStdString(name));
        dataset->SetDataSet(query);
        return *dataset;
    }

    static TfrBandView& AddBand(TfrPage& page, TfrBandKind kind, const std::string& name, std::int32_t top,
                                std::int32_t height, std::uint16_t flags = 0, const std::string& source = "")
    {
        auto view = std::make_unique<TfrBandView>();
        view->Name = name;
        view->FrameTyp = kind;
        view->SetBounds(0, top, 700, height);
        view->Flags = flags;
        view->FormatText = source;
        auto& band = *view;
        page.Objects.push_back(std::move(view));
        return band;
    }
    static TfrMemoView& AddText(TfrPage& page, std::int32_t left, std::int32_t top, const std::string& text,
                                std::int32_t height = 20)
    {
        auto memo = std::make_unique<TfrMemoView>();
        memo->Name = "Memo" + std::to_string(page.Objects.size() + 1);
        memo->SetBounds(left, top, 100, height);
        memo->Memo = StringList{text};
        auto& made = *memo;
        page.Objects.push_back(std::move(memo));
        return made;
    }

    // The report of the two-page case: a 60-unit title, a 20-unit master header that repeats, 40-unit
    // rows of the dataset Rows showing their id, a master footer with the SUM of amount and the COUNT of
    // rows, a summary and a 40-unit page footer on every page.
    void AddTwoPageReport()
    {
        TfrPage& page = AddPage();
        AddBand(page, bkReportTitle, "ReportTitle1", 0, 60);
        AddText(page, 0, 0, "Title");
        AddBand(page, bkMasterHeader, "MasterHeader1", 80, 20, band_flag::kRepeatHeader);
        AddText(page, 0, 80, "Header");
        AddBand(page, bkMasterData, "MasterData1", 120, 40, 0, "Rows");
        AddText(page, 0, 120, "[id]");
        AddBand(page, bkMasterFooter, "MasterFooter1", 180, 40);
        AddText(page, 0, 180, "[SUM([amount])]");
        AddText(page, 200, 180, "[COUNT(MasterData1)]");
        AddBand(page, bkReportSummary, "ReportSummary1", 240, 40);
        AddText(page, 0, 240, "Summary");
        AddBand(page, bkPageFooter, "PageFooter1", 300, 40, band_flag::kOnFirstPage | band_flag::kOnLastPage);
        AddText(page, 0, 300, "Page [PAGE#]");
    }

    // The text objects written onto prepared page index, each with its y and first line.
    std::vector<WrittenText> Written(int index, const TfrReport* of = nullptr)
    {
        TfrEMFPages& pages = *(of ? of : report)->PreparedPages;
        pages.Items(index).BuiltPage.reset();
        pages.LoadPageObjects(index);
        std::vector<WrittenText> texts;
        for (const auto& view : pages.Items(index).BuiltPage->Objects) {
            std::string text = view->Memo.empty() ? std::string() : view->Memo.front();
            std::erase(text, ParagraphMark);
            texts.push_back({view->Top, text, view->Left});
        }
        pages.Items(index).BuiltPage.reset();
        return texts;
    }
    std::vector<std::string> Texts(int index, const TfrReport* of = nullptr)
    {
        std::vector<std::string> texts;
        for (const WrittenText& text : Written(index, of))
            texts.push_back(text.Text);
        return texts;
    }
    int PageCount() const { return report->PreparedPages->Count(); }

    TfrGlobals engine;
    QObject owner;
    TfrReport* report = new TfrReport(&owner);
    SqliteFile database;
    std::vector<std::string> errors;
};
