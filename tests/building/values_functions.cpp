// The function libraries (registry, catalogue, the standard and the database library), the report's
// function callback and its script procedures: arrays, INC and DEC, page and band requests, object
// methods and the report's OnUserFunction event.
#include "tests/building/values_fixture.h"

#include "building/edit_mask.h"
#include "building/function_libraries.h"
#include "building/report_functions.h"
#include "building/report_interpreter.h"
#include "platform/dataset_memory.h"

namespace {

struct CallCase {
    const char* expression;
    const char* expected; // the result as text
};

// A library that describes a name the standard library described first, and knows one function.
class ExtraLibrary final : public TfrFunctionLibrary {
public:
    // The static name and the virtual ClassName give the same text, so the class has one name
    // whether the type or an object is asked.
    static constexpr const char* kClassName = "ExtraLibrary";
    explicit ExtraLibrary(TfrGlobals& engine) : TfrFunctionLibrary(engine.FunctionCatalog.get())
    {
        // The position in Names is the index handed to CallByIndex: 0 is TWICE and 1 is SUM. SUM
        // gets no description, so it can be called but does not appear in the catalogue.
        Names = {"TWICE", "SUM"};
        DescribeFunction("REPORTNAME", "Extra", "REPORTNAME/another text");
        DescribeFunction("TWICE", "Extra", "TWICE(<X>)/twice X");
    }
    std::string ClassName() const override { return kClassName; }
    // The parameter arrives as the text written in the call, not as its value: TWICE(x) gives
    // "twice x".
    void CallByIndex(int index, const Variant& p1, const Variant&, const Variant&, Variant& val) override
    {
        val = Variant(index == 0 ? "twice " + p1.ToString() : "extra sum");
    }
};

std::vector<std::string> CatalogueNames(const TfrGlobals& engine)
{
    std::vector<std::string> names;
    for (const TfrInstalledFunctions::Record& record : engine.FunctionCatalog->Records())
        names.push_back(record.Name);
    return names;
}

} // namespace

TEST_F(ReportValues, StandardLibraryFunctions)
{
    // Positions count from 1; POS is case-sensitive and gives 0 both for text not found and for an
    // empty search text. Dates are read as day, month, year, and the decimal sign is a comma, so
    // 2.5 becomes "2,50".
    const CallCase cases[] = {
        {"NAMECASE('иВАН')", "Иван"},
        {"NAMECASE('')", ""},
        {"UPPERCASE('жук Ёж')", "ЖУК ЁЖ"},
        {"LOWERCASE('ЖУК Ёж')", "жук ёж"},
        {"TRIM('  Я  ')", "Я"}, // letters of code page 1251 are never trimmed
        {"TRIM(CRLF + ' ж' + CRLF)", "ж"},
        {"LENGTH('Жук')", "3"},
        {"POS('b', 'abc')", "2"},
        {"POS('B', 'abc')", "0"},
        {"POS('', 'abc')", "0"},
        {"DAYOF('05.11.1998')", "5"},
        {"MONTHOF('05.11.1998')", "11"},
        {"YEAROF('05.11.1998')", "1998"},
        {"FORMATDATETIME('dd mmm', '05.11.1998')", "05 ноя"},
        {"FORMATFLOAT('0.00', 2.5)", "2,50"},
        {"FORMATTEXT('(000) 000-00-00', '4951234567')", "(495) 123-45-67"},
        {"FORMATTEXT('>LL', 'ab')", "AB"},
        {"MAXNUM(3, 2)", "3"},
        {"MINNUM(3, 2)", "2"},
    };
    // Both texts pass through Cp, since the library works on single-byte text: that is why
    // LENGTH('Жук') is 3.
    for (const CallCase& c : cases)
        EXPECT_EQ(Evaluate(Cp(c.expression)).ToString(), Cp(c.expected)) << c.expression;
    // Ties give the second value itself.
    EXPECT_EQ(Describe(Evaluate("MAXNUM('2', 2)")), "Double 2");
    // The type shows which parameter came back: the second is the quoted '2', so the result is a
    // string, while the first would have given a number.
    EXPECT_EQ(Describe(Evaluate("MINNUM(2, '2')")), "String 2");
    EXPECT_THROW(Evaluate("DAYOF('no date')"), std::exception);
    EXPECT_THROW(Evaluate("FORMATTEXT(12, 'x')"), std::exception) << "a number as the mask does not take the text";

    // The standard library is registered first. The cast to a reference throws if another class is
    // found at index 0, so the test cannot go on with the wrong library.
    auto& library = dynamic_cast<TfrStdFunctionLibrary&>(engine.LibraryRegistry.Library(0));
    // For both indexes val becomes the string "0", replacing the Null it starts with.
    for (int index : {-1, 21}) {
        Variant val = Variant::Null();
        library.CallByIndex(index, Variant(""), Variant(""), Variant(""), val);
        EXPECT_EQ(Describe(val), "String 0") << index;
    }
}

