// Report datasets: the range protocol of user and database datasets, virtual datasets from numbers,
// the links to database datasets, and the helpers beside them (field values, field references,
// component paths, lists, blob fields).
#include "building/data/data_helpers.h"
#include "building/data/report_dataset.h"
#include "platform/dataset_components.h"
#include "platform/dataset_memory.h"
#include "platform/image.h"
#include "platform/stream.h"
#include "tests/platform/dataset_fixture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>

#include <functional>
#include <memory>

namespace {

// Walks a pass the way a band does and gives the rows it output.
std::vector<int> WalkPass(TfrDataset& dataSet, const std::function<int()>& row)
{
    std::vector<int> rows;
    dataSet.First();
    // The row is read before Next moves on, so the callback sees the row the dataset stands on.
    // The cap of 100 makes a range that never ends fail its comparison instead of hanging the
    // test, and a range that is empty after First gives an empty vector.
    while (!dataSet.Eof() && rows.size() < 100) {
        rows.push_back(row());
        dataSet.Next();
    }
    return rows;
}

// A table of five rows n = 0..4, named and owned.
TMemoryTable* MakeNumbers(QObject* owner, const char* name)
{
    // The owner deletes the table, so callers keep only a plain pointer and must not use it once
    // the owner is gone.
    auto* table = new TMemoryTable(owner);
    table->setObjectName(name);
    table->AddFieldDef("n", ftInteger);
    for (int n = 0; n < 5; ++n)
        table->AppendRow({Variant(n)});
    return table;
}

} // namespace

TEST(ReportDatasets, VirtualDatasetOfThreeRows)
{
    TfrDataset* dataSet = nullptr;
    bool isVirtual = false;
    DataSetByName(nullptr, "3", dataSet, isVirtual);
    // A virtual dataset has no parent, so whoever asked for it has to delete it. It is taken over
    // before the assertion, which would leave the test on failure.
    const std::unique_ptr<TfrDataset> owned(dataSet);
    ASSERT_TRUE(isVirtual);
    EXPECT_EQ(dataSet->parent(), nullptr);
    int nexts = 0;
    dataSet->OnNext = [&](TfrDataset&) { ++nexts; };
    // First stands on row 0 and two steps reach row 2, the last of three. The third step leaves
    // the range and ends the pass without raising OnNext, which is why the counter stops at 2.
    dataSet->First();
    dataSet->Next();
    dataSet->Next();
    EXPECT_FALSE(dataSet->Eof());
    EXPECT_EQ(dataSet->RowNo, 2);
    dataSet->Next();
    EXPECT_TRUE(dataSet->Eof());
    EXPECT_EQ(nexts, 2) << "no OnNext for the step past the last row";
    // A pass can be repeated: First inside WalkPass clears the end state left above and starts
    // again at row 0. This walk raises OnNext too, so the counter had to be checked before it.
    EXPECT_EQ(WalkPass(*dataSet, [&] { return dataSet->RowNo; }), (std::vector<int>{0, 1, 2}));
}

