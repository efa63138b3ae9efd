// Run-time bands output onto pages the fixture starts: space check, moves to the next column and
// page, splitting, stretching, band columns, the column footer's room.
#include "tests/building/bands_fixture.h"

#include "barcode/barcode_registration.h"
#include "barcode/barcode_view.h"
#include "platform/dataset_memory.h"
#include "report/picture.h"

#include <fstream>
#include <map>
#include <iterator>

namespace {

std::vector<std::int32_t> Tops(const std::vector<std::unique_ptr<TfrView>>& views)
{
    std::vector<std::int32_t> tops;
    for (const auto& view : views)
        tops.push_back(view->Top);
    return tops;
}

// Three band columns 200 wide with gaps of 20; the text that gives each record its height.
TfrMemoView& InThreeBandColumns(TfrBand& data)
{
    // A record's text at 5 is written at 5, 225 or 445, as each band column starts 200 + 20 after
    // the one before.
    data.View->Columns = 3;
    data.View->ColumnWidth = 200;
    data.View->ColumnGap = 20;
    data.Page->Objects.push_back(std::make_unique<TfrMemoView>());
    auto* memo = static_cast<TfrMemoView*>(data.Page->Objects.back().get());
    memo->SetBounds(5, 0, 150, data.Height);
    memo->PreparedMode = 1;
    memo->ParentBand = &data;
    // The page owns the text and the band holds a plain pointer to it, so the text must stay in
    // the page's list for as long as the band is drawn.
    data.Objects.push_back(memo);
    return *memo;
}

} // namespace

TEST_F(Bands, ABandThatDoesNotFitMovesWholeToTheNextColumnThenTheNextPage)
{
    page->Columns = 2;
    page->ColumnWidth = 340;
    page->ColumnGap = 20;
    TfrBand& data = AddBand(bkMasterData, "MasterData1", 100, 100);
    AddMemo(data, 10, 5, 100, 20, "row");
    // 950 + 100 runs past the bottom at 1000. The band asks the fixture for the next column, which
    // puts CurY back to the column top at 0, and the output then advances it to 100.
    page->CurY = 950;
    EXPECT_TRUE(data.Draw()) << "it did not fit where it was to go";
    EXPECT_EQ(page->ColumnIndex, 1);
    EXPECT_EQ(page->CurY, 100);
    ASSERT_EQ(Written(0).size(), 1u);
    EXPECT_EQ(Written(0)[0]->Left, 10 + 360) << "shifted into the second column";
    EXPECT_EQ(Written(0)[0]->Top, 5);

    // The page is already in its second and last column, so the same request now ends in
    // AdvancePage. That also takes the column shift back, which is why Left is 10 again.
    page->CurY = 950;
    EXPECT_TRUE(data.Draw());
    EXPECT_EQ(pagesStarted, 1) << "after the last column a new page";
    ASSERT_EQ(Written(1).size(), 1u);
    EXPECT_EQ(Written(1)[0]->Left, 10);

    EXPECT_FALSE(data.Draw()) << "it fits below the first";
    EXPECT_EQ(page->CurY, 200);
}

TEST_F(Bands, TheColumnFooterHeightIsKeptFreeAndTheFooterItselfNeverMoves)
{
    // Its height of 50 lowers the limit for other bands from 1000 to 950, so the data band below,
    // ending at 960, has to move.
    AddBand(bkColumnFooter, "ColumnFooter1", 900, 50);
    TfrBand& data = AddBand(bkMasterData, "MasterData1", 100, 100);
    AddMemo(data, 0, 0, 100, 20, "row");
    page->CurY = 860; // 860 + 100 fits the page but not above the column footer
    EXPECT_TRUE(data.Draw());
    EXPECT_EQ(pagesStarted, 1);

    TfrBand& footer = *chains[bkColumnFooter];
    AddMemo(footer, 0, 0, 100, 20, "footer");
    // 990 + 50 = 1040 lies past the bottom, yet the footer is written without starting a page. If
    // it could move, the room kept free for it would be of no use.
    page->CurY = 990;
    EXPECT_FALSE(footer.Draw()) << "a column footer goes where it is asked";
    EXPECT_EQ(pagesStarted, 1);
    EXPECT_EQ(page->CurY, 1040);
}

