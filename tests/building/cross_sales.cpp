// A cross-tab over a SQLite table the whole way: a template written by the program, built by
// frpbuild, read back by frpdump and rendered by frprender. Months go across, customers down, and
// each cell holds the sum of a customer's sales in a month, as SQLite's own GROUP BY gives it.
#include "tests/building/forming_fixture.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <utility>

namespace {

// customer, month -> sum of amount, from SQLite's GROUP BY.
using Sums = std::map<std::pair<std::string, std::string>, std::string>;
// y -> x -> text of the objects frpdump lists for a page.
using Grid = std::map<std::int32_t, std::map<std::int32_t, std::string>>;

// Runs a tool of bin/ and gives its standard output; the test fails when it does not end with 0.
std::string RunTool(const char* tool, const QStringList& arguments)
{
    QProcess process;
    process.start(QString(TALWICK_BIN_DIR) + "/" + tool, arguments);
    process.waitForFinished(120000);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << tool;
    EXPECT_EQ(process.exitCode(), 0) << tool << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

// The objects of frpdump's listing, page by page, placed by their y and x.
std::vector<Grid> DumpedGrids(const std::string& dump)
{
    std::vector<Grid> pages;
    const std::regex object(R"(^  \S+ x=(-?\d+) y=(-?\d+) w=\d+ h=\d+ text=(.*)$)");
    std::istringstream lines(dump);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        if (line.rfind("page ", 0) == 0) {
            pages.emplace_back();
        } else if (!pages.empty() && std::regex_match(line, match, object)) {
            std::string text = match[3].str();
            std::erase(text, ParagraphMark);
            pages.back()[std::stoi(match[2].str())][std::stoi(match[1].str())] = text;
        }
    }
    return pages;
}

class CrossSales : public FormingReport {
protected:
    CrossSales()
    {
        // Sales of four customers over six months, 2 or 3 in a month; Borey bought nothing in month 4
        // and Vega nothing in months 2 and 6.
        database.Run(
            "CREATE TABLE sales(customer TEXT, month INTEGER, amount INTEGER);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60), "
            "s(i, c, m) AS (SELECT i, i % 4, (i / 4 * 5 + i % 4) % 6 + 1 FROM n) "
            "INSERT INTO sales SELECT CASE c WHEN 0 THEN 'Acme' WHEN 1 THEN 'Borey' WHEN 2 THEN 'Vega' "
            "ELSE 'Zenit' END, m, (i * 37) % 100 + 5 FROM s WHERE NOT (c = 1 AND m = 4) AND NOT (c = 2 AND m IN (2, 6));");
    }

    Sums GroupBy(const std::string& sql)
    {
        Sums sums;
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(database.Path().c_str(), &db), SQLITE_OK);
        sqlite3_exec(
            db, sql.c_str(),
            [](void* to, int, char** values, char**) {
                (*static_cast<Sums*>(to))[{values[0], values[1]}] = values[2];
                return 0;
            },
            &sums, nullptr);
        sqlite3_close(db);
        return sums;
    }
    // A framed text of the grid.
    static TfrMemoView& Cell(TfrPage& page, std::int32_t left, std::int32_t top, std::int32_t width,
                             const std::string& text)
    {
        TfrMemoView& cell = AddText(page, left, top, text);
        cell.Width = width;
        cell.FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
        return cell;
    }
    // Writes the report's template, builds it with frpbuild over the sales and the months of the
    // test's database, and lists the built pages with frpdump; the pages also go to PNG files.
    std::vector<Grid> BuildWithTools()
    {
        MemoryStream bytes;
        report->SaveToStream(bytes);
        const std::string templateFile = folder.filePath("crosstab.frf").toStdString();
        std::ofstream(templateFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.Data().data()), static_cast<std::streamsize>(bytes.Data().size()));
        const QString built = folder.filePath("crosstab.frp");
        RunTool("frpbuild", {QString::fromStdString(templateFile), built, "--sqlite", QString::fromStdString(database.Path()),
                             "--query", "SalesQuery=SELECT customer, month, amount FROM sales ORDER BY customer, month",
                             "--query", "MonthsQuery=SELECT DISTINCT month FROM sales ORDER BY month",
                             "--dataset", "Sales=SalesQuery", "--dataset", "Months=MonthsQuery"});
        RunTool("frprender", {built, folder.path()});
        return DumpedGrids(RunTool("frpdump", {built}));
    }

    QTemporaryDir folder;
};

constexpr const char* kMonthSum = "[SUM(IF([MonthsQuery.month] = [SalesQuery.month], [SalesQuery.amount], 0))]";

} // namespace

TEST_F(CrossSales, EachCellIsTheSumOfItsCustomersSalesInItsMonth)
{
    TfrPage& page = AddPage();
    TfrBandView& names = AddBand(page, bkCrossHeader, "CrossHeader1", 0, 1000);
    names.SetBounds(20, 0, 100, 1000);
    TfrBandView& months = AddBand(page, bkCrossData, "CrossData1", 0, 1000, 0, "Months");
    months.SetBounds(120, 0, 60, 1000);
    // Month numbers across the top.
    AddBand(page, bkMasterHeader, "MasterHeader1", 20, 20);
    Cell(page, 20, 20, 100, "Customer");
    Cell(page, 120, 20, 60, "[MonthsQuery.month]");
    // One group per customer; the records themselves write nothing but add to their columns.
    AddBand(page, bkGroupHeader, "GroupHeader1", 50, 0, 0, "[SalesQuery.customer]");
    AddBand(page, bkMasterData, "MasterData1", 60, 0, 0, "Sales");
    Cell(page, 120, 60, 60, "").Visible = 0;
    AddBand(page, bkGroupFooter, "GroupFooter1", 70, 20);
    Cell(page, 20, 70, 100, "[SalesQuery.customer]");
    Cell(page, 120, 70, 60, kMonthSum);
    AddBand(page, bkMasterFooter, "MasterFooter1", 100, 20);
    Cell(page, 20, 100, 100, "Total");
    Cell(page, 120, 100, 60, kMonthSum);

    const std::vector<Grid> pages = BuildWithTools();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(QFile::exists(folder.filePath("page-1.png")));
    const Sums cells = GroupBy("SELECT customer, month, SUM(amount) FROM sales GROUP BY customer, month");
    const Sums totals = GroupBy("SELECT 'Total', month, SUM(amount) FROM sales GROUP BY month");
    EXPECT_EQ(cells.size(), 21u) << "three months of a customer without sales show 0";
    Grid grid = pages.front();
    const std::vector<std::string> rowNames = {"Customer", "Acme", "Borey", "Vega", "Zenit", "Total"};
    ASSERT_EQ(grid.size(), rowNames.size());
    std::int32_t y = 0;
    for (const std::string& name : rowNames) {
        SCOPED_TRACE(name);
        const std::map<std::int32_t, std::string>& row = grid[y];
        ASSERT_EQ(row.size(), 7u);
        EXPECT_EQ(row.at(20), name);
        for (int month = 1; month <= 6; ++month) {
            const std::string& text = row.at(120 + 60 * (month - 1));
            const std::pair<std::string, std::string> key{name, std::to_string(month)};
            if (name == "Customer")
                EXPECT_EQ(text, std::to_string(month));
            else if (name == "Total")
                EXPECT_EQ(text, totals.at(key));
            else
                EXPECT_EQ(text, cells.contains(key) ? cells.at(key) : "0") << "month " << month;
        }
        y += 20;
    }
}
