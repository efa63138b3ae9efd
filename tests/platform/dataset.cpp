// Data access: the SQLite query dataset and the in-memory table walk alike (rows, bookmarks, Eof and
// Bof), column types and texts, memory that stays flat while a walk goes forward, and clear errors
// that leave nothing open.
#include "dataset_fixture.h"
#include "platform/dataset_memory.h"
#include "platform/format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Runs two kinds of datasets through the same steps and compares the outcome with each other and
// with fixed texts. Each test fills a database file or an in-memory table, sets up the dataset,
// opens it, and only then moves and reads. The walk test turns every position and field into lines
// of text, so one vector comparison covers them all, provided the SQL script and the table filler
// describe the same rows. Failure tests take the message from a lambda and compare it whole. Leaks
// are found by counting the open descriptors of the process before and after.
int OpenFileCount()
{
    // The System filter is needed because descriptors of pipes and sockets appear here as links
    // without a target, which QDir otherwise leaves out. The listing may count its own descriptor
    // too, alike in every call, so only differences between two counts mean anything.
    return static_cast<int>(QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

// The customers both datasets hold: SQLite as UTF-8 and declared types, the table as model values.
const char* const kCustomersSql = R"(
    CREATE TABLE customers (id INTEGER, name TEXT, amount REAL, born DATE, photo BLOB);
    INSERT INTO customers VALUES (1, 'Иванов', 10.5, '2024-03-01', x'0102');
    INSERT INTO customers VALUES (2, 'Smith', NULL, NULL, NULL);
    INSERT INTO customers VALUES (3, 'Петрова', 3.25, '1999-12-31 23:59:00', x'');
    INSERT INTO customers VALUES (4, 'Ω', 0, 2460370.5, x'FF');
)";

// Must match kCustomersSql row for row, so a change to one needs the same change in the other. The
// SQL gives the last date as the Julian day 2460370.5, which is midnight of 1 March 2024, the same
// value as the EncodeDate here.
void FillCustomers(TMemoryTable& table)
{
    table.AddFieldDef("id", ftInteger);
    table.AddFieldDef("name", ftString);
    table.AddFieldDef("amount", ftFloat);
    table.AddFieldDef("born", ftDate);
    table.AddFieldDef("photo", ftBlob);
    table.AppendRow({Variant(1), Variant(Cp("Иванов")), Variant(10.5), Variant::FromDateTime(EncodeDate(2024, 3, 1)),
                     Variant(std::string("\x01\x02", 2))});
    // Three values are left out on purpose: the columns a short row does not fill read as Null,
    // like the NULLs of this row in the SQL.
    table.AppendRow({Variant(2), Variant("Smith")});
    // The column is declared as a date, yet the time 23:59 stays part of the value. The empty
    // photo is an empty text and not Null, just as x'' differs from NULL.
    table.AppendRow({Variant(3), Variant(Cp("Петрова")), Variant(3.25),
                     Variant::FromDateTime(EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 0, 0)), Variant("")});
    // Code page 1251 has no omega.
    table.AppendRow({Variant(4), Variant("?"), Variant(0.0), Variant::FromDateTime(EncodeDate(2024, 3, 1)),
                     Variant("\xFF")});
}

