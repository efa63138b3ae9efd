// frpbuild end to end: a template written by the program, rows in a SQLite file, the prepared pages
// built by frpbuild and read back by frpdump; and frpbuild's errors and warnings.
#include "tests/building/forming_fixture.h"

#include "platform/codepage.h"
#include "report/locale.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <fstream>
#include <sstream>
#include <regex>
#include <sqlite3.h>

using namespace band_flag;

namespace {

struct ToolRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Arguments go to the tool as a list and no shell splits them, so SQL with blanks arrives as one
// argument. The wait ends after two minutes at the latest.
ToolRun RunTool(const char* tool, const QStringList& arguments)
{
    QProcess process;
    process.start(QString(TALWICK_BIN_DIR) + "/" + tool, arguments);
    process.waitForFinished(120000);
    // An exit code means something only after a normal exit. A crash is turned into -1, which
    // matches none of the codes 0, 1 and 2 expected below.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

// frpdump's lines of one page's texts: "y:text" in order.
std::vector<std::vector<std::string>> DumpedTexts(const std::string& dump)
{
    std::vector<std::vector<std::string>> pages;
    // Group 1 is the y position and group 2 the text, so "  Memo1 x=0 y=80 w=100 h=40 text=1"
    // becomes "80:1".
    const std::regex object(R"(^  \S+ x=-?\d+ y=(-?\d+) w=\d+ h=\d+ text=(.*)$)");
    std::istringstream lines(dump);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        // A page line opens a new list, so a page without texts still counts. Lines before the
        // first page and lines of another form are skipped.
        if (line.rfind("page ", 0) == 0)
            pages.emplace_back();
        else if (!pages.empty() && std::regex_match(line, match, object))
            pages.back().push_back(match[1].str() + ":" + match[2].str());
    }
    return pages;
}

// The sums and counts of sqlite3's GROUP BY over the test's rows, as "sum count" texts.
std::vector<std::string> GroupTotals(const std::string& databaseFile)
{
    sqlite3* database = nullptr;
    sqlite3_open_v2(databaseFile.c_str(), &database, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    // Sorting by grp matches the order of the report's footers, which are compared one by one. If
    // the query fails, the statement stays null, no row is read and the list is empty.
    sqlite3_prepare_v2(database, "SELECT SUM(amount), COUNT(*) FROM rows GROUP BY grp ORDER BY grp", -1,
                       &statement, nullptr);
    std::vector<std::string> totals;
    while (sqlite3_step(statement) == SQLITE_ROW)
        totals.push_back(std::to_string(sqlite3_column_int64(statement, 0)) + " " +
                         std::to_string(sqlite3_column_int64(statement, 1)));
    // The statement has to go first: sqlite3_close refuses to close a connection that still has
    // one open.
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return totals;
}

class FrpbuildRoad : public FormingReport {
protected:
    // Writes the report's template and builds it with frpbuild over the rows as dataset Rows.
    ToolRun Build(const std::string& sql = "SELECT id, grp, amount FROM rows ORDER BY id")
    {
        WriteTemplate();
        return RunTool("frpbuild", {QString::fromStdString(templateFile), Output(), "--sqlite",
                                    QString::fromStdString(database.Path()), "--query",
                                    QString::fromStdString("RowsQuery=" + sql), "--dataset", "Rows=RowsQuery"});
    }
    void WriteTemplate()
    {
        MemoryStream bytes;
        report->SaveToStream(bytes);
        templateFile = folder.filePath("report.frf").toStdString();
        std::ofstream(templateFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.Data().data()), static_cast<std::streamsize>(bytes.Data().size()));
    }
    // A page of three rows of Rows, each showing its id.
    void AddRowsPage()
    {
        FillRows(3);
        TfrPage& page = AddPage();
        AddBand(page, bkMasterData, "MasterData1", 0, 20, 0, "Rows");
        AddText(page, 0, 0, "[id]");
    }
    QString Output() const { return folder.filePath("built.frp"); }
    std::vector<std::vector<std::string>> Dumped()
    {
        const ToolRun dump = RunTool("frpdump", {Output()});
        EXPECT_EQ(dump.ExitCode, 0) << dump.Err;
        return DumpedTexts(dump.Out);
    }

    QTemporaryDir folder;
    std::string templateFile;
};

} // namespace

