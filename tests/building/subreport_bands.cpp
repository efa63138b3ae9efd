// Subreports in a band: printed side by side from the band's top, the band ending below the taller
// and at least at its own height, both continuing on the next page when either overflows, a band
// that can never fit forced onto a fresh page, and subreports that cannot print skipped.
#include "tests/building/subreport_fixture.h"

namespace {

using Placed = std::vector<PlacedText>;

class SideBySide : public BuiltPages {
protected:
    // The main page's band at design y 0, 40 high, with subreports of first and second 10 below its
    // top, at x 0 and 300.
    void SetUp(const std::string& firstRows, const std::string& secondRows, std::int32_t firstHeight = 20,
               const std::string& firstScript = "")
    {
        TfrBandView& band = AddBand(*main, bkMasterData, 0, 40, "1");
        first = &AddRowsPage(firstRows, "a[LINE#]", firstHeight);
        first->Objects.front()->PrintScript = StringList{firstScript};
        second = &AddRowsPage(secondRows, "b[LINE#]");
        AddSubreport(*main, 0, 10, *first);
        AddSubreport(*main, 300, 10, *second);
        SetUpPages();
        this->band = &RunBand(band);
    }

    TfrPage* first = nullptr;
    TfrPage* second = nullptr;
    TfrBand* band = nullptr;
};

} // namespace

TEST_F(SideBySide, TwoSubreportsPrintFromTheBandsTopAndTheBandEndsBelowTheTaller)
{
    SetUp("3", "5");
    OutputSubreports(*band, 50);
    EXPECT_EQ(PlacedOn(0), (Placed{{"a1", 0, 60}, {"a2", 0, 80}, {"a3", 0, 100}, {"b1", 300, 60}, {"b2", 300, 80},
                                   {"b3", 300, 100}, {"b4", 300, 120}, {"b5", 300, 140}}));
    EXPECT_EQ(main->CurY, 160);
    EXPECT_EQ(PageCount(), 1);
    EXPECT_TRUE(state.PageOf(*first).BandLog.empty()) << "a finished subreport's log is cleared";
    EXPECT_EQ(engine.ActivePage, main);
}

TEST_F(SideBySide, TheBandTakesAtLeastItsOwnHeight)
{
    SetUp("1", "1");
    OutputSubreports(*band, 50);
    EXPECT_EQ(main->CurY, 90);
}

TEST_F(SideBySide, WhenEitherOverflowsBothGoOnTheNextPageTheFinishedOneNoLongerPrinting)
{
    AddBand(*main, bkPageHeader, 150, 30);
    AddText(*main, 0, 150, "header");
    engine.ScriptVariables->SetValueByName("Runs", Variant(0));
    SetUp("12", "2", 20, "Runs := Runs + 1");

    OutputSubreports(*band, 50);
    EXPECT_EQ(PlacedOn(0), (Placed{{"a1", 0, 60}, {"a2", 0, 80}, {"a3", 0, 100}, {"a4", 0, 120}, {"a5", 0, 140},
                                   {"a6", 0, 160}, {"a7", 0, 180}, {"b1", 300, 60}, {"b2", 300, 80}}))
        << "row 7 ends exactly at the bottom";
    EXPECT_EQ(PlacedOn(1), (Placed{{"header", 0, 0}, {"a8", 0, 30}, {"a9", 0, 50}, {"a10", 0, 70}, {"a11", 0, 90},
                                   {"a12", 0, 110}}))
        << "below the page header of the new page, the finished subreport not again";
    EXPECT_EQ(main->CurY, 130);
    EXPECT_EQ(engine.ScriptVariables->GetValueByName("Runs").ToInteger(), 12)
        << "the band that did not fit does not run its script a second time";
}

TEST_F(SideBySide, ABandThatCanNeverFitIsForcedOntoAFreshPage)
{
    AddBand(*main, bkPageHeader, 150, 30);
    AddText(*main, 0, 150, "header");
    SetUp("2", "1", 300);
    OutputSubreports(*band, 50);
    ASSERT_EQ(PageCount(), 3) << "no page is made for nothing";
    EXPECT_EQ(PlacedOn(0), (Placed{{"b1", 300, 60}}));
    EXPECT_EQ(PlacedOn(1), (Placed{{"header", 0, 0}, {"a1", 0, 30}}))
        << "written on the fresh page, running past its bottom";
    EXPECT_EQ(PlacedOn(2), (Placed{{"header", 0, 0}, {"a2", 0, 30}}));
    EXPECT_EQ(main->CurY, 330);
}

TEST_F(SideBySide, ABandThatCanNeverFitIsNotSplitAtTheTopOfAFreshPage)
{
    // Without a page header the fresh page starts at the content top, where a band of another page
    // would be split across pages.
    SetUp("1", "1", 300);
    OutputSubreports(*band, 50);
    ASSERT_EQ(PageCount(), 2);
    EXPECT_EQ(PlacedOn(1), (Placed{{"a1", 0, 0}}));
    EXPECT_EQ(main->CurY, 300);
}

TEST_F(BuiltPages, ASubreportThatCannotPrintIsLeftOutAndThePageNamedTwicePrintsOnce)
{
    TfrBandView& bandView = AddBand(*main, bkMasterData, 0, 40, "1");
    TfrPage& rows = AddRowsPage("2", "r[LINE#]");
    AddSubreport(*main, 0, 10, rows);
    AddSubreport(*main, 300, 10, rows);
    TfrSubReportView& nowhere = AddSubreport(*main, 500, 10, rows);
    nowhere.PageIndex = 7;
    TfrSubReportView& self = AddSubreport(*main, 600, 10, rows);
    self.PageIndex = 0;
    SetUpPages();

    OutputSubreports(RunBand(bandView), 0);
    EXPECT_EQ(PlacedOn(0), (Placed{{"r1", 0, 10}, {"r2", 0, 30}}));
    EXPECT_EQ(main->CurY, 50);
}

TEST_F(BuiltPages, EverySubreportOfABandIsTrackedHoweverManyThereAre)
{
    TfrBandView& bandView = AddBand(*main, bkMasterData, 0, 40, "1");
    std::vector<TfrPage*> pages;
    for (int i = 0; i < 70; ++i)
        pages.push_back(&AddRowsPage("1", "p" + std::to_string(i)));
    for (int i = 0; i < 70; ++i)
        AddSubreport(*main, 10 * i, 10, *pages[static_cast<std::size_t>(i)]);
    SetUpPages();

    OutputSubreports(RunBand(bandView), 0);
    const Placed written = PlacedOn(0);
    ASSERT_EQ(written.size(), 70u);
    EXPECT_EQ(written.back(), (PlacedText{"p69", 690, 10}));
}