// Runs the same moves on a dataset and writes down where it is and what it reads after each.
std::vector<std::string> Walk(TDataSet& dataSet)
{
    std::vector<std::string> trace;
    // Declared outside the moves because one lambda sets a bookmark and later ones use it; all of
    // them capture it by reference.
    TBookmark second, third;
    // The order matters: both marks are taken on the way forward, before the moves that return to
    // them, and each is freed only after its last use.
    const std::vector<std::pair<const char*, std::function<void()>>> moves = {
        {"open", [&] { dataSet.Open(); }},
        {"next", [&] { dataSet.Next(); }},
        {"mark second", [&] { second = dataSet.GetBookmark(); }},
        {"next", [&] { dataSet.Next(); }},
        {"mark third",
         [&] {
             third = dataSet.GetBookmark();
             // This line goes into the trace ahead of the move's own line, so every later line
             // sits one place further than its move. The three numbers fix the sign in both
             // directions and the equality of a mark with itself.
             trace.push_back("order of the marks: " + std::to_string(dataSet.CompareBookmarks(second, third)) + " " +
                             std::to_string(dataSet.CompareBookmarks(third, second)) + " " +
                             std::to_string(dataSet.CompareBookmarks(third, third)));
         }},
        {"next", [&] { dataSet.Next(); }},
        {"next past the end", [&] { dataSet.Next(); }},
        {"next again", [&] { dataSet.Next(); }},
        {"prior", [&] { dataSet.Prior(); }},
        {"back to second", [&] { dataSet.GotoBookmark(second); }},
        {"prior", [&] { dataSet.Prior(); }},
        {"prior before the start", [&] { dataSet.Prior(); }},
        {"free second", [&] { dataSet.FreeBookmark(second); }},
        {"back to third", [&] { dataSet.GotoBookmark(third); }},
        {"first", [&] { dataSet.First(); }},
        {"close and open", [&] { dataSet.FreeBookmark(third); dataSet.Close(); dataSet.Open(); }},
    };
    for (const auto& [name, move] : moves) {
        move();
        std::string line = std::string(name) + ": row " + std::to_string(dataSet.RecNo()) +
                           (dataSet.Eof() ? " eof" : "") + (dataSet.Bof() ? " bof" : "");
        // Both the described value and the display text are written, so a difference in variant
        // type shows even where the texts agree. The tests cut a line at its first " | " to look
        // at the position alone, so a move's name must not contain it.
        for (int i = 0; i < dataSet.FieldCount(); ++i)
            line += " | " + Describe(dataSet.Fields(i).Value()) + " / " + dataSet.Fields(i).DisplayText();
        trace.push_back(line);
    }
    return trace;
}

} // namespace

// Equal traces prove only that the two datasets agree, so a few lines are also compared with fixed
// texts. Checking those on one trace is enough, as the other equals it.
TEST(DataSets, SqliteFileAndMemoryTableWalkAlike)
{
    SqliteFile file;
    file.Run(kCustomersSql);
    TSqliteQuery query;
    query.setObjectName("Customers");
    file.Configure(query, "SELECT id, name, amount, born, photo FROM customers ORDER BY id");
    TMemoryTable table;
    FillCustomers(table);

    const std::vector<std::string> sqliteWalk = Walk(query);
    EXPECT_EQ(sqliteWalk, Walk(table));
    // Landmarks: the end keeps the last row current, Prior at the first sets Bof, texts are code page 1251.
    EXPECT_EQ(sqliteWalk[0].substr(0, sqliteWalk[0].find(" | ")), "open: row 0 bof");
    EXPECT_NE(sqliteWalk[0].find("String " + Cp("Иванов")), std::string::npos);
    EXPECT_NE(sqliteWalk[0].find("Date 01.03.2024"), std::string::npos);
    EXPECT_EQ(sqliteWalk[4], "order of the marks: -1 1 0");
    EXPECT_EQ(sqliteWalk[7].substr(0, sqliteWalk[7].find(" | ")), "next past the end: row 3 eof");
    // The question mark is the omega of the fourth row, still readable after the walk has run past
    // it.
    EXPECT_NE(sqliteWalk[7].find("String ?"), std::string::npos);
    EXPECT_EQ(sqliteWalk[12].substr(0, sqliteWalk[12].find(" | ")), "prior before the start: row 0 bof");
    // A Null field reads as Null and shows as an empty text.
    EXPECT_NE(sqliteWalk[1].find("| Null  / "), std::string::npos);
}

TEST(DataSets, EmptyResultsAreAtTheirEnd)
{
    SqliteFile file;
    file.Run("CREATE TABLE t (a INTEGER);");
    TSqliteQuery query;
    file.Configure(query, "SELECT a FROM t");
    TMemoryTable table;
    table.AddFieldDef("a", ftInteger);
    // The casts give the braced list one element type, which two pointers to different classes
    // would not.
    for (TDataSet* dataSet : {static_cast<TDataSet*>(&query), static_cast<TDataSet*>(&table)}) {
        dataSet->Open();
        dataSet->Next();
        dataSet->Prior();
        EXPECT_TRUE(dataSet->Eof() && dataSet->Bof() && dataSet->IsEmpty());
        // The fields exist although there is no row, and the lookup ignores case: "A" finds the
        // column "a".
        EXPECT_TRUE(dataSet->FieldByName("A").Value().IsNull());
        EXPECT_FALSE(dataSet->GetBookmark().IsSet());
        // Without a row GetBookmark gives an unset bookmark, so going to an unset one has to pass
        // without an error.
        dataSet->GotoBookmark(TBookmark{});
    }
}