TEST_F(Bands, ABandTallerThanTheContentAreaSplitsAtTheTopOrWhereItIsMovedTo)
{
    // Two texts 1200 apart in a band 1400 high: room on a page is 1000 - 2.
    const auto addTallBand = [&] {
        TfrBand& data = AddBand(bkMasterData, "MasterData1", 100, 1400);
        AddMemo(data, 0, 0, 100, 20, "first");
        AddMemo(data, 0, 1200, 100, 20, "second");
        return &data;
    };
    // The band is added without the split flag, so Breaked has to be switched on by Draw for this
    // output and off again after it.
    TfrBand* data = addTallBand();
    EXPECT_FALSE(data->Draw()) << "met at the top of the content area: split without moving";
    EXPECT_FALSE(data->Breaked) << "splitting was for that output only";
    EXPECT_EQ(Texts(0), (std::vector<std::string>{"first"}));
    EXPECT_EQ(Texts(1), (std::vector<std::string>{"second"}));
    // The first page takes 998 units of the band, so the text at 1200 lands at 202 on the second.
    // With its height of 20 the output position ends at 222, not at the band's full 1400.
    EXPECT_EQ(Tops(Written(1)), (std::vector<std::int32_t>{1200 - 998}));
    EXPECT_EQ(page->CurY, 1200 - 998 + 20) << "the split advances by what the last page used";

    // Met lower down, it moves to a fresh page and splits there instead of running past its bottom.
    page->CurY = 700;
    // From 700 the band first moves to page 2, which the true result reports, and splits from
    // there onto page 3. Pages 0 and 1 belong to the first output.
    EXPECT_TRUE(data->Draw());
    EXPECT_EQ(PageCount(), 4);
    EXPECT_EQ(Texts(2), (std::vector<std::string>{"first"}));
    EXPECT_EQ(Texts(3), (std::vector<std::string>{"second"}));
}

TEST_F(Bands, AnObjectThatCanNeverFitIsWrittenOnAFreshPageAndTheBuildGoesOn)
{
    // The split flag is set by design here. The short text fits on the first page, while the
    // picture can neither be cut nor fit on another page, so the band must not go on asking for
    // pages.
    TfrBand& data = AddBand(bkMasterData, "MasterData1", 0, 1500, band_flag::kBreaked);
    AddMemo(data, 0, 0, 100, 20, "above");
    page->Objects.push_back(std::make_unique<TfrPictureView>());
    TfrView* picture = page->Objects.back().get();
    picture->SetBounds(0, 100, 100, 1300); // taller than any page and not cut into parts
    picture->PreparedMode = 1;
    picture->ParentBand = &data;
    data.Objects.push_back(picture);

    data.Draw();
    EXPECT_EQ(PageCount(), 2) << "the picture goes on the next page, running past its bottom";
    ASSERT_EQ(Written(1).size(), 1u);
    EXPECT_EQ(Written(1)[0]->Top, 0);
    EXPECT_EQ(Written(1)[0]->Height, 1300);
    EXPECT_EQ(picture->Top, 100) << "objects get their design place back";
    // The last page used holds just the picture, from 0 to 1300. The 100 units above it in the
    // design do not count there.
    EXPECT_EQ(page->CurY, 1300);
}

