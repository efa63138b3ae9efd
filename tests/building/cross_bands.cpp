// Cross cells written for a row band: side by side along the cross rows, onto the following prepared
// pages past the right content edge (made when missing), the cross header repeated there, widths
// set by OnPrintColumn, a master footer after the rows were used up, and the row's height measured
// over every cross row.
#include "tests/building/cross_fixture.h"

namespace {

using PlacedTexts = std::vector<PlacedText>;

} // namespace

TEST_F(Cross, CellsGoOnTheFollowingPagesFromTheLeftEdgeAndTheNextRowStartsOnItsOwnPage)
{
    TfrBand& overlay = AddBand(bkOverlay, "Overlay1", 0, 10);
    AddMemo(overlay, 0, 0, 50, 10, "overlay");
    // Pages made for a row that began on the first page count as continuations of that page, so
    // without kOnFirstPage the header would be missing from the second and third pages below. The
    // test never outputs the overlay or the header itself, which is why page 0 shows cells only.
    TfrBand& header = AddBand(bkPageHeader, "PageHeader1", 0, 30, band_flag::kOnFirstPage);
    AddMemo(header, 0, 5, 50, 20, "header");
    TfrBand& crossData = AddCrossBand(bkCrossData, "CrossData1", 50, 30);
    crossData.DataSet = &Rows(12);
    TfrBand& row = AddBand(bkMasterData, "MasterData1", 100, 20);
    AddCell(crossData, row, 50, 0, 30, 20, "[COLUMN#]");
    // DrawRow passes its y through row.Top, so CurY plays no part in placing the row here. It is
    // set so that the check further down can show that making pages leaves it alone.
    page->CurY = 300;

    DrawRow(row, 300);
    // The strip starts at 50, so the fifth cell starts at 50 + 4 * 30 = 170 and ends at 200, the
    // content edge. The sixth would end at 230 and moves on.
    EXPECT_EQ(PlacedOn(0), (PlacedTexts{{"1", 50, 300}, {"2", 80, 300}, {"3", 110, 300}, {"4", 140, 300},
                                        {"5", 170, 300}}))
        << "the fifth cell ends exactly at the right edge and stays";
    // Cells go on from x 0, not from the strip's left of 50, so six fit here: the eleventh ends at
    // 180, while the twelfth would end at 210.
    EXPECT_EQ(PlacedOn(1), (PlacedTexts{{"overlay", 0, 0}, {"header", 0, 5}, {"6", 0, 300}, {"7", 30, 300},
                                        {"8", 60, 300}, {"9", 90, 300}, {"10", 120, 300}, {"11", 150, 300}}))
        << "a missing page starts with the overlay and the page header";
    EXPECT_EQ(PlacedOn(2), (PlacedTexts{{"overlay", 0, 0}, {"header", 0, 5}, {"12", 0, 300}}));
    EXPECT_EQ(engine.PreparedPageNo, 0) << "output goes on on the page the row began on";
    EXPECT_EQ(page->CurY, 300) << "making a page keeps the output position";
    EXPECT_EQ(crossData.CrossRowCount, 12);

    // The second row splits at the same columns. Only the last object of each later page is
    // compared, because those pages still hold the first row's output.
    DrawRow(row, 320);
    EXPECT_EQ(PageCount(), 3) << "pages made ahead serve the next row";
    EXPECT_EQ(PlacedOn(1).back(), (PlacedText{"11", 150, 320}));
    EXPECT_EQ(PlacedOn(2).back(), (PlacedText{"12", 0, 320}));
}

TEST_F(Cross, APageHeaderGoesOnMadePagesOnlyWithOnFirstPageOrForARowAfterTheFirstPage)
{
    TfrBand& header = AddBand(bkPageHeader, "PageHeader1", 0, 30);
    AddMemo(header, 0, 0, 50, 20, "header");
    // A strip of 150 on a width of 200 holds one cell per page, so two cross rows make each drawn
    // row span two pages.
    TfrBand& crossData = AddCrossBand(bkCrossData, "CrossData1", 0, 150);
    crossData.DataSet = &Rows(2);
    TfrBand& row = AddBand(bkMasterData, "MasterData1", 100, 20);
    AddCell(crossData, row, 0, 0, 150, 20, "[COLUMN#]");

    DrawRow(row, 100);
    EXPECT_EQ(PlacedOn(1), (PlacedTexts{{"2", 0, 100}})) << "a continuation of the first page";

    // The first row filled prepared pages 0 and 1, so the next row begins on page 2 and its second
    // cell lands on page 3. That row no longer starts on the first page, so the header appears
    // even without kOnFirstPage.
    AdvancePage();
    DrawRow(row, 100);
    EXPECT_EQ(PlacedOn(3), (PlacedTexts{{"header", 0, 0}, {"2", 0, 100}}));
    EXPECT_EQ(engine.PreparedPageNo, 2);
}