TEST(EditMask, FitsTextsIntoMasks)
{
    const FormatSettings& settings = DefaultFormatSettings();
    // The fields after the mask tell whether literals belong to the value (1) or are only inserted
    // (0), and which character fills empty places. So "1" in 00:00 gives "1_:__". A leading !
    // fills from the right, > and < change the case, and a backslash makes the next character a
    // literal. The slash is printed as the date separator of the settings, here a dot.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"(000) 000-00-00;0; ", "4951234567", "(495) 123-45-67"},
        {"00/00/0000;0;_", "05111998", "05.11.1998"},
        {"00:00;0;_", "1", "1_:__"},
        {"!999;0; ", "5", "  5"},
        {"!999;0; ", "12345", "12345"},
        {">LL<ll;0; ", "abCD", "ABcd"},
        {"\\A00;0; ", "12", "A12"},
        {"000;1;_", "1-2", "1-2"},
        {"0-0;1;_", "1", "1-_"},
        {"99;1;_;0; ", "7", "7 "}, // the last two fields count
    };
    for (const auto& [mask, value, expected] : cases)
        EXPECT_EQ(FormatMaskText(mask, value, settings), expected) << mask << " " << value;
}

TEST_F(ReportValues, DialogFunctionsAskTheUser)
{
    // INPUT passes its first parameter as the prompt and its second as the default text, with an
    // empty caption. Cancelling returns that default instead of the typed answer.
    userDialogs->Answer = "typed";
    EXPECT_EQ(Evaluate("INPUT('Name?', 'none')").ToString(), "typed");
    userDialogs->Cancel = true;
    EXPECT_EQ(Evaluate("INPUT('Name?', 'none')").ToString(), "none");
    userDialogs->Pressed = idYes;
    // idYes is 6, returned as an integer. The flags add up to 36: 4 for the Yes and No buttons and
    // 32 for the question icon.
    EXPECT_EQ(Describe(Evaluate("MESSAGEBOX('Go on?', 'Question', mb_YesNo + mb_IconQuestion)")), "Integer 6");
    EXPECT_EQ(userDialogs->Questions,
              (std::vector<std::string>{"|Name?|none", "|Name?|none", "Go on?|Question|36"}));
    // This destroys the fake that userDialogs points to, so the recorded questions have to be
    // checked before it.
    engine.UserDialogs.reset();
    EXPECT_EQ(Evaluate("INPUT('Name?', 'none')").ToString(), "none") << "without dialogs the default stands";
}