TEST(DataSets, SqliteColumnTypesAndValues)
{
    SqliteFile file;
    // The columns cover declared types, one column with no type at all, and a first value beyond
    // the 32-bit limit of 2147483647.
    file.Run(R"(
        CREATE TABLE t (i INTEGER, n NUMERIC, s VARCHAR(20), r DOUBLE, d DATE, dt DATETIME, b BLOB, loose);
        INSERT INTO t VALUES (5000000000, 7, 'x', 1.5, '2024-03-01', '2024-03-01T12:30:00.5Z', x'41', 'v');
    )");
    TSqliteQuery query;
    file.Configure(query, "SELECT *, i + 1 AS expr, NULL AS empty, 'a' || s AS label FROM t");
    query.Open();
    // The field type and the type of the value are checked apart because they may differ: "n" is a
    // float field whose value arrives as an integer. Expressions have no declared type; "expr"
    // still comes out as an integer field, while the NULL column falls back to a string.
    const struct {
        const char* field;
        TFieldType type;
        const char* value;
    } cases[] = {
        {"i", ftInteger, "Double 5000000000"}, // a variant holds no 64-bit integer
        {"n", ftFloat, "Integer 7"},           // values come as the database holds them
        {"s", ftString, "String x"},
        {"r", ftFloat, "Double 1,5"},
        {"d", ftDate, "Date 01.03.2024"},
        {"dt", ftDateTime, "Date 01.03.2024 12:30:00"},
        {"b", ftBlob, "String A"},
        {"loose", ftString, "String v"},
        {"expr", ftInteger, "Double 5000000001"},
        {"empty", ftString, "Null "},
        {"label", ftString, "String ax"},
    };
    for (const auto& c : cases) {
        const TField& field = query.FieldByName(c.field);
        EXPECT_EQ(field.DataType(), c.type) << c.field;
        EXPECT_EQ(Describe(field.Value()), c.value) << c.field;
    }
    EXPECT_NE(dynamic_cast<const TBlobField*>(&query.FieldByName("b")), nullptr);
    // The described text stops at whole seconds, so the .5 of the source text, 500 milliseconds,
    // is compared here.
    EXPECT_EQ(query.FieldByName("dt").Value().ToDateTime(),
              EncodeDate(2024, 3, 1) + EncodeTime(12, 30, 0, 500));
}

TEST(DataSets, SqliteTextsBecomeProgramCodePage)
{
    SqliteFile file;
    // The casts store raw bytes as text without SQLite checking them, which is how broken UTF-8
    // gets into the column.
    file.Run(R"(
        CREATE TABLE t (s TEXT);
        INSERT INTO t VALUES ('Ёлка — № 5 €'), ('Ω😀'), (CAST(x'C3' AS TEXT)), (CAST(x'E282' AS TEXT)),
                             (CAST(x'C0AF' AS TEXT)), (CAST(x'EDA080' AS TEXT));
    )");
    TSqliteQuery query;
    file.Configure(query, "SELECT s FROM t");
    query.Open();
    // Characters that code page 1251 lacks, and bytes that are no UTF-8, become question marks.
    const std::string expected[] = {Cp("Ёлка — № 5 €"), "??", "?", "??", "??", "???"};
    for (const std::string& text : expected) {
        EXPECT_EQ(query.Fields(0).AsString(), text);
        query.Next();
    }
    EXPECT_TRUE(query.Eof());
}

