// Report values: memo expressions with their format suffixes, the display formats, the order in
// which names are looked up (the report's event, the dictionary, the report variables, script
// variables, special values, properties, constants, the parser), and the error report.
#include "tests/building/values_fixture.h"

#include "building/data/dictionary.h"
#include "building/data/report_dataset.h"
#include "building/script/interpreter.h"
#include "platform/dataset_memory.h"
#include "report/line.h"

#include <cmath>

namespace {

// 5 November 1998, 02:43:35.
constexpr double kSampleDate = 36104;
// The whole part counts days and the fraction is the time of day: 9815 seconds are 2 hours (7200),
// 43 minutes (2580) and 35 seconds.
constexpr double kSampleDateTime = 36104 + 9815.0 / 86400;

struct ExpressionCase {
    const char* line;
    Variant value; // of the script variable X
    const char* expected;
};

} // namespace

TEST_F(ReportValues, MemoExpressionsFormatTheirValues)
{
    // Without a letter a suffix works as a number format, and the separator before the decimals is
    // also the one printed: "#10.2" gives 1234.50, "#9,2" gives 1234,50. "#2" names no decimals,
    // so 1234.6 rounds to 1235. The thousands separator is a no-break space (C2 A0 in UTF-8); its
    // literal is split because the digits after it would otherwise be read as part of the hex
    // escape.
    const ExpressionCase cases[] = {
        {"[X #N10.2]", Variant(1234.5), "1234.50"},
        {"[X #10.2]", Variant(1234.5), "1234.50"},
        {"[X #9,2]", Variant(1234.5), "1234,50"},
        {"[X #2]", Variant(1234.6), "1235"},
        {"[X #N#,##0.00]", Variant(1234.5), "1\xC2\xA0" "234.50"},
        {"[X #N#,##0,00]", Variant(1234.5), "1\xC2\xA0" "234,50"},
        {"[X #N]", Variant(1234.5), "1234,5"},
        {"[X #Ddd.mm.yyyy]", Variant::FromDateTime(kSampleDateTime), "05.11.1998"},
        {"[X #Thh:nn]", Variant::FromDateTime(kSampleDateTime), "02:43"},
        {"[X #BНет;Да]", Variant(0), "Нет"},
        {"[X #BНет;Да]", Variant(false), "Нет"},
        {"[X #BНет;Да]", Variant(true), "Да"},
        {"[X #BНет;Да]", Variant(7), "Да"},
        {"[X #Bx]", Variant(0), ""},
        {"[X #Bx]", Variant(1), "x"},
        {"[X #BНет;Да]", Variant(Cp("Да")), "Да"}, // not a number: the plain text
        {"[X #Ddd.mm.yyyy]", Variant("abc"), "abc"},
        {"[X #N10.2]", Variant::Null(), ""},
        {"[X #N10.2]", Variant(), ""},
        {"[X #Ddd.mm.yyyy]", Variant(" \t"), ""},
        {"[X #BНет;Да]", Variant::Null(), ""},
        {"[X]", Variant("text"), "text"},
        {"Total: [X] руб.", Variant(12.5), "Total: 12,5 руб."},
    };
    for (const ExpressionCase& c : cases) {
        // X is overwritten on each pass, with null and empty variants too, so no case can pass on
        // the value of the one before.
        SetVariable("X", c.value);
        EXPECT_EQ(Expand(Cp(c.line)), Cp(c.expected)) << c.line;
    }
}

