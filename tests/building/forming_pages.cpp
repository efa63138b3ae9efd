// Page forming over SQLite rows: pages end where the next band no longer fits, headers repeat,
// footers show their aggregates, groups break on their condition, columns fill left to right, and
// design pages continue one another.
#include "building/run_band.h"
#include "tests/building/forming_fixture.h"

using namespace band_flag;

namespace {

// "1" .. "n" after the given texts.
std::vector<std::string> Numbers(int from, int to)
{
    // Both ends count: Numbers(1, 22) gives 22 texts and Numbers(23, 40) gives 18. A from above to
    // gives an empty list.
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
    AddTwoPageReport();
    std::vector<int> endedPages;
    // Page numbers arrive counted from 0. The handler stays set for the second build below and
    // goes on adding to the list, so the list is compared before that build.
    report->OnEndPage = [&](int pageNo) { endedPages.push_back(pageNo); };

    ASSERT_TRUE(report->BuildFromTemplate());
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(endedPages, (std::vector<int>{0, 1})) << "each page ends once, and no page after the last";
    ASSERT_EQ(PageCount(), 2);
    const std::vector<WrittenText> first = Written(0);
    EXPECT_EQ(Texts(0), Join(Join({"Title", "Header"}, Numbers(1, 22)), {"Page 1"}));
    // Title and Header take indexes 0 and 1, so row n is at index n + 1. Rows are 40 high: a row
    // 23 would run from 960 to 1000, into the page footer.
    EXPECT_EQ(first[23], (WrittenText{920, "22"})) << "row 22 ends at 960, the page footer's top";
    EXPECT_EQ(first.back(), (WrittenText{960, "Page 1"}));
    // 8200 and 40 cover the rows of both pages, so the master footer's sum and count must carry
    // over the page break instead of starting again.
    EXPECT_EQ(Texts(1), Join(Join({"Header"}, Numbers(23, 40)), {"8200", "40", "Summary", "Page 2"}));
    EXPECT_EQ(Written(1).front(), (WrittenText{0, "Header"})) << "the header repeats at the top";

    // The build read its template back: building again gives the same pages.
    const std::vector<WrittenText> second = Written(1);
    ASSERT_TRUE(report->BuildFromTemplate());
    ASSERT_EQ(PageCount(), 2);
    EXPECT_EQ(Written(0), first);
    EXPECT_EQ(Written(1), second);
}

TEST_F(FormingReport, NestedGroupsCloseInnermostFirstOnTheLastRecordOfTheirGroup)
{
    FillRows(8, 4);
    // SQLite drops the remainder when it divides integers: ids 1 and 2 give sub 0, ids 3 and 4
    // give 1, up to 3 for ids 7 and 8. Each grp of four rows thus holds two values of sub.
    AddDataset("Rows", "SELECT id, grp, (id - 1) / 2 AS sub FROM rows ORDER BY id");
    TfrPage& page = AddPage();
    AddBand(page, bkGroupHeader, "Outer", 100, 20, 0, "[grp]");
    AddText(page, 0, 100, "g[grp]");
    AddBand(page, bkGroupHeader, "Inner", 130, 20, 0, "[sub]");
    AddText(page, 0, 130, "s[sub]");
    AddBand(page, bkMasterData, "MasterData1", 160, 20, 0, "Rows");
    AddText(page, 0, 160, "[id]");
    // Footers stand in the reverse order of their headers, inner before outer. A footer still
    // shows the values of the group it closes: after id 2 it says es0, although the next record
    // has sub 1.
    AddBand(page, bkGroupFooter, "InnerFooter", 200, 20);
    AddText(page, 0, 200, "es[sub] [SUM([id])]");
    AddBand(page, bkGroupFooter, "OuterFooter", 230, 20);
    AddText(page, 0, 230, "eg[grp] [SUM([id])]");
    AddBand(page, bkMasterFooter, "MasterFooter1", 260, 20);
    AddText(page, 0, 260, "all [SUM([id])]");

    ASSERT_TRUE(report->BuildFromTemplate());
    ASSERT_EQ(PageCount(), 1);
    // Between ids 4 and 5 both conditions change, which gives es1, eg0, g1, s2 in that order. Each
    // SUM covers its own level: 3 + 4 = 7 for the inner group, 1 + 2 + 3 + 4 = 10 for the outer
    // one.
    EXPECT_EQ(Texts(0), (std::vector<std::string>{"g0", "s0", "1", "2", "es0 3", "s1", "3", "4", "es1 7", "eg0 10",
                                                  "g1", "s2", "5", "6", "es2 11", "s3", "7", "8", "es3 15", "eg1 26",
                                                  "all 36"}));
}

// A group condition may call the user's function, which a report can count: it is asked once on each
// record the data band moves to, and again by every header output on a group's first record, after
// that header's own script; the header of an outer group asks the inner groups' conditions too.
TEST_F(FormingReport, GroupConditionsAreAskedOnEachRecordTheBandMovesToAndByEachHeaderOutput)
{
    FillRows(4, 2);
    AddDataset("Rows", "SELECT id, grp, (id - 1) / 3 AS sub FROM rows ORDER BY id");
    TfrPage& page = AddPage();
    AddBand(page, bkGroupHeader, "Outer", 100, 20, 0, "TALLY([grp])");
    AddText(page, 0, 100, "g[grp]");
    AddBand(page, bkGroupHeader, "Inner", 130, 20, 0, "TALLY([sub])");
    AddText(page, 0, 130, "s[sub]");
    AddBand(page, bkMasterData, "MasterData1", 160, 20, 0, "Rows");
    AddText(page, 0, 160, "[id]");
    AddBand(page, bkGroupFooter, "InnerFooter", 200, 20);
    AddText(page, 0, 200, "es");
    AddBand(page, bkGroupFooter, "OuterFooter", 230, 20);
    AddText(page, 0, 230, "eg");
    std::vector<std::string> seen;
    report->OnBeginBand = [&](TfrBand* band) {
        if (!band->BandName.empty())
            seen.push_back(band->BandName);
    };
    report->OnUserFunction = [&](const std::string& name, const Variant& p1, const Variant&, const Variant&,
                                 Variant& val) {
        if (name != "TALLY")
            return;
        val = engine.SharedParser->Evaluate(p1.ToString());
        seen.push_back(p1.ToString() + "@" + engine.SharedParser->Evaluate("[id]").ToString());
    };

    ASSERT_TRUE(report->BuildFromTemplate());
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(Texts(0),
              (std::vector<std::string>{"g0", "s0", "1", "2", "es", "eg", "g1", "s0", "3", "es", "s1", "4", "es", "eg"}));
    // Past the last record nothing is asked: every group ends there.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "Outer", "[grp]@1", "[sub]@1", "Inner", "[sub]@1", "MasterData1",
                        "[grp]@2", "[sub]@2", "MasterData1",
                        "[grp]@3", "InnerFooter", "OuterFooter", "Outer", "[grp]@3", "[sub]@3", "Inner",
                        "[sub]@3", "MasterData1",
                        "[grp]@4", "[sub]@4", "InnerFooter", "Inner", "[sub]@4", "MasterData1",
                        "InnerFooter", "OuterFooter"}));
}

