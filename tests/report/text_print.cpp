// Text objects measuring and printing themselves while a band is output: print phases, before-print
// replacement, suppressed repetitions, band alignment, split parts and the two height helpers.
#include "tests/building/bands_fixture.h"

#include "platform/string_list.h"
#include "report/object_stream.h"

namespace {

// Takes one text object, "[V]" on a master data band, through measuring with CalcHeight and
// writing with PrintToPage. A test sets V, runs one or both, then checks the return value, the
// object's own fields or the copy read back from the stream. PrintPhase links the two calls:
// measuring leaves ppMeasured, which lets the next print reuse the measured lines, and a finished
// print leaves ppFull.
class TextPrint : public Bands {
protected:
    TextPrint()
    {
        band = &AddBand(bkMasterData, "MasterData1", 100, 40);
        memo = &AddMemo(*band, 10, 0, 200, 40, "[V]");
        engine.ActiveBand = band;
        band->Top = 300; // as while the band is output
        band->MeasuredHeight = 40;
    }

    // Prints the memo once into a fresh stream; the records written.
    int Print()
    {
        MemoryStream stream;
        memo->PrintToPage(stream);
        // The stream gets no version byte here, so any size above zero comes from the object
        // itself.
        return stream.Size() > 0 ? 1 : 0;
    }
    std::vector<std::string> Lines(const TfrView& view) const
    {
        std::vector<std::string> lines;
        for (std::string line : view.Memo) {
            // Works on a copy of each line, so the view keeps its paragraph marks while tests
            // compare bare text.
            std::erase(line, ParagraphMark);
            lines.push_back(line);
        }
        return lines;
    }
    void Compile(const std::string& script) { engine.SharedInterpreter->CompileScript(StringList{script}, memo->Script, *engine.WrapBuffer); }

    TfrBand* band = nullptr;
    TfrMemoView* memo = nullptr;
};

} // namespace

TEST_F(TextPrint, AnInvisibleTextWritesNothingAndMeasuresZero)
{
    SetVariable("V", Variant("x"));
    Compile("Visible := 0");
    EXPECT_EQ(Print(), 0);
    // The phases differ even for a hidden object: a print ends in ppFull, a measurement in
    // ppMeasured.
    EXPECT_EQ(memo->PrintPhase, ppFull);
    EXPECT_EQ(memo->CalcHeight(), 0);
    EXPECT_EQ(memo->PrintPhase, ppMeasured);
}

TEST_F(TextPrint, HeightsOfTheDefaultObject)
{
    memo->Memo = NumberedLines(3);
    EXPECT_EQ(memo->CalcHeight(), 3 * 15 + 2);
    memo->Memo.clear();
    EXPECT_EQ(memo->CalcHeight(), 0) << "an empty text";
    // One pitch of 15 plus 4 for the frame and gaps.
    EXPECT_EQ(memo->SingleLineHeight(), 19);
    EXPECT_EQ(memo->LinePitch, 15);
    memo->Height = 50;
    // (50 - 4) mod 15 leaves 1, and the 4 for frame and gaps is added back.
    EXPECT_EQ(memo->LeftoverHeight(), 5);
    memo->Height = 3;
    EXPECT_EQ(memo->LeftoverHeight(), -1 + 4) << "the remainder keeps the sign of a height below the frame and gaps";
    // The font height of 13 plus a spacing of -13 gives a pitch of 0, which must not be used as a
    // divisor.
    memo->LineSpacing = -13;
    EXPECT_EQ(memo->LeftoverHeight(), 4) << "no line pitch: only the frame and gaps";
}

TEST_F(TextPrint, SuppressWritesARepeatedValueOnceUntilTheNumberingRestarts)
{
    memo->Flags |= memo_flag::kSuppress;
    std::vector<int> written;
    for (const char* value : {"a", "a", "a", "b", "a"}) {
        SetVariable("V", Variant(value));
        written.push_back(Print());
    }
    // Each value is compared with the last one printed, not with all earlier ones, so the final
    // "a" is written again after "b".
    EXPECT_EQ(written, (std::vector<int>{1, 0, 0, 1, 1}));
    memo->LastPrintedText.clear(); // the band's line numbering restarted
    EXPECT_EQ(Print(), 1);

    // Measured first, as in a stretched band: a repetition measures nothing.
    EXPECT_EQ(memo->CalcHeight(), 17);
    Print();
    EXPECT_EQ(memo->CalcHeight(), 0);
    EXPECT_EQ(Print(), 0);
}

TEST_F(TextPrint, ABeforePrintHandlerThatReplacesTheTextKeepsItsBrackets)
{
    SetVariable("V", Variant("value"));
    // W has a value so that a wrongly expanded "[W]" would show up as "other".
    SetVariable("W", Variant("other"));
    report->OnBeforePrint = [](StringList& lines, TfrView*) { lines = StringList{"[W] as given"}; };
    Print();
    EXPECT_EQ(memo->ExpandedMemo, StringList{"[W] as given"});
    report->OnBeforePrint = [](StringList&, TfrView*) {};
    Print();
    EXPECT_EQ(memo->ExpandedMemo, StringList{"value"}) << "an unchanged text is expanded";
}

TEST_F(TextPrint, BottomAlignedTextEndsAtTheMeasuredBandBottom)
{
    SetVariable("V", Variant("x"));
    memo->BandAlign = baBottom;
    memo->Height = 20;
    // The measured height differs from the band's 40, so the expected top, 300 + (60 - 20) = 340,
    // can only come from MeasuredHeight.
    band->MeasuredHeight = 60;
    MemoryStream stream;
    stream.WriteU8(kCurrentStreamVersion);
    memo->PrintToPage(stream);
    EXPECT_EQ(memo->BandAlign, baBottom) << "the object keeps its alignment";
    // Skips the version byte written ahead of the object; the reader gets the version through
    // LoadedFormatVersion instead, so it must be set before ReadObject.
    stream.Seek(1);
    engine.LoadedFormatVersion = kCurrentStreamVersion;
    const std::unique_ptr<TfrView> written = ReadObject(stream, true);
    EXPECT_EQ(written->Top, 300 + 40);
    // The written copy already has its final position, so it carries no alignment.
    EXPECT_EQ(written->BandAlign, baNone);
}