TEST_F(Bands, AStretchedBandAdvancesByItsTallestTextAndStretchedObjectsReachItsBottom)
{
    TfrBand& data = AddBand(bkMasterData, "MasterData1", 100, 40, band_flag::kStretched);
    TfrMemoView& tall = AddMemo(data, 0, 0, 100, 40, "");
    tall.Memo = NumberedLines(8);
    tall.Flags = 0; // not stretched itself: keeps its own height
    TfrMemoView& side = AddMemo(data, 200, 10, 100, 30, "side");
    side.Flags = memo_flag::kStretched;
    page->CurY = 50;
    EXPECT_FALSE(data.Draw());
    // Eight lines of 15 and 2 units more make 122, well above the designed band height of 40.
    const std::int32_t needed = 8 * 15 + 2;
    EXPECT_EQ(page->CurY, 50 + needed);
    EXPECT_EQ(data.MeasuredHeight, needed);
    const auto& written = Written(0);
    ASSERT_EQ(written.size(), 2u);
    // The band starts at 50 and the text lies 10 below its top. Its height becomes 122 - 10 = 112,
    // so that both end at 172.
    EXPECT_EQ(written[1]->Top, 60);
    EXPECT_EQ(written[1]->Height, needed - 10) << "reaches the band's bottom";
    EXPECT_EQ(tall.Height, 40);
    EXPECT_EQ(side.Height, 30) << "design heights come back";
}

TEST_F(Bands, BandColumnsPlaceRecordsSideBySideAndTheNextRowBelowTheTallest)
{
    TfrBand& data = AddBand(bkMasterData, "MasterData1", 100, 30, band_flag::kStretched);
    TfrMemoView& memo = InThreeBandColumns(data);
    // The second record is the tallest of the first row, with 4 * 15 + 2 = 62. The fourth starts a
    // new row at 62, although the records beside the tallest one end higher.
    const std::vector<int> lineCounts = {1, 4, 2, 1};
    for (int lines : lineCounts) {
        memo.Memo = NumberedLines(lines);
        data.Draw();
    }
    const auto& written = Written(0);
    ASSERT_EQ(written.size(), 4u);
    std::vector<std::pair<std::int32_t, std::int32_t>> places;
    for (const auto& view : written)
        places.emplace_back(view->Left, view->Top);
    const std::int32_t tallest = 4 * 15 + 2;
    EXPECT_EQ(places, (std::vector<std::pair<std::int32_t, std::int32_t>>{{5, 0}, {225, 0}, {445, 0}, {5, tallest}}));

    // Another band after a half-filled row goes below the row's tallest record.
    TfrBand& footer = AddBand(bkMasterFooter, "MasterFooter1", 200, 20);
    AddMemo(footer, 0, 0, 100, 20, "footer");
    // This fifth record joins the fourth in the row that starts at 62. With 3 * 15 + 2 = 47 it is
    // the row's tallest, so the footer goes to 62 + 47 = 109.
    memo.Memo = NumberedLines(3);
    data.Draw();
    footer.Draw();
    // The page has to be read again: this call rebuilds its objects, and the earlier reference in
    // written must not be used after it.
    const auto& after = Written(0);
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(after[4]->Left, 225);
    EXPECT_EQ(after[5]->Left, 0);
    EXPECT_EQ(after[5]->Top, tallest + 3 * 15 + 2);
}

TEST_F(Bands, ScriptRequestsAndStopping)
{
    TfrBand& data = AddBand(bkMasterData, "MasterData1", 100, 20);
    AddMemo(data, 0, 0, 100, 20, "row");
    data.PendingNewPages = 0;
    engine.SharedInterpreter->CompileScript(StringList{"NEWPAGE(0)"}, data.Script, *engine.WrapBuffer);
    // The script runs before the band is placed, so the row ends up on page 1 and page 0 stays
    // without it.
    data.Draw();
    EXPECT_EQ(pagesStarted, 1) << "NEWPAGE in the band script ends the page first";
    EXPECT_EQ(Written(1).size(), 1u);

    engine.SharedInterpreter->CompileScript(StringList{"STOPREPORT(0)"}, data.Script, *engine.WrapBuffer);
    std::vector<std::string> events;
    // Set after the first output, so that an event could come from the stopped one alone. A
    // stopped band returns false, writes nothing and does not announce its end.
    report->OnEndBand = [&](TfrBand*) { events.push_back("end"); };
    EXPECT_FALSE(data.Draw());
    EXPECT_EQ(Written(1).size(), 1u) << "a stopped report writes nothing more";
    EXPECT_TRUE(events.empty());
}

