// The cross bands of a page as the page set-up makes them: the last band object of a cross kind
// configures its band, an object wholly inside a strip is a cell of the cross band and of the
// horizontal band holding its top, and the cross-data band's list gives row bands their cross rows.
#include "building/band_cross.h"
#include "building/data/report_dataset.h"
#include "tests/building/subreport_fixture.h"

TEST_F(BuiltPages, TheLastCrossBandObjectCountsAndCellsSitInTheCrossBandAndTheRowBand)
{
    TfrBandView& firstStrip = AddBand(*main, bkCrossData, 0, Bottom);
    firstStrip.SetBounds(50, 0, 30, Bottom);
    TfrBandView& lastStrip = AddBand(*main, bkCrossData, 0, Bottom, "MasterData1=Orders;");
    lastStrip.SetBounds(100, 0, 60, Bottom);
    TfrBandView& rowView = AddBand(*main, bkMasterData, 100, 20, "1");
    rowView.Name = "MasterData1";
    TfrMemoView& inside = AddText(*main, 110, 105, "cell");
    inside.Width = 50;
    TfrMemoView& across = AddText(*main, 90, 105, "plain");
    across.Width = 30;
    auto* orders = new TfrUserDataset(&owner);
    orders->setObjectName("Orders");
    SetUpPages();

    TfrBand& crossData = RunBand(lastStrip);
    TfrBand& row = RunBand(rowView);
    EXPECT_EQ(crossData.View, &lastStrip);
    EXPECT_EQ(crossData.Left, 100);
    EXPECT_EQ(crossData.Width, 60);
    EXPECT_EQ(crossData.DataSet, nullptr) << "a list of row bands leaves the cross-data band without rows";
    EXPECT_EQ(row.CrossDataSet, orders);
    EXPECT_EQ(crossData.Objects, std::vector<TfrView*>{&inside});
    EXPECT_EQ(inside.ParentBand, &crossData);
    EXPECT_EQ(inside.Left, 10) << "relative to the strip";
    EXPECT_EQ(inside.Top, 5) << "relative to the row band";
    EXPECT_EQ(row.Objects, (std::vector<TfrView*>{&across, &inside}));
    EXPECT_TRUE(HoldsCrossCells(row));
    EXPECT_FALSE(HoldsCrossCells(crossData));
}
