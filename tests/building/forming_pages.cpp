// Page forming over SQLite rows: pages end where the next band no longer fits, headers repeat,
// footers show their aggregates, groups break on their condition, columns fill left to right, and
// design pages continue one another.
#include "tests/building/forming_fixture.h"

using namespace band_flag;

namespace {

// "1" .. "n" after the given texts.
std::vector<std::string> Numbers(int from, int to)
{
    std::vector<std::string> texts;
    for (int i = from; i <= to; ++i)
        texts.push_back(std::to_string(i));
    return texts;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST_F(FormingReport, RowsFillThePageToTheFooterAndTheMasterFooterSumsThemAll)
{
    FillRows(40);
    AddDataset("Rows", "SELECT id, grp, amount FROM rows ORDER BY id");
    TfrPage& page = AddPage();
    AddBand(page, bkReportTitle, "ReportTitle1", 0, 60);
    AddText(page, 0, 0, "Title");
    AddBand(page, bkMasterHeader, "MasterHeader1", 80, 20, kRepeatHeader);
    AddText(page, 0, 80, "Header");
    AddBand(page, bkMasterData, "MasterData1", 120, 40, 0, "Rows");
    AddText(page, 0, 120, "[id]");
    AddBand(page, bkMasterFooter, "MasterFooter1", 180, 40);
    AddText(page, 0, 180, "[SUM([amount])]");
    AddText(page, 200, 180, "[COUNT(MasterData1)]");
    AddBand(page, bkReportSummary, "ReportSummary1", 240, 40);
    AddText(page, 0, 240, "Summary");
    AddBand(page, bkPageFooter, "PageFooter1", 300, 40, kOnFirstPage | kOnLastPage);
    AddText(page, 0, 300, "Page [PAGE#]");

    ASSERT_TRUE(report->BuildFromTemplate());
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(PageCount(), 2);
    const std::vector<WrittenText> first = Written(0);
    EXPECT_EQ(Texts(0), Join(Join({"Title", "Header"}, Numbers(1, 22)), {"Page 1"}));
    EXPECT_EQ(first[23], (WrittenText{920, "22"})) << "row 22 ends at 960, the page footer's top";
    EXPECT_EQ(first.back(), (WrittenText{960, "Page 1"}));
    EXPECT_EQ(Texts(1), Join(Join({"Header"}, Numbers(23, 40)), {"8200", "40", "Summary", "Page 2"}));
    EXPECT_EQ(Written(1).front(), (WrittenText{0, "Header"})) << "the header repeats at the top";
}