TEST_F(Bands, AnInvisibleBandDrawsItsChildOnlyWhenAskedAndStillCounts)
{
    TfrBand& data = AddBand(bkMasterData, "MasterData1", 100, 20);
    AddMemo(data, 0, 0, 100, 20, "row");
    TfrBand& child = AddBand(bkChild, "Child1", 200, 20);
    AddMemo(child, 0, 0, 100, 20, "child");
    data.Child = &child;
    data.Visible = false;
    data.Draw();
    EXPECT_TRUE(Written(0).empty());
    // An invisible band leaves out its own objects and, without this setting, its child as well.
    // The texts add up on the page, so the last check lists the child of this output before the
    // row and child of the next.
    data.PrintChildIfInvisible = true;
    data.Draw();
    EXPECT_EQ(Texts(0), (std::vector<std::string>{"child"}));
    data.Visible = true;
    data.Draw();
    EXPECT_EQ(Texts(0), (std::vector<std::string>{"child", "row", "child"}));
}

TEST_F(Bands, DataSourcesBindByNameAndASimpleReportsMasterRunsOverItsDataset)
{
    TfrBand& data = AddBand(bkMasterData, "MasterData1", 100, 20);
    // A plain number as the source makes a virtual dataset with that many rows, which the band
    // gives up in ReleaseDataSets.
    data.BindDataSource("3");
    ASSERT_NE(data.DataSet, nullptr);
    EXPECT_TRUE(data.DataSetIsVirtual);
    int rows = 0;
    for (data.DataSet->First(); !data.DataSet->Eof(); data.DataSet->Next())
        ++rows;
    EXPECT_EQ(rows, 3);
    data.ReleaseDataSets();
    EXPECT_EQ(data.DataSet, nullptr);

    TfrUserDataset own(&owner);
    report->SetDataset(&own);
    data.BindDataSource("");
    EXPECT_EQ(data.DataSet, &own);
    TfrBand& detail = AddBand(bkDetailData, "DetailData1", 200, 20);
    detail.BindDataSource("");
    EXPECT_EQ(detail.DataSet, nullptr);
    TfrBand& group = AddBand(bkGroupHeader, "GroupHeader1", 50, 20);
    // For a group header the source is its condition. It is compiled to postfix form and evaluated
    // later, here 1 + 2 to 3, and no dataset is opened by name.
    group.BindDataSource("1 + 2");
    EXPECT_EQ(engine.SharedParser->EvaluatePostfix(group.ConditionPostfix).ToInteger(), 3);
    // The band still points to own, a local object, and lets go of it before the test ends.
    data.ReleaseDataSets();
}