TEST(ReportDatasets, DataSetByName)
{
    QObject owner;
    MakeNumbers(&owner, "Numbers");
    auto* orders = new TfrDBDataSet(&owner);
    orders->setObjectName("Orders");
    orders->SetDataSet(owner.findChild<TDataSet*>("Numbers"));
    (new QObject(&owner))->setObjectName("Label1");
    // A name that starts with a digit from 1 to 9 is taken as a row count, so "10" makes ten rows
    // and "1x" fails as a number. Other names are looked up among the owner's components without
    // regard to case: "ORDERS" finds Orders, and "label1" finds an object that is no report
    // dataset, which raises the typecast error. An unknown name gives null without an error.
    const struct {
        const char* name;
        const char* error;
        int virtualRows; // -1: not virtual
        TfrDataset* found;
    } cases[] = {
        {"10", "", 10, nullptr},
        {"1x", "'1x' is not a valid integer value", -1, nullptr},
        {"0", "", -1, nullptr}, // no digit 1 to 9 first: a name, and none has it
        {"", "", -1, nullptr},
        {"Missing", "", -1, nullptr},
        {"label1", "Invalid class typecast", -1, nullptr},
        {"ORDERS", "", -1, orders},
    };
    for (const auto& c : cases) {
        TfrDataset* dataSet = nullptr;
        bool isVirtual = false;
        const std::string error = ErrorOf([&] { DataSetByName(&owner, c.name, dataSet, isVirtual); });
        // Only a virtual dataset is the caller's to delete. One found by name belongs to the
        // owner, and deleting it here would leave later code with a dead pointer.
        std::unique_ptr<TfrDataset> owned(isVirtual ? dataSet : nullptr);
        EXPECT_EQ(error, *c.error ? c.error : "(no error)") << c.name;
        EXPECT_EQ(isVirtual, c.virtualRows >= 0) << c.name;
        if (c.virtualRows >= 0) {
            EXPECT_EQ(dataSet->RangeEndCount, c.virtualRows) << c.name;
        } else if (!*c.error) {
            EXPECT_EQ(dataSet, c.found) << c.name;
        }
    }
    // The named dataset began its pass: its database dataset is open.
    EXPECT_TRUE(orders->DataSet()->Active());
}

TEST(ReportDatasets, UserDatasetRanges)
{
    TfrUserDataset counted;
    // Only the kind of end is set and the row count keeps its initial 0, so the pass is over right
    // after First, before a row is output.
    counted.RangeEnd = reCount;
    counted.First();
    EXPECT_TRUE(counted.Eof()) << "a count of 0 ends at once";

    // reLast ends only when OnCheckEOF says so.
    TfrUserDataset open;
    open.Next();
    // With no OnCheckEOF handler a user dataset has nothing that could end it, so even after 1001
    // steps it reports more rows.
    for (int i = 0; i < 1000; ++i)
        open.Next();
    EXPECT_FALSE(open.Eof());
    // The handler is asked with the current row number: rows 0 to 3 pass, and at 4 it sets eof
    // before that row is output. The First in WalkPass also brings RowNo back to 0 from the long
    // run above.
    open.OnCheckEOF = [](TfrDataset& sender, bool& eof) { eof = sender.RowNo >= 4; };
    EXPECT_EQ(WalkPass(open, [&] { return open.RowNo; }), (std::vector<int>{0, 1, 2, 3}));

    // Each move tells its event after it.
    std::vector<std::string> told;
    open.OnFirst = [&](TfrDataset& s) { told.push_back("first " + std::to_string(s.RowNo)); };
    open.OnNext = [&](TfrDataset& s) { told.push_back("next " + std::to_string(s.RowNo)); };
    open.OnPrior = [&](TfrDataset& s) { told.push_back("prior " + std::to_string(s.RowNo)); };
    open.First();
    open.Next();
    open.Prior();
    EXPECT_EQ(told, (std::vector<std::string>{"first 0", "next 1", "prior 0"}));
}

