// Setting up the cross bands of a page: the last band object of a kind configures its band, objects
// wholly inside a strip become cells, row bands holding cells are marked, and the cross-data band's
// list gives row bands their datasets of cross rows.
#include "tests/building/cross_fixture.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

class CrossSetUp : public Cross {
protected:
    TfrBandView& AddBandObject(TfrBandKind kind, const std::string& name, std::int32_t left, std::int32_t width,
                               const std::string& source = "")
    {
        page->Objects.push_back(std::make_unique<TfrBandView>());
        auto& view = static_cast<TfrBandView&>(*page->Objects.back());
        view.Name = name;
        view.FrameTyp = kind;
        view.SetBounds(left, 0, width, Bottom);
        view.FormatText = source;
        view.Memo = StringList{"memo of " + name};
        return view;
    }
    TfrMemoView& AddObject(std::int32_t left, std::int32_t width)
    {
        page->Objects.push_back(std::make_unique<TfrMemoView>());
        auto& memo = static_cast<TfrMemoView&>(*page->Objects.back());
        memo.SetBounds(left, 110, width, 20);
        return memo;
    }
    std::vector<TfrView*> PageObjects() const
    {
        std::vector<TfrView*> objects;
        for (const auto& object : page->Objects)
            objects.push_back(object.get());
        return objects;
    }
};

} // namespace

TEST(CrossDataList, EntriesAreBandEqualsDatasetEachEndedBySemicolon)
{
    const struct {
        const char* text;
        Entries entries;
    } cases[] = {
        {"", {}},
        {"Orders", {}},
        {"MasterData1=Orders;", {{"MasterData1", "Orders"}}},
        {"MasterData1=Orders;MasterFooter1=12;", {{"MasterData1", "Orders"}, {"MasterFooter1", "12"}}},
        {"A=X;B=Y", {{"A", "X"}}},
        {"A=X;tail", {{"A", "X"}}},
        {"A=;", {{"A", ""}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseCrossDataList(c.text), c.entries) << c.text;
}

TEST_F(CrossSetUp, TheLastBandObjectOfACrossKindConfiguresItsBandAndObjectsInItsStripBecomeCells)
{
    AddBandObject(bkCrossData, "CrossData1", 50, 30);
    TfrBandView& last = AddBandObject(bkCrossData, "CrossData2", 100, 60, "MasterData1=Orders;");
    TfrBand& row = AddBand(bkMasterData, "MasterData1", 100, 20);
    TfrMemoView& inside = AddObject(110, 50);
    TfrMemoView& across = AddObject(90, 30);
    TfrMemoView& inFirstStrip = AddObject(50, 30);
    auto* orders = new TfrUserDataset(&owner);
    orders->setObjectName("Orders");

    ConfigureCrossBands(*this, PageObjects());
    TfrBand& crossData = *chains[bkCrossData];
    EXPECT_EQ(crossData.View, &last);
    EXPECT_EQ(crossData.BandName, "CrossData2");
    EXPECT_EQ(crossData.Left, 100);
    EXPECT_EQ(crossData.Width, 60);
    EXPECT_EQ(crossData.Memo, StringList{"memo of CrossData2"});
    EXPECT_EQ(crossData.DataSet, nullptr) << "a list of row bands leaves the cross-data band without rows";
    EXPECT_EQ(last.ParentBand, &crossData);

    CollectCrossCells(*this, {&inside, &across, &inFirstStrip});
    EXPECT_EQ(crossData.Objects, std::vector<TfrView*>{&inside});
    EXPECT_EQ(inside.Left, 10) << "relative to the strip";
    EXPECT_TRUE(IsCrossCell(inside));
    EXPECT_FALSE(IsCrossCell(across));
    EXPECT_EQ(inFirstStrip.ParentBand, nullptr);

    // The page's sweep gives the cell to the row band that holds its top as well.
    row.Objects.push_back(&inside);
    FinishCrossSetUp(*this);
    EXPECT_TRUE(row.HasCrossCells);
    EXPECT_FALSE(crossData.HasCrossCells);
    EXPECT_EQ(row.CrossDataSet, orders);
    EXPECT_TRUE(HoldsCrossCells(row));
}