TEST_F(Bands, BandObjectsReachTheirRunTimeBandWhileBuilding)
{
    TfrBand& data = AddBand(bkMasterData, "MasterData1", 100, 20);
    TfrBandView& view = *data.View;
    // While building, a property set on the band object goes to the design object and to its
    // run-time band. Reading Top gives the run-time band's value, which moves during output.
    view.AssignProperty("Left", Variant(5));
    EXPECT_EQ(view.Left, 5);
    EXPECT_EQ(data.Left, 5);
    data.Top = 345; // while it is output
    EXPECT_EQ(view.QueryProperty("Top").ToInteger(), 345) << "the run-time band's place";
    view.AssignProperty("Breaked", Variant(true));
    EXPECT_TRUE(data.Breaked);
    view.AssignProperty("Visible", Variant(false));
    EXPECT_FALSE(data.Visible);

    EXPECT_TRUE(view.QueryProperty("EOF").IsNull()) << "no dataset";
    view.AssignProperty("DataSource", Variant("1"));
    ASSERT_NE(data.DataSet, nullptr);
    Variant result;
    // The source "1" has a single row: after FIRST the dataset stands on it, and one NEXT reaches
    // the end.
    view.CallMethod("FIRST", {}, {}, {}, result);
    EXPECT_FALSE(view.QueryProperty("EOF").ToBoolean());
    view.CallMethod("NEXT", {}, {}, {}, result);
    EXPECT_TRUE(view.QueryProperty("EOF").ToBoolean());

    TfrBand& child = AddBand(bkChild, "Child1", 300, 20);
    view.AssignProperty("ChildBand", Variant("Child1"));
    EXPECT_EQ(data.Child, &child);
    // A name that matches no band clears the link instead of keeping the old child, while the
    // design object keeps the name as given.
    view.AssignProperty("ChildBand", Variant("Nothing"));
    EXPECT_EQ(data.Child, nullptr);
    EXPECT_EQ(view.ChildBand, "Nothing");

    TfrBand& group = AddBand(bkGroupHeader, "GroupHeader1", 50, 20);
    group.View->AssignProperty("Condition", Variant("2 * 3"));
    EXPECT_EQ(group.View->FormatText, "2 * 3");
    EXPECT_EQ(engine.SharedParser->EvaluatePostfix(group.ConditionPostfix).ToInteger(), 6);
    // From here on, changes reach the design object alone. The compiled condition still gives 6
    // and the band's Left stays 5, although the design object already holds the new values.
    engine.RenderMode = rmDesign;
    group.View->AssignProperty("Condition", Variant("7"));
    view.AssignProperty("Left", Variant(9));
    EXPECT_EQ(group.View->FormatText, "7");
    EXPECT_EQ(engine.SharedParser->EvaluatePostfix(group.ConditionPostfix).ToInteger(), 6) << "not while designing";
    EXPECT_EQ(data.Left, 5);
    data.ReleaseDataSets();
}

TEST_F(Bands, AnExpressionErrorInAnObjectStopsTheBuildWithItsReport)
{
    TfrBand& data = AddBand(bkMasterData, "MasterData1", 100, 20);
    AddMemo(data, 0, 0, 100, 20, "before");
    // Objects are output in the order they were added. The first text is on the page when this one
    // fails, and the third is not reached.
    TfrMemoView& failing = AddMemo(data, 100, 0, 100, 20, "[NOSUCHNAME]");
    AddMemo(data, 200, 0, 100, 20, "after");
    data.Draw();
    EXPECT_TRUE(report->Terminated);
    // The failure ends the build through flags on the report and the engine, and the error text
    // names the object, so the user can find it.
    EXPECT_TRUE(engine.LoadErrorFlag);
    EXPECT_NE(engine.ErrorText.find(failing.Name), std::string::npos);
    EXPECT_EQ(Texts(0), (std::vector<std::string>{"before"})) << "nothing after the failing object";
    EXPECT_EQ(failing.Left, 100) << "its place is given back";
}

TEST_F(Bands, TheFirstPassOfATwoPassBuildOnlyRunsTheObjectsScripts)
{
    TfrBand& data = AddBand(bkMasterData, "MasterData1", 100, 20);
    TfrMemoView& memo = AddMemo(data, 0, 0, 100, 20, "row");
    SetVariable("RUNS", Variant(0));
    engine.SharedInterpreter->CompileScript(StringList{"RUNS := RUNS + 1"}, memo.Script, *engine.WrapBuffer);
    engine.SuppressDrawing = true;
    data.Draw();
    // The first output raised RUNS to 1. Marked as measured, the text must not run its script
    // again, or the count would be 2.
    memo.PrintPhase = ppMeasured;
    data.Draw(); // a measured text has run its script already
    engine.SuppressDrawing = false;
    EXPECT_EQ(engine.ScriptVariables->GetValueByName("RUNS").ToInteger(), 1);
    EXPECT_TRUE(Written(0).empty());
    // Two outputs of 20 each. If the first pass did not move the position, its page breaks would
    // fall elsewhere than in the final pass.
    EXPECT_EQ(page->CurY, 40) << "the output position moves as in the final pass";
}