TEST_F(ReportValues, FormatSuffixesGiveTheirWord)
{
    struct SuffixCase {
        const char* suffix;
        std::int32_t word;
        const char* pattern;
    };
    // A word holds four bytes: category, subtype, decimals and the separator's character. "N10.2"
    // becomes 01, 01, 02 and 2E ('.'); the 10 stays only in the pattern. In a "#" pattern the last
    // separator counts as the decimal one and goes into the word, while the pattern is rewritten
    // to '.': "N#,##0,00" gives 2C and "#,##0.00". Hence "N#,##0", with its single comma, becomes
    // "#.##0".
    const SuffixCase cases[] = {
        // A fixed format keeps its suffix as the (unused) pattern, its separator as ".".
        {"N10.2", 0x0101022E, "N10.2"},
        {"10.2", 0x0101022E, "N10.2"},
        {"9,2", 0x0101022C, "N9.2"},
        {"2", 0x01010000, "N2"},
        {"N#,##0.00", 0x0104002E, "#,##0.00"},
        {"N#,##0,00", 0x0104002C, "#,##0.00"},
        {"N#,##0", 0x0104002C, "#.##0"},
        {"N", 0x01040000, ""},
        {"Ddd.mm.yyyy", 0x02040000, "dd.mm.yyyy"},
        {"Thh:nn", 0x02040000, "hh:nn"},
        {"BНет;Да", 0x04040000, "Нет;Да"},
        // Decimals beyond the 8 bits of their field are clamped, never carried into the subtype.
        {"N10.300", 0x0101FF2E, "N10.300"},
        {"X5", 0x00000777, "X5"}, // not a format letter: the object's word stays
    };
    for (const SuffixCase& c : cases) {
        // Starting from a nonzero word shows two things: a recognised suffix replaces every bit of
        // the object's format, and an unrecognised one such as "X5" leaves 0x777 as it was.
        std::int32_t word = 0x777;
        std::string pattern;
        ParseFormatSuffix(Cp(c.suffix), word, pattern);
        EXPECT_EQ(word, c.word) << c.suffix;
        EXPECT_EQ(pattern, Cp(c.pattern)) << c.suffix;
    }
    // Decimals must be present, numeric and within the integer range. 99999999999 does not fit 32
    // bits and throws, whereas 300 fits and is merely clamped to 255.
    for (const char* bad : {"N10.", "N10.x", "N1.99999999999"}) {
        std::int32_t word = 0;
        std::string pattern;
        EXPECT_THROW(ParseFormatSuffix(bad, word, pattern), ConvertError) << bad;
    }
}

