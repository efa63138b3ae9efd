// frpbuild end to end: a template written by the program, rows in a SQLite file, the prepared pages
// built by frpbuild and read back by frpdump; and frpbuild's errors.
#include "tests/building/forming_fixture.h"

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

// Sends a report through both tools: Build saves the template and runs frpbuild, Dumped runs
// frpdump on the result. Dumped therefore needs a Build before it.
class FrpbuildRoad : public FormingReport {
protected:
    // Writes the report's template and builds it with frpbuild over the rows as dataset Rows.
    ToolRun Build(const std::string& sql = "SELECT id, grp, amount FROM rows ORDER BY id")
    {
        MemoryStream bytes;
        report->SaveToStream(bytes);
        templateFile = folder.filePath("report.frf").toStdString();
        // The unnamed stream is closed at the end of this statement, so the whole template is
        // written before frpbuild starts.
        std::ofstream(templateFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.Data().data()), static_cast<std::streamsize>(bytes.Data().size()));
        return RunTool("frpbuild", {QString::fromStdString(templateFile), Output(), "--sqlite",
                                    QString::fromStdString(database.Path()), "--query",
                                    QString::fromStdString("RowsQuery=" + sql), "--dataset", "Rows=RowsQuery"});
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
    FillRows(3);
    TfrPage& page = AddPage();
    AddBand(page, bkMasterData, "MasterData1", 0, 20, 0, "Rows");
    AddText(page, 0, 0, "[id]");
    // This call also writes templateFile, which the cases below pass to frpbuild.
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
    // Exit code 2 goes with a wrong command line and 1 with a failure in the work itself. The test
    // makes no x.db: those cases expect the complaint about the options, not one about the file.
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