TEST_F(Bands, ABandScriptThatSetsCurYAfterANewPageKeepsItThere)
{
    TfrBand& data = AddBand(bkMasterData, "MasterData1", 100, 20);
    AddMemo(data, 0, 0, 100, 20, "row");
    engine.SharedInterpreter->CompileScript(StringList{"CURY := 300"}, data.Script, *engine.WrapBuffer);
    data.Draw();
    EXPECT_EQ(Tops(Written(0)), (std::vector<std::int32_t>{300}));
    // The script only asks for the page, which starts after the script has ended and puts CurY to
    // 0. The 500 set by the script must therefore be restored after the page change.
    engine.SharedInterpreter->CompileScript(StringList{"begin NEWPAGE(0); CURY := 500 end"}, data.Script, *engine.WrapBuffer);
    data.Draw();
    EXPECT_EQ(Tops(Written(1)), (std::vector<std::int32_t>{500})) << "the position set before the new page";
}

TEST_F(Bands, APictureBoundToABlobFieldPrintsThePictureOfTheRecord)
{
    std::ifstream file(std::string(TALWICK_TEST_DATA) + "/images/bmp24.bmp", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function named bytes.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A missing file reads as an empty string, which would make the picture check below fail for
    // the wrong reason.
    ASSERT_FALSE(bytes.empty());
    auto* table = new TMemoryTable(&owner);
    table->AddFieldDef("Photo", ftBlob);
    table->AppendRow({Variant(bytes)});
    table->AppendRow({Variant::Null()});
    table->Open();
    TfrBand& data = AddBand(bkMasterData, "MasterData1", 100, 60);
    page->Objects.push_back(std::make_unique<TfrPictureView>());
    auto* picture = static_cast<TfrPictureView*>(page->Objects.back().get());
    picture->SetBounds(0, 0, 50, 50);
    picture->PreparedMode = 1;
    picture->ParentBand = &data;
    picture->FieldDataSet = table;
    picture->DataFieldName = "Photo";
    data.Objects.push_back(picture);
    data.Draw();
    // Each output takes the field from the table's current row: the picture from the first, null
    // from the second.
    table->Next();
    data.Draw();
    const auto& written = Written(0);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(static_cast<TfrPictureView&>(*written[0]).Picture.Kind, GraphicKind::Bitmap);
    EXPECT_TRUE(static_cast<TfrPictureView&>(*written[1]).Picture.Empty()) << "a null field: no picture";
}

TEST_F(Bands, ABarcodeWritesTheValueOfItsExpressionOrZero)
{
    TfrBand& data = AddBand(bkMasterData, "MasterData1", 100, 60);
    page->Objects.push_back(std::make_unique<TfrBarCodeView>());
    TfrView* barcode = page->Objects.back().get();
    barcode->SetBounds(0, 0, 100, 50);
    barcode->PreparedMode = 1;
    barcode->ParentBand = &data;
    data.Objects.push_back(barcode);
    RegisterBarcodeObject(engine); // so that the page reads it back
    SetVariable("CODE", Variant(4006381));
    for (const char* line : {"[CODE]", "[NOSUCHNAME]", "12345"}) {
        barcode->Memo = StringList{line};
        data.Draw();
    }
    EXPECT_EQ(Texts(0), (std::vector<std::string>{"4006381", "0", "12345"}));
    EXPECT_FALSE(report->Terminated) << "a failing code is no build error";
}

TEST_F(Bands, ABandIsNotOutputAgainFromInsideItsOwnOutput)
{
    TfrBand& first = AddBand(bkChild, "Child1", 100, 20);
    AddMemo(first, 0, 0, 100, 20, "first");
    TfrBand& second = AddBand(bkChild, "Child2", 200, 20);
    AddMemo(second, 0, 0, 100, 20, "second");
    first.Child = &second;
    second.Child = &first; // child bands that lead back
    // The first band outputs the second as its child, whose own child is the first again. That one
    // is still being output, so the call is refused and the recursion ends.
    first.Draw();
    EXPECT_EQ(Texts(0), (std::vector<std::string>{"first", "second"}));
}

TEST_F(Bands, ObjectsAlignToTheirNeighboursInTheBandWhileItIsOutput)
{
    TfrBand& data = AddBand(bkMasterData, "MasterData1", 100, 20);
    TfrMemoView& first = AddMemo(data, 30, 5, 50, 10, "first");
    TfrMemoView& second = AddMemo(data, 200, 5, 50, 10, "second");
    first.BandAlign = baLeft;
    second.BandAlign = baLeft;
    page->CurY = 400;
    data.Draw();
    const auto& written = Written(0);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0]->Left, 0) << "against the content edge";
    // 80 is 30 + 50, the neighbour's right edge at its design place, although the neighbour itself
    // was written at 0. With CurY at 400, a comparison of page positions with band positions would
    // not find the two side by side.
    EXPECT_EQ(written[1]->Left, 80) << "after its neighbour in the band, which lies band-relative";
}

