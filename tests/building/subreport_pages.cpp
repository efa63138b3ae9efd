// Subreports in whole builds: a page named by a subreport object reaches the prepared pages only
// through that object, and a subreport inside a subreport goes on with its outer one on the next page.
#include "report/subreport.h"
#include "tests/building/forming_fixture.h"

namespace {

using Written_ = std::vector<WrittenText>;

class SubreportPages : public FormingReport {
protected:
    TfrSubReportView& AddSubreport(TfrPage& page, std::int32_t left, std::int32_t top, int pageIndex)
    {
        auto subreport = std::make_unique<TfrSubReportView>();
        subreport->Name = "SubReport" + std::to_string(page.Objects.size() + 1);
        subreport->SetBounds(left, top, 200, 20);
        subreport->PageIndex = pageIndex;
        auto& made = *subreport;
        page.Objects.push_back(std::move(subreport));
        return made;
    }
    // "prefix1" to "prefixN" at x, from y on, one every 20.
    static Written_ Rows(const std::string& prefix, int from, int to, std::int32_t x, std::int32_t y)
    {
        Written_ rows;
        for (int i = from; i <= to; ++i, y += 20)
            rows.push_back({y, prefix + std::to_string(i), x});
        return rows;
    }
    static Written_ Joined(std::initializer_list<Written_> parts)
    {
        Written_ all;
        for (const Written_& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }
};

} // namespace

TEST_F(SubreportPages, ASubreportPageIsOnlyPrintedThroughItsObject)
{
    // The subreport's page comes first and would start a page of its own after its footer.
    TfrPage& rows = AddPage();
    AddBand(rows, bkMasterData, "MasterData1", 0, 20, 0, "3");
    AddText(rows, 0, 0, "r[LINE#]");
    AddBand(rows, bkMasterFooter, "MasterFooter1", 40, 20, band_flag::kFormNewPage);
    AddText(rows, 0, 40, "end");
    TfrPage& main = AddPage();
    AddBand(main, bkReportTitle, "ReportTitle1", 0, 40);
    AddText(main, 0, 0, "title");
    AddSubreport(main, 300, 10, 0);

    ASSERT_TRUE(report->BuildFromTemplate());
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(PageCount(), 1);
    EXPECT_EQ(Written(0), Joined({{{0, "title", 0}}, Rows("r", 1, 3, 300, 10), {{70, "end", 300}}}));
}

TEST_F(SubreportPages, ANestedSubreportGoesOnWithItsOuterOneOnTheNextPage)
{
    TfrPage& main = AddPage();
    AddBand(main, bkMasterData, "MasterData1", 0, 40, 0, "1");
    AddSubreport(main, 0, 10, 1);
    TfrPage& outer = AddPage();
    AddBand(outer, bkMasterData, "MasterData2", 0, 20, 0, "2");
    AddText(outer, 0, 0, "a[LINE#]");
    AddSubreport(outer, 100, 0, 2);
    TfrPage& inner = AddPage();
    AddBand(inner, bkMasterData, "MasterData3", 0, 20, 0, "30");
    AddText(inner, 0, 0, "b[LINE#]");
    AddBand(main, bkMasterFooter, "MasterFooter1", 100, 20);
    AddText(main, 0, 100, "after");

    ASSERT_TRUE(report->BuildFromTemplate());
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(PageCount(), 2);
    // The second outer record starts at 610; the inner page's row 20 would end at 1010.
    EXPECT_EQ(Written(0), Joined({{{10, "a1", 0}}, Rows("b", 1, 30, 100, 10), {{610, "a2", 0}},
                                  Rows("b", 1, 19, 100, 610)}));
    EXPECT_EQ(Written(1), Joined({Rows("b", 20, 30, 100, 0), {{220, "after", 0}}}))
        << "the outer band ends below the inner rows, the main band below the outer page";
}