// Ranges over a database dataset that stands on its third row when the pass begins, over the
// in-memory table and over the same rows in a SQLite file.
TEST(ReportDatasets, DatabaseDatasetRanges)
{
    SqliteFile file;
    file.Run("CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (0), (1), (2), (3), (4);");
    // Declared after the file, so it is destroyed first and takes the query with it while the
    // database file still exists.
    QObject owner;
    auto* query = new TSqliteQuery(&owner);
    // The order makes a row's position equal to its value, as in the in-memory table, so one set
    // of expected rows serves both sources.
    file.Configure(*query, "SELECT n FROM t ORDER BY n");
    TDataSet* sources[] = {MakeNumbers(&owner, "Numbers"), query};

    // Positions count from 0, and the source stands on row 2 when a pass begins. From the first
    // row to the last, the source simply stays on row 4 afterwards. From the current row to the
    // last, the pass gives 2, 3, 4 and EndPass brings the source back to row 2.
    const struct {
        TRangeBegin begin;
        TRangeEnd end;
        std::int32_t count;
        std::vector<int> rows;
        std::int64_t rowAfterPass;
    } cases[] = {
        {rbFirst, reLast, 0, {0, 1, 2, 3, 4}, 4},
        {rbCurrent, reLast, 0, {2, 3, 4}, 2},
        {rbCurrent, reCurrent, 0, {2}, 2}, // exactly the row current when the pass began
        {rbFirst, reCurrent, 0, {0, 1, 2}, 2}, // ends after the remembered row
        {rbFirst, reCount, 2, {0, 1}, 2},
    };
    for (TDataSet* source : sources) {
        for (const auto& c : cases) {
            source->Open();
            // The case before may have left the source on another row, so it is moved to the first
            // row and two steps on, to row 2, whatever its position was.
            source->First();
            source->Next();
            source->Next();
            TfrDBDataSet dataSet;
            dataSet.SetDataSet(source);
            dataSet.RangeBegin = c.begin;
            dataSet.RangeEnd = c.end;
            dataSet.RangeEndCount = c.count;
            // The row current at this moment is the one rbCurrent and reCurrent refer to, so the
            // source has to be positioned before this call. The First in WalkPass then goes to row
            // 0 for rbFirst and to the remembered row for rbCurrent.
            dataSet.BeginPass();
            const std::vector<int> rows = WalkPass(dataSet, [&] { return source->Fields(0).Value().ToInteger(); });
            EXPECT_EQ(rows, c.rows) << c.begin << c.end;
            if (c.end == reCurrent) {
                EXPECT_EQ(source->RecNo(), 2) << "the walk ends on the remembered row";
                // RowNo counts rows of the range, not of the source. With rbCurrent and reCurrent
                // the source is on record 2 while RowNo is 0; with rbFirst and reCurrent both are
                // 2.
                EXPECT_EQ(dataSet.RowNo, static_cast<int>(c.rows.size()) - 1);
            }
            // The checks on the end position come before this call because it may move the source
            // back to the remembered row. It also gives up the bookmark, so that the query need
            // not go on holding rows for it.
            dataSet.EndPass();
            EXPECT_EQ(source->RecNo(), c.rowAfterPass) << c.begin << c.end;
            EXPECT_FALSE(dataSet.SavedBookmark.IsSet());
        }
    }
    EXPECT_EQ(query->KeptRowCount(), 1u) << "no bookmark is left holding rows";
}

TEST(ReportDatasets, SourceOpensAndClosesAroundItsEvents)
{
    QObject owner;
    TMemoryTable* numbers = MakeNumbers(&owner, "Numbers");
    TfrDBDataSet dataSet;
    dataSet.SetDataSet(numbers);
    dataSet.CloseDataSource = true;
    std::vector<std::string> told;
    // The handlers note whether the source is active at the time of the event. OnOpen comes after
    // the source was opened and OnClose before it is closed, so a handler can read the data in
    // both.
    dataSet.OnOpen = [&](TfrDataset&) { told.push_back(numbers->Active() ? "open: active" : "open: closed"); };
    dataSet.OnClose = [&](TfrDataset&) { told.push_back(numbers->Active() ? "close: active" : "close: closed"); };
    dataSet.BeginPass();
    dataSet.EndPass();
    EXPECT_FALSE(numbers->Active());
    EXPECT_EQ(told, (std::vector<std::string>{"open: active", "close: active"}));
    // With opening switched off, BeginPass leaves a closed source closed and raises no error about
    // it.
    dataSet.OpenDataSource = false;
    dataSet.BeginPass();
    EXPECT_FALSE(numbers->Active());
}