TEST_F(ReportValues, LibrariesRegistryAndCatalogue)
{
    ASSERT_EQ(engine.LibraryRegistry.Count(), 2u);
    TfrFunctionLibrary& database = engine.LibraryRegistry.Library(1);
    // The value starts out empty, which makes it visible that a failed TryFunction does not write
    // to it.
    Variant val;
    EXPECT_FALSE(database.TryFunction("FIELDNULL", Variant(""), Variant(""), Variant(""), val));
    EXPECT_TRUE(val.IsEmpty()) << "a name the library lacks leaves the value alone";
    // The name is found in lower case too. The parameter keeps its inner quotes, because the
    // library evaluates it as an expression.
    EXPECT_TRUE(database.TryFunction("fieldisnull", Variant("'NoSuch.Field'"), Variant(""), Variant(""), val));
    EXPECT_EQ(Describe(val), "Boolean True") << "a dataset that does not exist";

    const std::vector<std::string> reportInfo = {"REPORTCOMMENT", "REPORTNAME", "REPORTAUTOR", "VMAJOR", "VMINOR",
                                                 "VRELEASE", "VBUILD", "REPORTDATE", "REPORTLASTCHANGE"};
    std::vector<std::string> expected = reportInfo;
    expected.push_back("FIELDISNULL");
    EXPECT_EQ(CatalogueNames(engine), expected) << "only categories with a text, the standard library first";
    EXPECT_EQ(engine.FunctionCatalog->Records()[1].Description, Cp("REPORTNAME/Возвращает название отчета"));

    // The second call adds nothing. Of the two descriptions only TWICE is new, so it goes to the
    // end of the list, while REPORTNAME keeps its first text.
    AddFunctionLibrary<ExtraLibrary>(engine);
    AddFunctionLibrary<ExtraLibrary>(engine);
    EXPECT_EQ(engine.LibraryRegistry.Count(), 3u) << "a class is registered once";
    expected.push_back("TWICE");
    EXPECT_EQ(CatalogueNames(engine), expected) << "the first description of a name wins";
    EXPECT_EQ(engine.FunctionCatalog->Records()[1].Description, Cp("REPORTNAME/Возвращает название отчета"));
    EXPECT_EQ(Evaluate("TWICE(x)").ToString(), "twice x");
    EXPECT_EQ(Evaluate("SUM(x)").ToString(), "0") << "the library registered first answers";

    // Removing a library that is no longer registered does nothing, so the count falls from 3 to 2
    // once.
    RemoveFunctionLibrary<TDatabaseFunctionLibrary>(engine);
    RemoveFunctionLibrary<TDatabaseFunctionLibrary>(engine);
    EXPECT_EQ(engine.LibraryRegistry.Count(), 2u);
    // The nine report names fill positions 0 to 8, so position 9 is FIELDISNULL.
    expected.erase(expected.begin() + 9);
    EXPECT_EQ(CatalogueNames(engine), expected) << "the removed library's descriptions go with it";
    EXPECT_TRUE(Evaluate("FIELDISNULL('T.F')").IsNull()) << "no library knows the name any more: the memo's method";
}

TEST_F(ReportValues, FieldIsNullTestsTheFieldNamed)
{
    // The dataset is found by its object name, the part before the dot. It belongs to owner, which
    // deletes it after the test.
    auto* table = new TMemoryTable(&owner);
    table->setObjectName("Customers");
    table->AddFieldDef("Phone", ftString);
    table->AddFieldDef("Name", ftString);
    // One row covers both results: Phone is null and Name has a value.
    table->AppendRow({Variant::Null(), Variant("Ivanov")});
    table->Open();
    EXPECT_EQ(Evaluate("FIELDISNULL('Customers.Phone')").ToString(), "True");
    EXPECT_EQ(Evaluate("FIELDISNULL('Customers.' + 'Name')").ToString(), "False") << "the parameter is an expression";
    EXPECT_EQ(Evaluate("FIELDISNULL('Nobody.Phone')").ToString(), "True");
    // A missing dataset counts as null, but a missing field in a dataset that exists is an error.
    EXPECT_THROW(Evaluate("FIELDISNULL('Customers.Fax')"), EDSError);
}