TEST_F(FormingReport, AnEmptyMasterGivesNoPageUnlessPrintIfEmpty)
{
    FillRows(0);
    AddDataset("Rows", "SELECT id FROM rows");
    for (bool printIfEmpty : {false, true}) {
        report->DesignPages->Clear();
        TfrPage& page = AddPage();
        AddBand(page, bkReportTitle, "ReportTitle1", 0, 20);
        AddText(page, 0, 0, "Title");
        AddBand(page, bkMasterData, "MasterData1", 40, 20, 0, "Rows");
        AddText(page, 0, 40, "[id]");
        AddBand(page, bkMasterFooter, "MasterFooter1", 70, 20);
        AddText(page, 0, 70, "Footer");
        AddBand(page, bkReportSummary, "ReportSummary1", 100, 20);
        AddText(page, 0, 100, "Summary");
        // The one page that results is both first and last, and kOnLastPage alone is enough to
        // print the footer there.
        AddBand(page, bkPageFooter, "PageFooter1", 130, 20, kOnLastPage);
        AddText(page, 0, 130, "Page");
        report->PrintIfEmpty = printIfEmpty;
        ASSERT_TRUE(report->BuildFromTemplate());
        if (!printIfEmpty) {
            EXPECT_EQ(PageCount(), 0);
            continue;
        }
        ASSERT_EQ(PageCount(), 1);
        EXPECT_EQ(Texts(0), (std::vector<std::string>{"Title", "Summary", "Page"})) << "no master footer without records";
    }
}