TEST_F(Cross, TheCrossHeaderStartsEveryContinuationPageWhenItRepeats)
{
    TfrBand& crossHeader = AddCrossBand(bkCrossHeader, "CrossHeader1", 0, 50, band_flag::kRepeatHeader);
    TfrBand& crossData = AddCrossBand(bkCrossData, "CrossData1", 50, 30);
    crossData.DataSet = &Rows(12);
    TfrBand& row = AddBand(bkMasterData, "MasterData1", 100, 20);
    AddCell(crossHeader, row, 0, 0, 50, 20, "head");
    AddCell(crossData, row, 50, 0, 30, 20, "[COLUMN#]");

    DrawRow(row, 40);
    EXPECT_EQ(Texts(0), (std::vector<std::string>{"head", "1", "2", "3", "4", "5"}));
    // The repeated header takes 0 to 50 and leaves 150, room for five cells of 30, so twelve cross
    // rows split into 5, 5 and 2. Without the repeat the cells would start at x 0.
    EXPECT_EQ(PlacedOn(1), (PlacedTexts{{"head", 0, 40}, {"6", 50, 40}, {"7", 80, 40}, {"8", 110, 40},
                                        {"9", 140, 40}, {"10", 170, 40}}));
    EXPECT_EQ(PlacedOn(2), (PlacedTexts{{"head", 0, 40}, {"11", 50, 40}, {"12", 80, 40}}));
}

TEST_F(Cross, HeaderDataAndFooterCellsFollowEachOther)
{
    TfrBand& crossHeader = AddCrossBand(bkCrossHeader, "CrossHeader1", 0, 40);
    TfrBand& crossData = AddCrossBand(bkCrossData, "CrossData1", 60, 30);
    TfrBand& crossFooter = AddCrossBand(bkCrossFooter, "CrossFooter1", 150, 40);
    crossData.DataSet = &Rows(3);
    TfrBand& row = AddBand(bkMasterHeader, "MasterHeader1", 100, 20);
    AddCell(crossHeader, row, 0, 0, 40, 20, "name");
    // The cell sits 5 into a strip designed at 60. As the header's strip ends at 40, the first
    // cell is written at 40 + 5 = 45 and the others at steps of 30. The three strips end at 40 +
    // 90 = 130, where the footer starts, although it was designed at 150.
    AddCell(crossData, row, 65, 0, 20, 20, "[COLUMN#]");
    AddCell(crossFooter, row, 150, 0, 40, 20, "total");

    DrawRow(row, 10);
    EXPECT_EQ(PlacedOn(0), (PlacedTexts{{"name", 0, 10}, {"1", 45, 10}, {"2", 75, 10}, {"3", 105, 10},
                                        {"total", 130, 10}}))
        << "the data cells start where the header's strip ends, the footer after the last cell";
}

TEST_F(Cross, OnPrintColumnSetsTheWidthOfThatCellAndOfThoseAfterIt)
{
    TfrBand& crossData = AddCrossBand(bkCrossData, "CrossData1", 50, 30);
    crossData.DataSet = &Rows(7);
    TfrBand& row = AddBand(bkMasterData, "MasterData1", 100, 20);
    TfrMemoView& cell = AddCell(crossData, row, 50, 0, 30, 20, "[COLUMN#]");
    cell.BandAlign = baWidth;
    std::vector<int> asked;
    report->OnPrintColumn = [&](int columnNo, int& width) {
        asked.push_back(columnNo);
        // The width is set for column 3 alone, and later calls leave it untouched, so the
        // placements below show whether it carries over.
        if (columnNo == 3)
            width = 60;
    };
    std::vector<TfrBand*> begun;
    report->OnBeginColumn = [&](TfrBand* band) { begun.push_back(band); };

    DrawRow(row, 0);
    // The row runs over three pages, yet the event fires once, with the row band and not the cross
    // band.
    EXPECT_EQ(begun, std::vector<TfrBand*>{&row});
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    // Column 3 covers 110 to 170. Column 4, now also 60 wide, would end at 230 and opens the next
    // page, which holds three such cells up to 180.
    EXPECT_EQ(PlacedOn(0), (PlacedTexts{{"1", 50, 0}, {"2", 80, 0}, {"3", 110, 0}}));
    EXPECT_EQ(PlacedOn(1), (PlacedTexts{{"4", 0, 0}, {"5", 60, 0}, {"6", 120, 0}}));
    EXPECT_EQ(PlacedOn(2), (PlacedTexts{{"7", 0, 0}}));
    const auto& written = Written(0);
    EXPECT_EQ(written[0]->Width, 30);
    EXPECT_EQ(written[2]->Width, 60) << "a cell as wide as its cross band takes the new width";
    EXPECT_EQ(written[2]->BandAlign, baNone);
}

