// Build passes: a report of type rtMultiple forms its pages once per record of its dataset, an
// invisible page only runs its script, two passes give TOTALPAGES, and the members of a composite
// report continue one another's page only on the same paper; STOPREPORT in a member stops that member.
#include "building/script/variables.h"
#include "tests/building/forming_fixture.h"

using namespace band_flag;

TEST_F(FormingReport, AMultipleReportFormsItsPagesOncePerRecord)
{
    FillRows(3);
    TfrDBDataSet& customers = AddDataset("Customers", "SELECT id FROM rows ORDER BY id");
    report->ReportType = rtMultiple;
    report->SetDataset(&customers);
    TfrPage& page = AddPage();
    AddBand(page, bkReportTitle, "ReportTitle1", 0, 40);
    AddText(page, 0, 0, "Customer [CustomersQuery.id]");

    ASSERT_TRUE(report->BuildFromTemplate());
    ASSERT_EQ(PageCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Texts(i), (std::vector<std::string>{"Customer " + std::to_string(i + 1)}));
}

TEST_F(FormingReport, AnInvisiblePageRunsItsScriptButFormsNoPage)
{
    TfrPage& hidden = AddPage();
    hidden.Visible = 0;
    hidden.PageScript = {"Seen := 1"};
    AddBand(hidden, bkReportTitle, "ReportTitle1", 0, 40);
    AddText(hidden, 0, 0, "Hidden");
    TfrPage& shown = AddPage();
    AddBand(shown, bkReportTitle, "ReportTitle2", 0, 40);
    AddText(shown, 0, 0, "Shown [Seen]");

    ASSERT_TRUE(report->BuildFromTemplate());
    ASSERT_EQ(PageCount(), 1);
    EXPECT_EQ(Texts(0), (std::vector<std::string>{"Shown 1"}));
}

TEST_F(FormingReport, TwoPassesGiveTheFinalPageCountAsTotalPagesAndCountEachRowOnce)
{
    FillRows(60);
    AddDataset("Rows", "SELECT id, amount FROM rows ORDER BY id");
    TfrPage& page = AddPage();
    AddBand(page, bkMasterData, "MasterData1", 0, 40, 0, "Rows");
    AddText(page, 0, 0, "[id]");
    // Without the last page, what the first pass added after the last footer is never reset there.
    AddBand(page, bkPageFooter, "PageFooter1", 120, 40, kOnFirstPage);
    AddText(page, 0, 120, "[PAGE#] of [TOTALPAGES]: [SUM([amount])]");
    report->DoublePassReport = true;

    ASSERT_TRUE(report->BuildFromTemplate());
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(PageCount(), 3);
    EXPECT_EQ(Texts(0).back(), "1 of 3: 3000");
    EXPECT_EQ(Texts(1).back(), "2 of 3: 8760");
    EXPECT_EQ(Texts(2).back(), "60");
    EXPECT_TRUE(report->DoublePassReport);
    EXPECT_FALSE(report->FinalPass);

    // A one-pass build knows no page count: TOTALPAGES is not the last build's.
    report->DesignPages->Clear();
    AddText(AddPage(), 0, 0, "[TOTALPAGES]");
    AddBand(report->DesignPages->Page(0), bkReportTitle, "ReportTitle1", 0, 40);
    report->DoublePassReport = false;
    ASSERT_TRUE(report->BuildFromTemplate());
    EXPECT_EQ(Texts(0), (std::vector<std::string>{"0"}));
}

TEST_F(FormingReport, CompositeMembersContinueTheLastPageOnlyOnTheSamePaper)
{
    struct Case {
        std::uint8_t SecondOrientation;
        std::int32_t SecondPaper;
        int Pages;
    };
    // The second member's page: the same paper, turned, and A4 in place of the custom size.
    for (const Case c : {Case{0, 256, 1}, Case{1, 256, 2}, Case{0, 9, 2}}) {
        SCOPED_TRACE(c.Pages);
        TfrCompositeReport composite(&owner);
        composite.ShowProgress = false;
        TfrReport first(&owner);
        TfrReport second(&owner);
        AddText(AddPage(first), 0, 0, "One");
        AddBand(first.DesignPages->Page(0), bkReportTitle, "ReportTitle1", 0, 40);
        TfrPage& next = AddPage(second, c.SecondOrientation, c.SecondPaper);
        next.PrintToPrevPage = 1;
        AddBand(next, bkReportTitle, "ReportTitle2", 0, 40);
        AddText(next, 0, 0, "Two");
        composite.ReportList = {&first, &second};

        ASSERT_TRUE(composite.BuildFromTemplate());
        ASSERT_EQ(composite.PreparedPages->Count(), c.Pages);
        if (c.Pages == 1) {
            EXPECT_EQ(Written(0, &composite), (std::vector<WrittenText>{{0, "One", 0}, {40, "Two", 0}}));
        } else {
            EXPECT_EQ(Texts(1, &composite), (std::vector<std::string>{"Two"}));
        }
    }
}