TEST_F(ReportValues, DisplayFormatWordsByCategoryAndSubtype)
{
    struct FormatCase {
        std::int32_t word;
        Variant value;
        const char* expected;
    };
    const Variant number(1234.5);
    const Variant moment = Variant::FromDateTime(kSampleDateTime);
    // The top byte picks number (1), date (2), time (3) or boolean (4), the next byte the style.
    // Word 0 gives the plain text. The decimals count only where the style asks for them:
    // 0x0100022C still prints 1234,5, while 0x0101022C prints 1234,50. Subtype 5 in these
    // categories, and category 5 itself, give empty text instead of an error.
    const FormatCase cases[] = {
        {0x00000000, number, "1234,5"},
        {0x0100022C, number, "1234,5"},
        {0x0101022C, number, "1234,50"},
        {0x0102022C, number, "1\xC2\xA0" "234,5"},
        {0x0103022C, number, "1\xC2\xA0" "234,50"},
        {0x0105022C, number, ""},
        {0x02000000, moment, "05.11.98"},
        {0x02010000, moment, "05.11.1998"},
        {0x02020000, moment, "5 ноя 1998"},
        {0x02030000, Variant::FromDateTime(kSampleDate), "5 ноября 1998 г."},
        {0x02050000, moment, ""},
        {0x03000000, moment, "02:43:35"},
        {0x03010000, moment, "2:43:35"},
        {0x03020000, moment, "02:43"},
        {0x03030000, moment, "2:43"},
        {0x03050000, moment, ""},
        {0x04000000, Variant(true), "1"},
        {0x04010000, Variant(0), "Нет"},
        {0x04020000, Variant(1), "x"},
        {0x04030000, Variant(0), "False"},
        {0x04050000, Variant(1), ""},
        {0x05000000, number, ""},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(ApplyDisplayFormat(engine, c.value, c.word, ""), Cp(c.expected)) << std::hex << c.word;
    // The parser's settings are shared by the whole engine, so a separator left behind by one
    // format would change how later values are written.
    EXPECT_EQ(engine.SharedParser->Settings.DecimalSeparator, ',') << "the separator is put back";
}

TEST_F(ReportValues, TheObjectsOwnFormatAndHideZeros)
{
    // The same word that "#N10.2" produces. An expression without a suffix of its own falls back
    // to it, so 2.5 prints as 2.50.
    memo->FormatCode = 0x0101022E;
    SetVariable("X", Variant(2.5));
    EXPECT_EQ(Expand("[X]"), "2.50");
    // Back to the plain format, so the zeros below are hidden by the flag alone.
    memo->FormatCode = 0;
    memo->Flags |= memo_flag::kHideZeros;
    // Integer, floating and boolean zeros all count as zero. The angle brackets in the line show
    // that only the value vanishes, not the text around it.
    for (const Variant& zero : {Variant(0), Variant(0.0), Variant(false)}) {
        SetVariable("X", zero);
        EXPECT_EQ(Expand("<[X]>"), "<>") << Describe(zero);
    }
    SetVariable("X", Variant("0"));
    EXPECT_EQ(Expand("[X]"), "0") << "a text 0 is not hidden";
    SetVariable("X", Variant::Null());
    EXPECT_EQ(Expand("<[X]>"), "<>");
}

TEST_F(ReportValues, ReportVariablesAndSpecialValues)
{
    engine.PreparedPageNo = 2;
    engine.TotalPageCount = 7;
    ReportValueLookup(engine).BuildStartDate = kSampleDate;
    ReportValueLookup(engine).BuildStartTime = 9815.0 / 86400;
    report->ReportName = "Invoices";
    report->VersionMajor = "3";
    report->FinalPass = true;
    state.Line = 4;
    state.LineThrough = 9;
    state.Column = 2;
    state.Record = 11;
    state.Y = 300;
    state.Bottom = 1000;
    const std::pair<const char*, const char*> cases[] = {
        {"[PAGE#]", "3"},
        {"[Page#]", "3"}, // through the parser, which upper-cases it
        {"[TOTALPAGES]", "7"},
        {"[DATE]", "05.11.1998"},
        {"[TIME #Thh:nn:ss]", "02:43:35"},
        {"[LINE#]", "4"},
        {"[LINETHROUGH#]", "9"},
        {"[COLUMN#]", "2"},
        {"[CURRENT#]", "11"},
        {"[REPORTNAME]", "Invoices"},
        {"[VMAJOR]", "3"},
        {"[CURY]", "300"},
        {"[FREESPACE]", "700"},
        {"[PAGEHEIGHT]", "1000"},
        {"[FINALPASS]", "True"},
        {"[Width]", "120"},          // a property of the active object
        {"[Memo1.Left]", "10"},      // a property of the object named
        {"[clRed]", "255"},          // a built-in constant
        {"[PAGE# + LINE#]", "7"},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(Expand(line), expected) << line;
    EXPECT_EQ(Expand("[PAGEWIDTH]"), std::to_string(engine.ActivePage->ContentRight()));
}

TEST_F(ReportValues, LookupOrderEventDictionaryThenBuiltIns)
{
    ReportValueLookup(engine).BuildStartDate = kSampleDate;
    report->DataDictionary->Variables.SetValueByName("DATE", Variant("'from the dictionary'"));
    EXPECT_EQ(Expand("[DATE]"), "from the dictionary") << "a dictionary variable hides the built-in one";
    report->OnGetValue = [](const std::string& name, Variant& value) {
        if (name == "DATE")
            value = Variant("from the event");
    };
    EXPECT_EQ(Expand("[DATE]"), "from the event") << "the report's event hides both";
    report->OnGetValue = nullptr;
    SetVariable("PAGE#", Variant(99));
    EXPECT_EQ(Expand("[PAGE#]"), "1") << "the report variables come before script variables";
}

TEST_F(ReportValues, DatasetFieldsByReference)
{
    auto* table = new TMemoryTable(&owner);
    table->setObjectName("Table1");
    table->AddFieldDef("amount", ftFloat);
    table->AppendRow({Variant(1234.5)});
    table->Open();
    // The quotes around the field name belong to the reference. The suffix after it is split off
    // as for a variable, and the text outside the brackets is kept.
    EXPECT_EQ(Expand(Cp("[Table1.\"amount\" #N#,##0.00] руб.")), Cp("1\xC2\xA0" "234.50 руб."));
    EXPECT_THROW(Expand("[NoTable.amount]"), EParserError) << "a dataset that does not exist is an unknown name";
}

TEST_F(ReportValues, UnknownNamesAreReportedOnce)
{
    const std::string undefined = ResourceText(55439);
    for (const auto& [line, name] : {std::pair{"[Xyz]", "XYZ"}, {"[XYZ]", "XYZ"}, {"[1 + Nothing]", "NOTHING"}}) {
        try {
            Expand(line);
            ADD_FAILURE() << line << " was evaluated";
        } catch (const EParserError& error) {
            EXPECT_EQ(error.what(), undefined + " \"" + name + "\"") << line;
        }
    }
    EXPECT_EQ(undefined, Cp("Переменная не определена:"));
    state.Aggregates.Registering = true;
    std::string text = "kept";
    engine.ReportValues->EvaluateMemoExpression(*report, "Xyz", text);
    EXPECT_EQ(text, "kept") << "registering aggregates makes no text and no error";
    state.Aggregates.Registering = false;
}

TEST_F(ReportValues, CalcWidthMeasuresTheActiveText)
{
    // The memo's text asks for its own width, so measuring it by expanding it again and again
    // would never end. A positive integer shows that the recursion is cut.
    memo->Memo = {"[CALCWIDTH]"};
    const Variant own = Evaluate("CALCWIDTH");
    ASSERT_EQ(own.Type(), VariantType::Integer);
    EXPECT_GT(own.IntegerValue(), 0) << "its own width, measured once";
    memo->Memo = {"A much longer line of text than the first one was"};
    EXPECT_GT(Evaluate("CALCWIDTH").IntegerValue(), own.IntegerValue());
    // An object other than a memo has no text to measure here; its Width is the answer.
    TfrLineView line;
    line.Width = 77;
    engine.ActiveObject = &line;
    EXPECT_EQ(Evaluate("CALCWIDTH").IntegerValue(), 77);
    // Tests the case without an active object, and also drops the pointer to the local line before
    // that is destroyed.
    engine.ActiveObject = nullptr;
    EXPECT_EQ(Evaluate("CALCWIDTH").IntegerValue(), 0);
}

TEST_F(ReportValues, ExpressionErrorReport)
{
    // The error report quotes the expression as the memo spells it, "[Summ]", while the parser's
    // own message carries the upper-case "SUMM".
    memo->Memo = {"[Summ]"};
    try {
        Expand("[Summ]");
        FAIL() << "Summ is undefined";
    } catch (const std::exception& error) {
        ReportExpressionError(engine, error);
    }
    // Lines of the report end in a bare carriage return, and the exception's message comes last,
    // after the document and object names.
    const std::string expected = Cp("Возникла ошибка при обработке выражения\r[Summ]\r\rДокумент: frReport1\rОбъект: Memo1\r\r") +
                                 ResourceText(55439) + " \"SUMM\"";
    EXPECT_EQ(engine.ErrorText, expected);
    // Besides storing the text, reporting an expression error flags it on the engine and
    // terminates the report.
    EXPECT_TRUE(engine.LoadErrorFlag);
    EXPECT_TRUE(report->Terminated);
}

TEST_F(ReportValues, BeforePrintLoadsABlobFieldThenCallsTheReportsEvent)
{
    auto* table = new TMemoryTable(&owner);
    table->AddFieldDef("Notes", ftMemo);
    // The line break inside the field's text separates two entries of ExpandedMemo.
    table->AppendRow({Variant("first\r\nsecond")});
    table->Open();
    memo->FieldDataSet = table;
    memo->DataFieldName = "Notes";
    std::vector<std::string> seen;
    // The handler sees the list passed by the caller, not the field's text. It reads the first
    // line, so that list must not be empty.
    report->OnBeforePrint = [&](StringList& lines, TfrView* view) { seen.push_back(view->Name + ":" + lines.front()); };
    StringList lines{"x"};
    engine.ReportValues->DoBeforePrint(*report, lines, *memo);
    EXPECT_EQ(seen, std::vector<std::string>{"Memo1:x"});
    EXPECT_EQ(memo->ExpandedMemo, (StringList{"first", "second"}));
    // The memo lets go of the table before the test ends.
    memo->FieldDataSet = nullptr;
}

TEST_F(ReportValues, AssignmentsToDictionaryNamesStayInTheDictionary)
{
    report->DataDictionary->Variables.SetValueByName("Rate", Variant("2"));
    auto& interpreter = *engine.SharedInterpreter;
    TfrCodedScript code;
    StringList errors;
    // Rate must be read back after the assignment: 5 * 2 = 10, where the old dictionary value
    // would give 4. Other is in no dictionary and so becomes a script variable.
    interpreter.CompileScript({"begin Rate := 5; Other := [Rate] * 2 end"}, code, errors);
    ASSERT_EQ(errors, StringList{});
    interpreter.RunScript(code);
    EXPECT_EQ(report->DataDictionary->Variables.GetValueByName("Rate").ToString(), "5");
    // A copy among the script variables would mean two values for one name, with the dictionary's
    // hiding the other.
    EXPECT_EQ(engine.ScriptVariables->IndexOf("Rate"), -1);
    EXPECT_EQ(engine.ScriptVariables->GetValueByName("Other").ToString(), "10");
}

TEST_F(ReportValues, ANameUnknownToTheDictionaryIsAskedAgainOnceTheDictionaryChanges)
{
    SetVariable("Later", Variant("script"));
    EXPECT_EQ(Expand("[Later]|[LATER]"), "script|script");
    report->DataDictionary->Variables.SetValueByName("Later", Variant("'dictionary'"));
    EXPECT_EQ(Expand("[Later]"), "script") << "a dictionary variable with a script value reads the script value";
    engine.ScriptVariables->Clear();
    EXPECT_EQ(Expand("[later]"), "dictionary");
    report->DataDictionary->Variables.Clear();
    report->DataDictionary->AliasNames.SetValueByName("T", Variant("Alias"));
    auto* table = new TMemoryTable(&owner);
    table->setObjectName("Table1");
    table->AddFieldDef("later", ftInteger);
    table->AppendRow({Variant(8)});
    table->Open();
    EXPECT_EQ(Expand("[Table1.later]"), "8");
    SetVariable("Later", Variant("script again"));
    EXPECT_EQ(Expand("[Later]"), "script again");
}

TEST_F(ReportValues, FieldsReadAgainInAnySpellingAfterOthersJoinedTheCache)
{
    auto* table = new TMemoryTable(&owner);
    table->setObjectName("Table1");
    table->AddFieldDef("b", ftInteger);
    table->AddFieldDef("a", ftInteger);
    table->AddFieldDef("c", ftInteger);
    table->AppendRow({Variant(2), Variant(1), Variant(3)});
    table->Open();
    // Each new name is remembered in name order, before or after those already there.
    EXPECT_EQ(Expand("[Table1.b]|[Table1.b]"), "2|2");
    EXPECT_EQ(Expand("[Table1.a]|[Table1.b]|[TABLE1.B]"), "1|2|2");
    EXPECT_EQ(Expand("[Table1.c]|[table1.a]|[Table1.b]|[Table1.c]"), "3|1|2|3");
}

TEST_F(ReportValues, AFieldReadAgainFollowsTheRecordTheEventAndTheCache)
{
    auto* table = new TMemoryTable(&owner);
    table->setObjectName("Table1");
    table->AddFieldDef("amount", ftInteger);
    table->AppendRow({Variant(1)});
    table->AppendRow({Variant(2)});
    table->Open();
    EXPECT_EQ(Expand("[Table1.amount]|[Table1.amount]"), "1|1");
    table->Next();
    EXPECT_EQ(Expand("[Table1.amount]"), "2") << "the current record's value";
    report->OnGetValue = [](const std::string& name, Variant& value) {
        if (name == "Table1.amount")
            value = Variant("event");
    };
    EXPECT_EQ(Expand("[Table1.amount]"), "event") << "the report's event is still asked first";
    report->OnGetValue = nullptr;
    engine.ActiveObject = nullptr;
    EXPECT_EQ(Expand("[Table1.amount]"), "2") << "outside any object";
    engine.ActiveObject = memo;
    report->DataDictionary->FlushCache();
    SetVariable("Table1.amount", Variant("script"));
    EXPECT_EQ(Expand("[Table1.amount]"), "2") << "resolved again after a flush, the field before the script";
    delete table;
    EXPECT_EQ(Expand("[Table1.amount]"), "") << "a freed dataset gives no value";
}

TEST_F(ReportValues, AFieldReadAgainAfterItsDatasetReopenedWithOtherColumns)
{
    auto* table = new TMemoryTable(&owner);
    table->setObjectName("Table1");
    table->AddFieldDef("x", ftInteger);
    table->AddFieldDef("Amount", ftInteger);
    table->AppendRow({Variant(1), Variant(2)});
    table->Open();
    EXPECT_EQ(Expand("[Table1.amount]|[Table1.x]"), "2|1");
    table->Close();
    table->AddFieldDef("amount", ftInteger);
    table->ClearRows();
    table->AppendRow({Variant(4), Variant(5), Variant(6)});
    table->Open();
    EXPECT_EQ(Expand("[Table1.amount]|[Table1.x]"), "5|4") << "the first field of the name, in the new columns";
    table->Close();
    EXPECT_EQ(Expand("[Table1.amount]"), "5") << "a closed dataset is opened again";
}