TEST_F(FormingReport, PageHeadersAndFootersOnTheFirstAndLastPageOnlyByTheirFlags)
{
    struct Case {
        std::uint16_t HeaderFlags, FooterFlags;
        std::vector<std::vector<std::string>> Edges; // header and footer texts by page
    };
    // With flags 0 a header is left out on the first page only, but a footer on the first and the
    // last, so the two bands differ on page 3 of the first case.
    const Case cases[] = {
        {0, 0, {{}, {"Header", "Footer"}, {"Header"}}},
        {kOnFirstPage, kOnFirstPage | kOnLastPage, {{"Header", "Footer"}, {"Header", "Footer"}, {"Header", "Footer"}}},
        {0, kOnLastPage, {{}, {"Header", "Footer"}, {"Header", "Footer"}}},
    };
    // A page holds 23 rows of 40 with both bands and 25 with neither. Two pages take 50 at most
    // and three at least 69, so 60 rows need three pages in every case.
    FillRows(60);
    AddDataset("Rows", "SELECT id FROM rows ORDER BY id");
    for (const Case& c : cases) {
        report->DesignPages->Clear();
        TfrPage& page = AddPage();
        AddBand(page, bkPageHeader, "PageHeader1", 0, 40, c.HeaderFlags);
        AddText(page, 0, 0, "Header");
        AddBand(page, bkMasterData, "MasterData1", 60, 40, 0, "Rows");
        AddText(page, 0, 60, "[id]");
        AddBand(page, bkPageFooter, "PageFooter1", 120, 40, c.FooterFlags);
        AddText(page, 0, 120, "Footer");
        ASSERT_TRUE(report->BuildFromTemplate());
        ASSERT_EQ(PageCount(), 3);
        for (int i = 0; i < 3; ++i) {
            std::vector<std::string> edges;
            for (const std::string& text : Texts(i))
                if (text == "Header" || text == "Footer")
                    edges.push_back(text);
            EXPECT_EQ(edges, c.Edges[static_cast<std::size_t>(i)]) << "page " << i + 1;
        }
    }
}

TEST_F(FormingReport, TwoColumnsFillLeftThenRightThenANewPage)
{
    FillRows(55);
    AddDataset("Rows", "SELECT id FROM rows ORDER BY id");
    TfrPage& page = AddPage();
    // (700 - 20) / 2 makes each column 340 wide, so the second one starts at 340 + 20 = 360, the x
    // checked below.
    page.Columns = 2;
    page.ColumnGap = 20;
    AddBand(page, bkColumnHeader, "ColumnHeader1", 0, 40);
    AddText(page, 0, 0, "Column");
    AddBand(page, bkMasterData, "MasterData1", 60, 40, 0, "Rows");
    AddText(page, 0, 60, "[id]");
    AddBand(page, bkColumnFooter, "ColumnFooter1", 120, 40);
    AddText(page, 0, 120, "End");

    ASSERT_TRUE(report->BuildFromTemplate());
    ASSERT_EQ(PageCount(), 2);
    // Each column holds 23 rows between its header (0-40) and the footer kept at its bottom (960).
    const std::vector<WrittenText> first = Written(0);
    EXPECT_EQ(first[1], (WrittenText{40, "1", 0}));
    EXPECT_EQ(first[23], (WrittenText{920, "23", 0}));
    EXPECT_EQ(first[24], (WrittenText{960, "End", 0})) << "the footer follows the last row of the column";
    EXPECT_EQ(first[25], (WrittenText{0, "Column", 360}));
    EXPECT_EQ(first[26], (WrittenText{40, "24", 360}));
    // Two columns take 2 x 23 = 46 rows, so the next page starts with row 47, below a repeated
    // column header at index 0.
    EXPECT_EQ(Written(1)[1], (WrittenText{40, "47", 0}));
}

TEST_F(FormingReport, APageWithPrintToPrevPageContinuesBelowUnlessTheLastPageIsFull)
{
    for (int rows : {10, 25}) {
        SCOPED_TRACE(rows);
        report->DesignPages->Clear();
        FillRows(rows);
        AddDataset("Rows" + std::to_string(rows), "SELECT id FROM rows ORDER BY id");
        TfrPage& first = AddPage();
        // The overlay takes no room in the flow: the rows still start at 0, so 10 rows end at 400
        // and 25 rows fill the page to 1000.
        AddBand(first, bkOverlay, "Overlay1", 0, 20);
        AddText(first, 600, 0, "Overlay");
        AddBand(first, bkMasterData, "MasterData1", 40, 40, 0, "Rows" + std::to_string(rows));
        AddText(first, 0, 40, "[id]");
        TfrPage& second = AddPage();
        second.PrintToPrevPage = 1;
        AddBand(second, bkReportTitle, "ReportTitle2", 0, 40);
        AddText(second, 0, 0, "Second");

        ASSERT_TRUE(report->BuildFromTemplate());
        // The next round fills the table anew, so this round's rows must be gone; the build has
        // read them by now.
        database.Run("DROP TABLE rows");
        if (rows == 10) {
            ASSERT_EQ(PageCount(), 1);
            EXPECT_EQ(Written(0).back(), (WrittenText{400, "Second", 0})) << "below the last row, no second overlay";
            EXPECT_EQ(Texts(0).front(), "Overlay");
        } else {
            ASSERT_EQ(PageCount(), 2);
            // The 40 high title has no room left on the full page, so it opens a new one. The
            // overlay belongs to the first design page and does not appear there.
            EXPECT_EQ(Written(1), (std::vector<WrittenText>{{0, "Second", 0}}));
        }
    }
}
