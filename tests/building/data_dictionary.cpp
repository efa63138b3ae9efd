// The data dictionary: its template section in the current and older layouts, damage, names that
// resolve through aliases to dataset fields (and are cached), variables as field references or
// expressions, script variables, and variables that need their own value.
#include "building/data/dictionary.h"
#include "building/data/report_dataset.h"
#include "building/script/parser.h"
#include "platform/dataset_memory.h"
#include "platform/stream.h"
#include "report/engine.h"
#include "report/report.h"
#include "report/stream_primitives.h"
#include "tests/platform/dataset_fixture.h"

#include <memory>

namespace {

TfrTemplateTextForms Forms(std::uint8_t version = kCurrentStreamVersion)
{
    // The version is captured by value because the returned reader is used after this function has
    // ended. Only the line reader depends on it; single texts are read and written in the same way
    // for any version.
    return {ReadText, WriteText, [version](Stream& stream, StringList& lines) { ReadVersionedLines(stream, lines, version); }};
}

std::vector<std::string> Entries(const TfrVariables& list)
{
    std::vector<std::string> entries;
    // An entry shows name, type and value in list order, such as "Sum=String 1+2", so comparing
    // two results also catches a changed type or a swapped order.
    for (int i = 0; i < list.Count(); ++i)
        entries.push_back(list.GetNameByIndex(i) + "=" + Describe(list.GetValueByIndex(i)));
    return entries;
}

// The report side of a build as the dictionary sees it: an owner holding the datasets, a default
// dataset, script variables and a parser whose names the dictionary answers.
class TestHost : public TfrDataHost {
public:
    explicit TestHost(TfrDataDictionary& dictionary) : dictionary_(dictionary)
    {
        // This closes the circle between the two: the dictionary gives an expression to Evaluate,
        // and the parser comes back here for the names in it, which may start another evaluation.
        // A name the dictionary cannot resolve leaves the value as the parser passed it.
        parser.OnVariable = [this](const std::string& name, Variant& value) {
            if (dictionary_.CanResolve(name))
                value = dictionary_.ValueOf(name);
        };
    }
    const QObject* ReportOwner() override { return &owner; }
    TDataSet* DefaultDataSet() override { return defaultDataSet; }
    const Variant* ScriptVariable(std::string_view name) override { return scriptVariables.FindValue(name); }
    Variant Evaluate(const std::string& expression) override { return parser.Evaluate(expression); }

    QObject owner;
    TDataSet* defaultDataSet = nullptr;
    TfrVariables scriptVariables;
    TfrParser parser;

private:
    TfrDataDictionary& dictionary_;
};

class Dictionary : public ::testing::Test {
protected:
    Dictionary()
    {
        // The dictionary reaches datasets, script variables and the parser only through its host,
        // so this link has to be made before a test resolves names.
        dictionary.Host = &host;
        // The table is left closed, so a test can see whether reading a value opens it. It belongs
        // to the host's owner, where the dictionary looks for components by name.
        customers = new TMemoryTable(&host.owner);
        customers->setObjectName("Table1");
        customers->AddFieldDef("CustName", ftString);
        customers->AddFieldDef("Total", ftInteger);
        customers->AppendRow({Variant("Ivanov"), Variant(5)});
    }

    // Dictionary variables with text values, in this order.
    void Define(std::initializer_list<std::pair<std::string, const char*>> variables)
    {
        for (const auto& [name, value] : variables)
            dictionary.Variables.SetValueByName(name, Variant(value));
    }

    std::vector<std::uint8_t> Saved() const
    {
        MemoryStream stream;
        dictionary.SaveToStream(stream, Forms());
        return stream.Data();
    }

    void Load(std::vector<std::uint8_t> bytes, std::uint8_t version = kCurrentStreamVersion)
    {
        // The bytes are moved into a stream of their own, and the final position must equal its
        // size. A loader that stopped early would leave a template's next section to be read from
        // the wrong place.
        MemoryStream stream(std::move(bytes));
        dictionary.LoadFromStream(stream, Forms(version));
        EXPECT_EQ(stream.Position(), stream.Size()) << "the whole section is read";
    }

    TfrDataDictionary dictionary;
    TestHost host{dictionary};
    TMemoryTable* customers;
};

} // namespace

