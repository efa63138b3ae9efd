// Aggregates registered from footers into the store of their data band, accumulated per record,
// read by the footers and reset after them.
#include "tests/building/bands_fixture.h"

namespace {

// Each test creates its footers before Register, since their texts name the aggregates. Record
// then stands for one data record: it sets V and outputs the data band, which adds the value to
// the registered totals.
class Aggregates : public Bands {
protected:
    Aggregates()
    {
        data = &AddBand(bkMasterData, "MasterData1", 100, 20);
        AddMemo(*data, 0, 0, 100, 20, "[V]");
    }

    // A footer of kind showing each of texts in a memo of its own.
    TfrBand& Footer(TfrBandKind kind, const std::string& name, std::initializer_list<const char*> texts)
    {
        TfrBand& footer = AddBand(kind, name, 500, 20);
        std::int32_t left = 0;
        for (const char* text : texts) {
            AddMemo(footer, left, 0, 100, 20, text);
            left += 100;
        }
        return footer;
    }
    void Register() { RegisterPageAggregates(engine, *page, *this); }
    void Record(const Variant& value)
    {
        SetVariable("V", value);
        data->Draw();
    }
    // The texts the footer writes now, read back from the page.
    std::vector<std::string> Show(TfrBand& footer)
    {
        // The page keeps what was written earlier, so those objects are counted first and their
        // texts cut off the front. This relies on Texts returning one entry per object, an empty
        // one included.
        const std::size_t before = Written(engine.PreparedPageNo).size();
        footer.Draw();
        std::vector<std::string> all = Texts(engine.PreparedPageNo);
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }

    TfrBand* data = nullptr;
};

using Texts_ = std::vector<std::string>;

} // namespace

TEST_F(Aggregates, AGroupFooterRestartsAfterEachGroupWhileTheMasterFooterSumsAll)
{
    TfrBand& group = Footer(bkGroupFooter, "GroupFooter1", {"[SUM([V])]"});
    TfrBand& master = Footer(bkMasterFooter, "MasterFooter1", {"[SUM([V])]", "[COUNT(MasterData1)]"});
    Register();
    EXPECT_EQ(group.TotalsBand(), data);
    EXPECT_EQ(master.TotalsBand(), data);
    // One group sum, one master sum and one count. The two equal SUM expressions need separate
    // totals, because the group's restarts while the master's runs on.
    EXPECT_EQ(data->Totals.Count(), 3);
    for (int v : {1, 2, 3})
        Record(Variant(v));
    EXPECT_EQ(Show(group), Texts_{"6"});
    for (int v : {10, 20})
        Record(Variant(v));
    EXPECT_EQ(Show(group), Texts_{"30"});
    // 6 + 30 = 36 over 3 + 2 = 5 records: the group footer's resets left the master's totals
    // alone.
    EXPECT_EQ(Show(master), (Texts_{"36", "5"}));
    EXPECT_EQ(Show(master), (Texts_{"0", "0"})) << "reset after it was output";
}

TEST_F(Aggregates, MinimaMaximaAndAveragesOverNoRecordsShowNothing)
{
    TfrBand& footer = Footer(bkMasterFooter, "MasterFooter1", {"[MIN([V])]", "[MAX([V])]", "[AVG([V])]"});
    Register();
    EXPECT_EQ(Show(footer), (Texts_{"", "", ""}));
    for (int v : {-4, -2, -9})
        Record(Variant(v));
    // The average is (-4 - 2 - 9) / 3 = -5. A maximum that started from 0 would show 0 here
    // instead of -2.
    EXPECT_EQ(Show(footer), (Texts_{"-9", "-2", "-5"})) << "a maximum of negative values is the largest of them";
}

TEST_F(Aggregates, AnAverageInAnOuterFooterCountsEveryRecordOfItsSpan)
{
    TfrBand& group = Footer(bkGroupFooter, "GroupFooter1", {"[AVG([V])]"});
    TfrBand& master = Footer(bkMasterFooter, "MasterFooter1", {"[AVG([V])]"});
    Register();
    for (int v : {2, 4})
        Record(Variant(v));
    EXPECT_EQ(Show(group), Texts_{"3"});
    for (int v : {6, 8, 10, 12})
        Record(Variant(v));
    EXPECT_EQ(Show(group), Texts_{"9"});
    // 42 / 6 = 7 over all six records; averaging the two group averages would give (3 + 9) / 2 =
    // 6.
    EXPECT_EQ(Show(master), Texts_{"7"});
}

TEST_F(Aggregates, CountOfAnInvisibleDataBandNeedsTheIncludeFlagAndNullAddsZero)
{
    TfrBand& footer = Footer(bkMasterFooter, "MasterFooter1",
                             {"[COUNT(MasterData1)]", "[COUNT(MasterData1, 1)]", "[SUM([V])]"});
    Register();
    Record(Variant(5));
    data->Visible = false;
    Record(Variant(7));
    Record(Variant(8));
    data->Visible = true;
    Record(Variant::Null());
    EXPECT_EQ(data->TotalsCount, 4) << "every record counts for the store";
    // Without the flag the count takes the two visible records, 5 and null. The sum stays 5
    // because 7 and 8 came while the band was invisible and null adds nothing.
    EXPECT_EQ(Show(footer), (Texts_{"2", "4", "5"}));
}

TEST_F(Aggregates, AnExpressionSharedByNeighbouringAccumulatorsIsEvaluatedOncePerRecord)
{
    TfrBand& footer = Footer(bkMasterFooter, "MasterFooter1", {"[SUM([V])]", "[MAX([V])]"});
    Register();
    int reads = 0;
    report->OnGetValue = [&](const std::string& name, Variant& value) {
        if (name == "V") {
            ++reads;
            value = engine.ScriptVariables->GetValueByName("V");
        }
    };
    Record(Variant(3));
    // Checked before the footer is output, so that just the reads made for the record are counted.
    EXPECT_EQ(reads, 2) << "once for the data band's own text, once for both accumulators";
    EXPECT_EQ(Show(footer), (Texts_{"3", "3"}));
}

TEST_F(Aggregates, APageFooterSumGrowsUntilItIsOutputOnTheLastPage)
{
    TfrBand& footer = Footer(bkPageFooter, "PageFooter1", {"[SUM([V])]"});
    Register();
    Record(Variant(1));
    AdvancePage(); // a page made ahead: the footer of page 0 is not on the last page
    engine.PreparedPageNo = 0;
    EXPECT_EQ(Show(footer), Texts_{"1"});
    engine.PreparedPageNo = 1;
    Record(Variant(2));
    EXPECT_EQ(Show(footer), Texts_{"3"}) << "not reset on a page that was not the last";
    EXPECT_EQ(Show(footer), Texts_{"0"}) << "reset on the last page";
}

TEST_F(Aggregates, GroupHeadersKeepTheirGroupValueThroughTheReset)
{
    TfrBand& header = AddBand(bkGroupHeader, "GroupHeader1", 50, 20);
    header.BindDataSource("V * 2");
    SetVariable("V", Variant(21));
    // V is set after the condition was bound, so the 42 checked below comes from evaluating the
    // condition during this call.
    header.ResetAggregates();
    EXPECT_EQ(header.GroupValue.ToInteger(), 42);
    // The literal is in two pieces because a hex escape takes in all hex digits that follow: in
    // one piece, \x01b would be the single character 0x1B and not an end mark followed by b.
    EXPECT_EQ(TfrBand::KeyField(std::string("a\x01") + "b\x01", 2), "b");
    EXPECT_EQ(TfrBand::KeyField(std::string("a\x01") + "b", 2), "") << "a field without its end";
}