TEST_F(TextPrint, APartPrintWritesTheLinesThatFitAndKeepsTheRest)
{
    memo->Memo = NumberedLines(10);
    // Measuring fills ExpandedMemo, from which the part print takes its lines, so it has to come
    // before ppPart is set.
    memo->CalcHeight();
    memo->Height = 4 * 15 + 2 + 2; // four lines and a little
    memo->PrintPhase = ppPart;
    MemoryStream stream;
    stream.WriteU8(kCurrentStreamVersion);
    memo->PrintToPage(stream);
    EXPECT_EQ(memo->LinesDone, 4);
    EXPECT_EQ(memo->PrintPhase, ppFull);
    // The four written lines are removed from the front, leaving 10 - 4 = 6 for the next part.
    ASSERT_EQ(memo->ExpandedMemo.size(), 6u);
    EXPECT_EQ(memo->ExpandedMemo.front(), std::string("line 5") + ParagraphMark);
    stream.Seek(1);
    engine.LoadedFormatVersion = kCurrentStreamVersion;
    const std::unique_ptr<TfrView> written = ReadObject(stream, true);
    EXPECT_EQ(Lines(*written), (std::vector<std::string>{"line 1", "line 2", "line 3", "line 4"}));

    // Wrapped lines without a paragraph end get a lone mark, so that the part stays as written.
    memo->Memo = StringList{"one two three four five six seven eight nine ten eleven twelve"};
    memo->Flags |= memo_flag::kWordWrap;
    memo->Width = 60;
    memo->Height = 200;
    memo->CalcHeight();
    // 34 pixels hold two lines of 15 with the gaps; a third would need 45.
    memo->Height = 2 * 15 + 4;
    memo->PrintPhase = ppPart;
    MemoryStream part;
    memo->PrintToPage(part);
    EXPECT_EQ(memo->LinesDone, 2);
}

TEST_F(TextPrint, CalcHeightFromAScriptLeavesTheTextMeasured)
{
    SetVariable("V", Variant("x"));
    SetVariable("RUNS", Variant(0));
    Compile("RUNS := RUNS + 1");
    memo->CalcHeight();
    // Changed between measuring and printing: a print that expanded the text again would show
    // "changed" instead of "x".
    SetVariable("V", Variant("changed"));
    EXPECT_EQ(memo->PrintPhase, ppMeasured);
    Print();
    EXPECT_EQ(engine.ScriptVariables->GetValueByName("RUNS").ToInteger(), 1) << "the script ran once";
    // Expansion goes to ExpandedMemo; Memo keeps its template text, so the object can be printed
    // again with other values.
    EXPECT_EQ(Lines(*memo), (std::vector<std::string>{"[V]"}));
    ASSERT_FALSE(memo->ExpandedMemo.empty());
    EXPECT_EQ(memo->ExpandedMemo.front(), std::string("x") + ParagraphMark) << "the measured lines";
    EXPECT_EQ(memo->PrintPhase, ppFull);
}

TEST_F(TextPrint, AHighlightAppliesWhileWritingAndIsUndoneAfter)
{
    SetVariable("V", Variant("x"));
    SetVariable("HOT", Variant(1));
    memo->HighlightCondition = engine.SharedParser->ToPostfix("HOT").Bytes();
    memo->Highlight.FillColor = 0x00FF00;
    MemoryStream stream;
    stream.WriteU8(kCurrentStreamVersion);
    memo->PrintToPage(stream);
    // The highlight colour is in the written copy only; the object has its own fill back once the
    // print ends.
    EXPECT_EQ(memo->FillColor, kObjectNoFill);
    stream.Seek(1);
    engine.LoadedFormatVersion = kCurrentStreamVersion;
    EXPECT_EQ(ReadObject(stream, true)->FillColor, 0x00FF00);
    // The division fails when the condition is evaluated during the print, not when it is
    // converted to postfix.
    memo->HighlightCondition = engine.SharedParser->ToPostfix("1 / 0").Bytes();
    EXPECT_NO_THROW(Print()) << "a failing condition leaves the highlight off";
}

TEST_F(TextPrint, AFullWidthTextTakesTheWidthOfACrossBandOnly)
{
    SetVariable("V", Variant("x"));
    memo->BandAlign = baWidth;
    band->Width = 333;
    // Prints the same object under the given band kind and returns the copy read back from the
    // stream.
    const auto written = [&](TfrBandKind kind) {
        band->BandKind = kind;
        MemoryStream stream;
        stream.WriteU8(kCurrentStreamVersion);
        memo->PrintToPage(stream);
        stream.Seek(1);
        engine.LoadedFormatVersion = kCurrentStreamVersion;
        return ReadObject(stream, true);
    };
    const auto inCross = written(bkCrossData);
    EXPECT_EQ(inCross->Width, 333);
    EXPECT_EQ(inCross->BandAlign, baNone);
    // Sets the starting width again, so the second case does not depend on what the cross-band
    // print left in the object.
    memo->Width = 200;
    const auto inData = written(bkMasterData);
    EXPECT_EQ(inData->Width, 200);
    EXPECT_EQ(inData->BandAlign, baWidth) << "the page places it when the prepared page is drawn";
}