TEST(ReportDatasets, DataSourceAndDataSetExcludeEachOther)
{
    QObject owner;
    TMemoryTable* numbers = MakeNumbers(&owner, "Numbers");
    TMemoryTable* others = MakeNumbers(&owner, "Others");
    auto* source = new TDataSource(&owner);
    // The data source leads to a different table than the one set directly, so the result of
    // ResolveDataSet shows which of the two links was followed.
    source->SetDataSet(others);
    TfrDBDataSet dataSet;
    dataSet.setObjectName("frDBDataSet1");
    EXPECT_EQ(ErrorOf([&] { dataSet.First(); }), "Unable to open dataset frDBDataSet1");

    dataSet.SetDataSet(numbers);
    dataSet.SetDataSource(nullptr);
    EXPECT_EQ(dataSet.DataSet(), numbers) << "a nil data source leaves the dataset";
    // Setting a real data source clears the direct link, and setting a dataset clears the data
    // source. DataSet() tells only of the direct link and is null here, while ResolveDataSet
    // follows the data source to its table.
    dataSet.SetDataSource(source);
    EXPECT_EQ(dataSet.DataSet(), nullptr);
    EXPECT_EQ(&dataSet.ResolveDataSet(), others);
    dataSet.SetDataSet(numbers);
    EXPECT_EQ(dataSet.DataSource(), nullptr);
    EXPECT_EQ(&dataSet.ResolveDataSet(), numbers);

    // Freed components are forgotten.
    dataSet.SetDataSource(source);
    // Deleting a child takes it off its parent's list, so the owner does not delete it a second
    // time. The report dataset has to drop its link as well, or it would keep a dangling pointer.
    delete source;
    EXPECT_EQ(dataSet.DataSource(), nullptr);
    dataSet.SetDataSet(numbers);
    delete numbers;
    EXPECT_EQ(dataSet.DataSet(), nullptr);
    // Both links are gone by now, so even asking for the end of the data raises the error instead
    // of reading a freed table.
    EXPECT_EQ(ErrorOf([&] { dataSet.Eof(); }), "Unable to open dataset frDBDataSet1");
}

TEST(DataHelpers, FieldValueGivesTypedDefaultsForNull)
{
    TMemoryTable table;
    // Null turns into a default chosen by the field's type: Integer 0 for integer, float and date
    // fields, False for booleans, and an empty string for text and large integers. A large integer
    // comes out as a string even when it has a value.
    const struct {
        const char* name;
        TFieldType type;
        Variant value;
        const char* ofNull;
        const char* ofValue;
    } cases[] = {
        {"i", ftInteger, Variant(7), "Integer 0", "Integer 7"},
        {"s", ftString, Variant("x"), "String ", "String x"},
        {"w", ftWideString, Variant("y"), "String ", "String y"},
        {"b", ftBoolean, Variant(true), "Boolean False", "Boolean True"},
        {"f", ftFloat, Variant(1.5), "Integer 0", "Double 1,5"},
        {"d", ftDateTime, Variant::FromDateTime(EncodeDate(2024, 3, 1)), "Integer 0", "Date 01.03.2024"},
        {"l", ftLargeint, Variant::FromInt64(123456789012), "String ", "String 123456789012"},
    };
    std::vector<Variant> values;
    for (const auto& c : cases) {
        table.AddFieldDef(c.name, c.type);
        values.push_back(c.value);
    }
    // An empty list leaves the fields of the first row null. The second row takes its values by
    // position, so they were collected in the same order as the field definitions.
    table.AppendRow({});
    table.AppendRow(values);
    // A closed dataset is opened first.
    table.UpdateFieldDefs();
    Variant value;
    FieldValue(table.FieldByName("i"), value);
    EXPECT_TRUE(table.Active());
    for (int row = 0; row < 2; ++row, table.Next())
        for (const auto& c : cases) {
            FieldValue(table.FieldByName(c.name), value);
            EXPECT_EQ(Describe(value), row == 0 ? c.ofNull : c.ofValue) << c.name;
        }
    // A field with its own text gives that text.
    table.FieldByName("i").OnGetText = [](const TField&, std::string& text, bool) { text = "No. " + text; };
    // The loop's last Next went past the second row, but the table still stands on that row, so
    // the value is 7 again. The handler's text replaces the typed value, and the result is a
    // String where it was an Integer before.
    FieldValue(table.FieldByName("i"), value);
    EXPECT_EQ(Describe(value), "String No. 7");
}