TEST(DataSets, DateColumnsReadIsoTextsAndJulianDays)
{
    SqliteFile file;
    file.Run(R"(
        CREATE TABLE t (d DATETIME);
        INSERT INTO t VALUES ('2024-03-01 12:00'), (2460371.0), ('2024-03-01 12:00:00.000'), ('2024-02-30');
    )");
    TSqliteQuery query;
    query.setObjectName("Dates");
    file.Configure(query, "SELECT d FROM t");
    query.Open();
    // Julian days begin at noon, so the whole number 2460371.0 means 12:00 on 1 March 2024 and
    // equals the two texts.
    const double noon = EncodeDate(2024, 3, 1) + EncodeTime(12, 0, 0, 0);
    for (int row = 0; row < 3; ++row, query.Next())
        EXPECT_DOUBLE_EQ(query.Fields(0).Value().ToDateTime(), noon) << row;
    // The loop's last Next has already moved to the fourth row without complaint; the error comes
    // only when the value is read. Its text has the right form, but February has no 30th day.
    EXPECT_EQ(ErrorOf([&] { query.Fields(0).Value(); }),
              "The field \"d\" of dataset \"Dates\" holds \"2024-02-30\", which is not a date");
}

TEST(DataSets, FailuresNameTheDatabaseDatasetOrFieldAndLeaveNothingOpen)
{
    SqliteFile file;
    file.Run("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1);");
    const std::string damaged = QFileInfo(QString::fromStdString(file.Path())).dir().filePath("damaged.db").toStdString();
    {
        QFile bytes(QString::fromStdString(damaged));
        ASSERT_TRUE(bytes.open(QIODevice::WriteOnly));
        bytes.write(QByteArray(4096, 'x'));
    }
    const std::string missing = file.Path() + ".missing";
    const std::string onlyRead = "The query of dataset \"Orders\" on the database \"" + file.Path() +
                                 "\" must only read: statements that change a database or attach one are not run";
    const struct {
        std::string database;
        std::string sql;
        std::string error;
    } cases[] = {
        {missing, "SELECT a FROM t",
         "Cannot open the database \"" + missing + "\" of dataset \"Orders\": unable to open database file"},
        {damaged, "SELECT a FROM t",
         "The query of dataset \"Orders\" on the database \"" + damaged + "\" failed: file is not a database"},
        {file.Path(), "SELECT a FROM nowhere",
         "The query of dataset \"Orders\" on the database \"" + file.Path() + "\" failed: no such table: nowhere"},
        {file.Path(), "SELEC a FROM t",
         "The query of dataset \"Orders\" on the database \"" + file.Path() + "\" failed: near \"SELEC\": syntax error"},
        {file.Path(), "SELECT a FROM t; DELETE FROM t", "The query of dataset \"Orders\" holds more than one statement"},
        // Only a statement that reads runs, although the file is opened read-only: VACUUM INTO would
        // write a new file, ATTACH would open another database.
        {file.Path(), "VACUUM INTO '" + file.Path() + ".copy'", onlyRead},
        {file.Path(), "ATTACH '" + file.Path() + "' AS other", onlyRead},
        {file.Path(), "DETACH other", onlyRead},
        {file.Path(), "DELETE FROM t", onlyRead},
        {file.Path(), "PRAGMA user_version = 3", onlyRead},
        {file.Path(), "  -- nothing but a comment", "Dataset \"Orders\" has no query"},
        {"", "SELECT a FROM t", "Dataset \"Orders\" names no database file"},
    };
    const int filesBefore = OpenFileCount();
    for (const auto& c : cases) {
        TSqliteQuery query;
        query.setObjectName("Orders");
        query.DatabaseName = c.database;
        query.SQL = c.sql;
        EXPECT_EQ(ErrorOf([&] { query.Open(); }), c.error) << c.sql;
        EXPECT_FALSE(query.Active());
        EXPECT_EQ(query.KeptRowCount(), 0u);
        EXPECT_EQ(OpenFileCount(), filesBefore) << c.sql;
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(missing))) << "a missing database is never created";
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file.Path() + ".copy"))) << "VACUUM INTO wrote nothing";

    TSqliteQuery query;
    query.setObjectName("Orders");
    file.Configure(query, "SELECT a FROM t -- a comment after the statement is no second one");
    EXPECT_EQ(ErrorOf([&] { query.FieldByName("a"); }), "Field \"a\" not found in dataset \"Orders\"");
    query.Open();
    EXPECT_EQ(ErrorOf([&] { query.FieldByName("b"); }), "Field \"b\" not found in dataset \"Orders\"");
    const TField& field = query.FieldByName("A");
    query.Close();
    EXPECT_EQ(OpenFileCount(), filesBefore);
    EXPECT_EQ(ErrorOf([&] { field.Value(); }), "Cannot read the field \"a\": dataset \"Orders\" is not open");
    EXPECT_EQ(ErrorOf([&] { query.Next(); }), "Cannot move to the next row: dataset \"Orders\" is not open");
}