TEST_F(Cross, AMasterFooterAfterTheRowsWereUsedUpGetsAsManyCellsAsTheWidestRow)
{
    TfrBand& crossData = AddCrossBand(bkCrossData, "CrossData1", 0, 30);
    TfrDataset& rows = Rows(3);
    crossData.DataSet = &rows;
    TfrBand& data = AddBand(bkMasterData, "MasterData1", 100, 20);
    TfrBand& footer = AddBand(bkMasterFooter, "MasterFooter1", 200, 20);
    AddCell(crossData, data, 0, 0, 30, 20, "[COLUMN#]");
    AddCell(crossData, footer, 0, 0, 30, 20, "f[COLUMN#]");

    DrawRow(data, 0);
    // The dataset grows between the two rows, so CrossRowCount has to keep the larger count of 5
    // and not the 3 of the first row.
    rows.RangeEndCount = 5;
    DrawRow(data, 20);
    rows.RangeEndCount = 0; // the data loop used the rows up
    DrawRow(footer, 40);
    EXPECT_EQ(crossData.CrossRowCount, 5);
    const std::vector<std::string> texts = Texts(0);
    // The footer's cells come last, after the 3 and 5 cells of the data rows. With the dataset now
    // at 0 rows, their number can come only from the remembered count.
    EXPECT_EQ(std::vector<std::string>(texts.end() - 5, texts.end()),
              (std::vector<std::string>{"f1", "f2", "f3", "f4", "f5"}));
    EXPECT_EQ(texts.size(), 3u + 5u + 5u);
}

TEST_F(Cross, APageFooterWritesNoCells)
{
    TfrBand& crossData = AddCrossBand(bkCrossData, "CrossData1", 0, 30);
    // The dataset does have rows and the cell is linked to the footer, so the empty page below
    // follows from the kind of band.
    crossData.DataSet = &Rows(3);
    TfrBand& footer = AddBand(bkPageFooter, "PageFooter1", 900, 20);
    AddCell(crossData, footer, 0, 0, 30, 20, "[COLUMN#]");
    DrawRow(footer, 900);
    EXPECT_TRUE(Written(0).empty());
}

TEST_F(Cross, ARowIsAsTallAsItsTallestCellOverAllCrossRows)
{
    TfrBand& crossData = AddCrossBand(bkCrossData, "CrossData1", 0, 40);
    crossData.DataSet = &Rows(3);
    TfrBand& row = AddBand(bkMasterData, "MasterData1", 100, 20, band_flag::kStretched);
    const std::string longText = "many words that wrap in a narrow cell";
    // The long text falls in the middle column, so a measurement that kept just the first or the
    // last cross row would come out too small.
    TfrMemoView& cell = AddCell(crossData, row, 0, 5, 40, 20, "[IF(COLUMN# = 2, '" + longText + "', 'x')]");
    std::vector<int> asked;
    report->OnPrintColumn = [&](int columnNo, int& width) { asked.push_back(columnNo); };

    // A memo outside the report, with the same width and text, gives the expected height without
    // relying on fixed font measurements. The 5 added below is the cell's top within the row.
    TfrMemoView alone;
    alone.SetBounds(0, 0, 40, 20);
    alone.Memo = StringList{longText};
    const std::int32_t tallest = 5 + alone.CalcHeight();
    // The design puts the cell's bottom at 5 + 20 = 25. Demanding more than 40 makes sure the text
    // really wraps, so the checks below can't pass on design heights.
    ASSERT_GT(tallest, 40);

    EXPECT_EQ(MeasureCrossRows(row), tallest);
    EXPECT_EQ(row.MeasuredHeight, tallest);
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(cell.PrintPhase, ppFull) << "each cross row's cell is expanded afresh when it is written";
    EXPECT_EQ(cell.SavedHeight, 20);
}

TEST_F(Cross, ADrawnRowWritesItsCellsWhereItIsOutputAndStretchesToItsTallestCell)
{
    TfrBand& crossData = AddCrossBand(bkCrossData, "CrossData1", 0, 40);
    crossData.DataSet = &Rows(3);
    TfrBand& row = AddBand(bkMasterData, "MasterData1", 100, 20, band_flag::kStretched);
    // This object starts at 150, to the right of the three cells, which end at 120. It is written
    // before them, which fixes the indexes used below.
    AddMemo(row, 150, 0, 40, 20, "own");
    AddCell(crossData, row, 0, 0, 40, 20, "[IF(COLUMN# = 2, 'many words that wrap in a narrow cell', COLUMN#)]");
    TfrMemoView alone;
    alone.SetBounds(0, 0, 40, 20);
    alone.Memo = StringList{"many words that wrap in a narrow cell"};
    const std::int32_t tallest = alone.CalcHeight();

    page->CurY = 100;
    EXPECT_FALSE(row.Draw());
    EXPECT_EQ(page->CurY, 100 + tallest);
    const std::vector<PlacedText> placed = PlacedOn(0);
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_EQ(placed[0], (PlacedText{"own", 150, 100}));
    EXPECT_EQ(placed[1], (PlacedText{"1", 0, 100}));
    EXPECT_EQ(placed[3], (PlacedText{"3", 80, 100}));
    // Index 1 is the cell with the short text "1", designed 20 high, so its height can come only
    // from the wrapped text in column 2.
    EXPECT_EQ(Written(0)[1]->Height, tallest) << "a stretched cell reaches the row's bottom";
}