TEST_F(FrpbuildRoad, FortyRowsOnTwoPagesWithTheMasterFootersSumAndCount)
{
    FillRows(40);
    AddTwoPageReport();

    const ToolRun run = Build();
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const auto pages = Dumped();
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].size(), 25u);
    EXPECT_EQ(pages[0][2], "80:1");
    EXPECT_EQ(pages[0][23], "920:22") << "row 22 ends at 960, where the page footer begins";
    EXPECT_EQ(pages[0][24], "960:Page 1");
    EXPECT_EQ(pages[1].front(), "0:Header");
    EXPECT_EQ(pages[1][1], "20:23");
    // The 18 rows from 23 to 40 start at 20 and end at 20 + 18 x 40 = 740, where the master footer
    // prints its two texts at the same height.
    EXPECT_EQ(pages[1].end()[-4], "740:8200");
    EXPECT_EQ(pages[1].end()[-3], "740:40");
    EXPECT_EQ(pages[1].end()[-2], "780:Summary");
    EXPECT_EQ(pages[1].back(), "960:Page 2");
}

TEST_F(FrpbuildRoad, EachGroupFooterShowsTheSumAndCountOfItsGroupAsSqliteGroupsThem)
{
    // 40 rows in groups of 7 make five full groups and one of 5 rows, hence six footers.
    FillRows(40, 7);
    TfrPage& page = AddPage();
    AddBand(page, bkGroupHeader, "GroupHeader1", 0, 20, 0, "[grp]");
    AddText(page, 0, 0, "Group [grp]");
    AddBand(page, bkMasterData, "MasterData1", 40, 20, 0, "Rows");
    AddText(page, 0, 40, "[id]");
    AddBand(page, bkGroupFooter, "GroupFooter1", 80, 20);
    AddText(page, 0, 80, "[SUM([amount])] [COUNT(MasterData1)]");

    const ToolRun run = Build();
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    std::vector<std::string> footers;
    // Row texts hold no blank and header texts hold the word Group, which leaves the footers,
    // written as "sum count". substr then cuts off the "y:" in front.
    for (const auto& texts : Dumped())
        for (const std::string& text : texts)
            if (text.find(' ') != std::string::npos && text.find("Group") == std::string::npos)
                footers.push_back(text.substr(text.find(':') + 1));
    EXPECT_EQ(footers, GroupTotals(database.Path()));
    // Two empty lists would also compare equal, so the number of footers is checked too.
    EXPECT_EQ(footers.size(), 6u);
}

TEST_F(FrpbuildRoad, ErrorsGoToStandardErrorWithANonZeroExit)
{
    AddRowsPage();
    const ToolRun failed = Build("SELECT id FROM missing");
    EXPECT_EQ(failed.ExitCode, 1);
    EXPECT_NE(failed.Err.find("missing"), std::string::npos) << failed.Err;
    EXPECT_FALSE(QFile::exists(Output())) << "no file for a failed build";

    struct Case {
        QStringList Arguments;
        int ExitCode;
        const char* Said;
    };
    const QString out = Output();
    const Case cases[] = {
        {{QString::fromStdString(templateFile)}, 2, "usage"},
        {{QString::fromStdString(templateFile), out, "--query", "A=SELECT 1"}, 2, "--query needs --sqlite"},
        {{QString::fromStdString(templateFile), out, "--sqlite", "x.db", "--query", "noequals"}, 2, "NAME=VALUE"},
        {{QString::fromStdString(templateFile), out, "--sqlite", "x.db", "--dataset", "Rows=Nothing"}, 2, "no --query"},
        {{QString::fromStdString(templateFile), out, "--frobnicate", "1"}, 2, "unknown option"},
        {{folder.filePath("absent.frf"), out}, 1, "absent.frf"},
        {{QString::fromStdString(database.Path()), out}, 1, "frpbuild"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool("frpbuild", c.Arguments);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Said;
        EXPECT_NE(run.Err.find(c.Said), std::string::npos) << run.Err;
    }
}

namespace {

// A text of the string table as the terminal shows it: its code page bytes decoded once.
std::string Decoded(int id)
{
    return FromProgramText(ResourceText(id)).toStdString();
}

} // namespace

TEST_F(FrpbuildRoad, RussianErrorsAreDecodedOnceAndKeepTheirLines)
{
    AddRowsPage();
    ASSERT_EQ(Build().ExitCode, 0);

    // Not a template: the string table's message, in Russian.
    const ToolRun notTemplate = RunTool("frpbuild", {QString::fromStdString(database.Path()), Output() + ".2"});
    EXPECT_EQ(notTemplate.ExitCode, 1);
    EXPECT_NE(notTemplate.Err.find(Decoded(55345)), std::string::npos) << notTemplate.Err;

    // An expression that does not evaluate: the error box's lines (the error, the object's text, the
    // object's name, the reason) each on a line of their own.
    TfrPage& page = report->DesignPages->Page(0);
    AddText(page, 200, 0, "[1 +]");
    const ToolRun failed = Build();
    EXPECT_EQ(failed.ExitCode, 1);
    const std::string objectLine = "\n" + Decoded(55202) + " Memo3\n";
    EXPECT_NE(failed.Err.find(Decoded(55200)), std::string::npos) << failed.Err;
    EXPECT_NE(failed.Err.find(objectLine), std::string::npos) << failed.Err;
    EXPECT_NE(failed.Err.find("\n[1 +]\n"), std::string::npos) << failed.Err;
    EXPECT_EQ(failed.Err.find('\r'), std::string::npos) << failed.Err;
}

TEST_F(FrpbuildRoad, ABandNamingADatasetThatNoOptionGivesIsAnError)
{
    AddRowsPage();
    AddBand(report->DesignPages->Page(0), bkDetailData, "DetailData1", 40, 20, 0, "Orders");
    const ToolRun run = Build();
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("the band \"DetailData1\" names the dataset \"Orders\", which no --dataset or --query gives"),
              std::string::npos)
        << run.Err;
    EXPECT_FALSE(QFile::exists(Output())) << "no file for a failed build";
}

