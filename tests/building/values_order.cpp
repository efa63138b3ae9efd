// The order in which a name is looked up while a report is built, as the prepared pages show it: a
// field of the band's dataset before a script variable of the same name (only where the band has a
// dataset), the report variables before script variables, a dictionary variable's script value, the
// report's event before all; field references follow the current record; a dataset that a member of a
// composite report lacks is found in the member that has it.
#include "building/data/dictionary.h"
#include "tests/building/forming_fixture.h"

TEST_F(FormingReport, AScriptVariableNamedLikeAFieldReadsTheFieldOnlyInTheDataBand)
{
    FillRows(3);
    AddDataset("Rows", "SELECT id, amount FROM rows ORDER BY id");
    TfrPage& page = AddPage();
    page.PageScript = {"begin amount := 7; Seen := amount; Sum := 0 end"};
    AddBand(page, bkMasterData, "MasterData1", 0, 40, 0, "Rows");
    // Read twice per row: the second read takes the path the first one took.
    AddText(page, 0, 0, "[id]: [Got]").PrintScript = {"begin Got := amount; Got := amount + 0; Sum := Sum + id end"};
    AddBand(page, bkPageFooter, "PageFooter1", 300, 40, band_flag::kOnFirstPage | band_flag::kOnLastPage);
    AddText(page, 0, 300, "[Seen] [Sum] [amount]");

    ASSERT_TRUE(report->BuildFromTemplate());
    EXPECT_EQ(errors, std::vector<std::string>{});
    ASSERT_EQ(PageCount(), 1);
    // The page footer's band walks no dataset of its own, yet its default is the master data's: the
    // field, now at the last row.
    EXPECT_EQ(Texts(0), (std::vector<std::string>{"1: 10", "2: 20", "3: 30", "7 6 30"}));
}

TEST_F(FormingReport, ReportVariablesHideScriptVariablesOfTheirName)
{
    TfrPage& page = AddPage();
    page.PageScript = {"begin DATE := 5; D := DATE; TIME := 6; T := TIME end"};
    AddBand(page, bkReportTitle, "ReportTitle1", 0, 40);
    AddText(page, 0, 0, "[D]|[T]");
    AddText(page, 200, 0, "[DATE]|[TIME]");

    ASSERT_TRUE(report->BuildFromTemplate());
    EXPECT_EQ(errors, std::vector<std::string>{});
    const std::vector<std::string> texts = Texts(0);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], texts[1]) << "the script's assignments do not reach the report variables";
    EXPECT_NE(texts[1].substr(0, texts[1].find('|')), "5");
    EXPECT_NE(texts[1].substr(texts[1].find('|')), "|6");
}

TEST_F(FormingReport, ADictionaryVariableReadsItsScriptValueAndTheEventWinsOverAll)
{
    report->DataDictionary->Variables.SetValueByName("Rate", Variant("2 + 3"));
    report->DataDictionary->Variables.SetValueByName("Plain", Variant("4"));
    TfrPage& page = AddPage();
    page.PageScript = {"begin A := Rate; Rate := 10; B := Rate; Plain := 6; C := Plain; Asked := 1 end"};
    AddBand(page, bkReportTitle, "ReportTitle1", 0, 40);
    AddText(page, 0, 0, "[A] [B] [C] [Rate] [Asked]");
    report->OnGetValue = [](const std::string& name, Variant& value) {
        if (name == "Asked" || name == "ASKED")
            value = Variant("asked");
    };

    ASSERT_TRUE(report->BuildFromTemplate());
    EXPECT_EQ(errors, std::vector<std::string>{});
    EXPECT_EQ(Texts(0), (std::vector<std::string>{"5 10 6 10 asked"}));
}

TEST_F(FormingReport, AFieldReferenceReadsEachRowsValue)
{
    FillRows(4);
    AddDataset("Rows", "SELECT id, amount FROM rows ORDER BY id");
    TfrPage& page = AddPage();
    AddBand(page, bkMasterData, "MasterData1", 0, 40, 0, "Rows");
    AddText(page, 0, 0, "[RowsQuery.\"amount\"] [RowsQuery.AMOUNT] [amount]");

    ASSERT_TRUE(report->BuildFromTemplate());
    EXPECT_EQ(errors, std::vector<std::string>{});
    EXPECT_EQ(Texts(0), (std::vector<std::string>{"10 10 10", "20 20 20", "30 30 30", "40 40 40"}));
}

TEST_F(FormingReport, AFieldOnlyOneCompositeMemberHasIsFoundInThatMember)
{
    FillRows(2);
    AddDataset("Rows", "SELECT id, amount FROM rows ORDER BY id");
    TfrCompositeReport composite(&owner);
    composite.ShowProgress = false;
    TfrReport first(&owner);
    TfrReport second(&owner);
    // In the first member "amount" is no field: it is the script variable. In the second it is the
    // band's field, though the first member's reads failed as fields.
    TfrPage& one = AddPage(first);
    one.PageScript = {"amount := 3"};
    AddBand(one, bkReportTitle, "ReportTitle1", 0, 40);
    AddText(one, 0, 0, "one [amount]").PrintScript = {"Got := amount"};
    AddText(one, 200, 0, "[Got]");
    TfrPage& rows = AddPage(second);
    AddBand(rows, bkMasterData, "MasterData1", 0, 40, 0, "Rows");
    AddText(rows, 0, 0, "[amount]").PrintScript = {"Got := amount"};
    AddText(rows, 200, 0, "[Got]");
    composite.ReportList = {&first, &second};

    ASSERT_TRUE(composite.BuildFromTemplate());
    EXPECT_EQ(errors, std::vector<std::string>{});
    ASSERT_EQ(composite.PreparedPages->Count(), 2);
    EXPECT_EQ(Texts(0, &composite), (std::vector<std::string>{"one 3", "3"}));
    EXPECT_EQ(Texts(1, &composite), (std::vector<std::string>{"10", "10", "20", "20"}));
}