TEST_F(Bands, ASplitTextPushesDownOnlyTheObjectsBelowItWithinItsSpan)
{
    TfrBand& data = AddBand(bkMasterData, "MasterData1", 100, 200, band_flag::kBreaked);
    TfrMemoView& text = AddMemo(data, 0, 0, 100, 10 * 15 + 2, "");
    text.Memo = NumberedLines(10);
    // This text spans 50 to 150 and overlaps the split text, which spans 0 to 100. The one at 300
    // shares no width with it and serves as the reference for the shift.
    AddMemo(data, 50, 160, 100, 20, "below");
    AddMemo(data, 300, 160, 100, 20, "beside");
    page->CurY = 900; // 98 units of room: six of the ten lines
    data.Draw();
    ASSERT_EQ(PageCount(), 2);
    const auto& first = Written(0);
    ASSERT_EQ(first.size(), 1u);
    const std::size_t linesHere = first[0]->Memo.size();
    const auto& second = Written(1);
    ASSERT_EQ(second.size(), 3u);
    std::map<std::string, const TfrView*> byText;
    // Four letters are enough to tell the three apart: "line", "belo" and "besi". The order in
    // which they were written does not matter then.
    for (const auto& view : second)
        byText[view->Memo.front().substr(0, 4)] = view.get();
    ASSERT_EQ(byText.size(), 3u);
    std::vector<std::string> rest;
    for (const std::string& line : byText["line"]->Memo) {
        // Entries that hold a paragraph mark alone are left out, and the others are cut at their
        // mark, leaving the bare line text for comparison.
        if (line != std::string(1, ParagraphMark))
            rest.push_back(line.substr(0, line.find(ParagraphMark)));
    }
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest.front(), "line " + std::to_string(linesHere + 1)) << "the rest goes on where the first part ended";
    EXPECT_EQ(rest.back(), "line 10");
    EXPECT_EQ(byText["line"]->Top, 0);
    // The part on the first page was 99 high: (99 - 4) mod 15 + 4 = 9 left over below its last line.
    EXPECT_EQ(byText["belo"]->Top - byText["besi"]->Top, 9) << "only the object within the text's span moves down";
    EXPECT_EQ(text.Height, 10 * 15 + 2) << "design geometry back";
}