TEST_F(FrpbuildRoad, OnlyQueriesThatReadRun)
{
    AddRowsPage();
    const std::string copy = folder.filePath("copy.db").toStdString();
    for (const std::string& sql : {"VACUUM INTO '" + copy + "'", "ATTACH '" + copy + "' AS other",
                                   std::string("DELETE FROM rows")}) {
        const ToolRun run = Build(sql);
        EXPECT_EQ(run.ExitCode, 1) << sql;
        EXPECT_NE(run.Err.find("must only read"), std::string::npos) << run.Err;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(copy))) << sql;
        EXPECT_FALSE(QFile::exists(Output())) << sql;
    }
    EXPECT_EQ(GroupTotals(database.Path()), (std::vector<std::string>{"60 3"})) << "the rows are all there";
}

TEST_F(FrpbuildRoad, ALockedDatabaseIsWaitedForThenNamedInTheError)
{
    AddRowsPage();
    sqlite3* locker = nullptr;
    ASSERT_EQ(sqlite3_open(database.Path().c_str(), &locker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    QElapsedTimer timer;
    timer.start();
    const ToolRun run = Build();
    const qint64 waited = timer.elapsed();
    sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(locker);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("kept the database locked"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find(database.Path()), std::string::npos) << run.Err;
    EXPECT_GE(waited, TSqliteQuery::kBusyTimeoutMilliseconds);
    EXPECT_FALSE(QFile::exists(Output()));
}

TEST_F(FrpbuildRoad, ScriptsThatDoNotCompileAreWarnedOfWhileTheBuildSucceeds)
{
    AddRowsPage();
    TfrPage& page = report->DesignPages->Page(0);
    page.Name = "Page1";
    page.PageScript = {"begin", "  a := (1;", "end"};
    AddText(page, 200, 0, "[id]").PrintScript = {"if then"};
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "begin ";
    AddText(page, 400, 0, "[id]").PrintScript = {deep};
    AddText(page, 600, 0, "[id]").PrintScript = {"a := 1"};
    const ToolRun run = Build();
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(Dumped().size(), 1u) << "the build wrote its file";
    std::istringstream lines(run.Err);
    std::vector<std::string> warnings;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("frpbuild:", 0) == 0)
            warnings.push_back(line);
    const char* const expected[] = {
        R"(frpbuild: warning: the script of the page "Page1" does not compile: Line 2/\d+: Need "[)]" here)",
        R"(frpbuild: warning: the script of the object "Memo3" does not compile: Line \d+/\d+: Need "then" here)",
        R"(frpbuild: warning: the script of the object "Memo4" does not compile: Line 1/\d+: .*nested too deeply)",
    };
    ASSERT_EQ(warnings.size(), std::size(expected)) << run.Err;
    for (std::size_t i = 0; i < warnings.size(); ++i)
        EXPECT_TRUE(std::regex_match(warnings[i], std::regex(expected[i]))) << warnings[i];
}

TEST_F(FrpbuildRoad, AnOutputThatCannotBeWrittenIsNamedAsGiven)
{
    AddRowsPage();
    WriteTemplate();
    const QString output = folder.filePath("missing/out.frp");
    const ToolRun run = RunTool("frpbuild", {QString::fromStdString(templateFile), output, "--sqlite",
                                             QString::fromStdString(database.Path()), "--query",
                                             "RowsQuery=SELECT id FROM rows", "--dataset", "Rows=RowsQuery"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("\"" + output.toStdString() + "\""), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find(".tmp"), std::string::npos) << run.Err;
}