class FieldReferences : public ::testing::Test {
protected:
    FieldReferences()
    {
        table1 = MakeTable(&owner, "Table1", {"Qty", "Order.No"});
        (new TfrUserDataset(&owner))->setObjectName("Other");
        form.setObjectName("Form1");
        // Children of the application object can be found as global components, so paths that
        // begin with Form1 resolve although the form does not hang below owner.
        form.setParent(QCoreApplication::instance());
        table2 = MakeTable(&form, "Table2", {"Price"});
        auto* module = new QObject(&form);
        module->setObjectName("Module1");
        table3 = MakeTable(module, "Table3", {"Total"});
    }
    // The form is a plain member, so it is taken off the application's children before the members
    // are destroyed, and the next test can register its own Form1.
    ~FieldReferences() override { form.setParent(nullptr); }

    static TMemoryTable* MakeTable(QObject* owner, const char* name, const std::vector<std::string>& fields)
    {
        auto* table = new TMemoryTable(owner);
        table->setObjectName(name);
        for (const std::string& field : fields)
            table->AddFieldDef(field, ftInteger);
        return table;
    }

    QObject owner;
    QObject form;
    TMemoryTable* table1;
    TMemoryTable* table2;
    TMemoryTable* table3;
};

TEST_F(FieldReferences, ResolveDataField)
{
    // The dataset argument goes both ways: it enters as the default and leaves as the result. In
    // "Form1.Table2.Price" the last part is the field and the rest a component path. When the path
    // is not found the default stays, and for "Table1.Missing" the dataset is set though the field
    // is empty, so a caller has to test the field and not the dataset.
    const struct {
        const char* text;
        TDataSet* passedIn;
        TDataSet* dataSet;
        const char* field;
    } cases[] = {
        {R"(Table1."Order.No")", nullptr, table1, "Order.No"}, // a quoted field name may hold dots
        {"Qty", table1, table1, "Qty"},                        // no dot: the dataset passed in
        {"qty", table1, table1, "qty"},                        // as written
        {"Qty", nullptr, nullptr, ""},
        {R"("Qty")", table1, table1, "Qty"},
        {"table1.QTY", nullptr, table1, "QTY"},
        {"Table1.Missing", nullptr, table1, ""},
        {"Table1.", nullptr, table1, ""},
        {"Other.Qty", table1, nullptr, ""}, // a component that is no database dataset
        {"Form1.Table2.Price", nullptr, table2, "Price"},
        {"Form1.Module1.Table3.Total", nullptr, table3, "Total"},
        {"Nowhere.Table2.Price", table1, table1, ""},
        {"Form1.Nowhere.Table3.Total", table1, table1, ""},
        {"Form1.Module1.Table3.Total.More", table1, table1, ""}, // four dots resolve nothing
    };
    for (const auto& c : cases) {
        TDataSet* dataSet = c.passedIn;
        // Starting with old text shows that a reference which resolves to nothing empties the
        // field name instead of leaving the caller's value.
        std::string field = "stale";
        ResolveDataField(&owner, c.text, dataSet, field);
        EXPECT_EQ(field, c.field) << c.text;
        EXPECT_EQ(dataSet, c.dataSet) << c.text;
    }
}