TEST_F(Dictionary, EmptySectionIsTheSignatureAndThreeZeroCounts)
{
    // The bytes FE FF are the 16-bit signature -2 with its low byte first. Three 32-bit counts of
    // zero follow, which makes 2 + 3 x 4 = 14 bytes.
    EXPECT_EQ(Saved(), (std::vector<std::uint8_t>{0xFE, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // A variable is present before loading to show that a section replaces the lists and does not
    // add to them, even when it is empty.
    dictionary.Variables.SetValueByName("x", Variant("1"));
    Load(std::vector<std::uint8_t>{0xFE, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(dictionary.Variables.Count(), 0);
}

TEST_F(Dictionary, SectionRoundTripKeepsCategoriesAndTexts)
{
    Define({{" Totals", ""}, {"Sum", "1+2"}, {Cp("Клиент"), "Table1.CustName"}});
    dictionary.AliasNames.SetValueByName("Table1", Variant("Customers"));
    dictionary.BandSources.SetValueByName("MasterData1", Variant("Table1"));
    const std::vector<std::uint8_t> bytes = Saved();
    const auto variables = Entries(dictionary.Variables);
    // The lists are emptied first, so that what is compared afterwards can only have come from the
    // bytes.
    dictionary.Clear();
    Load(bytes);
    EXPECT_EQ(Entries(dictionary.Variables), variables);
    EXPECT_EQ(Entries(dictionary.AliasNames), (std::vector<std::string>{"Table1=String Customers"}));
    EXPECT_EQ(Entries(dictionary.BandSources), (std::vector<std::string>{"MasterData1=String Table1"}));
}

// Sections of earlier versions (signature -1) lose aliases that name no field and empty band
// assignments; the current signature keeps everything.
TEST_F(Dictionary, UncleanedSignatureDropsEntriesThatNameNoField)
{
    // The order of these entries matters. A name without a dot is looked up in the dataset of the
    // entry before it, so "Total" is found in Table1 thanks to "Table1.CustName", while "Qty"
    // comes first and has no dataset to be looked up in.
    dictionary.AliasNames.SetValueByName("Qty", Variant(""));            // no dataset to look in yet
    dictionary.AliasNames.SetValueByName("Table1.CustName", Variant("")); // a field: kept
    dictionary.AliasNames.SetValueByName("Total", Variant(""));          // in the dataset of the entry before
    dictionary.AliasNames.SetValueByName("Table1.Missing", Variant(""));
    dictionary.AliasNames.SetValueByName("Table9.Missing", Variant("Shown")); // has an alias: kept
    dictionary.BandSources.SetValueByName("MasterData1", Variant(""));
    dictionary.BandSources.SetValueByName("MasterData2", Variant("Table1"));
    std::vector<std::uint8_t> bytes = Saved();

    Load(bytes);
    EXPECT_EQ(dictionary.AliasNames.Count(), 5);
    EXPECT_EQ(dictionary.BandSources.Count(), 2);

    // Changing the low byte from FE to FF turns the signature from -2 into -1. The rest of the
    // bytes stay the same, so the entries that disappear are lost to the cleaning alone.
    bytes[0] = 0xFF;
    Load(bytes);
    EXPECT_EQ(Entries(dictionary.AliasNames), (std::vector<std::string>{"Table1.CustName=String ", "Total=String ",
                                                                        "Table9.Missing=String Shown"}));
    EXPECT_EQ(Entries(dictionary.BandSources), (std::vector<std::string>{"MasterData2=String Table1"}));
}

TEST_F(Dictionary, NamesWithoutTheCategoryConventionAreConverted)
{
    Define({{"Sum", "1"}, {" Totals", ""}, {"", ""}});
    // A leading blank marks a category. This list starts without one, so it is read the other way
    // round: "Sum" gains a blank, " Totals" loses its blank, and the empty name stays empty.
    Load(Saved());
    EXPECT_EQ(Entries(dictionary.Variables), (std::vector<std::string>{" Sum=String 1", "Totals=String ", "=String "}));
    // A list that begins with a category is left as it is.
    Load(Saved());
    EXPECT_EQ(dictionary.Variables.GetNameByIndex(0), " Sum");
}

TEST_F(Dictionary, OlderLayoutOfDefinitionsAndLines)
{
    for (const std::uint8_t version : {std::uint8_t{21}, kCurrentStreamVersion}) {
        MemoryStream stream;
        // Short strings carry their length in one byte, so a text written this way can have at
        // most 255 bytes.
        const auto shortString = [&](const std::string& text) {
            stream.WriteU8(static_cast<std::uint8_t>(text.size()));
            stream.WriteBytes(text);
        };
        const auto definition = [&](std::uint8_t kind, std::int32_t number, const char* first, const char* second,
                                    const char* name) {
            stream.WriteU8(kind);
            stream.WriteI32(number);
            shortString(first);
            shortString(second);
            shortString(name);
        };
        // The older layout has no signature and starts directly with the number of definitions,
        // which has to match the calls below.
        stream.WriteI32(5);
        definition(1, 0, "Table1", "CustName", "Name");
        definition(2, 1, "", "1+2", "Sum");
        definition(2, 8, "", "", "Pages");
        definition(2, 99, "", "", "Odd"); // no special value of that number
        definition(7, 0, "x", "y", "Other");
        // The lines decide which names appear and in what order, and the definitions supply their
        // values. "Other" is defined but not listed and so does not appear, while "Missing" is
        // listed without a definition and gets Null.
        const StringList lines{"Main", " Name", " Sum", " Pages", " Odd", " Missing"};
        if (version >= kFirstLengthPrefixedVersion) {
            WriteLines(stream, lines);
        } else {
            // Before the length-prefixed form the lines are one text, parted by carriage returns
            // and ended by a zero byte. The last line therefore gets no carriage return.
            for (std::size_t i = 0; i < lines.size(); ++i)
                stream.WriteBytes(lines[i] + (i + 1 < lines.size() ? "\r" : ""));
            stream.WriteU8(0);
        }
        Load(stream.TakeData(), version);
        // The list begins with a category written without its blank, so every name is converted.
        EXPECT_EQ(Entries(dictionary.Variables),
                  (std::vector<std::string>{" Main=String ", R"(Name=String Table1."CustName")", "Sum=String 1+2",
                                            "Pages=String TOTALPAGES", "Odd=String ", "Missing=Null "}))
            << int(version);
        // The older layout holds only variables, so no alias may turn up after loading it.
        EXPECT_EQ(dictionary.AliasNames.Count(), 0);
    }
}

TEST_F(Dictionary, DamagedSectionsRaiseAndChangeNothing)
{
    Define({{" Totals", ""}, {"Sum", "1+2"}});
    dictionary.AliasNames.SetValueByName("Table1", Variant("Customers"));
    const std::vector<std::uint8_t> bytes = Saved();
    const auto before = Entries(dictionary.Variables);
    // The section is cut at each length short of the whole, including none at all. Every cut must
    // raise and leave the variables alone, so a section has to be read completely before the lists
    // are replaced.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        MemoryStream cut(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
        EXPECT_THROW(dictionary.LoadFromStream(cut, Forms()), StreamError) << length;
        EXPECT_EQ(Entries(dictionary.Variables), before) << length;
    }
    // The first case is a valid signature followed by a count of -1. The second does not begin
    // with a signature, so its first four bytes, 00 00 00 10 with the low byte first, are read as
    // the older count 268435456. A count is refused when the stream cannot hold that many entries.
    const std::pair<std::vector<std::uint8_t>, const char*> damaged[] = {
        {{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         "Damaged dictionary: the entry count of a dictionary list at offset 2 is -1, more than the stream holds"},
        {{0x00, 0x00, 0x00, 0x10, 0, 0, 0, 0, 0, 0, 0},
         "Damaged dictionary: the definition count of an older dictionary at offset 0 is 268435456, more than the "
         "stream holds"},
    };
    for (const auto& [section, error] : damaged) {
        MemoryStream stream(section);
        EXPECT_EQ(ErrorOf([&] { dictionary.LoadFromStream(stream, Forms()); }), error);
    }
    EXPECT_EQ(Entries(dictionary.Variables), before);
}

TEST_F(Dictionary, AliasesResolveToTheFieldsOwnNamesAndAreCached)
{
    // An alias of a dataset whose name begins like Table1's must not lend it its field.
    auto* similar = new TMemoryTable(&host.owner);
    similar->setObjectName("Table10");
    similar->AddFieldDef("Nm", ftString);
    // A search for entries that merely begin with "Table1" would meet this one first and turn
    // Customers.Name into the field Nm. The dataset's name has to match up to the dot.
    dictionary.AliasNames.SetValueByName("Table10.Nm", Variant("Name"));
    dictionary.AliasNames.SetValueByName("Table1", Variant("Customers"));
    dictionary.AliasNames.SetValueByName("Table1.CustName", Variant("Name"));

    // Resolving the name is what fills the cache, which CachedField only looks into, so this call
    // has to come first. The cache then answers in any letter case and holds the field's own name,
    // not its alias.
    ASSERT_TRUE(dictionary.CanResolve("Customers.Name"));
    TDataSet* dataSet = nullptr;
    std::string field;
    ASSERT_TRUE(dictionary.CachedField("customers.name", dataSet, field));
    EXPECT_EQ(dataSet, customers);
    EXPECT_EQ(field, "CustName");
    EXPECT_EQ(Describe(dictionary.ValueOf("Customers.Name")), "String Ivanov");
    EXPECT_TRUE(customers->Active()) << "reading the value opened the dataset";

    // Cached names need no aliases any more, until the cache is flushed.
    dictionary.AliasNames.Clear();
    EXPECT_TRUE(dictionary.CanResolve("CUSTOMERS.NAME"));
    // With the aliases gone, only the cache still knew the name. Code that changes aliases
    // therefore has to flush the cache before the change shows.
    dictionary.FlushCache();
    EXPECT_FALSE(dictionary.CanResolve("Customers.Name"));
    EXPECT_FALSE(dictionary.CachedField("Customers.Name", dataSet, field));
}

TEST_F(Dictionary, NamesThatResolveOrNot)
{
    const struct {
        const char* name;
        bool withDefault;
        const char* value; // empty: does not resolve
    } cases[] = {
        {"Table1.CustName", false, "String Ivanov"},
        {R"(Table1."Total")", false, "Integer 5"},
        {"Total", true, "Integer 5"}, // a field of the default dataset
        {"Total", false, ""},
        {"Table1.Missing", false, ""},
        {"Nowhere.Total", false, ""},
        {"Nobody", true, ""},
    };
    for (const auto& c : cases) {
        // Without this, "Total" from the case with a default dataset would still be cached in the
        // next case, which has no default, and would resolve there wrongly.
        dictionary.FlushCache();
        host.defaultDataSet = c.withDefault ? customers : nullptr;
        EXPECT_EQ(dictionary.CanResolve(c.name), *c.value != '\0') << c.name;
        // Asking for the value of an unknown name gives Null and raises nothing, so CanResolve is
        // the way to tell it from a known name.
        EXPECT_EQ(Describe(dictionary.ValueOf(c.name)), *c.value ? c.value : "Null ") << c.name;
    }
}

TEST_F(Dictionary, VariablesAreFieldReferencesOrExpressions)
{
    // "Twice" uses both kinds of variable: Sum is an expression worth 3 and Client.Total a field
    // worth 5, so 3 x 2 + 5 gives 11. The name "Client.Total" has a dot of its own and is found as
    // a variable, though no dataset is called Client.
    Define({{" Totals", ""},
            {"Sum", "1+2"},
            {"Twice", "[Sum] * 2 + [Client.Total]"},
            {"Client", "Table1.CustName"},
            {"Client.Total", "Table1.Total"},
            {"Ghost", "Table9.Name"},
            {"Blank", ""}});
    const std::pair<const char*, const char*> cases[] = {
        {"Sum", "Double 3"},      {"twice", "Double 11"}, {"Client", "String Ivanov"},
        {"Ghost", "Null "},       {"Blank", "String "},    {" Totals", "String "},
        {"Missing", "Null "},
    };
    for (const auto& [name, value] : cases) {
        // A defined variable counts as resolvable even when nothing lies behind it: Ghost names a
        // table that does not exist and gives Null, and a blank variable or a category gives an
        // empty string.
        EXPECT_EQ(dictionary.CanResolve(name), std::string(name) != "Missing") << name;
        EXPECT_EQ(Describe(dictionary.ValueOf(name)), value) << name;
    }
    // A variable that is a field reference is cached as that field; one that resolves to none is not.
    TDataSet* dataSet = nullptr;
    std::string field;
    // This depends on the loop above, which resolved both names and so had the chance to put them
    // into the cache.
    EXPECT_TRUE(dictionary.CachedField("Client", dataSet, field));
    EXPECT_FALSE(dictionary.CachedField("Ghost", dataSet, field));

    // A script variable of the same name answers instead.
    host.scriptVariables.SetValueByName("SUM", Variant(40));
    // The script variable is found without regard to case and wins over the dictionary's own Sum.
    // The value changes from Double 3 to Integer 40.
    EXPECT_EQ(Describe(dictionary.ValueOf("Sum")), "Integer 40");
    // Without a host, expressions still evaluate (on a parser that knows no names).
    dictionary.Host = nullptr;
    EXPECT_EQ(Describe(dictionary.ValueOf("Sum")), "Double 3");
}

TEST_F(Dictionary, VariableThatNeedsItselfIsAnErrorNamingIt)
{
    // A and B need each other, C needs itself without brackets, and Sum uses D twice, which is
    // allowed. The path in the message lists the names as they were asked for, so a search that
    // starts with "b" ends when "B" comes up again.
    Define({{"A", "[B] + 1"}, {"B", "[A] * 2"}, {"C", "C + 1"}, {"Sum", "[D] + [D]"}, {"D", "1"}});
    EXPECT_EQ(ErrorOf([&] { dictionary.ValueOf("A"); }), "The variable \"A\" refers to itself: A -> B -> A");
    EXPECT_EQ(ErrorOf([&] { dictionary.ValueOf("b"); }), "The variable \"B\" refers to itself: b -> A -> B");
    EXPECT_EQ(ErrorOf([&] { dictionary.ValueOf("C"); }), "The variable \"C\" refers to itself: C -> C");
    // A name used twice is no cycle, and an error leaves nothing marked.
    EXPECT_EQ(Describe(dictionary.ValueOf("Sum")), "Double 2");
    dictionary.Variables.SetValueByName("C", Variant("5"));
    // If the failed evaluation above had left C marked as being in progress, this call would
    // report a cycle although the new text refers to nothing.
    EXPECT_EQ(Describe(dictionary.ValueOf("C")), "Double 5");
}

TEST_F(Dictionary, FreedDatasetGivesNull)
{
    ASSERT_TRUE(dictionary.CanResolve("Table1.Total"));
    // The cache entry outlives the table but must not keep its address. The name goes on
    // resolving, and its value is Null instead of a read from freed memory.
    delete customers;
    EXPECT_TRUE(dictionary.CanResolve("Table1.Total")) << "still cached";
    EXPECT_TRUE(dictionary.ValueOf("Table1.Total").IsNull());
}

TEST(ReportDictionary, TheReportOwnsItsDictionaryAndForgetsAFreedDataset)
{
    TfrGlobals engine;
    TfrReport report;
    ASSERT_NE(report.DataDictionary, nullptr);
    report.DataDictionary->Variables.SetValueByName("Sum", Variant("1+2"));
    // Clearing the report empties its dictionary but keeps the object, so the pointer can be used
    // right afterwards.
    report.Clear();
    EXPECT_EQ(report.DataDictionary->Variables.Count(), 0);

    auto dataset = std::make_unique<TfrUserDataset>();
    report.SetDataset(dataset.get());
    EXPECT_EQ(report.Dataset(), dataset.get());
    // The report only refers to the dataset and does not own it, so it has to hear of the deletion
    // to reset its pointer.
    dataset.reset();
    EXPECT_EQ(report.Dataset(), nullptr);
    // A dataset no longer set does not reach the report when it goes.
    auto first = std::make_unique<TfrUserDataset>();
    auto second = std::make_unique<TfrUserDataset>();
    report.SetDataset(first.get());
    // Setting the second dataset has to end the report's tie to the first. Otherwise deleting the
    // first would reset the report's pointer, although it already refers to the second.
    report.SetDataset(second.get());
    first.reset();
    EXPECT_EQ(report.Dataset(), second.get());
}
