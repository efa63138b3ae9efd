// Page set-up before forming: band chains in design order, objects in the band their top lies in,
// the column width, field references bound to their dataset, and cross rows by row band.
#include "building/page_build.h"
#include "building/report_values.h"
#include "tests/building/forming_fixture.h"

namespace {

// Runs page set-up alone: the engine gets its build state and active report by hand, and SetUp
// calls BeginBuild without forming a page.
class PageSetUp : public FormingReport {
protected:
    PageSetUp()
    {
        engine.BuildState = &state;
        engine.ActiveReport = engine.TopReport = report;
        ConnectReportValues(engine, *report);
    }
    ~PageSetUp() override
    {
        // This body runs before the member state is destroyed, while the inherited engine lives
        // on, so the engine must let go of its pointer to state here.
        state.Clear();
        engine.BuildState = nullptr;
        engine.ActiveReport = engine.TopReport = nullptr;
        engine.ActivePage = nullptr;
        engine.ActiveBand = nullptr;
        DisconnectReportValues(engine, *report);
    }
    TfrPageBuild& SetUp(TfrPage& page)
    {
        TfrPageBuild& build = state.PageOf(page);
        build.BeginBuild();
        return build;
    }

    TfrBuildState state{engine};
};

} // namespace

TEST_F(PageSetUp, BandsChainByDesignYAndTakeTheObjectsWhoseTopLiesInThem)
{
    TfrPage& page = AddPage();
    AddBand(page, bkMasterData, "Lower", 100, 40);
    AddBand(page, bkMasterData, "Upper", 40, 40);
    // Upper covers 40 to 80 and its bottom edge still counts as inside, so a top of 80 belongs to
    // it and becomes 80 - 40 = 40.
    TfrMemoView& onEdge = AddText(page, 0, 80, "on the upper band's bottom edge");
    TfrMemoView& inLower = AddText(page, 10, 120, "inside the lower one");
    TfrMemoView& loose = AddText(page, 0, 300, "in no band");
    page.Columns = 3;
    page.ColumnGap = 20;

    TfrPageBuild& build = SetUp(page);
    TfrBand* first = build.Chain(bkMasterData);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->BandName, "Upper");
    ASSERT_NE(first->NextBand, nullptr);
    EXPECT_EQ(first->NextBand->BandName, "Lower");
    EXPECT_EQ(first->LastInChain, first->NextBand);
    EXPECT_EQ(onEdge.ParentBand, first);
    EXPECT_EQ(onEdge.Top, 40) << "objects lie relative to their band";
    EXPECT_EQ(inLower.ParentBand, first->NextBand);
    EXPECT_EQ(loose.ParentBand, build.Chain(bkNone));
    EXPECT_EQ(page.ColumnWidth, 220) << "(700 - 2 x 20) / 3";
    // The chain for objects outside the bands is usable although no such band was designed; that
    // of a band type missing from the page is not.
    EXPECT_TRUE(TfrPageBuild::BandIsUsable(build.Chain(bkNone)));
    EXPECT_FALSE(TfrPageBuild::BandIsUsable(build.Chain(bkReportTitle)));
}

TEST_F(PageSetUp, AMemoOfOneFieldReferenceIsBoundToItsBandsDataset)
{
    FillRows(2);
    AddDataset("Orders", "SELECT id, amount FROM rows");
    TfrPage& page = AddPage();
    AddBand(page, bkMasterData, "MasterData1", 0, 40, 0, "Orders");
    TfrMemoView& bound = AddText(page, 0, 0, "[amount]");
    TfrMemoView& twoFields = AddText(page, 100, 0, "[id] and [amount]");
    TfrMemoView& textOnly = AddText(page, 200, 0, "[amount]");
    textOnly.Flags |= memo_flag::kTextOnly;

    SetUp(page).BindFieldReferences();
    EXPECT_EQ(bound.DataFieldName, "amount");
    // Checked on its own, because the comparison below would also hold if both sides were null.
    EXPECT_NE(bound.FieldDataSet, nullptr);
    // The memo is bound to the query behind the dataset named Orders, not to that dataset object
    // itself.
    EXPECT_EQ(bound.FieldDataSet, owner.findChild<TSqliteQuery*>("OrdersQuery"));
    EXPECT_EQ(twoFields.DataFieldName, "") << "the text between its first [ and last ] names no field";
    EXPECT_EQ(textOnly.DataFieldName, "");
}

TEST_F(PageSetUp, ACrossDataListGivesTheNamedBandItsCrossRows)
{
    FillRows(2);
    AddDataset("Orders", "SELECT id FROM rows");
    TfrPage& page = AddPage();
    AddBand(page, bkMasterData, "MasterData1", 0, 40);
    // The text pairs a row band with the dataset that supplies its cross rows. Set-up hands the
    // dataset to MasterData1 and leaves the cross band's own DataSet null.
    TfrBandView& cross = AddBand(page, bkCrossData, "CrossData1", 0, 100, 0, "MasterData1=Orders;");
    cross.SetBounds(400, 0, 100, 100);

    TfrPageBuild& build = SetUp(page);
    EXPECT_EQ(build.Chain(bkMasterData)->CrossDataSet, owner.findChild<TfrDBDataSet*>("Orders"));
    EXPECT_EQ(build.Chain(bkCrossData)->DataSet, nullptr);
}