// Another connection holds the database locked (BEGIN EXCLUSIVE) for a while or for longer than a query
// waits: the query waits for the lock to go, or fails saying that the database stayed locked.
TEST(DataSets, SqliteQueryWaitsForALockedDatabaseThenFails)
{
    SqliteFile file;
    file.Run("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1);");
    sqlite3* locker = nullptr;
    ASSERT_EQ(sqlite3_open(file.Path().c_str(), &locker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE; INSERT INTO t VALUES (2);", nullptr, nullptr, nullptr), SQLITE_OK);

    TSqliteQuery query;
    query.setObjectName("Orders");
    file.Configure(query, "SELECT a FROM t");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ErrorOf([&] { query.Open(); }),
              "The query of dataset \"Orders\" on the database \"" + file.Path() +
                  "\" failed: another program kept the database locked for 3 seconds");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(TSqliteQuery::kBusyTimeoutMilliseconds - 100));
    EXPECT_FALSE(query.Active());

    // A lock let go while the query waits: the query reads what was committed.
    std::thread committer([locker] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(locker, "COMMIT", nullptr, nullptr, nullptr);
    });
    query.Open();
    committer.join();
    int rows = 0;
    for (; !query.Eof(); query.Next())
        ++rows;
    EXPECT_EQ(rows, 2);
    query.Close();
    sqlite3_close(locker);
}

TEST(DataSets, BookmarksBelongToOneDatasetAndOneOpening)
{
    TMemoryTable table, other;
    table.setObjectName("Table1");
    table.AddFieldDef("a", ftInteger);
    table.AppendRow({Variant(1)});
    other.AddFieldDef("a", ftInteger);
    other.AppendRow({Variant(1)});
    table.Open();
    other.Open();
    // Both tables hold one equal row, so the position in the bookmark would fit; it is refused
    // because of its owner.
    TBookmark foreign = other.GetBookmark();
    EXPECT_EQ(ErrorOf([&] { table.GotoBookmark(foreign); }), "The bookmark does not belong to dataset \"Table1\"");
    TBookmark old = table.GetBookmark();
    table.Close();
    table.Open();
    EXPECT_EQ(ErrorOf([&] { table.GotoBookmark(old); }),
              "The bookmark of dataset \"Table1\" was taken before it was closed");
    // An outdated bookmark can no longer be used to move, but freeing it still works and leaves it
    // unset.
    table.FreeBookmark(old);
    EXPECT_FALSE(old.IsSet());
    other.FreeBookmark(foreign);
}