TEST_F(FormingReport, ABuildThatRaisesLeavesNoPagesTheTemplateAsItWasAndNothingPointingAtIt)
{
    AddDataset("Rows", "SELECT id FROM missing");
    TfrPage& page = AddPage();
    AddBand(page, bkMasterData, "MasterData1", 100, 40, 0, "Rows");
    AddText(page, 0, 110, "[id]");
    report->PreparedPages->Add(page);

    EXPECT_THROW(report->BuildFromTemplate(), std::exception);
    EXPECT_EQ(PageCount(), 0);
    EXPECT_EQ(engine.BuildState, nullptr);
    EXPECT_EQ(engine.RunTimeState, nullptr);
    EXPECT_EQ(engine.ActivePage, nullptr);
    EXPECT_FALSE(engine.SharedParser->OnVariable);
    EXPECT_FALSE(report->FinalPass);
    ASSERT_EQ(report->DesignPages->Count(), 1u);
    EXPECT_EQ(report->DesignPages->Page(0).Objects.at(1)->Top, 110) << "the template is read back as it was";
    EXPECT_EQ(report->DesignPages->Page(0).Objects.at(1)->ParentBand, nullptr);
}

TEST_F(FormingReport, StopReportInACompositeMemberStopsThatMemberAndTheNextMembersStillBuild)
{
    FillRows(5);
    AddDataset("Rows", "SELECT id FROM rows ORDER BY id");
    TfrCompositeReport composite(&owner);
    composite.ShowProgress = false;
    TfrReport first(&owner);
    TfrReport second(&owner);
    TfrReport third(&owner);
    AddBand(AddPage(first), bkReportTitle, "ReportTitle1", 0, 40);
    AddText(first.DesignPages->Page(0), 0, 0, "One");
    TfrPage& rows = AddPage(second);
    AddBand(rows, bkMasterData, "MasterData1", 0, 40, 0, "Rows");
    AddText(rows, 0, 0, "Row [id]").PrintScript = {"if [id] = 2 then STOPREPORT(0)"};
    AddBand(rows, bkReportSummary, "ReportSummary1", 100, 40);
    AddText(rows, 0, 100, "Summary");
    AddBand(AddPage(third), bkReportTitle, "ReportTitle3", 0, 40);
    AddText(third.DesignPages->Page(0), 0, 0, "Three");
    composite.ReportList = {&first, &second, &third};

    ASSERT_TRUE(composite.BuildFromTemplate());
    EXPECT_TRUE(errors.empty());
    // STOPREPORT stops the member being built (the active report): the second member ends after the
    // row whose script stopped it, without its summary; the composite report (the top report) goes on
    // with the third member.
    ASSERT_EQ(composite.PreparedPages->Count(), 3);
    EXPECT_EQ(Texts(0, &composite), (std::vector<std::string>{"One"}));
    EXPECT_EQ(Texts(1, &composite), (std::vector<std::string>{"Row 1", "Row 2"}));
    EXPECT_EQ(Texts(2, &composite), (std::vector<std::string>{"Three"}));
    EXPECT_TRUE(second.Terminated);
    EXPECT_FALSE(composite.Terminated);
    EXPECT_FALSE(first.Terminated);
    EXPECT_FALSE(third.Terminated);
}

TEST_F(FormingReport, AListIndexOutsideTheListInAnObjectScriptIsReportedLikeAnyScriptError)
{
    TfrPage& page = AddPage();
    AddBand(page, bkReportTitle, "ReportTitle1", 0, 40);
    // The report has one page: PAGE3 is outside the list of its pages.
    AddText(page, 0, 0, "One").PrintScript = {"Page3.Visible := 0"};

    EXPECT_NO_THROW(report->BuildFromTemplate());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\rOne\r"), std::string::npos) << "the object's text";
    EXPECT_NE(errors[0].find(" Memo2\r"), std::string::npos) << "the object's name";
    EXPECT_TRUE(errors[0].ends_with("\r\rList index out of bounds (2)"));
}