TEST_F(FieldReferences, FindComponentPath)
{
    // A single name is looked up below the owner, ignoring case, while longer paths start at a
    // global component. Any part that is not found makes the result null.
    const struct {
        const char* path;
        QObject* found;
    } cases[] = {
        {"table1", table1},
        {"Form1.Table2", table2},
        {"Form1.Module1.Table3", table3},
        {"Form1.Nowhere", nullptr},
        {"Form1.Nowhere.Table3", nullptr},
        {"Nowhere.Table2", nullptr},
        {"Table2", nullptr}, // a global component's dataset needs its form's name
        {"", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindComponentPath(&owner, c.path), c.found) << c.path;
}

TEST(DataHelpers, ListFieldNamesNeverRaises)
{
    SqliteFile file;
    file.Run("CREATE TABLE t (a INTEGER, b TEXT);");
    TSqliteQuery query;
    file.Configure(query, "SELECT a, b FROM t");
    // The old entry must be gone after a successful call, since the list is replaced and not
    // extended. The query was closed and has to be closed again afterwards.
    StringList names{"before"};
    ListFieldNames(query, names);
    EXPECT_EQ(names, (StringList{"a", "b"}));
    EXPECT_FALSE(query.Active());

    TSqliteQuery broken;
    // No database exists at this path, so the field names cannot be read. The failure stays inside
    // the helper and the list keeps what it held.
    broken.DatabaseName = file.Path() + ".missing";
    broken.SQL = "SELECT 1";
    names = {"before"};
    ListFieldNames(broken, names);
    EXPECT_EQ(names, StringList{"before"});
    EXPECT_EQ(FieldNameIfPresent(&broken, "a"), "");
}

TEST(DataHelpers, StripQuotesSplitListAndBlobTypes)
{
    // Quotes go only as a pair with something between them: two quotes alone stay as they are, a
    // quote at one end stays, and three quotes leave the middle one.
    const std::pair<const char*, const char*> quotes[] = {
        {R"("")", R"("")"}, {R"("a")", "a"}, {R"("a)", R"("a)"}, {R"(a")", R"(a")"}, {"abc", "abc"}, {R"(""")", R"(")"},
    };
    for (const auto& [text, stripped] : quotes)
        EXPECT_EQ(StripQuotes(text), stripped) << text;

    // A semicolon closes an item rather than separating two, so "a;" gives one item and ";" gives
    // one empty item. Empty items inside the text are kept, and an empty text gives none.
    const std::pair<const char*, StringList> lists[] = {
        {"a;b;c", {"a", "b", "c"}}, {"a;;b", {"a", "", "b"}}, {"a;", {"a"}}, {"", {}}, {";", {""}}, {";a", {"", "a"}},
    };
    for (const auto& [text, items] : lists) {
        StringList list{"stale"};
        SplitList(text, list);
        EXPECT_EQ(list, items) << text;
    }

    EXPECT_FALSE(IsBlobField(nullptr));
    TMemoryTable table;
    // The fields are added in the order of their type numbers, so that below the number of a type
    // is also the index of its field.
    for (int type = ftUnknown; type <= ftLargeint; ++type)
        table.AddFieldDef("f" + std::to_string(type), static_cast<TFieldType>(type));
    table.Open();
    for (int type = ftUnknown; type <= ftLargeint; ++type) {
        const TField& field = table.Fields(type);
        EXPECT_EQ(IsBlobField(&field), type >= 15 && type <= 21) << type;
        EXPECT_EQ(dynamic_cast<const TBlobField*>(&field) != nullptr, type >= 15 && type <= 21) << type;
    }
}

TEST(DataHelpers, CopyBlobField)
{
    QImage image(2, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");

    TMemoryTable table;
    table.AddFieldDef("content", ftBlob);
    // The length is passed along because a bitmap holds zero bytes, and a string built from the
    // pointer alone would end at the first one.
    table.AppendRow({Variant(std::string(bmp.constData(), static_cast<std::size_t>(bmp.size())))});
    table.AppendRow({Variant("first\r\nsecond")});
    table.AppendRow({});
    table.Open();
    // The field reads from the table's current row, so this one reference serves for the picture,
    // the text and the null below as Next moves the table.
    const auto& field = dynamic_cast<const TBlobField&>(table.Fields(0));

    MemoryStream stream;
    CopyBlobField(field, stream);
    // The stream is back at its start after the copy, so a reader gets the content without seeking
    // first.
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_EQ(stream.Size(), bmp.size());
    Graphic picture;
    CopyBlobField(field, picture);
    EXPECT_EQ(picture.Kind(), GraphicKind::Bitmap);
    EXPECT_EQ(picture.Width(), 2);

    table.Next();
    StringList lines;
    CopyBlobField(field, lines);
    EXPECT_EQ(lines, (StringList{"first", "second"}));
    EXPECT_THROW(CopyBlobField(field, picture), GraphicError);

    table.Next();
    // A null blob clears the picture instead of raising, unlike the text above, which is content
    // but no image.
    CopyBlobField(field, picture);
    EXPECT_EQ(picture.Kind(), GraphicKind::None);
    MemoryStream empty;
    CopyBlobField(field, empty);
    EXPECT_EQ(empty.Size(), 0);
}