TEST_F(Bands, ALongSplitTextCarriesEveryWrappedLineOnceAndInOrder)
{
    // Paragraphs of numbered words wrap into lines no two of which are alike.
    StringList paragraphs;
    for (int p = 0; p < 120; ++p) {
        std::string text;
        for (int w = 0; w < 30; ++w)
            text += "p" + std::to_string(p) + "w" + std::to_string(w) + " ";
        paragraphs.push_back(text);
    }
    TfrBand& data = AddBand(bkMasterData, "MasterData1", 100, 40);
    TfrMemoView& text = AddMemo(data, 0, 0, 180, 40, "");
    text.Memo = paragraphs;
    AddMemo(data, 0, 50, 100, 20, "below");
    struct Case {
        const char* what;
        bool stretched; // else the band splits as it stands, its text as tall as its lines
        std::int32_t startY;
    };
    for (const Case& c : {Case{"stretched text in a stretched band", true, 0},
                          Case{"text of its own height begun low on a page", false, 900}}) {
        SCOPED_TRACE(c.what);
        text.Flags = memo_flag::kWordWrap | (c.stretched ? memo_flag::kStretched : 0);
        text.Height = 40;
        text.PrintPhase = ppFull;
        text.CalcHeight();
        const StringList wrapped = text.ExpandedMemo;
        ASSERT_GT(wrapped.size(), 600u);
        text.PrintPhase = ppFull;
        data.Stretched = c.stretched;
        data.Breaked = !c.stretched;
        if (!c.stretched) {
            text.Height = text.TextHeight + 2;
            data.Height = text.Height + 30;
        }
        report->PreparedPages->Clear();
        AdvancePage();
        page->CurY = c.startY;
        data.Draw();
        ASSERT_GT(PageCount(), 10);
        std::vector<std::string> printed;
        for (int index = 0; index < PageCount(); ++index) {
            std::size_t here = printed.size();
            for (const auto& view : Written(index)) {
                if (view->Name != text.Name)
                    continue;
                for (const std::string& line : view->Memo) {
                    if (line != std::string(1, ParagraphMark)) // the mark a part without a paragraph end gets
                        printed.push_back(line);
                }
            }
            EXPECT_GT(printed.size(), here) << "page " << index << " carries a part";
        }
        EXPECT_EQ(printed, wrapped);
    }
}

TEST_F(Bands, OnAPagePrintedOnlyThroughASubreportABandThatDoesNotFitWaits)
{
    TfrBand& data = AddBand(bkMasterData, "MasterData1", 100, 100);
    AddMemo(data, 0, 0, 100, 20, "row");
    page->SubreportOnly = true;
    page->CurY = 950;
    // The true result still says that the band did not fit, but neither a page nor any output
    // follows from it.
    EXPECT_TRUE(data.Draw());
    EXPECT_EQ(pagesStarted, 0);
    EXPECT_TRUE(Written(0).empty()) << "the subreport continues it on its next page";
}

TEST_F(Bands, ABandColumnRecordThatMovesToANewPageStartsARowThere)
{
    TfrBand& data = AddBand(bkMasterData, "MasterData1", 100, 40, band_flag::kStretched);
    TfrMemoView& memo = InThreeBandColumns(data);
    // A record of four lines needs 62 units and 940 + 62 passes the bottom, so the third record
    // moves. It starts in the first band column at 5 and not in the third at 445, and the fourth
    // goes beside it.
    page->CurY = 940;
    for (int lines : {1, 1, 4, 1}) {
        memo.Memo = NumberedLines(lines);
        data.Draw();
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> places;
    for (int index : {0, 1}) {
        for (const auto& view : Written(index))
            places.emplace_back(view->Left, view->Top);
    }
    EXPECT_EQ(places, (std::vector<std::pair<std::int32_t, std::int32_t>>{{5, 940}, {225, 940}, {5, 0}, {225, 0}}));
}