TEST_F(ReportValues, UnhandledCallsAndTheUsersEvent)
{
    // Without an active object an unknown function gives the string "0"; with the memo active it
    // is tried as a method and gives Null.
    engine.ActiveObject = nullptr;
    EXPECT_EQ(Describe(Evaluate("NOSUCH(1)")), "String 0");
    engine.ActiveObject = memo;
    EXPECT_EQ(Describe(Evaluate("NOSUCH(1)")), "Null ") << "the active object has no such method";

    std::vector<std::string> seen;
    // The handler sets val for MINE alone. It also notes whether the report was terminated at the
    // time of the call, which shows that STOPREPORT sets the flag before the event is raised.
    report->OnUserFunction = [&](const std::string& name, const Variant& p1, const Variant&, const Variant&,
                                 Variant& val) {
        seen.push_back(name + "(" + p1.ToString() + ") " + (report->Terminated ? "terminated" : "running"));
        if (name == "MINE")
            val = Variant(42);
    };
    // The parameter reaches the event as written, so "a b" arrives whole although it is no valid
    // expression.
    EXPECT_EQ(Evaluate("MINE(a b)").ToString(), "42");
    Evaluate("STOPREPORT(0)");
    EXPECT_TRUE(report->Terminated);
    Evaluate("SUM(x) + FIELDISNULL('T.F')");
    EXPECT_EQ(seen, (std::vector<std::string>{"MINE(a b) running", "STOPREPORT(0) terminated"}))
        << "library names never reach the event";
}

TEST_F(ReportValues, ScriptArraysAndVariables)
{
    // An element is a script variable named from the array and the index: A and 1 give Arr_A_1.
    // The index is evaluated first, so 'x' gives Arr_A_x and 0 + 1 gives 1.
    Evaluate("SETARRAY(A, 1, 5)");
    EXPECT_EQ(Evaluate("GETARRAY(A, 1)").ToString(), "5");
    EXPECT_EQ(engine.ScriptVariables->GetValueByName("Arr_A_1").ToString(), "5");
    Evaluate("SETARRAY(A, 'x', 'text')");
    EXPECT_EQ(engine.ScriptVariables->GetValueByName("Arr_A_x").ToString(), "text");
    EXPECT_TRUE(Evaluate("GETARRAY(A, 2)").IsNull()) << "an element never set";
    EXPECT_EQ(Evaluate("A[0 + 1]").ToString(), "5") << "the parser's index form";

    auto& interpreter = dynamic_cast<TInterpretator&>(*engine.SharedInterpreter);
    TfrCodedScript code;
    StringList errors;
    // The assignment to B[2] also ends up in a variable, Arr_B_2. Counter goes 1, 2, 3 and back to
    // 2, and INC and DEC leave it a floating-point number.
    interpreter.CompileScript({"begin B[2] := 7; Counter := 1; INC(Counter); INC(Counter); DEC(Counter) end"}, code,
                              errors);
    ASSERT_EQ(errors, StringList{});
    interpreter.RunScript(code);
    EXPECT_EQ(engine.ScriptVariables->GetValueByName("Arr_B_2").ToString(), "7");
    EXPECT_EQ(Describe(engine.ScriptVariables->GetValueByName("Counter")), "Double 2");
    // INC needs a variable that exists; an unknown name is an error and is not started from zero.
    EXPECT_THROW(Evaluate("INC(Unknown)"), EParserError);

    // If the array name is a property of an object, the element is written to that object instead
    // of a variable. Memo lines count from 0, so index 1 is the second line.
    memo->Memo = {"first", "second"};
    Evaluate("SETARRAY(Memo1.Lines, 1, 'changed')");
    EXPECT_EQ(memo->Memo, (StringList{"first", "changed"}));
    EXPECT_EQ(Evaluate("Memo1.Lines[0]").ToString(), "first");
}