TEST(DataSets, SqliteWalkForwardKeepsOneRowAndBookmarksKeepTheirRows)
{
    SqliteFile file;
    file.Run("CREATE TABLE t (n INTEGER);"
             "WITH RECURSIVE c(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM c WHERE n < 4999) INSERT INTO t SELECT n FROM c;");
    TSqliteQuery query;
    file.Configure(query, "SELECT n FROM t ORDER BY n");
    query.Open();
    std::size_t mostKept = 0;
    int rows = 0;
    for (int pass = 0; pass < 2; ++pass) {
        // The second First starts at the end of the result with one row kept, so it has to fetch
        // the rows anew. The counter runs on through both passes, hence the remainder by 5000.
        for (query.First(); !query.Eof(); query.Next(), ++rows) {
            ASSERT_EQ(query.Fields(0).Value().ToInteger(), rows % 5000);
            mostKept = std::max(mostKept, query.KeptRowCount());
        }
    }
    EXPECT_EQ(rows, 10000);
    EXPECT_EQ(mostKept, 1u);

    // A bookmark holds the rows from its own on, until it is freed.
    query.First();
    for (int i = 0; i < 10; ++i)
        query.Next();
    TBookmark mark = query.GetBookmark();
    while (!query.Eof())
        query.Next();
    // The mark stands on row 10, so rows 10 to 4999 are kept: 4990.
    EXPECT_EQ(query.KeptRowCount(), 4990u);
    query.GotoBookmark(mark);
    EXPECT_EQ(query.Fields(0).Value().ToInteger(), 10);
    // Freed, it lets go of the rows as the walk passes them.
    query.FreeBookmark(mark);
    for (int i = 0; i < 20; ++i)
        query.Next();
    EXPECT_EQ(query.Fields(0).Value().ToInteger(), 30);
    // Twenty steps from row 10 lead to row 30. Rows 10 to 29 are dropped, while those ahead stay
    // because they were already read: 30 to 4999 make 4970.
    EXPECT_EQ(query.KeptRowCount(), 4970u);
    while (!query.Eof())
        query.Next();
    EXPECT_EQ(query.KeptRowCount(), 1u);

    // Going back further than the kept rows reads the result again and keeps what it reads.
    query.Prior();
    EXPECT_EQ(query.Fields(0).Value().ToInteger(), 4998);
    // Only row 4999 was kept, so stepping back reads again from the start and keeps rows 0 to
    // 4998, which are 4999 rows.
    EXPECT_EQ(query.KeptRowCount(), 4999u);
    // The moves go to 4997, 4998 and 4999, and the last Next finds no further row and sets Eof.
    // Reading row 4999 on the way brings the kept rows to 5000.
    query.Prior();
    query.Next();
    query.Next();
    query.Next();
    EXPECT_TRUE(query.Eof());
    EXPECT_EQ(query.Fields(0).Value().ToInteger(), 4999);
    EXPECT_EQ(query.KeptRowCount(), 5000u);
}

TEST(DataSets, FieldsStayAcrossReopeningAnUnchangedResult)
{
    SqliteFile file;
    file.Run("CREATE TABLE t (a INTEGER, b TEXT); INSERT INTO t VALUES (1, 'x');");
    TSqliteQuery query;
    file.Configure(query, "SELECT a FROM t");
    // Creates the fields without leaving the dataset open, so a handler can be attached before the
    // first Open.
    query.UpdateFieldDefs();
    EXPECT_FALSE(query.Active());
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    ASSERT_EQ(query.FieldDefs(), (std::vector<TFieldDef>{{"a", ftInteger}}));
    TField* field = &query.FieldByName("a");
    field->OnGetText = [](const TField&, std::string& text, bool) { text = "#" + text; };
    query.Open();
    // The address is compared, since a new field of the same name would have lost the handler.
    EXPECT_EQ(&query.FieldByName("a"), field);
    EXPECT_EQ(field->DisplayText(), "#1");
    query.Close();
    query.SQL = "SELECT b FROM t";
    query.Open();
    // The new query has other columns, so the old field is gone and the pointer to it is not used
    // from here on. FindField answers null where FieldByName raises an error.
    EXPECT_EQ(query.FindField("a"), nullptr);
    EXPECT_EQ(query.FieldByName("b").AsString(), "x");
}

TEST(DataSets, MemoryTableRowsFitItsColumns)
{
    TMemoryTable table;
    table.setObjectName("T");
    table.AddFieldDef("a", ftInteger);
    table.AppendRow({Variant(1)});
    EXPECT_EQ(ErrorOf([&] { table.AppendRow({Variant(1), Variant(2)}); }),
              "A row of 2 values does not fit the 1 columns of table \"T\"");
    // The row appended earlier has one value and is not extended by hand; its new column has to
    // read as Null.
    table.AddFieldDef("b", ftString);
    table.Open();
    EXPECT_TRUE(table.FieldByName("b").IsNull());
    EXPECT_EQ(ErrorOf([&] { table.AddFieldDef("c", ftString); }), "Cannot add the column \"c\" to the open table \"T\"");
    // Unlike adding a column, clearing the rows is allowed while the table is open; the fields
    // stay and read as Null.
    table.ClearRows();
    EXPECT_TRUE(table.FieldByName("a").Value().IsNull());
}
