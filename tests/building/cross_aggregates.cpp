// Aggregates over the cells of a cross-tab: a footer's cell in each cross column shows the running
// value of its own column, an average there reads the average, the cross footer's cell totals its
// row, and a footer without cells that aggregates over a band with cells counts each record once.
#include "tests/building/cross_fixture.h"

namespace {

using Texts_ = std::vector<std::string>;

class CrossAggregates : public Cross {
protected:
    CrossAggregates()
    {
        crossData = &AddCrossBand(bkCrossData, "CrossData1", 0, 30);
        crossData->DataSet = &Rows(3);
        crossFooter = &AddCrossBand(bkCrossFooter, "CrossFooter1", 150, 50);
        data = &AddBand(bkMasterData, "MasterData1", 100, 20);
        AddCell(*crossData, *data, 0, 0, 30, 20, "[[COLUMN#] * [V]]");
        AddCell(*crossFooter, *data, 150, 0, 50, 20, "[SUM([COLUMN#] * [V])]");
        footer = &AddBand(bkMasterFooter, "MasterFooter1", 300, 40);
        AddCell(*crossData, *footer, 0, 0, 30, 20, "[SUM([COLUMN#] * [V])]");
        AddCell(*crossData, *footer, 0, 20, 30, 20, "[AVG([COLUMN#] * [V])]");
        group = &AddBand(bkGroupFooter, "GroupFooter1", 400, 20);
        AddMemo(*group, 0, 0, 100, 20, "[SUM([V])]");
        RegisterPageAggregates(engine, *page, *this);
    }

    // One record of the data band: its cells, then what the band's own output adds per record.
    void Record(int value)
    {
        SetVariable("V", Variant(value));
        DrawRow(*data, 0);
        data->AccumulateTotals();
    }
    // The texts the band writes now.
    Texts_ Show(TfrBand& band, bool cells)
    {
        const std::size_t before = Written(0).size();
        if (cells)
            DrawRow(band, 0);
        else
            band.Draw();
        const Texts_ all = Texts(0);
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }

    TfrBand* crossData = nullptr;
    TfrBand* crossFooter = nullptr;
    TfrBand* data = nullptr;
    TfrBand* footer = nullptr;
    TfrBand* group = nullptr;
};

} // namespace

TEST_F(CrossAggregates, EachColumnKeepsItsOwnRunningValues)
{
    EXPECT_EQ(footer->TotalsBand(), data);
    EXPECT_EQ(crossFooter->TotalsBand(), crossData);
    Record(1);
    EXPECT_EQ(Texts(0), (Texts_{"1", "2", "3", "6"})) << "the cross footer's cell totals the row";
    Record(2);
    EXPECT_EQ(Show(*footer, true), (Texts_{"3", "1,5", "6", "3", "9", "4,5"}))
        << "sums and averages of column 1, 2 and 3";
    EXPECT_EQ(Show(*group, false), (Texts_{"3"})) << "a plain key counts each record once";
}