TEST_F(ReportValues, PageAndBandRequestsGoToTheRunTimeState)
{
    // Each evaluation makes one request, so two calls count 2. The band name is passed on as
    // written, without quotes.
    Evaluate("NEWPAGE(0)");
    Evaluate("NEWPAGE(0)");
    Evaluate("NEWCOLUMN(0)");
    Evaluate("SHOWBAND(Band3)");
    EXPECT_EQ(state.NewPages, 2);
    EXPECT_EQ(state.NewColumns, 1);
    EXPECT_EQ(state.ShownBands, std::vector<std::string>{"Band3"});
    // With the state gone the call must return without using it, and the rest of the expression is
    // still evaluated.
    engine.RunTimeState = nullptr;
    EXPECT_NO_THROW(Evaluate("NEWPAGE(0) + SUM(x)")) << "outside a build the requests do nothing";
}

TEST_F(ReportValues, AggregatesRegisterOnTheirDataBands)
{
    FakeBand masterData(bkMasterData, "MasterData1");
    FakeBand detailData(bkDetailData, "Band2");
    FakeBand footer(bkMasterFooter, "MasterFooter1");
    state.Active = &footer;
    state.Aggregates.Registering = true;
    // Band, kind, expression and flag, each ended by the character 1.
    const std::string key = "MasterFooter1\x01\x0B\x01[Amount]\x01\x01";
    for (FakeBand* setup : {&detailData, &masterData}) {
        state.Aggregates.Band = setup;
        EXPECT_EQ(Evaluate("SUM([Amount])").ToString(), "0") << "registering gives \"0\"";
    }
    EXPECT_TRUE(detailData.Store.empty()) << "a master footer without a band name: master data bands only";
    ASSERT_EQ(masterData.Store.count(key), 1u);
    EXPECT_EQ(footer.Totals, &masterData);

    state.Aggregates.Band = &detailData;
    Evaluate("MIN([Amount], band2, 1)");
    Evaluate("COUNT(Band2)");
    Evaluate("MAX([Amount], Band3)");
    ASSERT_EQ(detailData.Store.size(), 2u) << "a named band, any case; not another one";
    // Parameter texts are taken as written, blanks included.
    EXPECT_TRUE(detailData.Store.at(std::string("MasterFooter1\x01\x0C\x01[Amount]\x01") + " 1\x01").IsNull())
        << "MIN starts with no value";
    EXPECT_EQ(Describe(detailData.Store.at(std::string("MasterFooter1\x01\x0F\x01") + "Band2\x01\x01")), "Integer 0");

    footer.CrossCells = true;
    state.Aggregates.Band = &masterData;
    Evaluate("AVG([Amount])");
    EXPECT_EQ(masterData.Store.count(std::string("0\x01MasterFooter1\x01\x0E\x01[Amount]\x01\x01")), 1u)
        << "a band with cross cells registers the cross template's key";
    footer.CrossCells = false;

    state.Aggregates.Registering = false;
    footer.Totals = &masterData;
    masterData.Store[key] = Variant(99.5);
    EXPECT_EQ(Evaluate("SUM([Amount])").ToString(), "99,5") << "building reads the running value";
    EXPECT_TRUE(Evaluate("SUM([Other])").IsNull()) << "a key never registered";
    FakeBand pageFooter(bkPageFooter, "PageFooter1");
    state.Active = &pageFooter;
    EXPECT_EQ(Evaluate("SUM([Amount])").ToString(), "0") << "a band that was never registered";

    FakeBand crossData(bkCrossData, "CrossData1");
    FakeBand crossTemplate(bkMasterData, "Cells1");
    FakeBand cellStore(bkMasterData, "Store");
    crossData.Totals = &crossTemplate;
    crossTemplate.Totals = &cellStore;
    state.Active = &crossData;
    state.Column = 3;
    cellStore.Store[std::string("3\x01" "Cells1\x01\x0B\x01[X]\x01\x01")] = Variant(12);
    EXPECT_EQ(Evaluate("SUM([X])").ToString(), "12") << "a cross data band reads its column's value";
}
